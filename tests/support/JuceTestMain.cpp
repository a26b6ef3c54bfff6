// Entry point of the test programs that use JUCE: a private home folder for
// the whole process, then JUCE initialised on this (the message) thread.

#include "TemporaryUserFolders.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    halcyra::test::TemporaryUserFolders userFolders;
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    return RUN_ALL_TESTS();
}
