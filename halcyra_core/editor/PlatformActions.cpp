#include "PlatformActions.h"

#ifndef HALCYRA_MAKER_URL
 #error "HALCYRA_MAKER_URL must be defined by the build (an empty text when there is none)"
#endif

namespace halcyra
{

namespace
{
    bool isWebAddress (const juce::String& address)
    {
        return address.startsWith ("http://") || address.startsWith ("https://");
    }
} // namespace

bool PlatformActions::isSafeForLauncher (const juce::String& text)
{
    return ! text.containsAnyOf ("\"\\$`");
}

void PlatformActions::revealFile (const juce::File& file)
{
    // The folder handed to the shell is the file's path or a prefix of it.
    if (file == juce::File() || ! isSafeForLauncher (file.getFullPathName()))
        return;

    launchFileBrowser (file);
}

void PlatformActions::openUrl (const juce::String& address)
{
    if (! isWebAddress (address) || ! isSafeForLauncher (address))
        return;

    // JUCE launches the URL's re-encoded text; check that too.
    const juce::URL url (address);
    if (! isSafeForLauncher (url.toString (true)))
        return;

    launchWebBrowser (url);
}

juce::String PlatformActions::getMakerUrl() const
{
    return HALCYRA_MAKER_URL;
}

void PlatformActions::launchFileBrowser (const juce::File& file)
{
    file.revealToUser();
}

void PlatformActions::launchWebBrowser (const juce::URL& url)
{
    url.launchInDefaultBrowser(); // a browser that cannot start leaves no trace
}

} // namespace halcyra
