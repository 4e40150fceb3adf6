# Fails when the program needs a Qt library other than Qt Core (its NEEDED
# entries), or loads one while it exports a circuit (the loader's own record
# of every file it maps, LD_DEBUG=files): the modes without a window must
# never pay for Qt's GUI libraries. Run as:
#   cmake -DPROGRAM=<program> -DCIRCUIT=<file.orv> -DWORK=<folder> -DREADELF=<readelf>
#         -P CheckProgramLibraries.cmake
cmake_minimum_required(VERSION 3.19)

foreach(input PROGRAM CIRCUIT WORK READELF)
    if(NOT ${input})
        message(FATAL_ERROR "CheckProgramLibraries.cmake needs ${input}")
    endif()
endforeach()

# A Qt library but Qt Core, from a library's file name or path.
function(qt_beyond_core library result)
    get_filename_component(name "${library}" NAME)
    if(name MATCHES "^libQt6" AND NOT name MATCHES "^libQt6Core\\.")
        set(${result} TRUE PARENT_SCOPE)
    else()
        set(${result} FALSE PARENT_SCOPE)
    endif()
endfunction()

set(offences "")
execute_process(COMMAND ${READELF} --dynamic ${PROGRAM} OUTPUT_VARIABLE dynamic
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${READELF} cannot read ${PROGRAM}")
endif()
string(REGEX MATCHALL "Shared library: \\[[^]]*\\]" needed "${dynamic}")
foreach(entry IN LISTS needed)
    string(REGEX REPLACE "Shared library: \\[([^]]*)\\]" "\\1" library "${entry}")
    qt_beyond_core("${library}" beyond)
    if(beyond)
        string(APPEND offences "\n  the program needs ${library}")
    endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -E env LD_DEBUG=files LD_DEBUG_OUTPUT=${WORK}/loader
                        ${PROGRAM} --export ${CIRCUIT} --output ${WORK}
                RESULT_VARIABLE status ERROR_VARIABLE said)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "--export failed (${status}): ${said}")
endif()
file(GLOB records ${WORK}/loader.*)
if(NOT records)
    message(FATAL_ERROR "the loader left no record of what --export loaded")
endif()
foreach(record IN LISTS records)
    file(STRINGS ${record} lines REGEX "file=")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE ".*file=([^ ]*).*" "\\1" library "${line}")
        qt_beyond_core("${library}" beyond)
        if(beyond)
            string(APPEND offences "\n  --export loads ${library}")
        endif()
    endforeach()
endforeach()

if(offences)
    message(FATAL_ERROR "Qt's GUI libraries in a mode without a window:${offences}")
endif()
message(STATUS "The program needs and loads Qt Core alone")
