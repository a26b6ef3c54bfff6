#pragma once

#include "IImageManager.h"

#include <cstdint>
#include <map>

namespace halcyra
{

/** Keeps decoded images for the life of the plug-in instance, so that they
    outlive the editor window. Every stored image is tagged with whether the
    main display was high-resolution when the manager was created.

    Images registered by their encoded source are decoded on their first
    request only, through JUCE's process-wide image cache, which is keyed by
    the data's address: every manager of the process that registers the
    same embedded data shares one decoded image.

    Decoded sources are kept up to a budget of pixel memory: beyond it the
    least recently requested ones are dropped (their sources stay, so a
    later request decodes them again). An editor that swaps whole image
    families then holds its current families and the last ones it showed,
    instead of every family it ever showed. Given images are never dropped
    and not counted. */
class ImageManager : public IImageManager
{
public:
    /** Asks the display list once; with no display the flag is false. */
    ImageManager();

    /** For tests: a manager with a given flag and budget. */
    explicit ImageManager (bool highResolution, size_t decodedBudgetBytes = kDefaultDecodedBudgetBytes);

    /** Two full sets of a large editor's images: switching back and forth
        between two looks decodes nothing, and an instance never holds
        more, whether its editor is open or not. */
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

    /** How many images this manager has taken from their sources. */
    int getNumDecodes() const noexcept { return numDecodes; }

    /** How many IDs the store holds, decoded or not. */
    size_t getNumImages() const;

    /** True while the ID holds a decoded or given image. */
    bool isDecoded (int id) const { return images.count (id) != 0; }

    /** The pixel memory of the decoded sources held now. */
    size_t getDecodedBytes() const noexcept { return decodedBytes; }

    static constexpr const char* kHighResolutionProperty = "2xResolution";

private:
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
    };

    static bool mainDisplayIsHighResolution();
    void tag (juce::Image&) const;
    void forgetDecoded (int id);
    void dropLeastRecentBeyondBudget (int keptId);

    std::map<int, juce::Image> images;
    std::map<int, Source> sources;
    std::map<int, DecodedUse> decodedUses;
    uint64_t requestClock = 0;
    size_t decodedBytes = 0;
    int numDecodes = 0;
    const bool highResolution;
    const size_t decodedBudgetBytes;
};

} // namespace halcyra
