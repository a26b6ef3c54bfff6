/*
 * Keeps a slider and one parameter of the tree in step through a Halcyra_ParameterAttachment. The
 * constructor gives the slider the parameter's text conversions, default and range, then joins
 * both listener lists. A slider move becomes setValueAsPartOfGesture, and a slider drag's start
 * and end map to beginGesture and endGesture. A parameter change comes back through
 * parameterChangeCallback, which sets the slider with ignoreCallbacks raised so that it is not
 * sent back to the parameter.
 */
#include "Halcyra_SliderAttachment.h"

namespace halcyra
{

Halcyra_SliderAttachment::Halcyra_SliderAttachment (juce::AudioProcessorValueTreeState& tree, const juce::String& id,
                                                    juce::Slider& sliderToControl)
    : slider (sliderToControl),
      attachment (tree)
{
    auto* parameter = tree.getParameter (id);
    jassert (parameter != nullptr);

    // Typed text is parsed by the parameter into a normalised value, then turned into the plain
    // value the slider holds.
    slider.valueFromTextFunction = [parameter] (const juce::String& text)
    {
        return static_cast<double> (parameter->convertFrom0to1 (parameter->getValueForText (text)));
    };
    slider.textFromValueFunction = [parameter] (double value)
    {
        return parameter->getText (parameter->convertTo0to1 (static_cast<float> (value)), 0);
    };
    // A double-click resets the slider to the parameter's default, converted from normalised to
    // plain.
    slider.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()));
    takeRangeOf (*parameter);

    // The slider listener is added last, so nothing the slider does while it is being set up
    // reaches sliderValueChanged or the parameter.
    attachment.addListener (this);
    attachment.setParameterId (id);
    slider.valueChanged();
    slider.addListener (this);
}

Halcyra_SliderAttachment::~Halcyra_SliderAttachment()
{
    slider.removeListener (this);
    attachment.removeListener (this);
}

void Halcyra_SliderAttachment::takeRangeOf (juce::RangedAudioParameter& parameter)
{
    // The slider's range works in doubles over the parameter's own
    // conversions, so that a slider value maps to the parameter's exactly.
    auto range = parameter.getNormalisableRange();

    // The lambda holds a mutable copy of the parameter's range and writes over its ends with the
    // ones the slider range passes in. The parameter's own mapping and snapping then run over
    // those ends.
    auto withEnds = [range] (double start, double end) mutable -> juce::NormalisableRange<float>&
    {
        range.start = static_cast<float> (start);
        range.end = static_cast<float> (end);
        return range;
    };

    juce::NormalisableRange<double> sliderRange {
        static_cast<double> (range.start), static_cast<double> (range.end),
        [withEnds] (double start, double end, double normalised) mutable
        { return static_cast<double> (withEnds (start, end).convertFrom0to1 (static_cast<float> (normalised))); },
        [withEnds] (double start, double end, double mapped) mutable
        { return static_cast<double> (withEnds (start, end).convertTo0to1 (static_cast<float> (mapped))); },
        [withEnds] (double start, double end, double mapped) mutable
        { return static_cast<double> (withEnds (start, end).snapToLegalValue (static_cast<float> (mapped))); }
    };
    // The lambda constructor takes no interval or skew, so these are copied from the parameter's
    // range afterwards.
    sliderRange.interval = range.interval;
    sliderRange.skew = range.skew;
    sliderRange.symmetricSkew = range.symmetricSkew;

    slider.setNormalisableRange (sliderRange);
}

void Halcyra_SliderAttachment::sliderValueChanged (juce::Slider*)
{
    // The flag is up only inside parameterChangeCallback, so a value that came from the parameter
    // is not pushed back as a new gesture value.
    if (! ignoreCallbacks)
        attachment.setValueAsPartOfGesture (static_cast<float> (slider.getValue()));
}

void Halcyra_SliderAttachment::parameterChangeCallback (juce::String, float plainValue)
{
    // The setter restores the flag when the scope ends, and the synchronous notification makes the
    // listeners run while it is still raised.
    const juce::ScopedValueSetter<bool> ignoringOwnChange (ignoreCallbacks, true);
    slider.setValue (plainValue, juce::sendNotificationSync);
}

} // namespace halcyra
