# Helpers for registering GoogleTest executables with CTest.
include(GoogleTest)

# halcyra_add_gtest(<target> SOURCES <files...> LIBRARIES <targets...>)
# Builds a test executable and registers each of its tests with CTest.
function(halcyra_add_gtest target)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE ${ARG_LIBRARIES})
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES)
endfunction()
