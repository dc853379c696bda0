# Each folder of the program is a library of its own. Its headers are
# reachable as "<folder>/Name.h" only for itself and for the targets that link
# it: the build stages them in a folder of the target's own (as links), and
# no target sees the source tree as a whole. An include against the layers
# therefore fails to build.
function(talvex_folder_headers target folder)
    set(root "${PROJECT_BINARY_DIR}/include/${target}")
    set(staged "${root}/${folder}")
    file(MAKE_DIRECTORY "${staged}")
    file(GLOB headers CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${folder}/*.h")
    set(wanted)
    foreach(header IN LISTS headers)
        get_filename_component(name "${header}" NAME)
        list(APPEND wanted "${staged}/${name}")
        if(NOT IS_SYMLINK "${staged}/${name}")
            file(CREATE_LINK "${header}" "${staged}/${name}" SYMBOLIC)
        endif()
    endforeach()
    # Headers removed from the folder go from the staged one too.
    file(GLOB present LIST_DIRECTORIES false "${staged}/*.h")
    foreach(link IN LISTS present)
        if(IS_SYMLINK "${link}" AND NOT link IN_LIST wanted)
            file(REMOVE "${link}")
        endif()
    endforeach()
    target_include_directories(${target} PUBLIC "${root}")
endfunction()

# One library per folder, with its own headers and the common warnings.
function(talvex_folder_library target folder)
    add_library(${target} STATIC ${ARGN})
    talvex_folder_headers(${target} ${folder})
    target_link_libraries(${target} PRIVATE talvex_warnings)
endfunction()
