#pragma once

#include <juce_graphics/juce_graphics.h>

/** The editor's palette: medium-grey text on near-black menus. */
namespace nuvra::Colours
{

/** Labels, captions, value boxes, menu and combo-box texts. */
inline const juce::Colour text { 0xFF7F8488 };

/** The tooltip strip's text. */
inline const juce::Colour tooltips { 0xFF56585B };

/** Popup menus, message boxes and text buttons. */
inline const juce::Colour menuFill { 0xFF202122 };

/** The highlighted popup-menu item; a text button that is on. */
inline const juce::Colour menuHighlight { 0xFF404142 };

} // namespace nuvra::Colours
