# Helpers for registering GoogleTest executables with CTest.
include(GoogleTest)

# halcyra_add_gtest(<target> SOURCES <files...> LIBRARIES <targets...>)
# Builds a test executable and registers each of its tests with CTest.
# These tests need no display. JUCE's GUI initialisation would otherwise
# reach for :0.0 (a desktop's, or a GUI test's private server that vanishes
# mid-run), so DISPLAY names a display nobody serves.
function(halcyra_add_gtest target)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE ${ARG_LIBRARIES})
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES
        PROPERTIES ENVIRONMENT "DISPLAY=:4242")
endfunction()
