#pragma once

#include "RecordingEngine.h"

#include "reverb/ConvolutionReverb.h"
#include "impulses/ImpulseFileWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace halcyra::test
{

/** Creates recording engines for the loader and notes each creation and
    destruction in the shared journal. */
class RecordingEngineFactory
{
public:
    ConvolutionEngineFactory factory()
    {
        ConvolutionEngineFactory f;

        f.create = [this] (quorinIf*& engine)
        {
            const int instance = ++numCreated;
            journal.record ({ instance, "create" });
            auto* created = new RecordingEngine (journal, instance);
            if (configureNew)
                configureNew (*created);
            latestEngine = created;
            engine = created;
            return kQuorinNoError;
        };

        f.destroy = [this] (quorinIf*& engine)
        {
            auto* recording = static_cast<RecordingEngine*> (engine);
            journal.record ({ recording != nullptr ? recording->getInstance() : 0, "destroy" });
            if (recording == latestEngine)
                latestEngine = nullptr;
            delete recording;
            engine = nullptr;
            return kQuorinNoError;
        };

        return f;
    }

    /** The live engine created last. */
    RecordingEngine& latest()
    {
        EXPECT_NE (latestEngine, nullptr);
        return *latestEngine;
    }

    EngineJournal journal;

    /** Runs on every new engine before the loader uses it. */
    std::function<void (RecordingEngine&)> configureNew;

private:
    int numCreated = 0;
    RecordingEngine* latestEngine = nullptr;
};

/** Tiny impulse files for the convolution modes, from firstMode to the
    last one: 32 frames whose first sample tells the mode (mode x 1000 steps
    of 24 bits), the left channel positive and the right negative; odd modes
    are AIFF-C, even ones WAV. The modes before firstMode have none. By
    default the table has the shape of the product's: 2 modes without a file,
    then 21 with one. */
class TinyImpulseFiles
{
public:
    static constexpr int kNumFrames = 32;

    explicit TinyImpulseFiles (int firstMode = 2, int numModes = 23)
        : files ((size_t) numModes)
    {
        for (int mode = firstMode; mode < numModes; ++mode)
        {
            std::vector<int32_t> left, right;
            for (int i = 0; i < kNumFrames; ++i)
            {
                left.push_back (mode * 1000 + i);
                right.push_back (-(mode * 1000 + i));
            }

            const auto format = mode % 2 == 1 ? impulses::ImpulseFileFormat::aiffc : impulses::ImpulseFileFormat::wav;
            files[(size_t) mode] = impulses::ImpulseFileWriter::write (format, left, right);
        }
    }

    /** Makes the file of a mode something no format can read. */
    void spoil (int mode)
    {
        files[(size_t) mode].assign (1000, 0x5a);
    }

    ConvolutionReverb::ImpulseTable table() const
    {
        ConvolutionReverb::ImpulseTable t (files.size());
        for (size_t mode = 0; mode < files.size(); ++mode)
            if (! files[mode].empty())
                t[mode] = { files[mode].data(), files[mode].size(), "tiny" };
        return t;
    }

    /** The mode whose impulse a SetImpulseResponse call handed over. */
    static int modeOf (const EngineCall& call)
    {
        if (call.impulse.empty() || call.impulse[0].empty())
            return -1;
        return (int) std::lround (call.impulse[0][0] * 8388608.0 / 1000.0);
    }

private:
    std::vector<std::vector<uint8_t>> files;
};

/** A loader on recording engines and tiny impulses. Its members are public,
    so that tables of cases can reach them. */
class LoaderTest : public testing::Test
{
public:
    static constexpr int kTimeoutMs = 20000;

    void createLoader()
    {
        loader = std::make_unique<ConvolutionReverb> (engines.factory(), files.table());
    }

    /** The module's prepare: a new engine, then the current mode queued. */
    bool prepare (int mode = -1)
    {
        if (loader == nullptr)
            createLoader();

        const bool started = loader->replaceEngine (44100.0, 2, 512);
        loader->queueImpulse (mode);
        return started;
    }

    void settle()
    {
        ASSERT_TRUE (loader->waitUntilIdle (kTimeoutMs)) << "the loader did not become idle";
    }

    /** Runs changes while holding busy, so that the next poll finds all of
        them at once. */
    void atOnce (const std::function<void()>& changes)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kTimeoutMs;
        while (! loader->tryAcquireBusy())
        {
            ASSERT_LT (juce::Time::getMillisecondCounter(), deadline) << "busy was never free";
            juce::Thread::sleep (1);
        }

        changes();
        loader->releaseBusy();
    }

    /** Queues an impulse and holds its pass inside the given engine call. */
    Latch& holdPass (int mode, const std::string& operation = "ApplyParameterChanges")
    {
        auto& latch = engines.latest().hold (operation);
        loader->queueImpulse (mode);
        EXPECT_TRUE (latch.waitUntilEntered()) << "the pass never reached " << operation;
        return latch;
    }

    size_t mark() const { return engines.journal.size(); }
    std::vector<std::string> operationsSince (size_t first) const { return engines.journal.operationsSince (first); }

    std::vector<int> decodedModesSince (size_t first) const
    {
        std::vector<int> modes;
        for (const auto& call : engines.journal.callsOf ("SetImpulseResponse", first))
            modes.push_back (TinyImpulseFiles::modeOf (call));
        return modes;
    }

    /** The calls of a pass, after the impulse if one is handed over. */
    static std::vector<std::string> settingsPass()
    {
        return { "CreateFilter", "CreateFilter", "CreateFilter", "CreateFilter",
                 "SetFilterParameter", "SetFilterParameter", "SetFilterParameter", "SetFilterParameter",
                 "SetStretchnPitch", "SetStretchnPitch",
                 "SetParameter", "SetParameter",
                 "ApplyParameterChanges", "Process",
                 "DestroyFilter", "DestroyFilter", "DestroyFilter", "DestroyFilter",
                 "ReleaseStoredImpulse" };
    }

    static std::vector<std::string> impulsePass()
    {
        auto calls = settingsPass();
        calls.insert (calls.begin(), "SetImpulseResponse");
        return calls;
    }

    // Declared before the loader: they outlive it.
    RecordingEngineFactory engines;
    TinyImpulseFiles files;
    std::unique_ptr<ConvolutionReverb> loader;
};

} // namespace halcyra::test
