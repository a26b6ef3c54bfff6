#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace halcyra
{

/** A fixed strip that shows the tooltip of the control under the mouse, in
    place of the framework's floating tooltip window.

    The owner places it, sets its textColourId and registers it as mouse
    listener of the component whose controls it describes, nested children
    included (addMouseListener (&viewer, true)). */
class TooltipViewer : public juce::Component
{
public:
    enum ColourIds
    {
        textColourId = 0x2000000
    };

    TooltipViewer() = default;
    ~TooltipViewer() override = default;

    void setFont (const juce::Font&);
    const juce::Font& getFont() const noexcept { return font; }

    const juce::String& getText() const noexcept { return text; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    static bool isBlockedByModalComponent (juce::Component&);

    juce::String text;
    juce::Font font;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TooltipViewer)
};

} // namespace halcyra
