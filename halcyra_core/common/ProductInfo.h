#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace halcyra
{

/** The product's identity: names, version and preset file naming. */
struct ProductInfo
{
    juce::String companyName;
    juce::String productName;
    juce::String versionString;
    juce::String presetExtension;
    juce::String defaultPresetName;
    int32_t versionMajor = 0;
    int32_t versionMinor = 0;
    int32_t versionPatch = 0;

    /** Company and product, separated by one blank. */
    juce::String fullProductName() const { return companyName + " " + productName; }

    /** Sets versionString and derives the three numbers from it: the text is
        split at every '.', each of the first three tokens read as C atoi reads
        it; a missing token gives 0. */
    void setVersion (const juce::String& version);
};

} // namespace halcyra
