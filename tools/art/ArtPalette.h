#pragma once

#include <juce_graphics/juce_graphics.h>

namespace nuvra::art
{

/** The colours of the editor's artwork. The panel is a dark grey that the
    editor's grey text (0xFF7F8488) reads well on and that sits just above
    its near-black menus (0xFF202122); grooves and fields are recessed
    below it. */
namespace palette
{
    const juce::Colour panelTop { 0xFF27292C };
    const juce::Colour panelBottom { 0xFF1F2124 };

    const juce::Colour headerTop { 0xFF1B1C1E };
    const juce::Colour headerBottom { 0xFF161719 };
    const juce::Colour headerEdgeDark { 0xFF0D0E0F };
    const juce::Colour edgeLight { 0xFF34373B };

    const juce::Colour sectionTop { 0xFF2D2F33 };
    const juce::Colour sectionBottom { 0xFF282A2E };
    const juce::Colour sectionOutline { 0xFF36393D };
    const juce::Colour shadow { 0x59000000 };

    const juce::Colour fieldFill { 0xFF17181A };
    const juce::Colour fieldShadow { 0xFF0C0D0E };

    const juce::Colour grooveFill { 0xFF131416 };
    const juce::Colour grooveRim { 0xFF3A3D42 };

    const juce::Colour dialFaceLight { 0xFF383B3F };
    const juce::Colour dialFaceDark { 0xFF27292C };
    const juce::Colour dialFaceEdge { 0xFF45484D };

    const juce::Colour socketFill { 0xFF141517 };
    const juce::Colour socketCore { 0xFF24262A };

    /** Symbols drawn in the panel's grey, dim at rest and brighter under
        the mouse and when pressed. */
    const juce::Colour symbolNormal { 0xFF6A6E72 };
    const juce::Colour symbolOver { 0xFF989DA2 };
    const juce::Colour symbolDown { 0xFFB4B9BE };

    const juce::Colour symbolDark { 0xFF3C3F43 };
    const juce::Colour symbolLit { 0xFFC0C5CA };
} // namespace palette

/** The three states of a pressable control's images. */
enum class ControlState
{
    normal,
    down,
    over
};

inline juce::Colour symbolColourFor (ControlState state)
{
    switch (state)
    {
        case ControlState::down: return palette::symbolDown;
        case ControlState::over: return palette::symbolOver;
        case ControlState::normal: break;
    }

    return palette::symbolNormal;
}

} // namespace nuvra::art
