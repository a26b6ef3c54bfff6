/*
 * Implements the recording engine. Each configuration method turns its arguments into an
 * EngineCall and hands it to finish. finish numbers the call per operation, picks its result from
 * the setResult and failCall tables, records it in the journal and then lets any armed latch hold
 * it. A ConfigurationCall guard spans each configuration method, and Process with samples checks
 * from the other side, so an overlap between the two is counted by whichever starts second. The
 * result tables, call counts, latches and handle counter share one mutex, while the overlap and
 * audio-block counters are atomics read by the getters.
 */
#include "RecordingEngine.h"

namespace halcyra::test
{

/** Marks a configuration call for the overlap check while it runs. */
class RecordingEngine::ConfigurationCall
{
public:
    // The call is counted before processing is checked, so an audio block that starts afterwards
    // sees it through configurationCalls.
    explicit ConfigurationCall (RecordingEngine& e) : engine (e)
    {
        ++engine.configurationCalls;
        if (engine.processing.load())
            ++engine.overlaps;
    }

    // Runs when the configuration method returns, after finish and any latch wait, so a held call
    // stays counted for its whole hold.
    ~ConfigurationCall() { --engine.configurationCalls; }

private:
    RecordingEngine& engine;
};

namespace
{
/** A call that hands over an impulse, with its samples. */
EngineCall impulseCall (const char* operation, const float** impulse, int length, int numChannels, int sampleRate)
{
    // The arguments are stored as floats in the order length, channels, rate; with a null impulse
    // only these are recorded and call.impulse stays empty, which TinyImpulseFiles::modeOf reads
    // as -1.
    EngineCall call { 0, operation, { (float) length, (float) numChannels, (float) sampleRate } };

    if (impulse != nullptr)
        for (int ch = 0; ch < numChannels; ++ch)
            call.impulse.emplace_back (impulse[ch], impulse[ch] + length);

    return call;
}
} // namespace

RecordingEngine::RecordingEngine (EngineJournal& j, int n) : journal (j), instance (n) {}

void RecordingEngine::setResult (const std::string& operation, int code)
{
    std::lock_guard<std::mutex> lock (mutex);
    results[operation] = code;
}

void RecordingEngine::failCall (const std::string& operation, int callNumber, int code)
{
    std::lock_guard<std::mutex> lock (mutex);
    failures[operation] = { callNumber, code };
}

Latch& RecordingEngine::hold (const std::string& operation)
{
    std::lock_guard<std::mutex> lock (mutex);
    auto& latch = latches[operation];
    latch.arm();
    return latch;
}

int RecordingEngine::finish (EngineCall call)
{
    // The instance is stamped here, so callers build their calls with engine 0.
    call.engine = instance;
    const std::string operation = call.operation;
    Latch* latch = nullptr;
    int result = kQuorinNoError;

    {
        std::lock_guard<std::mutex> lock (mutex);
        // Numbers start at 1 per operation and per engine, so the third SetParameter is number 3
        // even if other operations came between.
        const int number = ++callCounts[operation];

        if (auto r = results.find (operation); r != results.end())
            result = r->second;
        // A matching failCall wins over setResult for that one number only;
        // failCall("CreateFilter", 2, c) makes the second CreateFilter return c and the others the
        // setResult code or kQuorinNoError.
        if (auto f = failures.find (operation); f != failures.end() && f->second.first == number)
            result = f->second.second;
        // Map nodes do not move, so the pointer stays valid after the lock is dropped; a latch
        // that has already passed is disarmed, and later pass calls return at once.
        if (auto l = latches.find (operation); l != latches.end())
            latch = &l->second;
    }

    // The call is recorded before the latch is passed, so a test whose waitUntilEntered succeeds
    // already finds it in the journal; both steps run outside the engine mutex, so hold and
    // setResult stay usable while the call waits.
    journal.record (std::move (call));

    if (latch != nullptr)
        latch->pass();

    return result;
}

int RecordingEngine::Initialize (int sampleRate, int numChannels, int blockSize)
{
    ConfigurationCall guard (*this);
    return finish ({ 0, "Initialize", { (float) sampleRate, (float) numChannels, (float) blockSize } });
}

int RecordingEngine::Process (const float** input, float** output, int numSamples)
{
    // Only blocks with samples count as audio; zero or negative numSamples falls through and is
    // journaled like a configuration call.
    if (numSamples > 0)
    {
        processing.store (true);
        if (configurationCalls.load() > 0)
            ++overlaps;
        ++audioBlocks;
        if (input != nullptr && input[0] != nullptr)
            lastFirstInputSample.store (input[0][0]);
        processing.store (false);
        return kQuorinNoError;
    }

    ConfigurationCall guard (*this);
    return finish ({ 0, "Process", { input == nullptr ? 0.0f : 1.0f, output == nullptr ? 0.0f : 1.0f, (float) numSamples } });
}

int RecordingEngine::Reset()
{
    ConfigurationCall guard (*this);
    return finish ({ 0, "Reset" });
}

int RecordingEngine::SetImpulseResponse (const float** impulse, int length, int numChannels, int sampleRate)
{
    ConfigurationCall guard (*this);
    return finish (impulseCall ("SetImpulseResponse", impulse, length, numChannels, sampleRate));
}

int RecordingEngine::GetProcessImpulseResponse (float**, int*, int*)
{
    ConfigurationCall guard (*this);
    return finish ({ 0, "GetProcessImpulseResponse" });
}

int RecordingEngine::SetParameter (int id, float value)
{
    ConfigurationCall guard (*this);
    return finish ({ 0, "SetParameter", { (float) id, value } });
}

float RecordingEngine::GetParameter (int id)
{
    ConfigurationCall guard (*this);
    // Always returns 0.0f; a result set for GetParameter is still looked up but dropped.
    finish ({ 0, "GetParameter", { (float) id } });
    return 0.0f;
}

int RecordingEngine::SetStretchnPitch (float stretch, float pitch, _IRPart_ part)
{
    ConfigurationCall guard (*this);
    return finish ({ 0, "SetStretchnPitch", { stretch, pitch, (float) part } });
}

int RecordingEngine::CreateFilter (void** handle, _FilterTypes_ type, _IRPart_ part)
{
    ConfigurationCall guard (*this);
    void* created = nullptr;

    {
        std::lock_guard<std::mutex> lock (mutex);
        // Handles come from a counter that starts at 0x1000 and steps by 0x10, so the first
        // CreateFilter on an engine yields 0x1000 and the fourth 0x1030; a failed call still uses
        // up its value.
        created = reinterpret_cast<void*> (nextHandle);
        nextHandle += 0x10;
    }

    // The journal keeps the handle even when the call fails, but the caller then gets null.
    const int result = finish ({ 0, "CreateFilter", { (float) type, (float) part }, created });
    *handle = result == kQuorinNoError ? created : nullptr;
    return result;
}

int RecordingEngine::DestroyFilter (void** handle)
{
    ConfigurationCall guard (*this);
    // The handle passed in is recorded, and the caller's pointer is cleared whatever the result.
    const int result = finish ({ 0, "DestroyFilter", {}, handle != nullptr ? *handle : nullptr });
    if (handle != nullptr)
        *handle = nullptr;
    return result;
}

int RecordingEngine::SetFilterParameter (void* handle, float frequency, float gainDb, float q)
{
    ConfigurationCall guard (*this);
    return finish ({ 0, "SetFilterParameter", { frequency, gainDb, q }, handle });
}

int RecordingEngine::GetFilterParameter (void* handle, float*, float*, float*)
{
    ConfigurationCall guard (*this);
    return finish ({ 0, "GetFilterParameter", {}, handle });
}

int RecordingEngine::SetEnvelope (_EnvelopePoint_**, int count)
{
    ConfigurationCall guard (*this);
    return finish ({ 0, "SetEnvelope", { (float) count } });
}

int RecordingEngine::GetEnvelope (_EnvelopePoint_**)
{
    ConfigurationCall guard (*this);
    return finish ({ 0, "GetEnvelope" });
}

int RecordingEngine::ApplyParameterChanges (void (*callback) (void*), void* user)
{
    ConfigurationCall guard (*this);
    return finish ({ 0, "ApplyParameterChanges", { callback == nullptr ? 0.0f : 1.0f, user == nullptr ? 0.0f : 1.0f } });
}

int RecordingEngine::ReleaseStoredImpulse()
{
    ConfigurationCall guard (*this);
    return finish ({ 0, "ReleaseStoredImpulse" });
}

int RecordingEngine::RestoreImpulseResponse (const float** impulse, int length, int numChannels, int sampleRate)
{
    ConfigurationCall guard (*this);
    return finish (impulseCall ("RestoreImpulseResponse", impulse, length, numChannels, sampleRate));
}

} // namespace halcyra::test
