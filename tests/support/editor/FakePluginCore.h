#pragma once

#include "NuvraPlugin_Factory.h"
#include "TestProcessor.h"
#include "editor/RawParameter.h"
#include "plugin/PluginCore.h"

#include <utility>
#include <vector>

namespace nuvra::test
{

/** Reads the real settings and records every write instead of making it. */
class RecordingPreferenceManager : public halcyra::IPreferenceManager
{
public:
    explicit RecordingPreferenceManager (halcyra::IPreferenceManager& realToRead) : real (realToRead) {}

    juce::String getPreference (juce::String key, juce::String defaultValue) override
    {
        return real.getPreference (key, defaultValue);
    }

    void setPreference (juce::String key, juce::String value) override
    {
        writes.emplace_back (std::move (key), std::move (value));
    }

    std::vector<std::pair<juce::String, juce::String>> writes;

private:
    halcyra::IPreferenceManager& real;
};

/** The product's real core (its parameter tree, identity, presets, images
    and module chain) on a bare processor, with preference writes recorded.
    The editor's main view is built on it in tests. */
class FakePluginCore : public halcyra::IPluginCore
{
public:
    FakePluginCore() = default;

    void reset() override { core.reset(); }
    void prepare (halcyra::RenderSpec& spec) override { core.prepare (spec); }
    void render (juce::AudioBuffer<float>& buffer, halcyra::RenderInfo& info) override { core.render (buffer, info); }

    halcyra::ProductInfo& getProductInfo() override { return core.getProductInfo(); }
    juce::AudioProcessorValueTreeState& getParameterTree() override { return core.getParameterTree(); }
    halcyra::IPresetManager& getPresetManager() override { return core.getPresetManager(); }
    halcyra::SignalChain& getSignalChain() override { return core.getSignalChain(); }
    halcyra::IImageManager& getImageManager() override { return core.getImageManager(); }
    halcyra::IPreferenceManager& getPreferenceManager() override { return preferences; }

    halcyra::test::TestProcessor processor;
    halcyra::NuvraPlugin_Factory factory { "1.0.1" };
    halcyra::PluginCore core { processor, factory };
    RecordingPreferenceManager preferences { core.getPreferenceManager() };
};

} // namespace nuvra::test
