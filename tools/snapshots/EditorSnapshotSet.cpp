#include "EditorSnapshotSet.h"

#include "SyntheticPointer.h"
#include "common/CoreConstants.h"
#include "NuvraParameters.h"

namespace halcyra::snapshots
{

namespace
{

constexpr int kMatrix = 0;
constexpr int kShimmer = 1;
constexpr int kGated = 5;
constexpr int kLofi = 11;
constexpr int kNuvra = 20;
constexpr int kSpring2 = 22;

constexpr int kSmall = 0;
constexpr int kMedium = 1;
constexpr int kLarge = 2;

juce::String fileNameFor (int uiSize, int mode, const juce::String& what)
{
    static const char* const sizeNames[] = { "small", "medium", "large" };
    return juce::String (sizeNames[uiSize]) + "_mode" + juce::String (mode).paddedLeft ('0', 2) + "_" + what + ".png";
}

EditorSnapshot shot (int uiSize, int mode, const juce::String& what,
                     std::function<void (EditorSnapshotSession&)> beforeOpening = {},
                     std::function<void (nuvra::Nuvra_Editor&)> afterOpening = {})
{
    return { fileNameFor (uiSize, mode, what), uiSize, mode, std::move (beforeOpening), std::move (afterOpening) };
}

/** The pointer at rest over a knob, so that its value shows. */
std::function<void (nuvra::Nuvra_Editor&)> hover (halcyra::Halcyra_SliderComposite nuvra::Nuvra_Editor::*knob)
{
    return [knob] (nuvra::Nuvra_Editor& view) { SyntheticPointer (view).enter (view.*knob); };
}

} // namespace

std::vector<EditorSnapshot> editorSnapshotSet()
{
    using View = nuvra::Nuvra_Editor;
    std::vector<EditorSnapshot> set;

    // Every size in every representative mode, untouched.
    for (const int uiSize : { kSmall, kMedium, kLarge })
        for (const int mode : { kMatrix, kShimmer, kGated, kLofi, kNuvra, kSpring2 })
            set.push_back (shot (uiSize, mode, "defaults"));

    // Knob extremes: the arcs against their grooves at every size, in an
    // algorithmic mode with Pitch and in a convolution mode; Matrix once.
    const std::pair<float, const char*> extremes[] = { { 0.0f, "knobs_min" }, { 0.5f, "knobs_middle" }, { 1.0f, "knobs_max" } };

    for (const int uiSize : { kSmall, kMedium, kLarge })
        for (const int mode : { kShimmer, kNuvra })
            for (const auto& [value, what] : extremes)
                set.push_back (shot (uiSize, mode, what, [value = value] (EditorSnapshotSession& s) { s.setAllKnobs (value); }));

    for (const auto& [value, what] : extremes)
        set.push_back (shot (kLarge, kMatrix, what, [value = value] (EditorSnapshotSession& s) { s.setAllKnobs (value); }));

    // The routing pairs: both on "pre" at every size (the defaults show
    // both on "post"), and one of each.
    for (const int uiSize : { kSmall, kMedium, kLarge })
        set.push_back (shot (uiSize, kGated, "routing_pre", [] (EditorSnapshotSession& s)
        {
            s.setParameter (parameterIdOf (NuvraParameter::fxPreReverb), 1.0f);
            s.setParameter (parameterIdOf (NuvraParameter::filterPreReverb), 1.0f);
        }));

    set.push_back (shot (kLarge, kLofi, "routing_fxpre_filterpost", [] (EditorSnapshotSession& s)
    {
        s.setParameter (parameterIdOf (NuvraParameter::fxPreReverb), 1.0f);
    }));

    // The header's toggles the other way round: bypass on, mix lock on.
    set.push_back (shot (kLarge, kMatrix, "bypass_mixlock", [] (EditorSnapshotSession& s)
    {
        s.setParameter (kParameter_GlobalBypass, 1.0f);
        s.setParameter (kParameter_GlobalMixLock, 1.0f);
    }));

    // Values on hover, the longest texts among them.
    set.push_back (shot (kLarge, kNuvra, "hover_input_min",
                         [] (EditorSnapshotSession& s) { s.setParameter (parameterIdOf (NuvraParameter::inputGain), -10.0f); },
                         hover (&View::inputKnob)));
    set.push_back (shot (kSmall, kMatrix, "hover_loweqgain_min",
                         [] (EditorSnapshotSession& s) { s.setParameter (parameterIdOf (NuvraParameter::eqGain1), -10.0f); },
                         hover (&View::lowEQGainKnob)));
    set.push_back (shot (kMedium, kSpring2, "hover_hpf_max",
                         [] (EditorSnapshotSession& s) { s.setParameter (parameterIdOf (NuvraParameter::hpf), 22000.0f); },
                         hover (&View::hpfKnob)));
    set.push_back (shot (kLarge, kShimmer, "hover_width", {}, hover (&View::widthKnob)));

    // Shift over an EQ band: the frequency knob in the gain knob's place,
    // once at rest and once with the pointer settled on it.
    set.push_back (shot (kLarge, kNuvra, "shift_loweq", {}, [] (View& view)
    {
        SyntheticPointer (view).moveWithShift (view.lowEQGainKnob, view.lowEQAlt);
    }));

    set.push_back (shot (kSmall, kLofi, "shift_higheq_hover", {}, [] (View& view)
    {
        SyntheticPointer pointer (view);
        pointer.enter (view.highEQGainKnob);
        pointer.moveWithShift (view.highEQGainKnob, view.highEQAlt);
        pointer.exit (view.highEQGainKnob);
        pointer.enter (view.highEQFreqKnob);
    }));

    set.push_back (shot (kMedium, kGated, "shift_mideq", {}, [] (View& view)
    {
        SyntheticPointer (view).moveWithShift (view.midEQGainKnob, view.midEQAlt);
    }));

    // The about splash, which the product never shows: a review aid only.
    set.push_back (shot (kLarge, kNuvra, "splash", {}, [] (View& view) { view.aboutSplash.setVisible (true); }));

    return set;
}

EditorSnapshot readmeSnapshot()
{
    return shot (kLarge, kNuvra, "defaults");
}

} // namespace halcyra::snapshots
