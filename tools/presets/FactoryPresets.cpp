/*
 * Holds the factory preset table that FactoryPresetWriter turns into files. Each entry names the
 * preset, which becomes its file name, and names its reverb mode as listed in kNuvraImpulses. It
 * lists only the parameters that differ from their defaults, since the writer resets every
 * parameter first. A setting is keyed by a string ID such as kParameter_GlobalMix or by a
 * NuvraParameter, which Setting converts through parameterIdOf, and takes a plain value. The
 * writer checks every mode name, ID and range, so a typo here makes the tool fail instead of
 * writing a wrong file.
 */
#include "FactoryPresets.h"

#include "common/CoreConstants.h"

namespace halcyra::presets
{

namespace
{
    using P = NuvraParameter;
} // namespace

// Levels and amounts are multiples of 1/16 where the range allows, so that
// they read back as the same short numbers. In the convolution modes the
// effect is fully blended in at an FX depth of 0.25.
const std::vector<FactoryPreset>& factoryPresets()
{
    // Built once on the first call; function-local static initialisation is thread-safe in C++11.
    // Entries are brace-initialised in member order: name, mode, settings. For example, {
    // P::pitch, 12.0f } picks the NuvraParameter constructor, which delegates to the string one
    // with parameterIdOf (P::pitch). Names must stay distinct, because a later entry with the same
    // name would replace the earlier file. "Factory Reset" has no settings, so its file holds
    // every default with the mode set to Matrix. Choice parameters such as fxMode take an index,
    // so 3.0f is the fourth choice.
    static const std::vector<FactoryPreset> presets {
        { "Clean Hall",
          "Hall Linear",
          { { kParameter_GlobalMix, 0.3125f },
            { P::impulseDecay, 0.75f },
            { P::predelay, 20.0f },
            { P::hpf, 120.0f },
            { P::lpf, 12000.0f } } },

        { "Factory Reset", "Matrix", {} },

        { "Glass Atrium",
          "Matrix",
          { { kParameter_GlobalMix, 0.375f },
            { P::decay, 0.75f },
            { P::size, 0.75f },
            { P::predelay, 25.0f },
            { P::damping, 0.25f },
            { P::fxRate, 0.35f },
            { P::fxDepth, 0.25f },
            { P::hpf, 150.0f } } },

        { "Dark Chamber",
          "Matrix",
          { { kParameter_GlobalMix, 0.3125f },
            { P::size, 0.375f },
            { P::damping, -0.5f },
            { P::fxMode, 1.0f },
            { P::fxRate, 0.4f },
            { P::fxDepth, 0.0625f },
            { P::lpf, 6000.0f },
            { P::eqGain1, 1.5f } } },

        { "Octave Halo",
          "Shimmer",
          { { kParameter_GlobalMix, 0.375f },
            { P::decay, 0.875f },
            { P::size, 0.75f },
            { P::predelay, 40.0f },
            { P::pitch, 12.0f },
            { P::fxRate, 0.2f },
            { P::fxDepth, 0.25f },
            { P::hpf, 250.0f },
            { P::lpf, 14000.0f } } },

        { "Rising Fifths",
          "Shimmer",
          { { kParameter_GlobalMix, 0.3125f },
            { P::decay, 0.75f },
            { P::pitch, 7.0f },
            { P::fxRate, 0.3f },
            { P::fxDepth, 0.125f },
            { P::hpf, 300.0f } } },

        { "Empty Hangar",
          "Aircraft Hangar",
          { { kParameter_GlobalMix, 0.3125f },
            { P::size, 0.625f },
            { P::predelay, 30.0f },
            { P::hpf, 80.0f },
            { P::lpf, 10000.0f } } },

        { "Distant Canyon",
          "Canyon",
          { { kParameter_GlobalMix, 0.25f },
            { P::predelay, 80.0f },
            { P::damping, -0.25f },
            { P::hpf, 200.0f },
            { P::lpf, 7000.0f } } },

        { "Steel Cabin",
          "Elevator",
          { { kParameter_GlobalMix, 0.25f },
            { P::hpf, 100.0f },
            { P::eqGain2, -2.0f } } },

        { "Punchy Gate",
          "Gated",
          { { kParameter_GlobalMix, 0.4375f },
            { P::size, 0.375f },
            { P::distortion, 0.0625f },
            { P::hpf, 150.0f },
            { P::eqGain3, 2.0f } } },

        { "Warm Dark Hall",
          "Hall Dark",
          { { kParameter_GlobalMix, 0.3125f },
            { P::predelay, 15.0f },
            { P::damping, -0.25f },
            { P::hpf, 90.0f },
            { P::lpf, 9000.0f } } },

        { "Endless Hall",
          "Hall Long",
          { { kParameter_GlobalMix, 0.375f },
            { P::size, 0.75f },
            { P::predelay, 45.0f },
            { P::fxMode, 1.0f },
            { P::fxRate, 0.15f },
            { P::fxDepth, 0.0625f },
            { P::hpf, 100.0f } } },

        { "Vocal Hall",
          "Hall Short",
          { { kParameter_GlobalMix, 0.25f },
            { P::predelay, 30.0f },
            { P::hpf, 200.0f },
            { P::lpf, 11000.0f },
            { P::eqFrequency2, 400.0f },
            { P::eqGain2, -2.0f } } },

        { "Reverse Swell",
          "Inverse",
          { { kParameter_GlobalMix, 0.4375f },
            { P::hpf, 150.0f } } },

        { "Worn Cassette",
          "Lofi",
          { { kParameter_GlobalMix, 0.5f },
            { P::inputGain, 3.0f },
            { P::fxPreReverb, 1.0f },
            { P::fxMode, 1.0f },
            { P::fxRate, 0.8f },
            { P::fxDepth, 0.125f },
            { P::distortion, 0.125f },
            { P::hpf, 250.0f },
            { P::lpf, 5000.0f },
            { P::outputGain, -3.0f } } },

        { "Long Silver Plate",
          "Plate Long",
          { { kParameter_GlobalMix, 0.3125f },
            { P::predelay, 10.0f },
            { P::hpf, 150.0f },
            { P::lpf, 14000.0f } } },

        { "Broad Plate",
          "Plate Large",
          { { kParameter_GlobalMix, 0.3125f },
            { P::size, 0.625f },
            { P::predelay, 20.0f },
            { P::hpf, 120.0f } } },

        { "Bright Vocal Plate",
          "Plate Medium 1",
          { { kParameter_GlobalMix, 0.25f },
            { P::predelay, 35.0f },
            { P::hpf, 250.0f },
            { P::eqFrequency3, 6000.0f },
            { P::eqGain3, 2.0f } } },

        { "Snare Plate",
          "Plate Medium 2",
          { { kParameter_GlobalMix, 0.3125f },
            { P::impulseDecay, 0.625f },
            { P::predelay, 10.0f },
            { P::hpf, 180.0f },
            { P::lpf, 10000.0f } } },

        { "Wooden Room",
          "Room Medium",
          { { kParameter_GlobalMix, 0.25f },
            { P::damping, -0.125f },
            { P::hpf, 80.0f } } },

        { "Tight Booth",
          "Room Small",
          { { kParameter_GlobalMix, 0.25f },
            { P::size, 0.375f },
            { P::widthAmount, 0.5f } } },

        { "Phasing Shadows",
          "Shadow",
          { { kParameter_GlobalMix, 0.375f },
            { P::predelay, 60.0f },
            { P::fxMode, 3.0f },
            { P::fxRate, 0.12f },
            { P::fxDepth, 0.125f },
            { P::lpf, 8000.0f } } },

        { "Rattling Tin",
          "Sheet Metal",
          { { kParameter_GlobalMix, 0.3125f },
            { P::distortion, 0.0625f },
            { P::hpf, 300.0f },
            { P::lpf, 9000.0f } } },

        { "Drifting Bloom",
          "Nuvra",
          { { kParameter_GlobalMix, 0.375f },
            { P::size, 0.625f },
            { P::predelay, 25.0f },
            { P::fxMode, 1.0f },
            { P::fxRate, 0.25f },
            { P::fxDepth, 0.0625f },
            { P::hpf, 100.0f } } },

        { "Twangy Spring",
          "Spring 1",
          { { kParameter_GlobalMix, 0.3125f },
            { P::hpf, 150.0f },
            { P::lpf, 7000.0f } } },

        { "Loose Spring Tank",
          "Spring 2",
          { { kParameter_GlobalMix, 0.375f },
            { P::fxMode, 2.0f },
            { P::fxRate, 0.5f },
            { P::fxDepth, 0.0625f },
            { P::hpf, 200.0f } } },
    };

    // Callers get a reference to the one static table, valid until the program ends. The writer
    // walks it in this order, and WritePresets prints its size as the number of files written. As
    // examples of the sixteenths, a mix of 0.3125 is 5/16 and 0.4375 is 7/16.
    return presets;
}

} // namespace halcyra::presets
