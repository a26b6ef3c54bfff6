#pragma once

#include "IPluginFactory.h"
#include "common/IPluginCore.h"
#include "common/StackPrefault.h"
#include "images/ImageManager.h"
#include "parameters/HostStepSettler.h"
#include "preferences/PreferenceManager.h"
#include "presets/PresetManager.h"
#include "smoothing/MixFader.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace halcyra
{

/** The one product-independent object of a plug-in instance. It owns the
    managers, the module chain, the parameter tree and the global dry/wet
    fade. Every host block is copied into a wet buffer, run through the chain
    and crossfaded back into the host buffer with the smoothed mix.

    render takes no lock and allocates nothing. Blocks longer than the
    prepared maximum (or than the modules' work arrays) are processed in
    consecutive chunks, with the same result as shorter host blocks.
*/
class PluginCore : public IPluginCore,
                   public PresetManagerListener
{
public:
    /** The factory is used only while the core is constructed. */
    PluginCore (juce::AudioProcessor& processor, IPluginFactory& factory);
    ~PluginCore() override;

    void reset() override;
    void prepare (RenderSpec& spec) override;
    void render (juce::AudioBuffer<float>& buffer, RenderInfo& info) override;

    ProductInfo& getProductInfo() override { return productInfo; }
    juce::AudioProcessorValueTreeState& getParameterTree() override { return *parameters; }
    IPresetManager& getPresetManager() override { return presetManager; }
    SignalChain& getSignalChain() override { return signalChain; }
    IImageManager& getImageManager() override { return imageManager; }
    IPreferenceManager& getPreferenceManager() override { return preferenceManager; }

    void handlePresetLoad (juce::XmlElement* root, bool isHostState) override;
    void handlePresetSave (juce::XmlElement* root, bool isHostState) override;

    /** The fader, for observing the fade state. */
    const MixFader& getMixFader() const noexcept { return mixFader; }

    /** What the modules were last prepared with. */
    const RenderSpec& getPreparedSpec() const noexcept { return preparedSpec; }

private:
    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    void wireModules();
    void renderChunk (juce::AudioBuffer<float>& buffer, int startSample, RenderInfo& chunkInfo);
    void prefaultParameters() noexcept;
    static std::size_t parameterObjectSize (const juce::AudioProcessorParameter&) noexcept;
    bool isAcceptablePresetLocation (const juce::String& path) const;

    juce::AudioProcessor& processor;
    ProductInfo productInfo;
    PreferenceManager preferenceManager;
    PresetManager presetManager;
    SignalChain signalChain;
    ImageManager imageManager;
    MixFader mixFader;
    juce::AudioBuffer<float> wetBuffer;
    StackPrefault stackPrefault;
    RenderSpec preparedSpec;
    // Held by pointer so that the destructor can remove it, and with it every
    // parameter callback, before the modules go.
    std::unique_ptr<juce::AudioProcessorValueTreeState> parameters;

    // Every parameter ID of the tree, in tree order.
    juce::StringArray parameterIds;

    // Which switches and choices a host left between their steps.
    std::unique_ptr<HostStepSettler> hostSteps;

    // Live values of the two globals that render reads every block.
    std::atomic<float>* mixValue = nullptr;
    std::atomic<float>* bypassValue = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginCore)
};

} // namespace halcyra
