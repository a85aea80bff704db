# quillora_write_link_graph(<file>)
# Writes the link graph of every target the build defines, as CMake holds it after the last
# CMakeLists.txt was read, for tools/check_layers.py: one line a target,
#   <name> TAB <type> TAB <folder from the source root> TAB <test|production> TAB <links>
#   TAB <sources>
# where <links> are the target's direct link items (its own list and what it passes on to those
# that link it: LINK_LIBRARIES and INTERFACE_LINK_LIBRARIES), joined by ";", generator
# expressions as written, and <sources> its source files (from the source root where they are
# in it; generator expressions left out), joined by ";". A target is marked test code when
# quillora_test_code marked it (test executables, their precompiled header's host, libraries that
# only tests link) or when it is a fuzz target's replay; the check also counts a target whose
# files are all test code by their names (probes, fixtures). Imported targets (GoogleTest, the
# packages) are left out. The file is written again only when its text changed.
function(quillora_write_link_graph file)
    quillora_collect_targets(${PROJECT_SOURCE_DIR} targets)
    set(text "")
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        get_target_property(folder ${target} SOURCE_DIR)
        file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${folder})
        get_target_property(test ${target} QUILLORA_TEST_CODE)
        if(test)
            set(kind test)
        else()
            set(kind production)
        endif()
        set(links "")
        foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
            get_target_property(items ${target} ${property})
            if(items)
                list(APPEND links ${items})
            endif()
        endforeach()
        list(REMOVE_DUPLICATES links)
        set(sources "")
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(items ${target} SOURCES)
            foreach(source IN LISTS items)
                if(NOT source MATCHES "\\$<")
                    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${PROJECT_SOURCE_DIR}/${folder}
                               NORMALIZE)
                    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${source}" NORMALIZE in_source)
                    if(in_source)
                        file(RELATIVE_PATH source ${PROJECT_SOURCE_DIR} ${source})
                    endif()
                    list(APPEND sources ${source})
                endif()
            endforeach()
        endif()
        string(APPEND text "${target}\t${type}\t${folder}\t${kind}\t${links}\t${sources}\n")
    endforeach()
    set(old_text "")
    if(EXISTS ${file})
        file(READ ${file} old_text)
    endif()
    if(NOT old_text STREQUAL text)
        file(WRITE ${file} "${text}")
    endif()
endfunction()

# The targets defined in <folder> and the folders below it, in the order CMake read them.
function(quillora_collect_targets folder out)
    get_property(found DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    foreach(subfolder IN LISTS subfolders)
        quillora_collect_targets(${subfolder} below)
        list(APPEND found ${below})
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()
