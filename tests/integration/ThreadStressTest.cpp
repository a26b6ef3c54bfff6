// Everything that may run at once in a host, for ThreadSanitizer: automation
// of the mode and the impulse decay on the audio thread, the impulse loader's
// passes, and on the message thread parameter changes, state save and
// restore and preset loads.
//
// The preset manager is out of a host's reach, so the preset loads run on a
// processor of the same code driven directly; the bundle runs the rest.

#include "HostedParameterAccess.h"
#include "WatchedAutomation.h"

#include "support/HostedPlugin.h"
#include "support/PresetFiles.h"

#include "PluginProcessor.h"
#include "NuvraParameters.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

using halcyra::test::HostedPlugin;
using halcyra::test::hostedParameter;
using halcyra::test::WatchedAutomation;
using halcyra::NuvraParameter;

namespace
{

/** The message thread's side: turns the reverb's shape while the run lasts,
    and every so often does one of the heavier message-thread jobs. */
template <typename HeavyJob>
void changeParametersUntilTheEnd (WatchedAutomation& automation,
                                  std::vector<juce::AudioProcessorParameter*> parameters,
                                  HeavyJob&& heavyJob)
{
    const float values[] = { 0.1f, 0.7f, 0.35f, 0.95f, 0.0f };
    for (int step = 0; ! automation.waitForEnd (2); ++step)
    {
        for (size_t i = 0; i < parameters.size(); ++i)
            parameters[i]->setValueNotifyingHost (values[(static_cast<size_t> (step) + i) % std::size (values)]);

        if (step % 10 == 9)
            heavyJob (step / 10);
    }
}

TEST (ThreadStress, BundleUnderAutomationParameterChangesAndStateRestore)
{
    HostedPlugin plugin (48000.0, 512);
    ASSERT_TRUE (plugin.isLoaded());

    std::vector<juce::AudioProcessorParameter*> shape;
    for (auto parameter : { NuvraParameter::size, NuvraParameter::predelay, NuvraParameter::damping })
    {
        shape.push_back (hostedParameter (plugin, parameterIdOf (parameter)));
        ASSERT_NE (shape.back(), nullptr) << parameterIdOf (parameter);
    }
    auto* mode = hostedParameter (plugin, parameterIdOf (NuvraParameter::mode));
    auto* impulseDecay = hostedParameter (plugin, parameterIdOf (NuvraParameter::impulseDecay));
    ASSERT_TRUE (mode != nullptr && impulseDecay != nullptr);

    // Restoring the first state brings mode 0 back; a later one a
    // convolution mode, whose impulse is then queued from the message thread.
    const auto firstState = plugin.getState();
    WatchedAutomation automation (plugin.get(), *mode, *impulseDecay, {});
    automation.start();

    changeParametersUntilTheEnd (automation, shape, [&plugin, &firstState] (int job)
    {
        if (job % 2 == 0)
            plugin.setState (plugin.getState());
        else
            plugin.setState (firstState);
    });

    EXPECT_GT (automation.getBlockCount(), 0);
    EXPECT_EQ (automation.getNonFiniteSampleCount(), 0);
}

TEST (ThreadStress, ProcessorUnderAutomationPresetLoadsAndStateRestore)
{
    HalcyraNuvraAudioProcessor processor;
    auto& core = processor.getCore();
    auto& presets = core.getPresetManager();

    using halcyra::test::paramElement;
    const juce::String presetParameters[] = {
        paramElement (parameterIdOf (NuvraParameter::mode), "8") + paramElement (parameterIdOf (NuvraParameter::size), "0.8") + paramElement (parameterIdOf (NuvraParameter::impulseDecay), "0.5"),
        paramElement (parameterIdOf (NuvraParameter::mode), "13") + paramElement (parameterIdOf (NuvraParameter::predelay), "120") + paramElement (parameterIdOf (NuvraParameter::damping), "-0.5"),
        paramElement (parameterIdOf (NuvraParameter::mode), "0") + paramElement (parameterIdOf (NuvraParameter::decay), "0.9") + paramElement (parameterIdOf (NuvraParameter::fxMode), "1"),
    };
    std::vector<juce::File> presetFiles;
    for (const auto& parameters : presetParameters)
    {
        presetFiles.push_back (presets.getUserPresetDirectory().getChildFile ("Stress " + juce::String (presetFiles.size()) + ".hlx"));
        halcyra::test::writeFile (presetFiles.back(), halcyra::test::presetText (parameters));
    }

    auto& tree = core.getParameterTree();
    std::vector<juce::AudioProcessorParameter*> shape;
    for (auto parameter : { NuvraParameter::size, NuvraParameter::predelay, NuvraParameter::damping })
        shape.push_back (tree.getParameter (parameterIdOf (parameter)));

    processor.prepareToPlay (48000.0, 512);
    WatchedAutomation automation (processor, *tree.getParameter (parameterIdOf (NuvraParameter::mode)), *tree.getParameter (parameterIdOf (NuvraParameter::impulseDecay)), {});
    automation.start();

    changeParametersUntilTheEnd (automation, shape, [&processor, &presets, &presetFiles] (int job)
    {
        if (job % 3 == 2)
        {
            juce::MemoryBlock state;
            processor.getStateInformation (state);
            processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        }
        else
        {
            presets.loadPreset (presetFiles[static_cast<size_t> (job) % presetFiles.size()]);
        }
    });

    processor.releaseResources();
    EXPECT_GT (automation.getBlockCount(), 0);
    EXPECT_EQ (automation.getNonFiniteSampleCount(), 0);
    EXPECT_TRUE (presets.getPresetPath().startsWith (presets.getUserPresetDirectory().getFullPathName()));
}

} // namespace
