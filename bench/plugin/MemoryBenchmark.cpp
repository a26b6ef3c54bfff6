// Resident memory of the plug-in's processor, measured from outside, and
// printed as one table of figures against their goals:
//  - one processor beside a processor in "Matrix": its resident memory over
//    the same host with both in "Matrix", steady after the mode's pass and
//    at the peak during it (sampled from a thread while the loader works),
//    with the engine's own figures by owner;
//  - 20 switches between "Hall Long" and "Room Small": where each mode ends
//    against its own steady figure;
//  - eight processors in different modes: their memory in all against the
//    sum of their single figures.
// Every case runs in a process of its own (this program, started again with
// --case), so what one case leaves in the C library's heap never counts in
// another. MB = 10^6 bytes.
//
// Usage: halcyra_memory_bench [--block 512]

#include "PluginProcessor.h"
#include "NuvraImpulses.h"
#include "NuvraParameters.h"
#include "Nuvra_ReverbModule.h"
#include "MachineReadings.h"
#include "TemporaryUserFolders.h"

#include "engine/CConvolverSeam.h"
#include "vecf/vecPageAllocator.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

using halcyra::NuvraParameter;

// The limit for a loader pass, in seconds; `waitUntilIdle` takes it in milliseconds, hence the `*
// 1000` where it is passed.
constexpr int kPassTimeoutSeconds = 60;
constexpr double kMB = 1.0e6;

/** A figure of /proc/self/status in bytes ("VmRSS", "VmHWM"). */
double statusBytes (const char* key)
{
    // The file is read afresh on each call; the figures in it are in kB, hence the `* 1024`, and a
    // key that is absent gives 0.
    std::ifstream status ("/proc/self/status");
    std::string line;
    const std::string prefix = std::string (key) + ":";
    while (std::getline (status, line))
        if (line.rfind (prefix, 0) == 0)
            return std::stod (line.substr (prefix.size())) * 1024.0;
    return 0.0;
}

double residentBytes() { return statusBytes ("VmRSS"); }

/** Starts the kernel's peak resident figure (VmHWM) again from now. */
void resetResidentPeak()
{
    // Writing "5" to clear_refs is the kernel's way to reset the process's peak resident figure to
    // its current one.
    std::ofstream clear ("/proc/self/clear_refs");
    clear << "5";
}

/** Samples the resident memory from a thread of its own while it lives. */
class PeakSampler
{
public:
    PeakSampler()
    {
        resetResidentPeak();
        // The thread takes a reading every 500 µs until `finish` sets `stop`; only this thread
        // writes `peak`, so the load-then-store needs no compare-exchange.
        thread = std::thread ([this] {
            while (! stop.load())
            {
                peak.store (std::max (peak.load(), residentBytes()));
                std::this_thread::sleep_for (std::chrono::microseconds (500));
            }
        });
    }

    /** The highest figure seen, the kernel's peak included. */
    double finish()
    {
        stop.store (true);
        thread.join();
        // A short spike can fall between two readings; the kernel's high-water mark, reset in the
        // constructor, catches it.
        return std::max (peak.load(), statusBytes ("VmHWM"));
    }

private:
    std::atomic<bool> stop { false };
    std::atomic<double> peak { 0.0 };
    std::thread thread;
};

/** A processor of the product, prepared for stereo. */
struct Instance
{
    Instance (double rate, int blockSize)
        : sampleRate (rate), block (blockSize)
    {
        processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        // The reverb is taken to be the second module of the signal chain; the other methods use
        // it through `reverb`.
        reverb = dynamic_cast<halcyra::Nuvra_ReverbModule*> (processor.getCore().getSignalChain()[1].get());
    }

    void set (NuvraParameter id, float value)
    {
        auto* parameter = processor.getCore().getParameterTree().getParameter (parameterIdOf (id));
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    int64_t passes() { return reverb->getLoader().getCompletedPassCount(); }

    void render (int numBlocks, bool paced)
    {
        // Each block is filled with fresh noise in [-0.1, 0.1) from a fixed seed, so every case
        // renders the same input.
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        for (int b = 0; b < numBlocks; ++b)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < block; ++i)
                    buffer.setSample (c, i, random.nextFloat() * 0.2f - 0.1f);
            processor.processBlock (buffer, midi);
            // Paced, each block waits its own length (512 / 48000 s, about 10.7 ms), as a host's
            // audio thread would, giving the loader real time to work in.
            if (paced)
                std::this_thread::sleep_for (std::chrono::duration<double> (block / sampleRate));
        }
    }

    /** Changes the mode and renders in real time until the loader has
        finished the pass and is idle; false on time-out. */
    bool switchTo (int mode)
    {
        // The pass count before the change tells a finished pass apart from one that was done
        // earlier.
        const int64_t before = passes();
        set (NuvraParameter::mode, static_cast<float> (mode));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (kPassTimeoutSeconds);
        // The loop ends only once a new pass has completed and no further pass is due, rendering
        // one paced block per turn until then or until 60 s go by.
        while (passes() <= before || reverb->getLoader().isPassDue())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            render (1, true);
        }
        return reverb->getLoader().waitUntilIdle (kPassTimeoutSeconds * 1000);
    }

    CConvolverSeam::MemoryUse engineMemory()
    {
        auto& loader = reverb->getLoader();
        CConvolverSeam::MemoryUse use;
        // Holding the loader's busy flag keeps the engine from being swapped while its figures are
        // read; the wait polls every millisecond.
        while (! loader.tryAcquireBusy())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        if (loader.getEngine() != nullptr)
            use = CConvolverSeam::GetMemoryUse (loader.getEngine());
        loader.releaseBusy();
        return use;
    }

    double sampleRate;
    int block;
    juce::Random random { 99 };
    HalcyraNuvraAudioProcessor processor;
    halcyra::Nuvra_ReverbModule* reverb = nullptr;
};

int modeNumber (const juce::String& name)
{
    return halcyra::kNuvraImpulses.indexOf (name);
}

/** The heap figures of the C library, all arenas. */
struct Heap
{
    double inUse = 0.0;
    double freeKept = 0.0;
};

Heap heapNow()
{
    // Bytes in use count both the arenas' allocated blocks and the blocks the library mapped on
    // their own; `fordblks` is the freed memory the arenas keep.
    const auto info = mallinfo2();
    return { static_cast<double> (info.uordblks + info.hblkhd), static_cast<double> (info.fordblks) };
}

/** A host of `count` processors in "Matrix" at this Size, settled for its
    baseline: the loaders have nothing to do, and 100 blocks have run
    through every processor. */
std::vector<std::unique_ptr<Instance>> makeHost (int count, double rate, float size, int block)
{
    std::vector<std::unique_ptr<Instance>> host;
    for (int i = 0; i < count; ++i)
    {
        // Every processor is made and sized first, then all loaders are waited for, then 100
        // unpaced blocks are run through each, so the baseline is taken once they have settled.
        host.push_back (std::make_unique<Instance> (rate, block));
        host.back()->set (NuvraParameter::size, size);
    }
    for (auto& instance : host)
        instance->reverb->getLoader().waitUntilIdle (kPassTimeoutSeconds * 1000);
    for (int b = 0; b < 100; ++b)
        for (auto& instance : host)
            instance->render (1, false);
    return host;
}

// ---------------------------------------------------------------------------
// One case, in a process of its own: prints "key=value" pairs on one line.

using Figures = std::map<std::string, double>;

void printFigures (const Figures& figures)
{
    std::printf ("figures");
    for (const auto& [key, value] : figures)
        std::printf (" %s=%.6f", key.c_str(), value);
    std::printf ("\n");
}

/** One processor in `mode` beside one in "Matrix". */
Figures runSingle (int mode, double rate, float size, int block)
{
    // Two processors are made; the first stays as made, beside the one whose mode is changed.
    auto host = makeHost (2, rate, size, block);
    Instance& x = *host[1];
    // In "Matrix" the engine holds its rings and scratch already.
    const auto inMatrix = x.engineMemory();
    const double baseline = residentBytes();
    const Heap heapBefore = heapNow();
    const double mappedBefore = static_cast<double> (vecPageAllocator::GetMappedBytes());

    // The page allocator's peak is reset just before the switch, so `peakMapped` covers the switch
    // alone, measured above `mappedBefore`.
    vecPageAllocator::ResetPeakMappedBytes();
    PeakSampler sampler;
    const bool switched = x.switchTo (mode);
    const double peak = sampler.finish();
    const double peakMapped = static_cast<double> (vecPageAllocator::GetPeakMappedBytes()) - mappedBefore;
    // Two seconds of unpaced blocks (2 * 48000 / 512 = 187 at 48 kHz) after the switch, then an
    // idle loader, before the steady figure is read.
    x.render (static_cast<int> (2.0 * rate / block), false);
    x.reverb->getLoader().waitUntilIdle (kPassTimeoutSeconds * 1000);

    const double steady = residentBytes();
    const Heap heapAfter = heapNow();
    const auto use = x.engineMemory();
    return { { "ok", switched ? 1.0 : 0.0 },
             { "steady", (steady - baseline) / kMB },
             { "peak", (std::max (peak, steady) - baseline) / kMB },
             { "partition", use.partitionSpectra / kMB },
             { "input", use.inputSpectra / kMB },
             { "rings", (use.ringsAndScratch - inMatrix.ringsAndScratch) / kMB },
             { "stored", use.storedImpulse / kMB },
             { "stretched", use.stretchedSets / kMB },
             { "kits", static_cast<double> (use.stretchKits) },
             { "heapUse", (heapAfter.inUse - heapBefore.inUse) / kMB },
             { "heapFree", (heapAfter.freeKept - heapBefore.freeKept) / kMB },
             { "mapped", (static_cast<double> (vecPageAllocator::GetMappedBytes()) - mappedBefore) / kMB },
             { "peakMapped", peakMapped / kMB } };
}

/** 20 switches between "Hall Long" and "Room Small", beside "Matrix". */
Figures runSwitches (double rate, float size, int block)
{
    auto host = makeHost (2, rate, size, block);
    Instance& x = *host[1];
    const double baseline = residentBytes();
    Figures figures { { "ok", 1.0 } };
    // Even switches go to "Hall Long", odd ones to "Room Small".
    const int modes[] = { modeNumber ("Hall Long"), modeNumber ("Room Small") };
    for (int i = 0; i < 20; ++i)
    {
        if (! x.switchTo (modes[i % 2]))
            figures["ok"] = 0.0;
        // One second of blocks (48000 / 512 = 93) after each switch before the reading.
        x.render (static_cast<int> (rate / block), false);
        const double over = (residentBytes() - baseline) / kMB;
        // Later switches overwrite these keys, so they end with the last of each mode: switch 18
        // for "Hall Long" and 19 for "Room Small".
        figures[i % 2 == 0 ? "hallLong" : "roomSmall"] = over;
        // Switches 0 and 1 are also kept apart, to compare the first stay in each mode with the
        // last.
        if (i < 2)
            figures[i % 2 == 0 ? "hallLongFirst" : "roomSmallFirst"] = over;
    }
    return figures;
}

const char* const kEightModes[] = { "Hall Long",   "Room Small", "Canyon",    "Plate Long",
                                    "Aircraft Hangar", "Hall Dark", "Spring 1", "Sheet Metal" };

/** Eight processors, each in a mode of its own, against the same eight in
    "Matrix". */
Figures runEight (double rate, float size, int block)
{
    // All eight are settled together first, so the baseline is eight processors in their starting
    // mode.
    auto host = makeHost (8, rate, size, block);
    const double baseline = residentBytes();
    Figures figures { { "ok", 1.0 } };
    for (int i = 0; i < 8; ++i)
        if (! host[(size_t) i]->switchTo (modeNumber (kEightModes[i])))
            figures["ok"] = 0.0;
    // After all the switches, every processor renders one second more, interleaved block by block,
    // before the one reading.
    for (int b = 0; b < static_cast<int> (rate / block); ++b)
        for (auto& instance : host)
            instance->render (1, false);
    figures["total"] = (residentBytes() - baseline) / kMB;
    return figures;
}

// ---------------------------------------------------------------------------
// The table, from the cases' processes.

Figures runCase (const std::string& self, const std::string& arguments)
{
    Figures figures;
    // The executable path is put in single quotes so a path with spaces reaches the shell as one
    // word.
    const std::string command = "'" + self + "' " + arguments;
    FILE* pipe = popen (command.c_str(), "r");
    if (pipe == nullptr)
        return figures;
    char line[4096];
    while (std::fgets (line, sizeof (line), pipe) != nullptr)
    {
        std::istringstream words (line);
        std::string word;
        words >> word;
        // Only the line starting with "figures" is parsed; any other output of the child is
        // skipped. If the child fails or prints nothing, the map stays empty.
        if (word != "figures")
            continue;
        while (words >> word)
        {
            const auto equals = word.find ('=');
            if (equals != std::string::npos)
                figures[word.substr (0, equals)] = std::stod (word.substr (equals + 1));
        }
    }
    pclose (pipe);
    return figures;
}

struct SingleCase
{
    const char* mode;
    int rate;
    float size;
    // Both goals are in MB over the starting mode; the cases added with no goal carry 0 here and
    // are left out of the goal table.
    double steadyGoal; // MB over "Matrix"; 0 for no goal
    double peakGoal;
};

std::string singleArguments (const SingleCase& c, int block)
{
    return "--case single --mode '" + std::string (c.mode) + "' --rate " + std::to_string (c.rate) + " --size "
           + std::to_string (c.size) + " --block " + std::to_string (block);
}

const char* holds (bool ok) { return ok ? "yes" : "NO"; }

int runTable (const std::string& self, int block)
{
    std::printf ("CPU: %s\nBuild: %s\nBlocks of %d, stereo; MB = 10^6 bytes; each case in a process of its own\n\n",
                 halcyra::bench::cpuModel().c_str(), HALCYRA_BUILD_TYPE, block);

    const SingleCase goals[] = { { "Hall Long", 48000, 0.5f, 55.0, 80.0 },
                                 { "Hall Long", 48000, 1.0f, 90.0, 115.0 },
                                 { "Hall Long", 96000, 0.5f, 105.0, 140.0 } };
    // The goal cases come first, so `results[i]` for i below `std::size (goals)` belongs to
    // `goals[i]`.
    std::vector<SingleCase> singles (std::begin (goals), std::end (goals));
    // Every other mode of the eight gets a single case at 48 kHz and Size 0.5, so each has a
    // figure for the sum below.
    for (const char* mode : kEightModes)
        if (std::string (mode) != "Hall Long")
            singles.push_back ({ mode, 48000, 0.5f, 0.0, 0.0 });

    std::vector<Figures> results;
    for (const auto& c : singles)
        results.push_back (runCase (self, singleArguments (c, block)));
    const Figures switches = runCase (self, "--case switches --rate 48000 --size 0.5 --block " + std::to_string (block));
    const Figures eight = runCase (self, "--case eight --rate 48000 --size 0.5 --block " + std::to_string (block));

    // The first case at 48 kHz and Size 0.5 is taken, which for "Hall Long" is the first goal
    // case; with no match it gives an empty map.
    const auto singleOf = [&] (const char* mode) {
        for (size_t i = 0; i < singles.size(); ++i)
            if (std::string (singles[i].mode) == mode && singles[i].rate == 48000 && singles[i].size == 0.5f)
                return results[i];
        return Figures {};
    };

    std::printf ("| case | steady over \"Matrix\" (MB) | goal | holds | peak over \"Matrix\" (MB) | goal | holds |\n");
    std::printf ("|---|---|---|---|---|---|---|\n");
    for (size_t i = 0; i < std::size (goals); ++i)
    {
        const auto& c = goals[i];
        // `r` is not const because `operator[]` on a map inserts a key that is missing; a case
        // that printed nothing shows 0 and fails on "ok".
        auto& r = results[i];
        std::printf ("| \"%s\", %d kHz, Size %.1f | %.1f | <= %.0f | %s | %.1f | <= %.0f | %s |\n", c.mode,
                     c.rate / 1000, c.size, r["steady"], c.steadyGoal, holds (r["ok"] > 0.0 && r["steady"] <= c.steadyGoal),
                     r["peak"], c.peakGoal, holds (r["ok"] > 0.0 && r["peak"] <= c.peakGoal));
    }

    {
        Figures hallLong = singleOf ("Hall Long");
        Figures roomSmall = singleOf ("Room Small");
        Figures s = switches;
        // Each mode's last figure after the switches is held against its own single figure, within
        // 5 MB either way.
        const double hallDiff = s["hallLong"] - hallLong["steady"];
        const double roomDiff = s["roomSmall"] - roomSmall["steady"];
        std::printf ("| 20 switches \"Hall Long\" <-> \"Room Small\" | \"Hall Long\" ends at %.1f (alone %.1f), "
                     "\"Room Small\" at %.1f (alone %.1f) | each within 5 of alone | %s | | | |\n",
                     s["hallLong"], hallLong["steady"], s["roomSmall"], roomSmall["steady"],
                     holds (s["ok"] > 0.0 && std::abs (hallDiff) <= 5.0 && std::abs (roomDiff) <= 5.0));
    }
    {
        // The sum of the eight single figures, each taken beside one other processor; the goal
        // allows 10 MB over it.
        double sum = 0.0;
        for (const char* mode : kEightModes)
            sum += singleOf (mode)["steady"];
        Figures e = eight;
        std::printf ("| eight instances, different modes, 48 kHz | %.1f in all | <= %.1f (sum of singles %.1f + 10) "
                     "| %s | | | |\n",
                     e["total"], sum + 10.0, sum, holds (e["ok"] > 0.0 && e["total"] <= sum + 10.0));
    }

    std::printf ("\nBy owner, over \"Matrix\" (MB; the engine's own figures; kits: live time-stretch kits, whose "
                 "memory is the library's; heap: the C library's heap, in use and freed but kept (after a trim "
                 "the kept part is no longer resident); mapped: the engine's page allocator, steady and at the peak; rest: steady less the "
                 "engine's figures: the transforms' code and plans, and the heap)\n\n");
    std::printf ("| case | steady | partition spectra | input spectra | rings, accumulators, scratch | stored impulse "
                 "| kept stretched sets | kits | heap in use | heap freed, kept | mapped (peak) | rest |\n");
    std::printf ("|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (size_t i = 0; i < singles.size(); ++i)
    {
        const auto& c = singles[i];
        auto& r = results[i];
        // The engine's own figures exclude the kits, heap and mapped columns, so "rest" is
        // whatever the steady figure has beyond them.
        const double engine = r["partition"] + r["input"] + r["rings"] + r["stored"] + r["stretched"];
        std::printf ("| \"%s\", %d kHz, Size %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %.0f | %.1f | %.1f "
                     "| %.1f (%.1f) | %.1f |\n",
                     c.mode, c.rate / 1000, c.size, r["steady"], r["partition"], r["input"], r["rings"], r["stored"],
                     r["stretched"], r["kits"], r["heapUse"], r["heapFree"], r["mapped"], r["peakMapped"],
                     r["steady"] - engine);
    }
    {
        Figures s = switches;
        std::printf ("\nSwitches: the first \"Hall Long\" %.1f, the first \"Room Small\" %.1f, the last %.1f and "
                     "%.1f MB over \"Matrix\".\n",
                     s["hallLongFirst"], s["roomSmallFirst"], s["hallLong"], s["roomSmall"]);
    }
    return 0;
}

} // namespace

int main (int argc, char** argv)
{
    std::string kind;
    juce::String modeName ("Hall Long");
    double rate = 48000.0;
    float size = 0.5f;
    int block = 512;
    // Options are read in pairs; a trailing option with no value is ignored.
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string option (argv[i]);
        const juce::String value (argv[i + 1]);
        if (option == "--case")
            kind = value.toStdString();
        else if (option == "--mode")
            modeName = value;
        else if (option == "--rate")
            rate = value.getDoubleValue();
        else if (option == "--size")
            size = value.getFloatValue();
        else if (option == "--block")
            block = std::max (16, value.getIntValue());
        else
        {
            std::fprintf (stderr, "unknown option %s\n", option.c_str());
            return 2;
        }
    }

    // Without --case this is the parent: it reruns its own executable once per case and prints the
    // table.
    if (kind.empty())
        return runTable (juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().toStdString(),
                         block);

    halcyra::test::TemporaryUserFolders folders;
    juce::ScopedJuceInitialiser_GUI juce;
    Figures figures;
    // An unknown case returns 2 with no "figures" line, so the parent finds that case empty.
    if (kind == "single")
        figures = runSingle (modeNumber (modeName), rate, size, block);
    else if (kind == "switches")
        figures = runSwitches (rate, size, block);
    else if (kind == "eight")
        figures = runEight (rate, size, block);
    else
        return 2;
    printFigures (figures);
    return 0;
}
