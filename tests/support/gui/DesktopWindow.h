#pragma once

#include "Pump.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace halcyra::test
{

/** A real top-level window holding the widgets under test, focused. */
class DesktopWindow : public juce::Component
{
public:
    explicit DesktopWindow (int width = 400, int height = 300)
    {
        setBounds (100, 100, width, height);
        addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        setVisible (true);
        toFront (true);
    }

    ~DesktopWindow() override { removeFromDesktop(); }

    /** JUCE counts the process as the foreground one only after a focus
        request of its own succeeds, and a request for a window that already
        has the focus does nothing. So a second window takes the focus first
        and this one then asks for it.

        The second window is one the window manager leaves alone (a
        temporary one): a focus change of the window manager's own, still on
        its way under load, would take the focus from this window in the
        middle of a test, and an open popup closes then. */
    bool waitForFocus()
    {
        juce::Component decoy;
        decoy.setBounds (0, 0, 10, 10);
        decoy.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        decoy.setVisible (true);

        const auto focused = pumpUntil ([this, &decoy]
        {
            if (juce::Process::isForegroundProcess() && getPeer()->isFocused())
                return true;

            (getPeer()->isFocused() ? decoy : *this).toFront (true);
            return false;
        });

        decoy.removeFromDesktop();
        return focused && pumpUntil ([this] { return getPeer()->isFocused(); });
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::white); }
};

} // namespace halcyra::test
