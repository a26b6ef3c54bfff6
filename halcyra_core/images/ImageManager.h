#pragma once

#include "IImageManager.h"

#include <map>

namespace halcyra
{

/** Keeps decoded images for the life of the plug-in instance, so that they
    outlive the editor window. Every stored image is tagged with whether the
    main display was high-resolution when the manager was created. */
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
        does not grow. */
    juce::Image& getImage (int id) override;

    void setImage (int id, juce::Image image) override;

    /** How many IDs the store holds. */
    size_t getNumImages() const noexcept { return images.size(); }

    static constexpr const char* kHighResolutionProperty = "2xResolution";

private:
    static bool mainDisplayIsHighResolution();

    std::map<int, juce::Image> images;
    const bool highResolution;
};

} // namespace halcyra
