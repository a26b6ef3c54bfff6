#pragma once

#include "plugin/ModuleBase.h"
#include "parameters/ParameterFactory.h"

#include <atomic>
#include <thread>
#include <vector>

namespace halcyra::test
{

/** A module that records how the core drives it. Its output is chosen so
    that the core's mixing can be read off exactly. */
class ProbeModule : public ModuleBase
{
public:
    enum class Output
    {
        ones,           // every wet sample becomes 1.0: with silent input the output is the fade weight
        leftPlusRight,  // channel 0 becomes channel 0 + channel 1: shows what the second channel holds
        untouched       // the wet buffer passes unchanged
    };

    struct Change
    {
        juce::String id;
        float value;
        std::thread::id thread;
    };

    explicit ProbeModule (juce::String id = "Probe", Output outputToUse = Output::ones)
        : ModuleBase (id, id + " module"), output (outputToUse)
    {
    }

    ParameterList getParameterList() override
    {
        ++parameterListCalls;
        const auto prefix = getModuleInfo().id;
        ParameterList list;
        list.add (createContinuousParameter (prefix + "Level", prefix + "Level", { 0.0f, 10.0f }, 2.5f, Linear, Plain));
        list.add (createBoolParameter (prefix + "Enabled", prefix + "Enabled", false));
        return list;
    }

    void parameterChanged (const juce::String& id, float value) override
    {
        ++changesToAnyProbe;
        changes.push_back ({ id, value, std::this_thread::get_id() });
    }

    void reset() override { ++resets; }
    void prepare (RenderSpec& spec) override { specs.push_back (spec); }

    void render (juce::AudioBuffer<float>& buffer, RenderInfo& info) override
    {
        ++renders;
        renderedSampleCounts.push_back (info.numSamples);
        lastInputPeak = buffer.getMagnitude (0, info.numSamples);

        switch (output)
        {
            case Output::ones:
                for (int c = 0; c < buffer.getNumChannels(); ++c)
                    juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 1.0f, info.numSamples);
                break;
            case Output::leftPlusRight:
                buffer.addFrom (0, 0, buffer, 1, 0, info.numSamples);
                break;
            case Output::untouched:
                break;
        }
    }

    Output output;
    int parameterListCalls = 0;
    int resets = 0;
    int renders = 0;
    std::vector<int> renderedSampleCounts;
    float lastInputPeak = 0.0f;
    std::vector<RenderSpec> specs;
    std::vector<Change> changes;

    /** Changes delivered to any probe, alive or not: outlasts the modules. */
    static inline std::atomic<int> changesToAnyProbe { 0 };
};

} // namespace halcyra::test
