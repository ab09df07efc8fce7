# Runs a checker on a file and fails on any complaint: a non-zero exit, or (unless QUIET_OK is off) any
# output at all. Skips, saying why, when the checker is not installed.
#
#   cmake -DTOOL=desktop-file-validate -DPACKAGE=desktop-file-utils -DARGS="a|b" -P check_tool.cmake
#
# ENV is "NAME=VALUE" for the checker's environment; UNIT, UNIT_PROGRAM: the file to check is a copy of
# UNIT whose ExecStart program is UNIT_PROGRAM (the build tree's), placed in WORK_DIR.
cmake_minimum_required(VERSION 3.25)

find_program(tool ${TOOL})
if(NOT tool)
    message("SKIPPED: ${TOOL} is not installed (Debian package ${PACKAGE})")
    return()
endif()
string(REPLACE "|" ";" args "${ARGS}")
if(UNIT)
    file(READ "${UNIT}" text)
    string(REGEX REPLACE "\nExecStart=[^ \n]+" "\nExecStart=${UNIT_PROGRAM}" text "${text}")
    get_filename_component(name "${UNIT}" NAME)
    file(MAKE_DIRECTORY "${WORK_DIR}")
    file(WRITE "${WORK_DIR}/${name}" "${text}")
    list(APPEND args "${WORK_DIR}/${name}")
endif()
set(environment "")
if(ENV)
    set(environment ${CMAKE_COMMAND} -E env "${ENV}")
endif()
execute_process(COMMAND ${environment} ${tool} ${args} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${TOOL} failed (${status}):\n${out}${err}")
endif()
if(NOT ALLOW_OUTPUT AND NOT "${out}${err}" STREQUAL "")
    message(FATAL_ERROR "${TOOL} complained:\n${out}${err}")
endif()
message("${TOOL}: clean")
