#pragma once

#include "FilmStripKnob.h"
#include "Halcyra_Label.h"
#include "Halcyra_NumberBox.h"
#include "Halcyra_Slider.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace halcyra
{

/** A parameter knob: a film-strip knob, a name label in a band below (or
    above) it, and a value box that takes the label's place while the mouse
    is over the widget. One setParameterId binds knob and box.

    Release-only mode (setChangeNotificationOnlyOnRelease, or the three
    flags slider / numberBox.deferredUpdate / trackDragValue set together):
    a drag of the knob or of the box changes only what is shown, and the
    parameter changes once, inside a gesture, at release. Each part reads
    the mode when a drag starts and keeps it to that drag's end, so the mode
    may be switched at any time. */
class Halcyra_SliderComposite : public juce::Component,
                                public juce::SettableTooltipClient,
                                public juce::Slider::Listener,
                                public juce::Timer,
                                public Halcyra_NumberBox::Listener
{
public:
    enum ColourIds
    {
        /** Text colour of the name label and the value box. */
        textColourId = 0x2000001
    };

    /** A knob whose film strips hold a single frame. */
    explicit Halcyra_SliderComposite (juce::AudioProcessorValueTreeState& parameterTree);

    /** A knob whose film strips are cut and turned as the product's art is. */
    Halcyra_SliderComposite (juce::AudioProcessorValueTreeState& parameterTree, const FilmStripKnob& filmStripKnob);
    ~Halcyra_SliderComposite() override;

    /** Takes a vertical strip of the knob's frames (FilmStripKnob) and
        sizes composite and knob to one frame, keeping the top-left corner.
        The last two arguments are unused. */
    void setImage (const juce::Image& filmStrip, int padding, bool = false, int = 0);

    /** Binds knob and value box; an ID the tree does not hold changes
        neither binding. */
    void setParameterId (juce::String id);

    /** Gives the tooltip to knob, value box and label; the composite keeps
        none of its own. */
    void setTooltip (const juce::String&) override;

    void setChangeNotificationOnlyOnRelease (bool onlyNotifyOnRelease);

    void setLabelText (juce::String text);
    void setFont (const juce::Font&);
    void setLabelOffset (int offset);
    void setLabelPosition (int position);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void resized() override;
    void colourChanged() override;

    void sliderValueChanged (juce::Slider*) override {}
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void numberBoxChanged (Halcyra_NumberBox*, float plainValue) override;
    void numberBoxDragStarted (Halcyra_NumberBox*) override;
    void numberBoxDragEnded (Halcyra_NumberBox*) override;
    void timerCallback() override;

    Halcyra_Slider slider;
    Halcyra_Label label;
    Halcyra_NumberBox numberBox;

    /** The composite's share of release-only mode; trackDragValue is the
        same flag under the editor's name. */
    bool onlyNotifyOnRelease = false;
    bool& trackDragValue = onlyNotifyOnRelease;

    int labelHeight = 30;
    int labelOffset = 0;
    /** 0: band below the knob; 1: above it; anything else: resized moves nothing. */
    int labelPosition = 0;

private:
    FilmStripKnob filmStripKnob;
    bool knobDragTracks = false;
    bool boxDragTracks = false;

    static constexpr int kDisplayIntervalMs = 33;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Halcyra_SliderComposite)
};

} // namespace halcyra
