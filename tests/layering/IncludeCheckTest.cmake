# Runs the include check (cmake/HalcyraIncludeCheck.cmake) on the tree in
# climbing-includes/, which holds one file per kind of climb next to
# relative includes that stay in their layer: the check must fail and name
# exactly the climbs.
cmake_policy(VERSION 3.22)

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_ROOT=${FIXTURE} -P ${CHECK}
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)

if(result EQUAL 0)
    message(FATAL_ERROR "The check passed a tree with climbing includes:\n${errors}")
endif()

set(expected
    [[convolution/engine/ClimbsToCore.cpp: "../../halcyra_core/plugin/PluginCore.h" leaves the layer convolution/]]
    [[halcyra_core/dsp/ClimbsIntoTheCore.h: "../smoothing/MixFader.h" leaves the layer halcyra_core/dsp/]]
    [[halcyra_core/common/IncludesTheTop.h: "plugin/PluginCore.h" reaches the core's top folder]]
    [[halcyra_core/common/IncludesTheTop.h: "../plugin/IModule.h" reaches the core's top folder]]
    [[halcyra_core/presets/ClimbsFromARoot.cpp: "presets/../../product/PluginProcessor.h" climbs back up]]
    [[halcyra_core/widgets/ClimbsToProduct.cpp: "../../product/PluginProcessor.h" leaves the layer halcyra_core/]]
    [[product/ClimbsToTests.cpp: "../tests/support/CoreFixture.h" leaves the layer product/]]
    [[tools/art/ClimbsToProduct.cpp: "../../product/Nuvra_EditorGeometry.h" leaves the layer tools/]])

foreach(line IN LISTS expected)
    string(FIND "${errors}" "${line}" at)
    if(at LESS 0)
        message(SEND_ERROR "Not refused: ${line}")
    endif()
endforeach()

# Nothing else: the includes that stay in their layer go through.
string(REGEX MATCHALL "[^\n]*: \"[^\n]*" reported "${errors}")
list(LENGTH expected expected_count)
list(LENGTH reported reported_count)
if(NOT reported_count EQUAL expected_count)
    message(SEND_ERROR "Refused ${reported_count} includes, expected ${expected_count}:\n${errors}")
endif()
