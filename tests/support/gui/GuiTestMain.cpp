// Entry point of the GUI test programs: private user folders, then JUCE's
// GUI initialised on this (the message) thread. Listing the tests needs
// neither, so CTest's discovery runs without a display.

#include "TemporaryUserFolders.h"

#if defined(__SANITIZE_ADDRESS__)
 #include <dlfcn.h>
#endif

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    if (GTEST_FLAG_GET (list_tests))
        return RUN_ALL_TESTS();

   #if defined(__SANITIZE_ADDRESS__)
    // JUCE loads the X libraries itself and unloads them at shutdown: what
    // they still hold then looks leaked, from nameless code. Kept loaded,
    // their memory stays reachable and the leak checker reports only ours.
    for (const char* library : { "libX11.so.6", "libXext.so.6", "libXcursor.so.1", "libXinerama.so.1", "libXrender.so.1", "libXrandr.so.2" })
        dlopen (library, RTLD_NOW | RTLD_NODELETE);
   #endif

    halcyra::test::TemporaryUserFolders userFolders;
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    return RUN_ALL_TESTS();
}
