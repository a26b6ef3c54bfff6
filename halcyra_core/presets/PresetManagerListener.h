#pragma once

#include <juce_core/juce_core.h>

namespace halcyra
{

/** Puts a preset's payload into the plug-in, or takes it out. The root
    element is the preset file's (or host state's) root. */
class PresetManagerListener
{
public:
    virtual ~PresetManagerListener() = default;

    virtual void handlePresetLoad (juce::XmlElement* root, bool isHostState) = 0;
    virtual void handlePresetSave (juce::XmlElement* root, bool isHostState) = 0;
};

} // namespace halcyra
