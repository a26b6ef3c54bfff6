#pragma once

#include "Halcyra_ParameterAttachment.h"
#include "Halcyra_ParameterListener.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace halcyra
{

/** Shows a parameter's value as the parameter's own text and edits it by
    vertical drag and mouse wheel; a double-click or an Alt release resets it
    to its default. It has no text entry.

    Every value it hands the host lies in [0, 1] and inside a change gesture:
    a drag is one gesture, a burst of wheel steps is one, a reset is one. In
    release-only mode (onlyNotifyOnRelease, also reachable as deferredUpdate)
    a drag changes only the shown value and the parameter takes it at
    mouse-up; the mode is read at mouse-down and kept for that drag. */
class Halcyra_NumberBox : public juce::Component,
                          public juce::SettableTooltipClient,
                          public Halcyra_ParameterListener
{
public:
    enum ColourIds
    {
        backgroundColourId = 0x2000000,
        textColourId = 0x2000001
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** One drag step, with the plain value. */
        virtual void numberBoxChanged (Halcyra_NumberBox*, float plainValue) = 0;
        virtual void numberBoxDragStarted (Halcyra_NumberBox*) {}
        virtual void numberBoxDragEnded (Halcyra_NumberBox*) {}
    };

    explicit Halcyra_NumberBox (juce::AudioProcessorValueTreeState& parameterTree);
    ~Halcyra_NumberBox() override;

    /** Binds the box to the parameter of that ID (it shows its text at once). */
    void setParameterId (const juce::String& id) { attachment.setParameterId (id); }
    Halcyra_ParameterAttachment& getAttachment() noexcept { return attachment; }

    void addListener (Listener*);
    void removeListener (Listener*);

    void setFont (juce::Font);
    void setJustificationType (juce::Justification);

    /** Shows the parameter's text for a plain value; the parameter is not changed. */
    void setDisplayValue (float plainValue);

    const juce::String& getDisplayText() const noexcept { return displayText; }

    void parameterChangeCallback (juce::String parameterID, float plainValue) override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    /** Ends a burst of wheel steps after a short pause. */
    struct WheelGestureTimeout : public juce::Timer
    {
        explicit WheelGestureTimeout (Halcyra_NumberBox& b) : box (b) {}
        void timerCallback() override { box.endWheelGesture(); }
        Halcyra_NumberBox& box;
    };

    enum class Gesture { none, drag, wheel };

    void resetToDefault();
    void beginGesture (Gesture);
    void endGesture();
    void endWheelGesture();

    /** Calls every listener, last registered first; false once the box has
        been deleted by one of them. */
    template <typename Call>
    bool callListeners (Call&&);

    Halcyra_ParameterAttachment attachment;
    juce::Array<Listener*> listeners;

public:
    bool onlyNotifyOnRelease = false;
    bool& deferredUpdate = onlyNotifyOnRelease;
    /** Normalised value a release-only drag accumulates; it keeps the excess past an end. */
    float dragValue = 0.0f;

private:
    juce::String displayText;
    float pixelsPerRange = 192.0f;
    juce::Point<int> lastMousePosition;

public:
    juce::Font font;
    juce::Justification justification { juce::Justification::centred };

private:
    bool dragIsDeferred = false;
    Gesture openGesture = Gesture::none;
    WheelGestureTimeout wheelGestureTimeout { *this };

    static constexpr int kWheelGesturePauseMs = 300;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Halcyra_NumberBox)
};

} // namespace halcyra
