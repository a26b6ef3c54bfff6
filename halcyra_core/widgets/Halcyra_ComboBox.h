#pragma once

#include "Halcyra_ComboBoxLAF.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace halcyra
{

/** A combo box in the library's colours. Its owners fill its items and
    listen to it themselves; once given state images it draws as an icon. */
class Halcyra_ComboBox : public juce::ComboBox
{
public:
    explicit Halcyra_ComboBox (juce::AudioProcessorValueTreeState& parameterTree);
    ~Halcyra_ComboBox() override;

    /** Draws the box from the images from now on and sizes it to the normal
        image, keeping its top-left corner. */
    void setImages (juce::Image& normal, juce::Image& down, juce::Image& over);

private:
    juce::AudioProcessorValueTreeState& parameterTree;
    // Never created: the box binds to no parameter.
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> attachment;
    Halcyra_ComboBoxLAF lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Halcyra_ComboBox)
};

} // namespace halcyra
