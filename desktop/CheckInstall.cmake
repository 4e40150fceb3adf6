# cmake -DBUILD_DIR=<build> -DPREFIX=<scratch prefix> -P CheckInstall.cmake
#
# Installs the build into PREFIX (emptied first) and checks that every file
# of the installed program is there, that the desktop entry, the MIME type and
# the metainfo agree with each other and with the icon names, and, where the
# tools are installed, that the three files validate and that *.orv maps to
# the type.

# Named, the default component keeps its manifest apart from the one a real
# install left in the build, which is what uninstalling reads.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                        --component Unspecified
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(type application/x-calvex-circuit)
set(typeIcon application-x-calvex-circuit)
set(expected
    bin/calvex
    libexec/calvex/calvex-window
    share/man/man1/calvex.1.gz
    share/applications/org.example.calvex.desktop
    share/mime/packages/calvex.xml
    share/metainfo/org.example.calvex.metainfo.xml
    share/doc/calvex/copyright
    share/doc/calvex/changelog.gz
    share/icons/hicolor/scalable/apps/calvex.svg
    share/icons/hicolor/scalable/mimetypes/${typeIcon}.svg)
# The icon's sizes as the build lists them.
load_cache("${BUILD_DIR}" READ_WITH_PREFIX "" CALVEX_ICON_SIZES)
if(NOT CALVEX_ICON_SIZES)
    message(FATAL_ERROR "${BUILD_DIR} lists no icon sizes")
endif()
foreach(size IN LISTS CALVEX_ICON_SIZES)
    list(APPEND expected
         share/icons/hicolor/${size}x${size}/apps/calvex.png
         share/icons/hicolor/${size}x${size}/mimetypes/${typeIcon}.png)
endforeach()

set(missing)
foreach(path IN LISTS expected)
    if(NOT EXISTS "${PREFIX}/${path}")
        list(APPEND missing ${path})
    endif()
endforeach()
if(missing)
    message(FATAL_ERROR "not installed: ${missing}")
endif()

# The loader searches no folder but the system's and those named absolutely
# outside the build tree: no empty entry (the current folder), no $ORIGIN.
find_program(READELF NAMES readelf REQUIRED)
load_cache("${BUILD_DIR}" READ_WITH_PREFIX "" CMAKE_HOME_DIRECTORY)
set(FOLDERS "${PREFIX}")
set(BUILD_TREES "${BUILD_DIR};${CMAKE_HOME_DIRECTORY}")
include(${CMAKE_CURRENT_LIST_DIR}/../tests/CheckSearchPaths.cmake)

# The program must run from where it was put.
file(GET_RUNTIME_DEPENDENCIES EXECUTABLES "${PREFIX}/bin/calvex"
     UNRESOLVED_DEPENDENCIES_VAR unresolved)
if(unresolved)
    message(FATAL_ERROR "bin/calvex needs libraries that are not found: ${unresolved}")
endif()

# It answers without a display, and its manual page states the same version.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                        --unset=QT_QPA_PLATFORM "${PREFIX}/bin/calvex" --version
                RESULT_VARIABLE result OUTPUT_VARIABLE version)
if(NOT result EQUAL 0 OR NOT version MATCHES "^calvex ([0-9.]+)\n$")
    message(FATAL_ERROR "bin/calvex --version gave ${result}: ${version}")
endif()
set(page "${PREFIX}/share/man/man1/calvex.1.gz")
execute_process(COMMAND gzip -dc "${page}" RESULT_VARIABLE result OUTPUT_VARIABLE manual)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the manual page does not decompress: ${result}")
endif()
string(FIND "${manual}" "\"Calvex ${CMAKE_MATCH_1}\"" at)
if(at EQUAL -1)
    message(FATAL_ERROR "the manual page does not state version ${CMAKE_MATCH_1}")
endif()

file(READ "${PREFIX}/share/applications/org.example.calvex.desktop" entry)
# %f: a file opened from a file manager reaches the program.
# StartupWMClass: the running window's class on X11, the application's name,
# matches it to this entry in docks and task bars.
foreach(line "Exec=calvex %f" "Icon=calvex" "StartupWMClass=Calvex" "Categories=Science;Physics;"
             "MimeType=${type};")
    string(FIND "${entry}" "\n${line}\n" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the desktop entry lacks the line ${line}")
    endif()
endforeach()
file(READ "${PREFIX}/share/mime/packages/calvex.xml" mime)
foreach(text "type=\"${type}\"" "<glob pattern=\"*.orv\"/>")
    string(FIND "${mime}" "${text}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the MIME type lacks ${text}")
    endif()
endforeach()

# The software centres find the program's entry, type and binary through it.
file(READ "${PREFIX}/share/metainfo/org.example.calvex.metainfo.xml" metainfo)
foreach(text "<id>org.example.calvex</id>"
             "<launchable type=\"desktop-id\">org.example.calvex.desktop</launchable>"
             "<mediatype>${type}</mediatype>" "<binary>calvex</binary>")
    string(FIND "${metainfo}" "${text}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the metainfo lacks ${text}")
    endif()
endforeach()

# validate(PROGRAM WHAT FILE [OPTIONS...]): where PROGRAM is installed, it
# must accept FILE.
function(validate program what file)
    find_program(tool_${program} ${program})
    if(NOT tool_${program})
        message(STATUS "${program} not installed: ${what} is not validated")
        return()
    endif()
    execute_process(COMMAND "${tool_${program}}" ${ARGN} "${file}" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${program} refuses ${what}")
    endif()
endfunction()
validate(desktop-file-validate "the desktop entry" "${PREFIX}/share/applications/org.example.calvex.desktop")
validate(appstreamcli "the metainfo" "${PREFIX}/share/metainfo/org.example.calvex.metainfo.xml"
         validate --no-net)
validate(xmllint "the MIME type" "${PREFIX}/share/mime/packages/calvex.xml" --noout)

# The manual page as man shows it: any warning of the formatter fails.
find_program(GROFF groff)
if(GROFF)
    execute_process(COMMAND gzip -dc "${page}"
                    COMMAND "${GROFF}" -man -Tutf8 -ww -z
                    RESULT_VARIABLE result ERROR_VARIABLE warnings)
    if(NOT result EQUAL 0 OR NOT warnings STREQUAL "")
        message(FATAL_ERROR "groff refuses the manual page: ${warnings}")
    endif()
else()
    message(STATUS "groff not installed: the manual page is not checked")
endif()

# The real database built from the package: a circuit file's name must give
# the type, as a file manager would look it up.
find_program(UPDATE_MIME update-mime-database)
if(UPDATE_MIME)
    execute_process(COMMAND "${UPDATE_MIME}" "${PREFIX}/share/mime" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "update-mime-database refuses the MIME type")
    endif()
    file(READ "${PREFIX}/share/mime/globs2" globs)
    string(FIND "${globs}" ":${type}:*.orv" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "*.orv does not map to ${type}")
    endif()
endif()
message(STATUS "installed layout complete under ${PREFIX}")
