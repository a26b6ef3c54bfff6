#include "Nuvra_Editor.h"

#include "Nuvra_Colours.h"
#include "Nuvra_EditorGeometry.h"
#include "Nuvra_Fonts.h"
#include "plugin/CoreConstants.h"
#include "widgets/Colours.h"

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
} // namespace

Nuvra_Editor::Nuvra_Editor (halcyra::IPluginCore& core)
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
    addAndMakeVisible (background);

    presetToolbar.setBounds (toRectangle (geometry::kPresetToolbarBounds));
    presetToolbar.presetMenu.setLookAndFeel (&comboBoxLAF);
    presetToolbar.fileMenu.setLookAndFeel (&comboBoxLAF);
    addAndMakeVisible (presetToolbar);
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
}

void Nuvra_Editor::buttonClicked (juce::Button*)
{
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
}

void Nuvra_Editor::setImages()
{
}

void Nuvra_Editor::reverbModeChanged (int)
{
}

} // namespace nuvra
