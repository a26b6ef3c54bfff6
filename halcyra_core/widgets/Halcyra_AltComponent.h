#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace halcyra
{

/** Holds two controls at the same place: the main one shows normally, the
    alternate one while Shift is held as the mouse moves over the holder or
    anything inside it. The owner owns and lays out both controls. */
class Halcyra_AltComponent : public juce::Component
{
public:
    Halcyra_AltComponent();
    ~Halcyra_AltComponent() override;

    void setComponents (juce::Component& mainComponent, juce::Component& alternateComponent);

    /** As above; while either is null, mouse events change nothing. */
    void setComponents (juce::Component* mainComponent, juce::Component* alternateComponent);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    void showAlternate (bool shouldShowAlternate);

    juce::Component* mainComponent = nullptr;
    juce::Component* alternateComponent = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Halcyra_AltComponent)
};

} // namespace halcyra
