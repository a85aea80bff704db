# Run by CTest (through a directory's TEST_INCLUDE_FILES) to turn one GoogleTest executable into
# CTest tests: the executable lists its cases, and each test suite becomes one CTest test that runs
# the suite's cases in one process (suites of more than QT_GROUP_SIZE cases in several such tests).
#
# Why groups and not one process per case: every process of the sanitizer build pays about half a
# second to start and to check for leaks at its exit, which for some 1,700 cases was most of the
# test run on a small machine. A suite's cases share their fixture's code and set-up, so they are
# the natural unit to run together; suites still run side by side.
#
# Input variables (set by the generated file that includes this one):
#   QT_EXE         the test executable
#   QT_NAME        its target name, the prefix of every CTest test name
#   QT_DIR         working folder of the tests
#   QT_CACHE       file where the generated add_test calls are kept between runs
#   QT_GROUP_SIZE  most cases in one CTest test
#   QT_CASE_TIMEOUT  seconds a case may take; a test's time-out is this per case, at most QT_MAX_TIMEOUT
#   QT_MAX_TIMEOUT
#   QT_SETTINGS    the generated file that sets these (a change to it or to this file lists again)
# and, optional:
#   QT_COSTS       file of recorded seconds per CTest test, "<seconds> <test name>" lines (a change
#                  to it lists again); test_costs.txt beside this file unless set
#   QT_CASE_COST_MS  milliseconds assumed per case of a test the costs file does not list
#
# Why recorded costs: CTest starts the tests of a parallel run in falling order of their COST. A
# fresh build has no timings of its own, and CTest's own record of them (which an explicit COST
# overrides) is not kept in the source; without a real cost a long scenario group may start last
# and run alone on one core while the other idles. Recorded seconds start the longest first, so
# the cores finish together.

if(NOT DEFINED QT_COSTS)
    set(QT_COSTS "${CMAKE_CURRENT_LIST_DIR}/test_costs.txt")
endif()
if(NOT DEFINED QT_CASE_COST_MS)
    set(QT_CASE_COST_MS 500)
endif()

if(NOT EXISTS "${QT_EXE}")
    # Not built: one test that fails and says so, as a missing test must not pass.
    add_test(${QT_NAME}_NOT_BUILT ${QT_NAME}_NOT_BUILT)
    return()
endif()

# Listing the cases costs a process start: do it only when the executable changed.
if(EXISTS "${QT_CACHE}" AND NOT "${QT_EXE}" IS_NEWER_THAN "${QT_CACHE}"
   AND NOT "${QT_SETTINGS}" IS_NEWER_THAN "${QT_CACHE}"
   AND (NOT EXISTS "${QT_COSTS}" OR NOT "${QT_COSTS}" IS_NEWER_THAN "${QT_CACHE}")
   AND NOT "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${QT_CACHE}")
    include("${QT_CACHE}")
    return()
endif()

execute_process(COMMAND "${QT_EXE}" --gtest_list_tests
                WORKING_DIRECTORY "${QT_DIR}"
                OUTPUT_VARIABLE listing
                RESULT_VARIABLE listed
                TIMEOUT 120)
if(NOT listed EQUAL 0)
    # A failed listing is a failed test, with the executable's own words.
    string(REPLACE "\n" " " listing "${listing}")
    add_test(${QT_NAME}_CANNOT_LIST "${QT_EXE}" --gtest_list_tests)
    return()
endif()

# Recorded costs of this executable's tests: QT_COST_<test name> holds its seconds.
if(NOT "${QT_COSTS}" STREQUAL "" AND EXISTS "${QT_COSTS}")
    file(STRINGS "${QT_COSTS}" cost_lines REGEX "^[0-9.]+ ${QT_NAME}/")
    foreach(cost_line IN LISTS cost_lines)
        if(cost_line MATCHES "^([0-9.]+) (.+)$")
            set("QT_COST_${CMAKE_MATCH_2}" "${CMAKE_MATCH_1}")
        endif()
    endforeach()
endif()

# Collect "<suite>.<case>" names in listing order. The listing puts each suite at the start of a
# line ("Suite." or "Prefix/Suite.", perhaps followed by "  # TypeParam = ...") and its cases
# below it, indented by two spaces ("  Case" or "  Case/0  # GetParam() = ...").
set(script "")
set(suite "")
set(group "")
set(group_size 0)
set(group_number 0)

macro(quillora_flush_group)
    if(group_size GREATER 0)
        math(EXPR group_number "${group_number} + 1")
        if(whole_suite)
            set(filter "${suite}*")
            set(test_name "${QT_NAME}/${suite_name}")
        else()
            string(REPLACE ";" ":" filter "${group}")
            set(test_name "${QT_NAME}/${suite_name}/${group_number}")
        endif()
        math(EXPR timeout "${QT_CASE_TIMEOUT} * ${group_size}")
        if(timeout GREATER QT_MAX_TIMEOUT)
            set(timeout ${QT_MAX_TIMEOUT})
        endif()
        if(DEFINED "QT_COST_${test_name}")
            set(cost "${QT_COST_${test_name}}")
        else()
            # Not recorded yet (a new suite, or a suite cut differently): a guess from its cases.
            math(EXPR cost_ms "${QT_CASE_COST_MS} * ${group_size}")
            math(EXPR cost_whole "${cost_ms} / 1000")
            math(EXPR cost_part "${cost_ms} % 1000 + 1000")
            string(SUBSTRING "${cost_part}" 1 3 cost_part)
            set(cost "${cost_whole}.${cost_part}")
        endif()
        string(APPEND script
            "add_test([==[${test_name}]==] [==[${QT_EXE}]==] [==[--gtest_filter=${filter}]==])\n"
            "set_tests_properties([==[${test_name}]==] PROPERTIES WORKING_DIRECTORY [==[${QT_DIR}]==]"
            " TIMEOUT ${timeout} COST ${cost})\n")
    endif()
    set(group "")
    set(group_size 0)
endmacro()

# Cases of one suite, collected before the suite's groups are written (a suite that fits in one
# group runs under a "Suite.*" filter, which keeps the command line short).
set(cases "")
macro(quillora_flush_suite)
    if(NOT suite STREQUAL "")
        list(LENGTH cases case_count)
        string(REGEX REPLACE "\\.$" "" suite_name "${suite}")
        set(group_number 0)
        if(case_count GREATER QT_GROUP_SIZE)
            set(whole_suite FALSE)
        else()
            set(whole_suite TRUE)
        endif()
        foreach(case IN LISTS cases)
            list(APPEND group "${suite}${case}")
            math(EXPR group_size "${group_size} + 1")
            if(group_size EQUAL QT_GROUP_SIZE)
                quillora_flush_group()
            endif()
        endforeach()
        quillora_flush_group()
    endif()
    set(cases "")
endmacro()

# Only names are kept, and names hold no brackets or semicolons; a parameter's printed value (in
# the comment after a case) may, and brackets would join list items, so they go before splitting.
string(REGEX REPLACE "[][;]" "_" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
    string(REGEX REPLACE " *#.*$" "" line "${line}")
    if(line MATCHES "^  ([^ ].*)$")
        set(case "${CMAKE_MATCH_1}")
        # Disabled cases are not run by a filter that names them; leave them out as GoogleTest does.
        if(NOT case MATCHES "^DISABLED_" AND NOT suite MATCHES "^DISABLED_|/DISABLED_")
            list(APPEND cases "${case}")
        endif()
    elseif(line MATCHES "^([^ ].*\\.)$")
        # Taken before the flush, whose own regular expressions reset the match.
        set(next_suite "${CMAKE_MATCH_1}")
        quillora_flush_suite()
        set(suite "${next_suite}")
    endif()
endforeach()
quillora_flush_suite()

file(WRITE "${QT_CACHE}" "${script}")
include("${QT_CACHE}")
