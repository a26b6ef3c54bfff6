#include "ImageDecoder.h"

namespace halcyra
{

ImageDecoder::ImageDecoder() = default;

ImageDecoder::~ImageDecoder()
{
    // Jobs not started are dropped; a running one ends its decode first.
    workers.reset();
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
            workers = std::make_unique<juce::ThreadPool> (getNumWorkers());

        if (added)
            ++jobsInFlight;
    }

    // The job holds the decode weakly: once no one waits for it, it is not
    // started at all.
    if (added)
        workers->addJob ([this, weak = std::weak_ptr<Decode> (decode)] { runOnWorker (weak); });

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

bool ImageDecoder::decodeIfQueued (Decode& decode)
{
    int expected = Decode::queued;

    if (! decode.state.compare_exchange_strong (expected, Decode::claimed))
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
    if (auto decode = weak.lock())
        decodeIfQueued (*decode);

    {
        std::lock_guard<std::mutex> guard (lock);
        --jobsInFlight;
    }

    finished.notify_all();
}

void ImageDecoder::waitForWorkers()
{
    std::unique_lock<std::mutex> guard (lock);
    finished.wait (guard, [this] { return jobsInFlight == 0; });
}

void ImageDecoder::decodeClaimed (Decode& decode)
{
    // Software images: JUCE decodes them on any thread.
    auto image = juce::ImageFileFormat::loadFrom (decode.data, decode.size);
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
