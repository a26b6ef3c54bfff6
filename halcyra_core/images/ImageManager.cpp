#include "ImageManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace halcyra
{

namespace
{

size_t pixelBytes (const juce::Image& image)
{
    const size_t bytesPerPixel = image.isARGB() ? 4 : image.isRGB() ? 3 : 1;
    return static_cast<size_t> (image.getWidth()) * static_cast<size_t> (image.getHeight()) * bytesPerPixel;
}

} // namespace

ImageManager::ImageManager()
    : highResolution (mainDisplayIsHighResolution()),
      decodedBudgetBytes (kDefaultDecodedBudgetBytes)
{
}

ImageManager::ImageManager (bool highResolutionToUse, size_t decodedBudgetBytesToUse)
    : highResolution (highResolutionToUse),
      decodedBudgetBytes (decodedBudgetBytesToUse)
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
    forgetDecoded (id);
    images[id] = std::move (image);
    sources.erase (id);
}

void ImageManager::setImageSource (int id, const void* data, size_t size)
{
    const Source source { data, size };

    if (auto known = sources.find (id); known != sources.end() && known->second == source)
        return;

    sources[id] = source;
    forgetDecoded (id);
    images.erase (id);
}

void ImageManager::forgetDecoded (int id)
{
    if (auto use = decodedUses.find (id); use != decodedUses.end())
    {
        decodedBytes -= use->second.bytes;
        decodedUses.erase (use);
    }
}

void ImageManager::dropLeastRecentBeyondBudget (int keptId)
{
    bool dropped = false;

    while (decodedBytes > decodedBudgetBytes)
    {
        auto oldest = decodedUses.end();

        for (auto use = decodedUses.begin(); use != decodedUses.end(); ++use)
            if (use->first != keptId && (oldest == decodedUses.end() || use->second.lastRequest < oldest->second.lastRequest))
                oldest = use;

        if (oldest == decodedUses.end())
            break;

        images.erase (oldest->first);
        forgetDecoded (oldest->first);
        dropped = true;
    }

    // The cache would keep the dropped pixels for its own timeout; images
    // that a control or another manager still holds stay.
    if (dropped)
        juce::ImageCache::releaseUnusedImages();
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
    {
        if (auto use = decodedUses.find (id); use != decodedUses.end())
            use->second.lastRequest = ++requestClock;

        return entry->second;
    }

    if (auto source = sources.find (id); source != sources.end())
    {
        // The cache hands every manager of the process the same image for
        // the same data, so a second editor or instance decodes nothing.
        auto image = juce::ImageCache::getFromMemory (source->second.data, static_cast<int> (source->second.size));
        ++numDecodes;
        tag (image);

        const auto bytes = pixelBytes (image);
        decodedUses[id] = { ++requestClock, bytes };
        decodedBytes += bytes;
        auto& stored = images[id] = std::move (image);

        // Dropping other entries leaves this one where it is.
        dropLeastRecentBeyondBudget (id);
        return stored;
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
