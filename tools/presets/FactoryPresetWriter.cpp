/*
 * Turns each entry of the preset table into a file by driving the processor's parameters and then
 * calling its preset manager's save. write first puts every parameter back at its default. It then
 * sets the mode by its index in kNuvraImpulses and applies the entry's settings through
 * setPlainValue, which checks each value against its parameter's range. writeAll runs write over
 * the table in order.
 */
#include "FactoryPresetWriter.h"

#include "FactoryPresets.h"

#include "NuvraImpulses.h"
#include "NuvraParameters.h"

namespace halcyra::presets
{

juce::Result FactoryPresetWriter::write (const FactoryPreset& preset, const juce::File& folder)
{
    setEveryParameterToItsDefault();

    // indexOf gives -1 for a name that is not in the list; otherwise the index is the plain value
    // of the mode choice.
    const int mode = kNuvraImpulses.indexOf (preset.mode);
    if (mode < 0)
        return juce::Result::fail (preset.name + ": no reverb mode named " + preset.mode);

    auto result = setPlainValue (parameterIdOf (NuvraParameter::mode), (float) mode);
    // After the first failure the remaining settings are skipped, so the error reported is that
    // first one.
    for (const auto& setting : preset.settings)
        if (result.wasOk())
            result = setPlainValue (setting.id, setting.value);

    if (result.failed())
        return juce::Result::fail (preset.name + ": " + result.getErrorMessage());

    auto& core = processor.getCore();
    auto& presetManager = core.getPresetManager();
    const auto file = folder.getChildFile (preset.name + "." + core.getProductInfo().presetExtension);

    // A successful save makes the file the current preset; nothing else does.
    presetManager.setPresetPath ({});
    presetManager.savePreset (file);

    if (presetManager.getPresetPath() != file.getFullPathName())
        return juce::Result::fail ("cannot write " + file.getFullPathName());

    return juce::Result::ok();
}

juce::Result FactoryPresetWriter::writeAll (const juce::File& folder)
{
    if (! folder.isDirectory() && folder.createDirectory().failed())
        return juce::Result::fail ("cannot create " + folder.getFullPathName());

    // Presets written before a failure stay in the folder.
    for (const auto& preset : factoryPresets())
        if (auto result = write (preset, folder); result.failed())
            return result;

    return juce::Result::ok();
}

void FactoryPresetWriter::setEveryParameterToItsDefault()
{
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
}

juce::Result FactoryPresetWriter::setPlainValue (const juce::String& id, float value)
{
    auto* parameter = processor.getCore().getParameterTree().getParameter (id);
    if (parameter == nullptr)
        return juce::Result::fail ("no parameter " + id);

    const auto& range = parameter->getNormalisableRange();
    // Written as a negation so that NaN, for which both comparisons are false, is rejected too.
    if (! (value >= range.start && value <= range.end))
        return juce::Result::fail (id + " " + juce::String (value) + " lies outside "
                                   + juce::String (range.start) + " to " + juce::String (range.end));

    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    return juce::Result::ok();
}

} // namespace halcyra::presets
