// Passes by itself but prints one JUCE assertion: CTest must report it as
// failed (the test is registered with WILL_FAIL, so the run stays green
// only while the "JUCE Assertion failure" scan works).

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

TEST (GuiScan, AJuceAssertionIsPrinted)
{
    jassertfalse;
    SUCCEED();
}
