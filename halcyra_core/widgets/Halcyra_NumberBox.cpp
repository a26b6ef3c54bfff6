/*
 * Edits a parameter by vertical drag or mouse wheel over a box that draws the parameter's text.
 * Values come in through parameterChangeCallback, which redraws the text, and go out through the
 * attachment's gesture calls. openGesture records which kind, drag or wheel, holds the single open
 * host gesture. A wheel burst stays open until a pause, a mouse-down, an exit or a reset.
 * Listeners hear drag start, each drag step and drag end, and may delete the box during a call.
 */
#include "Halcyra_NumberBox.h"

#include "Colours.h"
#include "DefaultTypeface.h"

#include <cmath>

namespace halcyra
{

namespace
{
    constexpr int kMaximumTextLength = 100;

    float limited (float normalisedValue) { return juce::jlimit (0.0f, 1.0f, normalisedValue); }
} // namespace

Halcyra_NumberBox::Halcyra_NumberBox (juce::AudioProcessorValueTreeState& tree)
    : attachment (tree)
{
    setJustificationType (juce::Justification::centred);
    setColour (backgroundColourId, Colours::transparent);
    setColour (textColourId, Colours::text);
    setFont (Halcyra_DefaultTypeface().withHeight (13.0f).withStyle (juce::Font::plain));
    attachment.addListener (this);
}

Halcyra_NumberBox::~Halcyra_NumberBox()
{
    // The timer is stopped first so no callback fires mid-destruction. Any open drag or wheel
    // gesture is then closed with the host.
    wheelGestureTimeout.stopTimer();
    endGesture();
    attachment.removeListener (this);
}

void Halcyra_NumberBox::addListener (Listener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}

void Halcyra_NumberBox::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

void Halcyra_NumberBox::setFont (juce::Font newFont)
{
    if (newFont == font)
        return;

    font = newFont;
    repaint();
}

void Halcyra_NumberBox::setJustificationType (juce::Justification newJustification)
{
    justification = newJustification;
    repaint();
}

void Halcyra_NumberBox::setDisplayValue (float plainValue)
{
    auto* parameter = attachment.getParameter();

    if (parameter == nullptr)
        return;

    // getText takes a normalised value, so the plain value is converted first. An unbound box
    // keeps its old text.
    displayText = parameter->getText (parameter->convertTo0to1 (plainValue), kMaximumTextLength);
    repaint();
}

void Halcyra_NumberBox::parameterChangeCallback (juce::String, float plainValue)
{
    setDisplayValue (plainValue);
}

template <typename Call>
bool Halcyra_NumberBox::callListeners (Call&& call)
{
    const juce::Component::SafePointer<Halcyra_NumberBox> safeThis (this);

    // Listeners are called from last to first. If one removes others, the index is clamped: with 3
    // listeners at i = 2, removing two of them gives i = jmin(2, 1) = 1, so the next pass calls
    // index 0.
    for (int i = listeners.size(); --i >= 0;)
    {
        call (*listeners.getUnchecked (i));

        if (safeThis == nullptr)
            return false;

        i = juce::jmin (i, listeners.size());
    }

    return true;
}

void Halcyra_NumberBox::mouseDown (const juce::MouseEvent& e)
{
    endWheelGesture();

    lastMousePosition = e.getPosition();
    // Latched: switching the mode during this drag affects the next one.
    dragIsDeferred = onlyNotifyOnRelease;

    // Only a release-only drag starts from a stored value; a live drag rereads the parameter on
    // each step.
    if (auto* parameter = attachment.getParameter(); parameter != nullptr && dragIsDeferred)
        dragValue = parameter->getValue();

    callListeners ([this] (Listener& l) { l.numberBoxDragStarted (this); });
}

void Halcyra_NumberBox::mouseDrag (const juce::MouseEvent& e)
{
    auto* parameter = attachment.getParameter();

    if (parameter == nullptr)
        return;

    const auto base = dragIsDeferred ? dragValue : parameter->getValue();
    // Upward motion raises the value. 48 px up gives 48 / 192 = 0.25 of the range, or 0.0125 with
    // Shift.
    auto delta = (float) (lastMousePosition.y - e.getPosition().y) / pixelsPerRange;
    lastMousePosition = e.getPosition();

    if (e.mods.isShiftDown())
        delta *= 0.05f;

    const auto value = base + delta;

    if (dragIsDeferred)
    {
        // The stored value is not clamped, so excess past an end is kept. From 0.9, 48 px up
        // stores 1.15 and shows the text for 1.0, and 48 px back down returns to 0.9.
        dragValue = value;
        displayText = parameter->getText (limited (value), kMaximumTextLength);
        repaint();
    }
    else if (limited (value) != parameter->getValue())
    {
        beginGesture (Gesture::drag);
        attachment.setValueAsPartOfGesture (parameter->convertFrom0to1 (limited (value)));
    }

    const auto plainValue = parameter->convertFrom0to1 (limited (value));
    // Listeners get the clamped plain value on every step, in both modes, whether or not it
    // changed.
    callListeners ([this, plainValue] (Listener& l) { l.numberBoxChanged (this, plainValue); });
}

void Halcyra_NumberBox::mouseUp (const juce::MouseEvent& e)
{
    // Returns at once if a drag-end listener deleted the box, so no member is touched afterwards.
    if (! callListeners ([this] (Listener& l) { l.numberBoxDragEnded (this); }))
        return;

    if (dragIsDeferred && attachment.getParameter() != nullptr)
    {
        // Sent even when unchanged: a click re-sends the value.
        beginGesture (Gesture::drag);
        // No gesture was opened during a release-only drag, so one is opened here. The value is
        // clamped by the resend.
        attachment.resendValueAsPartOfGesture (dragValue);
    }

    endGesture();
    dragIsDeferred = false;

    // This runs after endGesture because a complete-gesture reset is refused while a gesture is
    // open.
    if (e.mods.isAltDown())
        resetToDefault();
}

void Halcyra_NumberBox::mouseDoubleClick (const juce::MouseEvent&)
{
    resetToDefault();
}

void Halcyra_NumberBox::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    auto* parameter = attachment.getParameter();

    // Wheel steps are ignored during a drag so the two gestures never mix.
    if (parameter == nullptr || openGesture == Gesture::drag)
        return;

    // deltaY is added directly in normalised units: 0.1 moves a tenth of the range, or 0.005 with
    // Shift.
    auto delta = wheel.isReversed ? -wheel.deltaY : wheel.deltaY;

    if (e.mods.isShiftDown())
        delta *= 0.05f;

    const auto value = limited (parameter->getValue() + delta);

    // At an end, no new gesture opens. Once a burst is open, steps that stay at the end still
    // restart the timer.
    if (value == parameter->getValue() && openGesture != Gesture::wheel)
        return;

    beginGesture (Gesture::wheel);
    attachment.setValueAsPartOfGesture (parameter->convertFrom0to1 (value));
    // Restarting on each step ends the burst 300 ms after the last one.
    wheelGestureTimeout.startTimer (kWheelGesturePauseMs);
}

void Halcyra_NumberBox::mouseExit (const juce::MouseEvent&)
{
    endWheelGesture();
}

void Halcyra_NumberBox::paint (juce::Graphics& g)
{
    g.setColour (findColour (backgroundColourId));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 3.0f);

    g.setFont (font);
    g.setColour (isEnabled() ? findColour (textColourId) : juce::Colours::grey);

    if (displayText.isEmpty())
        return;

    // Text is drawn on one line only when its rounded-up width is less than the box width. For a
    // 60 px box, text measuring 59.2 gives 60, so it wraps instead, starting at mid-height.
    if ((int) std::ceil (font.getStringWidthFloat (displayText)) < getWidth())
        g.drawText (displayText, juce::Rectangle<int> (0, 1, getWidth(), getHeight()), justification, false);
    else
        g.drawMultiLineText (displayText, 0, getHeight() / 2, getWidth(), juce::Justification::centred);
}

void Halcyra_NumberBox::resetToDefault()
{
    // Closes a wheel burst first, because the complete-gesture reset is refused while one is open.
    endWheelGesture();

    if (auto* parameter = attachment.getParameter())
        attachment.setValueAsCompleteGesture (parameter->convertFrom0to1 (parameter->getDefaultValue()));
}

void Halcyra_NumberBox::beginGesture (Gesture gesture)
{
    // Repeat calls of the same kind reuse the open gesture. A different kind closes the open one
    // first, so the host sees an end before the new begin.
    if (openGesture == gesture)
        return;

    endGesture();
    openGesture = gesture;
    attachment.beginGesture();
}

void Halcyra_NumberBox::endGesture()
{
    // Safe to call with nothing open; the destructor and mouseUp rely on this.
    if (openGesture == Gesture::none)
        return;

    openGesture = Gesture::none;
    attachment.endGesture();
}

void Halcyra_NumberBox::endWheelGesture()
{
    wheelGestureTimeout.stopTimer();

    if (openGesture == Gesture::wheel)
        endGesture();
}

} // namespace halcyra
