#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace halcyra::test
{

/** Points DISPLAY at a display nobody serves for the life of the object, so
    that a program that only draws into images runs the same on a desktop,
    under CI and on a headless machine. Without it JUCE connects to DISPLAY,
    or to ":0.0" when that is unset or empty, where another program's X
    server may answer and, by going away, end this process. Make it before
    JUCE is initialised. */
class ScopedNoDisplay
{
public:
    ScopedNoDisplay()
        : previous (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}))
    {
        ::setenv ("DISPLAY", ":4242", 1);
    }

    ~ScopedNoDisplay()
    {
        if (previous.isEmpty())
            ::unsetenv ("DISPLAY");
        else
            ::setenv ("DISPLAY", previous.toRawUTF8(), 1);
    }

private:
    juce::String previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedNoDisplay)
};

} // namespace halcyra::test
