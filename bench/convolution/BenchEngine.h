#pragma once

#include <memory>
#include <vector>

// Planar stereo signal.
using BenchSignal = std::vector<std::vector<float>>;

// One convolution engine under measurement: set up with a stereo impulse for
// one rate and one host block, then fed exactly one host block per call.
class BenchEngine
{
public:
    virtual ~BenchEngine() = default;

    virtual const char* GetName() const = 0;
    // Output delay in samples beyond the convolution itself.
    virtual int GetLatency() const = 0;
    // One host block of two channels.
    virtual void Process(const float* const* input, float* const* output) = 0;
    // Bytes of frequency-domain impulse and input memory, 0 when not known.
    virtual long GetSpectraBytes() const { return 0; }
};

std::unique_ptr<BenchEngine> CreateOursEngine(const BenchSignal& impulse, int rate, int block);
// Ours with measured transform plans (FFTW_MEASURE), as a reference for the
// deterministic ones; see CvecfPlanCache.
std::unique_ptr<BenchEngine> CreateOursMeasuredEngine(const BenchSignal& impulse, int rate, int block);
std::unique_ptr<BenchEngine> CreateZitaEngine(const BenchSignal& impulse, int rate, int block);
std::unique_ptr<BenchEngine> CreateJuceLatencyEngine(const BenchSignal& impulse, int rate, int block);
std::unique_ptr<BenchEngine> CreateJuceNonUniformEngine(const BenchSignal& impulse, int rate, int block, int head);
