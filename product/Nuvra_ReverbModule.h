#pragma once

#include "NuvraImpulses.h"
#include "Nuvra_Distortion.h"
#include "Nuvra_ParameterModule.h"

#include "smoothing/MixFader.h"
#include "dsp/Tessival_MatrixReverb.h"
#include "dsp/Tessival_ShimmerReverb.h"
#include "effects/ChorusEffect.h"
#include "effects/FlangerEffect.h"
#include "effects/PhaserEffect.h"
#include "effects/PitchEffect.h"
#include "filters/SVFilter.h"
#include "reverb/ConvolutionReverb.h"

namespace halcyra
{

/** The reverb module: distortion, a high-pass/low-pass pair, one of four
    modulation effects and the reverb of the selected mode — "Matrix",
    "Shimmer", or one of the convolution modes, whose impulse responses the
    loader prepares on a thread of its own. The filters and the effect can
    each sit before or after the reverb.

    render never waits in real time: the loader's convolution block tries
    its busy flag once and outputs silence while a preparation runs (after
    fading the old reverb out), and a mode change only queues the new impulse.
    Offline, a block waits for a running preparation and applies a due change
    itself, so a bounce always carries the reverb.

    A switch into or out of "Matrix" or "Shimmer" renders the outgoing mode
    for one more block and fades it out over kModeSwitchFadeSeconds (or that
    block, if shorter) on top of the new mode's first block, so its output
    does not stop on one sample. Between two convolution modes the loader's
    own cut fades instead. While "Matrix" or "Shimmer" plays, the loader
    learns that the engine hears nothing, so that a return to convolution
    starts from silence instead of the input heard before.
*/
class Nuvra_ReverbModule : public Nuvra_ParameterModule
{
public:
    /** The module's parameters: the declared ones from mode to filterPreReverb. */
    static constexpr NuvraParameter kFirstParameter = NuvraParameter::mode;
    static constexpr NuvraParameter kLastParameter = NuvraParameter::filterPreReverb;
    static constexpr size_t kNumParameters = positionInList (kFirstParameter, kLastParameter) + 1;

    /** How long the outgoing mode fades at a switch into or out of an
        algorithmic mode: as long as the loader's cut. */
    static constexpr double kModeSwitchFadeSeconds = ConvolutionReverb::kCutFadeSeconds;
    /** Samples of an idle algorithmic reverb's delay memory silenced per
        block (128 kB, a few microseconds). Silencing all of "Shimmer" at
        96 kHz (about 7.7 MB) at once takes longer than a block period of
        64 samples. */
    static constexpr size_t kIdleClearSamples = 32768;

    Nuvra_ReverbModule();

    /** For tests: the loader's engine factory and impulse table. */
    Nuvra_ReverbModule (ConvolutionEngineFactory engineFactory, ConvolutionReverb::ImpulseTable impulses);

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void reset() override;
    void prepare (RenderSpec& spec) override;
    void render (juce::AudioBuffer<float>& buffer, RenderInfo& info) override;

    /** Turns the current parameter values into targets. */
    void updateParameters();

    /** Queues the embedded impulse of a convolution mode for the loader. */
    void loadImpulse (int reverbMode) noexcept;

    /** Runs the selected modulation effect on the block and blends it in by
        the depth. */
    void renderFX (int reverbMode, int effect, float depth, juce::AudioBuffer<float>& buffer, RenderInfo& info);

    /** How long the output rings after the input stops, for the host: in a
        convolution mode the mode's impulse at the current Size and
        pre-delay, known from prepare on (before the loader's pass), a bound
        for the decay setting in "Matrix" and "Shimmer". Safe on any thread. */
    double getTailLengthSeconds() const noexcept;

    ConvolutionReverb& getLoader() noexcept { return loader; }
    const Tessival_MatrixReverb& getMatrix() const noexcept { return matrix; }
    const Tessival_ShimmerReverb& getShimmer() const noexcept { return shimmer; }

private:
    bool isOn (NuvraParameter p) const { return value (p) != 0.0f; }

    void renderFilters (juce::AudioBuffer<float>& buffer, RenderInfo& info);
    void renderReverb (int reverbMode, juce::AudioBuffer<float>& buffer, RenderInfo& info);
    bool switchNeedsFade (int reverbMode) const noexcept;
    void renderMatrix (juce::AudioBuffer<float>& buffer, int numSamples);
    void renderShimmer (juce::AudioBuffer<float>& buffer, int numSamples);

    // Built once: comparing against them allocates nothing on the audio thread.
    const juce::String modeId;
    const juce::String impulseDecayId;

    Tessival_MatrixReverb matrix;
    Tessival_ShimmerReverb shimmer;
    ConvolutionReverb loader;
    int previousMode = kMatrixMode;

    /** Whether a block ran since prepare or reset: only then does an
        outgoing mode play that a switch has to fade out. */
    bool previousBlockRendered = false;

    /** The outgoing mode's last block at a switch, sized in prepare. */
    juce::AudioBuffer<float> outgoingBuffer;

    PitchEffect pitchEffect;
    ChorusEffect chorusEffect;
    FlangerEffect flangerEffect;
    PhaserEffect phaserEffect;
    MixFader depthFader;
    juce::AudioBuffer<float> effectBuffer;

    SVFilter highPass { SVFilter::highPass };
    SVFilter lowPass { SVFilter::lowPass };

    Nuvra_Distortion distortionStage;

    double sampleRate = 44100.0;
    int preparedBlockSize = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Nuvra_ReverbModule)
};

} // namespace halcyra
