// Prints how long the engine takes to prepare an impulse, following the
// reverb module's calls: a 48 kHz engine with B 512, stereo decaying-noise
// impulses generated at 44.1 kHz, low-pass 8 kHz and high-pass 600 Hz on both
// parts, 20 ms of pre-delay. While a preparation runs, a convolution mode
// outputs silence, so this is how long a user hears no reverb after a change.
// Cases: a new impulse (a mode change), a Size edit (a new stretch), a
// Damping edit (new filters) and a Pre-delay edit, each the median of three.
#include "engine/CConvolverSeam.h"
#include "engine/quorinIf.h"

#include "MachineReadings.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
using Planar = std::vector<std::vector<float>>;

constexpr int kHostRate = 48000;
constexpr int kImpulseRate = 44100;
constexpr int kBlockSize = 512;
constexpr int kRuns = 3;

const char* const kStageNames[kNumPreparationStages] = {
    "analysis", "length adaptation", "early stretch", "late stretch", "filtering",
    "block size and layout", "merge", "envelope", "spectra"};

struct Timing
{
    double seconds = 0.0;
    double stages[kNumPreparationStages] = {};
    int threads = 1;
    // CPU seconds of all the process's threads over the same span.
    double cpuSeconds = 0.0;
};

// A case of the goal table: its figure in seconds and the most it may take.
struct Goal
{
    const char* name;
    double seconds;
    int threads;
    double limit;
};

// Independent channels of noise under an envelope that reaches -60 dB at the end.
Planar DecayingNoise(double seconds)
{
    const int length = static_cast<int>(seconds * kImpulseRate);
    Planar impulse(2, std::vector<float>(static_cast<std::size_t>(length)));
    std::mt19937 random(0x5eed1);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (std::vector<float>& channel : impulse)
        for (int i = 0; i < length; ++i)
            channel[static_cast<std::size_t>(i)] =
                0.5f * uniform(random) * static_cast<float>(std::pow(10.0, -3.0 * i / length));
    return impulse;
}

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool Check(int result, int expected, const char* call)
{
    if (result == expected)
        return true;
    std::printf("%s returned %d\n", call, result);
    return false;
}

// What the reverb module's knobs set.
struct Settings
{
    float stretch = 1.0f;
    float lowPass = 8000.0f;
    float highPass = 600.0f;
    float preDelayMs = 20.0f;
};

// One loader pass: a new impulse when `newImpulse` is set, then the
// filters, stretch, pre-delay and reverse, the preparation (handing the
// engine's released impulse back when it asks) and the adoption. The time
// covers what the pass changes: from SetImpulseResponse on for a new
// impulse, the preparation and the adoption otherwise.
bool Pass(quorinIf* engine, const Planar& impulse, bool newImpulse, const Settings& settings, Timing& timing)
{
    const Clock::time_point start = Clock::now();
    const double cpuStart = halcyra::bench::cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const float* channels[2] = {impulse[0].data(), impulse[1].data()};
    const int length = static_cast<int>(impulse[0].size());
    if (newImpulse &&
        !Check(engine->SetImpulseResponse(channels, length, 2, kImpulseRate), kQuorinNoError, "SetImpulseResponse"))
        return false;
    void* filters[4] = {};
    const _FilterTypes_ types[4] = {kFilterLowPass, kFilterHighPass, kFilterLowPass, kFilterHighPass};
    const _IRPart_ parts[4] = {kIRPartEarly, kIRPartEarly, kIRPartLate, kIRPartLate};
    const float frequencies[4] = {settings.lowPass, settings.highPass, settings.lowPass, settings.highPass};
    for (int i = 0; i < 4; ++i)
        if (!Check(engine->CreateFilter(&filters[i], types[i], parts[i]), kQuorinNoError, "CreateFilter") ||
            !Check(engine->SetFilterParameter(filters[i], frequencies[i], 0.0f, 0.7071f), kQuorinNoError,
                   "SetFilterParameter"))
            return false;
    engine->SetStretchnPitch(settings.stretch, 1.0f, kIRPartEarly);
    engine->SetStretchnPitch(settings.stretch, 1.0f, kIRPartLate);
    engine->SetParameter(kQuorinPreDelayMs, settings.preDelayMs);
    engine->SetParameter(kQuorinReverse, 0.0f);
    const Clock::time_point prepareStart = Clock::now();
    const double cpuPrepareStart = halcyra::bench::cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    int prepared = engine->ApplyParameterChanges(nullptr, nullptr);
    if (prepared == kQuorinImpulseNeeded &&
        Check(engine->RestoreImpulseResponse(channels, length, 2, kImpulseRate), kQuorinNoError, "RestoreImpulseResponse"))
        prepared = engine->ApplyParameterChanges(nullptr, nullptr);
    if (!Check(prepared, kQuorinNoError, "ApplyParameterChanges") ||
        !Check(engine->Process(nullptr, nullptr, 0), kQuorinInvalidArgument, "Process (adoption)"))
        return false;
    timing.seconds = SecondsSince(newImpulse ? start : prepareStart);
    timing.cpuSeconds = halcyra::bench::cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - (newImpulse ? cpuStart : cpuPrepareStart);
    CConvolverSeam::GetPreparationStageSeconds(engine, timing.stages);
    timing.threads = CConvolverSeam::GetPreparationThreads(engine);
    for (void*& filter : filters)
        engine->DestroyFilter(&filter);
    engine->ReleaseStoredImpulse();
    return true;
}

quorinIf* CreateEngine()
{
    quorinIf* engine = nullptr;
    if (quorinIf::CreateInstance(engine) != kQuorinNoError ||
        engine->Initialize(kHostRate, 2, kBlockSize) != kQuorinNoError)
        return nullptr;
    engine->SetParameter(kQuorinBlockSize, static_cast<float>(kBlockSize));
    engine->SetParameter(kQuorinMix, 1.0f);
    engine->SetParameter(kQuorinNormalize, 1.0f);
    return engine;
}

Timing Median(std::vector<Timing> runs)
{
    std::sort(runs.begin(), runs.end(), [](const Timing& a, const Timing& b) { return a.seconds < b.seconds; });
    return runs[runs.size() / 2];
}

void PrintStages(const Timing& timing)
{
    std::printf("  threads %d, CPU %.3f s, stages:", timing.threads, timing.cpuSeconds);
    for (int stage = 0; stage < kNumPreparationStages; ++stage)
        std::printf("%s %s %.3f s", stage == 0 ? "" : ",", kStageNames[stage], timing.stages[stage]);
    std::printf("\n");
}

void PrintMachine()
{
    std::printf("cores: %d usable of %u; load average %.2f (other processes share the cores)\n",
                halcyra::bench::usableCores(), std::thread::hardware_concurrency(), halcyra::bench::loadAverage());
}

void PrintGoals(const std::vector<Goal>& goals)
{
    std::printf("\n| case (48 kHz, B 512, median of %d) | seconds | threads | goal | holds |\n|---|---|---|---|---|\n",
                kRuns);
    for (const Goal& goal : goals)
    {
        if (goal.limit > 0.0)
            std::printf("| %s | %.3f s | %d | <= %.2f s | %s |\n", goal.name, goal.seconds, goal.threads, goal.limit,
                        goal.seconds <= goal.limit ? "yes" : "no");
        else
            std::printf("| %s | %.3f s | %d | - | - |\n", goal.name, goal.seconds, goal.threads);
    }
}

void PrintCase(const char* name, double length, float stretch, const Timing& timing)
{
    std::printf("%s IR=%.0fs 48k stretch=%.1f: %.3f s\n", name, length, stretch, timing.seconds);
    PrintStages(timing);
}
} // namespace

int main()
{
    PrintMachine();
    const double lengths[] = {3.0, 26.0};
    const float stretches[] = {1.0f, 1.5f};
    std::vector<Planar> impulses;
    for (const double seconds : lengths)
        impulses.push_back(DecayingNoise(seconds));

    quorinIf* engine = CreateEngine();
    if (engine == nullptr)
    {
        std::printf("engine could not be created\n");
        return 1;
    }

    // The first preparation of the process pays for planning the transforms
    // and for starting the preparation threads.
    Timing first;
    Settings firstSettings;
    firstSettings.stretch = 1.5f;
    if (!Pass(engine, impulses.back(), true, firstSettings, first))
        return 1;
    std::printf("first preparation in process: %.3f s (load+prepare IR=26s 48k stretch=1.5), threads %d\n",
                first.seconds, first.threads);
    std::vector<Goal> goals;

    for (std::size_t i = 0; i < impulses.size(); ++i)
        for (const float stretch : stretches)
        {
            // A mode change; a Size edit from a neighbouring stretch; then a
            // Damping edit and a Pre-delay edit, which keep the stretch.
            Settings settings;
            settings.stretch = stretch;
            Settings neighbour = settings;
            neighbour.stretch = stretch - 0.1f;
            Settings damping = settings;
            damping.lowPass = 5000.0f;
            damping.highPass = 300.0f;
            Settings preDelay = damping;
            preDelay.preDelayMs = 60.0f;

            std::vector<Timing> loads, sizes, dampings, preDelays;
            for (int run = 0; run < kRuns; ++run)
            {
                Timing load, unused, size, dampingEdit, preDelayEdit;
                if (!Pass(engine, impulses[i], true, settings, load) ||
                    !Pass(engine, impulses[i], false, neighbour, unused) ||
                    !Pass(engine, impulses[i], false, settings, size) ||
                    !Pass(engine, impulses[i], false, damping, dampingEdit) ||
                    !Pass(engine, impulses[i], false, preDelay, preDelayEdit))
                    return 1;
                loads.push_back(load);
                sizes.push_back(size);
                dampings.push_back(dampingEdit);
                preDelays.push_back(preDelayEdit);
            }
            const Timing load = Median(loads);
            const Timing size = Median(sizes);
            const Timing dampingEdit = Median(dampings);
            const Timing preDelayEdit = Median(preDelays);
            PrintCase("load+prepare", lengths[i], stretch, load);
            PrintCase("prepare (Size edit)", lengths[i], stretch, size);
            PrintCase("prepare (Damping edit)", lengths[i], stretch, dampingEdit);
            PrintCase("prepare (Pre-delay edit)", lengths[i], stretch, preDelayEdit);
            if (stretch == 1.5f && lengths[i] == 26.0)
            {
                goals.push_back({"load+prepare IR 26 s, stretch 1.5", load.seconds, load.threads, 0.5});
                goals.push_back({"prepare IR 26 s, stretch 1.5 (a Size edit)", size.seconds, size.threads, 0.4});
                goals.push_back({"prepare IR 26 s, stretch 1.5 (a Damping edit)", dampingEdit.seconds,
                                 dampingEdit.threads, 0.0});
                goals.push_back({"prepare IR 26 s, stretch 1.5 (a Pre-delay edit)", preDelayEdit.seconds,
                                 preDelayEdit.threads, 0.0});
            }
            else if (stretch == 1.5f)
                goals.push_back({"load+prepare IR 3 s, stretch 1.5", load.seconds, load.threads, 0.08});
            else if (lengths[i] == 26.0)
                goals.push_back({"load+prepare IR 26 s, stretch 1.0", load.seconds, load.threads, 0.1});
        }
    goals.push_back({"first preparation in a process", first.seconds, first.threads, 0.6});
    PrintGoals(goals);
    quorinIf::DestroyInstance(engine);
    return 0;
}
