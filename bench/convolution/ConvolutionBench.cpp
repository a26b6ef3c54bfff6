// Runs the engine side by side with zita-convolver and JUCE's convolution and
// prints CPU per second of audio, the longest call, the latency and the
// set-up time of each, and their accuracy against a double-precision
// reference. --quick runs only the accuracy case and fails when ours is off
// by more than 1e-5 of the peak. --head N sets juce-nu's head (4096).
#include "BenchEngine.h"


#include <juce_dsp/juce_dsp.h>

#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr uint64_t kImpulseSeed = 0x5eed1;
constexpr uint64_t kInputSeed = 0x5eed2;
constexpr double kTimedAudioSeconds = 10.0;
constexpr double kCpuLimitSeconds = 20.0;
constexpr double kMaxAccuracyError = 1e-5;

struct EngineFactory
{
    const char* name;
    std::function<std::unique_ptr<BenchEngine>(const BenchSignal&, int, int)> create;
};

struct Figures
{
    double cpuPerSecond = 0.0;
    double worstBlock = 0.0;
    double audioSeconds = 0.0;
    double setupSeconds = 0.0;
    int latency = 0;
};

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Reproducible white noise in [-1, 1).
class UniformNoise
{
public:
    explicit UniformNoise(unsigned seed)
        : m_Generator(seed)
    {
    }
    double next() { return static_cast<double>(m_Generator()) / 2147483648.0 - 1.0; }

private:
    std::mt19937 m_Generator;
};

// Independent channels of noise under an exponential envelope that reaches
// -60 dB at the end.
BenchSignal DecayingNoise(int length)
{
    BenchSignal impulse(2, std::vector<float>(static_cast<std::size_t>(length)));
    const double decayPerSample = std::log(1e-3) / static_cast<double>(std::max(1, length - 1));
    for (int channel = 0; channel < 2; ++channel)
    {
        UniformNoise random(static_cast<unsigned>(kImpulseSeed) + static_cast<unsigned>(channel));
        for (int i = 0; i < length; ++i)
            impulse[static_cast<std::size_t>(channel)][static_cast<std::size_t>(i)] =
                static_cast<float>(random.next() * std::exp(decayPerSample * i));
    }
    return impulse;
}

BenchSignal WhiteNoise(int length)
{
    BenchSignal signal(2, std::vector<float>(static_cast<std::size_t>(length)));
    for (int channel = 0; channel < 2; ++channel)
    {
        UniformNoise random(static_cast<unsigned>(kInputSeed) + static_cast<unsigned>(channel));
        for (float& x : signal[static_cast<std::size_t>(channel)])
            x = static_cast<float>(random.next());
    }
    return signal;
}

std::string RateLabel(int rate)
{
    return std::to_string(rate / 1000) + "k";
}

// Feeds `input` (a whole number of blocks, looped) block by block.
class BlockFeeder
{
public:
    BlockFeeder(const BenchSignal& input, int block)
        : m_rInput(input)
        , m_iBlock(block)
        , m_Output(2, std::vector<float>(static_cast<std::size_t>(block)))
    {
    }

    void Run(BenchEngine& engine, long blockIndex)
    {
        const long blocksInInput = static_cast<long>(m_rInput[0].size()) / m_iBlock;
        const std::size_t offset = static_cast<std::size_t>((blockIndex % blocksInInput) * m_iBlock);
        const float* in[2] = {m_rInput[0].data() + offset, m_rInput[1].data() + offset};
        float* out[2] = {m_Output[0].data(), m_Output[1].data()};
        engine.Process(in, out);
    }

    const BenchSignal& GetOutput() const { return m_Output; }

private:
    const BenchSignal& m_rInput;
    const int m_iBlock;
    BenchSignal m_Output;
};

Figures Measure(const EngineFactory& factory, const BenchSignal& impulse, const BenchSignal& input, int rate,
                int block)
{
    Figures figures;
    const Clock::time_point setupStart = Clock::now();
    std::unique_ptr<BenchEngine> engine = factory.create(impulse, rate, block);
    figures.setupSeconds = std::chrono::duration<double>(Clock::now() - setupStart).count();
    figures.latency = engine->GetLatency();

    juce::ScopedNoDenormals noDenormals;
    BlockFeeder feeder(input, block);
    const long warmUpBlocks = (rate + block - 1) / block;
    long blockIndex = 0;
    for (; blockIndex < warmUpBlocks; ++blockIndex)
        feeder.Run(*engine, blockIndex);

    const long timedBlocks = static_cast<long>(kTimedAudioSeconds * rate / block);
    const double blockPeriod = static_cast<double>(block) / rate;
    const double cpuStart = ProcessCpuSeconds();
    double cpuUsed = 0.0;
    long done = 0;
    for (; done < timedBlocks && cpuUsed < kCpuLimitSeconds; ++done)
    {
        const Clock::time_point callStart = Clock::now();
        feeder.Run(*engine, blockIndex++);
        const double call = std::chrono::duration<double>(Clock::now() - callStart).count();
        figures.worstBlock = std::max(figures.worstBlock, call / blockPeriod);
        if (done % 16 == 15)
            cpuUsed = ProcessCpuSeconds() - cpuStart;
    }
    cpuUsed = ProcessCpuSeconds() - cpuStart;
    figures.audioSeconds = static_cast<double>(done) * blockPeriod;
    figures.cpuPerSecond = cpuUsed / figures.audioSeconds;
    return figures;
}

// Linear convolution of one channel in double precision through FFTW.
std::vector<double> ReferenceConvolution(const std::vector<float>& x, const std::vector<float>& h)
{
    const std::size_t length = x.size() + h.size() - 1;
    std::size_t size = 1;
    while (size < length)
        size <<= 1;
    const std::size_t bins = size / 2 + 1;
    double* a = fftw_alloc_real(size);
    double* b = fftw_alloc_real(size);
    fftw_complex* fa = fftw_alloc_complex(bins);
    fftw_complex* fb = fftw_alloc_complex(bins);
    std::fill(a, a + size, 0.0);
    std::fill(b, b + size, 0.0);
    std::copy(x.begin(), x.end(), a);
    std::copy(h.begin(), h.end(), b);
    fftw_plan forwardA = fftw_plan_dft_r2c_1d(static_cast<int>(size), a, fa, FFTW_ESTIMATE);
    fftw_plan forwardB = fftw_plan_dft_r2c_1d(static_cast<int>(size), b, fb, FFTW_ESTIMATE);
    fftw_plan inverse = fftw_plan_dft_c2r_1d(static_cast<int>(size), fa, a, FFTW_ESTIMATE);
    fftw_execute(forwardA);
    fftw_execute(forwardB);
    for (std::size_t k = 0; k < bins; ++k)
    {
        const double re = fa[k][0] * fb[k][0] - fa[k][1] * fb[k][1];
        const double im = fa[k][0] * fb[k][1] + fa[k][1] * fb[k][0];
        fa[k][0] = re / static_cast<double>(size);
        fa[k][1] = im / static_cast<double>(size);
    }
    fftw_execute(inverse);
    std::vector<double> result(a, a + length);
    fftw_destroy_plan(forwardA);
    fftw_destroy_plan(forwardB);
    fftw_destroy_plan(inverse);
    fftw_free(a);
    fftw_free(b);
    fftw_free(fa);
    fftw_free(fb);
    return result;
}

// Largest error of each engine against the reference, aligned by its
// latency and divided by the reference's peak. True when ours is within bounds.
bool RunAccuracy(const std::vector<EngineFactory>& factories)
{
    constexpr int kRate = 48000;
    const BenchSignal impulse = DecayingNoise(kRate);
    const BenchSignal input = WhiteNoise(2 * kRate);
    std::vector<std::vector<double>> reference;
    double peak = 0.0;
    for (int channel = 0; channel < 2; ++channel)
    {
        reference.push_back(ReferenceConvolution(input[channel], impulse[channel]));
        for (double y : reference.back())
            peak = std::max(peak, std::fabs(y));
    }

    bool oursWithinBounds = true;
    for (int block : {64, 256, 1024})
    {
        for (const EngineFactory& factory : factories)
        {
            std::unique_ptr<BenchEngine> engine = factory.create(impulse, kRate, block);
            const int latency = engine->GetLatency();
            BlockFeeder feeder(input, block);
            const long blocks = static_cast<long>(input[0].size()) / block;
            double worst = 0.0;
            for (long i = 0; i < blocks; ++i)
            {
                feeder.Run(*engine, i);
                for (int channel = 0; channel < 2; ++channel)
                    for (int k = 0; k < block; ++k)
                    {
                        const long t = i * block + k - latency;
                        if (t >= 0)
                            worst = std::max(worst, std::fabs(feeder.GetOutput()[channel][k] - reference[channel][t]));
                    }
            }
            const double error = worst / peak;
            std::printf("maxerr %s B=%d %s: %.3g\n", factory.name, block, RateLabel(kRate).c_str(), error);
            if (std::strcmp(factory.name, "ours") == 0 && !(error <= kMaxAccuracyError))
                oursWithinBounds = false;
        }
    }
    return oursWithinBounds;
}
} // namespace

int main(int argc, char** argv)
{
    bool quick = false;
    int head = 4096;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--quick") == 0)
            quick = true;
        else if (std::strcmp(argv[i], "--head") == 0 && i + 1 < argc)
            head = std::atoi(argv[++i]);
    }

    const std::vector<EngineFactory> factories = {
        {"ours", CreateOursEngine},
        {"zita", CreateZitaEngine},
        {"juce-lat", CreateJuceLatencyEngine},
        {"juce-nu", [head](const BenchSignal& impulse, int rate, int block) {
             return CreateJuceNonUniformEngine(impulse, rate, block, head);
         }},
    };

    const bool accurate = RunAccuracy(factories);
    if (quick)
        return accurate ? 0 : 1;

    std::vector<std::string> ratioLines;
    double logSum = 0.0;
    int ratioCount = 0;
    for (int rate : {48000, 96000})
    {
        const BenchSignal input = WhiteNoise(rate);
        for (int seconds : {1, 3, 8, 26})
        {
            const BenchSignal impulse = DecayingNoise(seconds * rate);
            for (int block : {64, 256, 1024})
            {
                char label[64];
                std::snprintf(label, sizeof(label), "B=%d IR=%ds %s", block, seconds, RateLabel(rate).c_str());
                std::vector<Figures> figures;
                for (const EngineFactory& factory : factories)
                {
                    figures.push_back(Measure(factory, impulse, input, rate, block));
                    const Figures& f = figures.back();
                    std::printf("case %s engine=%s cpu_per_s=%.4f worst_block=%.3f latency=%d setup_s=%.3f audio_s=%.2f\n",
                                label, factory.name, f.cpuPerSecond, f.worstBlock, f.latency, f.setupSeconds,
                                f.audioSeconds);
                    std::fflush(stdout);
                }
                for (std::size_t peer = 1; peer < factories.size(); ++peer)
                {
                    const double ratio = figures[0].cpuPerSecond / figures[peer].cpuPerSecond;
                    char line[128];
                    std::snprintf(line, sizeof(line), "ratio ours/%s %s: %.3f", factories[peer].name, label, ratio);
                    ratioLines.push_back(line);
                    if (peer == 1)
                    {
                        logSum += std::log(ratio);
                        ++ratioCount;
                    }
                }
            }
        }
    }
    for (const std::string& line : ratioLines)
        std::printf("%s\n", line.c_str());
    std::printf("ratio ours/zita geomean: %.3f\n", std::exp(logSum / ratioCount));
    return accurate ? 0 : 1;
}
