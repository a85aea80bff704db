# quillora_recorded_test_cost(<test>)
# Gives a test declared with add_test (one process, not run suite by suite) the seconds recorded for
# it in cmake/test_costs.txt as its COST, so that a parallel CTest run starts it among the other
# long tests instead of last (a test without a COST costs nothing to CTest until it has timed it
# itself, which a fresh build has not). The suite-by-suite tests take their costs from the same
# file when CTest lists them (cmake/QuilloraTestGroups.cmake says why).
function(quillora_recorded_test_cost test)
    set(costs ${PROJECT_SOURCE_DIR}/cmake/test_costs.txt)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${costs})
    string(REGEX REPLACE "[][.*+?^$()|\\]" "\\\\\\0" pattern "${test}")
    file(STRINGS ${costs} lines REGEX "^[0-9.]+ ${pattern}$")
    if(lines MATCHES "^([0-9.]+) ")
        set_tests_properties(${test} PROPERTIES COST ${CMAKE_MATCH_1})
    endif()
endfunction()
