/*
 * Tests the factory presets. The committed .hlx files must name exactly the declared parameter
 * IDs, equal byte for byte what FactoryPresetWriter writes now, and load into a fresh processor
 * with their mode. The set must also cover every reverb mode, and the reset and start-up presets
 * must give the expected values. Files are read as XML and their PARAM values are compared with
 * the processor's raw tree values under a small relative tolerance. Tests that need installed
 * presets first copy the committed files below XDG_DATA_HOME.
 */
#include "TemporaryUserFolders.h"

#include "FactoryPresetWriter.h"
#include "FactoryPresets.h"

#include "common/CoreConstants.h"
#include "NuvraImpulses.h"
#include "NuvraParameters.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

using namespace halcyra;
using halcyra::presets::factoryPresets;

namespace
{

using Values = std::map<juce::String, float>;

const juce::File kCommittedFolder { HALCYRA_FACTORY_PRESET_DIR };

juce::File committedPreset (const juce::String& name)
{
    return kCommittedFolder.getChildFile (name + ".hlx");
}

/** Where the install command puts the factory presets. */
juce::File installedFactoryFolder()
{
    // The environment decides the base folder, so the install location follows the test setup's
    // XDG_DATA_HOME.
    return juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {}))
        .getChildFile ("Audio/Presets/Halcyra/Halcyra Nuvra/Factory");
}

juce::StringArray fileNamesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
        names.add (file.getFileName());
    // Sorted case-sensitively, so two listings can be compared element by element whatever order
    // the folder returns.
    names.sort (false);
    return names;
}

/** The "PARAM" values of a preset file. */
Values valuesInFile (const juce::File& file)
{
    Values values;
    // A file that doesn't parse or lacks the parameter tree gives an empty map, which the later
    // size and set comparisons report.
    if (auto root = juce::parseXML (file))
        if (auto* payload = root->getChildByName (kParameterTreeId))
            for (auto* param : payload->getChildWithTagNameIterator ("PARAM"))
                values[param->getStringAttribute ("id")] = (float) param->getDoubleAttribute ("value");
    return values;
}

Values valuesOf (HalcyraNuvraAudioProcessor& processor)
{
    Values values;
    auto& tree = processor.getCore().getParameterTree();
    // Only ranged parameters are collected, with their raw tree values rather than the normalised
    // values getValue returns.
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values[ranged->getParameterID()] = tree.getRawParameterValue (ranged->getParameterID())->load();
    return values;
}

/** A file's values pass through the parameters' mappings on load, which may
    move them by a rounding step. */
void expectSameValues (const Values& actual, const Values& expected, const juce::String& context)
{
    // A fatal failure here returns from this helper only; the calling test goes on.
    ASSERT_EQ (actual.size(), expected.size()) << context;
    for (const auto& [id, value] : expected)
    {
        const auto found = actual.find (id);
        ASSERT_NE (found, actual.end()) << context << ": " << id;
        // The tolerance grows with the magnitude above 1: it is 0.02 for 2000 and stays 1e-5 for
        // 0.3.
        EXPECT_NEAR (found->second, value, 1.0e-5f * std::max (1.0f, std::abs (value))) << context << ": " << id;
    }
}

int modeOf (HalcyraNuvraAudioProcessor& processor)
{
    // The raw mode value cast to int is used as an index into kNuvraImpulses.
    return (int) processor.getCore().getParameterTree().getRawParameterValue (parameterIdOf (NuvraParameter::mode))->load();
}

class FactoryPresetsTest : public testing::Test
{
protected:
    void SetUp() override { test::TemporaryUserFolders::clearCurrent(); }

    static void installCommittedPresets()
    {
        const auto folder = installedFactoryFolder();
        // A failed ASSERT only leaves this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to stop the test too.
        ASSERT_TRUE (folder.createDirectory().wasOk());
        for (const auto& file : kCommittedFolder.findChildFiles (juce::File::findFiles, false, "*.hlx"))
            ASSERT_TRUE (file.copyFileTo (folder.getChildFile (file.getFileName())));
    }
};

// Saved songs and presets know the parameters by their IDs: every committed
// file, as the plug-in wrote it, names exactly the declared IDs, so a changed
// ID text shows here.
TEST_F (FactoryPresetsTest, CommittedFilesNameExactlyTheDeclaredParameters)
{
    // Four global IDs plus one per Nuvra parameter; the size check proves no two of them collide.
    std::set<juce::String> declared { kParameter_GlobalBypass, kParameter_GlobalMix, kParameter_GlobalMixLock, kParameter_GlobalUISize };
    for (int i = 0; i < kNumNuvraParameters; ++i)
        declared.insert (parameterIdOf (nuvraParameterAt (i)));
    ASSERT_EQ (declared.size(), 4u + kNumNuvraParameters) << "every ID is unique";

    const auto files = kCommittedFolder.findChildFiles (juce::File::findFiles, false, "*.hlx");
    ASSERT_FALSE (files.isEmpty());
    for (const auto& file : files)
    {
        std::set<juce::String> named;
        for (const auto& [id, value] : valuesInFile (file))
            named.insert (id);
        // Set equality catches both a missing ID and an unknown one.
        EXPECT_EQ (named, declared) << file.getFileName();
    }
}

TEST_F (FactoryPresetsTest, CommittedFilesAreWhatTheWriterWritesNow)
{
    const auto written = juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {})).getChildFile ("written");
    {
        presets::FactoryPresetWriter writer;
        const auto result = writer.writeAll (written);
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    }

    // Rewrite the committed folder with halcyra_preset_writer when this fails.
    const auto names = fileNamesIn (written);
    // Equal sorted name lists first, so the byte comparison below visits the same files on both
    // sides.
    ASSERT_EQ (names, fileNamesIn (kCommittedFolder));
    EXPECT_EQ (names.size(), (int) factoryPresets().size());

    for (const auto& name : names)
    {
        juce::MemoryBlock expected, committed;
        ASSERT_TRUE (written.getChildFile (name).loadFileAsData (expected));
        ASSERT_TRUE (kCommittedFolder.getChildFile (name).loadFileAsData (committed));
        // Byte equality, so any change in the writer's output shows here.
        EXPECT_TRUE (expected == committed) << name;
    }
}

TEST_F (FactoryPresetsTest, EveryPresetLoadsIntoAFreshInstanceWithItsMode)
{
    for (const auto& preset : factoryPresets())
    {
        const auto file = committedPreset (preset.name);
        const auto inFile = valuesInFile (file);

        // A new processor per preset, so no value carries over from the previous load.
        HalcyraNuvraAudioProcessor processor;
        auto& presetManager = processor.getCore().getPresetManager();
        presetManager.loadPreset (file);

        // The manager must report this file's path; otherwise the preset counts as not loaded and
        // the value checks are skipped.
        ASSERT_EQ (presetManager.getPresetPath(), file.getFullPathName()) << preset.name << " did not load";
        // Together with the first test's four global IDs, 28 entries ties kNumNuvraParameters to
        // 24.
        EXPECT_EQ (inFile.size(), (size_t) 28) << preset.name;
        expectSameValues (valuesOf (processor), inFile, preset.name);
        EXPECT_EQ (modeOf (processor), kNuvraImpulses.indexOf (preset.mode)) << preset.name;
    }
}

TEST_F (FactoryPresetsTest, TheSetShowsEveryReverbMode)
{
    std::set<juce::String> modes, names;
    for (const auto& preset : factoryPresets())
    {
        EXPECT_TRUE (kNuvraImpulses.contains (preset.mode)) << preset.name;
        modes.insert (preset.mode);
        // insert returns false as its second member on a repeat, which flags a duplicate preset
        // name.
        EXPECT_TRUE (names.insert (preset.name).second) << preset.name << " twice";
    }

    // Every mode is a known impulse and the distinct count equals the impulse count, so each
    // impulse has at least one preset.
    EXPECT_EQ (modes.size(), (size_t) kNuvraImpulses.size());
}

TEST_F (FactoryPresetsTest, FactoryResetSetsEveryParameterToItsDefault)
{
    ASSERT_NO_FATAL_FAILURE (installCommittedPresets());

    HalcyraNuvraAudioProcessor processor;
    // These three are left as they are; they start at their defaults, so the checks below still
    // expect the defaults for them.
    const std::set<juce::String> keptByPresets { kParameter_GlobalBypass, kParameter_GlobalMixLock, kParameter_GlobalUISize };

    for (auto* parameter : processor.getParameters())
        if (! keptByPresets.count (dynamic_cast<juce::RangedAudioParameter&> (*parameter).getParameterID()))
            parameter->setValueNotifyingHost (parameter->getDefaultValue() < 0.5f ? 1.0f : 0.0f);

    processor.getCore().getPresetManager().loadResetPreset();

    const auto inFile = valuesInFile (committedPreset ("Factory Reset"));
    const auto loaded = valuesOf (processor);
    for (auto* parameter : processor.getParameters())
    {
        auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*parameter);
        const auto id = ranged.getParameterID();
        // The normalised default converted to the plain value that the tree and the file hold.
        const float plainDefault = ranged.convertFrom0to1 (ranged.getDefaultValue());

        EXPECT_NEAR (parameter->getValue(), parameter->getDefaultValue(), 1.0e-6f) << id;
        EXPECT_NEAR (loaded.at (id), plainDefault, 1.0e-5f * std::max (1.0f, std::abs (plainDefault))) << id;
        // Also the globals that a preset never applies.
        ASSERT_EQ (inFile.count (id), (size_t) 1) << id;
        EXPECT_NEAR (inFile.at (id), plainDefault, 1.0e-5f * std::max (1.0f, std::abs (plainDefault))) << id;
    }
}

TEST_F (FactoryPresetsTest, AFreshInstanceStartsWithCleanHall)
{
    ASSERT_NO_FATAL_FAILURE (installCommittedPresets());

    HalcyraNuvraAudioProcessor processor;

    // The presets are installed before the processor is made, so a fresh instance can select this
    // one.
    EXPECT_EQ (processor.getCore().getPresetManager().getPresetName(), "Clean Hall");
    const auto values = valuesOf (processor);
    expectSameValues (values, valuesInFile (committedPreset ("Clean Hall")), "Clean Hall");

    // What the default preset is made to be: a clean hall, mixed in moderately.
    EXPECT_TRUE (kNuvraImpulses[modeOf (processor)].startsWith ("Hall")) << kNuvraImpulses[modeOf (processor)];
    // Exactly zero, not near: the start-up preset has no distortion and no effect depth, and its
    // mix lies from 0.25 to 0.4 inclusive.
    EXPECT_EQ (values.at (parameterIdOf (NuvraParameter::distortion)), 0.0f);
    EXPECT_EQ (values.at (parameterIdOf (NuvraParameter::fxDepth)), 0.0f);
    EXPECT_GE (values.at (kParameter_GlobalMix), 0.25f);
    EXPECT_LE (values.at (kParameter_GlobalMix), 0.4f);
}

} // namespace
