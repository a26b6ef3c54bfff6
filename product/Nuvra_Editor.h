#pragma once

#include "Nuvra_AboutSplash.h"
#include "Nuvra_ComboBoxLAF.h"
#include "common/IPluginCore.h"
#include "editor/EditorInfo.h"
#include "editor/IPlatformActions.h"
#include "editor/MessageThreadHandOver.h"
#include "images/IImageManager.h"
#include "parameters/ScopedParameterListener.h"
#include "widgets/Halcyra_AltComponent.h"
#include "widgets/Halcyra_ComboBoxLAF.h"
#include "widgets/Halcyra_Label.h"
#include "widgets/Halcyra_SliderComposite.h"
#include "widgets/Halcyra_TextButton.h"
#include "widgets/Halcyra_ToggleButton.h"
#include "widgets/TooltipViewer.h"
#include "widgets/presets/PresetManagerToolbar.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace nuvra
{

/** The editor's main view: every control of the plug-in, laid out once in
    the 1204 x 790 base area. The editor window shows it scaled to the UI
    size; the view itself never re-lays out.

    The children are value members, built in declaration order and
    destroyed in reverse: each look-and-feel is declared before the controls
    that use it, each Shift holder after its two knobs. They are public so
    that tests can reach them by name.

    A change of the reverb mode re-skins the view. The parameter tree calls the
    listener on whichever thread changed the mode, under the parameter's
    listener lock; the listener only stores the mode, and the reaction runs
    on the message thread at its next poll, or at once for a choice in the
    view's own mode menu. So the host's automation on the audio thread never
    waits for the view, nor posts a message. Message thread only, apart from
    parameterChanged.

    The reaction shows the mode's knobs at once. Its images are applied at
    once too when the image manager holds them; otherwise worker threads
    decode them and the view keeps its skin, and stays usable, until all
    of them are ready: it never shows a mix of two modes' images, and a
    newer mode overtakes images still on their way. The constructor waits
    for its first images, so a new view is always complete. */
class Nuvra_Editor : public juce::Component,
                     public juce::ComboBox::Listener,
                     public juce::Button::Listener,
                     public juce::AudioProcessorValueTreeState::Listener
{
public:
    /** With the system's file browser and web browser. The core must
        outlive the view. */
    explicit Nuvra_Editor (halcyra::IPluginCore& core);

    /** With platform actions of the caller's (tests record them instead of
        launching anything), which must outlive the view. */
    Nuvra_Editor (halcyra::IPluginCore& core, halcyra::IPlatformActions& platformActions);
    ~Nuvra_Editor() override;

    void paint (juce::Graphics&) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** Registers every editor image with the core's image manager. */
    void loadImages();

    /** Gives every control the images of the current mode at once,
        decoding on the calling thread what is not decoded yet. Images still
        on their way for an earlier change are dropped. */
    void setImages();

    /** Finishes a re-skin whose images are on their way: decodes what is
        left on the calling thread and applies them before returning. For
        tests and tools that need the skin complete at a given moment. */
    void finishPendingImages();

    /** True while the images of a mode change are on their way. */
    bool isWaitingForImages() const noexcept { return pendingImages != nullptr; }

    /** The mode whose images the controls show (for tests). */
    int getImagesMode() const noexcept { return imagesMode; }

    /** How many times the controls have been given a mode's images (for tests). */
    int getReskinCount() const noexcept { return reskinCount; }

    /** Shows the knobs of a mode and sets how they commit. */
    void reverbModeChanged (int mode);

    /** How many times the view has reacted to a mode change (for tests). */
    int getModeReactionCount() const noexcept { return modeReactionCount; }

    /** The mode the view last reacted to, -1 before the first (for tests). */
    int getLastReactedMode() const noexcept { return lastReactedMode; }

    halcyra::IPluginCore& pluginCore;
    Nuvra_ComboBoxLAF comboBoxLAF;
    halcyra::PresetManagerToolbar presetToolbar;
    halcyra::EditorInfo editorInfo;
    juce::DrawableImage background;
    Nuvra_AboutSplash aboutSplash;
    juce::Label titleLabel;
    juce::Label subtitleLabel;
    juce::DrawableImage divider;
    halcyra::Halcyra_TextButton logoButton;
    halcyra::Halcyra_ComboBoxLAF settingsMenuLAF;
    juce::ComboBox settingsMenu;
    juce::ComboBox modeMenu;
    halcyra::Halcyra_Label modeLabel;
    halcyra::Halcyra_SliderComposite mixKnob;
    halcyra::Halcyra_ToggleButton bypassButton;
    halcyra::Halcyra_ToggleButton mixLockButton;
    halcyra::Halcyra_SliderComposite decayKnob;
    halcyra::Halcyra_SliderComposite pitchKnob;
    halcyra::Halcyra_SliderComposite impulseDecayKnob;
    halcyra::Halcyra_SliderComposite sizeKnob;
    halcyra::Halcyra_SliderComposite predelayKnob;
    halcyra::Halcyra_SliderComposite dampingKnob;
    halcyra::Halcyra_SliderComposite fxModeKnob;
    halcyra::Halcyra_SliderComposite fxDepthKnob;
    halcyra::Halcyra_SliderComposite fxRateKnob;
    halcyra::Halcyra_SliderComposite distortionKnob;
    halcyra::Halcyra_SliderComposite inputKnob;
    halcyra::Halcyra_SliderComposite outputKnob;
    halcyra::Halcyra_Label inOutLabel;
    halcyra::Halcyra_SliderComposite lowEQGainKnob;
    halcyra::Halcyra_SliderComposite lowEQFreqKnob;
    halcyra::Halcyra_AltComponent lowEQAlt;
    halcyra::Halcyra_SliderComposite midEQGainKnob;
    halcyra::Halcyra_SliderComposite midEQFreqKnob;
    halcyra::Halcyra_AltComponent midEQAlt;
    halcyra::Halcyra_SliderComposite highEQGainKnob;
    halcyra::Halcyra_SliderComposite highEQFreqKnob;
    halcyra::Halcyra_AltComponent highEQAlt;
    halcyra::Halcyra_Label eqLabel;
    halcyra::Halcyra_SliderComposite hpfKnob;
    halcyra::Halcyra_SliderComposite lpfKnob;
    halcyra::Halcyra_Label filterLabel;
    halcyra::Halcyra_SliderComposite widthKnob;
    halcyra::Halcyra_Label widthLabel;
    halcyra::Halcyra_ToggleButton fxPreButton;
    halcyra::Halcyra_ToggleButton fxPostButton;
    halcyra::Halcyra_ToggleButton filterPreButton;
    halcyra::Halcyra_ToggleButton filterPostButton;
    halcyra::TooltipViewer tooltipViewer;

private:
    Nuvra_Editor (halcyra::IPluginCore&, halcyra::IPlatformActions*);

    // The constructor's sections, in the order they must run: each relies on
    // what the earlier ones set up, and children stack in the order added.
    void applyStoredUISize();
    void buildHeader();
    void buildReverbPanel();
    void buildLowerRow();
    void finishConstruction();
    void setUpBypassButton();

    void modeMenuChanged();
    void settingsMenuChanged();
    void selectCurrentSize();
    void revealManual();
    void openMakerPage();

    void reactToMode (float mode);
    int currentMode();
    void showImagesOf (int mode, bool applyWhenReady);
    void applyImages (int mode);

    // Declared last, so that on every way out, a throwing constructor
    // included, the mode parameter's registration goes first, a pending
    // hand-over next and then images on their way, before any control they
    // reach.
    std::unique_ptr<halcyra::IPlatformActions> ownPlatformActions;
    halcyra::IPlatformActions& platformActions;

    halcyra::IImageManager::ScopedViewer imageViewer;
    std::unique_ptr<halcyra::IImageManager::PendingImages> pendingImages;
    int pendingImagesMode = -1;
    int imagesMode = -1;
    int reskinCount = 0;

    halcyra::MessageThreadHandOver modeHandOver;
    halcyra::ScopedParameterListener modeRegistration;
    int modeReactionCount = 0;
    int lastReactedMode = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Nuvra_Editor)
};

} // namespace nuvra
