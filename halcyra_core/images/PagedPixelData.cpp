/*
 * Keeps a software image's pixels in a private anonymous mapping, with the same strides as JUCE's
 * own software images, so JUCE draws into it and reads it like any other. initialiseBitmapData
 * hands out pointers straight into the mapping. createLowLevelContext and clone go through JUCE's
 * software types. The destructor gives the pages back through the shared releaser when one is
 * held, or unmaps them on the calling thread.
 */
#include "PagedPixelData.h"

#include <sys/mman.h>

#include <cstring>

namespace halcyra
{

namespace
{

// Bytes per pixel are 3 for RGB, 4 for ARGB and 1 for any other format; with RGB and width 5 the
// constructor's line stride is (15 + 3) & ~3 = 16.
int pixelStrideOf (juce::Image::PixelFormat format)
{
    return format == juce::Image::RGB ? 3 : format == juce::Image::ARGB ? 4 : 1;
}

} // namespace

// The strides of JUCE's own software images: lines aligned to four bytes.
PagedPixelData::PagedPixelData (juce::Image::PixelFormat format, int w, int h, std::shared_ptr<PageReleaser> releaserToUse)
    : juce::ImagePixelData (format, w, h),
      pixelStride (pixelStrideOf (format)),
      lineStride ((pixelStride * juce::jmax (1, w) + 3) & ~3),
      bytes (static_cast<size_t> (lineStride) * static_cast<size_t> (juce::jmax (1, h))),
      releaser (std::move (releaserToUse))
{
    // Anonymous pages come zeroed.
    if (auto* mapped = mmap (nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0); mapped != MAP_FAILED)
        pixels = static_cast<juce::uint8*> (mapped);
}

PagedPixelData::~PagedPixelData()
{
    // No pages were mapped, so there is nothing to give back.
    if (pixels == nullptr)
        return;

    if (releaser != nullptr)
        releaser->release (pixels, bytes);
    else
        munmap (pixels, bytes);
}

std::unique_ptr<juce::LowLevelGraphicsContext> PagedPixelData::createLowLevelContext()
{
    // Drawing will change the pixels, so listeners are told before the context is handed out.
    sendDataChangeMessage();
    return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (*this));
}

juce::ImagePixelData::Ptr PagedPixelData::clone()
{
    auto copy = juce::SoftwareImageType().create (pixelFormat, width, height, false);
    juce::Image::BitmapData destination (juce::Image (copy), juce::Image::BitmapData::writeOnly);

    // Copied line by line, because the copy keeps its own line stride and only pixelStride * width
    // bytes of each line here hold pixels.
    for (int y = 0; y < height; ++y)
        std::memcpy (destination.getLinePointer (y), pixels + static_cast<size_t> (y) * static_cast<size_t> (lineStride),
                     static_cast<size_t> (pixelStride * width));

    return copy;
}

std::unique_ptr<juce::ImageType> PagedPixelData::createType() const
{
    return std::make_unique<juce::SoftwareImageType>();
}

void PagedPixelData::initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y,
                                           juce::Image::BitmapData::ReadWriteMode mode)
{
    // With RGB, width 5 (line stride 16), x 2 and y 1, the offset is 2 * 3 + 1 * 16 = 22, and size
    // is what is left of the mapping from there.
    const auto offset = static_cast<size_t> (x) * static_cast<size_t> (pixelStride) + static_cast<size_t> (y) * static_cast<size_t> (lineStride);
    bitmap.data = pixels + offset;
    bitmap.size = bytes - offset;
    bitmap.pixelFormat = pixelFormat;
    bitmap.lineStride = lineStride;
    bitmap.pixelStride = pixelStride;

    if (mode != juce::Image::BitmapData::readOnly)
        sendDataChangeMessage();
}

} // namespace halcyra
