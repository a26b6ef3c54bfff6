#pragma once

#include "EngineJournal.h"
#include "Latch.h"

#include "engine/quorinIf.h"

#include <atomic>
#include <map>
#include <string>

namespace halcyra::test
{

/** A recording stand-in for the convolution engine.

    Every configuration call goes into the journal with its arguments
    (SetImpulseResponse with a copy of the samples) and returns kQuorinNoError
    unless the test sets another result for it. Audio blocks (Process with
    samples) are only counted. Any operation can be held on a latch. The
    engine also checks its thread contract: a configuration call and an
    audio block must never overlap.
*/
class RecordingEngine : public quorinIf
{
public:
    RecordingEngine (EngineJournal& journal, int instance);

    /** Every later call of the operation returns code. */
    void setResult (const std::string& operation, int code);

    /** Only the callNumber-th call (1 for the first) returns code. */
    void failCall (const std::string& operation, int callNumber, int code);

    /** The next call of the operation waits until the latch is released. */
    Latch& hold (const std::string& operation);

    int getInstance() const noexcept { return instance; }
    int getAudioBlockCount() const noexcept { return audioBlocks.load(); }
    int getOverlapCount() const noexcept { return overlaps.load(); }

    /** The first input sample of the last audio block. */
    float getLastFirstInputSample() const noexcept { return lastFirstInputSample.load(); }

    int Initialize (int sampleRate, int numChannels, int blockSize) override;
    int Process (const float** input, float** output, int numSamples) override;
    int Reset() override;
    int SetImpulseResponse (const float** impulse, int length, int numChannels, int sampleRate) override;
    int GetProcessImpulseResponse (float** buffers, int* length, int* numChannels) override;
    int SetParameter (int id, float value) override;
    float GetParameter (int id) override;
    int SetStretchnPitch (float stretch, float pitch, _IRPart_ part) override;
    int CreateFilter (void** handle, _FilterTypes_ type, _IRPart_ part) override;
    int DestroyFilter (void** handle) override;
    int SetFilterParameter (void* handle, float frequency, float gainDb, float q) override;
    int GetFilterParameter (void* handle, float* frequency, float* gainDb, float* q) override;
    int SetEnvelope (_EnvelopePoint_** points, int count) override;
    int GetEnvelope (_EnvelopePoint_** points) override;
    int ApplyParameterChanges (void (*callback) (void*), void* user) override;
    int ReleaseStoredImpulse() override;
    int RestoreImpulseResponse (const float** impulse, int length, int numChannels, int sampleRate) override;

private:
    class ConfigurationCall;

    int finish (EngineCall call);

    EngineJournal& journal;
    const int instance;

    std::mutex mutex;
    std::map<std::string, int> results;
    std::map<std::string, std::pair<int, int>> failures; // call number, code
    std::map<std::string, int> callCounts;
    std::map<std::string, Latch> latches;
    uintptr_t nextHandle = 0x1000;

    std::atomic<int> configurationCalls { 0 };
    std::atomic<bool> processing { false };
    std::atomic<int> overlaps { 0 };
    std::atomic<int> audioBlocks { 0 };
    std::atomic<float> lastFirstInputSample { 0.0f };
};

} // namespace halcyra::test
