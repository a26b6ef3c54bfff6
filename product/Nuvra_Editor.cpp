#include "Nuvra_Editor.h"

#include "EditorImages.h"
#include "NuvraImpulses.h"
#include "NuvraParameters.h"
#include "Nuvra_Colours.h"
#include "Nuvra_EditorGeometry.h"
#include "Nuvra_Fonts.h"
#include "Nuvra_PopupMenuColours.h"
#include "Nuvra_Texts.h"
#include "common/CoreConstants.h"
#include "editor/PlatformActions.h"
#include "images/IImageManager.h"
#include "preferences/IPreferenceManager.h"
#include "preferences/UserFolders.h"
#include "widgets/Colours.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <tuple>
#include <vector>

namespace nuvra
{
namespace
{
    using halcyra::NuvraParameter;
    using halcyra::parameterIdOf;

    const juce::String kModeParameterId { parameterIdOf (NuvraParameter::mode) };

    juce::Rectangle<int> toRectangle (geometry::Rect r)
    {
        return { r.x, r.y, r.width, r.height };
    }

    halcyra::PresetToolbarLayout presetToolbarLayout()
    {
        return { toRectangle (geometry::kFileMenuBounds), toRectangle (geometry::kPresetMenuBounds),
                 toRectangle (geometry::kPreviousButtonBounds), toRectangle (geometry::kNextButtonBounds) };
    }

    // The geometry is plain C++ for the art generator, so it counts the modes
    // again for the accents and the per-mode images.
    static_assert (geometry::kModeCount == halcyra::kNumReverbModes, "one accent and one image set per mode");

    /** Every knob shows a strip drawn by the art generator from the same
        numbers. */
    constexpr halcyra::FilmStripKnob kKnobStrip { geometry::kFramesPerStrip, geometry::kRotaryStartAngle,
                                                  geometry::kRotaryEndAngle };

    float rawValue (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId)
    {
        auto* value = tree.getRawParameterValue (parameterId);
        jassert (value != nullptr);
        return value != nullptr ? value->load() : 0.0f;
    }

    /** Sets a choice the way a host records it: one complete gesture. The
        parameter's listeners run before this returns. */
    void setChoiceAsGesture (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, int index)
    {
        auto* parameter = tree.getParameter (parameterId);
        jassert (parameter != nullptr);

        if (parameter == nullptr)
            return;

        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (static_cast<float> (index)));
        parameter->endChangeGesture();
    }

    void styleTitle (juce::Label& label, const juce::String& text)
    {
        auto font = Nuvra_GetFont (geometry::kTitleTextHeight);
        font.setExtraKerningFactor (geometry::kTitleKerning);

        label.setText (text, juce::dontSendNotification);
        label.setFont (font);
        label.setColour (juce::Label::textColourId, Colours::text);
    }

    constexpr int kOpenManualItem = 100;
    constexpr int kVersionItem = 101;

    /** Every image the view shows in the mode: the mode's own six and the
        ones all modes share. */
    std::vector<int> imageIdsOf (int mode)
    {
        std::vector<int> ids;

        for (const int id : geometry::kEditorImageIds)
        {
            const auto& bases = geometry::kModeImageFamilyBases;
            const auto family = std::find_if (std::begin (bases), std::end (bases),
                                              [id] (int base) { return geometry::isInFamily (id, base); });

            if (family == std::end (bases) || id == *family + mode)
                ids.push_back (id);
        }

        return ids;
    }
} // namespace

Nuvra_Editor::Nuvra_Editor (halcyra::IPluginCore& core)
    : Nuvra_Editor (core, nullptr)
{
}

Nuvra_Editor::Nuvra_Editor (halcyra::IPluginCore& core, halcyra::IPlatformActions& actions)
    : Nuvra_Editor (core, &actions)
{
}

Nuvra_Editor::Nuvra_Editor (halcyra::IPluginCore& core, halcyra::IPlatformActions* actions)
    : pluginCore (core),
      presetToolbar (core, presetToolbarLayout()),
      editorInfo (static_cast<float> (geometry::kBaseWidth), static_cast<float> (geometry::kBaseHeight)),
      aboutSplash (core.getProductInfo()),
      mixKnob (core.getParameterTree(), kKnobStrip),
      bypassButton (core.getParameterTree()),
      mixLockButton (core.getParameterTree()),
      decayKnob (core.getParameterTree(), kKnobStrip),
      pitchKnob (core.getParameterTree(), kKnobStrip),
      impulseDecayKnob (core.getParameterTree(), kKnobStrip),
      sizeKnob (core.getParameterTree(), kKnobStrip),
      predelayKnob (core.getParameterTree(), kKnobStrip),
      dampingKnob (core.getParameterTree(), kKnobStrip),
      fxModeKnob (core.getParameterTree(), kKnobStrip),
      fxDepthKnob (core.getParameterTree(), kKnobStrip),
      fxRateKnob (core.getParameterTree(), kKnobStrip),
      distortionKnob (core.getParameterTree(), kKnobStrip),
      inputKnob (core.getParameterTree(), kKnobStrip),
      outputKnob (core.getParameterTree(), kKnobStrip),
      lowEQGainKnob (core.getParameterTree(), kKnobStrip),
      lowEQFreqKnob (core.getParameterTree(), kKnobStrip),
      midEQGainKnob (core.getParameterTree(), kKnobStrip),
      midEQFreqKnob (core.getParameterTree(), kKnobStrip),
      highEQGainKnob (core.getParameterTree(), kKnobStrip),
      highEQFreqKnob (core.getParameterTree(), kKnobStrip),
      hpfKnob (core.getParameterTree(), kKnobStrip),
      lpfKnob (core.getParameterTree(), kKnobStrip),
      widthKnob (core.getParameterTree(), kKnobStrip),
      fxPreButton (core.getParameterTree()),
      fxPostButton (core.getParameterTree()),
      filterPreButton (core.getParameterTree()),
      filterPostButton (core.getParameterTree()),
      ownPlatformActions (actions == nullptr ? std::make_unique<halcyra::PlatformActions>() : nullptr),
      platformActions (actions != nullptr ? *actions : *ownPlatformActions),
      imageViewer (core.getImageManager()),
      modeHandOver ([this] (float mode) { reactToMode (mode); })
{
    // The images decode on worker threads while the view is built.
    loadImages();
    showImagesOf (currentMode(), false);

    applyStoredUISize();
    buildHeader();
    buildReverbPanel();
    buildLowerRow();
    finishConstruction();
}

Nuvra_Editor::~Nuvra_Editor()
{
    modeMenu.setLookAndFeel (nullptr);
    removeMouseListener (&tooltipViewer);

    // Once the registration is gone no new hand-over can start, so the
    // cancel that follows is final; with no hand-over left, no reaction can
    // ask for images after theirs are dropped.
    modeRegistration.reset();
    modeHandOver.cancel();
    pendingImages.reset();
}

void Nuvra_Editor::applyStoredUISize()
{
    // The parameter offers exactly the three sizes; it is read once, here.
    editorInfo.currentSize = static_cast<int> (rawValue (pluginCore.getParameterTree(), halcyra::kParameter_GlobalUISize));
    editorInfo.sendChangeMessage();
}

void Nuvra_Editor::buildHeader()
{
    background.setBounds (0, 0, static_cast<int> (editorInfo.baseWidth), static_cast<int> (editorInfo.baseHeight));
    addAndMakeVisible (background);

    presetToolbar.setBounds (toRectangle (geometry::kPresetToolbarBounds));
    presetToolbar.presetMenu.setLookAndFeel (&comboBoxLAF);
    presetToolbar.fileMenu.setLookAndFeel (&comboBoxLAF);
    addAndMakeVisible (presetToolbar);

    logoButton.setBounds (toRectangle (geometry::kLogoButtonBounds));
    logoButton.addListener (this);
    addAndMakeVisible (logoButton);

    titleLabel.setBounds (toRectangle (geometry::kTitleLabelBounds));
    styleTitle (titleLabel, "NUVRA");
    addAndMakeVisible (titleLabel);

    addAndMakeVisible (divider);

    subtitleLabel.setBounds (toRectangle (geometry::kSubtitleLabelBounds));
    styleTitle (subtitleLabel, kReverbText);
    addAndMakeVisible (subtitleLabel);

    setUpBypassButton();

    settingsMenu.setBounds (toRectangle (geometry::kSettingsMenuBounds));
    settingsMenu.addSectionHeading ("UI Size");

    juce::StringArray sizeNames;
    for (const auto& size : editorInfo.sizes)
        sizeNames.add (size.name);

    settingsMenu.addItemList (sizeNames, 1);
    settingsMenu.addSeparator();
    settingsMenu.addItem ("Open Manual", kOpenManualItem);
    settingsMenu.addItem ("v" + pluginCore.getProductInfo().versionString, kVersionItem);

    // Focused, its arrow keys would choose the manual or another size.
    settingsMenu.setWantsKeyboardFocus (false);
    selectCurrentSize();
    settingsMenu.addListener (this);
    addAndMakeVisible (settingsMenu);

    Nuvra_SetPopupMenuColours (&settingsMenuLAF);
    settingsMenu.setLookAndFeel (&settingsMenuLAF);
}

void Nuvra_Editor::selectCurrentSize()
{
    // Between choices the menu always selects the size in force: choosing
    // the manual or the version moves the selection away, and this brings it
    // back, which runs the size path once more.
    settingsMenu.setSelectedId (settingsMenu.getItemId (editorInfo.currentSize), juce::sendNotificationAsync);
}

// Called from the header's step: the bypass toggle sits in the header.
void Nuvra_Editor::setUpBypassButton()
{
    bypassButton.setBounds (toRectangle (geometry::kBypassButtonBounds));
    bypassButton.setParameterId (halcyra::kParameter_GlobalBypass);
    addAndMakeVisible (bypassButton);
}

namespace
{
    /** The last mode of the mode menu's first column. */
    const juce::String kColumnBreakMode { "Lofi" };

    juce::Rectangle<int> placeAt (geometry::Point position, geometry::Size size)
    {
        return { position.x, position.y, size.width, size.height };
    }

    /** The steps every knob of the reverb panel shares: names below the
        dial, in the editor's face at 24 px. */
    void setUpPanelKnob (halcyra::Halcyra_SliderComposite& knob, juce::Rectangle<int> bounds,
                         const juce::String& parameterId, const juce::String& tooltip, const juce::String& caption)
    {
        knob.setBounds (bounds);
        knob.setParameterId (parameterId);
        knob.setTooltip (tooltip);
        knob.setLabelText (caption);
        knob.setColour (halcyra::Halcyra_SliderComposite::textColourId, Colours::text);
        knob.setFont (Nuvra_GetFont (geometry::kTextHeight));
    }

    /** The steps every small knob of the lower row shares: no name of its
        own (the captions name the groups), its value in the band above the
        dial at 18 px. */
    void setUpSmallKnob (halcyra::Halcyra_SliderComposite& knob, geometry::Point position,
                         const juce::String& parameterId, const juce::String& tooltip)
    {
        knob.setBounds (placeAt (position, geometry::kSmallKnobProvisionalSize));
        knob.setParameterId (parameterId);
        knob.setTooltip (tooltip);
        knob.setLabelText ({});
        knob.setColour (halcyra::Halcyra_SliderComposite::textColourId, Colours::text);
        knob.setFont (Nuvra_DefaultTypeface().withHeight (geometry::kSmallTextHeight).withStyle (juce::Font::plain));
        knob.setLabelPosition (1);
    }

    void setUpCaption (juce::Label& caption, geometry::Rect bounds, const juce::String& text)
    {
        caption.setBounds (toRectangle (bounds));
        caption.setText (text, juce::dontSendNotification);
        caption.setColour (juce::Label::textColourId, Colours::text);
        caption.setFont (Nuvra_DefaultTypeface().withHeight (geometry::kTextHeight).withStyle (juce::Font::plain));
    }

    void setUpRoutingToggle (halcyra::Halcyra_ToggleButton& toggle, geometry::Point position,
                             const juce::String& parameterId, const juce::String& tooltip)
    {
        toggle.setBounds (placeAt (position, geometry::kToggleProvisionalSize));
        toggle.setParameterId (parameterId);
        toggle.setTooltip (tooltip);
    }
} // namespace

void Nuvra_Editor::buildReverbPanel()
{
    modeMenu.setBounds (toRectangle (geometry::kModeMenuBounds));
    modeMenu.addItemList (halcyra::kNuvraImpulses, 1);
    modeMenu.setTooltip (kTooltip_Mode);
    modeMenu.setJustificationType (juce::Justification::centred);
    modeMenu.setColour (juce::ComboBox::textColourId, Colours::text);
    modeMenu.setLookAndFeel (&comboBoxLAF);
    modeMenu.addListener (this);
    // With focus, the arrow keys would step through the modes behind the
    // user's back.
    modeMenu.setWantsKeyboardFocus (false);
    addAndMakeVisible (modeMenu);

    // Two columns, "Plate Long" heading the second. The break belongs to the
    // item, so it holds for every later opening of the popup.
    for (juce::PopupMenu::MenuItemIterator item (*modeMenu.getRootMenu(), false); item.next();)
        if (item.getItem().text == kColumnBreakMode)
            item.getItem().shouldBreakAfter = true;

    modeLabel.setBounds (toRectangle (geometry::kModeLabelBounds));
    modeLabel.setText ("Mode", juce::dontSendNotification);
    modeLabel.setJustificationType (juce::Justification::centred);
    modeLabel.setColour (juce::Label::textColourId, Colours::text);
    modeLabel.setFont (Nuvra_GetFont (geometry::kTextHeight));
    addAndMakeVisible (modeLabel);

    setUpPanelKnob (mixKnob, toRectangle (geometry::kMixKnobBounds), halcyra::kParameter_GlobalMix, kTooltip_DryWet, "Dry/Wet");
    mixKnob.setLabelOffset (geometry::kMixLabelOffset);
    addAndMakeVisible (mixKnob);

    // Over the lower right of the dry/wet knob: added after it, so it takes
    // the clicks where they overlap.
    mixLockButton.setBounds (toRectangle (geometry::kMixLockButtonBounds));
    mixLockButton.setTooltip (kTooltip_MixLock);
    mixLockButton.setParameterId (halcyra::kParameter_GlobalMixLock);
    for (auto colourId : { juce::ToggleButton::textColourId, juce::ToggleButton::tickColourId, juce::ToggleButton::tickDisabledColourId })
        mixLockButton.setColour (colourId, Colours::text);
    addAndMakeVisible (mixLockButton);

    struct PanelKnob
    {
        halcyra::Halcyra_SliderComposite& knob;
        geometry::Point position;
        NuvraParameter parameter;
        const juce::String& tooltip;
        const char* caption;
    };

    // Two places hold two knobs each; reverbModeChanged shows one of each.
    const PanelKnob panelKnobs[] {
        { decayKnob,        geometry::kDecayKnobPosition,      NuvraParameter::decay,        kTooltip_Decay,      "Decay" },
        { pitchKnob,        geometry::kDampingKnobPosition,    NuvraParameter::pitch,        kTooltip_Pitch,      "Pitch" },
        { impulseDecayKnob, geometry::kDecayKnobPosition,      NuvraParameter::impulseDecay, kTooltip_Decay,      "Decay" },
        { sizeKnob,         geometry::kSizeKnobPosition,       NuvraParameter::size,         kTooltip_Size,       "Size" },
        { predelayKnob,     geometry::kPredelayKnobPosition,   NuvraParameter::predelay,     kTooltip_Predelay,   "Predelay" },
        { dampingKnob,      geometry::kDampingKnobPosition,    NuvraParameter::damping,      kTooltip_Damping,    "Damping" },
        { fxModeKnob,       geometry::kFXModeKnobPosition,     NuvraParameter::fxMode,       kTooltip_FXMode,     "FX Mode" },
        { fxDepthKnob,      geometry::kFXDepthKnobPosition,    NuvraParameter::fxDepth,      kTooltip_FXDepth,    "FX Depth" },
        { fxRateKnob,       geometry::kFXRateKnobPosition,     NuvraParameter::fxRate,       kTooltip_FXRate,     "FX Rate" },
        { distortionKnob,   geometry::kDistortionKnobPosition, NuvraParameter::distortion,   kTooltip_Distortion, "Distortion" }
    };

    for (const auto& k : panelKnobs)
    {
        setUpPanelKnob (k.knob, placeAt (k.position, geometry::kMediumKnobProvisionalSize), parameterIdOf (k.parameter), k.tooltip, k.caption);
        addAndMakeVisible (k.knob);
    }
}

void Nuvra_Editor::buildLowerRow()
{
    // Each routing pair shares one parameter; the image step swaps the post
    // button's images, so exactly one dot of a pair is lit.
    setUpRoutingToggle (fxPreButton, geometry::kFXPreButtonPosition, parameterIdOf (NuvraParameter::fxPreReverb), kTooltip_FXPre);
    addAndMakeVisible (fxPreButton);
    setUpRoutingToggle (fxPostButton, geometry::kFXPostButtonPosition, parameterIdOf (NuvraParameter::fxPreReverb), kTooltip_FXPost);
    addAndMakeVisible (fxPostButton);

    setUpSmallKnob (inputKnob, geometry::kInputKnobPosition, parameterIdOf (NuvraParameter::inputGain), kTooltip_In);
    addAndMakeVisible (inputKnob);
    setUpSmallKnob (outputKnob, geometry::kOutputKnobPosition, parameterIdOf (NuvraParameter::outputGain), kTooltip_Out);
    addAndMakeVisible (outputKnob);

    setUpCaption (inOutLabel, geometry::kInOutLabelBounds, "In / Out");
    addAndMakeVisible (inOutLabel);

    struct Band
    {
        halcyra::Halcyra_SliderComposite& gainKnob;
        halcyra::Halcyra_SliderComposite& frequencyKnob;
        halcyra::Halcyra_AltComponent& holder;
        geometry::Point position;
        NuvraParameter gain;
        const juce::String& gainTooltip;
        NuvraParameter frequency;
        const juce::String& frequencyTooltip;
    };

    const Band bands[] {
        { lowEQGainKnob,  lowEQFreqKnob,  lowEQAlt,  geometry::kLowEQHolderPosition,  NuvraParameter::eqGain1, kTooltip_LowEQGain,  NuvraParameter::eqFrequency1, kTooltip_LowEQFreq },
        { midEQGainKnob,  midEQFreqKnob,  midEQAlt,  geometry::kMidEQHolderPosition,  NuvraParameter::eqGain2, kTooltip_MidEQGain,  NuvraParameter::eqFrequency2, kTooltip_MidEQFreq },
        { highEQGainKnob, highEQFreqKnob, highEQAlt, geometry::kHighEQHolderPosition, NuvraParameter::eqGain3, kTooltip_HighEQGain, NuvraParameter::eqFrequency3, kTooltip_HighEQFreq }
    };

    // The gain knob shows; Shift over the holder swaps in the frequency
    // knob at the same place.
    for (const auto& band : bands)
    {
        setUpSmallKnob (band.gainKnob, {}, parameterIdOf (band.gain), band.gainTooltip);
        setUpSmallKnob (band.frequencyKnob, {}, parameterIdOf (band.frequency), band.frequencyTooltip);
        band.holder.setBounds (placeAt (band.position, geometry::kAltHolderProvisionalSize));
        band.holder.setComponents (&band.gainKnob, &band.frequencyKnob);
        addAndMakeVisible (band.holder);
    }

    setUpCaption (eqLabel, geometry::kEQLabelBounds, "EQ");
    addAndMakeVisible (eqLabel);

    setUpSmallKnob (hpfKnob, geometry::kHPFKnobPosition, parameterIdOf (NuvraParameter::hpf), kTooltip_HP);
    addAndMakeVisible (hpfKnob);
    setUpSmallKnob (lpfKnob, geometry::kLPFKnobPosition, parameterIdOf (NuvraParameter::lpf), kTooltip_LP);
    addAndMakeVisible (lpfKnob);

    setUpCaption (filterLabel, geometry::kFilterLabelBounds, "Filter");
    addAndMakeVisible (filterLabel);

    setUpSmallKnob (widthKnob, geometry::kWidthKnobPosition, parameterIdOf (NuvraParameter::widthAmount), kTooltip_Width);
    addAndMakeVisible (widthKnob);

    setUpCaption (widthLabel, geometry::kWidthLabelBounds, "Width");
    addAndMakeVisible (widthLabel);

    setUpRoutingToggle (filterPreButton, geometry::kFilterPreButtonPosition, parameterIdOf (NuvraParameter::filterPreReverb), kTooltip_FilterPre);
    addAndMakeVisible (filterPreButton);
    setUpRoutingToggle (filterPostButton, geometry::kFilterPostButtonPosition, parameterIdOf (NuvraParameter::filterPreReverb), kTooltip_FilterPost);
    addAndMakeVisible (filterPostButton);
}

void Nuvra_Editor::finishConstruction()
{
    auto& tree = pluginCore.getParameterTree();

    // Registered before the images are applied: a mode change on another
    // thread from here on is seen, and the reaction below reads the mode
    // after it. A mode changed since the decoding started overtakes it.
    modeRegistration.attach (tree, kModeParameterId, *this);
    showImagesOf (currentMode(), true);
    finishPendingImages();
    reverbModeChanged (static_cast<int> (rawValue (tree, kModeParameterId)));

    aboutSplash.setBounds (toRectangle (geometry::kAboutSplashBounds));
    addChildComponent (aboutSplash);

    tooltipViewer.setBounds (toRectangle (geometry::kTooltipStripBounds));
    tooltipViewer.setFont (Nuvra_DefaultTypeface().withHeight (geometry::kTextHeight));
    tooltipViewer.setColour (halcyra::TooltipViewer::textColourId, Colours::tooltips);
    addMouseListener (&tooltipViewer, true);
    addAndMakeVisible (tooltipViewer);
}

void Nuvra_Editor::paint (juce::Graphics& g)
{
    g.fillAll (halcyra::Colours::background);
}

void Nuvra_Editor::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &modeMenu)
        modeMenuChanged();
    else if (box == &settingsMenu)
        settingsMenuChanged();
}

void Nuvra_Editor::modeMenuChanged()
{
    // The items follow the modes, so the chosen item's index is the mode.
    const auto index = modeMenu.getSelectedItemIndex();

    if (index < 0)
        return;

    setChoiceAsGesture (pluginCore.getParameterTree(), kModeParameterId, index);

    // The user's own choice re-skins the view before this returns, once the
    // parameter has let go of its listeners.
    halcyra::MessageThreadHandOver::deliverEveryPendingValue();
}

void Nuvra_Editor::settingsMenuChanged()
{
    const int id = settingsMenu.getSelectedId();

    if (id >= 1 && id <= static_cast<int> (editorInfo.sizes.size()))
    {
        editorInfo.currentSize = id - 1;
        editorInfo.sendChangeMessage();

        const auto& size = editorInfo.sizes[static_cast<size_t> (editorInfo.currentSize)];
        pluginCore.getPreferenceManager().setPreference (halcyra::kParameter_GlobalUISize, size.name);
        setChoiceAsGesture (pluginCore.getParameterTree(), halcyra::kParameter_GlobalUISize, editorInfo.currentSize);
    }
    else if (id == kOpenManualItem)
    {
        revealManual();
    }

    selectCurrentSize();
}

void Nuvra_Editor::revealManual()
{
    // A missing manual shows its folder, if that exists.
    platformActions.revealFile (halcyra::UserFolders::manualFile (pluginCore.getProductInfo()));
}

void Nuvra_Editor::openMakerPage()
{
    // No page configured: the logo does nothing.
    if (const auto url = platformActions.getMakerUrl(); url.isNotEmpty())
        platformActions.openUrl (url);
}

void Nuvra_Editor::buttonClicked (juce::Button* button)
{
    if (button == &logoButton)
        openMakerPage();
}

void Nuvra_Editor::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (parameterID != kModeParameterId)
        return;

    // Only stored, on every thread: the tree calls us under the parameter's
    // listener lock, which the host's automation of the mode needs on its
    // audio thread next. The message thread reacts at its next poll.
    modeHandOver.post (newValue);
}

void Nuvra_Editor::reactToMode (float mode)
{
    ++modeReactionCount;
    lastReactedMode = static_cast<int> (mode);
    showImagesOf (currentMode(), true);
    reverbModeChanged (static_cast<int> (mode));
}

void Nuvra_Editor::loadImages()
{
    // Registered only: each image is decoded when the view first shows it,
    // so an editor holds the images of one mode, not of all 23.
    auto& images = pluginCore.getImageManager();

    for (const int id : editorImageIds())
    {
        const auto png = getEditorImage (id);
        images.setImageSource (id, png.data, png.size);
    }
}

int Nuvra_Editor::currentMode()
{
    // The mode as the tree holds it now, not as a listener was told.
    auto* modeParameter = pluginCore.getParameterTree().getParameter (kModeParameterId);
    jassert (modeParameter != nullptr);

    const auto rawMode = modeParameter != nullptr ? modeParameter->convertFrom0to1 (modeParameter->getValue()) : 0.0f;
    return std::clamp (static_cast<int> (rawMode), 0, geometry::kModeCount - 1);
}

void Nuvra_Editor::setImages()
{
    pendingImages.reset();
    applyImages (currentMode());
}

void Nuvra_Editor::showImagesOf (int mode, bool applyWhenReady)
{
    // Already on their way: the same mode again changes nothing.
    if (pendingImages != nullptr && pendingImagesMode == mode)
        return;

    // A newer mode overtakes: images still on their way are never applied.
    pendingImages.reset();

    const auto ids = imageIdsOf (mode);
    auto& images = pluginCore.getImageManager();

    if (images.areReady (ids))
    {
        if (applyWhenReady)
            applyImages (mode);

        return;
    }

    pendingImagesMode = mode;
    pendingImages = images.requestImages (ids, [this, mode]
    {
        pendingImages.reset();
        applyImages (mode);
    });
}

void Nuvra_Editor::finishPendingImages()
{
    if (pendingImages != nullptr)
        pendingImages->finishNow();
}

void Nuvra_Editor::applyImages (int mode)
{
    auto& images = pluginCore.getImageManager();
    auto image = [&images] (int id) { return juce::Image (images.getImage (id)); };

    const auto bigStrip = image (geometry::kImageBigStripBase + mode);
    const auto mediumStrip = image (geometry::kImageMediumStripBase + mode);
    const auto smallUnipolarStrip = image (geometry::kImageSmallUnipolarStripBase + mode);
    const auto smallBipolarStrip = image (geometry::kImageSmallBipolarStripBase + mode);
    const auto litDot = image (geometry::kImageLitDotBase + mode);
    const auto unlitDot = image (geometry::kImageUnlitDot);
    const auto dividerImage = image (geometry::kImageDividerBase + mode);

    background.setImage (image (geometry::kImageBackground));
    mixKnob.setImage (bigStrip, 0);
    logoButton.setImages (image (geometry::kImageLogoNormal), image (geometry::kImageLogoDown), image (geometry::kImageLogoOver));

    for (auto* knob : { &decayKnob, &pitchKnob, &impulseDecayKnob, &sizeKnob, &predelayKnob, &dampingKnob,
                        &fxModeKnob, &fxRateKnob, &fxDepthKnob, &distortionKnob })
        knob->setImage (mediumStrip, 0);

    inputKnob.setImage (smallBipolarStrip, 0);
    outputKnob.setImage (smallBipolarStrip, 0);

    // Each holder takes its gain knob's size, so the knobs go first.
    const std::array<std::tuple<halcyra::Halcyra_SliderComposite*, halcyra::Halcyra_SliderComposite*, halcyra::Halcyra_AltComponent*>, 3> bands {
        { { &lowEQGainKnob, &lowEQFreqKnob, &lowEQAlt },
          { &midEQGainKnob, &midEQFreqKnob, &midEQAlt },
          { &highEQGainKnob, &highEQFreqKnob, &highEQAlt } }
    };

    for (auto [gainKnob, frequencyKnob, holder] : bands)
    {
        gainKnob->setImage (smallBipolarStrip, geometry::kSmallKnobPadding);
        frequencyKnob->setImage (smallUnipolarStrip, geometry::kSmallKnobPadding);
        holder->setSize (gainKnob->getWidth(), gainKnob->getHeight());
    }

    hpfKnob.setImage (smallUnipolarStrip, geometry::kSmallKnobPadding);
    lpfKnob.setImage (smallUnipolarStrip, geometry::kSmallKnobPadding);
    widthKnob.setImage (smallUnipolarStrip, 0);

    // A pre toggle lights while its parameter is on, its post partner while
    // it is off: each pair always shows exactly one lit dot.
    mixLockButton.setImages (unlitDot, litDot);
    fxPreButton.setImages (unlitDot, litDot);
    fxPostButton.setImages (litDot, unlitDot);
    filterPreButton.setImages (unlitDot, litDot);
    filterPostButton.setImages (litDot, unlitDot);

    // A new image puts the drawable back at the origin; the box places it.
    divider.setImage (dividerImage);
    divider.setBoundingBox (juce::Rectangle<float> (static_cast<float> (geometry::kDividerPosition.x),
                                                    static_cast<float> (geometry::kDividerPosition.y),
                                                    static_cast<float> (dividerImage.getWidth()),
                                                    static_cast<float> (dividerImage.getHeight())));

    bypassButton.setImages (image (geometry::kImageBypassLit), image (geometry::kImageBypassDark));

    settingsMenuLAF.hasImages = true;
    settingsMenuLAF.normalImage = image (geometry::kImageSettingsNormal);
    settingsMenuLAF.downImage = image (geometry::kImageSettingsDown);
    settingsMenuLAF.overImage = image (geometry::kImageSettingsOver);
    settingsMenu.setSize (settingsMenuLAF.normalImage.getWidth(), settingsMenuLAF.normalImage.getHeight());
    settingsMenu.repaint();

    // The file menu's own look draws its popup from here on, so it takes
    // the popup colours after the switch.
    auto fileMenuNormal = image (geometry::kImageFileMenuNormal);
    auto fileMenuDown = image (geometry::kImageFileMenuDown);
    auto fileMenuOver = image (geometry::kImageFileMenuOver);
    presetToolbar.fileMenu.setImages (fileMenuNormal, fileMenuDown, fileMenuOver);
    Nuvra_SetPopupMenuColours (&presetToolbar.fileMenu.getLookAndFeel());

    presetToolbar.previousButton.setImages (image (geometry::kImagePreviousNormal), image (geometry::kImagePreviousDown),
                                            image (geometry::kImagePreviousOver));
    presetToolbar.nextButton.setImages (image (geometry::kImageNextNormal), image (geometry::kImageNextDown),
                                        image (geometry::kImageNextOver));

    imagesMode = mode;
    ++reskinCount;
}

void Nuvra_Editor::reverbModeChanged (int mode)
{
    // Silently: the menu only mirrors the parameter. A mode without an item
    // gets ID 0, which shows no selection.
    modeMenu.setSelectedId (modeMenu.getItemId (mode), juce::dontSendNotification);

    decayKnob.setVisible (mode < halcyra::kFirstConvolutionMode);
    dampingKnob.setVisible (mode != halcyra::kShimmerMode);
    pitchKnob.setVisible (mode == halcyra::kShimmerMode);
    impulseDecayKnob.setVisible (mode >= halcyra::kFirstConvolutionMode);

    // In the convolution modes these four reshape the impulse on every
    // change, so a drag commits once, at release. A drag in progress keeps
    // the way it started.
    const bool releaseOnly = mode >= halcyra::kFirstConvolutionMode;

    for (auto* knob : { &impulseDecayKnob, &sizeKnob, &predelayKnob, &dampingKnob })
    {
        knob->slider.setChangeNotificationOnlyOnRelease (releaseOnly);
        knob->numberBox.deferredUpdate = releaseOnly;
        knob->trackDragValue = releaseOnly;
    }
}

} // namespace nuvra
