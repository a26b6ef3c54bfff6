#pragma once

#include "editor/IPlatformActions.h"

#include <vector>

namespace halcyra::test
{

/** Records what an editor asks of the desktop instead of starting a file
    browser or a web browser, and gives the maker's address it was made
    with (none by default). */
class FakePlatformActions : public IPlatformActions
{
public:
    explicit FakePlatformActions (juce::String makerUrlToGive = {});

    void revealFile (const juce::File& file) override;
    void openUrl (const juce::String& address) override;
    juce::String getMakerUrl() const override { return makerUrl; }

    juce::String makerUrl;
    std::vector<juce::File> revealedFiles;
    std::vector<juce::String> openedUrls;
};

} // namespace halcyra::test
