// All open editors share one look-and-feel: closing one editor never turns
// another one's popups back to the framework's look.

#include "SharedEditorLookAndFeel.h"

#include <gtest/gtest.h>

#include <optional>

namespace nuvra::test
{
namespace
{

juce::LookAndFeel& currentDefault()
{
    return juce::LookAndFeel::getDefaultLookAndFeel();
}

bool frameworkLookIsDefault()
{
    return dynamic_cast<Nuvra_LookAndFeel*> (&currentDefault()) == nullptr
        && currentDefault().findColour (juce::PopupMenu::backgroundColourId) != juce::Colour (0xFF202122);
}

TEST (SharedEditorLookAndFeel, OpenEditorsShareOneDefaultUntilTheLastCloses)
{
    ASSERT_TRUE (frameworkLookIsDefault());

    std::optional<SharedEditorLookAndFeel> first, second;
    first.emplace();
    EXPECT_EQ (&currentDefault(), &first->get());

    second.emplace();
    EXPECT_EQ (&second->get(), &first->get());
    EXPECT_EQ (&currentDefault(), &second->get());

    // A component that relies on the default keeps the editor's look while
    // any editor is open.
    juce::Label label;
    EXPECT_EQ (&label.getLookAndFeel(), &second->get());

    first.reset();
    EXPECT_EQ (&currentDefault(), &second->get());
    EXPECT_EQ (label.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xFF202122));

    second.reset();
    EXPECT_TRUE (frameworkLookIsDefault());
    EXPECT_EQ (&label.getLookAndFeel(), &currentDefault());
}

TEST (SharedEditorLookAndFeel, AnEditorOpenedAfterAllClosedGetsItsLookAgain)
{
    {
        SharedEditorLookAndFeel editor;
        EXPECT_NE (dynamic_cast<Nuvra_LookAndFeel*> (&currentDefault()), nullptr);
    }

    EXPECT_TRUE (frameworkLookIsDefault());

    SharedEditorLookAndFeel reopened;
    EXPECT_EQ (&currentDefault(), &reopened.get());
}

TEST (SharedEditorLookAndFeel, LeavesSomeoneElsesDefaultInForce)
{
    juce::LookAndFeel_V4 other;

    {
        SharedEditorLookAndFeel editor;
        juce::LookAndFeel::setDefaultLookAndFeel (&other);
    }

    EXPECT_EQ (&currentDefault(), &other);
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

} // namespace
} // namespace nuvra::test
