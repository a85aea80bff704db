# Compiles one source file of tools/testdata/kinds with the project's compiler and include path,
# syntax only, with the build's warnings as errors, and checks the compiler's answer:
#   EXPECT=refused   the compiler refuses the file, with an error that names the line marked
#                    "// refused" (so that the file fails for the number it sneaks in, not for
#                    a mistake of its own)
#   EXPECT=compiles  the compiler takes the file without a word
# cmake -DCOMPILER=... -DSTANDARD=20 -DSOURCE_ROOT=... -DFILE=... -DEXPECT=... -P this file
execute_process(
    COMMAND ${COMPILER} -std=c++${STANDARD} -fsyntax-only -Wall -Wextra -Werror -I${SOURCE_ROOT}
            ${FILE}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)

if(EXPECT STREQUAL "compiles")
    if(NOT result EQUAL 0 OR NOT output STREQUAL "")
        message(FATAL_ERROR "${FILE} does not compile cleanly:\n${output}")
    endif()
    return()
endif()

file(STRINGS ${FILE} lines)
set(line 0)
set(marked 0)
foreach(text IN LISTS lines)
    math(EXPR line "${line} + 1")
    if(text MATCHES "// refused")
        set(marked ${line})
        break()
    endif()
endforeach()
if(marked EQUAL 0)
    message(FATAL_ERROR "${FILE} marks no line \"// refused\"")
endif()
if(result EQUAL 0)
    message(FATAL_ERROR "${FILE} compiles: the compiler takes the number it sneaks in")
endif()
# The error names the marked line itself, or (a consteval check, a macro) its trace does.
string(FIND "${output}" "${FILE}:${marked}:" at)
if(NOT output MATCHES "error:" OR at EQUAL -1)
    message(FATAL_ERROR
            "${FILE} is refused for another reason than its line ${marked}:\n${output}")
endif()
