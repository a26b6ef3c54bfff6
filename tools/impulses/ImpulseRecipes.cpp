/*
 * Holds the fixed table of impulse recipes, one for each convolution mode from 2 to 22, and
 * answers lookups into it. Each row gives a mode's display name, output file name and format,
 * length in frames, random seed, character, early reflections and tail settings. The table is a
 * const vector built once during static initialisation through the recipe helper. The pointers and
 * references handed out therefore stay valid for the whole run.
 */
#include "ImpulseRecipes.h"

namespace halcyra::impulses
{

namespace
{

// Short aliases keep each table row within two lines.
constexpr auto wav = ImpulseFileFormat::wav;
constexpr auto aiffc = ImpulseFileFormat::aiffc;

// Copies each argument into its field so a table row reads as one positional list. Reflection
// fields are start, end, count and level; tail fields are decay, HF ratio, LF ratio, onset,
// build-up and band gains, matching the legend above the table.
ImpulseRecipe recipe (int mode, const char* name, const char* fileName, ImpulseFileFormat format, int numFrames,
                      uint64_t seed, ImpulseCharacter character, ReflectionRecipe reflections, TailRecipe tail)
{
    ImpulseRecipe r;
    r.mode = mode;
    r.name = name;
    r.fileName = fileName;
    r.format = format;
    r.numFrames = numFrames;
    r.seed = seed;
    r.character = character;
    r.reflections = reflections;
    r.tail = tail;
    return r;
}

using C = ImpulseCharacter;
using Gains = std::array<double, 8>;

// Band gains in dB at 125, 250, 500, 1k, 2k, 4k, 8k and 16k Hz.
constexpr Gains neutral { 0, 0, 0, 0, 0, 0, 0, 0 };
// Gains shape only the spectrum, not the starting level. octaveNoise divides by the square root of
// the summed band powers, so the tail still starts at RMS 1. With neutral, the sum is 8 and each
// band is scaled by 1/sqrt(8).
constexpr Gains airRolledOff { 0, 0, 0, 0, 0, -1, -3, -6 };
constexpr Gains dark { 0, 0, 0, 0, -1, -3, -6, -10 };
constexpr Gains white { -12, -9, -6, -3, 0, 3, 6, 9 }; // flat spectrum: +3 dB per octave band
constexpr Gains thinPlate { -4, -2, 0, 0, 0, 0, 0, -1 };
constexpr Gains brightPlate { -4, -2, 0, 0, 1, 2, 2, 1 };
constexpr Gains warmPlate { -2, -1, 0, 0, -1, -2, -4, -6 };
constexpr Gains smallRoom { -2, -1, 0, 0, 0, -1, -2, -4 };
// Boosts the lows and cuts steeply towards 16 kHz; the shadow character also low-passes the result
// at 2 kHz.
constexpr Gains shadowy { 2, 1, 0, -1, -3, -8, -14, -20 };

// Reflections: start s, end s, count, first-tap level.
// Tail: 1 kHz decay s, HF ratio, LF ratio, onset s, build-up s, band gains.
const std::vector<ImpulseRecipe> recipes {
    recipe (2, "Aircraft Hangar", "02_AircraftHangar.wav", wav, 437858, 0x3a8f1c6e5d2b4790ull, C::hangar,
            { 0.040, 0.400, 14, 4.0 }, { 6.2, 0.6, 1.15, 0.030, 0.150, airRolledOff }),
    recipe (3, "Canyon", "03_Canyon.wav", wav, 440097, 0x7c2e9a4b1f6d3085ull, C::canyon,
            { 0, 0, 0, 0 }, { 4.0, 0.5, 1.1, 0.050, 0.400, dark }),
    recipe (4, "Elevator", "04_Elevator.wav", wav, 66150, 0x51d7b3e8096ac24full, C::elevator,
            { 0.001, 0.010, 40, 2.5 }, { 0.6, 0.9, 1.0, 0.001, 0.004, neutral }),
    recipe (5, "Gated", "05_Gated.wav", wav, 124032, 0xe4096f2a7b1c5d38ull, C::gated,
            { 0, 0, 0, 0 }, { 0, 1, 1, 0, 0, neutral }),
    recipe (6, "Hall Dark", "06_HallDark.wav", wav, 223257, 0x2b6d8e1f4a3c9750ull, C::room,
            { 0.010, 0.080, 24, 3.0 }, { 2.35, 0.35, 1.2, 0.008, 0.080, dark }),
    recipe (7, "Hall Linear", "07_HallLinear.wav", wav, 217423, 0x9f3a5c7e2d1b8046ull, C::room,
            { 0.010, 0.060, 20, 3.0 }, { 3.0, 1.0, 1.0, 0.008, 0.060, white }),
    recipe (8, "Hall Long", "08_HallLong.aif", aiffc, 1157192, 0x64c1e8a3b5f72d09ull, C::room,
            { 0.015, 0.120, 30, 3.0 }, { 11.2, 0.5, 1.15, 0.012, 0.150, airRolledOff }),
    recipe (9, "Hall Short", "09_HallShort.wav", wav, 87921, 0xc8b25d0f3e6a1947ull, C::room,
            { 0.003, 0.060, 20, 3.0 }, { 1.0, 0.45, 1.15, 0.003, 0.040, airRolledOff }),
    recipe (10, "Inverse", "10_Inverse.wav", wav, 135344, 0x1e7f4a2c9b3d6805ull, C::inverse,
            { 0, 0, 0, 0 }, { 0, 0.6, 1.1, 0, 0, airRolledOff }),
    recipe (11, "Lofi", "11_Lofi.wav", wav, 218618, 0xa53c1b7e8f2d4069ull, C::lofi,
            { 0.005, 0.040, 10, 2.0 }, { 2.4, 0.7, 1.1, 0.004, 0.030, neutral }),
    recipe (12, "Plate Long", "12_PlateLong.wav", wav, 308700, 0x3d9e6f1a2c7b5048ull, C::room,
            { 0, 0, 0, 0 }, { 4.85, 0.8, 0.9, 0.0005, 0.002, thinPlate }),
    recipe (13, "Plate Large", "13_PlateLarge.wav", wav, 102473, 0x8b4f2e7a1d6c3590ull, C::room,
            { 0, 0, 0, 0 }, { 1.72, 0.75, 0.9, 0.0005, 0.002, thinPlate }),
    recipe (14, "Plate Medium 1", "14_PlateMedium1.wav", wav, 173644, 0x52e8c3a9f0b17d64ull, C::room,
            { 0, 0, 0, 0 }, { 2.4, 0.85, 0.9, 0.0005, 0.002, brightPlate }),
    recipe (15, "Plate Medium 2", "15_PlateMedium2.wav", wav, 218354, 0xf7a1d4c6b8e25039ull, C::room,
            { 0, 0, 0, 0 }, { 2.45, 0.55, 0.95, 0.0005, 0.002, warmPlate }),
    recipe (16, "Room Medium", "16_RoomMedium.wav", wav, 132300, 0x0c6b9e3f5a2d8174ull, C::room,
            { 0.003, 0.040, 24, 3.0 }, { 0.7, 0.6, 1.1, 0.002, 0.010, smallRoom }),
    recipe (17, "Room Small", "17_RoomSmall.wav", wav, 68552, 0x6e2a8c5f1b9d7043ull, C::room,
            { 0.001, 0.020, 18, 3.0 }, { 0.42, 0.65, 1.05, 0.001, 0.005, smallRoom }),
    recipe (18, "Shadow", "18_Shadow.wav", wav, 214988, 0xb9d03e7a4c1f6258ull, C::shadow,
            { 0, 0, 0, 0 }, { 3.2, 0.5, 1.1, 0.060, 0.300, shadowy }),
    recipe (19, "Sheet Metal", "19_SheetMetal.wav", wav, 231525, 0x47f5a2b8e3c09d16ull, C::sheetMetal,
            { 0, 0, 0, 0 }, { 4.0, 1, 1, 0, 0, neutral }),
    recipe (20, "Nuvra", "20_Nuvra.wav", wav, 219395, 0xd26e1c9b7a4f3085ull, C::nuvra,
            { 0.008, 0.070, 28, 2.5 }, { 3.0, 0.6, 1.15, 0.006, 0.080, airRolledOff }),
    recipe (21, "Spring 1", "21_Spring1.wav", wav, 143156, 0x2f8b6d4e1a9c5703ull, C::spring,
            { 0, 0, 0, 0 }, { 2.8, 1, 1, 0, 0, neutral }),
    recipe (22, "Spring 2", "22_Spring2.aif", aiffc, 340198, 0x95c7e2a1f3b4d860ull, C::twoSprings,
            { 0, 0, 0, 0 }, { 5.2, 1, 1, 0, 0, neutral }),
};

} // namespace

// Rows are in ascending mode order with no gaps from 2 to 22, so callers can iterate them to
// render every file.
const std::vector<ImpulseRecipe>& impulseRecipes()
{
    return recipes;
}

// Linear search over the 21 rows that returns the first row with that mode. Modes without a row,
// such as 1 or 23, give null.
const ImpulseRecipe* findImpulseRecipe (int mode)
{
    for (const auto& r : recipes)
        if (r.mode == mode)
            return &r;

    return nullptr;
}

} // namespace halcyra::impulses
