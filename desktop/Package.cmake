# The Debian package, made by CPack's DEB generator from the install rules
# above, so the package and `cmake --install` cannot drift apart:
#   cmake --build <build> --target package   ->   <build>/calvex_<version>_<arch>.deb
# scripts/package.sh builds it with Debian's hardening flags and checks it.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME calvex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Calvex developers")
set(CPACK_PACKAGE_CONTACT "${CALVEX_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL https://calvex.example.org/)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for quantum circuits of up to 8 qubits")
set(CPACK_PACKAGE_DESCRIPTION
    "Calvex edits a quantum circuit of up to 8 qubits by 16 computation steps in
one window: the number of qubits and steps, an initial state for each qubit,
and a grid of gate cells, each naming a gate and carrying an integer phase.

Circuits are kept in .orv files. Run writes a circuit out for a simulator as
four plain-text files, filling empty phases and unknown gate names and
refusing phases out of range; the simulation is left to the program that
reads them. The same export runs without a window from the command line,
which also draws a circuit as an SVG, PNG or PDF picture or as TeX for a
paper, and writes it in OpenQASM 2.0 for other simulators and toolkits.")

# The package installs under /usr whatever prefix the build was configured
# for; its name is Debian's: calvex_<version>_<arch>.deb.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CALVEX_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from the binary itself, through dpkg-shlibdeps; the X11
# platform plugin comes with one of them (libqt6gui6). Qt loads its Wayland
# plugin at run time, where dpkg-shlibdeps cannot see it: recommended, so the
# editor runs as a Wayland client where the session is one, rather than
# through XWayland. (qt6-qpa-plugins holds neither: only VNC and touch input.)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
