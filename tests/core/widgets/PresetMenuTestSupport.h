#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace halcyra::test
{

/** A menu as text: items as "text#id", sub-menus as "name{...}",
    separators as "-", joined by commas. */
inline juce::String describeMenu (const juce::PopupMenu& menu)
{
    juce::StringArray parts;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSeparator)
            parts.add ("-");
        else if (item.subMenu != nullptr)
            parts.add (item.text + "{" + describeMenu (*item.subMenu) + "}");
        else
            parts.add (item.text + "#" + juce::String (item.itemID));
    }

    return parts.joinIntoString (",");
}

inline const juce::String presetCommands { "Load Default Preset#1,Set Current Preset As Default#2,-,"
                                           "Load Reset Preset#3,-,Show User Presets Folder...#4" };

} // namespace halcyra::test
