#include "ImageManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <atomic>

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

/** One requestImages call: told by the decoder's threads as each decode ends,
    it hands all of them to the manager on the message thread. It holds its
    decodes, so that none is dropped before it is delivered. */
class ImageManager::Request : public ImageDecoder::Listener,
                              public std::enable_shared_from_this<Request>
{
public:
    struct Entry
    {
        int id;
        Source source;
        std::shared_ptr<ImageDecoder::Decode> decode;
    };

    Request (ImageManager& managerToUse, std::vector<int> idsToShow, std::function<void()> reactionToCall)
        : manager (managerToUse), ids (std::move (idsToShow)), reaction (std::move (reactionToCall))
    {
    }

    void start (std::vector<Entry> toDecode)
    {
        entries = std::move (toDecode);

        for (auto& entry : entries)
        {
            // Counted before the decode can end on a worker, and taken back
            // when it had ended already.
            remaining.fetch_add (1);
            bool told = false;
            entry.decode = manager.decoder->decodeOnWorker (entry.source.data, entry.source.size, shared_from_this(), told);

            if (! told)
                remaining.fetch_sub (1);
        }

        // The count started at one, so that no decode ending meanwhile could
        // deliver before every one was counted.
        finishedOne();
    }

    void decodeFinished() override { finishedOne(); }

    void finishNow()
    {
        // First what no worker has started, then wait for the workers.
        for (auto& entry : entries)
            manager.decoder->decodeIfQueued (*entry.decode);

        for (auto& entry : entries)
            manager.decoder->finish (*entry.decode);

        deliver();
    }

    void cancel()
    {
        reaction = nullptr;
        entries.clear();
    }

private:
    void finishedOne()
    {
        if (remaining.fetch_sub (1) != 1)
            return;

        juce::MessageManager::callAsync ([weak = weak_from_this()]
        {
            if (auto request = weak.lock())
                request->deliver();
        });
    }

    // Message thread; once only, and never after a cancel.
    void deliver()
    {
        if (reaction == nullptr)
            return;

        const auto toCall = std::move (reaction);
        reaction = nullptr;

        const auto keptFrom = manager.requestClock + 1;

        // The images already stored count as shown now, as the new ones do:
        // the budget drops older ones first.
        for (const int id : ids)
            if (auto use = manager.decodedUses.find (id); use != manager.decodedUses.end())
                use->second.lastRequest = ++manager.requestClock;

        for (auto& entry : entries)
        {
            jassert (entry.decode->isDone());

            // Another source registered meanwhile, or decoded by a request of
            // its own: what is stored stays.
            const auto source = manager.sources.find (entry.id);

            if (source != manager.sources.end() && source->second == entry.source && manager.images.count (entry.id) == 0)
                manager.take (entry.id, std::move (entry.decode));
        }

        entries.clear();
        manager.dropLeastRecentBeyondBudget (keptFrom);
        toCall();
    }

    ImageManager& manager;
    const std::vector<int> ids;
    std::function<void()> reaction;
    std::vector<Entry> entries;
    std::atomic<int> remaining { 1 };
};

/** What requestImages hands out: the request, cancelled when this goes. */
class ImageManager::RequestHandle : public IImageManager::PendingImages
{
public:
    RequestHandle (ImageManager& managerToUse, std::shared_ptr<Request> requestToHold)
        : manager (managerToUse), request (std::move (requestToHold))
    {
        ++manager.numPendingRequests;
    }

    ~RequestHandle() override
    {
        request->cancel();
        --manager.numPendingRequests;
    }

    void finishNow() override
    {
        // The reaction may let go of this handle: the request stays until
        // it has returned.
        const auto keep = request;
        keep->finishNow();
    }

private:
    ImageManager& manager;
    std::shared_ptr<Request> request;

    JUCE_DECLARE_NON_COPYABLE (RequestHandle)
};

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

ImageManager::~ImageManager()
{
    // A request that outlived its manager would deliver into freed memory.
    jassert (numPendingRequests == 0);

    dropAllDecoded();

    // The data may go with the manager: no worker may still read it.
    for (const auto& [id, source] : sources)
        decoder->finishAnyDecodeOf (source.data, source.size);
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

juce::Image& ImageManager::take (int id, std::shared_ptr<ImageDecoder::Decode> decode)
{
    auto image = decode->getImage();
    ++numDecodes;
    tag (image);

    const auto bytes = pixelBytes (image);
    forgetDecoded (id);
    decodedUses[id] = { ++requestClock, bytes, std::move (decode) };
    decodedBytes += bytes;
    return images[id] = std::move (image);
}

void ImageManager::forgetDecoded (int id)
{
    if (auto use = decodedUses.find (id); use != decodedUses.end())
    {
        decodedBytes -= use->second.bytes;
        decodedUses.erase (use);
    }
}

void ImageManager::dropLeastRecentBeyondBudget (uint64_t keptFrom)
{
    while (decodedBytes > decodedBudgetBytes)
    {
        auto oldest = decodedUses.end();

        for (auto use = decodedUses.begin(); use != decodedUses.end(); ++use)
            if (use->second.lastRequest < keptFrom && (oldest == decodedUses.end() || use->second.lastRequest < oldest->second.lastRequest))
                oldest = use;

        if (oldest == decodedUses.end())
            break;

        // The pixels go with the last holder: a control, another manager
        // or a request may still hold them.
        images.erase (oldest->first);
        forgetDecoded (oldest->first);
    }
}

void ImageManager::dropAllDecoded()
{
    for (const auto& [id, use] : decodedUses)
        images.erase (id);

    decodedUses.clear();
    decodedBytes = 0;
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
        // Another manager's decode of the same data, or one a worker is on,
        // is taken over rather than decoded again.
        auto decode = decoder->decodeHere (source->second.data, source->second.size);
        const auto keptFrom = requestClock + 1;
        auto& stored = take (id, std::move (decode));

        // Dropping other entries leaves this one where it is.
        dropLeastRecentBeyondBudget (keptFrom);
        return stored;
    }

    static juce::Image unknownImage;
    unknownImage = juce::Image();
    return unknownImage;
}

bool ImageManager::areReady (const std::vector<int>& ids)
{
    for (const int id : ids)
    {
        if (images.count (id) != 0)
            continue;

        if (auto source = sources.find (id); source != sources.end() && decoder->findDone (source->second.data, source->second.size) == nullptr)
            return false;
    }

    return true;
}

std::unique_ptr<IImageManager::PendingImages> ImageManager::requestImages (const std::vector<int>& ids, std::function<void()> onReady)
{
    std::vector<Request::Entry> toDecode;

    for (const int id : ids)
        if (auto source = sources.find (id); source != sources.end() && images.count (id) == 0)
            toDecode.push_back ({ id, source->second, nullptr });

    // The largest first: with a worker each, the longest decodes start at
    // once and the small ones fill in around them.
    std::stable_sort (toDecode.begin(), toDecode.end(),
                      [] (const Request::Entry& a, const Request::Entry& b) { return a.source.size > b.source.size; });

    auto request = std::make_shared<Request> (*this, ids, std::move (onReady));
    request->start (std::move (toDecode));
    return std::make_unique<RequestHandle> (*this, std::move (request));
}

void ImageManager::addViewer()
{
    ++numViewers;
}

void ImageManager::removeViewer()
{
    jassert (numViewers > 0);

    // The last view has closed: what it showed goes, unless another
    // instance's view shows it too.
    if (--numViewers == 0)
        dropAllDecoded();
}

bool ImageManager::mainDisplayIsHighResolution()
{
    // A headless machine has no displays at all.
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->scale == 2.0; // only exactly 2x counts

    return false;
}

} // namespace halcyra
