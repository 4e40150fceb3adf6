# Starts the program from a folder that holds, under the name of every
# library it and its window's part load (Qt's, the C++ runtime, the C
# library, the plugins' own), a planted library that says so and ends the
# process when it is loaded, and fails unless --export and a PNG (drawn by
# the window's part) run as they would anywhere, with nothing of that folder
# ever tried by the loader. Run as:
#   cmake -DPROGRAM=<calvex> -DPLANTED=<library> -DCIRCUIT=<file.orv> -DWORK=<folder>
#         -P CheckPlantedLibraries.cmake
cmake_minimum_required(VERSION 3.19)

foreach(input PROGRAM PLANTED CIRCUIT WORK)
    if(NOT ${input})
        message(FATAL_ERROR "CheckPlantedLibraries.cmake needs ${input}")
    endif()
endforeach()

# Runs the program's modes in folder, with the loader's record of every
# library it looked for and where (LD_DEBUG) in folder/loader.*.
function(run_modes folder)
    file(COPY_FILE ${CIRCUIT} ${folder}/c.orv)
    foreach(mode "--export;c.orv" "--picture;c.orv;--output;c.png")
        execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                                --unset=QT_QPA_PLATFORM LD_DEBUG=libs,files
                                LD_DEBUG_OUTPUT=${folder}/loader ${PROGRAM} ${mode}
                        WORKING_DIRECTORY ${folder} RESULT_VARIABLE status
                        OUTPUT_VARIABLE out ERROR_VARIABLE err)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "calvex ${mode} in ${folder} gave ${status}: ${err}")
        endif()
    endforeach()
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/clean ${WORK}/planted)

# Every library the modes load, by the name they are asked for.
run_modes(${WORK}/clean)
file(GLOB records ${WORK}/clean/loader.*)
set(names "")
foreach(record IN LISTS records)
    file(STRINGS ${record} lines REGEX "file=[^ /]+ \\[")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE ".*file=([^ /]+) \\[.*" "\\1" name "${line}")
        list(APPEND names ${name})
    endforeach()
endforeach()
list(REMOVE_DUPLICATES names)
foreach(must libQt6Core.so.6 libQt6Gui.so.6 libstdc++.so.6 libc.so.6)
    if(NOT must IN_LIST names)
        message(FATAL_ERROR "the modes never loaded ${must}: ${names}")
    endif()
endforeach()
foreach(name IN LISTS names)
    file(COPY_FILE ${PLANTED} ${WORK}/planted/${name})
endforeach()
list(LENGTH names count)

run_modes(${WORK}/planted)
file(GLOB records ${WORK}/planted/loader.*)
set(offences "")
foreach(record IN LISTS records)
    file(STRINGS ${record} lines REGEX "trying file=")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE ".*trying file=(.*)$" "\\1" tried "${line}")
        string(FIND "${tried}" "${WORK}/planted/" at)
        if(NOT tried MATCHES "^/" OR at EQUAL 0)
            string(APPEND offences "\n  the loader tried ${tried}")
        endif()
    endforeach()
endforeach()
if(offences)
    message(FATAL_ERROR "Libraries looked for in the folder the program started in:${offences}")
endif()
message(STATUS "${count} libraries planted where the program starts, none of them tried")
