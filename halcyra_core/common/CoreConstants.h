#pragma once

#include "dsp/RenderBlockLimit.h"

#include <juce_core/juce_core.h>

namespace halcyra
{

/** Identifier and XML tag of the parameter tree. */
inline const juce::String kParameterTreeId { "Parameters" };

/** Host-state attribute that holds the current preset path. */
inline const juce::String kPresetLocation { "PresetLocation" };

inline const juce::String kParameter_GlobalMix { "GlobalMix" };
inline const juce::String kParameter_GlobalMixLock { "GlobalMixLock" };
inline const juce::String kParameter_GlobalBypass { "GlobalBypass" };
inline const juce::String kParameter_GlobalUISize { "GlobalUISize" };

/** The UI size parameter's choices, smallest first: the names of the
    editor's sizes (editor/EditorInfo.h), stored by name in the preferences. */
inline const juce::StringArray kUISizeNames { "Small", "Medium", "Large" };

/** Preference key of the default preset's full path. */
inline const juce::String kDefaultPresetPreference { "DefaultPreset" };

} // namespace halcyra
