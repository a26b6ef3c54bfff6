# Runs the configure-time check of HALCYRA_MAKER_URL on a table of values.
# A failed check ends its CMake process, so every value is checked in a
# process of its own, from a script that holds the value as a bracket
# argument (no trimming, no list splitting, no escapes).
cmake_policy(VERSION 3.22)

set(failures 0)

function(expect value outcome)
    string(MD5 name "${value}")
    set(script "${WORK_DIR}/${name}.cmake")
    file(WRITE "${script}" "include([==[${MODULE}]==])\nhalcyra_check_maker_url([==[${value}]==])\n")
    execute_process(COMMAND ${CMAKE_COMMAND} -P "${script}"
        RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)

    if(result EQUAL 0)
        set(actual accepted)
    else()
        set(actual refused)
    endif()

    if(NOT actual STREQUAL outcome)
        message(SEND_ERROR "'${value}': expected ${outcome}, was ${actual}\n${errors}")
    elseif(actual STREQUAL refused AND NOT errors MATCHES "HALCYRA_MAKER_URL must")
        message(SEND_ERROR "'${value}': refused without saying why\n${errors}")
    endif()
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")

string(ASCII 9 tab)
string(ASCII 10 newline)

expect("" accepted)
expect("https://example.com" accepted)
expect("http://example.com/" accepted)
expect("https://example.com/a/b?x=1&y=%22#top" accepted)
expect("https://example.com/~maker/it's" accepted)

expect("example.com" refused)
expect("ftp://example.com" refused)
expect("file:///usr/bin/xterm" refused)
expect("HTTPS://example.com" refused)
expect(" https://example.com" refused)
expect("https://" refused)
expect("https:///path" refused)
expect("https://example.com/a b" refused)
expect("https://example.com/ " refused)
expect("https://example.com/${tab}" refused)
expect("https://example.com/${newline}x" refused)
expect([==[https://example.com/"]==] refused)
expect([==[https://example.com/\]==] refused)
expect([==[https://example.com/$HOME]==] refused)
expect([==[https://example.com/`id`]==] refused)
expect([==[https://example.com/a;b]==] refused)
