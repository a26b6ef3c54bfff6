/*
 * Builds the factory from a version string and checks the product name, preset extension and
 * default preset, then the five chained modules in order, then the impulse-name table's length and
 * a few fixed positions.
 */
#include "NuvraImpulses.h"
#include "NuvraPlugin_Factory.h"

#include <gtest/gtest.h>

namespace
{

TEST (NuvraPlugin_Factory, BuildsTheProductIdentityAndChain)
{
    halcyra::NuvraPlugin_Factory factory ("1.0.1");

    const auto info = factory.createProductInfo();
    EXPECT_EQ (info.fullProductName(), "Halcyra Nuvra");
    EXPECT_EQ (info.presetExtension, "hlx");
    EXPECT_EQ (info.defaultPresetName, "Clean Hall");

    const auto chain = factory.createSignalChain();
    juce::StringArray ids, names;
    for (const auto& module : chain)
    {
        ids.add (module->getModuleInfo().id);
        names.add (module->getModuleInfo().name);
        // Every module must leave the factory with no parameter values of its own.
        EXPECT_TRUE (module->getModuleInfo().parameterValues.empty());
    }
    EXPECT_EQ (ids, juce::StringArray ({ "Input", "Nuvra", "EQ", "Width", "Output" }));
    EXPECT_EQ (names, ids);
}

TEST (NuvraPlugin_Factory, ReverbModesKeepTheirOrder)
{
    // Adding or removing a name before a checked index shifts that name, so the size check and the
    // index checks fail together.
    ASSERT_EQ (halcyra::kNuvraImpulses.size(), 23);
    EXPECT_EQ (halcyra::kNuvraImpulses[0], "Matrix");
    EXPECT_EQ (halcyra::kNuvraImpulses[1], "Shimmer");
    EXPECT_EQ (halcyra::kNuvraImpulses[12], "Plate Long");
    EXPECT_EQ (halcyra::kNuvraImpulses[13], "Plate Large");
    EXPECT_EQ (halcyra::kNuvraImpulses[22], "Spring 2");
}

} // namespace
