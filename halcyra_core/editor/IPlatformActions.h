#pragma once

#include <juce_core/juce_core.h>

namespace halcyra
{

/** What an editor asks of the desktop: showing a file in the file browser
    and opening a web page. Injected, so that tests can record the requests
    instead of starting programs. Message thread only. */
class IPlatformActions
{
public:
    virtual ~IPlatformActions() = default;

    /** Shows the file's folder in the system's file browser: the folder itself
        when the file is a folder, else the folder holding it when that exists,
        else nothing. */
    virtual void revealFile (const juce::File& file) = 0;

    /** Opens a web address in the default browser. */
    virtual void openUrl (const juce::String& address) = 0;

    /** The maker's home page, or an empty text when none is configured. */
    virtual juce::String getMakerUrl() const = 0;
};

} // namespace halcyra
