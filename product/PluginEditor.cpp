#include "PluginEditor.h"

#include "PluginProcessor.h"
#include "widgets/Colours.h"

#include <algorithm>

namespace
{
    // One pixel under "Small": JUCE's VST3 wrapper rounds a host's size up
    // after applying the aspect ratio, which turns a minimum of exactly
    // 903 x 592 into 903 x 593.
    constexpr int kMinimumWidth = 902;
    constexpr int kMinimumHeight = 591;
} // namespace

HalcyraNuvraAudioProcessorEditor::HalcyraNuvraAudioProcessorEditor (HalcyraNuvraAudioProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit),
      audioProcessor (processorToEdit),
      editor (processorToEdit.getCore())
{
    setResizable (true, false);
    setOpaque (true);

    // Before the first size: setting the limits constrains the bounds.
    const auto& info = editor.editorInfo;
    setResizeLimits (kMinimumWidth, kMinimumHeight, static_cast<int> (info.baseWidth), static_cast<int> (info.baseHeight));
    getConstrainer()->setFixedAspectRatio (static_cast<double> (info.baseWidth) / static_cast<double> (info.baseHeight));

    editor.editorInfo.addChangeListener (this);
    resizeEditor();

    editor.setVisible (true);
    addChildComponent (editor);
}

HalcyraNuvraAudioProcessorEditor::~HalcyraNuvraAudioProcessorEditor()
{
    editor.editorInfo.removeChangeListener (this);
}

void HalcyraNuvraAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (halcyra::Colours::background);
}

void HalcyraNuvraAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &editor.editorInfo)
        resizeEditor();
}

void HalcyraNuvraAudioProcessorEditor::resizeEditor()
{
    const auto& info = editor.editorInfo;
    const float scale = info.sizes[static_cast<size_t> (info.currentSize)].scale;

    // Truncated, as the sizes are named: "Small" is 903 x 592.
    setSize (static_cast<int> (info.baseWidth * scale), static_cast<int> (info.baseHeight * scale));

    // setSize calls resized() only when the size changes.
    scaleView();
}

void HalcyraNuvraAudioProcessorEditor::resized()
{
    scaleView();
}

void HalcyraNuvraAudioProcessorEditor::scaleView()
{
    const auto& info = editor.editorInfo;
    editor.setBounds (0, 0, static_cast<int> (info.baseWidth), static_cast<int> (info.baseHeight));
    editor.setTransform (juce::AffineTransform::scale (scaleForWindowSize()));
}

float HalcyraNuvraAudioProcessorEditor::scaleForWindowSize() const
{
    const auto& info = editor.editorInfo;
    const float scale = info.sizes[static_cast<size_t> (info.currentSize)].scale;

    // At the size in force, its own scale: the truncated sizes would
    // otherwise give a scale a hair under it.
    if (getWidth() == static_cast<int> (info.baseWidth * scale) && getHeight() == static_cast<int> (info.baseHeight * scale))
        return scale;

    // A size of the host's: the whole view, fitted.
    return std::min (static_cast<float> (getWidth()) / info.baseWidth, static_cast<float> (getHeight()) / info.baseHeight);
}
