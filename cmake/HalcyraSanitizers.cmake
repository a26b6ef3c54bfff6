# Optional sanitizer builds of everything (JUCE, the plug-in, the engine and
# the tests). ThreadSanitizer cannot be combined with AddressSanitizer, so it
# is an option of its own.
option(HALCYRA_SANITIZE "Build with -fsanitize=address,undefined" OFF)
option(HALCYRA_SANITIZE_THREAD "Build with -fsanitize=thread" OFF)

if(HALCYRA_SANITIZE AND HALCYRA_SANITIZE_THREAD)
    message(FATAL_ERROR "HALCYRA_SANITIZE and HALCYRA_SANITIZE_THREAD exclude each other")
endif()

if(HALCYRA_SANITIZE)
    # Undefined behaviour fails the test instead of only printing a report.
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined)
endif()

if(HALCYRA_SANITIZE_THREAD)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()
