# Fails when a file of the library includes from a floor above its own, or
# from a folder that is not a floor. Run as:
#   cmake -DSOURCE_DIR=<repo> "-DFLOORS=text;sheet;files;commands;ui" "-DCORE_FLOORS=text"
#         -P CheckLayers.cmake
# A core floor (Qt Core only) also fails on a Qt header of the widget side
# named by its module's folder, which Qt Core's include path would find.
# Two folders that include each other always break this: one of them climbs.
# Quoted includes must name a floor; an include in angle brackets counts only
# when it names one of the project's folders (a library's own headers pass).
cmake_minimum_required(VERSION 3.19)

if(NOT SOURCE_DIR OR NOT FLOORS)
    message(FATAL_ERROR "CheckLayers.cmake needs SOURCE_DIR and FLOORS")
endif()

# Folders of the project that stand above every floor.
set(PROJECT_FOLDERS tests bench fuzz desktop scripts)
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
        file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]*)[>\"].*" "\\1" quote "${line}")
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]*)[>\"].*" "\\2" target "${line}")
            string(REGEX MATCH "^[^/]+/" target_folder "${target}")
            string(REGEX REPLACE "/$" "" target_folder "${target_folder}")
            list(FIND FLOORS "${target_folder}" target_level)
            if(quote STREQUAL "<")
                set(shown "<${target}>")
            else()
                set(shown "\"${target}\"")
            endif()
            if(floor IN_LIST CORE_FLOORS AND target MATCHES "^Qt(Gui|Widgets|Svg|SvgWidgets)/")
                string(APPEND offences "\n  ${file}: #include ${shown} is no Qt Core header")
                continue()
            endif()
            if(target_level EQUAL -1 AND quote STREQUAL "<"
               AND NOT target_folder IN_LIST PROJECT_FOLDERS)
                continue() # a library's header
            endif()
            if(target_level EQUAL -1)
                string(APPEND offences "\n  ${file}: #include ${shown} is on no floor")
            elseif(target_level GREATER level)
                string(APPEND offences
                       "\n  ${file}: #include ${shown} climbs from ${floor}/ to ${target_folder}/")
            endif()
        endforeach()
    endforeach()
endforeach()

if(offences)
    message(FATAL_ERROR "Includes that break the floors (${FLOORS}, bottom up):${offences}")
endif()
message(STATUS "Every include stays on its floor or below: ${FLOORS}")
