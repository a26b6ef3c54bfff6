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
// Ours with the other planners of CvecfPlanCache: estimated plans
// (deterministic, FFTW_ESTIMATE) and measured ones (FFTW_MEASURE now, which
// can differ from run to run), as references for the embedded-wisdom plans
// the engine uses.
std::unique_ptr<BenchEngine> CreateOursEstimatedEngine(const BenchSignal& impulse, int rate, int block);
std::unique_ptr<BenchEngine> CreateOursMeasuredEngine(const BenchSignal& impulse, int rate, int block);
std::unique_ptr<BenchEngine> CreateZitaEngine(const BenchSignal& impulse, int rate, int block);
std::unique_ptr<BenchEngine> CreateJuceLatencyEngine(const BenchSignal& impulse, int rate, int block);
std::unique_ptr<BenchEngine> CreateJuceNonUniformEngine(const BenchSignal& impulse, int rate, int block, int head);
