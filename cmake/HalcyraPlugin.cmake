# The plug-in. JUCE's shared-code target "HalcyraNuvra" holds the product's
# code and the one copy of the JUCE modules; the core's and the resources'
# objects go into it too. The VST3 bundle and every test executable link it.
#
# Layers, each with its own include root, so that a lower layer cannot see a
# higher one:
#   halcyra_convolution  convolution/   plain C++, no JUCE
#   halcyra_resources    resources/     embedded data
#   halcyra_dsp          halcyra_core/dsp/  plain C++, no JUCE; sees only itself
#   halcyra_core         halcyra_core/  links the three above
#   HalcyraNuvra         product/       links the core

juce_add_plugin(HalcyraNuvra
    COMPANY_NAME "Halcyra"
    PRODUCT_NAME "Halcyra Nuvra"
    VERSION 1.0.1
    PLUGIN_MANUFACTURER_CODE Hlcr
    PLUGIN_CODE Nvra
    FORMATS VST3
    VST3_CATEGORIES Fx
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE)

# PUBLIC, so that the VST3 wrapper target and the tests see the same
# configuration as the shared code.
target_compile_definitions(HalcyraNuvra
    PUBLIC
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        # The tests host the built bundle; the VST3 wrapper is happy to be
        # compiled alongside the hosting code, so one JUCE build serves both.
        JUCE_PLUGINHOST_VST3=1
        JUCE_MODAL_LOOPS_PERMITTED=0)

# GCC 12 reports JUCE's ListenerList iterators as dangling pointers; they are
# not (the iterator unregisters itself before it goes out of scope).
target_compile_options(HalcyraNuvra PUBLIC $<$<CXX_COMPILER_ID:GNU>:-Wno-dangling-pointer>)

target_link_libraries(HalcyraNuvra
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_formats
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags
        halcyra_convolution)

# The impulse loader reads WAV and AIFF through JUCE's basic audio formats.
# Debian's JUCE leaves out the bundled FLAC and Ogg Vorbis code in favour of
# the system libraries, which it does not link by itself.
pkg_check_modules(HALCYRA_AUDIO_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisfile vorbisenc ogg)
target_link_libraries(HalcyraNuvra PRIVATE PkgConfig::HALCYRA_AUDIO_CODECS)

# A target that shares the plug-in's JUCE configuration without compiling
# JUCE: the same definitions and options (JUCE's classes must look the same
# in every unit of the library) and JUCE's module headers, but none of the
# project's include roots.
function(halcyra_compile_like_plugin target)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:HalcyraNuvra,COMPILE_DEFINITIONS>)
    target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:HalcyraNuvra,COMPILE_OPTIONS>)
    target_include_directories(${target}
        PRIVATE
            $<TARGET_PROPERTY:juce::juce_audio_utils,INTERFACE_INCLUDE_DIRECTORIES>
            $<TARGET_PROPERTY:juce::juce_audio_formats,INTERFACE_INCLUDE_DIRECTORIES>)
    # The bundle exports nothing but its entry points.
    set_target_properties(${target} PROPERTIES
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
endfunction()

add_subdirectory(${PROJECT_SOURCE_DIR}/tools ${PROJECT_BINARY_DIR}/tools)
add_subdirectory(${PROJECT_SOURCE_DIR}/resources ${PROJECT_BINARY_DIR}/resources)
add_subdirectory(${PROJECT_SOURCE_DIR}/halcyra_core ${PROJECT_BINARY_DIR}/halcyra_core)
add_subdirectory(${PROJECT_SOURCE_DIR}/product ${PROJECT_BINARY_DIR}/product)
