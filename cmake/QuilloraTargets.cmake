# Helpers that every subsystem's CMakeLists.txt uses, so that all targets are built alike.

# quillora_batch_sources(<target> <size>)
# The target's C++ files compile together in batches of <size> (a unity build): one generated file
# per batch includes its files one after the other, so the headers they share are parsed once a
# batch. CMake's own UNITY_BUILD names each file by its absolute path, which binds the batch's text,
# and so its compiler-cache entry, to the folder of the checkout; these batches name a file by its
# path from the source root (found through the target's -I of the source root), so that a clone in
# another folder hits the cache. A file with SKIP_UNITY_BUILD_INCLUSION, or with compile settings
# of its own, compiles alone, as with UNITY_BUILD. The batches are made when the folder's
# CMakeLists.txt has been read, so properties set after the target count too.
function(quillora_batch_sources name size)
    cmake_language(EVAL CODE
        "cmake_language(DEFER CALL quillora_write_batches [==[${name}]==] ${size})")
endfunction()

function(quillora_write_batches name size)
    get_target_property(sources ${name} SOURCES)
    set(alone "")
    set(batched "")
    foreach(source IN LISTS sources)
        set(own "")
        if(NOT source MATCHES "\\$<" AND source MATCHES "\\.(cpp|cc|cxx)$")
            foreach(property SKIP_UNITY_BUILD_INCLUSION COMPILE_OPTIONS COMPILE_DEFINITIONS
                             COMPILE_FLAGS INCLUDE_DIRECTORIES HEADER_FILE_ONLY)
                get_source_file_property(value ${source} ${property})
                if(value)
                    set(own TRUE)
                endif()
            endforeach()
        else()
            set(own TRUE)
        endif()
        if(own)
            list(APPEND alone ${source})
        else()
            list(APPEND batched ${source})
        endif()
    endforeach()
    list(LENGTH batched count)
    if(count LESS 2)
        return()
    endif()
    set(folder ${CMAKE_CURRENT_BINARY_DIR}/${name}_batches)
    set(batch_files "")
    set(text "")
    set(in_batch 0)
    set(number 0)
    foreach(source IN LISTS batched)
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
                   NORMALIZE OUTPUT_VARIABLE path)
        cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${path}" NORMALIZE in_source)
        cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${path}" NORMALIZE in_binary)
        if(in_source AND NOT in_binary)
            file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${path})
        endif()
        string(APPEND text "#include \"${path}\"\n")
        math(EXPR in_batch "${in_batch} + 1")
        if(in_batch EQUAL size)
            quillora_flush_batch()
        endif()
    endforeach()
    if(in_batch GREATER 0)
        quillora_flush_batch()
    endif()
    set_property(TARGET ${name} PROPERTY SOURCES ${alone} ${batch_files})
endfunction()

# Writes one batch of quillora_write_batches (only when its text changed, so that a new configure
# does not rebuild it).
macro(quillora_flush_batch)
    set(batch_file ${folder}/batch_${number}.cpp)
    set(old_text "")
    if(EXISTS ${batch_file})
        file(READ ${batch_file} old_text)
    endif()
    set(text "/* files of ${name} compiled together (quillora_batch_sources) */\n${text}")
    if(NOT old_text STREQUAL text)
        file(WRITE ${batch_file} "${text}")
    endif()
    list(APPEND batch_files ${batch_file})
    math(EXPR number "${number} + 1")
    set(text "")
    set(in_batch 0)
endmacro()

# quillora_library(<name> SOURCES <files...> [PUBLIC_LIBS <libs...>] [PRIVATE_LIBS <libs...>])
# A static library of our own code, with the project's warnings, including from the source root.
# With QUILLORA_LIBRARY_UNITY its files compile together in batches (quillora_batch_sources), so
# that the headers they share are parsed once a batch instead of once a file: two files of one
# library must then not define file-local helpers (anonymous namespace, static, macros) of the same
# name. A file that still does sets SKIP_UNITY_BUILD_INCLUSION in its folder's CMakeLists.txt and
# compiles alone.
function(quillora_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    if(QUILLORA_LIBRARY_UNITY)
        quillora_batch_sources(${name} ${QUILLORA_LIBRARY_UNITY_BATCH})
    endif()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE quillora_warnings ${ARG_PRIVATE_LIBS})
endfunction()

# quillora_test_code(<target>)
# Marks a target as test code (a test executable, the host of the tests' precompiled header, a
# library only tests link): it compiles with QUILLORA_TEST_CODE_OPTIONS, which the sanitizer build
# sets to -O0 and the other builds leave empty. A target's own options come after the folder's, so
# this -O0 replaces the folder's -O1. Every target that shares the precompiled header must be
# marked alike: the header is valid only for the options it was made with.
function(quillora_test_code name)
    # Read by the layer check (quillora_write_link_graph): test code may link above its folder.
    set_property(TARGET ${name} PROPERTY QUILLORA_TEST_CODE ON)
    if(QUILLORA_TEST_CODE_OPTIONS)
        target_compile_options(${name} PRIVATE ${QUILLORA_TEST_CODE_OPTIONS})
    endif()
endfunction()

# quillora_test_compile_settings(<target>)
# How every test executable is compiled, so that the test code of the whole project builds fast
# from an empty cache: one precompiled header of GoogleTest and the standard library, made once
# and shared by all test executables, and the test files of one executable compiled together in
# batches of QUILLORA_TEST_UNITY_BATCH (quillora_batch_sources). A test file that needs to stay
# alone sets SKIP_UNITY_BUILD_INCLUSION. The target is test code (quillora_test_code).
function(quillora_test_compile_settings name)
    quillora_test_code(${name})
    if(QUILLORA_TEST_PCH)
        if(NOT TARGET quillora_test_pch)
            # The host of the shared header: an object library of one empty file, compiled with
            # the flags of the test executables (the precompiled header is valid only for those).
            set(source ${PROJECT_BINARY_DIR}/quillora_test_pch.cpp)
            if(NOT EXISTS ${source})
                file(WRITE ${source} "")
            endif()
            add_library(quillora_test_pch OBJECT ${source})
            target_link_libraries(quillora_test_pch PRIVATE GTest::gtest GTest::gmock quillora_warnings)
            # Executables compile with -fPIE, a library with -fPIC; the header must match them.
            set_target_properties(quillora_test_pch PROPERTIES POSITION_INDEPENDENT_CODE OFF)
            target_compile_options(quillora_test_pch PRIVATE -fPIE)
            # clang stamps a precompiled header with its time of writing, which keeps ccache
            # from caching the files that use it.
            if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
                target_compile_options(quillora_test_pch PRIVATE -Xclang -fno-pch-timestamp)
            endif()
            quillora_test_code(quillora_test_pch)
            target_precompile_headers(quillora_test_pch PRIVATE
                <gtest/gtest.h> <gmock/gmock.h>
                <algorithm> <cstdint> <filesystem> <functional> <map> <memory> <optional> <set>
                <sstream> <string> <vector>)
        endif()
        target_precompile_headers(${name} REUSE_FROM quillora_test_pch)
    endif()
    if(QUILLORA_TEST_UNITY)
        quillora_batch_sources(${name} ${QUILLORA_TEST_UNITY_BATCH})
    endif()
endfunction()

# quillora_test_main_library(<layer> <source>)
# The library of a test main (quillora_test_main_<layer>), made in the folder whose types it
# registers, from its own main file there, so that it links nothing above that folder: all
# (installer/) every subsystem's types; tables, datamodel, library, pages, search or compiler the
# types of that folder and of those below it (testsupport/TestMain.h runs the tests).
set(QUILLORA_TEST_MAIN_LAYERS tables datamodel library pages search compiler)
set(QUILLORA_TEST_MAIN_LAYER_LIBS quillora_storage_tables quillora_datamodel quillora_library
    quillora_pages quillora_search quillora_compiler)
function(quillora_test_main_library layer source)
    if(layer STREQUAL "all")
        set(layer_libs quillora_installer_all_types)
    else()
        list(FIND QUILLORA_TEST_MAIN_LAYERS ${layer} layer_index)
        if(layer_index LESS 0)
            message(FATAL_ERROR "no test main for the layer ${layer}")
        endif()
        math(EXPR layer_count "${layer_index} + 1")
        list(SUBLIST QUILLORA_TEST_MAIN_LAYER_LIBS 0 ${layer_count} layer_libs)
    endif()
    quillora_library(quillora_test_main_${layer} SOURCES ${source}
        PUBLIC_LIBS ${layer_libs} GTest::gtest)
    quillora_test_code(quillora_test_main_${layer})
endfunction()

# quillora_test_main(<target> [<main>])
# The main of a test executable, by what it registers in the object factory's table before the
# tests run (each folder's ...TestMain.cpp, quillora_test_main_library):
#   PLAIN      GoogleTest's own main; nothing is registered;
#   TABLES, DATAMODEL, LIBRARY, PAGES, SEARCH, COMPILER
#              a layer's main: the types of that folder and of the folders below it, linking
#              nothing above;
#   ALL        every subsystem's types (RegisterAllTypes): links the whole system.
# Without <main>, a test gets its own folder's layer: PLAIN below the table layer (testsupport/,
# platform/, foundation/, html/), which makes nothing through the factory; the table layer's, the data
# model's (also for preferences/ and attributes/, which register nothing of their own), the
# library's, the pages', the search's (also for the navigator), the compiler's (also for the
# engines, which register nothing of their own); ALL for the installer and the tools. A test
# that needs a higher folder's types names its main, as it names the higher libraries it links.
function(quillora_test_main name main)
    if(NOT main)
        file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
        if(folder MATCHES "^(testsupport|platform|foundation|html)(/|$)")
            set(main PLAIN)
        elseif(folder MATCHES "^storage(/|$)")
            set(main TABLES)
        elseif(folder MATCHES "^(datamodel|preferences|attributes)(/|$)")
            set(main DATAMODEL)
        elseif(folder MATCHES "^library(/|$)")
            set(main LIBRARY)
        elseif(folder MATCHES "^pages(/|$)")
            set(main PAGES)
        elseif(folder MATCHES "^(search|Navigator)(/|$)")
            set(main SEARCH)
        elseif(folder MATCHES "^(compiler|engines)(/|$)")
            set(main COMPILER)
        else()
            set(main ALL)
        endif()
    endif()
    set(layer_mains TABLES DATAMODEL LIBRARY PAGES SEARCH COMPILER)
    if(main STREQUAL "PLAIN")
        target_link_libraries(${name} PRIVATE GTest::gtest_main)
    elseif(main STREQUAL "ALL")
        target_link_libraries(${name} PRIVATE quillora_test_main_all)
    elseif(main IN_LIST layer_mains)
        string(TOLOWER "${main}" layer)
        target_link_libraries(${name} PRIVATE quillora_test_main_${layer})
    else()
        message(FATAL_ERROR "${name}: unknown test main ${main} (PLAIN, ${layer_mains} or ALL)")
    endif()
endfunction()

# quillora_test_groups(<target> [<group size>])
# Makes CTest run a GoogleTest executable suite by suite: when CTest starts, the executable lists
# its cases and each suite becomes a CTest test named <target>/<suite> (a suite of more than
# <group size> cases, 12 unless given: <target>/<suite>/<n>, that many cases each) that runs its
# cases in one process (cmake/QuilloraTestGroups.cmake says why). An executable whose cases each
# take seconds (whole scenarios run through child processes) gives a smaller size, so that the
# parts of a long suite run side by side. One case: <target> --gtest_filter=<suite>.<case>.
function(quillora_test_groups name)
    set(group_size 12)
    if(ARGC GREATER 1 AND ARGV1)
        set(group_size ${ARGV1})
    endif()
    set(settings ${CMAKE_CURRENT_BINARY_DIR}/${name}_groups.cmake)
    file(GENERATE OUTPUT ${settings} CONTENT
"set(QT_EXE [==[$<TARGET_FILE:${name}>]==])
set(QT_NAME ${name})
set(QT_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(QT_CACHE [==[${CMAKE_CURRENT_BINARY_DIR}/${name}_groups_tests.cmake]==])
set(QT_SETTINGS [==[${settings}]==])
set(QT_GROUP_SIZE ${group_size})
set(QT_CASE_TIMEOUT 300)
set(QT_MAX_TIMEOUT 1800)
include([==[${PROJECT_SOURCE_DIR}/cmake/QuilloraTestGroups.cmake]==])
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${settings})
endfunction()

# quillora_test(<name> SOURCES <files...> LIBS <libs...> [MAIN <main>]
#               [GROUP_SIZE <n>])
# One GoogleTest executable, run by CTest suite by suite, at most GROUP_SIZE cases a process
# (quillora_test_groups). MAIN: see quillora_test_main.
function(quillora_test name)
    cmake_parse_arguments(ARG "" "MAIN;GROUP_SIZE" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} quillora_testsupport GTest::gmock
                          quillora_warnings)
    quillora_test_main(${name} "${ARG_MAIN}")
    quillora_test_compile_settings(${name})
    quillora_test_groups(${name} "${ARG_GROUP_SIZE}")
endfunction()

# quillora_fuzz_target(<name> SOURCE <file> CORPUS <dir> LIBS <libs...>)
# A target with the libFuzzer entry point LLVMFuzzerTestOneInput. The test suite replays
# the corpus through a plain driver, so it runs with any compiler; with QUILLORA_FUZZ
# (clang) it is also built as a real libFuzzer binary <name>.
function(quillora_fuzz_target name)
    cmake_parse_arguments(ARG "" "SOURCE;CORPUS" "LIBS" ${ARGN})
    add_executable(${name}_replay ${ARG_SOURCE})
    set_property(TARGET ${name}_replay PROPERTY QUILLORA_TEST_CODE ON)
    target_include_directories(${name}_replay PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name}_replay PRIVATE ${ARG_LIBS} quillora_fuzz_replay quillora_warnings)
    add_test(NAME ${name}.replay COMMAND ${name}_replay ${ARG_CORPUS})
    set_tests_properties(${name}.replay PROPERTIES TIMEOUT 300)
    if(QUILLORA_FUZZ)
        add_executable(${name} ${ARG_SOURCE})
        target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
        target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
        target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
        target_link_libraries(${name} PRIVATE ${ARG_LIBS} quillora_warnings)
    endif()
endfunction()

# quillora_benchmark(<name> SOURCES <files...> LIBS <libs...>)
# A benchmark executable: built by `make bench`, never run by the tests. Each runs on the one
# processor it starts on (bench/OneProcessor.cpp).
function(quillora_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES}
        ${PROJECT_SOURCE_DIR}/bench/OneProcessor.cpp)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} quillora_warnings)
    add_dependencies(benchmarks ${name})
endfunction()
