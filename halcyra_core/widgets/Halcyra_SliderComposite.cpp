/*
 * Builds a parameter knob from a film-strip slider, a name label and a value box, all bound
 * through one setParameterId. A mouse listener on every child swaps the label for the box on
 * hover. setImage sizes the composite from one frame, and resized places the label band below or
 * above the knob. While a knob drag runs in release-only mode, a 33 ms timer copies the knob's
 * value into the box's display. While a box drag runs in that mode, the box's changes move the
 * knob without notifying anyone.
 */
#include "Halcyra_SliderComposite.h"

#include "Colours.h"
#include "DefaultTypeface.h"

namespace halcyra
{

Halcyra_SliderComposite::Halcyra_SliderComposite (juce::AudioProcessorValueTreeState& tree)
    : Halcyra_SliderComposite (tree, FilmStripKnob {})
{
}

Halcyra_SliderComposite::Halcyra_SliderComposite (juce::AudioProcessorValueTreeState& tree, const FilmStripKnob& knob)
    : slider (tree),
      numberBox (tree),
      filmStripKnob (knob)
{
    // The count is at least 1, so setImage's division by frameCount cannot divide by zero.
    filmStripKnob.frameCount = juce::jmax (1, filmStripKnob.frameCount);

    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    // Without travel, the slider keeps its default rotary angles.
    if (filmStripKnob.hasTravel())
        slider.setRotaryParameters (filmStripKnob.rotaryStartAngle, filmStripKnob.rotaryEndAngle, true);

    slider.setColour (juce::Slider::backgroundColourId, Colours::background);
    slider.setColour (juce::Slider::trackColourId, Colours::component_fill);
    slider.setColour (juce::Slider::thumbColourId, Colours::transparent);
    slider.setColour (juce::Slider::rotarySliderFillColourId, Colours::component_value);
    slider.setColour (juce::Slider::rotarySliderOutlineColourId, Colours::component_fill);

    const auto font = Halcyra_DefaultTypeface().withHeight (13.0f).withStyle (juce::Font::plain);
    label.setFont (font);
    label.setJustificationType (juce::Justification::centred);
    numberBox.setFont (font);
    numberBox.setJustificationType (juce::Justification::centred);

    // addChildComponent leaves the number box hidden until the mouse enters; the knob and the
    // label are made visible explicitly.
    slider.setVisible (true);
    addChildComponent (slider);
    addChildComponent (numberBox);
    addChildComponent (label);
    label.setVisible (true);

    // Hears the enter and exit of every child for the hover swap.
    addMouseListener (this, true);
}

Halcyra_SliderComposite::~Halcyra_SliderComposite()
{
    // The timer stops first, so no display refresh runs during teardown.
    stopTimer();
    slider.removeListener (this);
    numberBox.removeListener (this);
    removeMouseListener (this);
}

void Halcyra_SliderComposite::setImage (const juce::Image& filmStrip, int padding, bool, int)
{
    // The slider owns this look-and-feel. For example, with a strip 64 wide and 6400 high, 100
    // frames and padding 4, each frame is 64×64 and the composite is 72×94.
    auto& look = slider.getFilmStripLookAndFeel();
    look.numFrames = filmStripKnob.frameCount;
    look.filmStrip = filmStrip;
    slider.setLookAndFeel (&look);

    const auto frameWidth = filmStrip.getWidth();
    const auto frameHeight = filmStrip.getHeight() / filmStripKnob.frameCount;

    setSize (frameWidth + 2 * padding, frameHeight + labelHeight);
    slider.setBounds (padding, 0, frameWidth, frameHeight);

    // setSize may already have run resized, and slider.setBounds then puts the knob back at y 0. A
    // label above the knob therefore needs the knob moved below the band again.
    if (labelPosition == 1)
        slider.setTopLeftPosition (padding, labelHeight);

    repaint();
}

void Halcyra_SliderComposite::setParameterId (juce::String id)
{
    // A failed bind returns before the box is bound or any listener is added.
    if (! slider.setParameterId (id))
        return;

    numberBox.getAttachment().setParameterId (id);
    slider.addListener (this);
    numberBox.addListener (this);
}

void Halcyra_SliderComposite::setTooltip (const juce::String& text)
{
    slider.setTooltip (text);
    numberBox.setTooltip (text);
    label.setTooltip (text);
}

void Halcyra_SliderComposite::setChangeNotificationOnlyOnRelease (bool releaseOnly)
{
    slider.setChangeNotificationOnlyOnRelease (releaseOnly);
    // The slider may put the switch off until its current drag ends. The box and the composite
    // take it at once, and each reads it when a drag starts.
    numberBox.onlyNotifyOnRelease = releaseOnly;
    onlyNotifyOnRelease = releaseOnly;
}

void Halcyra_SliderComposite::setLabelText (juce::String text)
{
    label.setText (text, juce::dontSendNotification);
}

void Halcyra_SliderComposite::setFont (const juce::Font& font)
{
    label.setFont (font);
    numberBox.setFont (font);
}

void Halcyra_SliderComposite::setLabelOffset (int offset)
{
    labelOffset = offset;
    // labelOffset is read only in the band-below layout.
    resized();
    repaint();
}

void Halcyra_SliderComposite::setLabelPosition (int position)
{
    labelPosition = position;
    resized();
}

void Halcyra_SliderComposite::mouseEnter (const juce::MouseEvent&)
{
    // Because the listener covers every child, moving between children gives an exit and then an
    // enter, so the box stays shown.
    numberBox.setVisible (true);
    label.setVisible (false);
}

void Halcyra_SliderComposite::mouseExit (const juce::MouseEvent&)
{
    numberBox.setVisible (false);
    label.setVisible (true);
}

void Halcyra_SliderComposite::resized()
{
    const auto band = labelHeight;

    // For example, with height 94, band 30 and offset 5, the label sits at y 69. The box shares
    // its rectangle, so the hover swap never moves the text.
    if (labelPosition == 0)
    {
        slider.setTopLeftPosition (slider.getX(), 0);
        label.setBounds (0, getHeight() - band + labelOffset, getWidth(), band);
        numberBox.setBounds (label.getBounds());
    }
    else if (labelPosition == 1)
    {
        slider.setTopLeftPosition (slider.getX(), band);
        label.setBounds (0, 0, getWidth(), band);
        numberBox.setBounds (label.getBounds());
    }
}

void Halcyra_SliderComposite::colourChanged()
{
    // Until the owner sets it, label and box keep their own text colours.
    if (! isColourSpecified (textColourId))
        return;

    const auto colour = findColour (textColourId);
    label.setColour (juce::Label::textColourId, colour);
    numberBox.setColour (Halcyra_NumberBox::textColourId, colour);
}

void Halcyra_SliderComposite::sliderDragStarted (juce::Slider*)
{
    // The mode is latched here; switching it mid-drag leaves this drag as it was.
    knobDragTracks = trackDragValue;

    // In release-only mode the parameter holds still until release, so the timer (about 30 Hz)
    // keeps the box showing the knob's live value.
    if (knobDragTracks)
        startTimer (kDisplayIntervalMs);
}

void Halcyra_SliderComposite::sliderDragEnded (juce::Slider*)
{
    knobDragTracks = false;
    stopTimer();
}

void Halcyra_SliderComposite::numberBoxDragStarted (Halcyra_NumberBox*)
{
    boxDragTracks = trackDragValue;
}

void Halcyra_SliderComposite::numberBoxDragEnded (Halcyra_NumberBox*)
{
    boxDragTracks = false;
}

void Halcyra_SliderComposite::numberBoxChanged (Halcyra_NumberBox*, float plainValue)
{
    // The knob follows the box's private drag value; the box commits at release.
    if (boxDragTracks)
        slider.setValue (plainValue, juce::dontSendNotification);
}

void Halcyra_SliderComposite::timerCallback()
{
    // An unbound knob has no meaningful value to show.
    if (knobDragTracks && slider.isBound())
        numberBox.setDisplayValue ((float) slider.getValue());
}

} // namespace halcyra
