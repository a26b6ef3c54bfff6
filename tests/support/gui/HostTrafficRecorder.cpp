/*
 * Subscribes to a processor's listener callbacks for the recorder's whole lifetime and appends
 * each gesture begin, value and gesture end to one ordered log. The queries read that log
 * afterwards. Two of them filter it by a parameter's index, and two check rules across the whole
 * sequence and return gtest assertion results that name the first offending event.
 */
#include "HostTrafficRecorder.h"

#include <map>

namespace halcyra::test
{

HostTrafficRecorder::HostTrafficRecorder (juce::AudioProcessor& p)
    : processor (p)
{
    // The processor is held by reference and the listener is removed in the destructor, so the
    // processor must outlive the recorder.
    processor.addListener (this);
}

HostTrafficRecorder::~HostTrafficRecorder()
{
    processor.removeListener (this);
}

void HostTrafficRecorder::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value)
{
    log.push_back ({ Event::Kind::value, index, value });
}

void HostTrafficRecorder::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    // Begin and end events carry no value, so 0 is stored only to fill the field.
    log.push_back ({ Event::Kind::begin, index, 0.0f });
}

void HostTrafficRecorder::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    log.push_back ({ Event::Kind::end, index, 0.0f });
}

// Matches by the parameter's index in its processor, the same index the callbacks report, and
// keeps the values in the order they were sent.
std::vector<float> HostTrafficRecorder::valuesOf (const juce::AudioProcessorParameter& parameter) const
{
    std::vector<float> values;

    for (const auto& e : log)
        if (e.kind == Event::Kind::value && e.parameterIndex == parameter.getParameterIndex())
            values.push_back (e.value);

    return values;
}

// Counts begins only, so a gesture that was opened but never ended still counts as one.
int HostTrafficRecorder::gesturesOf (const juce::AudioProcessorParameter& parameter) const
{
    int count = 0;

    for (const auto& e : log)
        if (e.kind == Event::Kind::begin && e.parameterIndex == parameter.getParameterIndex())
            ++count;

    return count;
}

testing::AssertionResult HostTrafficRecorder::valuesAreInRange() const
{
    // The check is written as a negated range test so that NaN, which fails both comparisons, is
    // reported too. For example, a value of 1.2 on parameter 1 at event 3 fails with "event 3:
    // parameter 1 sent 1.2, outside [0, 1]".
    for (size_t i = 0; i < log.size(); ++i)
        if (log[i].kind == Event::Kind::value && ! (log[i].value >= 0.0f && log[i].value <= 1.0f))
            return testing::AssertionFailure() << "event " << i << ": parameter " << log[i].parameterIndex
                                               << " sent " << log[i].value << ", outside [0, 1]";

    return testing::AssertionSuccess();
}

testing::AssertionResult HostTrafficRecorder::valuesAreInsideGestures() const
{
    // Each parameter has its own open flag. operator[] adds an unseen index as closed. Example:
    // begin 0, value 0, begin 1, value 1, end 0, end 1 passes, because gestures on different
    // parameters may overlap. Begin 0, begin 0 fails at event 1 as nested.
    std::map<int, bool> open;

    for (size_t i = 0; i < log.size(); ++i)
    {
        const auto& e = log[i];
        auto& isOpen = open[e.parameterIndex];

        switch (e.kind)
        {
            case Event::Kind::begin:
                if (isOpen)
                    return testing::AssertionFailure() << "event " << i << ": nested gesture on parameter " << e.parameterIndex;
                isOpen = true;
                break;

            case Event::Kind::value:
                if (! isOpen)
                    return testing::AssertionFailure() << "event " << i << ": parameter " << e.parameterIndex
                                                       << " sent " << e.value << " outside a gesture";
                break;

            case Event::Kind::end:
                if (! isOpen)
                    return testing::AssertionFailure() << "event " << i << ": gesture end without begin on parameter " << e.parameterIndex;
                isOpen = false;
                break;
        }
    }

    // Runs only after the whole log is clean, and reports the lowest-indexed parameter whose
    // gesture was never ended.
    for (const auto& [index, isOpen] : open)
        if (isOpen)
            return testing::AssertionFailure() << "gesture on parameter " << index << " left open";

    return testing::AssertionSuccess();
}

} // namespace halcyra::test
