// The reverb panel of the main view: where its controls lie, the mode menu,
// what each mode shows and how four knobs commit in it, and a mode choice
// as the host sees it.

#include "NuvraImpulses.h"
#include "Nuvra_Colours.h"
#include "Nuvra_Fonts.h"
#include "Nuvra_Texts.h"
#include "ViewOnPeer.h"
#include "NuvraParameters.h"
#include "common/CoreConstants.h"

using namespace nuvra;
using namespace nuvra::test;
using halcyra::Halcyra_SliderComposite;

namespace
{

using ReverbPanelTest = ViewOnPeer;
using halcyra::NuvraParameter;

/** Counts the notifications a combo box sends its listeners. */
struct ChoiceCounter : public juce::ComboBox::Listener
{
    // Registers with the box on construction and unregisters in the destructor, so the box never
    // calls back into a destroyed counter; the box must outlive the counter, which only holds a
    // reference to it.
    explicit ChoiceCounter (juce::ComboBox& b) : box (b) { box.addListener (this); }
    ~ChoiceCounter() override { box.removeListener (this); }
    // Counts every notification the box sends, whatever the new selection is, so any choice sent
    // during a test shows up as a count above zero.
    void comboBoxChanged (juce::ComboBox*) override { ++count; }

    juce::ComboBox& box;
    int count = 0;
};

// True only when all three commit flags match the expected value: the slider's release-only mode,
// the number box's deferred update and drag tracking. A knob with mixed flags fails both ways; for
// example, a release-only slider with an immediate box fails with both true and false.
bool releaseOnlyFlags (Halcyra_SliderComposite& knob, bool expected)
{
    return knob.slider.isReleaseOnly() == expected && knob.numberBox.deferredUpdate == expected
        && knob.trackDragValue == expected;
}

// The four knobs whose commit mode follows the reverb mode: in the table below they are
// release-only in modes 2, 5, 22 and 23 and immediate in modes 0 and 1.
std::vector<Halcyra_SliderComposite*> releaseOnlyKnobs (Nuvra_Editor& view)
{
    return { &view.impulseDecayKnob, &view.sizeKnob, &view.predelayKnob, &view.dampingKnob };
}

// The ten knobs that must commit at once in every mode the mode test visits.
std::vector<Halcyra_SliderComposite*> alwaysImmediateKnobs (Nuvra_Editor& view)
{
    return { &view.mixKnob, &view.decayKnob, &view.pitchKnob, &view.fxModeKnob, &view.fxDepthKnob,
             &view.fxRateKnob, &view.distortionKnob, &view.inputKnob, &view.lowEQGainKnob, &view.hpfKnob };
}

} // namespace

// The knobs' and toggles' outer bounds are in the image step's table.
TEST_F (ReverbPanelTest, MenuCaptionAndLabelBandsLieWhereThePanelPutsThemAndStackInSetUpOrder)
{
    // These ten knobs share one size, so one pair of rectangles checks them all.
    Halcyra_SliderComposite* const mediumKnobs[] { &view.decayKnob, &view.pitchKnob, &view.impulseDecayKnob,
                                                   &view.sizeKnob, &view.predelayKnob, &view.dampingKnob,
                                                   &view.fxModeKnob, &view.fxDepthKnob, &view.fxRateKnob,
                                                   &view.distortionKnob };

    // The sequence switches from mode 0 to a convolution mode, then to another convolution mode,
    // then sets mode 5 again. The layout must not drift when the mode in force is applied twice.
    for (int mode : { 0, 22, 5, 5 })
    {
        SCOPED_TRACE (mode);
        setMode (mode);

        // The caption has the menu's x and width and sits 54 rows lower, leaving 24 rows between
        // the 30-row menu and the caption.
        EXPECT_EQ (view.modeMenu.getBounds(), juce::Rectangle<int> (96, 424, 180, 30));
        EXPECT_EQ (view.modeLabel.getBounds(), juce::Rectangle<int> (96, 478, 180, 30));

        // The dry/wet knob's name overlaps the last 9 rows of its dial.
        EXPECT_EQ (view.mixKnob.slider.getBounds(), juce::Rectangle<int> (0, 0, 193, 193));
        // The name label and the value box take the same rectangle, so the box can take the name's
        // place in the band.
        EXPECT_EQ (view.mixKnob.label.getBounds(), juce::Rectangle<int> (0, 184, 193, 30));
        EXPECT_EQ (view.mixKnob.numberBox.getBounds(), juce::Rectangle<int> (0, 184, 193, 30));

        for (auto* knob : mediumKnobs)
        {
            // Bounds are relative to each composite, so every medium knob gives the same
            // rectangles. Here the band starts exactly under the 130-row dial, with no overlap,
            // unlike the dry/wet knob.
            EXPECT_EQ (knob->slider.getBounds(), juce::Rectangle<int> (0, 0, 130, 130));
            EXPECT_EQ (knob->label.getBounds(), juce::Rectangle<int> (0, 130, 130, 30));
            EXPECT_EQ (knob->numberBox.getBounds(), juce::Rectangle<int> (0, 130, 130, 30));
        }
    }

    // Each control lies above the ones set up before it: the mix-lock
    // toggle over the dry/wet knob's name.
    const juce::Component* order[] { &view.presetToolbar, &view.modeMenu, &view.modeLabel, &view.mixKnob,
                                     &view.mixLockButton, &view.decayKnob, &view.pitchKnob, &view.impulseDecayKnob,
                                     &view.sizeKnob, &view.predelayKnob, &view.dampingKnob, &view.fxModeKnob,
                                     &view.fxDepthKnob, &view.fxRateKnob, &view.distortionKnob, &view.fxPreButton,
                                     &view.aboutSplash };
    // Adjacent pairs are enough: if each index is below the next one, the whole list is in
    // strictly rising child order, and in JUCE a higher child index is painted on top. The
    // streamed i names the pair that fails.
    for (size_t i = 1; i < std::size (order); ++i)
        EXPECT_LT (view.getIndexOfChildComponent (order[i - 1]), view.getIndexOfChildComponent (order[i])) << i;

    // Needed alongside the order check: JUCE gives -1 as the index of a component that is not a
    // child, and a leading -1 would still pass the comparison.
    for (auto* c : order)
        EXPECT_EQ (c->getParentComponent(), &view);
}

TEST_F (ReverbPanelTest, TheModeMenuListsTheModesInTwoColumnsAndTakesNoFocus)
{
    // Asserted rather than expected, because the loop below reads 23 items by index.
    ASSERT_EQ (view.modeMenu.getNumItems(), 23);

    for (int i = 0; i < 23; ++i)
    {
        // Item ids are the mode plus one, since a JUCE combo box uses id 0 for no selection; mode
        // 0 is id 1 and mode 22 is id 23.
        EXPECT_EQ (view.modeMenu.getItemId (i), i + 1);
        EXPECT_EQ (view.modeMenu.getItemText (i), halcyra::kNuvraImpulses[i]);
    }

    std::vector<int> breaksAfter;
    // The true argument walks submenus too, so a break placed on an item in any submenu is also
    // found.
    for (juce::PopupMenu::MenuItemIterator item (*view.modeMenu.getRootMenu(), true); item.next();)
        if (item.getItem().shouldBreakAfter)
            breaksAfter.push_back (item.getItem().itemID);

    // Exactly one column break, after id 12, gives a first column of 12 modes and a second of 11.
    EXPECT_EQ (breaksAfter, std::vector<int> { 12 });

    EXPECT_FALSE (view.modeMenu.getWantsKeyboardFocus());
    EXPECT_EQ (&view.modeMenu.getLookAndFeel(), &view.comboBoxLAF);
    EXPECT_EQ (view.modeMenu.getJustificationType(), juce::Justification (juce::Justification::centred));
    EXPECT_EQ (view.modeMenu.findColour (juce::ComboBox::textColourId), Colours::text);
    EXPECT_EQ (view.modeMenu.getTooltip(), kTooltip_Mode);
    EXPECT_EQ (view.modeLabel.getText(), "Mode");
}

TEST_F (ReverbPanelTest, EachModeShowsItsKnobsSelectsItsItemAndSetsHowFourKnobsCommit)
{
    struct ModeCase
    {
        int mode;
        bool decay, pitch, impulseDecay, damping;
        int selectedId;
        bool releaseOnly;
    };

    // Modes 0 and 1 show the decay knob and keep commits immediate; mode 1 adds pitch and hides
    // damping. Modes 2, 5 and 22 show the impulse decay knob and make the four knobs release-only.
    // Selected ids are the mode plus one.
    const ModeCase cases[] {
        { 0, true, false, false, true, 1, false },
        { 1, true, true, false, false, 2, false },
        { 2, false, false, true, true, 3, true },
        { 5, false, false, true, true, 6, true },
        { 22, false, false, true, true, 23, true },
    };

    const auto check = [this] (const ModeCase& c)
    {
        EXPECT_EQ (view.decayKnob.isVisible(), c.decay);
        EXPECT_EQ (view.pitchKnob.isVisible(), c.pitch);
        EXPECT_EQ (view.impulseDecayKnob.isVisible(), c.impulseDecay);
        EXPECT_EQ (view.dampingKnob.isVisible(), c.damping);
        EXPECT_EQ (view.modeMenu.getSelectedId(), c.selectedId);

        // Streaming the label text names the failing knob, since the loop itself gives no trace.
        for (auto* knob : releaseOnlyKnobs (view))
            EXPECT_TRUE (releaseOnlyFlags (*knob, c.releaseOnly)) << knob->label.getText();

        for (auto* knob : alwaysImmediateKnobs (view))
            EXPECT_TRUE (releaseOnlyFlags (*knob, false)) << knob->label.getText();

        // The other knobs, the menu and the toggles are never hidden.
        const std::initializer_list<juce::Component*> alwaysShown { &view.sizeKnob, &view.predelayKnob,
                                                                    &view.fxModeKnob, &view.distortionKnob,
                                                                    &view.mixKnob, &view.mixLockButton, &view.modeMenu };
        for (auto* control : alwaysShown)
            EXPECT_TRUE (control->isVisible());
    };

    // A freshly built view must already match mode 0, before any mode is set.
    check (cases[0]); // as built

    // Forward, then back again, so that every switch is seen both ways.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < std::size (cases); ++i)
        {
            // The second pass reads the table backwards (22, 5, 2, 1, 0), so each neighbouring
            // switch is seen in both directions.
            const auto& c = cases[pass == 0 ? i : std::size (cases) - 1 - i];
            SCOPED_TRACE (c.mode);
            setMode (c.mode);
            check (c);
        }

    // A mode without an item: no selection, and the convolution knobs.
    view.reverbModeChanged (23);
    check ({ 23, false, false, true, true, 0, true });
    EXPECT_TRUE (view.modeMenu.getText().isEmpty());
}

TEST_F (ReverbPanelTest, SelectingAModeFromTheParameterSideSendsNoChoice)
{
    ChoiceCounter choices { view.modeMenu };

    // Calls the view's parameter-side handler directly, as a parameter change would, with mode 7;
    // the menu should select id 8.
    view.reverbModeChanged (7);
    // A combo box change sent asynchronously would only reach listeners through the message queue,
    // so the queue is drained before counting.
    ASSERT_TRUE (halcyra::test::pumpUntilIdle()); // a choice would be the menu's message

    EXPECT_EQ (view.modeMenu.getSelectedId(), 8);
    EXPECT_EQ (view.modeMenu.getText(), "Hall Linear");
    EXPECT_EQ (choices.count, 0);
    // The parameter tree still holds the default 0, so selecting in the menu from the parameter
    // side did not write back to the parameter.
    EXPECT_EQ (rawValue (core.getParameterTree(), parameterIdOf (NuvraParameter::mode)), 0.0f);
    EXPECT_TRUE (host.valuesOf (parameter (parameterIdOf (NuvraParameter::mode))).empty());

    // Nor does a host's change, which the menu follows.
    setMode (16);
    ASSERT_TRUE (halcyra::test::pumpUntilIdle());
    EXPECT_EQ (view.modeMenu.getSelectedId(), 17);
    EXPECT_EQ (choices.count, 0);
}

TEST_F (ReverbPanelTest, AModeChoiceIsOneGestureAndTheViewHasFollowedBeforeOnChange)
{
    auto& mode = parameter (parameterIdOf (NuvraParameter::mode));

    int reactedMode = -1;
    bool impulseDecayShown = false;
    bool imagesOnTheirWay = false;
    // Records the view's state at the moment the menu's change handler runs. This shows the mode
    // has already been applied, knobs and images included, before onChange is called.
    view.modeMenu.onChange = [&]
    {
        reactedMode = view.getLastReactedMode();
        impulseDecayShown = view.impulseDecayKnob.isVisible();
        imagesOnTheirWay = view.isWaitingForImages();
    };

    // Id 21 stands for mode 20. Sent asynchronously, nothing happens until the queue is pumped.
    view.modeMenu.setSelectedId (21, juce::sendNotificationAsync);
    ASSERT_TRUE (halcyra::test::pumpUntilIdle()); // the menu's message

    EXPECT_EQ (rawValue (core.getParameterTree(), parameterIdOf (NuvraParameter::mode)), 20.0f);
    EXPECT_EQ (reactedMode, 20);
    EXPECT_TRUE (impulseDecayShown);
    EXPECT_EQ (view.modeMenu.getSelectedId(), 21);

    // The mode's images, never shown before, decode off the message thread.
    EXPECT_TRUE (imagesOnTheirWay);
    view.finishPendingImages();
    // After the pending decodes finish, the dry/wet dial uses the manager's image at index 22 plus
    // the mode, which is 42 here.
    EXPECT_TRUE (view.mixKnob.slider.getFilmStripLookAndFeel().filmStrip == core.getImageManager().getImage (22 + 20));

    using Kind = halcyra::test::HostTrafficRecorder::Event::Kind;
    std::vector<Kind> kinds;
    for (const auto& e : host.events())
        if (e.parameterIndex == mode.getParameterIndex())
            kinds.push_back (e.kind);

    // Events are filtered by the mode parameter's index. The choice must reach the host as exactly
    // one begin, one value and one end.
    EXPECT_EQ (kinds, (std::vector<Kind> { Kind::begin, Kind::value, Kind::end }));
    // The host gets the normalised value: mode 20 of a range from 0 to 22 is 20/22, about 0.909.
    EXPECT_EQ (host.valuesOf (mode), std::vector<float> { 20.0f / 22.0f });
    EXPECT_TRUE (host.valuesAreInRange());
    EXPECT_TRUE (host.valuesAreInsideGestures());

    // Choosing the mode in force again is no choice.
    host.clear();
    // The same id as the mode in force must produce no host traffic at all, not even an empty
    // gesture.
    view.modeMenu.setSelectedId (21, juce::sendNotificationAsync);
    ASSERT_TRUE (halcyra::test::pumpUntilIdle());
    EXPECT_TRUE (host.events().empty());
}

TEST_F (ReverbPanelTest, InAConvolutionModeADialDragCommitsOnceAtRelease)
{
    setMode (5);
    auto& predelay = parameter (parameterIdOf (NuvraParameter::predelay));
    auto& knob = view.predelayKnob;
    // All mouse positions are taken relative to the dial's centre, in the coordinates the mouse
    // helper uses.
    const auto centre = mouse.centreOf (knob.slider);

    host.clear();
    mouse.move (centre);
    mouse.down (centre);
    // Six upward steps of 10 pixels each, ending 60 pixels above the centre.
    for (int dy = 10; dy <= 60; dy += 10)
        mouse.drag (centre.translated (0, -dy));

    // The dial moves and the box shows its value, at the box's next timer
    // tick; the parameter waits.
    const auto boxShowsTheDial = [&]
    {
        // Formats the dial's current value through the parameter's own text, at up to 100
        // characters, so the box and the parameter must agree on both units and rounding.
        return knob.numberBox.getDisplayText() == predelay.getText (predelay.convertTo0to1 ((float) knob.slider.getValue()), 100);
    };
    // Polled rather than checked at once, because the box updates its text on a timer tick.
    ASSERT_TRUE (halcyra::test::pumpUntil (boxShowsTheDial));
    EXPECT_GT (knob.slider.getValue(), 0.0);
    EXPECT_TRUE (knob.numberBox.isVisible());
    EXPECT_EQ (knob.numberBox.getDisplayText(),
               predelay.getText (predelay.convertTo0to1 ((float) knob.slider.getValue()), 100));
    // Neither the host nor the parameter tree has seen any value while the button is held.
    EXPECT_TRUE (host.valuesOf (predelay).empty());
    EXPECT_EQ (rawValue (core.getParameterTree(), parameterIdOf (NuvraParameter::predelay)), 0.0f);

    mouse.up (centre.translated (0, -60));
    ASSERT_TRUE (halcyra::test::pumpUntilIdle());

    // The release commits the dial's final value once, normalised the same way the parameter does
    // it.
    ASSERT_EQ (host.valuesOf (predelay).size(), 1u);
    EXPECT_FLOAT_EQ (host.valuesOf (predelay)[0], predelay.convertTo0to1 ((float) knob.slider.getValue()));
    EXPECT_EQ (host.gesturesOf (predelay), 1);
    EXPECT_TRUE (host.valuesAreInsideGestures());

    // A release where the drag started sets nothing.
    host.clear();
    // Moves the mouse clock on, so the next press is separate from the earlier click.
    mouse.advance (500);
    mouse.down (centre);
    mouse.drag (centre.translated (0, -30));
    // The drag returns to where it started, so the value at release equals the one already
    // committed, and nothing is sent.
    mouse.drag (centre);
    mouse.up (centre);
    ASSERT_TRUE (halcyra::test::pumpUntilIdle());
    EXPECT_TRUE (host.valuesOf (predelay).empty());

    // The wheel acts at once.
    mouse.wheel (centre, 0.2f);
    EXPECT_FALSE (host.valuesOf (predelay).empty());

    // The wheel's gesture ends when a timer finds the wheel paused.
    halcyra::test::pumpUntil ([this] { return (bool) host.valuesAreInsideGestures(); });
    EXPECT_TRUE (host.valuesAreInsideGestures());
}

TEST_F (ReverbPanelTest, InAnAlgorithmicModeEveryDragStepActs)
{
    // Passing through mode 5 first shows that returning to an algorithmic mode turns the
    // release-only flags back off.
    setMode (5);
    setMode (0);
    auto& size = parameter (parameterIdOf (NuvraParameter::size));
    const auto centre = mouse.centreOf (view.sizeKnob.slider);

    host.clear();
    mouse.move (centre);
    mouse.down (centre);
    for (int dy = 10; dy <= 40; dy += 10)
        mouse.drag (centre.translated (0, -dy));

    // Four drag steps give four host values before the button is released.
    EXPECT_EQ (host.valuesOf (size).size(), 4u);
    mouse.up (centre.translated (0, -40));
    ASSERT_TRUE (halcyra::test::pumpUntilIdle());
    EXPECT_EQ (host.gesturesOf (size), 1);
    EXPECT_TRUE (host.valuesAreInsideGestures());
}

TEST_F (ReverbPanelTest, AModeChangeDuringADragAppliesFromTheNextDrag)
{
    setMode (5);
    auto& predelay = parameter (parameterIdOf (NuvraParameter::predelay));
    const auto centre = mouse.centreOf (view.predelayKnob.slider);

    host.clear();
    mouse.move (centre);
    mouse.down (centre);
    mouse.drag (centre.translated (0, -20));
    // The mode switches while the button is still down.
    setMode (0);
    mouse.drag (centre.translated (0, -40));
    // The drag that began in convolution mode stays release-only after the switch.
    EXPECT_TRUE (host.valuesOf (predelay).empty());
    mouse.up (centre.translated (0, -40));
    ASSERT_TRUE (halcyra::test::pumpUntilIdle());
    // That drag still commits exactly once, at release.
    EXPECT_EQ (host.valuesOf (predelay).size(), 1u);

    host.clear();
    mouse.advance (500);
    mouse.down (centre);
    mouse.drag (centre.translated (0, -50));
    mouse.drag (centre.translated (0, -60));
    // A drag started under the new mode sends a value on each of its two steps.
    EXPECT_EQ (host.valuesOf (predelay).size(), 2u);
    mouse.up (centre.translated (0, -60));
    ASSERT_TRUE (halcyra::test::pumpUntilIdle());
    EXPECT_TRUE (host.valuesAreInsideGestures());
}

TEST_F (ReverbPanelTest, InAConvolutionModeAValueBoxDragMovesTheDialSilentlyAndCommitsAtMouseUp)
{
    setMode (5);
    auto& size = parameter (parameterIdOf (NuvraParameter::size));
    auto& knob = view.sizeKnob;
    const auto startValue = knob.slider.getValue();

    // Into the name band: the value box takes the name's place.
    const auto band = mouse.centreOf (knob.label);
    // Moving twice inside the band, the second time by one pixel, brings up the value box there;
    // the drag below starts from that second spot.
    mouse.move (band);
    mouse.move (band.translated (1, 0));
    ASSERT_TRUE (knob.numberBox.isVisible());

    host.clear();
    const auto start = band.translated (1, 0);
    mouse.down (start);
    // Five upward steps of 8 pixels each, ending 40 pixels above the start.
    for (int dy = 8; dy <= 40; dy += 8)
        mouse.drag (start.translated (0, -dy));

    // An upward drag on the box raises the dial's value, while the host still sees nothing.
    EXPECT_GT (knob.slider.getValue(), startValue);
    EXPECT_TRUE (host.valuesOf (size).empty());

    mouse.up (start.translated (0, -40));
    ASSERT_TRUE (halcyra::test::pumpUntilIdle());

    ASSERT_EQ (host.valuesOf (size).size(), 1u);
    EXPECT_FLOAT_EQ (host.valuesOf (size)[0], size.convertTo0to1 ((float) knob.slider.getValue()));
    EXPECT_TRUE (host.valuesAreInsideGestures());
}

TEST_F (ReverbPanelTest, KnobNamesAndTheirColourAndFont)
{
    struct Named { Halcyra_SliderComposite& knob; const char* name; };
    const Named knobs[] {
        { view.mixKnob, "Dry/Wet" },     { view.decayKnob, "Decay" },      { view.pitchKnob, "Pitch" },
        { view.impulseDecayKnob, "Decay" }, { view.sizeKnob, "Size" },     { view.predelayKnob, "Predelay" },
        { view.dampingKnob, "Damping" }, { view.fxModeKnob, "FX Mode" },   { view.fxDepthKnob, "FX Depth" },
        { view.fxRateKnob, "FX Rate" },  { view.distortionKnob, "Distortion" }
    };

    // Typefaces are compared by pointer, so each font must use this shared typeface object, not
    // just one that looks alike.
    const auto face = Nuvra_DefaultTypeface().getTypefacePtr();

    for (const auto& k : knobs)
    {
        SCOPED_TRACE (k.name);
        EXPECT_EQ (k.knob.label.getText(), k.name);
        EXPECT_EQ (k.knob.labelPosition, 0);
        EXPECT_EQ (k.knob.label.findColour (juce::Label::textColourId), Colours::text);
        EXPECT_EQ (k.knob.numberBox.findColour (halcyra::Halcyra_NumberBox::textColourId), Colours::text);

        // Both the name label and the value box must use the same 24-point plain face.
        for (const auto& font : { k.knob.label.getFont(), k.knob.numberBox.font })
        {
            EXPECT_EQ (font.getHeight(), 24.0f);
            EXPECT_EQ (font.getTypefacePtr(), face);
            EXPECT_FALSE (font.isBold() || font.isItalic());
        }
    }

    // The menu's text and its caption.
    auto* menuText = dynamic_cast<juce::Label*> (view.modeMenu.getChildComponent (0));
    ASSERT_NE (menuText, nullptr);
    EXPECT_EQ (menuText->getFont().getHeight(), 24.0f);
    EXPECT_EQ (menuText->getFont().getTypefacePtr(), face);
    EXPECT_EQ (view.modeLabel.getFont().getHeight(), 24.0f);
    EXPECT_EQ (view.modeLabel.getFont().getTypefacePtr(), face);
    EXPECT_EQ (view.modeLabel.findColour (juce::Label::textColourId), Colours::text);
    EXPECT_EQ (view.modeLabel.getJustificationType(), juce::Justification (juce::Justification::centred));

    for (auto id : { juce::ToggleButton::textColourId, juce::ToggleButton::tickColourId, juce::ToggleButton::tickDisabledColourId })
        EXPECT_EQ (view.mixLockButton.findColour (id), Colours::text);
}

TEST_F (ReverbPanelTest, TheMixLockToggleOverTheDryWetNameTakesTheClick)
{
    auto& lock = parameter (halcyra::kParameter_GlobalMixLock);
    const auto spot = mouse.centreOf (view.mixLockButton);
    // The spot lies inside the dry/wet knob as well. The click must go to the toggle drawn above
    // the knob's name, not to the knob.
    ASSERT_TRUE (view.mixKnob.getBounds().contains (spot));

    mouse.click (spot);
    ASSERT_TRUE (halcyra::test::pumpUntilIdle());

    // One click sets the lock to 1 in one gesture, and the mix parameter is not touched.
    EXPECT_EQ (lock.getValue(), 1.0f);
    EXPECT_EQ (host.gesturesOf (lock), 1);
    EXPECT_TRUE (host.valuesOf (parameter (halcyra::kParameter_GlobalMix)).empty());
    EXPECT_TRUE (host.valuesAreInsideGestures());
}
