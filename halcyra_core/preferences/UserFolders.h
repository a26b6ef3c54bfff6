#pragma once

#include "common/ProductInfo.h"

#include <juce_core/juce_core.h>

namespace halcyra
{

/** Where the plug-in keeps per-user and machine-wide files on Linux, following
    the XDG base-directory rules. An unset, empty or relative XDG variable
    counts as unset. */
namespace UserFolders
{
    /** $XDG_CONFIG_HOME, else ~/.config */
    juce::File configHome();

    /** $XDG_DATA_HOME, else ~/.local/share */
    juce::File dataHome();

    /** configHome/<company>/<full product name>/<full product name>.settings */
    juce::File userSettingsFile (const ProductInfo& productInfo);

    /** /etc/xdg/<company>/<full product name>/<full product name>.settings,
        read as a fallback and never written. */
    juce::File machineSettingsFile (const ProductInfo& productInfo);

    /** dataHome/Audio/Presets/<company>/<full product name> */
    juce::File presetRoot (const ProductInfo& productInfo);

    /** Where per-user application files such as the manual are installed:
        dataHome. (JUCE's globalApplicationsDirectory is the system-wide
        program prefix on Linux, which neither the plug-in nor its installer
        writes.) */
    juce::File applicationsFolder();

    /** applicationsFolder/<company>/<full product name>/<full product name> Manual.pdf */
    juce::File manualFile (const ProductInfo& productInfo);
} // namespace UserFolders

} // namespace halcyra
