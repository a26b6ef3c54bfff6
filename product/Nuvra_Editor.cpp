#include "Nuvra_Editor.h"

#include "EditorImages.h"
#include "Nuvra_Colours.h"
#include "Nuvra_EditorGeometry.h"
#include "Nuvra_Fonts.h"
#include "Nuvra_PopupMenuColours.h"
#include "Nuvra_Texts.h"
#include "editor/PlatformActions.h"
#include "plugin/CoreConstants.h"
#include "preferences/UserFolders.h"
#include "widgets/Colours.h"

#include <algorithm>
#include <array>
#include <tuple>

namespace nuvra
{
namespace
{
    const juce::String kModeParameterId { "NuvraMode" };

    juce::Rectangle<int> toRectangle (geometry::Rect r)
    {
        return { r.x, r.y, r.width, r.height };
    }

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
      presetToolbar (core),
      aboutSplash (core.getProductInfo()),
      mixKnob (core.getParameterTree()),
      bypassButton (core.getParameterTree()),
      mixLockButton (core.getParameterTree()),
      decayKnob (core.getParameterTree()),
      pitchKnob (core.getParameterTree()),
      impulseDecayKnob (core.getParameterTree()),
      sizeKnob (core.getParameterTree()),
      predelayKnob (core.getParameterTree()),
      dampingKnob (core.getParameterTree()),
      fxModeKnob (core.getParameterTree()),
      fxDepthKnob (core.getParameterTree()),
      fxRateKnob (core.getParameterTree()),
      distortionKnob (core.getParameterTree()),
      inputKnob (core.getParameterTree()),
      outputKnob (core.getParameterTree()),
      lowEQGainKnob (core.getParameterTree()),
      lowEQFreqKnob (core.getParameterTree()),
      midEQGainKnob (core.getParameterTree()),
      midEQFreqKnob (core.getParameterTree()),
      highEQGainKnob (core.getParameterTree()),
      highEQFreqKnob (core.getParameterTree()),
      hpfKnob (core.getParameterTree()),
      lpfKnob (core.getParameterTree()),
      widthKnob (core.getParameterTree()),
      fxPreButton (core.getParameterTree()),
      fxPostButton (core.getParameterTree()),
      filterPreButton (core.getParameterTree()),
      filterPostButton (core.getParameterTree()),
      ownPlatformActions (actions == nullptr ? std::make_unique<halcyra::PlatformActions>() : nullptr),
      platformActions (actions != nullptr ? *actions : *ownPlatformActions),
      modeHandOver ([this] (float mode) { reactToMode (mode); })
{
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
    // cancel that follows is final.
    modeRegistration.reset();
    modeHandOver.cancel();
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
}

void Nuvra_Editor::buildReverbPanel()
{
}

void Nuvra_Editor::buildLowerRow()
{
}

void Nuvra_Editor::finishConstruction()
{
    auto& tree = pluginCore.getParameterTree();

    loadImages();

    // Registered before the images are applied: a mode change on another
    // thread from here on is seen, and the reaction below reads the mode
    // after it.
    modeRegistration.attach (tree, kModeParameterId, *this);
    setImages();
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

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        // This change is the latest: a hand-over still queued from another
        // thread carries an older mode.
        modeHandOver.cancel();
        reactToMode (newValue);
        return;
    }

    // Never wait for the message thread here: the tree calls us under its
    // listener lock, which the destructor takes to unregister.
    modeHandOver.post (newValue);
}

void Nuvra_Editor::reactToMode (float mode)
{
    ++modeReactionCount;
    lastReactedMode = static_cast<int> (mode);
    setImages();
    reverbModeChanged (static_cast<int> (mode));
}

void Nuvra_Editor::loadImages()
{
    // Registered only: each image is decoded when a control first asks for
    // it, so an editor holds the images of one mode, not of all 23.
    auto& images = pluginCore.getImageManager();

    for (const int id : editorImageIds())
    {
        const auto png = getEditorImage (id);
        images.setImageSource (id, png.data, png.size);
    }
}

void Nuvra_Editor::setImages()
{
    // The mode as the tree holds it now, not as a listener was told.
    auto* modeParameter = pluginCore.getParameterTree().getParameter (kModeParameterId);
    jassert (modeParameter != nullptr);

    const auto rawMode = modeParameter != nullptr ? modeParameter->convertFrom0to1 (modeParameter->getValue()) : 0.0f;
    const int mode = std::clamp (static_cast<int> (rawMode), 0, geometry::kModeCount - 1);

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
}

void Nuvra_Editor::reverbModeChanged (int)
{
}

} // namespace nuvra
