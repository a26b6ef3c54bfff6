#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace nuvra
{

/** Gives a look-and-feel the editor's popup-menu colours: grey text on the
    near-black menu fill, the highlighted item on a lighter grey. Applying
    them again changes nothing. A null look-and-feel is ignored. */
void Nuvra_SetPopupMenuColours (juce::LookAndFeel* lookAndFeel);

} // namespace nuvra
