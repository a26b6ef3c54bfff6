#include "PluginCore.h"

#include "common/CoreConstants.h"
#include "common/MathTables.h"
#include "common/PagePrefault.h"
#include "parameters/ParameterFactory.h"
#include "presets/LoadedStateCompletion.h"

#include <cmath>
#include <utility>
#include <vector>

namespace halcyra
{

namespace
{
    juce::StringArray idsOf (const ParameterList& list)
    {
        juce::StringArray ids;
        for (const auto& parameter : list.parameters)
            ids.add (parameter->getParameterID());
        return ids;
    }

    /** A host may hold a switch or a choice between its steps (0.112 for a
        switch), which the tree keeps as the nearest step; a switch goes on
        reporting the value it was given. Restoring that same step then
        changes nothing in the tree, and a host that reads the parameter after
        the restore gets 0.112. Each such parameter is set to its restored
        step here, which tells the host. Continuous parameters are left alone:
        their proportion may differ from the restored value's by a rounding,
        and setting it would be an edit the state does not hold. */
    void settleSteppedParameters (juce::AudioProcessorValueTreeState& tree,
                                  const juce::StringArray& ids,
                                  const juce::StringArray& kept)
    {
        for (const auto& id : ids)
        {
            auto* parameter = tree.getParameter (id);
            if (parameter == nullptr || kept.contains (id) || parameter->getNormalisableRange().interval <= 0.0f)
                continue;

            const auto restored = parameter->convertTo0to1 (tree.getRawParameterValue (id)->load());
            if (parameter->getValue() != restored)
                parameter->setValueNotifyingHost (restored);
        }
    }

    /** The saved value of every parameter in a state, by ID. */
    std::vector<std::pair<juce::String, float>> savedValues (const juce::ValueTree& state)
    {
        std::vector<std::pair<juce::String, float>> values;
        for (const auto& child : state)
            if (child.hasProperty ("id") && child.hasProperty ("value"))
                values.emplace_back (child.getProperty ("id").toString(),
                                     static_cast<float> (static_cast<double> (child.getProperty ("value"))));
        return values;
    }

    /** The tree sets a restored value through its proportion, and on a
        skewed range the way back from the proportion can miss the saved
        value in its last bits: a render after a session reload would then
        differ from the one before, and each save and reload could drift
        further. Where it missed, the parameter gets the proportion next to
        it that gives exactly the saved value; every value a host or the
        editor set came from such a proportion. */
    void restoreExactValues (juce::AudioProcessorValueTreeState& tree,
                             const std::vector<std::pair<juce::String, float>>& saved,
                             const juce::StringArray& kept)
    {
        constexpr int kMaxSteps = 64;

        for (const auto& [id, value] : saved)
        {
            auto* parameter = tree.getParameter (id);
            if (parameter == nullptr || kept.contains (id) || tree.getRawParameterValue (id)->load() == value)
                continue;

            // What the tree reads back after a proportion is set: the
            // parameter keeps the plain value and reports its proportion.
            const auto gives = [parameter, value = value] (float proportion)
            {
                return parameter->convertFrom0to1 (parameter->convertTo0to1 (parameter->convertFrom0to1 (proportion))) == value;
            };

            const float near = parameter->convertTo0to1 (value);
            float up = near, down = near;
            for (int step = 0; step < kMaxSteps; ++step)
            {
                up = std::nextafter (up, 2.0f);
                down = std::nextafter (down, -1.0f);
                const float proportion = gives (down) ? down : gives (up) ? up : -1.0f;
                if (proportion >= 0.0f && proportion <= 1.0f)
                {
                    parameter->setValueNotifyingHost (proportion);
                    break;
                }
            }
        }
    }
} // namespace

PluginCore::PluginCore (juce::AudioProcessor& processorToUse, IPluginFactory& factory)
    : processor (processorToUse),
      productInfo (factory.createProductInfo()),
      preferenceManager (productInfo),
      presetManager (&productInfo, &preferenceManager),
      signalChain (factory.createSignalChain()),
      parameters (std::make_unique<juce::AudioProcessorValueTreeState> (processor,
                                                                        nullptr,
                                                                        juce::Identifier (kParameterTreeId),
                                                                        createParameterLayout()))
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            parameterIds.add (ranged->getParameterID());

    hostSteps = std::make_unique<HostStepSettler> (processor.getParameters());

    mixValue = parameters->getRawParameterValue (kParameter_GlobalMix);
    bypassValue = parameters->getRawParameterValue (kParameter_GlobalBypass);

    wireModules();
    presetManager.addListener (this);

    // Start from the current (default) preset. This is no change of preset,
    // so nobody is told.
    presetManager.applyPresetFile (juce::File (presetManager.getPresetPath()));
}

PluginCore::~PluginCore()
{
    presetManager.removeListener (this);

    // From here on no parameter callback reaches a module.
    hostSteps.reset();
    parameters.reset();
    wetBuffer.setSize (0, 0);

    while (! signalChain.empty())
        signalChain.pop_back();
}

juce::AudioProcessorValueTreeState::ParameterLayout PluginCore::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // The stored size must match a choice exactly; anything else is "Small".
    const auto storedSize = preferenceManager.getPreference (kParameter_GlobalUISize, kUISizeNames[0]);
    const int sizeIndex = juce::jmax (0, kUISizeNames.indexOf (storedSize, false));

    layout.add (createChoiceParameter (kParameter_GlobalUISize, kParameter_GlobalUISize, kUISizeNames, sizeIndex));
    layout.add (createBoolParameter (kParameter_GlobalMixLock, kParameter_GlobalMixLock, false));
    layout.add (createContinuousParameter (kParameter_GlobalMix, kParameter_GlobalMix, { 0.0f, 1.0f }, 1.0f, Linear, NormalisedPercent));
    layout.add (createContinuousParameter (kParameter_GlobalBypass, kParameter_GlobalBypass, { 0.0f, 1.0f }, 0.0f, Linear, NormalisedPercent));

    for (auto& module : signalChain)
    {
        const auto& info = module->getModuleInfo();
        auto group = std::make_unique<juce::AudioProcessorParameterGroup> (info.id, info.name, ":");

        for (auto& parameter : module->getParameterList().parameters)
            group->addChild (std::move (parameter));

        layout.add (std::move (group));
    }

    return layout;
}

void PluginCore::wireModules()
{
    // Each pass asks the module for a fresh list; only the IDs are used.
    for (auto& module : signalChain)
    {
        auto& values = module->getModuleInfo().parameterValues;
        values.clear();
        for (const auto& id : idsOf (module->getParameterList()))
            values.push_back (parameters->getRawParameterValue (id));

        for (const auto& id : idsOf (module->getParameterList()))
            parameters->addParameterListener (id, module.get());

        for (const auto& id : idsOf (module->getParameterList()))
            module->parameterChanged (id, parameters->getRawParameterValue (id)->load());
    }
}

void PluginCore::reset()
{
    for (auto& module : signalChain)
        module->reset();

    mixFader.reset();
}

void PluginCore::prepare (RenderSpec& spec)
{
    preparedSpec = spec;

    for (auto& module : signalChain)
        module->prepare (spec);

    mixFader.prepare (spec.sampleRate);

    wetBuffer.setSize (juce::jmax (0, spec.numChannels), juce::jmax (0, spec.maxBlockSize));
    wetBuffer.clear();

    readMathTables();
    prefaultParameters();
}

void PluginCore::prefaultParameters() noexcept
{
    // The host's automation writes each parameter, and the tree's record of
    // it, on the audio thread. The record is not reachable as an object:
    // it holds the raw value, and lies around it.
    constexpr std::size_t kRecordReach = 256;

    for (auto* parameter : processor.getParameters())
    {
        prefaultForWriting (parameter, parameterObjectSize (*parameter));

        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (auto* raw = parameters->getRawParameterValue (ranged->getParameterID()))
                prefaultForWriting (reinterpret_cast<const char*> (raw) - kRecordReach, 2 * kRecordReach);
    }
}

std::size_t PluginCore::parameterObjectSize (const juce::AudioProcessorParameter& parameter) noexcept
{
    if (dynamic_cast<const juce::AudioParameterChoice*> (&parameter) != nullptr)
        return sizeof (juce::AudioParameterChoice);

    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
        return sizeof (juce::AudioParameterBool);

    return sizeof (juce::AudioParameterFloat);
}

void PluginCore::render (juce::AudioBuffer<float>& buffer, RenderInfo& info)
{
    stackPrefault.touchOncePerThread();

    // Not prepared yet: leave the audio alone.
    const int chunkLimit = juce::jmin (wetBuffer.getNumSamples(), kMaxRenderBlockSize);
    if (chunkLimit <= 0 || wetBuffer.getNumChannels() == 0)
        return;

    const int totalSamples = juce::jlimit (0, buffer.getNumSamples(), info.numSamples);

    // A 0-sample block is one empty chunk: it still takes the mix target.
    int startSample = 0;
    do
    {
        RenderInfo chunkInfo { juce::jmin (chunkLimit, totalSamples - startSample), info.synchronousUpdate };
        renderChunk (buffer, startSample, chunkInfo);
        startSample += chunkInfo.numSamples;
    } while (startSample < totalSamples);
}

void PluginCore::renderChunk (juce::AudioBuffer<float>& buffer, int startSample, RenderInfo& chunkInfo)
{
    const float mix = mixValue->load (std::memory_order_relaxed);
    const float bypass = bypassValue->load (std::memory_order_relaxed);
    mixFader.setMix ((1.0f - bypass) * mix);

    if (bypass == 1.0f && mixFader.getSmoother().countdown <= 0)
        return;

    const int numSamples = chunkInfo.numSamples;
    const int hostChannels = buffer.getNumChannels();
    const int wetChannels = wetBuffer.getNumChannels();

    // A mono host buffer feeds both wet channels: the modules are stereo and
    // must never see stale data in the second one. copyFrom turns a buffer
    // marked as silent into silence.
    if (hostChannels > 0)
        for (int c = 0; c < wetChannels; ++c)
            wetBuffer.copyFrom (c, 0, buffer, juce::jmin (c, hostChannels - 1), startSample, numSamples);

    for (auto& module : signalChain)
        module->render (wetBuffer, chunkInfo);

    // Views of this chunk; referring to existing channel data allocates nothing.
    const int mixedChannels = juce::jmin (hostChannels, wetChannels);
    juce::AudioBuffer<float> hostChunk (buffer.getArrayOfWritePointers(), mixedChannels, startSample, numSamples);
    juce::AudioBuffer<float> wetChunk (wetBuffer.getArrayOfWritePointers(), wetChannels, 0, numSamples);
    mixFader.render (hostChunk, hostChunk, wetChunk, chunkInfo);
}

void PluginCore::handlePresetLoad (juce::XmlElement* root, bool isHostState)
{
    if (root == nullptr)
        return;

    juce::XmlElement* payload = nullptr;
    for (auto* child : root->getChildIterator())
        if (child->getTagName().equalsIgnoreCase (kParameterTreeId))
        {
            payload = child;
            break;
        }

    if (payload != nullptr)
    {
        // A preset file never changes the bypass, the mix lock or the UI size,
        // and changes the mix only while the lock is off. Those values are
        // written into the loaded state as they are now, so they neither
        // change nor reach the host as edits.
        juce::StringArray kept;
        if (! isHostState)
        {
            kept = { kParameter_GlobalBypass, kParameter_GlobalMixLock, kParameter_GlobalUISize };
            if (parameters->getRawParameterValue (kParameter_GlobalMixLock)->load() != 0.0f)
                kept.add (kParameter_GlobalMix);
        }

        auto state = juce::ValueTree::fromXml (*payload);
        LoadedStateCompletion::complete (state, *parameters, parameterIds, kept);
        const auto saved = savedValues (state);
        parameters->replaceState (state);
        restoreExactValues (*parameters, saved, kept);
        settleSteppedParameters (*parameters, parameterIds, kept);
    }

    if (isHostState)
    {
        const auto location = root->getStringAttribute (kPresetLocation);
        if (isAcceptablePresetLocation (location))
            presetManager.setPresetPath (location);
    }
}

bool PluginCore::isAcceptablePresetLocation (const juce::String& path) const
{
    // A project must not be able to make any file the current preset, which a
    // one-click save would then overwrite: absolute preset paths only.
    const auto fileName = path.fromLastOccurrenceOf ("/", false, false);
    return path.startsWithChar ('/') && fileName.endsWithIgnoreCase ("." + productInfo.presetExtension);
}

void PluginCore::handlePresetSave (juce::XmlElement* root, bool isHostState)
{
    if (root == nullptr)
        return;

    // A host that set a switch or a choice between its steps is told the
    // step this state holds: a restore of it then gives back what the host
    // read when it saved.
    if (isHostState)
        hostSteps->settle();

    // copyState takes the tree's lock and first flushes values changed since
    // the tree's last timer tick, so the latest edit is saved.
    if (auto payload = parameters->copyState().createXml())
        root->addChildElement (payload.release());

    if (isHostState)
        root->setAttribute (kPresetLocation, presetManager.getPresetPath());
}

} // namespace halcyra
