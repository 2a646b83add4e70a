# SPDX-License-Identifier: MIT
# What cmake --install and the package put where: the programs, the row and
# the grid in include/grid_demo/, the requests library, a CMake package and
# pkg-config files for both,
# the manual pages (compressed), the records' and the check report's schemas,
# the bash completions,
# and the copyright.
include(CMakePackageConfigHelpers)

install(TARGETS grid_demo grid_lab grid_explain RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET grid_check)
    install(TARGETS grid_check RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The headers, with grid_demo::containers, and the requests library, with
# grid_demo::requests, in one CMake package; the library is built for one
# machine, so the package lies beside it.
set(grid_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/grid_demo)
install(FILES include/grid_demo/array1d.h include/grid_demo/array2d.h
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/grid_demo)
install(TARGETS grid_containers grid_requests EXPORT grid_demo_targets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT grid_demo_targets NAMESPACE grid_demo:: FILE grid_demoTargets.cmake DESTINATION ${grid_cmake_dir})
configure_package_config_file(packaging/grid_demoConfig.cmake.in
    ${PROJECT_BINARY_DIR}/grid_demoConfig.cmake INSTALL_DESTINATION ${grid_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/grid_demoConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/grid_demoConfig.cmake ${PROJECT_BINARY_DIR}/grid_demoConfigVersion.cmake
    DESTINATION ${grid_cmake_dir})

# The .pc files find the prefix from where they lie, so that they hold in any
# prefix cmake --install is given: the headers' under share/, the library's
# beside it.
# grid_pc_file NAME DIR: configures packaging/NAME.pc.in and installs it in DIR.
function(grid_pc_file name dir)
    file(RELATIVE_PATH GRID_PC_PREFIX /prefix/${dir} /prefix)
    configure_file(packaging/${name}.pc.in ${PROJECT_BINARY_DIR}/${name}.pc @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/${name}.pc DESTINATION ${dir})
endfunction()
grid_pc_file(grid-demo ${CMAKE_INSTALL_DATADIR}/pkgconfig)
grid_pc_file(grid-requests ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(FILES docs/records.schema.json docs/check-report.schema.json DESTINATION ${CMAKE_INSTALL_DATADIR}/grid_demo)
install(FILES completions/grid_lab completions/grid_explain completions/grid_check
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# The manual pages, compressed where gzip is found.
find_program(GRID_GZIP gzip)
set(grid_pages grid_demo grid_lab grid_explain grid_check)
set(grid_installed_pages "")
foreach(page IN LISTS grid_pages)
    set(source ${PROJECT_SOURCE_DIR}/man/${page}.1)
    if(GRID_GZIP)
        set(compressed ${PROJECT_BINARY_DIR}/man/${page}.1.gz)
        add_custom_command(OUTPUT ${compressed}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
            COMMAND ${CMAKE_COMMAND} -DGZIP=${GRID_GZIP} -DINPUT=${source} -DOUTPUT=${compressed}
                -P ${PROJECT_SOURCE_DIR}/cmake/gzip_file.cmake
            DEPENDS ${source} ${PROJECT_SOURCE_DIR}/cmake/gzip_file.cmake
            COMMENT "Compressing the manual page ${page}(1)")
        list(APPEND grid_installed_pages ${compressed})
    else()
        list(APPEND grid_installed_pages ${source})
    endif()
endforeach()
add_custom_target(grid_manual_pages ALL DEPENDS ${grid_installed_pages})
install(FILES ${grid_installed_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The copyright, where Debian looks for it. The package's changelog and its
# word to lintian go in the package alone (cmake/debian_package.cmake).
set(grid_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/grid-demo)
install(FILES packaging/copyright DESTINATION ${grid_doc_dir})
if(GRID_GZIP)
    set(changelog ${PROJECT_BINARY_DIR}/changelog.Debian.gz)
    add_custom_command(OUTPUT ${changelog}
        COMMAND ${CMAKE_COMMAND} -DGZIP=${GRID_GZIP} -DINPUT=${PROJECT_SOURCE_DIR}/packaging/changelog
            -DOUTPUT=${changelog} -P ${PROJECT_SOURCE_DIR}/cmake/gzip_file.cmake
        DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog ${PROJECT_SOURCE_DIR}/cmake/gzip_file.cmake
        COMMENT "Compressing the package's changelog")
    add_custom_target(grid_changelog ALL DEPENDS ${changelog})
    install(FILES ${changelog} DESTINATION ${grid_doc_dir} COMPONENT debian EXCLUDE_FROM_ALL)
endif()
install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
    RENAME grid-demo COMPONENT debian EXCLUDE_FROM_ALL)
