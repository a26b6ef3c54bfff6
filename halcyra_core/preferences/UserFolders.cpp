/*
 * Builds the Linux locations for settings, presets and the manual: each per-user path starts from
 * an XDG base folder that xdgFolder picks, the machine-wide settings path starts from /etc/xdg,
 * and below either come the company name and the full product name.
 */
#include "UserFolders.h"

namespace halcyra::UserFolders
{

namespace
{
    juce::File xdgFolder (const char* variable, const char* fallbackBelowHome)
    {
        const auto value = juce::SystemStats::getEnvironmentVariable (variable, {});
        // A relative value such as "cfg" counts as unset, like an empty one, and the folder below
        // home is used instead.
        if (value.isNotEmpty() && juce::File::isAbsolutePath (value))
            return juce::File (value);

        // JUCE expands "~" from HOME.
        return juce::File ("~").getChildFile (fallbackBelowHome);
    }

    juce::String settingsFileName (const ProductInfo& productInfo)
    {
        // The user's file and the machine-wide file share this name and differ only in their base
        // folder.
        return productInfo.fullProductName() + ".settings";
    }
} // namespace

juce::File configHome()
{
    return xdgFolder ("XDG_CONFIG_HOME", ".config");
}

juce::File dataHome()
{
    return xdgFolder ("XDG_DATA_HOME", ".local/share");
}

juce::File userSettingsFile (const ProductInfo& productInfo)
{
    return configHome()
        .getChildFile (productInfo.companyName)
        .getChildFile (productInfo.fullProductName())
        .getChildFile (settingsFileName (productInfo));
}

juce::File machineSettingsFile (const ProductInfo& productInfo)
{
    return juce::File ("/etc/xdg")
        .getChildFile (productInfo.companyName)
        .getChildFile (productInfo.fullProductName())
        .getChildFile (settingsFileName (productInfo));
}

juce::File presetRoot (const ProductInfo& productInfo)
{
    return dataHome()
        .getChildFile ("Audio/Presets")
        .getChildFile (productInfo.companyName)
        .getChildFile (productInfo.fullProductName());
}

juce::File applicationsFolder()
{
    return dataHome();
}

juce::File manualFile (const ProductInfo& productInfo)
{
    return applicationsFolder()
        .getChildFile (productInfo.companyName)
        .getChildFile (productInfo.fullProductName())
        .getChildFile (productInfo.fullProductName() + " Manual.pdf");
}

} // namespace halcyra::UserFolders
