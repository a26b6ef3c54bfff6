#pragma once

#include "FactoryPreset.h"

#include "PluginProcessor.h"

namespace halcyra::presets
{

/** Writes factory presets through the plug-in's own preset save, so that the
    files are exactly what the plug-in writes. Each preset starts from every
    parameter at its default.

    Needs JUCE initialised, and HOME and the XDG folders pointing at a private
    folder: the processor reads its settings and its default preset there. */
class FactoryPresetWriter
{
public:
    FactoryPresetWriter() = default;

    /** Writes "<name>.hlx" into folder, replacing a file of that name. Fails on
        an unknown mode or parameter, a value outside its parameter's range,
        or a file that could not be saved. */
    juce::Result write (const FactoryPreset& preset, const juce::File& folder);

    /** Every preset of the table, into folder (created when missing). Stops at
        the first failure. */
    juce::Result writeAll (const juce::File& folder);

private:
    void setEveryParameterToItsDefault();
    juce::Result setPlainValue (const juce::String& id, float value);

    HalcyraNuvraAudioProcessor processor;

    JUCE_DECLARE_NON_COPYABLE (FactoryPresetWriter)
};

} // namespace halcyra::presets
