#pragma once

#include "common/CoreConstants.h"

#include <juce_events/juce_events.h>

#include <vector>

namespace halcyra
{

/** The editor's UI sizes: the base area the main view is laid out in (the
    product's, which it gives), the named sizes it can be shown at, and the
    one in force. The editor window listens for changes and resizes itself.
    Message thread only. */
class EditorInfo : public juce::ChangeBroadcaster
{
public:
    struct UISize
    {
        juce::String name;
        float scale = 1.0f;
    };

    /** Without a base area: the owner sets one. */
    EditorInfo() = default;

    EditorInfo (float baseWidthToUse, float baseHeightToUse)
        : baseWidth (baseWidthToUse),
          baseHeight (baseHeightToUse)
    {
    }

    ~EditorInfo() override = default;

    float baseWidth = 0.0f;
    float baseHeight = 0.0f;

    /** In the order of the UI size parameter's choices, which they name. */
    std::vector<UISize> sizes { { kUISizeNames[0], 0.75f }, { kUISizeNames[1], 0.875f }, { kUISizeNames[2], 1.0f } };

    /** Index into sizes. */
    int currentSize = 0;

private:
    JUCE_DECLARE_NON_COPYABLE (EditorInfo)
};

} // namespace halcyra
