/*
 * Wraps one processor and at most one editor window of it. Parameters are set by ID before open,
 * which asks the processor for its editor as a host would. snapshot draws that window into an
 * image, and close or the destructor tells the processor before deleting the window. Unknown
 * parameter IDs, and a window of another type, throw std::runtime_error.
 */
#include "EditorSnapshotSession.h"

#include "common/CoreConstants.h"
#include "NuvraParameters.h"

#include <stdexcept>

namespace halcyra::snapshots
{

EditorSnapshotSession::EditorSnapshotSession() = default;

EditorSnapshotSession::~EditorSnapshotSession()
{
    close();
}

juce::RangedAudioParameter& EditorSnapshotSession::parameter (const juce::String& parameterId)
{
    auto* found = processor.getCore().getParameterTree().getParameter (parameterId);

    // A renamed parameter must stop the tool, not give a silently wrong image.
    if (found == nullptr)
        throw std::runtime_error ("no parameter \"" + parameterId.toStdString() + "\"");

    return *found;
}

void EditorSnapshotSession::setParameter (const juce::String& parameterId, float plainValue)
{
    auto& p = parameter (parameterId);
    // convertTo0to1 maps the plain value onto the parameter's 0 to 1 range before it is set.
    p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
}

void EditorSnapshotSession::setNormalisedParameter (const juce::String& parameterId, float normalisedValue)
{
    parameter (parameterId).setValueNotifyingHost (normalisedValue);
}

void EditorSnapshotSession::setAllKnobs (float normalisedValue)
{
    // Every parameter but the switches, the two menus' choices and bypass,
    // which the header's toggle shows.
    const juce::StringArray notKnobs { kParameter_GlobalUISize, kParameter_GlobalBypass, parameterIdOf (NuvraParameter::mode) };

    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);

        // Parameters that are not ranged, booleans and the listed IDs keep their values.
        if (ranged == nullptr || ranged->isBoolean() || notKnobs.contains (ranged->getParameterID()))
            continue;

        ranged->setValueNotifyingHost (normalisedValue);
    }
}

HalcyraNuvraAudioProcessorEditor& EditorSnapshotSession::open()
{
    // Any window already open is closed first, so the processor hears of it before a new one is
    // made.
    close();

    window.reset (dynamic_cast<HalcyraNuvraAudioProcessorEditor*> (processor.createEditorIfNeeded()));

    if (window == nullptr)
        throw std::runtime_error ("the processor made no editor window of the product");

    return *window;
}

void EditorSnapshotSession::close()
{
    if (window == nullptr)
        return;

    processor.editorBeingDeleted (window.get());
    window.reset();
}

juce::Image EditorSnapshotSession::snapshot()
{
    jassert (window != nullptr);
    // Clipped to the window's bounds at scale 1, so the image has as many pixels as the window is
    // wide and high.
    return window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f);
}

} // namespace halcyra::snapshots
