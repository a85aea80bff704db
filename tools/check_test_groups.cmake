# Checks cmake/QuilloraTestGroups.cmake on a fixed listing (testdata/test_groups): every case that
# is not disabled is run by exactly one CTest test, suites of one case included, a suite larger
# than a group is cut into groups, and printed parameter values do not disturb the parsing; a test
# with recorded seconds (testdata/test_groups/costs.txt) costs them, others a guess from their cases.
# Run as: cmake -DSOURCE=<project source> -DWORK=<scratch folder> -P check_test_groups.cmake
set(QT_EXE "${SOURCE}/tools/testdata/test_groups/fake_gtest.sh")
set(QT_NAME fake)
set(QT_DIR "${WORK}")
set(QT_CACHE "${WORK}/fake_groups_tests.cmake")
set(QT_SETTINGS "${CMAKE_CURRENT_LIST_FILE}")
set(QT_GROUP_SIZE 12)
set(QT_CASE_TIMEOUT 300)
set(QT_MAX_TIMEOUT 1800)
set(QT_COSTS "${SOURCE}/tools/testdata/test_groups/costs.txt")
set(QT_CASE_COST_MS 1250)
file(MAKE_DIRECTORY "${WORK}")
file(REMOVE "${QT_CACHE}")

# Record what the script declares instead of declaring it.
set(declared "")
function(add_test name exe filter)
    set(declared "${declared}${name} ${filter}\n" PARENT_SCOPE)
endfunction()
function(set_tests_properties name)
    cmake_parse_arguments(ARG "" "WORKING_DIRECTORY;TIMEOUT;COST" "" ${ARGN})
    set(declared "${declared}  timeout ${ARG_TIMEOUT} cost ${ARG_COST}\n" PARENT_SCOPE)
endfunction()

include("${SOURCE}/cmake/QuilloraTestGroups.cmake")

set(expected
"fake/Single --gtest_filter=Single.*
  timeout 300 cost 1.250
fake/Many/1 --gtest_filter=Many.C01:Many.C02:Many.C03:Many.C04:Many.C05:Many.C06:Many.C07:Many.C08:Many.C09:Many.C10:Many.C11:Many.C12
  timeout 1800 cost 41.5
fake/Many/2 --gtest_filter=Many.C13
  timeout 300 cost 1.250
fake/Sizes/Param --gtest_filter=Sizes/Param.*
  timeout 600 cost 0.8
fake/Last --gtest_filter=Last.*
  timeout 600 cost 2.500
")
if(NOT declared STREQUAL expected)
    message(FATAL_ERROR "test groups differ.\nexpected:\n${expected}\ndeclared:\n${declared}")
endif()
message(STATUS "test groups as expected")
