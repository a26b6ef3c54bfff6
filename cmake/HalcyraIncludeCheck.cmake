# The layer rules the compiler cannot see. Each layer has an include root of
# its own, so a lower layer's include by path ("product/...") fails to
# compile; an include by a relative path ("../../product/...") does not, as
# the compiler first looks beside the including file. So this check refuses,
# in the sources of every layer:
#   - a quoted include that, resolved from the including file's folder,
#     climbs out of the layer's folder (a file belongs to the deepest layer
#     folder that holds it: halcyra_core/dsp/ is a layer of its own);
#   - a ".." after a named folder ("dsp/../../product/..."), which could
#     climb out from an include root instead;
#   - in the core, an include of its top folder plugin/ (the plug-in core and
#     the module contract) from any other folder: the others sit below it.
#
# cmake -DSOURCE_ROOT=<tree> -P HalcyraIncludeCheck.cmake
# prints one line per refused include, '<file>: "<include>" <why>', and
# fails if there is one.
cmake_policy(VERSION 3.22)

if(NOT IS_DIRECTORY "${SOURCE_ROOT}")
    message(FATAL_ERROR "SOURCE_ROOT must name the source tree: '${SOURCE_ROOT}'")
endif()

# Deepest first, so that the first folder holding a file is its layer.
set(layers halcyra_core/dsp convolution resources halcyra_core product tools bench)
set(core_top halcyra_core/plugin)
set(core_top_dir "${SOURCE_ROOT}/${core_top}")

set(refused 0)

foreach(layer IN LISTS layers)
    set(layer_dir "${SOURCE_ROOT}/${layer}")
    if(NOT IS_DIRECTORY "${layer_dir}")
        continue()
    endif()

    file(GLOB_RECURSE sources RELATIVE "${SOURCE_ROOT}"
        "${layer_dir}/*.h" "${layer_dir}/*.hpp" "${layer_dir}/*.inl"
        "${layer_dir}/*.c" "${layer_dir}/*.cc" "${layer_dir}/*.cpp")

    foreach(source IN LISTS sources)
        # Sources of a deeper layer are checked as that layer's.
        set(owner "")
        foreach(candidate IN LISTS layers)
            if(source MATCHES "^${candidate}/")
                set(owner ${candidate})
                break()
            endif()
        endforeach()
        if(NOT owner STREQUAL layer)
            continue()
        endif()

        get_filename_component(folder "${SOURCE_ROOT}/${source}" DIRECTORY)
        file(STRINGS "${SOURCE_ROOT}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")

        foreach(line IN LISTS includes)
            string(REGEX MATCH "\"([^\"]*)\"" quoted "${line}")
            set(path "${CMAKE_MATCH_1}")
            set(why "")

            string(REGEX REPLACE "^(\\.\\./)+" "" named "${path}")
            if(named MATCHES "(^|/)\\.\\.(/|$)")
                set(why "climbs back up after naming a folder")
            else()
                get_filename_component(target "${path}" ABSOLUTE BASE_DIR "${folder}")
                cmake_path(IS_PREFIX layer_dir "${target}" NORMALIZE inside)
                cmake_path(IS_PREFIX SOURCE_ROOT "${target}" NORMALIZE in_tree)
                if(NOT inside)
                    file(RELATIVE_PATH shown "${SOURCE_ROOT}" "${target}")
                    if(NOT in_tree)
                        set(shown "${target}")
                    endif()
                    set(why "leaves the layer ${layer}/ for ${shown}")
                elseif(layer STREQUAL "halcyra_core" AND NOT source MATCHES "^${core_top}/")
                    cmake_path(IS_PREFIX core_top_dir "${target}" NORMALIZE into_top)
                    if(into_top)
                        set(why "reaches the core's top folder ${core_top}/ from below")
                    endif()
                endif()
            endif()

            if(why STREQUAL "" AND layer STREQUAL "halcyra_core"
               AND NOT source MATCHES "^${core_top}/" AND path MATCHES "^plugin/")
                set(why "reaches the core's top folder ${core_top}/ from below")
            endif()

            if(NOT why STREQUAL "")
                message("${source}: \"${path}\" ${why}")
                math(EXPR refused "${refused} + 1")
            endif()
        endforeach()
    endforeach()
endforeach()

if(refused GREATER 0)
    message(FATAL_ERROR "${refused} include(s) cross a layer's border")
endif()
