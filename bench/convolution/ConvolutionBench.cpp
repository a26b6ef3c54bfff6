// Runs the engine side by side with zita-convolver and JUCE's convolution and
// prints, per case, CPU per second of audio, the longest call and the 99.9th
// percentile call (wall clock and the calling thread's CPU clock, over the
// block period), the calling thread's minor page faults in the timed calls
// (in all, the calls with any, the most in one call), the latency, the
// set-up time and our spectra memory; then ours against the cheaper of zita
// and juce-nu per case, their geometric mean and the worst case, with
// whether our longest call and 99.9th percentile (thread CPU) hold the goal
// of at most 0.25 and 0.15 of the period; and the accuracy against a
// double-precision reference: everyone's with a 1 s impulse, ours in every
// case of the run, and every engine's output of every block fed in every
// timed run. A case where any engine is off by more than 1e-5 of the peak
// is refused: it says so, none of its figures counts, and the program exits
// with 1 at the end.
//
// Usage: convolution_bench [--quick] [--head N] [--blocks 64,128,...]
//        [--ir 1,3,...] [--rates 48000,96000] [--engines ours,zita,...]
//        [--seconds S] [--repeat N]
// --quick runs only the 1 s accuracy cases; the run fails when any engine is
// off by more than 1e-5 of the peak in any case; --head sets juce-nu's head (4096); the lists select the
// cases and engines (default: all); --seconds is the timed audio per case (10);
// --repeat measures every engine N times per case (1), the engines taking
// turns, and prints the median CPU and the lowest longest call and 99.9th
// percentile: a stall of the machine shows in one run, a stall of the engine
// in every run.
//
// Besides "ours", whose transforms are planned from the wisdom embedded at
// build time, the engines "ours-estimated" (FFTW_ESTIMATE, deterministic too)
// and "ours-measured" (FFTW_MEASURE now, which can differ from run to run)
// compare the planners; each of the three gets its ratio to zita per case
// and as a geometric mean.
#include "BenchEngine.h"
#include "MachineReadings.h"

#include "vecf/CvecfPlanCache.h"


#include <juce_dsp/juce_dsp.h>

#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr uint64_t kImpulseSeed = 0x5eed1;
constexpr uint64_t kInputSeed = 0x5eed2;
constexpr double kDefaultTimedSeconds = 10.0;
constexpr double kCpuLimitSeconds = 20.0;
constexpr double kMaxAccuracyError = 1e-5;
// The goal for our calls on the calling thread's CPU clock, as fractions of
// the block period: the longest, and the 99.9th percentile.
constexpr double kGoalWorst = 0.25;
constexpr double kGoalPercentile = 0.15;

struct EngineFactory
{
    const char* name;
    std::function<std::unique_ptr<BenchEngine>(const BenchSignal&, int, int)> create;
};

// Call durations as fractions of the block period.
struct CallLoad
{
    double worst = 0.0;
    double percentile999 = 0.0;
};

struct Figures
{
    double cpuPerSecond = 0.0;
    CallLoad wall;
    CallLoad thread;
    double audioSeconds = 0.0;
    double setupSeconds = 0.0;
    int latency = 0;
    long spectraBytes = 0;
    // Minor page faults of the calling thread in the timed calls: in all,
    // the calls that took any, the most in one call.
    long faults = 0;
    long faultCalls = 0;
    long mostFaults = 0;
    // Largest error of the output of every block fed (warm-up and timed)
    // against the reference, over its peak; NaN when any sample was NaN.
    double error = 0.0;
};

// The larger error, NaN when either is.
double WorseError(double a, double b)
{
    return std::isnan(a) || std::isnan(b) ? std::nan("") : std::max(a, b);
}

CallLoad Summarise(std::vector<double>& calls, double blockPeriod)
{
    CallLoad load;
    if (calls.empty())
        return load;
    const std::size_t rank = std::min(calls.size() - 1, static_cast<std::size_t>(0.999 * calls.size()));
    std::nth_element(calls.begin(), calls.begin() + static_cast<long>(rank), calls.end());
    load.percentile999 = calls[rank] / blockPeriod;
    load.worst = *std::max_element(calls.begin(), calls.end()) / blockPeriod;
    return load;
}

// The median CPU and set-up time over the runs, the lowest longest call and
// 99.9th percentile, and the most page faults.
Figures Combine(std::vector<Figures> runs)
{
    const auto median = [&](auto field) {
        std::vector<double> values;
        for (const Figures& run : runs)
            values.push_back(field(run));
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    Figures combined = runs.front();
    combined.cpuPerSecond = median([](const Figures& f) { return f.cpuPerSecond; });
    combined.setupSeconds = median([](const Figures& f) { return f.setupSeconds; });
    for (const Figures& run : runs)
    {
        combined.wall.worst = std::min(combined.wall.worst, run.wall.worst);
        combined.thread.worst = std::min(combined.thread.worst, run.thread.worst);
        combined.wall.percentile999 = std::min(combined.wall.percentile999, run.wall.percentile999);
        combined.thread.percentile999 = std::min(combined.thread.percentile999, run.thread.percentile999);
        combined.faults = std::max(combined.faults, run.faults);
        combined.faultCalls = std::max(combined.faultCalls, run.faultCalls);
        combined.mostFaults = std::max(combined.mostFaults, run.mostFaults);
        combined.error = WorseError(combined.error, run.error);
    }
    return combined;
}

std::vector<int> ParseList(const char* text)
{
    std::vector<int> values;
    const char* p = text;
    while (*p != '\0')
    {
        char* end = nullptr;
        const long value = std::strtol(p, &end, 10);
        if (end == p)
            break;
        values.push_back(static_cast<int>(value));
        p = *end == ',' ? end + 1 : end;
    }
    return values;
}

std::string LoadAverage()
{
    std::FILE* file = std::fopen("/proc/loadavg", "r");
    char text[64] = "unknown";
    if (file != nullptr)
    {
        if (std::fgets(text, sizeof(text), file) == nullptr)
            std::strcpy(text, "unknown");
        std::fclose(file);
    }
    std::string result(text);
    while (!result.empty() && (result.back() == '\n' || result.back() == ' '))
        result.pop_back();
    return result;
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

// The double-precision reference of a stereo input through the impulse, and
// its peak, which every error is divided by.
struct Reference
{
    std::vector<std::vector<double>> channels;
    double peak = 0.0;
};

Reference MakeReference(const BenchSignal& input, const BenchSignal& impulse)
{
    Reference reference;
    for (std::size_t channel = 0; channel < 2; ++channel)
    {
        reference.channels.push_back(ReferenceConvolution(input[channel], impulse[channel]));
        for (double y : reference.channels.back())
            reference.peak = std::max(reference.peak, std::fabs(y));
    }
    return reference;
}

// An engine's largest error against the reference, aligned by its latency,
// over the reference's peak.
class ErrorMeter
{
public:
    ErrorMeter(const Reference& reference, int latency)
        : m_rReference(reference)
        , m_iLatency(latency)
    {
    }

    // `count` samples of both channels that start at sample `start` of the
    // output.
    void Add(const float* const* output, long count, long start)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (long k = 0; k < count; ++k)
            {
                const long t = start + k - m_iLatency;
                if (t < 0)
                    continue;
                const double error =
                    std::fabs(output[channel][k] - m_rReference.channels[static_cast<std::size_t>(channel)]
                                                                        [static_cast<std::size_t>(t)]);
                m_bNaN = m_bNaN || std::isnan(error);
                m_dWorst = std::max(m_dWorst, error);
            }
    }

    double Get() const { return m_bNaN ? std::nan("") : m_dWorst / m_rReference.peak; }

private:
    const Reference& m_rReference;
    const int m_iLatency;
    double m_dWorst = 0.0;
    bool m_bNaN = false;
};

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
        const std::size_t offset = Offset(blockIndex);
        const float* in[2] = {m_rInput[0].data() + offset, m_rInput[1].data() + offset};
        float* out[2] = {m_Output[0].data(), m_Output[1].data()};
        engine.Process(in, out);
    }

    const BenchSignal& GetOutput() const { return m_Output; }

    // The input the first `numBlocks` calls are fed, in one piece.
    BenchSignal Fed(long numBlocks) const
    {
        const std::size_t block = static_cast<std::size_t>(m_iBlock);
        BenchSignal fed(2, std::vector<float>(static_cast<std::size_t>(numBlocks) * block));
        for (long i = 0; i < numBlocks; ++i)
            for (std::size_t channel = 0; channel < 2; ++channel)
                std::copy_n(m_rInput[channel].begin() + static_cast<long>(Offset(i)), block,
                            fed[channel].begin() + i * m_iBlock);
        return fed;
    }

private:
    std::size_t Offset(long blockIndex) const
    {
        const long blocksInInput = static_cast<long>(m_rInput[0].size()) / m_iBlock;
        return static_cast<std::size_t>((blockIndex % blocksInInput) * m_iBlock);
    }

    const BenchSignal& m_rInput;
    const int m_iBlock;
    BenchSignal m_Output;
};

// How many blocks Measure feeds: a second to warm up, then the timed ones.
struct BlockCounts
{
    long warmUp = 0;
    long timed = 0;
};

BlockCounts CountBlocks(int rate, int block, double timedSeconds)
{
    return {(rate + block - 1) / block, static_cast<long>(timedSeconds * rate / block)};
}

// `reference` is that of the input of every block Measure feeds; each
// block's output is kept (outside the timed call) and checked against it
// after the timed calls.
Figures Measure(const EngineFactory& factory, const BenchSignal& impulse, const BenchSignal& input, int rate,
                int block, double timedSeconds, const Reference& reference)
{
    Figures figures;
    const Clock::time_point setupStart = Clock::now();
    std::unique_ptr<BenchEngine> engine = factory.create(impulse, rate, block);
    figures.setupSeconds = std::chrono::duration<double>(Clock::now() - setupStart).count();
    figures.latency = engine->GetLatency();
    figures.spectraBytes = engine->GetSpectraBytes();

    juce::ScopedNoDenormals noDenormals;
    BlockFeeder feeder(input, block);
    const BlockCounts counts = CountBlocks(rate, block, timedSeconds);
    // Written through once here, so keeping a block touches no new page.
    BenchSignal kept(2, std::vector<float>(static_cast<std::size_t>((counts.warmUp + counts.timed) * block)));
    const auto keep = [&](long blockIndex) {
        for (std::size_t channel = 0; channel < 2; ++channel)
            std::copy(feeder.GetOutput()[channel].begin(), feeder.GetOutput()[channel].end(),
                      kept[channel].begin() + blockIndex * block);
    };
    long blockIndex = 0;
    for (; blockIndex < counts.warmUp; ++blockIndex)
    {
        feeder.Run(*engine, blockIndex);
        keep(blockIndex);
    }

    const long timedBlocks = counts.timed;
    const double blockPeriod = static_cast<double>(block) / rate;
    std::vector<double> wallCalls;
    std::vector<double> threadCalls;
    wallCalls.reserve(static_cast<std::size_t>(timedBlocks));
    threadCalls.reserve(static_cast<std::size_t>(timedBlocks));
    const double cpuStart = halcyra::bench::cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    double cpuUsed = 0.0;
    long done = 0;
    for (; done < timedBlocks && cpuUsed < kCpuLimitSeconds; ++done)
    {
        const long faultsBefore = halcyra::bench::threadMinorFaults();
        const double threadStart = halcyra::bench::cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const Clock::time_point callStart = Clock::now();
        feeder.Run(*engine, blockIndex);
        const double wall = std::chrono::duration<double>(Clock::now() - callStart).count();
        threadCalls.push_back(halcyra::bench::cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - threadStart);
        const long faults = halcyra::bench::threadMinorFaults() - faultsBefore;
        wallCalls.push_back(wall);
        keep(blockIndex++);
        figures.faults += faults;
        figures.faultCalls += faults > 0 ? 1 : 0;
        figures.mostFaults = std::max(figures.mostFaults, faults);
        if (done % 16 == 15)
            cpuUsed = halcyra::bench::cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
    }
    cpuUsed = halcyra::bench::cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
    figures.audioSeconds = static_cast<double>(done) * blockPeriod;
    figures.cpuPerSecond = cpuUsed / figures.audioSeconds;
    figures.wall = Summarise(wallCalls, blockPeriod);
    figures.thread = Summarise(threadCalls, blockPeriod);

    ErrorMeter error(reference, figures.latency);
    const float* output[2] = {kept[0].data(), kept[1].data()};
    error.Add(output, blockIndex * block, 0);
    figures.error = error.Get();
    return figures;
}

// Whether an engine's error lets its figures count. Ours and every peer are
// held to the same bound: a peer that computes something else would
// otherwise be timed for other work.
bool Holds(double error)
{
    return error <= kMaxAccuracyError;
}

// Says that a case is refused because of an engine's output.
void Refuse(const char* label, const char* engine, double error)
{
    std::printf("refused case %s: %s is off by %.3g of the peak (at most %.0e allowed); no figure of the case "
                "counts\n",
                label, engine, error, kMaxAccuracyError);
    std::fflush(stdout);
}

// Ours' largest error over the cases checked so far, and where; and the
// cases refused because of a wrong output.
struct Accuracy
{
    double worst = 0.0;
    std::string worstCase = "none";
    int cases = 0;
    std::vector<std::string> refused;
};

// Largest error of each engine against the reference, aligned by its
// latency and divided by the reference's peak, for an impulse of
// impulseSeconds at `rate` and a longer input, so every partition of the
// impulse takes part. Ours' errors go into `accuracy`, and a case with any
// engine off is refused there.
void RunAccuracy(const std::vector<EngineFactory>& factories, int impulseSeconds, const std::vector<int>& blocks,
                 int rate, Accuracy& accuracy)
{
    const BenchSignal impulse = DecayingNoise(impulseSeconds * rate);
    const BenchSignal input = WhiteNoise((impulseSeconds + 1) * rate);
    const Reference reference = MakeReference(input, impulse);

    for (int block : blocks)
    {
        char label[64];
        std::snprintf(label, sizeof(label), "B=%d IR=%ds %s", block, impulseSeconds, RateLabel(rate).c_str());
        bool refused = false;
        for (const EngineFactory& factory : factories)
        {
            std::unique_ptr<BenchEngine> engine = factory.create(impulse, rate, block);
            BlockFeeder feeder(input, block);
            ErrorMeter meter(reference, engine->GetLatency());
            const long numBlocks = static_cast<long>(input[0].size()) / block;
            for (long i = 0; i < numBlocks; ++i)
            {
                feeder.Run(*engine, i);
                const float* output[2] = {feeder.GetOutput()[0].data(), feeder.GetOutput()[1].data()};
                meter.Add(output, block, i * block);
            }
            const double error = meter.Get();
            std::printf("maxerr %s %s: %.3g\n", factory.name, label, error);
            std::fflush(stdout);
            if (!Holds(error))
            {
                Refuse(label, factory.name, error);
                refused = true;
            }
            if (std::strcmp(factory.name, "ours") == 0)
            {
                ++accuracy.cases;
                // A NaN counts as the worst.
                if (!(error <= accuracy.worst))
                {
                    accuracy.worst = error;
                    accuracy.worstCase = label;
                }
            }
        }
        if (refused)
            accuracy.refused.push_back(label);
    }
}

void PrintRefused(const Accuracy& accuracy)
{
    std::string cases;
    for (const std::string& label : accuracy.refused)
        cases += (cases.empty() ? " (" : ", ") + label;
    std::printf("cases refused for a wrong output: %zu%s%s\n", accuracy.refused.size(), cases.c_str(),
                cases.empty() ? "" : ")");
}

int Run(int argc, char** argv)
{
    bool quick = false;
    int head = 4096;
    double timedSeconds = kDefaultTimedSeconds;
    int repeat = 1;
    std::vector<int> blocks = {64, 128, 256, 1024};
    std::vector<int> impulseSeconds = {1, 3, 8, 26};
    std::vector<int> rates = {48000, 96000};
    std::string engineList = "ours,ours-estimated,ours-measured,zita,juce-lat,juce-nu";
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--quick")
            quick = true;
        else if (option == "--head" && hasValue)
            head = std::atoi(argv[++i]);
        else if (option == "--blocks" && hasValue)
            blocks = ParseList(argv[++i]);
        else if (option == "--ir" && hasValue)
            impulseSeconds = ParseList(argv[++i]);
        else if (option == "--rates" && hasValue)
            rates = ParseList(argv[++i]);
        else if (option == "--engines" && hasValue)
            engineList = argv[++i];
        else if (option == "--seconds" && hasValue)
            timedSeconds = std::max(0.1, std::atof(argv[++i]));
        else if (option == "--repeat" && hasValue)
            repeat = std::max(1, std::atoi(argv[++i]));
        else
        {
            std::fprintf(stderr, "unknown option %s\n", option.c_str());
            return 2;
        }
    }

    const std::vector<EngineFactory> allFactories = {
        {"ours", CreateOursEngine},
        {"ours-estimated", CreateOursEstimatedEngine},
        {"ours-measured", CreateOursMeasuredEngine},
        {"zita", CreateZitaEngine},
        {"juce-lat", CreateJuceLatencyEngine},
        {"juce-nu", [head](const BenchSignal& impulse, int rate, int block) {
             return CreateJuceNonUniformEngine(impulse, rate, block, head);
         }},
    };
    // Ours first: every ratio compares with it.
    std::vector<EngineFactory> factories = {allFactories[0]};
    for (std::size_t i = 1; i < allFactories.size(); ++i)
        if (("," + engineList + ",").find("," + std::string(allFactories[i].name) + ",") != std::string::npos)
            factories.push_back(allFactories[i]);

    if (quick)
    {
        // The accuracy check needs none of the planners' comparison.
        factories.erase(std::remove_if(factories.begin(), factories.end(),
                                       [](const EngineFactory& f) { return std::strncmp(f.name, "ours-", 5) == 0; }),
                        factories.end());
    }
    else
    {
        // Each planner's plans made apart, before any engine takes them.
        CvecfPlanCache::GetInstance().PlanEverySizeForComparison();
        std::printf("transform sizes planned from the embedded wisdom: %d\n",
                    CvecfPlanCache::GetInstance().GetNumEmbeddedPlans());
    }

    Accuracy accuracy;
    RunAccuracy(factories, 1, {64, 256, 1024}, 48000, accuracy);
    if (quick)
    {
        PrintRefused(accuracy);
        return accuracy.worst <= kMaxAccuracyError && accuracy.refused.empty() ? 0 : 1;
    }
    // Ours in every case of the run, the longest impulses reaching the
    // largest partitions; every engine's timed runs are checked below.
    for (int rate : rates)
        for (int seconds : impulseSeconds)
            RunAccuracy({factories[0]}, seconds, blocks, rate, accuracy);
    std::printf("maxerr ours worst: %.3g (%s) over %d cases\n", accuracy.worst, accuracy.worstCase.c_str(),
                accuracy.cases);
    const bool accurate = accuracy.worst <= kMaxAccuracyError;

    std::printf("load average at start: %s\n", LoadAverage().c_str());
    std::vector<std::string> ratioLines;
    double logSum = 0.0;
    int ratioCount = 0;
    // Every variant of ours against zita: the planners side by side.
    std::vector<double> zitaLogSums(factories.size(), 0.0);
    int zitaCount = 0;
    std::size_t zitaIndex = factories.size();
    for (std::size_t engine = 0; engine < factories.size(); ++engine)
        if (std::strcmp(factories[engine].name, "zita") == 0)
            zitaIndex = engine;
    const auto isOurs = [&](std::size_t engine) { return std::strncmp(factories[engine].name, "ours", 4) == 0; };
    double worstRatio = 0.0;
    std::string worstRatioCase = "none";
    CallLoad worstWall;
    CallLoad worstThread;
    int goalCases = 0;
    int goalHolds = 0;
    std::string goalMisses;
    long oursFaults = 0;
    for (int rate : rates)
    {
        const BenchSignal input = WhiteNoise(rate);
        for (int seconds : impulseSeconds)
        {
            const BenchSignal impulse = DecayingNoise(seconds * rate);
            for (int block : blocks)
            {
                char label[64];
                std::snprintf(label, sizeof(label), "B=%d IR=%ds %s", block, seconds, RateLabel(rate).c_str());
                const BlockCounts counts = CountBlocks(rate, block, timedSeconds);
                const Reference reference =
                    MakeReference(BlockFeeder(input, block).Fed(counts.warmUp + counts.timed), impulse);
                // The runs take turns between the engines, so a busy spell
                // of the machine falls on all of them alike.
                std::vector<std::vector<Figures>> runs(factories.size());
                for (int run = 0; run < repeat; ++run)
                    for (std::size_t engine = 0; engine < factories.size(); ++engine)
                        runs[engine].push_back(
                            Measure(factories[engine], impulse, input, rate, block, timedSeconds, reference));
                std::vector<Figures> figures;
                for (std::size_t engine = 0; engine < factories.size(); ++engine)
                {
                    figures.push_back(Combine(runs[engine]));
                    const Figures& f = figures.back();
                    std::printf("case %s engine=%s cpu_per_s=%.4f worst_wall=%.3f worst_thread=%.3f "
                                "p999_wall=%.3f p999_thread=%.3f faults=%ld fault_calls=%ld most_faults=%ld "
                                "latency=%d setup_s=%.3f audio_s=%.2f",
                                label, factories[engine].name, f.cpuPerSecond, f.wall.worst, f.thread.worst,
                                f.wall.percentile999, f.thread.percentile999, f.faults, f.faultCalls, f.mostFaults,
                                f.latency, f.setupSeconds, f.audioSeconds);
                    if (f.spectraBytes > 0)
                        std::printf(" spectra_mb=%.2f", static_cast<double>(f.spectraBytes) / (1024.0 * 1024.0));
                    std::printf(" maxerr=%.3g\n", f.error);
                    std::fflush(stdout);
                }
                // An engine that computed something else in any run was
                // timed for other work: the case is left out of every
                // ratio and of the goal.
                bool refused = false;
                for (std::size_t engine = 0; engine < factories.size(); ++engine)
                    if (!Holds(figures[engine].error))
                    {
                        Refuse(label, factories[engine].name, figures[engine].error);
                        refused = true;
                    }
                if (refused)
                {
                    accuracy.refused.push_back(label);
                    continue;
                }
                if (zitaIndex < factories.size())
                {
                    for (std::size_t engine = 0; engine < factories.size(); ++engine)
                        if (isOurs(engine))
                        {
                            const double ratio = figures[engine].cpuPerSecond / figures[zitaIndex].cpuPerSecond;
                            if (engine > 0)
                            {
                                char line[160];
                                std::snprintf(line, sizeof(line), "ratio %s/zita %s: %.3f", factories[engine].name,
                                              label, ratio);
                                ratioLines.push_back(line);
                            }
                            zitaLogSums[engine] += std::log(ratio);
                        }
                    ++zitaCount;
                }
                const Figures& ours = figures[0];
                const bool holds = ours.thread.worst <= kGoalWorst && ours.thread.percentile999 <= kGoalPercentile;
                ++goalCases;
                goalHolds += holds ? 1 : 0;
                if (!holds)
                    goalMisses += std::string(goalMisses.empty() ? "" : ", ") + label;
                oursFaults += ours.faults;
                worstWall.worst = std::max(worstWall.worst, ours.wall.worst);
                worstWall.percentile999 = std::max(worstWall.percentile999, ours.wall.percentile999);
                worstThread.worst = std::max(worstThread.worst, ours.thread.worst);
                worstThread.percentile999 = std::max(worstThread.percentile999, ours.thread.percentile999);

                // The best peer: the cheaper of zita and juce-nu.
                double best = 0.0;
                const char* bestName = nullptr;
                for (std::size_t peer = 1; peer < factories.size(); ++peer)
                {
                    const double ratio = ours.cpuPerSecond / figures[peer].cpuPerSecond;
                    char line[160];
                    std::snprintf(line, sizeof(line), "ratio ours/%s %s: %.3f", factories[peer].name, label, ratio);
                    ratioLines.push_back(line);
                    const bool contender = std::strcmp(factories[peer].name, "zita") == 0 ||
                                           std::strcmp(factories[peer].name, "juce-nu") == 0;
                    if (contender && (bestName == nullptr || figures[peer].cpuPerSecond < best))
                    {
                        best = figures[peer].cpuPerSecond;
                        bestName = factories[peer].name;
                    }
                }
                if (bestName != nullptr)
                {
                    const double ratio = ours.cpuPerSecond / best;
                    char line[256];
                    std::snprintf(line, sizeof(line),
                                  "ratio ours/best %s: %.3f (best %s) worst_thread=%.3f worst_wall=%.3f "
                                  "p999_thread=%.3f p999_wall=%.3f goal=%s faults=%ld",
                                  label, ratio, bestName, ours.thread.worst, ours.wall.worst,
                                  ours.thread.percentile999, ours.wall.percentile999, holds ? "yes" : "no",
                                  ours.faults);
                    ratioLines.push_back(line);
                    logSum += std::log(ratio);
                    ++ratioCount;
                    if (ratio > worstRatio)
                    {
                        worstRatio = ratio;
                        worstRatioCase = label;
                    }
                }
            }
        }
    }
    for (const std::string& line : ratioLines)
        std::printf("%s\n", line.c_str());
    if (ratioCount > 0)
    {
        std::printf("ratio ours/best geomean: %.3f over %d cases\n", std::exp(logSum / ratioCount), ratioCount);
        std::printf("ratio ours/best worst: %.3f (%s)\n", worstRatio, worstRatioCase.c_str());
    }
    for (std::size_t engine = 0; zitaCount > 0 && engine < factories.size(); ++engine)
        if (isOurs(engine))
            std::printf("ratio %s/zita geomean: %.3f over %d cases\n", factories[engine].name,
                        std::exp(zitaLogSums[engine] / zitaCount), zitaCount);
    std::printf("ours worst block over all cases: thread %.3f (p99.9 %.3f), wall %.3f (p99.9 %.3f)\n",
                worstThread.worst, worstThread.percentile999, worstWall.worst, worstWall.percentile999);
    std::printf("ours goal (thread cpu: worst <= %.2f, p99.9 <= %.2f of the period) holds in %d of %d cases: %s%s%s\n",
                kGoalWorst, kGoalPercentile, goalHolds, goalCases, goalHolds == goalCases ? "yes" : "no",
                goalMisses.empty() ? "" : "; misses ", goalMisses.c_str());
    std::printf("ours minor page faults in the timed calls (most of the runs per case), all cases: %ld\n",
                oursFaults);
    PrintRefused(accuracy);
    std::printf("load average at end: %s\n", LoadAverage().c_str());
    return accurate && accuracy.refused.empty() ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    try
    {
        return Run(argc, argv);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "convolution_bench: %s\n", e.what());
        return 1;
    }
}
