# Optional AddressSanitizer + UndefinedBehaviorSanitizer build of everything
# (JUCE, the plug-in, the engine and the tests): -DHALCYRA_SANITIZE=ON.
option(HALCYRA_SANITIZE "Build with -fsanitize=address,undefined" OFF)

if(HALCYRA_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
