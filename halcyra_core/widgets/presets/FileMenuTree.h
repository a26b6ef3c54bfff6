#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace halcyra
{

/** Walks the preset folders into a nested popup menu, one sub-menu per
    folder that holds presets at some depth, and remembers which item stands
    for which file.

    The walk runs on the message thread every few seconds, so it is bounded:
    folder symlinks are never followed (a link to an ancestor would recurse),
    folders deeper than maxDepth below the root are not entered, and it stops
    at maxItems presets. Entries are visited in the order of preset stepping,
    so the menu and the step buttons agree. */
class FileMenuTree
{
public:
    static constexpr int maxDepth = 8;
    static constexpr int maxItems = 2000;

    /** Adds the presets under the folder to the menu, numbering items from
        nextItemId (which it advances) and recording them in itemPaths.
        Files lying directly in the root are not presets and are skipped.
        Returns how many items it added in the folder and below. */
    int findFiles (juce::File& folder, juce::PopupMenu& menu, int& nextItemId, bool isRoot);

    /** Preset file extension without the dot, compared ignoring case. */
    juce::String extension;

    /** Menu item ID to the full path of the preset file it stands for. */
    std::map<int, juce::String> itemPaths;

private:
    int walk (const juce::File& folder, juce::PopupMenu& menu, int& nextItemId, int depth);
    bool isFull() const noexcept { return (int) itemPaths.size() >= maxItems; }
};

} // namespace halcyra
