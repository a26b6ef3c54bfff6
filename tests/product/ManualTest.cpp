// The user manual's groff source against the product itself: the modes come
// from the mode list and the parameters from a real processor, so a renamed
// mode or a changed range fails here until the manual follows.

#include "NuvraImpulses.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <map>

namespace
{

juce::StringArray manualLines()
{
    const juce::File source (HALCYRA_MANUAL_SOURCE);
    return juce::StringArray::fromLines (source.loadFileAsString());
}

/** The names of the mode entries (".MODE "name"" lines), in their order. */
juce::StringArray modeEntries (const juce::StringArray& lines)
{
    juce::StringArray names;
    for (const auto& line : lines)
        if (line.startsWith (".MODE "))
            names.add (line.fromFirstOccurrenceOf (".MODE ", false, false).trim().unquoted());
    return names;
}

/** The lines of the numbered section with the given heading, up to the next
    numbered section. */
juce::StringArray numberedSection (const juce::StringArray& lines, const juce::String& heading)
{
    juce::StringArray section;
    bool inSection = false;

    for (int i = 0; i < lines.size(); ++i)
    {
        if (lines[i].startsWith (".NH"))
        {
            if (inSection)
                break;
            inSection = lines[i + 1] == heading;
        }
        else if (inSection)
        {
            section.add (lines[i]);
        }
    }

    return section;
}

struct ParameterRow
{
    juce::String name, values, defaultText;
};

/** The rows of the manual's tables that start with a parameter-like ID and
    have the four cells of the parameter table, by ID. A table's cell
    separator comes from its "tab(x)" option. */
std::multimap<juce::String, ParameterRow> parameterRows (const juce::StringArray& lines)
{
    std::multimap<juce::String, ParameterRow> rows;
    bool inTable = false, inData = false;
    juce::juce_wchar separator = '\t';

    for (const auto& line : lines)
    {
        if (line.startsWith (".TS"))
        {
            inTable = true;
            inData = false;
            separator = '\t';
            continue;
        }
        if (line.startsWith (".TE"))
        {
            inTable = false;
            continue;
        }
        if (! inTable)
            continue;

        if (! inData)
        {
            // Options end with ";", the format with ".": data follows it.
            if (line.contains ("tab("))
                separator = line.fromFirstOccurrenceOf ("tab(", false, false)[0];
            inData = line.trimEnd().endsWithChar ('.');
            continue;
        }

        juce::StringArray cells;
        cells.addTokens (line, juce::String::charToString (separator), {});
        if (cells.size() == 4 && cells[0].containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"))
            rows.emplace (cells[0], ParameterRow { cells[1], cells[2], cells[3] });
    }

    return rows;
}

TEST (Manual, NamesEveryModeInTheOrderOfTheModeMenu)
{
    const auto entries = modeEntries (manualLines());

    ASSERT_FALSE (entries.isEmpty()) << "no manual source at " << HALCYRA_MANUAL_SOURCE;
    EXPECT_EQ (entries.joinIntoString (", "), halcyra::kNuvraImpulses.joinIntoString (", "));
}

// The build makes "editor.pdf" from the README's screenshot; groff finds it
// through -I.
TEST (Manual, ShowsTheEditorsPictureWithACaptionInTheWindowsSection)
{
    const auto section = numberedSection (manualLines(), "The window");
    ASSERT_FALSE (section.isEmpty()) << "no section \"The window\"";

    const auto picture = section.indexOf (".PICTURE editor.pdf \\n[editor-width] \\n[editor-height]");
    ASSERT_GE (picture, 0) << "the window's section places no picture of the editor";
    EXPECT_TRUE (section[picture + 1].startsWith (".CAPTION Figure 1. ")) << section[picture + 1];
}

TEST (Manual, ListsEveryParameterOnceWithTheTextsAHostShows)
{
    HalcyraNuvraAudioProcessor processor;
    auto rows = parameterRows (manualLines());

    for (auto* parameter : processor.getParameters())
    {
        const auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
        ASSERT_NE (withId, nullptr);
        const auto& id = withId->paramID;

        const auto [first, last] = rows.equal_range (id);
        if (std::distance (first, last) != 1)
        {
            ADD_FAILURE() << id << " has " << std::distance (first, last) << " rows, not one";
            rows.erase (first, last);
            continue;
        }

        // Values run from the lowest to the highest ("a to b", or a list).
        const auto& row = first->second;
        EXPECT_EQ (row.name, parameter->getName (1024)) << id;
        EXPECT_TRUE (row.values.startsWith (parameter->getText (0.0f, 1024))) << id << ": " << row.values;
        EXPECT_TRUE (row.values.endsWith (parameter->getText (1.0f, 1024))) << id << ": " << row.values;
        EXPECT_EQ (row.defaultText, parameter->getText (parameter->getDefaultValue(), 1024)) << id;

        rows.erase (first);
    }

    for (const auto& [id, row] : rows)
        ADD_FAILURE() << "the manual lists " << id << ", which the plug-in does not have";
}

} // namespace
