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

void ImageManager::setImage (int id, juce::Image image)
{
    // A null image has no pixel data to carry the tag; it is stored untagged.
    if (auto* properties = image.getProperties())
        properties->set (kHighResolutionProperty, highResolution);

    images[id] = std::move (image);
}

juce::Image& ImageManager::getImage (int id)
{
    if (auto entry = images.find (id); entry != images.end())
        return entry->second;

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
