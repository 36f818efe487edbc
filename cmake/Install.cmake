# Installation: `cmake --install build [--prefix DIR]`. Every installed file is relocatable: the
# pkg-config file finds its prefix from where it lies, and the CMake package from where it lies.
include(CMakePackageConfigHelpers)

install(FILES ${CMAKE_SOURCE_DIR}/include/ostrane.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS ostrane ostrane_core EXPORT OstraneTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_COMPONENT Development
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS ostrane_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The program's modules (the cells' text, PDF pages), where it looks for them from its folder.
install(TARGETS ${OSTRANE_MODULE_TARGETS} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/ostrane)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ostrane)

# A C program linked against the static library also needs the C++ runtime the library is
# written in, and the threads its per-thread blocks rely on.
set_property(TARGET ostrane_core APPEND PROPERTY INTERFACE_LINK_LIBRARIES
             $<INSTALL_INTERFACE:stdc++> $<INSTALL_INTERFACE:m> $<INSTALL_INTERFACE:Threads::Threads>)

set(OSTRANE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Ostrane)
install(EXPORT OstraneTargets NAMESPACE Ostrane:: DESTINATION ${OSTRANE_CMAKE_DIR})
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/OstraneConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/OstraneConfig.cmake
                              INSTALL_DESTINATION ${OSTRANE_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/OstraneConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/OstraneConfig.cmake ${CMAKE_BINARY_DIR}/OstraneConfigVersion.cmake
        DESTINATION ${OSTRANE_CMAKE_DIR})

set(OSTRANE_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH OSTRANE_PC_TO_PREFIX /${OSTRANE_PKGCONFIG_DIR} /)
string(REGEX REPLACE "/$" "" OSTRANE_PC_TO_PREFIX "${OSTRANE_PC_TO_PREFIX}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/ostrane.pc.in ${CMAKE_BINARY_DIR}/ostrane.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/ostrane.pc DESTINATION ${OSTRANE_PKGCONFIG_DIR})

# The manual page and the bash completion of the program.
install(FILES ${CMAKE_SOURCE_DIR}/docs/ostrane.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/tools/completion/ostrane.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ostrane)
