#pragma once

#include "EditorSnapshotSession.h"

#include <functional>
#include <vector>

namespace halcyra::snapshots
{

/** One picture of the editor: a fresh processor is given its settings, its
    window opens at the UI size, the view may then be driven (hover, Shift,
    splash), and the window is drawn. */
struct EditorSnapshot
{
    juce::String fileName;
    int uiSize = 2;
    int mode = 0;
    std::function<void (EditorSnapshotSession&)> beforeOpening;
    std::function<void (nuvra::Nuvra_Editor&)> afterOpening;
};

/** The review set: three sizes, six modes, and the states a reviewer
    checks (knob extremes, routing pairs, header toggles, hover, Shift,
    splash). */
std::vector<EditorSnapshot> editorSnapshotSet();

/** The README's picture: "Large", "Nuvra", every other setting at its
    default. */
EditorSnapshot readmeSnapshot();

} // namespace halcyra::snapshots
