#include "ImageManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace halcyra
{

ImageManager::ImageManager()
    : highResolution (mainDisplayIsHighResolution())
{
}

ImageManager::ImageManager (bool highResolutionToUse)
    : highResolution (highResolutionToUse)
{
}

void ImageManager::tag (juce::Image& image) const
{
    // A null image has no pixel data to carry the tag; it is stored untagged.
    if (auto* properties = image.getProperties())
        properties->set (kHighResolutionProperty, highResolution);
}

void ImageManager::setImage (int id, juce::Image image)
{
    tag (image);
    images[id] = std::move (image);
    sources.erase (id);
}

void ImageManager::setImageSource (int id, const void* data, size_t size)
{
    const Source source { data, size };

    if (auto known = sources.find (id); known != sources.end() && known->second == source)
        return;

    sources[id] = source;
    images.erase (id);
}

size_t ImageManager::getNumImages() const
{
    auto count = images.size();

    for (const auto& [id, source] : sources)
        if (images.count (id) == 0)
            ++count;

    return count;
}

juce::Image& ImageManager::getImage (int id)
{
    if (auto entry = images.find (id); entry != images.end())
        return entry->second;

    if (auto source = sources.find (id); source != sources.end())
    {
        // The cache hands every manager of the process the same image for
        // the same data, so a second editor or instance decodes nothing.
        auto image = juce::ImageCache::getFromMemory (source->second.data, static_cast<int> (source->second.size));
        ++numDecodes;
        tag (image);
        return images[id] = std::move (image);
    }

    static juce::Image unknownImage;
    unknownImage = juce::Image();
    return unknownImage;
}

bool ImageManager::mainDisplayIsHighResolution()
{
    // A headless machine has no displays at all.
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->scale == 2.0; // only exactly 2x counts

    return false;
}

} // namespace halcyra
