// Writes pictures of the product's editor as PNG files, for review:
//
//     halcyra_editor_snapshots <folder>            the review set
//     halcyra_editor_snapshots --readme <file>     the README's picture only
//
// Each picture comes from a fresh processor whose editor window is drawn
// into an image; no display is needed, and none is used, so the pictures are
// the same with or without one.

#include "EditorSnapshotSet.h"

#include "ScopedNoDisplay.h"
#include "TemporaryUserFolders.h"
#include "NuvraParameters.h"
#include "common/CoreConstants.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <exception>
#include <iostream>

namespace
{

using halcyra::snapshots::EditorSnapshot;
using halcyra::snapshots::EditorSnapshotSession;
using halcyra::NuvraParameter;

juce::File fileFromArgument (const char* argument)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argument));
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();

    juce::FileOutputStream stream (file);

    if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
        return false;

    stream.flush();
    return stream.getStatus().wasOk();
}

bool write (const EditorSnapshot& picture, const juce::File& file)
{
    EditorSnapshotSession session;
    session.setParameter (halcyra::kParameter_GlobalUISize, static_cast<float> (picture.uiSize));
    session.setParameter (parameterIdOf (NuvraParameter::mode), static_cast<float> (picture.mode));

    if (picture.beforeOpening)
        picture.beforeOpening (session);

    auto& window = session.open();

    if (picture.afterOpening)
        picture.afterOpening (window.getMainView());

    const auto image = session.snapshot();

    if (! writePng (image, file))
    {
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
        return false;
    }

    std::cout << file.getFullPathName() << " (" << image.getWidth() << " x " << image.getHeight() << ")\n";
    return true;
}

int usage (const char* program)
{
    std::cerr << "usage: " << program << " <output folder>\n"
              << "       " << program << " --readme <output file>\n";
    return 2;
}

} // namespace

int main (int argc, char** argv)
{
    juce::File folder, readmeFile;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (juce::String::fromUTF8 (argv[i]));

        if (argument == "--readme" && i + 1 < argc && readmeFile == juce::File())
            readmeFile = fileFromArgument (argv[++i]);
        else if (! argument.startsWith ("-") && folder == juce::File())
            folder = fileFromArgument (argv[i]);
        else
            return usage (argv[0]);
    }

    // One or the other: the README's picture is written on its own.
    if ((folder == juce::File()) == (readmeFile == juce::File()))
        return usage (argv[0]);

    // The processor reads settings and a default preset from the user's
    // folders, and the editor writes the UI size there: private, empty
    // ones, never the real ones.
    halcyra::test::TemporaryUserFolders userFolders;
    halcyra::test::ScopedNoDisplay noDisplay;
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    try
    {
        if (readmeFile != juce::File())
            return write (halcyra::snapshots::readmeSnapshot(), readmeFile) ? 0 : 1;

        const auto set = halcyra::snapshots::editorSnapshotSet();

        for (const auto& picture : set)
            if (! write (picture, folder.getChildFile (picture.fileName)))
                return 1;

        std::cout << "Wrote " << set.size() << " pictures into " << folder.getFullPathName() << "\n";
        return 0;
    }
    catch (const std::exception& e)
    {
        std::cerr << e.what() << "\n";
        return 1;
    }
}
