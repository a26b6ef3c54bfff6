// The editor's popups as real windows: the real processor's editor in a
// host window on the desktop, menus opened by a click and chosen from with
// the pointer, the way a user does. Each popup's pixels are checked in its
// own snapshot, which is written to the snapshot folder when a check fails.

#include "DesktopWindow.h"
#include "HostTrafficRecorder.h"
#include "MouseDriver.h"
#include "NuvraImpulses.h"
#include "Pump.h"
#include "Snapshots.h"
#include "editor/EditorSession.h"
#include "NuvraParameters.h"
#include "common/CoreConstants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

using namespace nuvra::test;
using halcyra::NuvraParameter;

namespace
{

const juce::Colour kMenuFill { 0xFF202122 };
const juce::Colour kMenuHighlight { 0xFF404142 };
const juce::Colour kText { 0xFF7F8488 };

bool noModalComponent()
{
    return halcyra::test::pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; });
}

//==============================================================================
/** The real processor's editor, opened as a host does and shown in a host
    window on the desktop, at a UI size (0 to 2). */
class HostedEditor
{
public:
    explicit HostedEditor (int uiSize = 2)
    {
        setRawValue (session.tree(), halcyra::kParameter_GlobalUISize, (float) uiSize);
        host.addAndMakeVisible (session.open());
    }

    ~HostedEditor()
    {
        // A menu left open by a failed step must go before the looks it
        // draws with.
        juce::PopupMenu::dismissAllActiveMenus();
        noModalComponent();
    }

    /** Focused (a menu closes at once in a process without the focus), with
        the opening's own run of the size path delivered. */
    bool isReady()
    {
        const bool focused = host.waitForFocus();
        return halcyra::test::pumpUntilIdle() && focused;
    }

    HalcyraNuvraAudioProcessorEditor& window() { return *session.window; }
    nuvra::Nuvra_Editor& view() { return session.window->getMainView(); }

    /** Moves the pointer onto a control of the editor and clicks it. */
    void click (juce::Component& control)
    {
        const auto centre = mouse.centreOf (control);
        juce::Desktop::setMousePosition (host.getPeer()->localToGlobal (centre));
        mouse.move (centre);
        mouse.click (centre);
    }

    /** A key as the window with the focus gets it: popup menus take no keys
        of their own, and JUCE passes them on to the modal one. */
    void pressKey (int keyCode) { host.getPeer()->handleKeyPress (juce::KeyPress (keyCode)); }

    halcyra::test::DesktopWindow host { 1204, 790 };
    EditorSession session;
    halcyra::test::MouseDriver mouse { host };
};

//==============================================================================
/** A row of an open popup menu, as the menu's window holds it. */
struct MenuRow
{
    juce::Component* component;
    juce::String text;
    bool selectable;
    bool ticked;
};

/** The popup menu open now: the modal component, a window of the desktop. */
juce::Component* openMenu()
{
    auto* modal = juce::Component::getCurrentlyModalComponent();

    if (modal == nullptr || dynamic_cast<juce::AlertWindow*> (modal) != nullptr || ! modal->isShowing())
        return nullptr;

    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (desktop.getComponent (i) == modal)
            return modal;

    return nullptr;
}

/** Waits for a popup menu to open, and long enough after it for a click
    (JUCE ignores a release within 250 ms of the opening). */
juce::Component* waitForMenu()
{
    if (! halcyra::test::pumpUntil ([] { return openMenu() != nullptr; }))
        return nullptr;

    // A fixed time, counted from after the opening: JUCE counts it itself.
    halcyra::test::pump (300);
    return openMenu();
}

/** True while the menu highlights the row: the row then has the
    accessibility focus. */
bool isHighlighted (juce::Component& row)
{
    auto* handler = row.getAccessibilityHandler();
    return handler != nullptr && handler->getCurrentState().isFocused();
}

juce::AlertWindow* waitForAlert()
{
    juce::AlertWindow* alert = nullptr;
    halcyra::test::pumpUntil ([&alert]
    {
        alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
        return alert != nullptr && alert->isShowing();
    });
    return alert;
}

/** The rows in menu order, each read through its accessibility handler. */
std::vector<MenuRow> rowsOf (juce::Component& menu)
{
    std::vector<MenuRow> rows;

    for (auto* child : menu.getChildren())
        if (auto* handler = child->getAccessibilityHandler())
            rows.push_back ({ child, handler->getTitle(),
                              handler->getActions().contains (juce::AccessibilityActionType::press),
                              handler->getCurrentState().isChecked() });

    return rows;
}

juce::Component* rowNamed (const std::vector<MenuRow>& rows, const juce::String& text)
{
    for (const auto& row : rows)
        if (row.text == text)
            return row.component;

    return nullptr;
}

/** The centre of a menu row in the menu's peer. The popup scales with its
    target, so the peer's pixels are the menu's times its scale. */
juce::Point<int> peerCentreOf (juce::Component& menu, juce::Component& row)
{
    const auto local = menu.getLocalPoint (&row, row.getLocalBounds().getCentre().toFloat());
    return (local * menu.getDesktopScaleFactor()).roundToInt();
}

/** Moves the pointer itself over a row: a menu follows the pointer, not
    only the events it is sent. */
void pointAt (juce::Component& menu, juce::Component& row)
{
    juce::Desktop::setMousePosition (menu.getPeer()->localToGlobal (peerCentreOf (menu, row)));
}

void clickRow (juce::Component& menu, juce::Component& row)
{
    pointAt (menu, row);
    const auto position = peerCentreOf (menu, row);
    halcyra::test::MouseDriver mouse { menu };
    mouse.move (position);
    mouse.click (position);
}

/** Opens the toolbar's preset menu and asks to make the current preset the
    default, which asks for a confirmation first. */
juce::AlertWindow* askForDefaultPreset (HostedEditor& editor)
{
    editor.click (editor.view().presetToolbar.presetMenu);
    auto* menu = waitForMenu();

    if (menu == nullptr)
        return nullptr;

    auto* row = rowNamed (rowsOf (*menu), "Set Current Preset As Default");

    if (row == nullptr)
        return nullptr;

    clickRow (*menu, *row);
    return waitForAlert();
}

//==============================================================================
/** What lies on an area of a snapshot: its fill (the colour covering most
    of it) and the ink drawn on the fill. */
struct AreaPixels
{
    juce::Colour fill;
    int inkPixels = 0;

    /** Ink pixels that are no blend of the fill and the text colour. */
    int strayPixels = 0;

    /** The largest share of the text colour in a blend (1 is pure text). */
    float strongestInk = 0.0f;
};

/** Anti-aliased text of one colour blends the fill towards that colour by
    its coverage, the same share in each channel. */
AreaPixels readArea (const juce::Image& image, juce::Rectangle<int> area, juce::Colour text)
{
    area = area.getIntersection (image.getBounds());
    std::map<juce::uint32, int> counts;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            ++counts[image.getPixelAt (x, y).getARGB()];

    AreaPixels pixels;

    if (counts.empty())
        return pixels;

    pixels.fill = juce::Colour (std::max_element (counts.begin(), counts.end(),
                                                  [] (const auto& a, const auto& b) { return a.second < b.second; })->first);

    const auto channels = [] (juce::Colour c) { return std::array<float, 3> { (float) c.getRed(), (float) c.getGreen(), (float) c.getBlue() }; };
    const auto fill = channels (pixels.fill);
    const auto ink = channels (text);

    for (const auto& [argb, count] : counts)
    {
        if (juce::Colour (argb) == pixels.fill)
            continue;

        const auto pixel = channels (juce::Colour (argb));
        float share = 0.0f, span = 0.0f;

        for (size_t c = 0; c < 3; ++c)
        {
            share += (pixel[c] - fill[c]) * (ink[c] - fill[c]);
            span += (ink[c] - fill[c]) * (ink[c] - fill[c]);
        }

        share = span > 0.0f ? share / span : 0.0f;
        bool onBlend = span > 0.0f && share > -0.02f && share < 1.02f;

        for (size_t c = 0; c < 3; ++c)
            onBlend = onBlend && std::abs (fill[c] + share * (ink[c] - fill[c]) - pixel[c]) <= 2.0f;

        pixels.inkPixels += count;
        pixels.strayPixels += onBlend ? 0 : count;

        if (onBlend)
            pixels.strongestInk = std::max (pixels.strongestInk, share);
    }

    return pixels;
}

/** An area's expected look: its fill, and whether text lies on it. */
struct AreaCheck
{
    const char* what;
    juce::Rectangle<int> area;
    juce::Colour fill;
    bool hasText;
    int fillTolerance = 0;
};

/** Each area shows its fill and, where it holds text, text of the text
    colour: blends of fill and text colour only, some of them nearly pure. */
void expectAreas (const juce::Image& image, const std::vector<AreaCheck>& checks, juce::Colour text)
{
    for (const auto& check : checks)
    {
        SCOPED_TRACE (check.what);
        const auto pixels = readArea (image, check.area, text);

        for (auto [actual, expected] : { std::pair { pixels.fill.getRed(), check.fill.getRed() },
                                         std::pair { pixels.fill.getGreen(), check.fill.getGreen() },
                                         std::pair { pixels.fill.getBlue(), check.fill.getBlue() } })
            EXPECT_LE (std::abs (actual - expected), check.fillTolerance) << pixels.fill.toDisplayString (true);

        if (check.hasText)
        {
            EXPECT_GT (pixels.inkPixels, 20);
            EXPECT_EQ (pixels.strayPixels, 0);
            EXPECT_GT (pixels.strongestInk, 0.8f);
        }
        else
        {
            EXPECT_EQ (pixels.inkPixels, 0);
        }
    }
}

/** Writes a snapshot to the snapshot folder if the test has failed by the
    end of the scope, for a person to look at. */
class SnapshotOnFailure
{
public:
    SnapshotOnFailure (juce::Image imageToKeep, juce::String nameOfImage)
        : image (std::move (imageToKeep)), name (std::move (nameOfImage)) {}

    ~SnapshotOnFailure()
    {
        if (testing::Test::HasFailure())
            std::printf ("Snapshot written: %s\n",
                         halcyra::test::writeSnapshot (image, name).getFullPathName().toRawUTF8());
    }

private:
    juce::Image image;
    juce::String name;
};

/** The name of the running test, for its snapshots. */
juce::String testName()
{
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    return juce::String (info->test_suite_name()) + "." + info->name();
}

/** The confirmation's title and message, and each button, in the editor's
    colours. JUCE tints the focused button's fill by a hair. */
void expectConfirmationInEditorColours (juce::AlertWindow& alert, const juce::String& snapshotName)
{
    const auto image = halcyra::test::snapshot (alert);
    SnapshotOnFailure keep { image, snapshotName };

    std::vector<AreaCheck> checks;
    auto text = alert.getLocalBounds().reduced (4);

    for (auto* child : alert.getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*> (child))
        {
            text.setBottom (std::min (text.getBottom(), button->getY() - 2));
            checks.push_back ({ "a button", button->getBounds().reduced (4), kMenuFill, true, 1 });
        }
    }

    ASSERT_EQ (checks.size(), 2u);
    checks.push_back ({ "the title and the message", text, kMenuFill, true });
    expectAreas (image, checks, kText);
}

/** A mode popup's fill and items in the editor's colours. */
void expectModePopupInEditorColours (juce::Component& modeMenu, const juce::String& snapshotName)
{
    const auto image = halcyra::test::snapshot (modeMenu);
    SnapshotOnFailure keep { image, snapshotName };

    const auto rows = rowsOf (modeMenu);
    ASSERT_EQ (rows.size(), 23u);
    auto* lastRow = rows.back().component;

    expectAreas (image,
                 { { "the menu under the last mode", lastRow->getBounds().reduced (3).translated (0, lastRow->getHeight()), kMenuFill, false },
                   { "a mode", rows[11].component->getBounds().reduced (3), kMenuFill, true } },
                 kText);
}

} // namespace

TEST (RealPopups, TheModePopupIsADesktopWindowOfTwoColumnsInTheEditorsColours)
{
    HostedEditor editor;
    ASSERT_TRUE (editor.isReady());

    editor.click (editor.view().modeMenu);
    auto* menu = waitForMenu();
    ASSERT_NE (menu, nullptr);

    // A window of its own, not a child of the editor.
    EXPECT_EQ (menu->getParentComponent(), nullptr);
    ASSERT_NE (menu->getPeer(), nullptr);
    EXPECT_NE (menu->getPeer(), editor.host.getPeer());

    const auto rows = rowsOf (*menu);
    ASSERT_EQ (rows.size(), 23u);
    auto* matrix = rows[0].component;
    auto* lofi = rows[11].component;
    auto* nuvraRow = rows[20].component;
    auto* lastRow = rows[22].component;

    // The pointer moves from the mode in force onto "Nuvra", and the
    // highlight follows it.
    pointAt (*menu, *nuvraRow);
    ASSERT_TRUE (halcyra::test::pumpUntil ([&]
    {
        const auto image = halcyra::test::snapshot (*menu);
        return readArea (image, nuvraRow->getBounds(), kText).fill != readArea (image, lofi->getBounds(), kText).fill;
    }));

    const auto image = halcyra::test::snapshot (*menu);
    SnapshotOnFailure keep { image, testName() };

    // Two columns of labelled rows: "Lofi" closes the first, "Plate Long"
    // opens the second.
    for (size_t i = 0; i < rows.size(); ++i)
    {
        SCOPED_TRACE (rows[i].text);
        const auto firstOfColumn = i < 12 ? 0u : 12u;
        const auto& top = rows[firstOfColumn].component->getBounds();
        const auto& bounds = rows[i].component->getBounds();

        EXPECT_EQ (rows[i].text, halcyra::kNuvraImpulses[(int) i]);
        EXPECT_EQ (bounds.getX(), top.getX());
        EXPECT_EQ (bounds.getY(), top.getY() + (int) (i - firstOfColumn) * top.getHeight());
        EXPECT_GT (readArea (image, bounds.reduced (3), kText).inkPixels, 20);
    }

    EXPECT_EQ (rows[11].text, "Lofi");
    EXPECT_EQ (rows[12].text, "Plate Long");
    EXPECT_EQ (rows[12].component->getY(), matrix->getY());
    EXPECT_GE (rows[12].component->getX(), matrix->getRight());

    const auto inner = [] (juce::Component* row) { return row->getBounds().reduced (3); };
    expectAreas (image,
                 { { "the menu under the last mode", inner (lastRow).translated (0, lastRow->getHeight()), kMenuFill, false },
                   { "a mode", inner (lofi), kMenuFill, true },
                   { "the mode in force, left by the pointer", inner (matrix), kMenuFill, true },
                   { "the mode under the pointer", inner (nuvraRow), kMenuHighlight, true } },
                 kText);
}

TEST (RealPopups, AClickOnAModeSetsItInOneGestureAndEscapeChangesNothing)
{
    HostedEditor editor;
    ASSERT_TRUE (editor.isReady());

    auto& mode = *editor.session.tree().getParameter (parameterIdOf (NuvraParameter::mode));
    halcyra::test::HostTrafficRecorder host { editor.session.processor };
    using Kind = halcyra::test::HostTrafficRecorder::Event::Kind;

    const auto kindsOfMode = [&]
    {
        std::vector<Kind> kinds;
        for (const auto& e : host.events())
            if (e.parameterIndex == mode.getParameterIndex())
                kinds.push_back (e.kind);
        return kinds;
    };

    // Escape closes the popup with nothing chosen.
    editor.click (editor.view().modeMenu);
    auto* menu = waitForMenu();
    ASSERT_NE (menu, nullptr);
    juce::Component::SafePointer<juce::Component> pointedRow { rowNamed (rowsOf (*menu), "Nuvra") };
    ASSERT_NE (pointedRow.getComponent(), nullptr);
    pointAt (*menu, *pointedRow);
    ASSERT_TRUE (halcyra::test::pumpUntil ([pointedRow] { return pointedRow != nullptr && isHighlighted (*pointedRow); }));
    ASSERT_NE (openMenu(), nullptr);

    editor.pressKey (juce::KeyPress::escapeKey);
    ASSERT_TRUE (noModalComponent());
    ASSERT_TRUE (halcyra::test::pumpUntilIdle()); // a choice would come with the menu's callback, a message

    EXPECT_FALSE (editor.view().modeMenu.isPopupActive());
    EXPECT_EQ (rawValue (editor.session.tree(), parameterIdOf (NuvraParameter::mode)), 0.0f);
    EXPECT_TRUE (kindsOfMode().empty());

    // A click on "Nuvra" chooses mode 20.
    editor.click (editor.view().modeMenu);
    menu = waitForMenu();
    ASSERT_NE (menu, nullptr);
    auto* nuvraRow = rowNamed (rowsOf (*menu), "Nuvra");
    ASSERT_NE (nuvraRow, nullptr);
    clickRow (*menu, *nuvraRow);

    ASSERT_TRUE (halcyra::test::pumpUntil ([&] { return rawValue (editor.session.tree(), parameterIdOf (NuvraParameter::mode)) == 20.0f; }));
    EXPECT_TRUE (noModalComponent());
    ASSERT_TRUE (halcyra::test::pumpUntilIdle()); // the menu's callback and what it sets off

    EXPECT_EQ (kindsOfMode(), (std::vector<Kind> { Kind::begin, Kind::value, Kind::end }));
    EXPECT_EQ (host.valuesOf (mode), std::vector<float> { 20.0f / 22.0f });
    EXPECT_TRUE (host.valuesAreInRange());
    EXPECT_TRUE (host.valuesAreInsideGestures());
    EXPECT_EQ (editor.view().modeMenu.getText(), "Nuvra");
    EXPECT_EQ (editor.view().getLastReactedMode(), 20);
}

TEST (RealPopups, TheSettingsPopupOffersTheSizesTheManualAndTheVersionAndLargeResizesTheWindow)
{
    HostedEditor editor { 0 };
    ASSERT_TRUE (editor.isReady());
    ASSERT_EQ (editor.window().getWidth(), 903);

    editor.click (editor.view().settingsMenu);
    auto* menu = waitForMenu();
    ASSERT_NE (menu, nullptr);

    // At "Small" the popup is drawn at the window's scale.
    EXPECT_FLOAT_EQ (menu->getDesktopScaleFactor(), 0.75f);
    EXPECT_NEAR (menu->getPeer()->getBounds().getWidth(), menu->getWidth() * 0.75f, 1.0f);

    struct Row
    {
        const char* text;
        bool selectable;
        bool ticked;
    };

    const Row expected[] { { "UI Size", false, false },
                           { "Small", true, true },
                           { "Medium", true, false },
                           { "Large", true, false },
                           { "", false, false },
                           { "Open Manual", true, false },
                           { "v1.0.1", true, false } };

    const auto rows = rowsOf (*menu);
    ASSERT_EQ (rows.size(), std::size (expected));

    const auto image = halcyra::test::snapshot (*menu);
    SnapshotOnFailure keep { image, testName() };

    for (size_t i = 0; i < rows.size(); ++i)
    {
        SCOPED_TRACE (expected[i].text);
        EXPECT_EQ (rows[i].text, expected[i].text);
        EXPECT_EQ (rows[i].selectable, expected[i].selectable);
        EXPECT_EQ (rows[i].ticked, expected[i].ticked);

        // Only the tick draws in a row's left end.
        const auto bounds = rows[i].component->getBounds();
        if (expected[i].selectable)
            EXPECT_EQ (readArea (image, bounds.withWidth (bounds.getHeight()).reduced (3), kText).inkPixels > 0, expected[i].ticked);
    }

    const auto inner = [&rows] (size_t i) { return rows[i].component->getBounds().reduced (3); };
    expectAreas (image,
                 { { "the heading", inner (0), kMenuFill, true },
                   { "a size", inner (2), kMenuFill, true },
                   { "the version", inner (6), kMenuFill, true } },
                 kText);

    // The separator is a line of the text colour, faded.
    const auto separator = readArea (image, rows[4].component->getBounds().reduced (6, 0), kText);
    EXPECT_GT (separator.inkPixels, 20);
    EXPECT_EQ (separator.strayPixels, 0);

    halcyra::test::HostTrafficRecorder host { editor.session.processor };
    clickRow (*menu, *rows[3].component);

    EXPECT_TRUE (halcyra::test::pumpUntil ([&] { return editor.window().getWidth() == 1204; }));
    EXPECT_EQ (editor.window().getHeight(), 790);

    auto& uiSize = *editor.session.tree().getParameter (halcyra::kParameter_GlobalUISize);
    EXPECT_EQ (host.valuesOf (uiSize), std::vector<float> { 1.0f });
    EXPECT_EQ (host.gesturesOf (uiSize), 1);
    EXPECT_TRUE (host.valuesAreInRange());
    EXPECT_TRUE (host.valuesAreInsideGestures());
}

TEST (RealPopups, TheToolbarsConfirmationDrawsInTheEditorsColours)
{
    HostedEditor editor;
    ASSERT_TRUE (editor.isReady());

    auto* alert = askForDefaultPreset (editor);
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getParentComponent(), nullptr);
    EXPECT_NE (alert->getPeer(), nullptr);

    expectConfirmationInEditorColours (*alert, testName());

    alert->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (noModalComponent());
}

TEST (RealPopups, ClosingOneOfTwoEditorsLeavesTheOthersPopupsInTheEditorsColours)
{
    for (const bool closeTheLastOpened : { false, true })
    {
        const juce::String closing { closeTheLastOpened ? "the editor opened last closes" : "the editor opened first closes" };
        SCOPED_TRACE (closing);
        const auto snapshotName = testName() + " - " + closing;

        auto first = std::make_unique<HostedEditor>();
        auto second = std::make_unique<HostedEditor>();
        (closeTheLastOpened ? second : first).reset();
        auto& remaining = closeTheLastOpened ? *first : *second;
        ASSERT_TRUE (remaining.isReady());

        remaining.click (remaining.view().modeMenu);
        auto* menu = waitForMenu();
        ASSERT_NE (menu, nullptr);
        expectModePopupInEditorColours (*menu, snapshotName + " - mode popup");
        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE (noModalComponent());

        auto* alert = askForDefaultPreset (remaining);
        ASSERT_NE (alert, nullptr);
        expectConfirmationInEditorColours (*alert, snapshotName + " - confirmation");
        alert->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
        ASSERT_TRUE (noModalComponent());
    }
}
