#pragma once

#include "ImpulseFileFormat.h"

#include <array>
#include <cstdint>

namespace halcyra::impulses
{

/** What shapes an impulse beyond the common reflections and tail. */
enum class ImpulseCharacter
{
    room,       // reflections over a multi-band tail (halls, rooms, plates)
    hangar,     // plus a flutter echo between parallel walls
    canyon,     // distinct echoes, alternating sides, over a weak bed
    elevator,   // plus strong low resonances of a small metal cabin
    gated,      // flat noise cut by a gate
    inverse,    // rising noise cut at its peak
    lofi,       // band-limited, held, soft-clipped and coarsely quantised
    shadow,     // late, dark and slowly swelling
    sheetMetal, // a few hundred plate modes
    nuvra,      // a hall whose band gains drift slowly
    spring,     // a dispersive spring loop
    twoSprings  // two of them, darker
};

/** Discrete early reflections: taps between start and end whose density
    rises with time and whose gains fall as 1/t with random signs; later taps
    are duller. */
struct ReflectionRecipe
{
    double start = 0.0;  // seconds
    double end = 0.0;    // seconds
    int count = 0;       // 0: no reflections
    double level = 0.0;  // first tap, relative to the tail's starting RMS
};

/** Gaussian noise split into eight octave bands (125 Hz to 16 kHz), each
    decaying exponentially with its own decay time, after a raised-cosine
    build-up. Equal energy per octave at the start, before the band gains. */
struct TailRecipe
{
    double decayTime = 0.0;  // seconds to fall 60 dB, 1 kHz band
    double hfRatio = 1.0;    // 8 kHz decay time / 1 kHz decay time
    double lfRatio = 1.0;    // 125 Hz decay time / 1 kHz decay time
    double onset = 0.0;      // seconds before the tail starts
    double buildUp = 0.0;    // seconds of raised-cosine build-up
    std::array<double, 8> bandGainsDb {};
};

struct ImpulseRecipe
{
    int mode = 0;
    const char* name = "";
    const char* fileName = "";
    ImpulseFileFormat format = ImpulseFileFormat::wav;
    int numFrames = 0;
    uint64_t seed = 0;
    ImpulseCharacter character = ImpulseCharacter::room;
    ReflectionRecipe reflections;
    TailRecipe tail;
};

} // namespace halcyra::impulses
