# `PROGRAM --version` prints "NAME VERSION" and exits 0.
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${PROGRAM}" --version OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT out STREQUAL "${NAME} ${VERSION}\n")
    message(FATAL_ERROR "${PROGRAM} --version: status ${status}, printed \"${out}${err}\"")
endif()
