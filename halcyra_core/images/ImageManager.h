#pragma once

#include "IImageManager.h"

#include <map>

namespace halcyra
{

/** Keeps decoded images for the life of the plug-in instance, so that they
    outlive the editor window. Every stored image is tagged with whether the
    main display was high-resolution when the manager was created.

    Images registered by their encoded source are decoded on their first
    request only, through JUCE's process-wide image cache, which is keyed by
    the data's address: every manager of the process that registers the
    same embedded data shares one decoded image. */
class ImageManager : public IImageManager
{
public:
    /** Asks the display list once; with no display the flag is false. */
    ImageManager();

    /** For tests: a manager with a given flag. */
    explicit ImageManager (bool highResolution);

    bool isHighResolution() override { return highResolution; }

    /** An ID that was never stored gives one shared null image (reset to
        null on every such call, as callers may assign into it); the store
        does not grow. A registered source is decoded here, once; data that
        does not decode gives a null image. */
    juce::Image& getImage (int id) override;

    void setImage (int id, juce::Image image) override;

    /** Registering the same source again keeps the decoded image; another
        source drops it. */
    void setImageSource (int id, const void* data, size_t size) override;

    /** How many images this manager has taken from their sources. */
    int getNumDecodes() const noexcept { return numDecodes; }

    /** How many IDs the store holds, decoded or not. */
    size_t getNumImages() const;

    /** True once the ID holds a decoded or given image. */
    bool isDecoded (int id) const { return images.count (id) != 0; }

    static constexpr const char* kHighResolutionProperty = "2xResolution";

private:
    struct Source
    {
        const void* data = nullptr;
        size_t size = 0;

        bool operator== (const Source& other) const noexcept { return data == other.data && size == other.size; }
    };

    static bool mainDisplayIsHighResolution();
    void tag (juce::Image&) const;

    std::map<int, juce::Image> images;
    std::map<int, Source> sources;
    int numDecodes = 0;
    const bool highResolution;
};

} // namespace halcyra
