// Writes the factory presets into a folder:
//
//     halcyra_preset_writer <folder>
//
// Its output is committed under resources/presets/Factory; a test checks
// that the committed files are still what this writes.

#include "FactoryPresetWriter.h"
#include "FactoryPresets.h"

#include "TemporaryUserFolders.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " <output folder>\n";
        return 2;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));

    // The processor reads settings and a default preset from the user's
    // folders; it must see private, empty ones, never the real ones.
    halcyra::test::TemporaryUserFolders userFolders;
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    const auto result = halcyra::presets::FactoryPresetWriter().writeAll (folder);
    if (result.failed())
    {
        std::cerr << result.getErrorMessage() << "\n";
        return 1;
    }

    std::cout << "Wrote " << halcyra::presets::factoryPresets().size() << " presets into "
              << folder.getFullPathName() << "\n";
    return 0;
}
