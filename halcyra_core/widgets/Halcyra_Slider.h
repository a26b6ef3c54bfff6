#pragma once

#include "Halcyra_SliderAttachment.h"
#include "Halcyra_SliderLAF.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>

namespace halcyra
{

/** The knob of a Halcyra_SliderComposite: a slider bound to a parameter of
    the tree by ID through a slider attachment, drawn from a
    film strip once it has one.

    Release-only mode (setChangeNotificationOnlyOnRelease) is latched when a
    drag starts and held until it ends; a switch requested meanwhile applies
    after that drag. A release-only drag hands its value to the host at drag
    end, inside the attachment's gesture, so the host sees begin, one value,
    end (nothing when the drag ends where it started). Unbound, the knob
    ignores the mouse. */
class Halcyra_Slider : public juce::Slider
{
public:
    explicit Halcyra_Slider (juce::AudioProcessorValueTreeState& parameterTree);
    ~Halcyra_Slider() override;

    /** Binds to the parameter of that ID; an ID the tree does not hold
        changes nothing and returns false. */
    bool setParameterId (const juce::String& id);

    bool isBound() const noexcept { return attachment != nullptr; }

    /** Hides juce::Slider's (non-virtual) setter: during a drag the request
        waits for the drag end. */
    void setChangeNotificationOnlyOnRelease (bool onlyNotifyOnRelease);

    /** The mode that applies to the next drag (or the current one's, once
        a pending switch has been applied). */
    bool isReleaseOnly() const noexcept { return pendingReleaseOnly.value_or (releaseOnly); }

    bool isBeingDragged() const noexcept { return dragInProgress; }

    Halcyra_SliderLAF& getFilmStripLookAndFeel() noexcept { return lookAndFeel; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

protected:
    void startedDragging() override;
    void stoppedDragging() override;

private:
    void commitDraggedValue();

    juce::AudioProcessorValueTreeState& parameterTree;
    Halcyra_SliderLAF lookAndFeel;
    std::unique_ptr<Halcyra_SliderAttachment> attachment;
    juce::String parameterID;

    bool releaseOnly = false;
    bool dragInProgress = false;
    bool dragIsReleaseOnly = false;
    std::optional<bool> pendingReleaseOnly;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Halcyra_Slider)
};

} // namespace halcyra
