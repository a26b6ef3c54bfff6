/*
 * Stores the version text and splits it at dots into major, minor and patch numbers; a token past
 * the end reads as empty, giving 0.
 */
#include "ProductInfo.h"

#include <cstdlib>

namespace halcyra
{

void ProductInfo::setVersion (const juce::String& version)
{
    versionString = version;

    juce::StringArray tokens;
    tokens.addTokens (version, ".", "\"");

    // atoi semantics on purpose: "1.x.3" gives 1, 0, 3.
    auto number = [&tokens] (int index) { return std::atoi (tokens[index].toRawUTF8()); };
    versionMajor = number (0);
    versionMinor = number (1);
    versionPatch = number (2);
}

} // namespace halcyra
