# Fails when an ELF file under one of FOLDERS has an empty, relative or
# build-tree entry in its RUNPATH or RPATH: the loader reads an empty entry
# as the current folder, a relative one ($ORIGIN too) from wherever the file
# is or the program starts, and a build tree is a folder its owner may
# leave to others. Run as:
#   cmake "-DFOLDERS=<folder>;..." -DREADELF=<readelf> [-DBUILD_TREES=<folder>;...]
#         [-DEXCLUDE=<folder>;...] [-DSHALLOW=ON] -P CheckSearchPaths.cmake
# SHALLOW reads the files in FOLDERS but not in their subfolders: a build's
# targets, without the scratch folders its tests fill and empty meanwhile.
# desktop/CheckInstall.cmake and scripts/package.sh include it for the
# installed files and the package's.
cmake_minimum_required(VERSION 3.19)

if(NOT FOLDERS OR NOT READELF)
    message(FATAL_ERROR "CheckSearchPaths.cmake needs FOLDERS and READELF")
endif()
set(offences "")
set(elf_files 0)
foreach(folder IN LISTS FOLDERS)
    if(SHALLOW)
        file(GLOB files LIST_DIRECTORIES false ${folder}/*)
    else()
        file(GLOB_RECURSE files LIST_DIRECTORIES false ${folder}/*)
    endif()
    foreach(file IN LISTS files)
        set(excluded FALSE)
        foreach(folder_left_out IN LISTS EXCLUDE)
            string(FIND "${file}" "${folder_left_out}/" at)
            if(at EQUAL 0)
                set(excluded TRUE)
            endif()
        endforeach()
        if(excluded OR IS_SYMLINK ${file})
            continue()
        endif()
        file(READ ${file} magic LIMIT 4 HEX)
        if(NOT magic STREQUAL "7f454c46")
            continue()
        endif()
        math(EXPR elf_files "${elf_files} + 1")
        execute_process(COMMAND ${READELF} --dynamic ${file} OUTPUT_VARIABLE dynamic
                        ERROR_QUIET)
        string(REGEX MATCHALL "Library r(un)?path: \\[[^]]*\\]" paths "${dynamic}")
        foreach(path IN LISTS paths)
            string(REGEX REPLACE "Library r(un)?path: \\[([^]]*)\\]" "\\2" entries "${path}")
            # Each entry, the empty ones too: "a::b" is three.
            if(entries STREQUAL "")
                string(APPEND offences "\n  ${file}: an empty search path (the current folder)")
            endif()
            string(REPLACE ":" ";" entries "${entries}")
            set(empty 0)
            foreach(entry IN LISTS entries)
                set(why "")
                if(entry STREQUAL "")
                    math(EXPR empty "${empty} + 1")
                elseif(NOT entry MATCHES "^/")
                    set(why "the relative entry '${entry}'")
                else()
                    foreach(tree IN LISTS BUILD_TREES)
                        string(FIND "${entry}/" "${tree}/" at)
                        if(at EQUAL 0)
                            set(why "the build-tree entry '${entry}'")
                        endif()
                    endforeach()
                endif()
                if(why)
                    string(APPEND offences "\n  ${file}: ${why}")
                endif()
            endforeach()
            if(empty GREATER 0)
                string(APPEND offences
                       "\n  ${file}: empty entries (each the current folder): ${empty}")
            endif()
        endforeach()
    endforeach()
endforeach()

if(offences)
    message(FATAL_ERROR "Search paths of the loader that are not the program's own:${offences}")
endif()
if(elf_files EQUAL 0)
    message(FATAL_ERROR "no ELF file under ${FOLDERS}")
endif()
message(STATUS "${elf_files} ELF files, no empty, relative or build-tree search path")
