// The editor's texts, word for word.

#include "EditorTextTable.h"

#include <gtest/gtest.h>

#include <set>

namespace nuvra::test
{
namespace
{

TEST (EditorTexts, EveryTooltipReadsAsWritten)
{
    EXPECT_EQ (editorTooltips().size(), 27u);

    std::set<juce::String> distinct;

    for (const auto& tooltip : editorTooltips())
    {
        SCOPED_TRACE (tooltip.name);
        EXPECT_EQ (tooltip.constant, juce::String (tooltip.text));
        distinct.insert (tooltip.constant);

        // Every sentence is closed, except the decay text, which is kept as
        // the product has always shown it.
        EXPECT_EQ (tooltip.constant.endsWith ("."), tooltip.constant != kTooltip_Decay);
    }

    EXPECT_EQ (distinct.size(), editorTooltips().size());
}

TEST (EditorTexts, TheSubtitleIsReverb)
{
    EXPECT_EQ (kReverbText, "REVERB");
}

} // namespace
} // namespace nuvra::test
