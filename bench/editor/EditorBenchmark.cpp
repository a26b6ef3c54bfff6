// The editor of the real processor, opened headless as a host opens it, and
// drawn whole into an image as its first full paint. Prints one table, each
// figure beside its goal and whether it holds:
//  - first open at "Large" in this fresh process, from createEditorIfNeeded
//    to the end of the first full paint; the first creation of the editor's
//    typeface (which scans the system's font folders) is timed on its own
//    just before it, and counted in;
//  - re-open: close and open again, to the end of the first full paint, the
//    median of 10 (a closed editor's images are let go, so each opening
//    decodes its mode's images again);
//  - the process's resident memory (VmRSS) before the first open, with the
//    editor open and painted, after closing, and after the open editor has
//    shown all 23 modes, and the part of it that is not pages of files
//    (RssAnon): reading a mode's images for the first time brings the pages
//    of their PNG files in the plug-in's binary in, about 0.8 MB a mode,
//    which the system may drop again; and the decoded images the image
//    manager holds for the instance once its editor has closed;
//  - a mode change on the message thread, for modes never shown before (their
//    images are decoded then), for the last two modes shown (the image
//    manager keeps their images) and for modes shown longer ago (decoded
//    again). The message loop runs as a host's does, one round at a time,
//    until the mode's images are applied, and then the window is painted
//    whole: the longest stall is the longest of these steps (the change
//    itself, a round of the loop, the paint), in which the message thread
//    could not draw the host's windows; the time on screen runs from the
//    change to the end of that paint.
//
// Each time is given as wall time, which the goals are about, and as the
// message thread's CPU time, which leaves out the time it waited for a core
// (for the time on screen, the CPU time of the steps that make it up).
//
// What an opening leaves queued for the message loop (the settings menu
// takes its first selection then, and saves it) is handled right after the
// last re-open, as a host's loop handles it, and timed on its own: the mode
// changes time their own work.
//
// The load it ran with is printed beside the figures: the busy threads it
// started itself (--busy-threads N, threads that spin on the cores the
// program may run on until it ends), how busy those cores were during the
// mode changes, whoever kept them busy, and the machine's load average.
//
// A memory reading hands the allocator's free memory back to the system
// (malloc_trim), which the allocator would otherwise have kept; the window
// is painted once after it, untimed, so that the first mode change after a
// reading does not time the faulting in of that memory again.
//
// The processor is prepared for stereo at 48 kHz, as a host prepares it. A
// change to a convolution mode sets its impulse loader to work on other
// threads; the program lets that work end before each timed step, so that
// the figures are the editor's own.
//
// Usage: halcyra_editor_bench [--busy-threads N]
//        (also worth running under taskset -c 0,1; with three busy threads
//        there, the two cores are loaded to 1.5 times their number)

#include "BusyThreads.h"
#include "MachineReadings.h"
#include "Nuvra_Fonts.h"
#include "Nuvra_ReverbModule.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "ScopedNoDisplay.h"
#include "TemporaryUserFolders.h"
#include "NuvraImpulses.h"
#include "NuvraParameters.h"
#include "common/CoreConstants.h"
#include "images/ImageDecoder.h"
#include "images/ImageManager.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace juce
{
// JUCE's own Linux message loop step: handles what waits and answers false
// when nothing did.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{

constexpr int kLarge = 2;
constexpr int kModeCount = halcyra::kNumReverbModes;
constexpr int kFirstMode = 22; // "Spring 2"
constexpr int kReopenCount = 10;
constexpr int kRecentRounds = 15;
constexpr int kOlderRounds = 2;
constexpr int kLoaderTimeoutMs = 60000;

constexpr double kFirstOpenGoalMs = 150.0;
constexpr double kMemoryGrowthGoalMB = 60.0;
constexpr double kClosedEditorImagesGoalMB = 0.0;
constexpr double kStallGoalMs = 16.0; // one frame at 60 Hz
constexpr double kOnScreenMedianGoalMs = 100.0;
constexpr double kOnScreenWorstGoalMs = 200.0;
constexpr double kRecentModeGoalMs = 16.0;

/** Wall and calling-thread CPU time of one step, in milliseconds. */
struct Timing
{
    double wall = 0.0;
    double cpu = 0.0;

    Timing operator+ (const Timing& other) const { return { wall + other.wall, cpu + other.cpu }; }
};

/** The longest of two steps, wall and CPU time each. */
Timing longer (const Timing& a, const Timing& b)
{
    return { std::max (a.wall, b.wall), std::max (a.cpu, b.cpu) };
}

double threadCpuMilliseconds()
{
    return halcyra::bench::cpuSeconds (CLOCK_THREAD_CPUTIME_ID) * 1.0e3;
}

Timing timed (const std::function<void()>& step)
{
    const auto wallStart = std::chrono::steady_clock::now();
    const auto cpuStart = threadCpuMilliseconds();
    step();
    return { std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - wallStart).count(),
             threadCpuMilliseconds() - cpuStart };
}

/** The process's resident set in MB (2^20 bytes): all of it, and the part
    that is its own memory rather than pages of files it has read (the
    plug-in's embedded images among them); -1 where procfs has none. */
struct Resident
{
    double total = -1.0;
    double anonymous = -1.0;
};

Resident residentMegabytes()
{
    // The pages of dropped images are given back on a thread of their own,
    // soon after: the reading waits for it.
    juce::SharedResourcePointer<halcyra::ImageDecoder>()->waitForWorkers();

    // Freed memory the allocator still holds (the loader's worker threads
    // leave some in their arenas) is not the editor's.
    malloc_trim (0);

    Resident resident;
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
    {
        // Given in kB.
        if (line.rfind ("VmRSS:", 0) == 0)
            resident.total = std::stod (line.substr (6)) / 1024.0;
        else if (line.rfind ("RssAnon:", 0) == 0)
            resident.anonymous = std::stod (line.substr (8)) / 1024.0;
    }
    return resident;
}

/** Median and worst of a series, each taken for wall and CPU time apart. */
struct Summary
{
    Timing median;
    Timing worst;
};

Summary summarise (const std::vector<Timing>& timings)
{
    auto medianOf = [] (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        const auto middle = values.size() / 2;
        return values.empty() ? 0.0
             : values.size() % 2 == 1 ? values[middle]
                                      : 0.5 * (values[middle - 1] + values[middle]);
    };

    std::vector<double> wall, cpu;
    for (const auto& t : timings)
    {
        wall.push_back (t.wall);
        cpu.push_back (t.cpu);
    }

    Summary summary;
    summary.median = { medianOf (wall), medianOf (cpu) };
    if (! timings.empty())
        summary.worst = { *std::max_element (wall.begin(), wall.end()), *std::max_element (cpu.begin(), cpu.end()) };
    return summary;
}

/** The processor as a host holds it, and its editor window while open. */
struct Host
{
    Host()
    {
        processor.setPlayConfigDetails (2, 2, 48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
        reverb = dynamic_cast<halcyra::Nuvra_ReverbModule*> (processor.getCore().getSignalChain()[1].get());
    }

    ~Host()
    {
        close();
        processor.releaseResources();
    }

    void setParameter (const juce::String& parameterId, int index)
    {
        auto* parameter = processor.getCore().getParameterTree().getParameter (parameterId);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (static_cast<float> (index)));
    }

    void open()
    {
        window.reset (dynamic_cast<HalcyraNuvraAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    }

    void close()
    {
        if (window == nullptr)
            return;
        processor.editorBeingDeleted (window.get());
        window.reset();
    }

    /** A full paint of the window, as its first paint on screen draws it. */
    void paint()
    {
        const auto image = window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f);
        juce::ignoreUnused (image);
    }

    nuvra::Nuvra_Editor& view() { return window->getMainView(); }

    /** The decoded images the instance's image manager holds, in MB. */
    double decodedImagesMegabytes()
    {
        auto& images = dynamic_cast<halcyra::ImageManager&> (processor.getCore().getImageManager());
        return static_cast<double> (images.getDecodedBytes()) / double (1 << 20);
    }

    /** Lets the impulse loader finish what a mode change gave it. */
    void waitForLoader()
    {
        if (reverb != nullptr)
            reverb->getLoader().waitUntilIdle (kLoaderTimeoutMs);
    }

    HalcyraNuvraAudioProcessor processor;
    halcyra::Nuvra_ReverbModule* reverb = nullptr;
    std::unique_ptr<HalcyraNuvraAudioProcessorEditor> window;
};

std::string format (const char* pattern, double value)
{
    char text[64];
    std::snprintf (text, sizeof (text), pattern, value);
    return text;
}

const char* verdict (bool holds)
{
    return holds ? "met" : "MISSED";
}

void printTime (const std::string& measure, const Timing& t, double goalMs = 0.0)
{
    const auto goal = goalMs > 0.0 ? format ("<= %.0f ms", goalMs) : std::string();
    std::printf ("| %s | %.1f ms | %.1f ms | %s | %s |\n", measure.c_str(), t.wall, t.cpu, goal.c_str(),
                 goalMs > 0.0 ? verdict (t.wall <= goalMs) : "");
}

void printMemory (const std::string& measure, double mb, double base, bool hasGoal)
{
    const auto figure = base < 0.0 ? format ("%.1f MB", mb) : format ("%.1f MB", mb) + format (" (%+.1f)", mb - base);
    const auto goal = hasGoal ? format ("growth <= +%.0f MB", kMemoryGrowthGoalMB) : std::string();
    std::printf ("| %s | %s | | %s | %s |\n", measure.c_str(), figure.c_str(), goal.c_str(),
                 hasGoal ? verdict (mb - base <= kMemoryGrowthGoalMB) : "");
}

void printMemory (const std::string& measure, const Resident& r, const Resident& base, bool hasGoal)
{
    const bool first = &r == &base;
    printMemory ("resident memory " + measure, r.total, first ? -1.0 : base.total, hasGoal);
    printMemory ("- of which anonymous (not file pages), " + measure, r.anonymous, first ? -1.0 : base.anonymous, hasGoal);
}

/** Handles what waits in the message loop, one message at a time, and
    gives the longest of these steps. */
Timing handlePendingMessages()
{
    Timing longest;

    for (;;)
    {
        bool handled = false;
        longest = longer (longest, timed ([&handled] { handled = juce::dispatchNextMessageOnSystemQueue (true); }));

        if (! handled)
            return longest;
    }
}

/** One mode change as the user sees it. */
struct ModeChange
{
    Timing longestStall;
    Timing onScreen;
};

/** Sets the mode on the message thread, turns the message loop until the
    view has taken the change and shows the mode's images, and paints the
    window. */
ModeChange changeMode (Host& host, int mode)
{
    ModeChange change;
    auto step = [&change] (const std::function<void()>& work)
    {
        const auto t = timed (work);
        change.longestStall = longer (change.longestStall, t);
        change.onScreen.cpu += t.cpu;
    };

    const auto start = std::chrono::steady_clock::now();
    step ([&host, mode] { host.setParameter (parameterIdOf (halcyra::NuvraParameter::mode), mode); });

    // The view takes the change at its next poll, then waits for the images.
    while (host.view().getLastReactedMode() != mode || host.view().isWaitingForImages())
    {
        bool handled = false;
        step ([&handled] { handled = juce::dispatchNextMessageOnSystemQueue (true); });

        if (! handled)
            std::this_thread::sleep_for (std::chrono::microseconds (100));
    }

    step ([&host] { host.paint(); });
    change.onScreen.wall = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();

    host.waitForLoader();
    return change;
}

/** The medians and the worst of a series of mode changes. */
struct ModeChangeSummary
{
    Summary stall;
    Summary onScreen;
    std::string count;
};

ModeChangeSummary summarise (const std::vector<ModeChange>& changes)
{
    std::vector<Timing> stalls, onScreen;
    for (const auto& c : changes)
    {
        stalls.push_back (c.longestStall);
        onScreen.push_back (c.onScreen);
    }

    return { summarise (stalls), summarise (onScreen), std::to_string (changes.size()) };
}

void printModeChanges (const std::string& what, const ModeChangeSummary& s, double worstStallGoalMs,
                       double medianOnScreenGoalMs, double worstOnScreenGoalMs)
{
    printTime ("change to " + what + ": longest stall, median of " + s.count, s.stall.median);
    printTime ("change to " + what + ": longest stall, worst of " + s.count, s.stall.worst, worstStallGoalMs);
    printTime ("change to " + what + ": skin on screen, median of " + s.count, s.onScreen.median, medianOnScreenGoalMs);
    printTime ("change to " + what + ": skin on screen, worst of " + s.count, s.onScreen.worst, worstOnScreenGoalMs);
}

} // namespace

int main (int argc, char** argv)
{
    long busyThreadCount = 0;
    char* end = nullptr;

    if (argc == 3 && std::strcmp (argv[1], "--busy-threads") == 0)
        busyThreadCount = std::strtol (argv[2], &end, 10);

    if ((argc != 1 && argc != 3) || (argc == 3 && (end == nullptr || *end != '\0' || busyThreadCount < 0 || busyThreadCount > 256)))
    {
        std::fprintf (stderr, "usage: %s [--busy-threads N]\n", argv[0]);
        return 2;
    }

    const auto loadAtStart = halcyra::bench::loadAverage();
    const halcyra::bench::BusyThreads busyThreads (static_cast<int> (busyThreadCount));

    // The processor reads settings and a default preset from the user's
    // folders and the editor writes the UI size there: private ones.
    halcyra::test::TemporaryUserFolders userFolders;
    halcyra::test::ScopedNoDisplay noDisplay;
    juce::ScopedJuceInitialiser_GUI juce;

    Host host;
    host.setParameter (halcyra::kParameter_GlobalUISize, kLarge);
    // The reverb keeps memory from the impulses it prepared (in the
    // allocator's arenas of its worker threads), and the last mode's impulse
    // itself: every mode is prepared once, ending with a convolution mode,
    // before the baseline, so that the growth is the editor's own.
    for (int mode = 0; mode < kModeCount; ++mode)
    {
        host.setParameter (parameterIdOf (halcyra::NuvraParameter::mode), (mode + kFirstMode + 1) % kModeCount);
        host.waitForLoader();
    }

    const auto rssBefore = residentMegabytes();

    // First open, in this fresh process.
    const auto typeface = timed ([] { juce::ignoreUnused (nuvra::Nuvra_DefaultTypeface()); });
    const auto firstOpen = typeface + timed ([&host] { host.open(); host.paint(); });
    const auto rssOpen = residentMegabytes();

    host.close();
    const auto rssClosed = residentMegabytes();
    const double closedEditorImages = host.decodedImagesMegabytes();

    // Re-open: close and open again.
    std::vector<Timing> reopens;
    host.open();
    host.paint();
    for (int i = 0; i < kReopenCount; ++i)
        reopens.push_back (timed ([&host] { host.close(); host.open(); host.paint(); }));

    const auto openingMessages = handlePendingMessages();

    // Mode changes. The open editor has shown the first mode only so far.
    const auto coresBeforeModeChanges = halcyra::bench::CoreTimes::read();
    std::vector<ModeChange> newModes, recentModes, olderModes;
    for (int mode = 0; mode < kFirstMode; ++mode)
        newModes.push_back (changeMode (host, mode));

    // Back at the first mode, whose impulse the baseline held too.
    olderModes.push_back (changeMode (host, kFirstMode));
    const auto rssAllModes = residentMegabytes();

    // Faults in again what the reading handed back (see the top).
    host.paint();

    // Switching back and forth between the last two modes shown.
    for (int round = 0; round < kRecentRounds; ++round)
        for (int mode : { 21, kFirstMode })
            recentModes.push_back (changeMode (host, mode));

    // Modes shown before, but three or more changes ago.
    for (int round = 0; round < kOlderRounds; ++round)
        for (int mode = 0; mode < kModeCount; ++mode)
            olderModes.push_back (changeMode (host, (mode + 7 * round) % kModeCount));

    const auto coresAfterModeChanges = halcyra::bench::CoreTimes::read();
    const auto coresBusy = halcyra::bench::CoreTimes::busyShare (coresBeforeModeChanges, coresAfterModeChanges);
    const auto othersShare = halcyra::bench::CoreTimes::othersShare (coresBeforeModeChanges, coresAfterModeChanges);
    host.close();

    const auto reopen = summarise (reopens);
    const auto newMode = summarise (newModes);
    const auto recentMode = summarise (recentModes);
    const auto olderMode = summarise (olderModes);

    std::printf ("CPU: %s\nBuild: %s\nEditor at \"Large\" (1204 x 790); processor prepared for stereo at 48 kHz, its impulse "
                 "loader idle at each timed step; a full paint is a snapshot of the whole window; MB = 2^20 bytes\n",
                 halcyra::bench::cpuModel().c_str(), HALCYRA_BUILD_TYPE);
    const auto cores = halcyra::bench::usableCores();
    std::printf ("Load: %d busy threads of its own on the %d cores it may run on (%.1f per core); during the mode changes "
                 "those cores were busy %.0f %% of the time, %.0f %% with other processes' work; load average (1 min) %.1f "
                 "at the start, %.1f at the end\n\n",
                 busyThreads.count(), cores, cores > 0 ? busyThreads.count() / double (cores) : 0.0, coresBusy * 100.0,
                 othersShare * 100.0, loadAtStart, halcyra::bench::loadAverage());
    std::printf ("| measure | wall time / memory | message-thread CPU | goal | |\n|---|---|---|---|---|\n");

    printTime ("first open, typeface creation included", firstOpen, kFirstOpenGoalMs);
    printTime ("- of which first typeface creation", typeface);
    printTime ("re-open (close and open), median of " + std::to_string (kReopenCount), reopen.median);
    printTime ("re-open, worst of " + std::to_string (kReopenCount), reopen.worst);
    printTime ("messages the last opening queued, handled after it: longest stall", openingMessages);
    printMemory ("before first open", rssBefore, rssBefore, false);
    printMemory ("with the editor open and painted", rssOpen, rssBefore, false);
    printMemory ("after closing", rssClosed, rssBefore, false);
    printMemory ("with the open editor after all 23 modes, back at the first", rssAllModes, rssBefore, true);
    std::printf ("| decoded images the instance holds with its editor closed | %.1f MB | | %.0f MB | %s |\n",
                 closedEditorImages, kClosedEditorImagesGoalMB, verdict (closedEditorImages <= kClosedEditorImagesGoalMB));
    printModeChanges ("a mode never shown", newMode, kStallGoalMs, kOnScreenMedianGoalMs, kOnScreenWorstGoalMs);
    printModeChanges ("one of the last two modes shown", recentMode, kRecentModeGoalMs, 0.0, kRecentModeGoalMs);
    printModeChanges ("a mode shown longer ago", olderMode, kStallGoalMs, kOnScreenMedianGoalMs, kOnScreenWorstGoalMs);

    return 0;
}
