#pragma once

#include "IPlatformActions.h"

namespace halcyra
{

/** The desktop's own file browser and web browser, through JUCE.

    On Linux JUCE runs both through the system shell inside the host process,
    with the path or address placed unescaped between double quotes. A text
    that the shell would still interpret there (a double quote, backslash,
    dollar sign or backtick) is therefore refused, and so is an address that
    is not a web address: JUCE would run an executable file instead of
    opening it. A refused request does nothing. */
class PlatformActions : public IPlatformActions
{
public:
    void revealFile (const juce::File& file) override;
    void openUrl (const juce::String& address) override;

    /** The address the build was configured with (HALCYRA_MAKER_URL). */
    juce::String getMakerUrl() const override;

    /** True when the text holds none of the characters a shell interprets
        between double quotes. */
    static bool isSafeForLauncher (const juce::String& text);

protected:
    /** The launches themselves, reached only for safe requests. Tests
        replace them so that nothing is started. */
    virtual void launchFileBrowser (const juce::File& file);
    virtual void launchWebBrowser (const juce::URL& url);
};

} // namespace halcyra
