#pragma once

#include <juce_core/juce_core.h>

namespace halcyra::test
{

/** Points HOME, XDG_CONFIG_HOME and XDG_DATA_HOME at a fresh temporary folder
    for the life of the object, and removes the folder afterwards, so that no
    test touches the real user folders. */
class TemporaryUserFolders
{
public:
    TemporaryUserFolders();
    ~TemporaryUserFolders();

    juce::File home() const { return root; }
    juce::File configHome() const { return root.getChildFile (".config"); }
    juce::File dataHome() const { return root.getChildFile (".local/share"); }

    /** Empties the temporary home folder that the environment points at now.
        Refuses (and aborts) unless that folder is one of ours. */
    static void clearCurrent();

private:
    juce::File root;
    juce::StringPairArray previous;
};

} // namespace halcyra::test
