/*
 * Holds the fixed English strings the editor shows: one tooltip per control, each named kTooltip_
 * plus the control, and the subtitle of the header. Each is an inline juce::String, so every file
 * that includes this header shares one object, built during static initialisation, and takes it by
 * reference instead of building the text again.
 */
#pragma once

#include <juce_core/juce_core.h>

// The editor's texts. The tooltip strip at the foot of the editor shows the
// tooltip of the control under the mouse.

namespace nuvra
{

inline const juce::String kTooltip_MixLock { "Locks the Dry/Wet mix level when loading new presets." };
inline const juce::String kTooltip_DryWet { "Sets the balance between dry (input) and wet (reverb) signals." };
inline const juce::String kTooltip_Decay { "Sets the decay length of the reverb" };
inline const juce::String kTooltip_Size { "Sets the perceived size of the room modeled by the reverb." };
inline const juce::String kTooltip_Predelay { "Delays the reverberated signal by the set amount of time." };
// The text covers both signs because this control runs through zero, darker below it and brighter
// above.
inline const juce::String kTooltip_Damping { "Negative values darken the reverb, while positive values brighten it." };
// Pre and post name where the stage sits relative to the reverb: the reverb module can run its
// modulation effect, and likewise its high-pass/low-pass pair, either before or after the reverb.
inline const juce::String kTooltip_FXPre { "Positions the modulation FX before the reverb wet signal." };
inline const juce::String kTooltip_FXPost { "Positions the modulation FX after the reverb wet signal." };
// Four matches the effects the reverb module holds (pitch, chorus, flanger and phaser), so a
// change to that set needs this text changed too.
inline const juce::String kTooltip_FXMode { "Selects between 4 modulation types." };
inline const juce::String kTooltip_FXRate { "Rate of the selected modulation effect." };
inline const juce::String kTooltip_FXDepth { "Depth of the selected modulation effect." };
inline const juce::String kTooltip_Distortion { "Applies distortion to the input signal for a colored reverb sound." };
inline const juce::String kTooltip_Mode { "Selects between the different reverb modes." };
inline const juce::String kTooltip_In { "Adjusts the input gain to the reverb." };
inline const juce::String kTooltip_Out { "Adjusts the reverb output gain." };
inline const juce::String kTooltip_LowEQGain { "Boosts or cuts the low end of the reverb signal." };
inline const juce::String kTooltip_LowEQFreq { "Controls the low EQ frequency." };
inline const juce::String kTooltip_MidEQGain { "Boosts or cuts the mid-range of the reverb signal." };
inline const juce::String kTooltip_MidEQFreq { "Controls the mid EQ frequency." };
inline const juce::String kTooltip_HighEQGain { "Boosts or cuts the high end of the reverb signal." };
inline const juce::String kTooltip_HighEQFreq { "Controls the high EQ frequency." };
inline const juce::String kTooltip_FilterPre { "Positions the filter before the reverb wet signal." };
inline const juce::String kTooltip_FilterPost { "Positions the filter after the reverb wet signal." };
inline const juce::String kTooltip_HP { "Adjusts the reverb highpass filter cutoff." };
inline const juce::String kTooltip_LP { "Adjusts the reverb lowpass filter cutoff." };
// Drives the width stage, which scales the side signal of two-channel blocks only.
inline const juce::String kTooltip_Width { "Adjusts the stereo width of the reverb." };
inline const juce::String kTooltip_Pitch { "Sets the pitch shift of the shimmer." };

/** The subtitle beside the product title in the header. */
inline const juce::String kReverbText { "REVERB" };

} // namespace nuvra
