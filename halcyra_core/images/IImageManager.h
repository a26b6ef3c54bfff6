#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <memory>
#include <vector>

namespace halcyra
{

/** The instance's store of decoded editor images, by integer ID. Message
    thread only. */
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

    /** Images on their way: decoded on worker threads and handed over on
        the message thread once all of them are. Destroying it cancels: its
        reaction is never called afterwards. */
    class PendingImages
    {
    public:
        virtual ~PendingImages() = default;

        /** Decodes on the calling thread what no worker has started, waits
            for the rest and calls the reaction before returning. For the
            first images of a view, tests and tools; the message thread
            otherwise lets them arrive by themselves. */
        virtual void finishNow() = 0;
    };

    /** True when getImage gives every one of the IDs without decoding. */
    virtual bool areReady (const std::vector<int>& ids) = 0;

    /** Decodes the images of the IDs that are not ready on worker threads,
        several at once, and calls onReady on the message thread when all
        are: the manager has stored them by then, so that getImage gives
        every one without decoding. The request must not outlive the
        manager. */
    virtual std::unique_ptr<PendingImages> requestImages (const std::vector<int>& ids, std::function<void()> onReady) = 0;

    /** Counts the views that show the images. While one is open, decoded
        images are kept (within a budget); when the last one closes, the
        manager lets go of every decoded image, so that an instance whose
        editor is closed holds none. */
    virtual void addViewer() = 0;
    virtual void removeViewer() = 0;

    /** A view counted for its lifetime. */
    class ScopedViewer
    {
    public:
        explicit ScopedViewer (IImageManager& managerToUse) : manager (managerToUse) { manager.addViewer(); }
        ~ScopedViewer() { manager.removeViewer(); }

    private:
        IImageManager& manager;

        JUCE_DECLARE_NON_COPYABLE (ScopedViewer)
    };
};

} // namespace halcyra
