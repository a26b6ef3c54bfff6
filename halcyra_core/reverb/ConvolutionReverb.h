#pragma once

#include "ConvolutionEngineFactory.h"
#include "ConvolutionSettings.h"
#include "ImpulseDecayRamp.h"
#include "ImpulseRequestSlot.h"
#include "ReverbCutHandshake.h"
#include "EmbeddedImpulses.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace halcyra
{

/** The impulse loader of a reverb module's convolution modes, and the
    convolution block of its render.

    The product hands it the impulse file of every mode; the modes with a
    file are the convolution modes.

    Its thread "ConvolutionReverb" polls every 50 ms. When a new impulse was
    queued or the requested settings differ from the applied ones, it runs one
    pass: it decodes the embedded file of the queued mode, lays the decay ramp
    over it, hands it to the engine and prepares it there with the current
    filters, stretch, pre-delay and reverse flag, then makes it current with
    an empty process call.

    The audio thread and the loader meet only at the busy flag: a pass holds
    it, and process only ever tries it once per block. Nothing here blocks
    the caller: queueing an impulse is one atomic exchange, and a poll with
    nothing to do leaves busy alone.
*/
class ConvolutionReverb : public juce::Thread
{
public:
    static constexpr int kPollIntervalMs = 50;

    /** process scales every block by this before the engine. */
    static constexpr float kInputGainDecibels = -6.0f;

    /** The fade of the reverb before the loader takes the engine for a
        pass. */
    static constexpr double kCutFadeSeconds = 0.005;

    /** The longest an offline block waits for a running pass. */
    static constexpr int kOfflinePassWaitMs = 10000;

    /** The impulse file of every mode, indexed by mode; empty for the modes
        without one. */
    using ImpulseTable = std::vector<EmbeddedImpulse>;

    /** The table is the product's, built once; the loader only reads it.
        The files it points to outlive the loader. */
    explicit ConvolutionReverb (ConvolutionEngineFactory engineFactory = {},
                                ImpulseTable impulseTable = {});

    /** Stops the thread, waiting for a running pass, then destroys the
        engine. */
    ~ConvolutionReverb() override;

    //==============================================================================
    // Used by the reverb module.

    /** The reverb module's prepare: stops the thread (waiting for a running
        pass), destroys the engine, creates a new one and initialises it. When
        that succeeds the engine gets its block size, full wet output and gain
        normalisation, and the thread starts; returns whether it did. */
    bool replaceEngine (double sampleRate, int numChannels, int maxBlockSize);

    /** Asks for the impulse of a convolution mode; the next pass decodes the
        newest one asked for. Does nothing for other modes and before the
        first engine exists. Safe on any thread, the audio thread included. */
    void queueImpulse (int mode) noexcept;

    /** The convolution block of the reverb module's render, in place on
        the first numSamples of the buffer's channels (as many as the engine
        was prepared for, two at most). Its output is the wet signal alone:
        silence while a pass holds the engine, without an engine, once the
        reverb is faded out for a pass, and after blocks that went elsewhere
        until the engine's history is restarted (skipBlock); otherwise the
        block, scaled by kInputGainDecibels, through the engine, fading out
        over kCutFadeSeconds when the loader asks for the cut.

        In real time it tries busy once, and neither waits, locks nor
        allocates. Offline (synchronous) it waits for a running pass up to
        kOfflinePassWaitMs and runs a due pass itself: before the block when
        no impulse plays, else after the block, which fades the old reverb
        out. */
    void process (juce::AudioBuffer<float>& buffer, int numSamples, bool synchronous) noexcept;

    /** A block of the module that goes elsewhere, not through process (an
        algorithmic mode plays): the input the engine holds is no longer the
        one before the next block it gets. Until that history is cleared,
        process is silent; the thread clears it in real time, the next block
        offline. A convolution block that comes back to a cleared history
        stays silent while another impulse waits to be prepared, and then
        starts the reverb from its own input. Audio thread; one atomic
        compare-and-exchange. */
    void skipBlock() noexcept;

    /** Whether the engine's input history follows the blocks. */
    enum class InputHistory
    {
        current, ///< every block since the history began went through the engine
        stale,   ///< blocks went elsewhere: the engine holds old input
        cleared  ///< cleared since: the next played block starts it afresh
    };

    InputHistory getInputHistory() const noexcept { return inputHistory.load (std::memory_order_acquire); }

    /** The settings the module asks for; write them from any thread. */
    ConvolutionSettings& getRequestedSettings() noexcept { return requested; }

    /** The settings of the last pass. */
    const ConvolutionSettings& getAppliedSettings() const noexcept { return applied; }

    /** One attempt at the busy flag; never waits. While the caller holds it,
        no pass runs and the engine may process. */
    bool tryAcquireBusy() noexcept;
    void releaseBusy() noexcept;

    /** Runs a pass when one is due: a queued impulse, requested settings that
        differ from the applied ones, or a pass that has to be repeated. Only
        while the caller holds busy (the thread, or process offline). Returns
        whether a pass ran. */
    bool runDuePass();

    /** Whether a pass is due; see runDuePass. */
    bool isPassDue() const noexcept;

    /** Waits for busy at most this long; for offline rendering only, where
        waiting for a running pass is allowed. */
    bool acquireBusyWaiting (int timeoutMs);

    /** Whether the host renders offline, set by every block. Offline, the
        blocks apply due changes themselves and the thread leaves them to
        them: every change then takes effect at the same block of the render,
        however the threads are scheduled, and two renders of the same
        session are identical. */
    void setRenderingOffline (bool offline) noexcept { renderingOffline.store (offline, std::memory_order_relaxed); }

    /** The fade-out the loader asks for before it takes the engine. */
    ReverbCutHandshake& getCut() noexcept { return cut; }

    /** How long the reverb of the current impulse rings after the input
        stops: the processed impulse, the pre-delay and the engine's block
        latency. 0 while no impulse is current. Safe on any thread. */
    double getImpulseTailSeconds() const noexcept { return impulseTailSeconds.load (std::memory_order_relaxed); }

    /** How long a convolution mode rings with this stretch and pre-delay,
        for the host, from the moment the engine exists: the figure of the
        last pass (getImpulseTailSeconds) when that pass prepared this mode
        with these settings, else the same sum worked out from the length in
        the impulse file's header. 0 for modes without a file and before an
        engine exists. Safe on any thread; never allocates. */
    double getTailSeconds (int mode, float stretch, int32_t preDelayMs) const noexcept;

    /** The header-based figure of getTailSeconds, whatever the last pass
        prepared. */
    double estimateTailSeconds (int mode, float stretch, int32_t preDelayMs) const noexcept;

    /** The engine, or null. Call it only while holding busy. */
    quorinIf* getEngine() const noexcept { return engine; }

    //==============================================================================
    // Test hooks.

    /** Waits until no pass runs and none is due; false on timeout. */
    bool waitUntilIdle (int timeoutMs);

    int64_t getCompletedPassCount() const noexcept { return completedPasses.load(); }
    int64_t getPollCount() const noexcept { return polls.load(); }

    //==============================================================================
    void run() override;

    /** How long the loader waits for the audio thread to fade the reverb
        out before it takes the engine anyway (the transport may be
        stopped). */
    static constexpr int kFadeOutWaitMs = 100;

private:
    bool waitForFadeOut();
    void runDuePassThenEndCut() noexcept;
    /** Clears a stale history in the engine; only while holding busy. */
    void clearStaleHistory() noexcept;
    /** Whether the engine plays the blocks now: false while its history is
        not the input's. The block that finds a history to restart restarts
        it (offline) or leaves it to the thread (in real time). Only while
        holding busy. */
    bool restartHistory (bool synchronous) noexcept;
    bool isWorkDue() const noexcept;
    void fadeOut (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) const noexcept;
    void updateImpulseTail();
    static double tailSeconds (double impulseSeconds, float stretch, int32_t preDelayMs, double latencySeconds) noexcept;
    void applyReverbParameters (int queuedMode);
    void handOverImpulse (int mode);
    /** Hands the engine the impulse it released again; the engine's answer,
        or kQuorinNotReady when the impulse cannot be read. */
    int restoreImpulse();

    /** Decodes a mode's file with the decay ramp of `decay` applied
        and passes the impulse to `take`, which returns the engine's answer;
        kQuorinNotReady when there is no file or it cannot be read. */
    int withImpulse (int mode, float decay,
                     const std::function<int (const float** channels, int numFrames, int numChannels, int sampleRate)>& take);

    ConvolutionEngineFactory factory;
    const ImpulseTable impulses;

    /** The length of every mode's impulse, read once from the file headers
        so that the tail is known before any pass; 0 without a file. */
    const std::vector<double> impulseSecondsByMode;

    quorinIf* engine = nullptr;
    ImpulseDecayRamp decayRamp;
    ConvolutionSettings applied;
    ConvolutionSettings requested;
    std::atomic<bool> busy { false };
    ImpulseRequestSlot request;

    /** Set once the first engine exists; queueing is pointless before. */
    std::atomic<bool> engineCreated { false };

    /** Set when a pass had to stop early: the next poll runs it again. */
    std::atomic<bool> passRepeatDue { false };

    std::atomic<bool> renderingOffline { false };

    std::atomic<InputHistory> inputHistory { InputHistory::current };

    ReverbCutHandshake cut;
    std::atomic<double> impulseTailSeconds { 0.0 };

    // What the last pass prepared, to tell whether impulseTailSeconds
    // answers a getTailSeconds call.
    std::atomic<int> tailMode { -1 };
    std::atomic<float> tailStretch { 0.0f };
    std::atomic<int32_t> tailPreDelayMs { 0 };

    /** The engine's block latency; 0 while no engine exists. */
    std::atomic<double> blockLatencySeconds { 0.0 };
    double hostSampleRate = 0.0;
    int engineChannels = 0;
    int engineBlockSize = 0;
    double impulseSeconds = 0.0; ///< the last impulse handed to the engine
    int impulseMode = -1;        ///< and its mode
    float impulseDecay = 0.0f;   ///< and the decay it was ramped with

    std::atomic<int64_t> completedPasses { 0 };
    std::atomic<int64_t> polls { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConvolutionReverb)
};

} // namespace halcyra
