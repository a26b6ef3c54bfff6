#pragma once

#include "ProductInfo.h"
#include "RenderInfo.h"
#include "RenderSpec.h"
#include "SignalChain.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace halcyra
{

// The managers' interfaces live in the folders above this one; a caller
// includes those it talks to.
class IImageManager;
class IPreferenceManager;
class IPresetManager;

/** What the editor and the preset toolbar see of the plug-in core. */
class IPluginCore
{
public:
    virtual ~IPluginCore() = default;

    virtual void reset() = 0;
    virtual void prepare (RenderSpec& spec) = 0;
    virtual void render (juce::AudioBuffer<float>& buffer, RenderInfo& info) = 0;

    virtual ProductInfo& getProductInfo() = 0;
    virtual juce::AudioProcessorValueTreeState& getParameterTree() = 0;
    virtual IPresetManager& getPresetManager() = 0;
    virtual SignalChain& getSignalChain() = 0;
    virtual IImageManager& getImageManager() = 0;
    virtual IPreferenceManager& getPreferenceManager() = 0;
};

} // namespace halcyra
