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

    auto* mode = hostedParameter (plugin, parameterIdOf (NuvraParameter::mode));
    auto* impulseDecay = hostedParameter (plugin, parameterIdOf (NuvraParameter::impulseDecay));
    ASSERT_TRUE (mode != nullptr && impulseDecay != nullptr);

    // Long enough for ten openings on a loaded machine; stopped after them.
    // Blocks come at the pace of a host's audio thread.
    WatchedAutomation::Settings settings;
    settings.seconds = 120.0;
    settings.paceInRealTime = true;
    WatchedAutomation automation (plugin.get(), *mode, *impulseDecay, settings);
    automation.start();

    // The window opens and closes under a change every block, which goes on
    // while the loop turns: JUCE's loop runs a turn until its queue is
    // empty, so each turn ends only because the editor leaves a gap between
    // its re-skins.
    for (int opening = 0; opening < 10; ++opening)
    {
        HostWindow window (plugin);
        ASSERT_TRUE (window.isOpen());
        pumpMessages (150);
        EXPECT_TRUE (automation.isRunning()) << opening;
    }

    automation.stop();
    EXPECT_TRUE (automation.waitForEnd (10000));
    EXPECT_GT (automation.getBlockCount(), 0);
    EXPECT_EQ (automation.getNonFiniteSampleCount(), 0);
}
