# Installs the build into a staging folder (DESTDIR, prefix /usr), checks the tree, moves it to another
# folder, and runs the moved programs: they must find the data that was installed with them.
#
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DAPP_ID=... -DSCRIPT=tank_level.script -P install_tree_test.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${WORK_DIR}/stage
                        ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed:\n${out}${err}")
endif()

set(expected
    bin/kabloom
    bin/kabloom-server
    share/kabloom/data/kabloom-mode-and-1-6-5.txt
    share/kabloom/data/A_armorix/0_level.txt
    share/applications/${APP_ID}.desktop
    share/metainfo/${APP_ID}.metainfo.xml
    share/icons/hicolor/48x48/apps/${APP_ID}.png
    share/icons/hicolor/128x128/apps/${APP_ID}.png
    share/icons/hicolor/256x256/apps/${APP_ID}.png
    share/man/man6/kabloom.6
    share/man/man8/kabloom-server.8
    lib/systemd/system/kabloom-server.service)
foreach(file IN LISTS expected)
    if(NOT EXISTS "${WORK_DIR}/stage/usr/${file}")
        message(FATAL_ERROR "not installed: /usr/${file}")
    endif()
endforeach()
file(GLOB_RECURSE everything RELATIVE "${WORK_DIR}/stage" "${WORK_DIR}/stage/*")
foreach(file IN LISTS everything)
    if(NOT file MATCHES "^usr/")
        message(FATAL_ERROR "installed outside the prefix: ${file}")
    endif()
endforeach()

# The icons are the sizes their folders say.
foreach(size 48 128 256)
    file(READ "${WORK_DIR}/stage/usr/share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png" header LIMIT 24 HEX)
    string(SUBSTRING "${header}" 32 8 w)
    string(SUBSTRING "${header}" 40 8 h)
    math(EXPR w "0x${w}")
    math(EXPR h "0x${h}")
    if(NOT w EQUAL size OR NOT h EQUAL size)
        message(FATAL_ERROR "the ${size} pixel icon is ${w} by ${h}")
    endif()
endforeach()

# Moved elsewhere, the tree still works: the programs find their data from their own folder.
file(RENAME "${WORK_DIR}/stage/usr" "${WORK_DIR}/moved")
set(data "${WORK_DIR}/moved/share/kabloom/data")
execute_process(COMMAND "${WORK_DIR}/moved/bin/kabloom" --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
string(FIND "${help}" "file://${data}/" at)
if(NOT status EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "the moved game does not take its levels from ${data}:\n${help}")
endif()
execute_process(COMMAND "${WORK_DIR}/moved/bin/kabloom-server" --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
string(FIND "${help}" "--root TEXT=${data} " at)
if(NOT status EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "the moved server does not serve ${data}:\n${help}")
endif()
execute_process(COMMAND "${WORK_DIR}/moved/bin/kabloom" --headless --seed 1 --data-dir "${WORK_DIR}/home"
                        --script "${SCRIPT}"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
string(FIND "${out}" "{\"log\":\"Error\"}" error_at)
if(NOT status EQUAL 0 OR NOT error_at EQUAL -1)
    message(FATAL_ERROR "the moved game did not play the installed level (status ${status}):\n${out}${err}")
endif()
list(JOIN everything "\n  " listing)
message("installed:\n  ${listing}")
