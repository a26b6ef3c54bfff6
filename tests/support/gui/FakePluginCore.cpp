/*
 * Gives the test core a fixed product identity and points its preset manager at either the
 * built-in fake or one the test supplies.
 */
#include "FakePluginCore.h"

namespace halcyra::test
{

juce::String FakePreferenceManager::getPreference (juce::String key, juce::String defaultValue)
{
    const auto found = values.find (key);
    // A key that was never set gives back the caller's default, and reading stores nothing.
    return found != values.end() ? found->second : defaultValue;
}

ProductInfo FakePluginCore::makeProductInfo()
{
    ProductInfo info;
    info.companyName = "Halcyra";
    info.productName = "Nuvra";
    info.presetExtension = "hlx";
    info.defaultPresetName = "Clean Hall";
    info.setVersion ("1.0.1");
    return info;
}

FakePluginCore::FakePluginCore()
    : productInfo (makeProductInfo()),
      presetManager (&fakePresets)
{
}

// Only the pointer is kept, so the test's manager must outlive the core.
FakePluginCore::FakePluginCore (IPresetManager& presetManagerToUse)
    : productInfo (makeProductInfo()),
      presetManager (&presetManagerToUse)
{
}

} // namespace halcyra::test
