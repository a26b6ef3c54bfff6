/*
 * Pairs every editor tooltip constant from Nuvra_Texts.h with a short name and the exact wording
 * it must hold, so tests can compare them word for word. editorTooltips builds the table once, as
 * a function-local static, on its first call and hands out a const reference to it. The name
 * serves only to label failures, the constant is bound by reference to the real string, and the
 * text is the expected wording.
 */
#pragma once

#include "Nuvra_Texts.h"

#include <vector>

namespace nuvra::test
{

// Because constant is a reference, an EditorText refers to the constant itself rather than holding
// its own copy of the string.
struct EditorText
{
    const char* name;
    const juce::String& constant;
    const char* text;
};

/** Every tooltip, word for word. */
inline const std::vector<EditorText>& editorTooltips()
{
    // 27 entries, each expected to be distinct. The decay text is the only one without a closing
    // full stop, and EditorTextsTest checks both the count and that exception.
    static const std::vector<EditorText> tooltips {
        { "MixLock", kTooltip_MixLock, "Locks the Dry/Wet mix level when loading new presets." },
        { "DryWet", kTooltip_DryWet, "Sets the balance between dry (input) and wet (reverb) signals." },
        { "Decay", kTooltip_Decay, "Sets the decay length of the reverb" },
        { "Size", kTooltip_Size, "Sets the perceived size of the room modeled by the reverb." },
        { "Predelay", kTooltip_Predelay, "Delays the reverberated signal by the set amount of time." },
        { "Damping", kTooltip_Damping, "Negative values darken the reverb, while positive values brighten it." },
        { "FXPre", kTooltip_FXPre, "Positions the modulation FX before the reverb wet signal." },
        { "FXPost", kTooltip_FXPost, "Positions the modulation FX after the reverb wet signal." },
        { "FXMode", kTooltip_FXMode, "Selects between 4 modulation types." },
        { "FXRate", kTooltip_FXRate, "Rate of the selected modulation effect." },
        { "FXDepth", kTooltip_FXDepth, "Depth of the selected modulation effect." },
        { "Distortion", kTooltip_Distortion, "Applies distortion to the input signal for a colored reverb sound." },
        { "Mode", kTooltip_Mode, "Selects between the different reverb modes." },
        { "In", kTooltip_In, "Adjusts the input gain to the reverb." },
        { "Out", kTooltip_Out, "Adjusts the reverb output gain." },
        { "LowEQGain", kTooltip_LowEQGain, "Boosts or cuts the low end of the reverb signal." },
        { "LowEQFreq", kTooltip_LowEQFreq, "Controls the low EQ frequency." },
        { "MidEQGain", kTooltip_MidEQGain, "Boosts or cuts the mid-range of the reverb signal." },
        { "MidEQFreq", kTooltip_MidEQFreq, "Controls the mid EQ frequency." },
        { "HighEQGain", kTooltip_HighEQGain, "Boosts or cuts the high end of the reverb signal." },
        { "HighEQFreq", kTooltip_HighEQFreq, "Controls the high EQ frequency." },
        { "FilterPre", kTooltip_FilterPre, "Positions the filter before the reverb wet signal." },
        { "FilterPost", kTooltip_FilterPost, "Positions the filter after the reverb wet signal." },
        { "HP", kTooltip_HP, "Adjusts the reverb highpass filter cutoff." },
        { "LP", kTooltip_LP, "Adjusts the reverb lowpass filter cutoff." },
        { "Width", kTooltip_Width, "Adjusts the stereo width of the reverb." },
        { "Pitch", kTooltip_Pitch, "Sets the pitch shift of the shimmer." },
    };
    // Returned by const reference, so every call after the first reuses the vector built on the
    // first call.
    return tooltips;
}

} // namespace nuvra::test
