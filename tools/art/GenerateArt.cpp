// Writes the editor's images as PNG files, one per image ID:
//
//     halcyra_art_generator <folder> [id ...]
//
// With no ID it writes all of them. Exit status: 0 done, 1 a file could not
// be written, 2 bad arguments (an unknown ID among them).

#include "EditorArt.h"
#include "Nuvra_EditorGeometry.h"

#include <algorithm>
#include <atomic>
#include <iostream>
#include <thread>
#include <vector>

namespace
{

constexpr int exitWriteFailed = 1;
constexpr int exitBadArguments = 2;

bool parseId (const juce::String& text, int& id)
{
    if (text.isEmpty() || ! text.containsOnly ("0123456789") || text.length() > 4)
        return false;

    id = text.getIntValue();
    return nuvra::geometry::isEditorImageId (id);
}

bool writeImage (const juce::File& folder, int id)
{
    const auto image = nuvra::art::drawEditorImage (id);

    juce::MemoryOutputStream png;
    juce::PNGImageFormat format;

    if (image.isNull() || ! format.writeImageToStream (image, png))
        return false;

    return folder.getChildFile (nuvra::art::editorImageFileName (id)).replaceWithData (png.getData(), png.getDataSize());
}

/** Encoding dominates, so each worker draws and writes whole images. */
bool writeImages (const juce::File& folder, const std::vector<int>& ids)
{
    std::atomic<size_t> next { 0 };
    std::atomic<bool> failed { false };

    const auto work = [&]
    {
        for (auto index = next++; index < ids.size(); index = next++)
        {
            if (! writeImage (folder, ids[index]))
            {
                std::cerr << "halcyra_art_generator: cannot write image " << ids[index] << '\n';
                failed = true;
            }
        }
    };

    const auto workerCount = std::clamp<size_t> (std::thread::hardware_concurrency(), 1, ids.size());
    std::vector<std::thread> workers;

    for (size_t i = 1; i < workerCount; ++i)
        workers.emplace_back (work);

    work();

    for (auto& worker : workers)
        worker.join();

    return ! failed;
}

} // namespace

int main (int argc, char* argv[])
{
    if (argc < 2)
    {
        std::cerr << "usage: halcyra_art_generator <folder> [id ...]\n";
        return exitBadArguments;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    std::vector<int> ids;

    for (int i = 2; i < argc; ++i)
    {
        int id = 0;

        if (! parseId (juce::String::fromUTF8 (argv[i]), id))
        {
            std::cerr << "halcyra_art_generator: no image has the ID \"" << argv[i] << "\"\n";
            return exitBadArguments;
        }

        ids.push_back (id);
    }

    if (ids.empty())
        ids.assign (nuvra::geometry::kEditorImageIds.begin(), nuvra::geometry::kEditorImageIds.end());

    std::sort (ids.begin(), ids.end());
    ids.erase (std::unique (ids.begin(), ids.end()), ids.end());

    if (const auto created = folder.createDirectory(); created.failed())
    {
        std::cerr << "halcyra_art_generator: cannot create " << folder.getFullPathName() << '\n';
        return exitWriteFailed;
    }

    const auto written = writeImages (folder, ids);

    // Drawing created JUCE's typeface cache; release it as JUCE's own
    // shutdown would.
    juce::DeletedAtShutdown::deleteAll();

    return written ? 0 : exitWriteFailed;
}
