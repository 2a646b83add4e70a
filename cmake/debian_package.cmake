# SPDX-License-Identifier: MIT
# cpack -G DEB: one package with everything cmake --install puts in place.
# Only the top-level project packages: a course that adds this one with
# add_subdirectory keeps its own CPack settings.
set(CPACK_PACKAGE_NAME grid-demo)
set(CPACK_PACKAGE_VENDOR "the grid_demo developers")
set(CPACK_PACKAGE_CONTACT "the grid_demo project <grid-demo@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "traced grid of integers for teaching ownership and deep copies")
set(CPACK_PACKAGE_DESCRIPTION "grid_demo builds a grid of integers from two owning, bounds-checked
containers and traces every allocation, deep copy, assignment and release on
standard output. grid_lab runs it with any size, any failing storage request
and the classic ownership mistakes; grid_explain reads a transcript back
against a model of the heap and tells it as text, as JSON or as a page that
draws the memory line by line. grid_check builds a learner's own two
containers against the demonstration and its scenarios and reports each run,
for one submission or a course's.
.
The package also holds the two containers as headers (grid_demo/array1d.h,
grid_demo/array2d.h) with a CMake package and a pkg-config file, and the JSON
Schemas of grid_explain's records and of grid_check's report. For learning
and teaching ownership, deep copies and memory layout.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# grid_check builds with the learner's compiler.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "g++ | c++-compiler")
set(CPACK_STRIP_FILES ON)
# Folders and files as Debian wants them: 0755 and 0644.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Everything cmake --install puts in place, and the package's own files.
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${PROJECT_BINARY_DIR};grid_demo;ALL;/"
    "${PROJECT_BINARY_DIR};grid_demo;debian;/")

# The same sources make the same package, bit for bit: cpack dates every
# file at SOURCE_DATE_EPOCH, which is, unless the environment sets it, the
# time of the last commit when this build was configured.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(GRID_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
    execute_process(COMMAND git log -1 --format=%ct
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE GRID_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE git_status ERROR_QUIET)
    if(NOT git_status EQUAL 0)
        set(GRID_SOURCE_DATE_EPOCH "")
    endif()
endif()
configure_file(${PROJECT_SOURCE_DIR}/packaging/cpack_project_config.cmake.in
    ${PROJECT_BINARY_DIR}/cpack_project_config.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack_project_config.cmake)
include(CPack)
