#pragma once

#include "IImageManager.h"
#include "ImageDecoder.h"

#include <cstdint>
#include <map>

namespace halcyra
{

/** Keeps decoded images while a view shows them. Every stored image is
    tagged with whether the main display was high-resolution when the
    manager was created.

    Images registered by their encoded source are decoded on request only,
    by the process's ImageDecoder: on the calling thread by getImage, on
    worker threads by requestImages. Every manager of the process that
    registers the same embedded data shares one decoded image while any of
    them holds it.

    Decoded sources are kept up to a budget of pixel memory: beyond it the
    least recently requested ones are dropped (their sources stay, so a
    later request decodes them again). An editor that swaps whole image
    families then holds its current families and the last ones it showed,
    instead of every family it ever showed. When the last view closes, every
    decoded source is dropped. Given images are never dropped and not
    counted. */
class ImageManager : public IImageManager
{
public:
    /** Asks the display list once; with no display the flag is false. */
    ImageManager();

    /** For tests: a manager with a given flag and budget. */
    explicit ImageManager (bool highResolution, size_t decodedBudgetBytes = kDefaultDecodedBudgetBytes);

    /** Finishes any decode of its sources that a worker is still on. */
    ~ImageManager() override;

    /** Two full sets of a large editor's images: switching back and forth
        between two looks decodes nothing. */
    static constexpr size_t kDefaultDecodedBudgetBytes = size_t (48) << 20;

    bool isHighResolution() override { return highResolution; }

    /** An ID that was never stored gives one shared null image (reset to
        null on every such call, as callers may assign into it); the store
        does not grow. A registered source is decoded here, once while it
        stays within the budget; data that does not decode gives a null
        image. The reference stays valid until the next call. */
    juce::Image& getImage (int id) override;

    void setImage (int id, juce::Image image) override;

    /** Registering the same source again keeps the decoded image; another
        source drops it. */
    void setImageSource (int id, const void* data, size_t size) override;

    bool areReady (const std::vector<int>& ids) override;
    std::unique_ptr<PendingImages> requestImages (const std::vector<int>& ids, std::function<void()> onReady) override;
    void addViewer() override;
    void removeViewer() override;

    /** How many images this manager has taken from their sources. */
    int getNumDecodes() const noexcept { return numDecodes; }

    /** How many IDs the store holds, decoded or not. */
    size_t getNumImages() const;

    /** True while the ID holds a decoded or given image. */
    bool isDecoded (int id) const { return images.count (id) != 0; }

    /** The pixel memory of the decoded sources held now. */
    size_t getDecodedBytes() const noexcept { return decodedBytes; }

    /** How many requests it has handed out that still exist: on their way,
        or delivered and not yet let go. */
    int getNumPendingRequests() const noexcept { return numPendingRequests; }

    static constexpr const char* kHighResolutionProperty = "2xResolution";

private:
    class Request;
    class RequestHandle;

    struct Source
    {
        const void* data = nullptr;
        size_t size = 0;

        bool operator== (const Source& other) const noexcept { return data == other.data && size == other.size; }
    };

    struct DecodedUse
    {
        uint64_t lastRequest = 0;
        size_t bytes = 0;
        std::shared_ptr<ImageDecoder::Decode> decode;
    };

    static bool mainDisplayIsHighResolution();
    void tag (juce::Image&) const;
    juce::Image& take (int id, std::shared_ptr<ImageDecoder::Decode>);
    void forgetDecoded (int id);
    void dropLeastRecentBeyondBudget (uint64_t keptFrom);
    void dropAllDecoded();

    juce::SharedResourcePointer<ImageDecoder> decoder;
    std::map<int, juce::Image> images;
    std::map<int, Source> sources;
    std::map<int, DecodedUse> decodedUses;
    uint64_t requestClock = 0;
    size_t decodedBytes = 0;
    int numDecodes = 0;
    int numViewers = 0;
    int numPendingRequests = 0;
    const bool highResolution;
    const size_t decodedBudgetBytes;
};

} // namespace halcyra
