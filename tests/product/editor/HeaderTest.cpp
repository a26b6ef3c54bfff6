// The header: the title texts, the settings menu's items and choices, what
// reaches the host and the settings when a size is chosen, and how the preset
// box shows a name too long for it.

#include "FakePlatformActions.h"
#include "HostTrafficRecorder.h"
#include "Nuvra_Editor.h"
#include "Nuvra_Fonts.h"
#include "Pump.h"
#include "Snapshots.h"
#include "editor/EditorSession.h"
#include "editor/FakePluginCore.h"
#include "common/CoreConstants.h"

#include <gtest/gtest.h>

using namespace nuvra;
using namespace nuvra::test;

namespace
{

const juce::String kUISize { halcyra::kParameter_GlobalUISize };

struct MenuEntry
{
    juce::String text;
    int id;
    bool isHeading;
    bool isSeparator;

    bool operator== (const MenuEntry& o) const
    {
        return text == o.text && id == o.id && isHeading == o.isHeading && isSeparator == o.isSeparator;
    }
};

std::vector<MenuEntry> entriesOf (juce::ComboBox& box)
{
    std::vector<MenuEntry> entries;

    for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu(), false); it.next();)
    {
        const auto& item = it.getItem();
        entries.push_back ({ item.text, item.itemID, item.isSectionHeader, item.isSeparator });
    }

    return entries;
}

class HeaderTest : public testing::Test
{
protected:
    HeaderTest()
    {
        // The tree's first notification reaches listeners even for an
        // unchanged value; this one is spent before the recording starts.
        setRawValue (core.getParameterTree(), kUISize, 1.0f);
        setRawValue (core.getParameterTree(), kUISize, 0.0f);
        traffic.clear();
    }

    FakePluginCore core;
    halcyra::test::HostTrafficRecorder traffic { core.processor };

    /** Lets the opening's own run of the size path pass, then forgets what
        it sent, so a test sees only what its own choice sends. */
    void settleOpening()
    {
        EXPECT_TRUE (halcyra::test::pumpUntilIdle());
        traffic.clear();
        core.preferences.writes.clear();
    }
    juce::AudioProcessorParameter& uiSize { *core.getParameterTree().getParameter (kUISize) };
};

} // namespace

TEST_F (HeaderTest, TitlesAreSpacedOutInTheEditorFace)
{
    Nuvra_Editor view { core };

    for (auto* label : { &view.titleLabel, &view.subtitleLabel })
    {
        const auto font = label->getFont();
        EXPECT_EQ (font.getHeight(), 29.0f);
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.12f);
        EXPECT_EQ (font.getTypefacePtr(), Nuvra_DefaultTypeface().getTypefacePtr());
        EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colour (0xFF7F8488));
    }

    EXPECT_EQ (view.titleLabel.getText(), "NUVRA");
    EXPECT_EQ (view.subtitleLabel.getText(), "REVERB");
}

TEST_F (HeaderTest, TheSettingsMenuOffersTheSizesTheManualAndTheVersion)
{
    Nuvra_Editor view { core };

    const std::vector<MenuEntry> expected {
        { "UI Size", 0, true, false },
        { "Small", 1, false, false },
        { "Medium", 2, false, false },
        { "Large", 3, false, false },
        { "", 0, false, true },
        { "Open Manual", 100, false, false },
        { "v1.0.1", 101, false, false },
    };

    EXPECT_EQ (entriesOf (view.settingsMenu), expected);
    EXPECT_FALSE (view.settingsMenu.getWantsKeyboardFocus());
    EXPECT_EQ (&view.settingsMenu.getLookAndFeel(), &view.settingsMenuLAF);
}

TEST_F (HeaderTest, OpeningRunsTheSizePathOnceForTheSizeInForce)
{
    Nuvra_Editor view { core };
    EXPECT_TRUE (traffic.events().empty());

    ASSERT_TRUE (halcyra::test::pumpUntilIdle()); // the opening's messages, and what they post

    EXPECT_EQ (traffic.valuesOf (uiSize), std::vector<float> { 0.0f });
    EXPECT_EQ (traffic.gesturesOf (uiSize), 1);
    EXPECT_TRUE (traffic.valuesAreInsideGestures());
    ASSERT_EQ (core.preferences.writes.size(), 1u);
    EXPECT_EQ (core.preferences.writes[0], std::make_pair (kUISize, juce::String ("Small")));
}

TEST_F (HeaderTest, ChoosingASizeResizesStoresItAndTellsTheHostInOneGesture)
{
    Nuvra_Editor view { core };
    settleOpening();

    view.settingsMenu.setSelectedId (2, juce::sendNotificationAsync);
    ASSERT_TRUE (halcyra::test::pumpUntilIdle());

    EXPECT_EQ (view.editorInfo.currentSize, 1);
    EXPECT_EQ (traffic.valuesOf (uiSize), std::vector<float> { 0.5f });
    EXPECT_EQ (traffic.gesturesOf (uiSize), 1);
    EXPECT_TRUE (traffic.valuesAreInsideGestures());
    ASSERT_EQ (core.preferences.writes.size(), 1u);
    EXPECT_EQ (core.preferences.writes[0].second, "Medium");
    EXPECT_EQ (view.settingsMenu.getSelectedId(), 2);

    // The size already in force: no call, nothing sent.
    traffic.clear();
    view.settingsMenu.setSelectedId (2, juce::sendNotificationAsync);
    ASSERT_TRUE (halcyra::test::pumpUntilIdle());
    EXPECT_TRUE (traffic.events().empty());
    EXPECT_EQ (core.preferences.writes.size(), 1u);
}

TEST_F (HeaderTest, TheVersionItemOnlyRunsTheSizePathAgain)
{
    Nuvra_Editor view { core };
    settleOpening();

    view.settingsMenu.setSelectedId (101, juce::sendNotificationAsync);
    ASSERT_TRUE (halcyra::test::pumpUntilIdle());

    EXPECT_EQ (view.settingsMenu.getSelectedId(), 1);
    EXPECT_EQ (traffic.valuesOf (uiSize), std::vector<float> { 0.0f });
    EXPECT_EQ (traffic.gesturesOf (uiSize), 1);
    EXPECT_EQ (core.preferences.writes.size(), 1u);
}

TEST_F (HeaderTest, OpenManualRevealsTheInstalledManualAndSelectsTheSizeAgain)
{
    halcyra::test::FakePlatformActions actions;
    Nuvra_Editor view { core, actions };
    ASSERT_TRUE (halcyra::test::pumpUntilIdle()); // the opening's own run of the size path
    traffic.clear();

    view.settingsMenu.setSelectedId (100, juce::sendNotificationAsync);
    ASSERT_TRUE (halcyra::test::pumpUntilIdle());

    const auto dataHome = juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {}));
    ASSERT_EQ (actions.revealedFiles.size(), 1u);
    EXPECT_EQ (actions.revealedFiles[0], dataHome.getChildFile ("Halcyra/Halcyra Nuvra/Halcyra Nuvra Manual.pdf"));
    EXPECT_TRUE (actions.openedUrls.empty());

    // The selection went back to the size in force, which ran the size path.
    EXPECT_EQ (view.settingsMenu.getSelectedId(), 1);
    EXPECT_EQ (traffic.valuesOf (uiSize), std::vector<float> { 0.0f });
}

TEST_F (HeaderTest, TheLogoOpensTheMakersPageOnlyWhenOneIsConfigured)
{
    struct Case
    {
        juce::String makerUrl;
        std::vector<juce::String> opened;
    };

    for (const auto& c : { Case { {}, {} }, Case { "https://example.org/nuvra", { "https://example.org/nuvra" } } })
    {
        SCOPED_TRACE (c.makerUrl);
        halcyra::test::FakePlatformActions actions (c.makerUrl);
        Nuvra_Editor view { core, actions };

        view.logoButton.triggerClick();
        ASSERT_TRUE (halcyra::test::pumpUntilIdle()); // the click is a message

        EXPECT_EQ (actions.openedUrls, c.opened);
        EXPECT_TRUE (actions.revealedFiles.empty());
    }
}

TEST (HeaderWindow, ChoosingMediumResizesTheWindow)
{
    EditorSession session;
    setRawValue (session.tree(), kUISize, 0.0f);
    auto& window = session.open();
    ASSERT_TRUE (halcyra::test::pumpUntilIdle()); // the opening's own run of the size path

    window.getMainView().settingsMenu.setSelectedId (2, juce::sendNotificationAsync);
    ASSERT_TRUE (halcyra::test::pumpUntil ([&window] { return window.getWidth() == 1053; }));

    EXPECT_EQ (window.getWidth(), 1053);
    EXPECT_EQ (window.getHeight(), 691);
    EXPECT_EQ (window.getMainView().getTransform().mat00, 0.875f);
}

TEST_F (HeaderTest, HeaderControlsCarryNoTooltip)
{
    Nuvra_Editor view { core };

    for (juce::Component* c : std::initializer_list<juce::Component*> { &view.bypassButton, &view.logoButton, &view.settingsMenu,
                                                                          &view.titleLabel, &view.subtitleLabel })
        if (auto* client = dynamic_cast<juce::TooltipClient*> (c))
            EXPECT_TRUE (client->getTooltip().isEmpty()) << c->getName();
}

// A name too long for the preset box is cut and ends with an ellipsis, its
// letters at the font's own width.
TEST_F (HeaderTest, ALongPresetNameIsCutWithAnEllipsisNotSqueezed)
{
    Nuvra_Editor view { core };
    view.setBounds (0, 0, 1204, 790);
    auto& box = view.presetToolbar.presetMenu;

    const juce::String names[] = {
        "Cathedral Of Winter Light Glow",                   // a little too long: was squeezed to fit
        "Cathedral Of Winter Light Over The Frozen Harbour" // far too long: was squeezed, then cut
    };

    for (const auto& name : names)
    {
        EXPECT_TRUE (halcyra::test::isCutWithEllipsis (box, name)) << name;
        halcyra::test::writeSnapshot (view.createComponentSnapshot (box.getBounds().expanded (10), true, 1.0f),
                                      "preset-box-" + name);
    }
}
