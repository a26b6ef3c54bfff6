#include "ConvolutionReverb.h"

#include "common/ResidentPages.h"

#include "vecf/vecAllocator.h"
#include "vecf/vecLib.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <new>

namespace halcyra
{

namespace
{

struct FilterSlot
{
    _FilterTypes_ type;
    _IRPart_ part;
    float frequency;
};

/** The fixed input gain as a factor, worked out once. */
const float inputGain = std::pow (10.0f, ConvolutionReverb::kInputGainDecibels / 20.0f);

void clearChannels (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    for (int c = 0; c < numChannels; ++c)
        juce::FloatVectorOperations::clear (buffer.getWritePointer (c), numSamples);
}

/** The length of every file in seconds, from its header alone: a reader
    parses the header when it is created and decodes nothing until read. */
std::vector<double> impulseLengthsInSeconds (const ConvolutionReverb::ImpulseTable& table)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    std::vector<double> seconds (table.size(), 0.0);

    for (size_t mode = 0; mode < table.size(); ++mode)
    {
        if (table[mode].isEmpty())
            continue;

        std::unique_ptr<juce::AudioFormatReader> reader (
            formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (table[mode].data, table[mode].size, false)));

        if (reader != nullptr && reader->sampleRate > 0.0 && reader->lengthInSamples <= std::numeric_limits<int>::max())
            seconds[mode] = static_cast<double> (reader->lengthInSamples) / reader->sampleRate;
    }

    return seconds;
}

} // namespace

ConvolutionReverb::ConvolutionReverb (ConvolutionEngineFactory engineFactory, ImpulseTable impulseTable)
    : juce::Thread ("ConvolutionReverb"),
      factory (std::move (engineFactory)),
      impulses (std::move (impulseTable)),
      impulseSecondsByMode (impulseLengthsInSeconds (impulses))
{
}

ConvolutionReverb::~ConvolutionReverb()
{
    stopThread (-1);

    if (engine != nullptr)
        factory.destroy (engine);
}

//==============================================================================
bool ConvolutionReverb::replaceEngine (double sampleRate, int numChannels, int maxBlockSize)
{
    stopThread (-1);

    if (engine != nullptr)
        factory.destroy (engine);

    engine = nullptr;
    impulseTailSeconds.store (0.0);
    tailMode.store (-1);
    blockLatencySeconds.store (0.0);
    impulseSeconds = 0.0;
    impulseMode = -1;
    cut.clear();
    // A new engine has heard nothing yet.
    inputHistory.store (InputHistory::current);
    hostSampleRate = sampleRate;
    engineChannels = numChannels;
    engineBlockSize = maxBlockSize;

    quorinIf* created = nullptr;
    if (factory.create (created) != kQuorinNoError || created == nullptr)
        return false;

    engine = created;
    engineCreated.store (true);

    if (engine->Initialize (static_cast<int> (sampleRate), numChannels, maxBlockSize) != kQuorinNoError)
        return false;

    // From here on the engine plays, so its tail can be told.
    blockLatencySeconds.store (sampleRate > 0.0 ? juce::nextPowerOfTwo (maxBlockSize) / sampleRate : 0.0);

    engine->SetParameter (kQuorinBlockSize, static_cast<float> (maxBlockSize));
    engine->SetParameter (kQuorinMix, 1.0f);
    engine->SetParameter (kQuorinNormalize, 1.0f);
    startThread();
    return true;
}

void ConvolutionReverb::queueImpulse (int mode) noexcept
{
    if (mode < 0 || (size_t) mode >= impulses.size() || impulses[(size_t) mode].isEmpty())
        return;

    if (! engineCreated.load())
        return;

    request.post (mode);
}

void ConvolutionReverb::skipBlock() noexcept
{
    auto expected = InputHistory::current;
    inputHistory.compare_exchange_strong (expected, InputHistory::stale, std::memory_order_acq_rel);
}

void ConvolutionReverb::process (juce::AudioBuffer<float>& buffer, int numSamples, bool synchronous) noexcept
{
    const int numChannels = juce::jmin (buffer.getNumChannels(), engineChannels, 2);

    // Offline, a block may wait for a running pass, so that a render never
    // lacks the reverb; in real time it never waits.
    const bool acquired = synchronous ? acquireBusyWaiting (kOfflinePassWaitMs) : tryAcquireBusy();

    // The output is the wet signal alone: while a pass prepares an impulse,
    // or without an engine, it is silence, never the dry input.
    if (! acquired)
    {
        clearChannels (buffer, numChannels, numSamples);
        return;
    }

    if (engine == nullptr || cut.getState() == ReverbCutHandshake::State::faded || ! restartHistory (synchronous))
    {
        clearChannels (buffer, numChannels, numSamples);
        releaseBusy();
        return;
    }

    // Offline, the block applies a due change itself. A playing impulse is
    // faded out by this block first and replaced right after it, so the
    // render neither clicks nor goes without reverb.
    bool passAfterBlock = false;
    if (synchronous && isPassDue())
    {
        if (getImpulseTailSeconds() > 0.0)
        {
            cut.request();
            passAfterBlock = true;
        }
        else
        {
            runDuePassThenEndCut();
        }
    }

    std::array<const float*, 2> input {};
    std::array<float*, 2> output {};
    for (int c = 0; c < numChannels; ++c)
    {
        output[static_cast<size_t> (c)] = buffer.getWritePointer (c);
        input[static_cast<size_t> (c)] = output[static_cast<size_t> (c)];
        juce::FloatVectorOperations::multiply (output[static_cast<size_t> (c)], inputGain, numSamples);
    }

    engine->Process (input.data(), output.data(), numSamples);

    // The loader waits for this before it takes the engine.
    if (cut.getState() == ReverbCutHandshake::State::requested)
    {
        fadeOut (buffer, numChannels, numSamples);
        cut.markFaded();
    }

    if (passAfterBlock)
        runDuePassThenEndCut();

    releaseBusy();
}

void ConvolutionReverb::fadeOut (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) const noexcept
{
    const int fadeSamples = juce::jmin (numSamples, juce::roundToInt (kCutFadeSeconds * hostSampleRate));

    for (int c = 0; c < numChannels; ++c)
    {
        if (fadeSamples > 0)
            buffer.applyGainRamp (c, 0, fadeSamples, 1.0f, 0.0f);

        juce::FloatVectorOperations::clear (buffer.getWritePointer (c) + fadeSamples, numSamples - fadeSamples);
    }
}

bool ConvolutionReverb::restartHistory (bool synchronous) noexcept
{
    const auto history = inputHistory.load (std::memory_order_acquire);

    if (history == InputHistory::current)
        return true;

    // Offline the block restarts it itself, so that a render does so at the
    // same block every time: a due pass first (nothing plays, so nothing is
    // faded), then the old input cleared.
    if (synchronous)
    {
        if (isPassDue())
            runDuePassThenEndCut();

        clearStaleHistory();
    }
    // In real time the thread clears it, which takes milliseconds for a long
    // impulse; the new reverb then starts from this input, or, when another
    // impulse is on its way, once that is prepared. Until then, silence.
    else if (history == InputHistory::stale || request.hasNewRequest())
    {
        return false;
    }

    // Only this thread makes the history current, and only while holding
    // busy, so nothing cleared it in between.
    inputHistory.store (InputHistory::current, std::memory_order_release);
    return true;
}

void ConvolutionReverb::clearStaleHistory() noexcept
{
    if (inputHistory.load (std::memory_order_acquire) != InputHistory::stale)
        return;

    if (engine != nullptr)
        engine->Reset();

    // A block that went elsewhere meanwhile left it stale already: the
    // engine got no input since the reset.
    inputHistory.store (InputHistory::cleared, std::memory_order_release);
}

bool ConvolutionReverb::isWorkDue() const noexcept
{
    return isPassDue() || inputHistory.load (std::memory_order_acquire) == InputHistory::stale;
}

bool ConvolutionReverb::tryAcquireBusy() noexcept
{
    bool expected = false;
    return busy.compare_exchange_strong (expected, true, std::memory_order_acquire, std::memory_order_relaxed);
}

void ConvolutionReverb::releaseBusy() noexcept
{
    busy.store (false, std::memory_order_release);
}

bool ConvolutionReverb::isPassDue() const noexcept
{
    return request.hasNewRequest() || passRepeatDue.load() || requested.differsFrom (applied);
}

bool ConvolutionReverb::runDuePass()
{
    const int queuedMode = request.take();

    if (queuedMode < 0 && ! passRepeatDue.load() && ! requested.differsFrom (applied))
        return false;

    applied.copyFrom (requested);
    passRepeatDue.store (false);
    applyReverbParameters (queuedMode);
    updateImpulseTail();
    cut.clear();
    ++completedPasses;
    return true;
}

void ConvolutionReverb::runDuePassThenEndCut() noexcept
{
    try
    {
        // A pass that ran ends the cut itself.
        if (! runDuePass())
            cut.clear();
    }
    catch (...)
    {
        // An exception leaving the thread function or the audio callback
        // would end the host.
        cut.clear();
    }
}

bool ConvolutionReverb::acquireBusyWaiting (int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! tryAcquireBusy())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;

        juce::Thread::sleep (1);
    }

    return true;
}

bool ConvolutionReverb::waitForFadeOut()
{
    // Without a current impulse there is nothing to fade.
    if (impulseTailSeconds.load() <= 0.0)
        return true;

    cut.request();
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kFadeOutWaitMs;

    while (cut.getState() == ReverbCutHandshake::State::requested)
    {
        if (threadShouldExit())
            return false;

        // An offline block may have run the pass itself meanwhile.
        if (! isPassDue())
        {
            cut.clear();
            return false;
        }

        // Blocks that go elsewhere meanwhile play nothing any more.
        if (juce::Time::getMillisecondCounter() >= deadline || getInputHistory() != InputHistory::current)
            break;

        wait (1);
    }

    return true;
}

void ConvolutionReverb::updateImpulseTail()
{
    // From what the loader handed over, not from the engine: the stored
    // impulse, stretched by the size, behind the pre-delay and the engine's
    // block latency. The trimming of a silent end is not subtracted, so this
    // errs on the long side, as a tail report should.
    double seconds = 0.0;

    if (engine != nullptr && impulseSeconds > 0.0 && hostSampleRate > 0.0)
        seconds = tailSeconds (impulseSeconds, applied.getStretch(), applied.getPreDelayMs(), blockLatencySeconds.load());

    tailStretch.store (applied.getStretch());
    tailPreDelayMs.store (applied.getPreDelayMs());
    tailMode.store (impulseMode);
    impulseTailSeconds.store (seconds);
}

double ConvolutionReverb::tailSeconds (double impulseLength, float stretch, int32_t preDelayMs, double latencySeconds) noexcept
{
    // A stretch below 1 shortens the impulse; the report keeps its full length.
    return impulseLength * std::max (1.0, (double) stretch) + preDelayMs * 0.001 + latencySeconds;
}

double ConvolutionReverb::estimateTailSeconds (int mode, float stretch, int32_t preDelayMs) const noexcept
{
    const double latency = blockLatencySeconds.load();

    if (mode < 0 || (size_t) mode >= impulseSecondsByMode.size() || impulseSecondsByMode[(size_t) mode] <= 0.0 || latency <= 0.0)
        return 0.0;

    return tailSeconds (impulseSecondsByMode[(size_t) mode], stretch, preDelayMs, latency);
}

double ConvolutionReverb::getTailSeconds (int mode, float stretch, int32_t preDelayMs) const noexcept
{
    const double exact = impulseTailSeconds.load();

    if (exact > 0.0 && tailMode.load() == mode && tailStretch.load() == stretch && tailPreDelayMs.load() == preDelayMs)
        return exact;

    return estimateTailSeconds (mode, stretch, preDelayMs);
}

//==============================================================================
void ConvolutionReverb::run()
{
    while (! threadShouldExit())
    {
        ++polls;

        // Busy is taken only when there is work: an idle poll that took it
        // would make a concurrent audio block go out without reverb. Offline
        // the blocks run the passes and clear a stale history.
        // While the blocks go elsewhere nothing plays that could be faded.
        const bool blocksElsewhere = getInputHistory() != InputHistory::current;

        if (! renderingOffline.load (std::memory_order_relaxed) && isWorkDue() && (blocksElsewhere || waitForFadeOut()))
        {
            // The audio thread holds busy for one block at most; the reverb
            // is faded out meanwhile, so keep trying instead of polling again.
            const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kFadeOutWaitMs;
            bool acquired = tryAcquireBusy();

            while (! acquired && ! threadShouldExit() && juce::Time::getMillisecondCounter() < deadline)
            {
                wait (1);
                acquired = tryAcquireBusy();
            }

            // A block that came back to a cleared history meanwhile plays
            // again: the next poll fades it out first.
            if (acquired && blocksElsewhere && getInputHistory() == InputHistory::current)
            {
                releaseBusy();
                acquired = false;
            }

            if (acquired)
            {
                runDuePassThenEndCut();
                clearStaleHistory();
                releaseBusy();
            }
        }

        wait (kPollIntervalMs);
    }
}

bool ConvolutionReverb::waitUntilIdle (int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    for (;;)
    {
        // Holding busy, no pass can be running, and the last one's results
        // are visible.
        if (tryAcquireBusy())
        {
            const bool idle = ! isPassDue();
            releaseBusy();

            if (idle)
                return true;
        }

        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;

        juce::Thread::sleep (1);
    }
}

//==============================================================================
void ConvolutionReverb::applyReverbParameters (int queuedMode)
{
    if (engine == nullptr)
        return;

    if (queuedMode >= 0)
        handOverImpulse (queuedMode);

    const float lowPass = applied.getLowPassHz();
    const float highPass = applied.getHighPassHz();

    // Only the early filters are clamped; the late ones get the settings as
    // they are.
    const FilterSlot slots[] = {
        { kFilterLowPass, kIRPartEarly, std::clamp (lowPass * 1.61f, 10.0f, 20000.0f) },
        { kFilterHighPass, kIRPartEarly, std::clamp (highPass * 0.75f, 10.0f, 20000.0f) },
        { kFilterLowPass, kIRPartLate, lowPass },
        { kFilterHighPass, kIRPartLate, highPass },
    };
    constexpr int numFilters = (int) std::size (slots);
    void* filters[numFilters] = {};

    for (int i = 0; i < numFilters; ++i)
    {
        if (engine->CreateFilter (&filters[i], slots[i].type, slots[i].part) != kQuorinNoError)
        {
            // Give back the slots this pass took, and leave the pass to the
            // next poll: applied already equals requested, so nothing else
            // would bring it back.
            for (int j = 0; j < i; ++j)
                engine->DestroyFilter (&filters[j]);

            passRepeatDue.store (true);
            return;
        }
    }

    for (int i = 0; i < numFilters; ++i)
        engine->SetFilterParameter (filters[i], slots[i].frequency, 0.0f, 0.0f);

    engine->SetStretchnPitch (applied.getStretch(), applied.getPitch(), kIRPartEarly);
    engine->SetStretchnPitch (applied.getStretch(), applied.getPitch(), kIRPartLate);
    engine->SetParameter (kQuorinPreDelayMs, static_cast<float> (applied.getPreDelayMs()));
    engine->SetParameter (kQuorinReverse, applied.getReverse() ? 1.0f : 0.0f);

    // A pass that changes what the kept stretched sets were made from needs
    // the stored impulse the engine gave back after the last pass. Without
    // it the engine keeps what it plays; short of memory, the next poll
    // tries again.
    if (engine->ApplyParameterChanges (nullptr, nullptr) == kQuorinImpulseNeeded)
    {
        const int restored = restoreImpulse();

        if (restored == kQuorinNoError)
            engine->ApplyParameterChanges (nullptr, nullptr);
        else if (restored == kQuorinOutOfMemory)
            passRepeatDue.store (true);
    }

    // Adopts the prepared impulse; the kQuorinInvalidArgument it returns for
    // the empty call is expected.
    engine->Process (nullptr, nullptr, 0);

    for (int i = 0; i < numFilters; ++i)
        engine->DestroyFilter (&filters[i]);

    // While both parts are stretched, the kept sets stand in for the stored
    // impulse until a pass changes what they were made from (Size, Reverse),
    // which decodes the file again.
    engine->ReleaseStoredImpulse();
}

void ConvolutionReverb::handOverImpulse (int mode)
{
    // An impulse that cannot be read is dropped; the engine keeps the one it
    // holds and the rest of the pass still applies the settings to it.
    const float decay = applied.getImpulseDecay();
    withImpulse (mode, decay, [&] (const float** channels, int numFrames, int numChannels, int sampleRate)
    {
        const int result = engine->SetImpulseResponse (channels, numFrames, numChannels, sampleRate);

        if (result == kQuorinNoError)
        {
            impulseSeconds = numFrames / (double) sampleRate;
            impulseMode = mode;
            impulseDecay = decay;
        }

        return result;
    });
}

int ConvolutionReverb::restoreImpulse()
{
    if (impulseMode < 0)
        return kQuorinNotReady;

    return withImpulse (impulseMode, impulseDecay, [&] (const float** channels, int numFrames, int numChannels, int sampleRate)
    {
        return engine->RestoreImpulseResponse (channels, numFrames, numChannels, sampleRate);
    });
}

int ConvolutionReverb::withImpulse (int mode, float decay,
                                    const std::function<int (const float**, int, int, int)>& take)
{
    const EmbeddedImpulse& file = impulses[(size_t) mode];

    if (file.isEmpty())
        return kQuorinNotReady;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    std::unique_ptr<juce::AudioFormatReader> reader (
        formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (file.data, file.size, false)));

    if (reader == nullptr)
        return kQuorinNotReady;

    const auto numFrames = reader->lengthInSamples;
    const auto numChannels = static_cast<int> (reader->numChannels);
    const auto sampleRate = static_cast<int> (reader->sampleRate);

    if (numFrames > std::numeric_limits<int>::max() || sampleRate <= 0)
        return kQuorinNotReady;

    try
    {
        // The decoded impulse goes to the engine's allocator, which maps a
        // long one by itself: its memory goes back to the system at the end
        // of the pass, where the C library's heap would keep it.
        const auto frames = static_cast<size_t> (numFrames);
        const std::unique_ptr<float, vecAllocatorDeleter> samples (vecfMalloc (frames * (size_t) numChannels));

        if (samples == nullptr)
            return kQuorinOutOfMemory;

        std::vector<float*> channels;

        for (int c = 0; c < numChannels; ++c)
            channels.push_back (samples.get() + (size_t) c * frames);

        juce::AudioBuffer<float> impulse (channels.data(), numChannels, static_cast<int> (numFrames));
        const bool read = reader->read (&impulse, 0, impulse.getNumSamples(), 0, true, true);
        releaseResidentPages (file.data, file.size);

        if (! read)
            return kQuorinNotReady;

        decayRamp.apply (impulse, decay, reader->sampleRate);
        return take (const_cast<const float**> (impulse.getArrayOfReadPointers()), impulse.getNumSamples(), numChannels, sampleRate);
    }
    catch (const std::bad_alloc&)
    {
        return kQuorinOutOfMemory;
    }
}

} // namespace halcyra
