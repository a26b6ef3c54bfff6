#pragma once

#include <juce_core/juce_core.h>

#include <iterator>

namespace halcyra
{

/** The reverb modes in mode order: the mode parameter's choices, the mode
    menu's items and the per-mode images follow it. Modes 0 and 1 are the
    algorithmic reverbs, 2 to 22 the convolution modes ("Plate Long" comes
    before "Plate Large" on purpose). */
inline constexpr const char* kNuvraModeNames[] {
    "Matrix",         "Shimmer",     "Aircraft Hangar", "Canyon",        "Elevator",     "Gated",
    "Hall Dark",      "Hall Linear", "Hall Long",       "Hall Short",    "Inverse",      "Lofi",
    "Plate Long",     "Plate Large", "Plate Medium 1",  "Plate Medium 2", "Room Medium", "Room Small",
    "Shadow",         "Sheet Metal", "Nuvra",           "Spring 1",      "Spring 2"
};

constexpr int kNumReverbModes = static_cast<int> (std::size (kNuvraModeNames));

inline const juce::StringArray kNuvraImpulses (kNuvraModeNames, kNumReverbModes);

/** Modes by number, as the mode parameter holds them. */
constexpr int kMatrixMode = 0;
constexpr int kShimmerMode = 1;
constexpr int kFirstConvolutionMode = 2;

} // namespace halcyra
