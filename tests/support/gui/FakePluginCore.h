#pragma once

#include "FakePresetManager.h"
#include "ParameterFixture.h"
#include "common/IPluginCore.h"
#include "images/ImageManager.h"
#include "plugin/IModule.h"
#include "preferences/IPreferenceManager.h"

#include <map>

namespace halcyra::test
{

/** Preferences in memory. */
class FakePreferenceManager : public IPreferenceManager
{
public:
    juce::String getPreference (juce::String key, juce::String defaultValue) override;
    void setPreference (juce::String key, juce::String value) override { values[key] = value; }

    std::map<juce::String, juce::String> values;
};

/** A plug-in core for editor and toolbar tests: the fixture's parameter
    tree, the product's identity ("Halcyra", "Nuvra", presets ".hlx"), an
    empty chain, and fakes for presets and preferences, or a preset manager
    of the test's own. Rendering does nothing. */
class FakePluginCore : public IPluginCore
{
public:
    FakePluginCore();

    /** Uses the test's preset manager, which must outlive the core. */
    explicit FakePluginCore (IPresetManager& presetManagerToUse);

    void reset() override {}
    void prepare (RenderSpec&) override {}
    void render (juce::AudioBuffer<float>&, RenderInfo&) override {}

    ProductInfo& getProductInfo() override { return productInfo; }
    juce::AudioProcessorValueTreeState& getParameterTree() override { return processor.getTree(); }
    IPresetManager& getPresetManager() override { return *presetManager; }
    SignalChain& getSignalChain() override { return signalChain; }
    IImageManager& getImageManager() override { return imageManager; }
    IPreferenceManager& getPreferenceManager() override { return preferences; }

    static ProductInfo makeProductInfo();

    ParameterFixtureProcessor processor;
    ProductInfo productInfo;
    FakePresetManager fakePresets;
    FakePreferenceManager preferences;
    ImageManager imageManager { false };
    SignalChain signalChain;

private:
    IPresetManager* presetManager;
};

} // namespace halcyra::test
