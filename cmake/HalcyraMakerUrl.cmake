# The maker's web page, which the editor's logo opens (HALCYRA_MAKER_URL).
# The editor hands it to JUCE's launcher, which on Linux puts it unescaped
# between double quotes in a shell command, so only a plain web address is
# accepted: it starts with http:// or https:// and a host, and holds no
# whitespace, no double quote, backslash, dollar sign or backtick, and no
# semicolon (CMake's list separator would split the compile definition).
#
# Included by the project, it defines halcyra_check_maker_url(<url>) and
# halcyra_use_maker_url(<sources...>). Run as a script
# (cmake -DHALCYRA_MAKER_URL=<url> -P HalcyraMakerUrl.cmake) it checks that
# value.

function(halcyra_check_maker_url url)
    if(url STREQUAL "")
        return()
    endif()
    if(NOT url MATCHES "^https?://[^/]")
        message(FATAL_ERROR "HALCYRA_MAKER_URL must start with http:// or https:// and a host: '${url}'")
    endif()
    # Whitespace (tab, line feed, vertical tab, form feed, carriage return,
    # blank), then the characters the shell interprets between double quotes,
    # then CMake's list separator.
    string(ASCII 9 10 11 12 13 32 whitespace)
    if(url MATCHES "[${whitespace}]" OR url MATCHES "[\"\\\\$`;]")
        message(FATAL_ERROR "HALCYRA_MAKER_URL must hold no whitespace, \", \\, $, ` or ;: '${url}'")
    endif()
endfunction()

# Gives the sources (of the calling directory) the definition
# HALCYRA_MAKER_URL, a C string literal. Only they see it, so a new address
# recompiles them and nothing else. CMake drops a definition that holds "#"
# (a fragment), so the literal spells it as an octal escape.
function(halcyra_use_maker_url)
    string(REPLACE "#" "\\043" literal "${HALCYRA_MAKER_URL}")
    set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_DEFINITIONS "HALCYRA_MAKER_URL=\"${literal}\"")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    cmake_policy(VERSION 3.22)
    halcyra_check_maker_url("${HALCYRA_MAKER_URL}")
endif()
