#pragma once

namespace halcyra
{

/** The four modulation effects, in "FXMode" order. */
enum class ModulationEffectType
{
    pitch = 0,
    chorus = 1,
    flanger = 2,
    phaser = 3
};

/** The per-block targets of one modulation effect. */
struct ModulationTargets
{
    /** Delay time in seconds, or the phaser's sweep centre in Hz. */
    float base = 0.0f;
    float feedback = 0.0f;
    /** Modulation rate in Hz. */
    float rate = 0.0f;
    /** Modulation depth, 0..1. */
    float depth = 0.0f;
    /** Phase offset of the right channel's oscillator, in cycles. */
    float spread = 0.0f;
    /** Share of the processed signal in the effect's output. */
    float wetMix = 1.0f;
};

/** All-pass stages of the phaser effect. */
constexpr int kPhaserStages = 8;

/** The targets an effect takes from "FXRate" (Hz) and "FXDepth" (0..1). */
ModulationTargets modulationTargetsFor (ModulationEffectType type, float fxRate, float fxDepth) noexcept;

} // namespace halcyra
