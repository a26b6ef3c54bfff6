#include "ImageDecoder.h"

#include "PagedPixelData.h"

#include "common/ResidentPages.h"

#include <png.h>

#if JUCE_LINUX
 #include <pthread.h>
 #include <sched.h>
#endif

#include <csetjmp>
#include <cstring>

namespace halcyra
{

namespace
{

struct MemoryReader
{
    png_const_bytep data;
    size_t size;
    size_t offset;
};

void readFromMemory (png_structp png, png_bytep destination, size_t count)
{
    auto& reader = *static_cast<MemoryReader*> (png_get_io_ptr (png));

    if (count > reader.size - reader.offset)
        png_error (png, "truncated");

    std::memcpy (destination, reader.data + reader.offset, count);
    reader.offset += count;
}

[[noreturn]] void stopReading (png_structp png, png_const_charp)
{
    png_longjmp (png, 1);
}

void ignoreWarning (png_structp, png_const_charp) {}

struct PngLayout
{
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool hasAlpha = false;
    int passes = 1;
};

// These two hold plain data only: libpng's errors jump back into them.

bool readLayout (png_structp png, png_infop info, PngLayout& layout)
{
    if (setjmp (png_jmpbuf (png)) != 0)
        return false;

    png_read_info (png, info);

    int bitDepth = 0, colourType = 0;
    png_get_IHDR (png, info, &layout.width, &layout.height, &bitDepth, &colourType, nullptr, nullptr, nullptr);

    // JUCE's own PNG reader: 8-bit RGB, with alpha where the file has any
    // (an alpha channel or a transparent colour).
    if (bitDepth == 16)
        png_set_strip_16 (png);

    if (colourType == PNG_COLOR_TYPE_PALETTE || bitDepth < 8)
        png_set_expand (png);

    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb (png);

    layout.hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid (png, info, PNG_INFO_tRNS) != 0;

    if (png_get_valid (png, info, PNG_INFO_tRNS) != 0)
        png_set_expand (png);

    if (layout.hasAlpha)
        png_set_add_alpha (png, 0xff, PNG_FILLER_AFTER);

    layout.passes = png_set_interlace_handling (png);
    png_read_update_info (png, info);
    return true;
}

bool readLines (png_structp png, png_infop info, juce::uint8* firstLine, int lineStride, const PngLayout& layout,
                const WorkerThreads* stopping)
{
    if (setjmp (png_jmpbuf (png)) != 0)
        return false;

    for (int pass = 0; pass < layout.passes; ++pass)
    {
        for (png_uint_32 y = 0; y < layout.height; ++y)
        {
            // Between two lines libpng holds nothing but its own read
            // struct, which the caller destroys: the decode can end here.
            if (stopping != nullptr && stopping->shouldStop())
                return false;

            png_read_row (png, firstLine + static_cast<size_t> (y) * static_cast<size_t> (lineStride), nullptr);
        }
    }

    png_read_end (png, info);
    return true;
}

/** RGBA or RGB, as read, into JUCE's pixels in place: premultiplied where
    there is alpha, exactly as JUCE's own reader converts them. */
void convertToJucePixels (const juce::Image::BitmapData& lines, bool hasAlpha)
{
    for (int y = 0; y < lines.height; ++y)
    {
        auto* pixel = lines.getLinePointer (y);

        for (int x = 0; x < lines.width; ++x, pixel += lines.pixelStride)
        {
            const auto r = pixel[0], g = pixel[1], b = pixel[2];

            if (hasAlpha)
            {
                auto* argb = reinterpret_cast<juce::PixelARGB*> (pixel);
                argb->setARGB (pixel[3], r, g, b);
                argb->premultiply();
            }
            else
            {
                reinterpret_cast<juce::PixelRGB*> (pixel)->setARGB (0, r, g, b);
            }
        }
    }
}

/** The workers take the processor on the same terms as the host's threads,
    so that whatever they hold when the system preempts them (the decoder's
    lock, the allocator's, the process's memory map while they map or fault
    in pixel pages) is let go as soon as any other thread's would be: at a
    lower share, on a busy machine, the message thread waited for them as
    long as they waited for a core. As batch threads they never preempt a
    thread when they wake: the message thread keeps the core it has. */
void prepareWorkerThread()
{
   #if JUCE_LINUX
    sched_param parameters {};
    pthread_setschedparam (pthread_self(), SCHED_BATCH, &parameters);
   #endif
}

bool isPng (const void* data, size_t size)
{
    return size >= 8 && png_sig_cmp (static_cast<png_const_bytep> (data), 0, 8) == 0;
}

/** Decodes a PNG straight into pages of its own, with no copy of the image
    on the heap on the way; null for data that does not decode, or when the
    workers are told to stop before the last line. */
juce::Image decodePng (const void* data, size_t size, const WorkerThreads* stopping, const std::shared_ptr<PageReleaser>& releaser)
{
    MemoryReader reader { static_cast<png_const_bytep> (data), size, 0 };

    auto* png = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, stopReading, ignoreWarning);

    if (png == nullptr)
        return {};

    auto* info = png_create_info_struct (png);
    juce::Image image;
    PngLayout layout;

    if (info != nullptr)
    {
        png_set_read_fn (png, &reader, readFromMemory);

        if (readLayout (png, info, layout) && layout.width > 0 && layout.height > 0)
        {
            const auto format = layout.hasAlpha ? juce::Image::ARGB : juce::Image::RGB;
            juce::ImagePixelData::Ptr pixels (new PagedPixelData (format, static_cast<int> (layout.width), static_cast<int> (layout.height), releaser));
            juce::Image decoded (pixels);

            if (static_cast<PagedPixelData*> (pixels.get())->isValid())
            {
                const juce::Image::BitmapData lines (decoded, juce::Image::BitmapData::writeOnly);

                if (readLines (png, info, lines.data, lines.lineStride, layout, stopping))
                {
                    convertToJucePixels (lines, layout.hasAlpha);
                    decoded.getProperties()->set ("originalImageHadAlpha", layout.hasAlpha);
                    image = decoded;
                }
            }
        }
    }

    png_destroy_read_struct (&png, info != nullptr ? &info : nullptr, nullptr);
    return image;
}

} // namespace

ImageDecoder::ImageDecoder() : pageReleaser (std::make_shared<PageReleaser>()) {}

ImageDecoder::~ImageDecoder()
{
    if (workers != nullptr)
        workers->stop();
}

int ImageDecoder::getNumWorkers()
{
    // Enough for the largest images of an editor to decode side by side;
    // more would only compete with the host's own threads.
    return juce::jlimit (2, 4, juce::SystemStats::getNumCpus() - 1);
}

std::shared_ptr<ImageDecoder::Decode> ImageDecoder::findOrAdd (const Key& key, bool& added)
{
    added = false;

    if (auto known = decodes.find (key); known != decodes.end())
        if (auto decode = known->second.lock())
            return decode;

    for (auto entry = decodes.begin(); entry != decodes.end();)
        entry = entry->second.expired() ? decodes.erase (entry) : std::next (entry);

    auto decode = std::make_shared<Decode> (key.first, key.second);
    decodes[key] = decode;
    added = true;
    return decode;
}

std::shared_ptr<ImageDecoder::Decode> ImageDecoder::decodeOnWorker (const void* data, size_t size,
                                                                    const std::shared_ptr<Listener>& listener,
                                                                    bool& toldWhenDone)
{
    std::shared_ptr<Decode> decode;
    bool added = false;

    {
        // Under the lock that finishing takes: the listener is either
        // registered before the decode is done, or not at all.
        std::lock_guard<std::mutex> guard (lock);
        decode = findOrAdd ({ data, size }, added);
        toldWhenDone = listener != nullptr && ! decode->isDone();

        if (toldWhenDone)
            decode->listeners.push_back (listener);

        if (added && workers == nullptr)
            workers = std::make_unique<WorkerThreads> (getNumWorkers(), "Image decoder", prepareWorkerThread);

        if (added)
            ++jobsInFlight;
    }

    // The job holds the decode weakly: once no one waits for it, it is not
    // started at all.
    if (added && ! workers->add ([this, weak = std::weak_ptr<Decode> (decode)] { runOnWorker (weak); }))
    {
        // No thread to run it: decoded here rather than never.
        {
            std::lock_guard<std::mutex> guard (lock);
            --jobsInFlight;
        }

        finish (*decode);
    }

    return decode;
}

std::shared_ptr<ImageDecoder::Decode> ImageDecoder::decodeHere (const void* data, size_t size)
{
    std::shared_ptr<Decode> decode;
    bool added = false;

    {
        std::lock_guard<std::mutex> guard (lock);
        decode = findOrAdd ({ data, size }, added);
    }

    finish (*decode);
    return decode;
}

std::shared_ptr<ImageDecoder::Decode> ImageDecoder::findDone (const void* data, size_t size)
{
    std::lock_guard<std::mutex> guard (lock);

    if (auto known = decodes.find ({ data, size }); known != decodes.end())
        if (auto decode = known->second.lock(); decode != nullptr && decode->isDone())
            return decode;

    return nullptr;
}

bool ImageDecoder::claim (Decode& decode)
{
    int expected = Decode::queued;
    return decode.state.compare_exchange_strong (expected, Decode::claimed);
}

bool ImageDecoder::decodeIfQueued (Decode& decode)
{
    if (! claim (decode))
        return false;

    decodeClaimed (decode);
    return true;
}

void ImageDecoder::finish (Decode& decode)
{
    if (decodeIfQueued (decode))
        return;

    std::unique_lock<std::mutex> guard (lock);
    finished.wait (guard, [&decode] { return decode.isDone(); });
}

void ImageDecoder::finishAnyDecodeOf (const void* data, size_t size)
{
    std::shared_ptr<Decode> decode;

    {
        std::lock_guard<std::mutex> guard (lock);

        if (auto known = decodes.find ({ data, size }); known != decodes.end())
            decode = known->second.lock();
    }

    if (decode != nullptr)
        finish (*decode);
}

void ImageDecoder::runOnWorker (const std::weak_ptr<Decode>& weak)
{
    // A thread that finishes it itself may have claimed it first.
    if (auto decode = weak.lock(); decode != nullptr && claim (*decode))
        decodeClaimed (*decode, workers.get());

    {
        std::lock_guard<std::mutex> guard (lock);
        --jobsInFlight;
    }

    finished.notify_all();
}

void ImageDecoder::waitForWorkers()
{
    {
        std::unique_lock<std::mutex> guard (lock);
        finished.wait (guard, [this] { return jobsInFlight == 0; });
    }

    pageReleaser->waitUntilReleased();
}

void ImageDecoder::decodeClaimed (Decode& decode, const WorkerThreads* stopping)
{
    // Other formats go to JUCE, which decodes software images on any thread.
    auto image = isPng (decode.data, decode.size) ? decodePng (decode.data, decode.size, stopping, pageReleaser)
                                                  : juce::ImageFileFormat::loadFrom (decode.data, decode.size);

    // The encoded file is read once per decode; until the next one its pages
    // would only add to the process's memory.
    releaseResidentPages (decode.data, decode.size);

    std::vector<std::weak_ptr<Listener>> toTell;

    {
        std::lock_guard<std::mutex> guard (lock);
        decode.image = std::move (image);
        decode.state.store (Decode::done, std::memory_order_release);
        toTell.swap (decode.listeners);
    }

    finished.notify_all();

    for (const auto& weak : toTell)
        if (auto listener = weak.lock())
            listener->decodeFinished();
}

} // namespace halcyra
