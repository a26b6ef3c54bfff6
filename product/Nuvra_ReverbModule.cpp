#include "Nuvra_ReverbModule.h"

#include "NuvraImpulses.h"

#include "EmbeddedImpulses.h"
#include "common/PagePrefault.h"
#include "dsp/RenderBlockLimit.h"
#include "effects/ModulationTargets.h"

namespace halcyra
{

namespace
{
    const juce::String kModuleId { "Nuvra" };

    // The loader's convolution modes are those with an embedded file.
    static_assert (kFirstConvolutionMode == kFirstEmbeddedImpulseMode && kNumReverbModes == kLastEmbeddedImpulseMode + 1,
                   "an impulse file is embedded for each convolution mode, and for no other");

    /** A filter frequency in whole hertz, at most half the rate. */
    float filterCutoff (float hertz, double sampleRate)
    {
        const int nyquist = static_cast<int> (sampleRate) / 2;
        return static_cast<float> (juce::jlimit (0, nyquist, static_cast<int> (hertz)));
    }

    /** The impulse's time-stretch for a Size value. */
    float stretchForSize (float size)
    {
        return juce::jlimit (0.5f, 1.5f, size + 0.5f);
    }
} // namespace

Nuvra_ReverbModule::Nuvra_ReverbModule()
    : Nuvra_ReverbModule (ConvolutionEngineFactory {}, getEmbeddedImpulsesByMode (kNumReverbModes))
{
}

Nuvra_ReverbModule::Nuvra_ReverbModule (ConvolutionEngineFactory engineFactory, ConvolutionReverb::ImpulseTable impulses)
    : Nuvra_ParameterModule (kModuleId, kModuleId, kFirstParameter, kLastParameter),
      modeId (parameterIdOf (NuvraParameter::mode)),
      impulseDecayId (parameterIdOf (NuvraParameter::impulseDecay)),
      loader (std::move (engineFactory), std::move (impulses))
{
}

void Nuvra_ReverbModule::parameterChanged (const juce::String& parameterID, float newValue)
{
    // May run on the audio thread (automation): nothing here waits or allocates.
    if (parameterID == modeId)
    {
        loadImpulse (static_cast<int> (newValue));
    }
    else if (parameterID == impulseDecayId)
    {
        // A new decay needs the impulse decoded again.
        loader.getRequestedSettings().setImpulseDecay (newValue);
        if (numParameterValues() == kNumParameters)
            loadImpulse (static_cast<int> (value (NuvraParameter::mode)));
    }
}

void Nuvra_ReverbModule::loadImpulse (int reverbMode) noexcept
{
    loader.queueImpulse (reverbMode);
}

void Nuvra_ReverbModule::prepare (RenderSpec& spec)
{
    sampleRate = spec.sampleRate;
    preparedBlockSize = spec.maxBlockSize;

    // Known before the loader restarts: otherwise its thread could run the
    // first pass itself before the first offline block says that the blocks
    // run them, and two bounces of one session would differ by whether it
    // did.
    loader.setRenderingOffline (spec.nonRealtime);

    // Stops the loader, replaces and initialises the engine, restarts the loader.
    loader.replaceEngine (spec.sampleRate, spec.numChannels, spec.maxBlockSize);

    matrix.prepare (spec.sampleRate, spec.maxBlockSize);
    shimmer.prepare (spec.sampleRate, spec.maxBlockSize);

    pitchEffect.prepare (spec.sampleRate, spec.maxBlockSize);
    chorusEffect.prepare (spec.sampleRate, spec.maxBlockSize);
    flangerEffect.prepare (spec.sampleRate, spec.maxBlockSize);
    phaserEffect.prepare (spec.sampleRate, spec.maxBlockSize);
    effectBuffer.setSize (juce::jmax (0, spec.numChannels), juce::jmax (0, spec.maxBlockSize));
    effectBuffer.clear();
    outgoingBuffer.setSize (juce::jmax (0, spec.numChannels), juce::jmax (0, spec.maxBlockSize));
    outgoingBuffer.clear();
    previousBlockRendered = false;
    depthFader.prepare (spec.sampleRate);

    highPass.prepare (spec);
    lowPass.prepare (spec);

    distortionStage.prepare (spec);

    updateParameters();
    loadImpulse (static_cast<int> (value (NuvraParameter::mode)));

    // The effects' work arrays, the oscillators and the rest of the state the
    // blocks write live in this object: present before the first block of
    // any mode or effect.
    prefaultForWriting (*this);
}

void Nuvra_ReverbModule::reset()
{
    matrix.reset();
    shimmer.reset();

    pitchEffect.reset();
    chorusEffect.reset();
    flangerEffect.reset();
    phaserEffect.reset();

    highPass.reset();
    lowPass.reset();

    distortionStage.reset();

    // The host drops the tails: there is nothing left to fade at a switch.
    previousBlockRendered = false;
}

void Nuvra_ReverbModule::updateParameters()
{
    const float dampingValue = value (NuvraParameter::damping);
    const float predelayMs = value (NuvraParameter::predelay);
    const float sizeValue = value (NuvraParameter::size);
    const float rate = value (NuvraParameter::fxRate);
    const float depth = value (NuvraParameter::fxDepth);

    // Loader: what the next preparation pass builds the impulse with.
    auto& requested = loader.getRequestedSettings();
    requested.setImpulseDecay (value (NuvraParameter::impulseDecay));
    requested.setStretch (stretchForSize (sizeValue));
    requested.setPreDelayMs (static_cast<int32_t> (predelayMs));
    const float openness = dampingValue > 0.0f ? 1.0f : dampingValue + 1.0f;
    requested.setLowPassHz (openness * openness * openness * openness * 18000.0f + 2000.0f);
    const float thinning = juce::jmax (0.0f, dampingValue);
    requested.setHighPassHz (thinning * thinning * 750.0f + 10.0f);
    requested.setReverse (false);

    matrix.setPreDelaySeconds (predelayMs / 1000.0f);
    matrix.setSize (sizeValue);
    matrix.setDecay (value (NuvraParameter::decay));
    matrix.setDamping (dampingValue);
    matrix.setModulationRate (rate);
    matrix.setModulationDepth (depth);

    shimmer.setPreDelaySeconds (predelayMs / 1000.0f);
    shimmer.setSizeStride (sizeValue * 10.0f);
    shimmer.setDecay (juce::jlimit (0.001f, 1.0f, value (NuvraParameter::decay)));
    shimmer.setPitchSemitones (value (NuvraParameter::pitch));
    shimmer.setModulationRate (rate);
    shimmer.setModulationDepth (depth);

    pitchEffect.setTargets (modulationTargetsFor (ModulationEffectType::pitch, rate, depth));
    chorusEffect.setTargets (modulationTargetsFor (ModulationEffectType::chorus, rate, depth));
    flangerEffect.setTargets (modulationTargetsFor (ModulationEffectType::flanger, rate, depth));
    phaserEffect.setTargets (modulationTargetsFor (ModulationEffectType::phaser, rate, depth));
    phaserEffect.setStages (kPhaserStages);

    highPass.setCutoff (filterCutoff (value (NuvraParameter::hpf), sampleRate));
    lowPass.setCutoff (filterCutoff (value (NuvraParameter::lpf), sampleRate));

    distortionStage.setAmount (value (NuvraParameter::distortion));
}

void Nuvra_ReverbModule::render (juce::AudioBuffer<float>& buffer, RenderInfo& info)
{
    updateParameters();
    loader.setRenderingOffline (info.synchronousUpdate);

    const int reverbMode = static_cast<int> (value (NuvraParameter::mode));
    const int effect = static_cast<int> (value (NuvraParameter::fxMode));
    const float depth = value (NuvraParameter::fxDepth);
    const bool effectFirst = isOn (NuvraParameter::fxPreReverb);
    const bool filtersFirst = isOn (NuvraParameter::filterPreReverb);

    distortionStage.process (buffer, info);

    if (filtersFirst)
        renderFilters (buffer, info);

    if (effectFirst)
        renderFX (reverbMode, effect, depth, buffer, info);

    const int numSamples = info.numSamples;
    const int outgoingChannels = juce::jmin (buffer.getNumChannels(), outgoingBuffer.getNumChannels());
    const bool fadeOutgoing = switchNeedsFade (reverbMode) && numSamples <= outgoingBuffer.getNumSamples() && outgoingChannels > 0;

    if (fadeOutgoing)
    {
        // The outgoing mode gets the same input once more; it renders before
        // previousMode changes, so it goes on from its state instead of
        // starting again. A view of the scratch channels allocates nothing.
        juce::AudioBuffer<float> outgoing (outgoingBuffer.getArrayOfWritePointers(), outgoingChannels, numSamples);
        for (int c = 0; c < outgoingChannels; ++c)
            outgoing.copyFrom (c, 0, buffer, c, 0, numSamples);

        renderReverb (previousMode, outgoing, info);
    }

    renderReverb (reverbMode, buffer, info);

    if (fadeOutgoing)
    {
        const int fadeSamples = juce::jmin (numSamples, juce::roundToInt (kModeSwitchFadeSeconds * sampleRate));
        for (int c = 0; c < outgoingChannels; ++c)
            buffer.addFromWithRamp (c, 0, outgoingBuffer.getReadPointer (c), fadeSamples, 1.0f, 0.0f);
    }

    previousMode = reverbMode;
    previousBlockRendered = true;

    // The engine did not hear this block: a return to convolution must not
    // play the input it heard before.
    if (reverbMode < kFirstConvolutionMode)
        loader.skipBlock();

    // The algorithmic reverbs that do not play silence their delay memory a
    // slice per block, so entering one finds it silent.
    if (reverbMode != kMatrixMode)
        matrix.clearWhileIdle (kIdleClearSamples);
    if (reverbMode != kShimmerMode)
        shimmer.clearWhileIdle (kIdleClearSamples);

    if (! effectFirst)
        renderFX (reverbMode, effect, depth, buffer, info);

    if (! filtersFirst)
        renderFilters (buffer, info);
}

void Nuvra_ReverbModule::renderReverb (int reverbMode, juce::AudioBuffer<float>& buffer, RenderInfo& info)
{
    if (reverbMode == kShimmerMode)
        renderShimmer (buffer, info.numSamples);
    else if (reverbMode == kMatrixMode)
        renderMatrix (buffer, info.numSamples);
    else
        loader.process (buffer, info.numSamples, info.synchronousUpdate);
}

bool Nuvra_ReverbModule::switchNeedsFade (int reverbMode) const noexcept
{
    // Between two convolution modes the loader fades the old impulse out
    // itself before it takes the engine.
    const bool algorithmicSide = reverbMode < kFirstConvolutionMode || previousMode < kFirstConvolutionMode;
    return previousBlockRendered && reverbMode != previousMode && algorithmicSide;
}

void Nuvra_ReverbModule::renderFilters (juce::AudioBuffer<float>& buffer, RenderInfo& info)
{
    highPass.render (buffer, info);
    lowPass.render (buffer, info);
}

void Nuvra_ReverbModule::renderMatrix (juce::AudioBuffer<float>& buffer, int numSamples)
{
    // Entering the mode starts from silence; this block runs with every
    // control array at 0, the next one jumps to the targets.
    if (previousMode != kMatrixMode)
        matrix.reset();

    auto* right = buffer.getNumChannels() == 2 ? buffer.getWritePointer (1) : nullptr;
    matrix.render (buffer.getWritePointer (0), right, numSamples);
}

void Nuvra_ReverbModule::renderShimmer (juce::AudioBuffer<float>& buffer, int numSamples)
{
    if (previousMode != kShimmerMode)
        shimmer.reset();

    auto* right = buffer.getNumChannels() == 2 ? buffer.getWritePointer (1) : nullptr;
    shimmer.render (buffer.getWritePointer (0), right, numSamples);
}

double Nuvra_ReverbModule::getTailLengthSeconds() const noexcept
{
    if (numParameterValues() < kNumParameters)
        return 0.0;

    const int reverbMode = static_cast<int> (value (NuvraParameter::mode));
    const double preDelaySeconds = value (NuvraParameter::predelay) * 0.001;

    if (reverbMode == kMatrixMode)
        return preDelaySeconds + Tessival_MatrixReverb::tailSeconds (value (NuvraParameter::decay), value (NuvraParameter::size));

    if (reverbMode == kShimmerMode)
        return preDelaySeconds + Tessival_ShimmerReverb::tailSeconds (value (NuvraParameter::decay), value (NuvraParameter::size) * 10.0f);

    // From the parameters, not from the loader's requested settings: a host
    // that reads the tail right after a change gets the new figure.
    return loader.getTailSeconds (reverbMode,
                                  stretchForSize (value (NuvraParameter::size)),
                                  static_cast<int32_t> (value (NuvraParameter::predelay)));
}

void Nuvra_ReverbModule::renderFX (int reverbMode, int effect, float depth, juce::AudioBuffer<float>& buffer, RenderInfo& info)
{
    const auto effectType = static_cast<ModulationEffectType> (effect);

    // "Pitch" is not applied to the algorithmic reverbs.
    if (reverbMode < kFirstConvolutionMode && effectType == ModulationEffectType::pitch)
        return;

    // Checked before any vector is written: the effects' work arrays hold
    // kMaxRenderBlockSize samples, their control vectors the prepared maximum.
    const int numSamples = info.numSamples;
    if (numSamples > kMaxRenderBlockSize || numSamples > preparedBlockSize
        || buffer.getNumSamples() > effectBuffer.getNumSamples() || buffer.getNumChannels() > effectBuffer.getNumChannels())
        return;

    const int numChannels = juce::jmin (buffer.getNumChannels(), effectBuffer.getNumChannels());
    for (int c = 0; c < numChannels; ++c)
        effectBuffer.copyFrom (c, 0, buffer, c, 0, numSamples);

    float* left = effectBuffer.getWritePointer (0);
    float* right = numChannels == 2 ? effectBuffer.getWritePointer (1) : nullptr;
    const int mixSteps = effectBuffer.getNumSamples();

    switch (effectType)
    {
        case ModulationEffectType::pitch:   pitchEffect.process (left, right, numSamples, mixSteps); break;
        case ModulationEffectType::chorus:  chorusEffect.process (left, right, numSamples, mixSteps); break;
        case ModulationEffectType::flanger: flangerEffect.process (left, right, numSamples, mixSteps); break;
        case ModulationEffectType::phaser:  phaserEffect.process (left, right, numSamples, mixSteps); break;
        default: break; // no effect: the copy stays as it is
    }

    // The blend reaches 100 % at a depth of 0.25.
    depthFader.setMix (depth < 0.25f ? 4.0f * depth : 1.0f);
    depthFader.render (buffer, buffer, effectBuffer, info);
}

} // namespace halcyra
