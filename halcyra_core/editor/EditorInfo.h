#pragma once

#include <juce_events/juce_events.h>

#include <vector>

namespace halcyra
{

/** The editor's UI sizes: the base area the main view is laid out in, the
    named sizes it can be shown at, and the one in force. The editor window
    listens for changes and resizes itself. Message thread only. */
class EditorInfo : public juce::ChangeBroadcaster
{
public:
    struct UISize
    {
        juce::String name;
        float scale = 1.0f;
    };

    EditorInfo() = default;
    ~EditorInfo() override = default;

    float baseWidth = 1204.0f;
    float baseHeight = 790.0f;
    std::vector<UISize> sizes { { "Small", 0.75f }, { "Medium", 0.875f }, { "Large", 1.0f } };

    /** Index into sizes. */
    int currentSize = 0;

private:
    JUCE_DECLARE_NON_COPYABLE (EditorInfo)
};

} // namespace halcyra
