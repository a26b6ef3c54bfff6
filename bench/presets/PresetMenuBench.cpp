// Times the preset toolbar's walk of the preset folders at the walk's bounds:
// 2000 presets spread over the 8 folder levels it enters, plus a folder link
// to the preset root on every level (a walk that followed them would never
// end). Prints the time of one walk, of one tick that finds nothing changed,
// and of one tick that rebuilds both menus, all on the message thread.
//
// Usage: halcyra_preset_menu_bench [--runs N] (default 50)

#include "PluginProcessor.h"
#include "TemporaryUserFolders.h"
#include "widgets/presets/FileMenuTree.h"
#include "widgets/presets/PresetManagerToolbar.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace
{

constexpr int kLevels = halcyra::FileMenuTree::maxDepth;
constexpr int kPresets = halcyra::FileMenuTree::maxItems;

/** User is level 1; each level below holds its share of the presets, a
    folder leading one level down and a link back to the root. */
void buildTree (const juce::File& root)
{
    auto folder = root.getChildFile ("User");
    const int perLevel = kPresets / kLevels;

    for (int level = 1; level <= kLevels; ++level)
    {
        folder.createDirectory();
        for (int i = 0; i < perLevel; ++i)
            folder.getChildFile ("Preset " + juce::String (level) + "-" + juce::String (i) + ".hlx").create();

        root.createSymbolicLink (folder.getChildFile ("loop"), true);
        folder = folder.getChildFile ("Level " + juce::String (level + 1));
    }
}

struct Figures
{
    double median, best, worst;
};

Figures time (int runs, const std::function<void()>& work)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        ms.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
    }

    std::sort (ms.begin(), ms.end());
    return { ms[ms.size() / 2], ms.front(), ms.back() };
}

void print (const char* what, const Figures& f)
{
    std::printf ("%-42s median %7.2f ms   best %7.2f ms   worst %7.2f ms\n", what, f.median, f.best, f.worst);
}

} // namespace

int main (int argc, char** argv)
{
    int runs = 50;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp (argv[i], "--runs") == 0)
            runs = std::max (1, std::atoi (argv[i + 1]));

    halcyra::test::TemporaryUserFolders userFolders;
    juce::ScopedJuceInitialiser_GUI juce;

    HalcyraNuvraAudioProcessor processor;
    auto& core = processor.getCore();
    auto& presets = core.getPresetManager();
    auto root = presets.getRootPresetDirectory();
    buildTree (root);

    int listed = 0;
    const auto walk = time (runs, [&]
    {
        halcyra::FileMenuTree tree;
        tree.extension = core.getProductInfo().presetExtension;
        juce::PopupMenu menu;
        int nextItemId = halcyra::PresetManagerToolbar::firstPresetItem;
        tree.findFiles (root, menu, nextItemId, true);
        listed = (int) tree.itemPaths.size();
    });

    halcyra::PresetManagerToolbar toolbar (core);

    const auto unchanged = time (runs, [&] { toolbar.timerCallback(); });

    // Another current name on every tick: the same walk, then both boxes refilled.
    const auto first = root.getChildFile ("User/Preset 1-0.hlx").getFullPathName();
    const auto second = root.getChildFile ("User/Preset 1-1.hlx").getFullPathName();
    int tick = 0;
    const int buildsBefore = toolbar.getMenuBuildCount();
    const auto rebuild = time (runs, [&]
    {
        presets.setPresetPath ((tick++ % 2) == 0 ? first : second);
        toolbar.timerCallback();
    });

    std::printf ("Preset menu walk (%s build): %d presets over %d levels, a folder link to the root on each level; "
                 "%d listed; %d runs\n",
                 HALCYRA_BUILD_TYPE, kPresets, kLevels, listed, runs);
    print ("walk alone", walk);
    print ("tick, tree unchanged (walk + compare)", unchanged);
    print ("tick with rebuild (walk + both menus)", rebuild);
    std::printf ("rebuilds during the last series: %d of %d ticks; goal for the walk: under 25 ms\n",
                 toolbar.getMenuBuildCount() - buildsBefore, runs);
    return 0;
}
