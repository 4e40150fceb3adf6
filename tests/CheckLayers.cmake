# Fails when a file of the library includes from a floor above its own, or
# from a folder that is not a floor. Run as:
#   cmake -DSOURCE_DIR=<repo> "-DFLOORS=text;sheet;files;commands;ui" -P CheckLayers.cmake
# Two folders that include each other always break this: one of them climbs.
cmake_minimum_required(VERSION 3.19)

if(NOT SOURCE_DIR OR NOT FLOORS)
    message(FATAL_ERROR "CheckLayers.cmake needs SOURCE_DIR and FLOORS")
endif()

set(offences "")
list(LENGTH FLOORS floor_count)
foreach(level RANGE 0 ${floor_count})
    if(level EQUAL floor_count)
        break()
    endif()
    list(GET FLOORS ${level} floor)
    file(GLOB files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${floor}/*.h ${SOURCE_DIR}/${floor}/*.cpp
         ${SOURCE_DIR}/${floor}/*.h.in)
    foreach(file IN LISTS files)
        file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" target "${line}")
            string(REGEX MATCH "^[^/]+/" target_folder "${target}")
            string(REGEX REPLACE "/$" "" target_folder "${target_folder}")
            list(FIND FLOORS "${target_folder}" target_level)
            if(target_level EQUAL -1)
                string(APPEND offences "\n  ${file}: #include \"${target}\" is on no floor")
            elseif(target_level GREATER level)
                string(APPEND offences
                       "\n  ${file}: #include \"${target}\" climbs from ${floor}/ to ${target_folder}/")
            endif()
        endforeach()
    endforeach()
endforeach()

if(offences)
    message(FATAL_ERROR "Includes that break the floors (${FLOORS}, bottom up):${offences}")
endif()
message(STATUS "Every include stays on its floor or below: ${FLOORS}")
