#pragma once

#include <juce_core/juce_core.h>

namespace halcyra
{

/** The one order of preset paths, shared by stepping and the preset menu so
    that both agree: ignoring case; paths that differ only in case (possible
    on Linux) are ordered case-sensitively, so the order is total. Entries of
    one folder share their folder's path, so comparing their names alone
    gives the same order. */
inline bool presetPathOrder (const juce::String& a, const juce::String& b)
{
    const int folded = a.compareIgnoreCase (b);
    return folded != 0 ? folded < 0 : a.compare (b) < 0;
}

inline bool presetOrder (const juce::File& a, const juce::File& b)
{
    return presetPathOrder (a.getFullPathName(), b.getFullPathName());
}

} // namespace halcyra
