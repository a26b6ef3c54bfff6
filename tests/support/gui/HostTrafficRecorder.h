#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace halcyra::test
{

/** Logs what a processor's listeners see (what the VST3 wrapper forwards to
    the host): gesture begins, values and gesture ends, in order.

    Every GUI test that edits parameters checks both rules:
        EXPECT_TRUE (recorder.valuesAreInRange());
        EXPECT_TRUE (recorder.valuesAreInsideGestures()); */
class HostTrafficRecorder : private juce::AudioProcessorListener
{
public:
    struct Event
    {
        enum class Kind { begin, value, end };

        Kind kind;
        int parameterIndex;
        float value;
    };

    explicit HostTrafficRecorder (juce::AudioProcessor&);
    ~HostTrafficRecorder() override;

    const std::vector<Event>& events() const noexcept { return log; }
    void clear() { log.clear(); }

    std::vector<float> valuesOf (const juce::AudioProcessorParameter&) const;
    int gesturesOf (const juce::AudioProcessorParameter&) const;

    /** Every value lies in [0, 1]. */
    testing::AssertionResult valuesAreInRange() const;

    /** Every value lies inside a begin/end pair of its own parameter, and
        the pairs neither nest nor stay open. */
    testing::AssertionResult valuesAreInsideGestures() const;

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;

    juce::AudioProcessor& processor;
    std::vector<Event> log;
};

} // namespace halcyra::test
