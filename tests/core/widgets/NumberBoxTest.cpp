// The value box: what reaches the host from drags, the wheel and resets
// (always in [0, 1] and inside a gesture), release-only mode, text, an
// unbound box, and the attachment's listeners.

#include "HostTrafficRecorder.h"
#include "MouseDriver.h"
#include "MouseEvents.h"
#include "ParameterFixture.h"
#include "Pump.h"
#include "Snapshots.h"
#include "WindowlessPeer.h"
#include "widgets/Halcyra_NumberBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using namespace halcyra;
using namespace halcyra::test;

namespace
{

// Shift turns a drag or wheel step into a fine one at a twentieth of the speed. Alt held on
// release resets the parameter.
const juce::ModifierKeys shift { juce::ModifierKeys::shiftModifier };
const juce::ModifierKeys alt { juce::ModifierKeys::altModifier };

// Logs each call as text so that order and content can be compared as one string. onStart lets a
// test act inside the drag-start callback, for example by deleting the box.
struct RecordingBoxListener : public Halcyra_NumberBox::Listener
{
    void numberBoxChanged (Halcyra_NumberBox*, float plainValue) override { log.add ("changed " + juce::String (plainValue)); }
    void numberBoxDragStarted (Halcyra_NumberBox* box) override
    {
        log.add ("started");
        if (onStart)
            onStart (box);
    }
    void numberBoxDragEnded (Halcyra_NumberBox*) override { log.add ("ended"); }

    juce::StringArray log;
    std::function<void (Halcyra_NumberBox*)> onStart;
};

// Every test gets an 80 × 20 box bound to "linear", with a recorder that sees what the processor
// reports to the host.
class NumberBox : public testing::Test
{
protected:
    NumberBox()
    {
        box->setBounds (0, 0, 80, 20);
        box->setParameterId ("linear");
    }

    // The box is reset before the checks so that its destruction closes any open gesture first.
    // Then every value the host saw in any test must lie in [0, 1] and inside a gesture.
    ~NumberBox() override
    {
        box.reset(); // closes any gesture still open
        EXPECT_TRUE (host.valuesAreInRange());
        EXPECT_TRUE (host.valuesAreInsideGestures());
    }

    /** Sets a parameter as a host would see an edit: inside a gesture. */
    void setParameter (const juce::String& id, float normalised)
    {
        // Waits until the change has reached the message thread, then clears the record, so a test
        // sees only what the box itself sends.
        auto& p = processor.parameter (id);
        p.beginChangeGesture();
        p.setValueNotifyingHost (normalised);
        p.endChangeGesture();
        EXPECT_TRUE (pumpUntilParameterChangesArrive());
        host.clear();
    }

    // Only the vertical position moves the value, so x stays at 10 and tests pass only y.
    void press (int y, juce::ModifierKeys mods = {}) { box->mouseDown (makeMouseEvent (*box, { 10, y }, mods)); }
    void dragTo (int y, juce::ModifierKeys mods = {}) { box->mouseDrag (makeMouseEvent (*box, { 10, y }, mods, 1, true)); }
    void release (int y, juce::ModifierKeys mods = {}) { box->mouseUp (makeMouseEvent (*box, { 10, y }, mods, 1, true)); }
    void turnWheel (float deltaY, bool reversed = false, juce::ModifierKeys mods = {})
    {
        box->mouseWheelMove (makeMouseEvent (*box, { 10, 10 }, mods), makeWheel (deltaY, reversed));
    }

    float linearValue() { return processor.parameter ("linear").getValue(); }
    std::vector<float> hostValues (const juce::String& id = "linear") { return host.valuesOf (processor.parameter (id)); }
    int hostGestures (const juce::String& id = "linear") { return host.gesturesOf (processor.parameter (id)); }

    ParameterFixtureProcessor processor;
    HostTrafficRecorder host { processor };
    // The box is declared last, so it is destroyed before the recorder and processor it depends
    // on.
    std::unique_ptr<Halcyra_NumberBox> box = std::make_unique<Halcyra_NumberBox> (processor.getTree());
};

// 192 px of drag covers the whole range: 96 px gives 0.5. With shift, 192 px gives only 0.05. A
// drag 300 px up from 0.5 would reach 0.5 + 300/192, which clamps to 1.
TEST_F (NumberBox, DragsCoverTheRangeIn192PixelsInOneGesture)
{
    struct Case { float start; int pixelsUp; bool withShift; float expected; };

    for (const auto& c : { Case { 0.0f, 192, false, 1.0f },
                           Case { 0.0f, 96, false, 0.5f },
                           Case { 0.0f, 192, true, 0.05f },
                           Case { 1.0f, -96, false, 0.5f },
                           Case { 0.5f, 300, false, 1.0f } }) // past the top the host sees 1
    {
        SCOPED_TRACE (testing::Message() << "start " << c.start << ", " << c.pixelsUp << " px up, shift " << c.withShift);
        setParameter ("linear", c.start);

        // Screen y grows downward, so dragging up means moving to a smaller y.
        press (400);
        dragTo (400 - c.pixelsUp, c.withShift ? shift : juce::ModifierKeys());
        release (400 - c.pixelsUp);

        EXPECT_NEAR (linearValue(), c.expected, 1.0e-6f);
        ASSERT_FALSE (hostValues().empty());
        EXPECT_NEAR (hostValues().back(), c.expected, 1.0e-6f);
        // A press, drag and release make exactly one gesture, however many values it carries.
        EXPECT_EQ (hostGestures(), 1);
        EXPECT_TRUE (host.valuesAreInRange());
        EXPECT_TRUE (host.valuesAreInsideGestures());
    }
}

// In immediate mode each step starts from the stored value. The 58 px past the top are lost, so 10
// px back down gives 1 - 10/192 rather than a value still at the top.
TEST_F (NumberBox, ImmediateDragStartsEachStepFromTheStoredValue)
{
    press (400);
    dragTo (150); // 250 px up: past the top
    dragTo (160); // 10 px down

    EXPECT_NEAR (linearValue(), 1.0f - 10.0f / 192.0f, 1.0e-6f);
    release (160);
    EXPECT_EQ (hostGestures(), 1);
}

// In release-only mode the drag keeps its excess: 40 px past the top, moving back 39 px still
// shows the maximum. Moving back 41 px leaves 191 px up, which is 191/192. Nothing reaches the
// host or the parameter before mouse-up.
TEST_F (NumberBox, ReleaseOnlyDragKeepsItsExcessAndWritesOnceAtRelease)
{
    box->onlyNotifyOnRelease = true;
    const auto maximumText = processor.parameter ("linear").getText (1.0f, 100);

    press (500);
    dragTo (500 - 192 - 40); // 40 px past the top
    dragTo (500 - 192 - 40 + 39);
    EXPECT_EQ (box->getDisplayText(), maximumText);

    dragTo (500 - 192 - 40 + 41);
    EXPECT_NE (box->getDisplayText(), maximumText);
    EXPECT_TRUE (host.events().empty()); // nothing before mouse-up
    EXPECT_EQ (linearValue(), 0.0f);

    release (500 - 192 + 1);
    EXPECT_EQ (hostValues().size(), 1u);
    EXPECT_NEAR (linearValue(), 191.0f / 192.0f, 1.0e-6f);
    EXPECT_EQ (hostGestures(), 1);
}

// A click with no movement in release-only mode still sends the current 0.3 once, wrapped in its
// own gesture.
TEST_F (NumberBox, ReleaseOnlyClickResendsTheValueInsideAGesture)
{
    setParameter ("linear", 0.3f);
    box->deferredUpdate = true; // the same flag under its other name

    press (100);
    release (100);

    EXPECT_EQ (hostValues(), std::vector<float> { 0.3f });
    EXPECT_EQ (hostGestures(), 1);
}

// The first drag was pressed in immediate mode, so both steps are sent as they happen: 96 px gives
// 0.5, then another 96 px gives 1. The next drag is pressed in deferred mode and sends only 0.2 +
// 96/192 = 0.7 at release.
TEST_F (NumberBox, TheModeIsLatchedAtMouseDown)
{
    press (400);
    dragTo (304);
    box->deferredUpdate = true; // switched on in mid-drag: this drag stays immediate
    dragTo (208);
    release (208);

    EXPECT_EQ (hostValues(), (std::vector<float> { 0.5f, 1.0f })); // nothing stale at mouse-up
    EXPECT_EQ (hostGestures(), 1);

    setParameter ("linear", 0.2f);
    press (400); // the next drag is deferred and starts from the parameter
    dragTo (304);
    EXPECT_TRUE (host.events().empty());
    release (304);

    ASSERT_EQ (hostValues().size(), 1u);
    EXPECT_NEAR (hostValues().front(), 0.7f, 1.0e-6f);
}

// One wheel unit of 0.1 moves the value by 0.1. Shift makes that 0.005, reversed flips the sign,
// and 0.95 + 0.1 clamps to 1. The wheel never calls the box listeners and ignores release-only
// mode.
TEST_F (NumberBox, WheelStepsApplyAtOnceWithoutBoxListeners)
{
    struct Case { float start; float deltaY; bool reversed; bool withShift; float expected; };
    RecordingBoxListener listener;
    box->addListener (&listener);
    box->onlyNotifyOnRelease = true; // the wheel applies at once even so

    for (const auto& c : { Case { 0.5f, 0.1f, false, false, 0.6f },
                           Case { 0.5f, 0.1f, false, true, 0.505f },
                           Case { 0.5f, 0.1f, true, false, 0.4f },
                           Case { 0.95f, 0.1f, false, false, 1.0f } })
    {
        SCOPED_TRACE (testing::Message() << "delta " << c.deltaY << ", reversed " << c.reversed << ", shift " << c.withShift);
        setParameter ("linear", c.start);

        turnWheel (c.deltaY, c.reversed, c.withShift ? shift : juce::ModifierKeys());
        EXPECT_NEAR (linearValue(), c.expected, 1.0e-6f);

        // The pointer leaving the box closes the wheel gesture, so each case counts as exactly one
        // gesture.
        box->mouseExit (makeMouseEvent (*box, { 100, 100 })); // an exit ends the burst
        EXPECT_EQ (hostGestures(), 1);
        EXPECT_TRUE (host.valuesAreInsideGestures());
    }

    EXPECT_TRUE (listener.log.isEmpty());
    box->removeListener (&listener);
}

// Three quick notches send three values inside one gesture. The gesture ends on its own after a
// pause, and the next notch opens a second gesture.
TEST_F (NumberBox, QuickWheelNotchesFormOneGestureThatEndsAfterAPause)
{
    for (int i = 0; i < 3; ++i)
        turnWheel (50.0f / 256.0f);

    EXPECT_EQ (hostValues().size(), 3u);
    EXPECT_EQ (hostGestures(), 1);
    EXPECT_TRUE (pumpUntil ([this] { return host.events().back().kind == HostTrafficRecorder::Event::Kind::end; }));

    turnWheel (50.0f / 256.0f); // a new burst
    EXPECT_EQ (hostGestures(), 2);
}

TEST_F (NumberBox, AnAltReleaseAfterADragGivesTheDragGestureThenTheReset)
{
    box->setParameterId ("gain");
    // The record is cleared after rebinding so it starts with the drag.
    host.clear();

    // 48 px up adds 48/192 = 0.25 to gain's 0.5, giving 0.75. The alt release first closes the
    // drag gesture with that value, then sends the reset to 0.5 in a separate gesture.
    press (100);
    dragTo (52); // +0.25
    release (52, alt);

    using Kind = HostTrafficRecorder::Event::Kind;
    std::vector<std::pair<Kind, float>> seen;
    for (const auto& e : host.events())
        seen.emplace_back (e.kind, e.value);

    EXPECT_EQ (seen, (std::vector<std::pair<Kind, float>> { { Kind::begin, 0.0f }, { Kind::value, 0.75f }, { Kind::end, 0.0f },
                                                            { Kind::begin, 0.0f }, { Kind::value, 0.5f }, { Kind::end, 0.0f } }));
}

// A double-click routed through a window resets gain from 0.8 to the default, whose plain value is
// 0, in one gesture. A second double-click when already at the default sends nothing.
TEST_F (NumberBox, ARoutedDoubleClickResetsToTheDefaultOnce)
{
    RoutedContainer window (200, 100);
    window.addAndMakeVisible (*box);
    box->setParameterId ("gain");
    setParameter ("gain", 0.8f);
    MouseDriver mouse (window);

    mouse.move (mouse.centreOf (*box));
    mouse.doubleClick (mouse.centreOf (*box));

    EXPECT_FLOAT_EQ (processor.parameter ("gain").convertFrom0to1 (processor.parameter ("gain").getValue()), 0.0f);
    EXPECT_EQ (hostGestures ("gain"), 1);

    host.clear();
    mouse.advance (1000);
    mouse.doubleClick (mouse.centreOf (*box)); // already at the default: nothing
    EXPECT_TRUE (host.events().empty());

    // The box is removed before the local window is destroyed, because the fixture keeps the box
    // alive longer than the window.
    window.removeChildComponent (box.get());
}

// Covers both an empty id and an unknown id. Every kind of input must leave the host silent and
// the display empty, and no listener may hear "changed". Start and end calls may still be logged.
TEST_F (NumberBox, AnUnboundBoxDoesNothing)
{
    for (auto id : { "", "noSuchParameter" })
    {
        SCOPED_TRACE (id);
        // A fresh box for each id, so nothing carries over from the previous loop pass.
        box = std::make_unique<Halcyra_NumberBox> (processor.getTree());
        box->setBounds (0, 0, 80, 20);
        box->setParameterId (id);
        RecordingBoxListener listener;
        box->addListener (&listener);

        press (100);
        dragTo (0);
        release (0);
        box->onlyNotifyOnRelease = true;
        press (100);
        dragTo (0);
        release (0, alt);
        turnWheel (0.1f);
        box->mouseDoubleClick (makeMouseEvent (*box, { 10, 10 }, {}, 2));
        box->setDisplayValue (0.5f);

        EXPECT_TRUE (host.events().empty());
        EXPECT_TRUE (box->getDisplayText().isEmpty());
        for (const auto& call : listener.log)
            EXPECT_FALSE (call.startsWith ("changed")) << call;
        box->removeListener (&listener);
    }
}

// Listeners are called in reverse order of registration. Each one hears the start, every step with
// its plain value (48 px gives 0.25), and the end.
TEST_F (NumberBox, ListenersHearStartStepsAndEndLastRegisteredFirst)
{
    RecordingBoxListener first, second;
    juce::StringArray order;
    box->addListener (&first);
    box->addListener (&second);
    second.onStart = [&] (Halcyra_NumberBox*) { order.add ("second"); };
    first.onStart = [&] (Halcyra_NumberBox*) { order.add ("first"); };

    press (100);
    dragTo (52);
    release (52);

    EXPECT_EQ (order.joinIntoString (","), "second,first");
    EXPECT_EQ (first.log.joinIntoString (","), "started,changed 0.25,ended");
}

// The second listener is called first and deletes the box inside drag-start. The first listener
// must then hear nothing, and mouseDown must return without touching the deleted box. The raw
// pointer is kept because the unique_ptr is emptied mid-call.
TEST_F (NumberBox, DeletingTheBoxWhenADragStartsStopsTheCalls)
{
    RecordingBoxListener first, second;
    box->addListener (&first);
    box->addListener (&second);
    second.onStart = [this] (Halcyra_NumberBox*) { box.reset(); };

    auto* raw = box.get();
    raw->mouseDown (makeMouseEvent (*raw, { 10, 10 }));

    EXPECT_EQ (box, nullptr);
    EXPECT_TRUE (first.log.isEmpty());
}

//==============================================================================
class NumberBoxText : public NumberBox
{
protected:
    // Black text on gain, so a reference drawn in the same colour and font can match the snapshot
    // pixel for pixel.
    NumberBoxText()
    {
        box->setParameterId ("gain");
        box->setColour (Halcyra_NumberBox::textColourId, juce::Colours::black);
    }

    // Draws the expected result: a single line centred in the box moved down 1 px, or wrapped text
    // starting at half the height.
    juce::Image reference (bool oneLine, juce::Colour colour)
    {
        juce::Image image (juce::Image::ARGB, box->getWidth(), box->getHeight(), true);
        juce::Graphics g (image);
        g.setFont (box->font);
        g.setColour (colour);

        if (oneLine)
            g.drawText (box->getDisplayText(), juce::Rectangle<int> (0, 1, box->getWidth(), box->getHeight()),
                        juce::Justification::centred, false);
        else
            g.drawMultiLineText (box->getDisplayText(), 0, box->getHeight() / 2, box->getWidth(), juce::Justification::centred);

        return image;
    }

    // The text width rounded up to whole pixels, so the sizes below sit exactly at the one-line
    // boundary.
    int textWidth() { return (int) std::ceil (box->font.getStringWidthFloat (box->getDisplayText())); }
};

// Text stays on one line only when the box is strictly wider than it. At exactly the text width,
// it wraps.
TEST_F (NumberBoxText, FitsOnOneLineOnlyWhenNarrowerThanTheBox)
{
    ASSERT_FALSE (box->getDisplayText().isEmpty());

    box->setSize (textWidth() + 1, 30);
    EXPECT_TRUE (imagesMatch (snapshot (*box), reference (true, juce::Colours::black), "numberbox-one-line"));

    box->setSize (textWidth(), 30);
    EXPECT_TRUE (imagesMatch (snapshot (*box), reference (false, juce::Colours::black), "numberbox-multi-line"));
}

// Disabling the parent is enough to grey the text, even though the box's own text colour is black.
TEST_F (NumberBoxText, ADisabledParentGreysTheText)
{
    juce::Component parent;
    parent.addAndMakeVisible (*box);
    box->setSize (80, 20);
    parent.setEnabled (false);

    EXPECT_TRUE (imagesMatch (snapshot (*box), reference (true, juce::Colours::grey), "numberbox-disabled"));
    parent.removeChildComponent (box.get());
}

TEST_F (NumberBoxText, ShowsTheParameterTextAndFollowsChanges)
{
    const auto& gain = processor.parameter ("gain");
    EXPECT_EQ (box->getDisplayText(), gain.getText (0.5f, 100));

    setParameter ("gain", 1.0f);
    EXPECT_EQ (box->getDisplayText(), gain.getText (1.0f, 100));

    // A value below the range shows the text of the minimum.
    box->setDisplayValue (-10.0f);
    EXPECT_EQ (box->getDisplayText(), gain.getText (0.0f, 100));
}

//==============================================================================
struct RecordingParameterListener : public Halcyra_ParameterListener
{
    void parameterChangeCallback (juce::String id, float plainValue) override
    {
        log.add (name + " " + id + " " + juce::String (plainValue));
        if (onCall)
            onCall();
    }

    juce::String name;
    // A shared log, so that several listeners write into one ordered record.
    juce::StringArray& log;
    std::function<void()> onCall;

    RecordingParameterListener (juce::String n, juce::StringArray& l) : name (n), log (l) {}
};

// Binding calls the listener at once with gain's current plain value of 0. Rebinding to an unknown
// id drops the link, so a later change to gain is not heard.
TEST (ParameterAttachment, BindingSendsTheCurrentValueAndAnUnknownIdDropsTheLink)
{
    ParameterFixtureProcessor processor;
    juce::StringArray log;
    RecordingParameterListener listener ("a", log);
    Halcyra_ParameterAttachment attachment (processor.getTree());
    attachment.addListener (&listener);

    attachment.setParameterId ("gain");
    EXPECT_EQ (log.joinIntoString (","), "a gain 0");
    EXPECT_TRUE (attachment.isBound());

    attachment.setParameterId ("noSuchParameter");
    log.clear();
    processor.parameter ("gain").setValueNotifyingHost (1.0f);
    // Long enough for several polls, so any change still pending would have been passed on.
    pump (4 * MessageThreadHandOver::kPollIntervalMs);
    EXPECT_FALSE (attachment.isBound());
    EXPECT_TRUE (log.isEmpty());

    // Gestures do nothing while unbound.
    attachment.beginGesture();
    attachment.setValueAsPartOfGesture (0.5f);
    attachment.endGesture();
    attachment.setValueAsCompleteGesture (0.5f);
    EXPECT_EQ (processor.parameter ("gain").getValue(), 1.0f);
}

// Listeners are called as c, b, a. When c removes itself and b during its call, b is skipped and a
// is still called.
TEST (ParameterAttachment, ListenersAreCalledLastFirstAndMayRemoveThemselvesAndOthers)
{
    ParameterFixtureProcessor processor;
    juce::StringArray log;
    RecordingParameterListener a ("a", log), b ("b", log), c ("c", log);
    Halcyra_ParameterAttachment attachment (processor.getTree());
    attachment.addListener (&a);
    attachment.addListener (&b);
    attachment.addListener (&c);
    attachment.setParameterId ("linear");
    EXPECT_EQ (log.joinIntoString (","), "c linear 0,b linear 0,a linear 0");

    c.onCall = [&] { attachment.removeListener (&c); attachment.removeListener (&b); };
    log.clear();
    processor.parameter ("linear").setValueNotifyingHost (1.0f);
    ASSERT_TRUE (pumpUntilParameterChangesArrive());
    EXPECT_EQ (log.joinIntoString (","), "c linear 1,a linear 1");
}

/** An attachment bound to a parameter of its own processor, with a listener
    that records its calls, the binding's own left out. */
struct RecordedAttachment
{
    // The log is cleared after binding, which drops the call the binding makes with the current
    // value.
    explicit RecordedAttachment (const juce::String& id)
    {
        attachment.addListener (&listener);
        attachment.setParameterId (id);
        log.clear();
    }

    ParameterFixtureProcessor processor;
    juce::StringArray log;
    RecordingParameterListener listener { "a", log };
    Halcyra_ParameterAttachment attachment { processor.getTree() };
};

// Two quick sets arrive as one call carrying only the latest value, 1. The call comes at a poll on
// the message thread, never inside setValueNotifyingHost.
TEST (ParameterAttachment, AChangeOnAnyThreadReachesTheListenersOnTheMessageThreadAfterTheParametersCall)
{
    // The parameter calls its listeners under its listener lock, which the
    // host's automation needs next on its audio thread: the attachment only
    // stores the value there, and the message thread passes the latest one
    // on at its next poll.
    for (const bool fromAnotherThread : { false, true })
    {
        SCOPED_TRACE (fromAnotherThread ? "another thread" : "message thread");
        RecordedAttachment recorded ("linear");
        // Starts true and is ANDed on every call, so a single call off the message thread makes it
        // fail.
        bool calledOnTheMessageThread = true;
        recorded.listener.onCall = [&]
        { calledOnTheMessageThread = calledOnTheMessageThread && juce::MessageManager::existsAndIsCurrentThread(); };

        auto& parameter = recorded.processor.parameter ("linear");
        const auto setTwice = [&parameter]
        {
            parameter.setValueNotifyingHost (0.25f);
            parameter.setValueNotifyingHost (1.0f);
        };

        if (fromAnotherThread)
            std::thread (setTwice).join();
        else
            setTwice();

        // Nothing arrives before the message loop runs, because the value is only stored until the
        // next poll.
        EXPECT_TRUE (recorded.log.isEmpty());
        ASSERT_TRUE (pumpUntilParameterChangesArrive());
        EXPECT_EQ (recorded.log.joinIntoString (","), "a linear 1");
        EXPECT_TRUE (calledOnTheMessageThread);
    }
}

// A gesture made through the attachment itself notifies the listeners synchronously, without
// waiting for a poll.
TEST (ParameterAttachment, ItsOwnGestureReachesTheListenersBeforeItReturns)
{
    RecordedAttachment recorded ("linear");
    recorded.attachment.setValueAsCompleteGesture (1.0f);
    EXPECT_EQ (recorded.log.joinIntoString (","), "a linear 1");
}

// A value stored by another thread before rebinding to gain is dropped and never delivered. The
// log is cleared so the rebind's own call is left out.
TEST (ParameterAttachment, AChangeStoredBeforeARebindNeverArrives)
{
    RecordedAttachment recorded ("linear");
    std::thread ([&recorded] { recorded.processor.parameter ("linear").setValueNotifyingHost (1.0f); }).join();
    recorded.attachment.setParameterId ("gain");
    recorded.log.clear();

    ASSERT_TRUE (pumpUntilParameterChangesArrive());
    pump (4 * MessageThreadHandOver::kPollIntervalMs);
    EXPECT_TRUE (recorded.log.isEmpty());
}

} // namespace
