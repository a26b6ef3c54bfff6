#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace nuvra
{

/** The editor window's look-and-feel, installed as the default one while an
    editor is open (see SharedEditorLookAndFeel). It draws nothing of its
    own: it recolours JUCE's combo boxes, text buttons, message boxes and
    popup menus in the editor's palette. */
class Nuvra_LookAndFeel : public juce::LookAndFeel_V4
{
public:
    Nuvra_LookAndFeel();
    ~Nuvra_LookAndFeel() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Nuvra_LookAndFeel)
};

} // namespace nuvra
