#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace halcyra::test
{

/** A desktop peer with no native window. JUCE's own X11 peer asserts on
    every call when there is no display; this one keeps only its bounds and
    focus, so that events handed to it run JUCE's whole mouse routing. */
class WindowlessPeer : public juce::ComponentPeer
{
public:
    WindowlessPeer (juce::Component&, int styleFlags);

    void* getNativeHandle() const override { return nullptr; }
    void setVisible (bool) override {}
    void setTitle (const juce::String&) override {}
    void setBounds (const juce::Rectangle<int>& newBounds, bool) override { bounds = newBounds; }
    juce::Rectangle<int> getBounds() const override { return bounds; }
    juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
    juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
    using juce::ComponentPeer::localToGlobal;
    using juce::ComponentPeer::globalToLocal;
    void setMinimised (bool) override {}
    bool isMinimised() const override { return false; }
    void setFullScreen (bool) override {}
    bool isFullScreen() const override { return false; }
    void setIcon (const juce::Image&) override {}
    bool contains (juce::Point<int> localPos, bool) const override { return bounds.withZeroOrigin().contains (localPos); }
    OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
    juce::BorderSize<int> getFrameSize() const override { return {}; }
    bool setAlwaysOnTop (bool) override { return true; }
    void toFront (bool takeKeyboardFocus) override;
    void toBehind (juce::ComponentPeer*) override {}
    bool isFocused() const override { return focused; }
    void grabFocus() override;
    void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}
    void repaint (const juce::Rectangle<int>&) override {}
    void performAnyPendingRepaintsNow() override {}
    void setAlpha (float) override {}
    juce::StringArray getAvailableRenderingEngines() override { return { "Software Renderer" }; }

private:
    juce::Rectangle<int> bounds;
    bool focused = false;
};

/** The top-level component of a tier-A test: on the desktop through a
    WindowlessPeer, so that MouseDriver can route events to what it holds. */
class RoutedContainer : public juce::Component
{
public:
    RoutedContainer (int width, int height);
    ~RoutedContainer() override;

protected:
    juce::ComponentPeer* createNewPeer (int styleFlags, void*) override;
};

} // namespace halcyra::test
