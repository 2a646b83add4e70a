# SPDX-License-Identifier: MIT
# A test that cannot be registered for want of what it needs is never left
# out in silence. Where GRID_REQUIRE_ALL_TESTS is on (by default when CI is
# set in the environment), configuring fails. Elsewhere the test is
# registered all the same, under its own name and label, and CTest reports
# it as skipped, with the reason, so that ctest -L LABEL never runs nothing.
set(grid_require_default OFF)
if("$ENV{CI}")
    set(grid_require_default ON)
endif()
option(GRID_REQUIRE_ALL_TESTS "Fail the configure step when a test cannot be registered" ${grid_require_default})

# grid_unavailable_test(NAME LABEL WHY): NAME, labelled LABEL, cannot run: WHY.
function(grid_unavailable_test name label why)
    if(GRID_REQUIRE_ALL_TESTS)
        message(FATAL_ERROR "The test ${name} cannot be registered: ${why} (tools/install-deps installs what it needs)")
    endif()
    message(WARNING "The test ${name} is skipped: ${why} (tools/install-deps installs what it needs)")
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E echo "skipped: ${why}")
    set_tests_properties(${name} PROPERTIES LABELS ${label} SKIP_REGULAR_EXPRESSION "^skipped: ")
endfunction()
