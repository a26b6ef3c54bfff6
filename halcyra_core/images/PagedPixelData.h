#pragma once

#include "PageReleaser.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>

namespace halcyra
{

/** A software image's pixels in pages of their own, mapped from the system
    and given back to it when the image goes.

    Decoded film strips are many megabytes each. Allocated from the heap on
    the decoder's worker threads, they would leave their memory in those
    threads' arenas once freed, where the process keeps it; here it leaves
    the process with the last image that shares it, through the page
    releaser when one is given (the thread that drops an image then never
    unmaps it itself). Drawn and read like any software image, with the same
    pixel and line strides. */
class PagedPixelData : public juce::ImagePixelData
{
public:
    /** Pages filled with zeros (transparent black); see isValid. */
    PagedPixelData (juce::Image::PixelFormat, int width, int height, std::shared_ptr<PageReleaser> releaser = nullptr);
    ~PagedPixelData() override;

    /** False when the system gave no pages: the image must not be used. */
    bool isValid() const noexcept { return pixels != nullptr; }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override;
    juce::ImagePixelData::Ptr clone() override;
    std::unique_ptr<juce::ImageType> createType() const override;
    void initialiseBitmapData (juce::Image::BitmapData&, int x, int y, juce::Image::BitmapData::ReadWriteMode) override;

private:
    const int pixelStride;
    const int lineStride;
    const size_t bytes;
    juce::uint8* pixels = nullptr;
    const std::shared_ptr<PageReleaser> releaser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PagedPixelData)
};

} // namespace halcyra
