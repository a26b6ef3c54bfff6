#pragma once

#include <juce_graphics/juce_graphics.h>

namespace halcyra
{

/** The instance's store of decoded editor images, by integer ID. */
class IImageManager
{
public:
    virtual ~IImageManager() = default;

    virtual bool isHighResolution() = 0;

    /** The stored entry itself: a later setImage of the same ID changes what
        the reference designates. Copy the image out at once. */
    virtual juce::Image& getImage (int id) = 0;

    virtual void setImage (int id, juce::Image image) = 0;

    /** Registers an encoded image (PNG, JPEG, GIF) under the ID, decoded on
        its first request. The data must stay valid as long as the manager. */
    virtual void setImageSource (int id, const void* data, size_t size) = 0;
};

} // namespace halcyra
