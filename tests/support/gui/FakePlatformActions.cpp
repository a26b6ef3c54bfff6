/*
 * Stores each reveal and each address-open request in public vectors, in call order, so tests can
 * inspect what the editor asked for.
 */
#include "FakePlatformActions.h"

namespace halcyra::test
{

FakePlatformActions::FakePlatformActions (juce::String makerUrlToGive)
    : makerUrl (std::move (makerUrlToGive))
{
}

void FakePlatformActions::revealFile (const juce::File& file)
{
    revealedFiles.push_back (file);
}

void FakePlatformActions::openUrl (const juce::String& address)
{
    openedUrls.push_back (address);
}

} // namespace halcyra::test
