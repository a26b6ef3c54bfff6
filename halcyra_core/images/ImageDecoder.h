#pragma once

#include "PageReleaser.h"
#include "WorkerThreads.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace halcyra
{

/** The process's decoder of encoded images (PNG, JPEG, GIF), shared by every
    image manager through a juce::SharedResourcePointer.

    It decodes on worker threads, several images at once, or on the calling
    thread when asked to finish one. Whoever asks for the same data (by its
    address and size) while someone holds its decode gets that decode: one
    decoding, one pixel store, for every manager of the process. Nothing is
    kept for later: once no one holds a decode, its pixels go with the last
    juce::Image that shares them. */
class ImageDecoder
{
public:
    /** Told on the thread that finishes a decode it waits for. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void decodeFinished() = 0;
    };

    /** One source's decoding, shared by all who hold it. */
    class Decode
    {
    public:
        Decode (const void* dataToDecode, size_t sizeInBytes) : data (dataToDecode), size (sizeInBytes) {}

        bool isDone() const noexcept { return state.load (std::memory_order_acquire) == done; }

        /** The decoded image, null for data that does not decode. Only once
            done: until then a worker may be writing it. */
        const juce::Image& getImage() const noexcept
        {
            jassert (isDone());
            return image;
        }

    private:
        friend class ImageDecoder;

        enum State
        {
            queued,
            claimed,
            done
        };

        const void* const data;
        const size_t size;
        std::atomic<int> state { queued };
        juce::Image image;
        std::vector<std::weak_ptr<Listener>> listeners;
    };

    ImageDecoder();

    /** Stops the workers and joins them, however long that takes: decodes
        not started are dropped (they stay undone), and one in progress is
        abandoned at its next line (done, with a null image). */
    ~ImageDecoder();

    /** The decode of the data, started on a worker thread unless someone
        holds it already. The listener, held weakly, is told when it
        finishes, unless it is done already: toldWhenDone says which. The
        data must stay valid until the decode is done or no one holds it. */
    std::shared_ptr<Decode> decodeOnWorker (const void* data, size_t size, const std::shared_ptr<Listener>& listener,
                                            bool& toldWhenDone);

    /** The decode of the data, done when this returns: decoded on the calling
        thread unless a worker has started it, which it then waits for. */
    std::shared_ptr<Decode> decodeHere (const void* data, size_t size);

    /** Done when this returns: decodes it on the calling thread if no worker
        has started it, otherwise waits for the worker. */
    void finish (Decode&);

    /** Decodes it on the calling thread if no one has started it; false
        when someone has. */
    bool decodeIfQueued (Decode&);

    /** Finishes any decode of the data that someone holds (see finish), so
        that no worker reads the data afterwards. */
    void finishAnyDecodeOf (const void* data, size_t size);

    /** Waits until no worker has a decode queued or running, and the pages
        of the images dropped so far are given back (for tests and
        benchmarks). */
    void waitForWorkers();

    /** The decode of the data that someone holds and that is done, or null. */
    std::shared_ptr<Decode> findDone (const void* data, size_t size);

    /** How many worker threads decode at once. */
    static int getNumWorkers();

private:
    using Key = std::pair<const void*, size_t>;

    std::shared_ptr<Decode> findOrAdd (const Key&, bool& added);
    static bool claim (Decode&);
    void runOnWorker (const std::weak_ptr<Decode>&);
    void decodeClaimed (Decode&, const WorkerThreads* stopping = nullptr);

    std::mutex lock;
    std::condition_variable finished;
    std::map<Key, std::weak_ptr<Decode>> decodes;
    int jobsInFlight = 0;

    // Shared with the decoded images, which may outlive the decoder.
    const std::shared_ptr<PageReleaser> pageReleaser;

    // Declared last: stopped first, so no job runs on a decoder being
    // destroyed.
    std::unique_ptr<WorkerThreads> workers;

    JUCE_DECLARE_NON_COPYABLE (ImageDecoder)
};

} // namespace halcyra
