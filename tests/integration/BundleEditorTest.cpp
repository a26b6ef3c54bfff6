// The bundle's editor as a host shows it: JUCE's VST3 host window on a real
// (Xvfb) desktop, with the plug-in's view attached to it. The host sees only
// its own window: its size is what the plug-in asked for or allowed.

#include "HostedParameterAccess.h"
#include "WatchedAutomation.h"

#include "support/HostedPlugin.h"
#include "support/MessagePump.h"
#include "NuvraParameters.h"
#include "common/CoreConstants.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <memory>

using namespace halcyra::test;
using halcyra::NuvraParameter;

namespace
{

/** A host keeps running when X reports an error about a window that is
    going away (the plug-in's copy of JUCE still talks to its child window
    while the host tears its own down). JUCE installs such a handler only in
    stand-alone applications; Xlib's default ends the process. DAWs install
    their own; so does this test. */
class TolerantXErrors : public testing::Environment
{
public:
    void SetUp() override
    {
        using ErrorHandler = int (*) (void*, void*);
        using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

        if (auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_NODELETE))
            if (auto set = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler")))
                set ([] (void*, void*) { return 0; });
    }
};

const auto* const tolerantXErrors = testing::AddGlobalTestEnvironment (new TolerantXErrors());

/** The host's window for the plug-in's editor, on the desktop. */
class HostWindow
{
public:
    explicit HostWindow (HostedPlugin& pluginToShow) : plugin (pluginToShow)
    {
        editor.reset (plugin.get().createEditorIfNeeded());

        if (editor != nullptr)
        {
            // Unmanaged, so that the window manager's own placement (it
            // maximises application windows) never resizes it.
            editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
            editor->setVisible (true);
        }
    }

    ~HostWindow()
    {
        if (editor != nullptr)
            editor->removeFromDesktop();

        editor.reset();
    }

    bool isOpen() const { return editor != nullptr; }
    juce::Rectangle<int> size() const { return editor->getLocalBounds(); }

    /** Waits until the plug-in's size reaches the host window. */
    bool settlesAt (int width, int height)
    {
        return pumpMessagesUntil ([this, width, height] { return size() == juce::Rectangle<int> (width, height); }, 5000);
    }

    /** Resizes the host window as a user drags a host's frame, and lets the
        plug-in answer. */
    juce::Rectangle<int> resizeTo (int width, int height)
    {
        editor->setSize (width, height);
        pumpMessagesUntilIdle();
        return size();
    }

private:
    HostedPlugin& plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

/** Sets the UI size and hands it to the plug-in with one block, as a
    host's automation does. */
void storeUISize (HostedPlugin& plugin, int index)
{
    setHostedParameter (plugin, halcyra::kParameter_GlobalUISize, static_cast<float> (index) / 2.0f);
    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    plugin.process (block);
}

/** The host's automation of the mode and the impulse decay on a thread of
    its own; null (and the test failed) without the two parameters. */
std::unique_ptr<WatchedAutomation> automate (HostedPlugin& plugin, const WatchedAutomation::Settings& settings)
{
    auto* mode = hostedParameter (plugin, parameterIdOf (NuvraParameter::mode));
    auto* impulseDecay = hostedParameter (plugin, parameterIdOf (NuvraParameter::impulseDecay));

    if (mode == nullptr || impulseDecay == nullptr)
    {
        ADD_FAILURE() << "the mode and the impulse decay are not hosted parameters";
        return nullptr;
    }

    return std::make_unique<WatchedAutomation> (plugin.get(), *mode, *impulseDecay, settings);
}

} // namespace

TEST (BundleEditor, OpensAtTheStoredUISize)
{
    struct Case
    {
        int index;
        int width;
        int height;
    };

    for (const auto& c : { Case { 0, 903, 592 }, Case { 2, 1204, 790 } })
    {
        SCOPED_TRACE (c.index);
        HostedPlugin plugin (48000.0, 512);
        ASSERT_TRUE (plugin.isLoaded());
        storeUISize (plugin, c.index);

        HostWindow window (plugin);
        ASSERT_TRUE (window.isOpen());
        EXPECT_TRUE (window.settlesAt (c.width, c.height)) << window.size().toString();
    }
}

TEST (BundleEditor, AHostResizesOnlyBetweenSmallAndLargeAtTheEditorsAspect)
{
    HostedPlugin plugin (48000.0, 512);
    ASSERT_TRUE (plugin.isLoaded());
    storeUISize (plugin, 1);

    HostWindow window (plugin);
    ASSERT_TRUE (window.isOpen());
    ASSERT_TRUE (window.settlesAt (1053, 691));

    EXPECT_EQ (window.resizeTo (1400, 900), juce::Rectangle<int> (1204, 790));

    const auto between = window.resizeTo (1000, 700);
    EXPECT_NEAR (between.getWidth() * 790.0 / 1204.0, between.getHeight(), 1.0) << between.toString();
    EXPECT_GE (between.getWidth(), 902);
    EXPECT_LE (between.getWidth(), 1204);

    EXPECT_EQ (window.resizeTo (600, 400), juce::Rectangle<int> (902, 592));

    // The sizes of the settings menu pass unchanged.
    for (auto menuSize : { juce::Rectangle<int> (903, 592), juce::Rectangle<int> (1053, 691), juce::Rectangle<int> (1204, 790) })
        EXPECT_EQ (window.resizeTo (menuSize.getWidth(), menuSize.getHeight()), menuSize);
}

TEST (BundleEditor, OpensAndClosesWhileTheHostAutomatesTheMode)
{
    HostedPlugin plugin (48000.0, 512);
    ASSERT_TRUE (plugin.isLoaded());

    // Long enough for ten openings on a loaded machine; stopped after them.
    // Blocks come at the pace of a host's audio thread.
    WatchedAutomation::Settings settings;
    settings.seconds = 120.0;
    settings.paceInRealTime = true;
    const auto automation = automate (plugin, settings);
    ASSERT_NE (automation, nullptr);
    automation->start();

    // The window opens and closes under a change every block, which goes on
    // while the loop turns: JUCE's loop runs a turn until its queue is
    // empty, so each turn ends only because the editor leaves a gap between
    // its re-skins.
    for (int opening = 0; opening < 10; ++opening)
    {
        HostWindow window (plugin);
        ASSERT_TRUE (window.isOpen());
        pumpMessages (150);
        EXPECT_TRUE (automation->isRunning()) << opening;
    }

    automation->stop();
    EXPECT_TRUE (automation->waitForEnd (10000));
    EXPECT_GT (automation->getBlockCount(), 0);
    EXPECT_EQ (automation->getNonFiniteSampleCount(), 0);
}

TEST (BundleEditor, TheAudioThreadNeverCallsTheSystemSleepsOrFaultsWhileTheEditorFollowsTheHost)
{
    // The host automates the mode through all modes and the impulse decay
    // every few blocks, while its editor window opens and closes. Its
    // parameter dispatcher hands every change to the plug-in on the message
    // thread too (the transport is stopped), where the editor's and the
    // controls' listeners run under the parameter's listener lock, which
    // the audio thread needs at its next change.
    HostedPlugin plugin (48000.0, 512);
    ASSERT_TRUE (plugin.isLoaded());

    WatchedAutomation::Settings settings;
    settings.seconds = 120.0;
    settings.paceInRealTime = true;
    settings.blocksPerChange = 4;
    settings.modes.clear();
    for (int m = 0; m < halcyra::kNumReverbModes; ++m)
        settings.modes.push_back (m);
    // The first second may touch pages for the first time.
    settings.activitySettleSeconds = 1.0;

    // A host's desktop exists before it plays. JUCE makes its own at the
    // first window and, where no XSETTINGS manager runs (this Xvfb), asks
    // gsettings for the scale then: a fork, after which every page the
    // audio thread writes next faults once (copy on write).
    juce::Desktop::getInstance();

    const auto automation = automate (plugin, settings);
    ASSERT_NE (automation, nullptr);
    automation->start();

    for (int opening = 0; opening < 6; ++opening)
    {
        HostWindow window (plugin);
        ASSERT_TRUE (window.isOpen());
        pumpMessages (500);
        ASSERT_TRUE (automation->isRunning()) << opening;
    }

    automation->stop();
    ASSERT_TRUE (automation->waitForEnd (10000));

    const auto& activity = automation->getBlockActivity();
    ASSERT_GT (activity.blocksMeasured, 200);
    EXPECT_EQ (activity.total.systemCalls, 0);
    EXPECT_EQ (activity.total.voluntarySwitches, 0);
    EXPECT_EQ (activity.total.minorFaults, 0);
    const auto& first = activity.inFirstBlockWithAny;
    EXPECT_EQ (activity.blocksWithAny, 0) << "the first at block " << activity.firstBlockWithAny << ", mode "
                                          << activity.modeOfFirstBlockWithAny << ": " << first.systemCalls
                                          << " calls, " << first.voluntarySwitches << " sleeps, "
                                          << first.minorFaults << " faults";
}
