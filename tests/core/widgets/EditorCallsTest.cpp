// The calls the editor makes on the knob composite and the image toggle,
// written as the editor writes them: this file compiling is the test. It
// also runs them once on the fixture's parameters.

#include "ParameterFixture.h"
#include "ProductLikeWidgets.h"
#include "widgets/Halcyra_SliderComposite.h"
#include "widgets/Halcyra_ToggleButton.h"

#include <gtest/gtest.h>

using namespace halcyra;
using namespace halcyra::test;

namespace
{

// Holds the same widgets the editor holds: two knob composites on the product film strip and three
// image toggles, all built on one tree.
struct EditorLikeView
{
    explicit EditorLikeView (juce::AudioProcessorValueTreeState& tree)
        : mixKnob (tree, kProductKnobStrip), sizeKnob (tree, kProductKnobStrip),
          mixLockButton (tree), preButton (tree), postButton (tree)
    {
    }

    // Mixes setters with direct writes to public fields such as labelOffset, label and numberBox,
    // so a change that hides any of these fields stops this file from compiling.
    void setUp (juce::Image& bigStrip, juce::Image& strip, juce::Image& offImage, juce::Image& onImage)
    {
        const auto font = juce::Font (24.0f);

        mixKnob.setBounds (90, 160, 193, 193);
        mixKnob.setParameterId ("linear");
        mixKnob.setTooltip ("Dry/wet");
        mixKnob.setLabelText ("Dry/Wet");
        mixKnob.setLabelOffset (-9);
        mixKnob.setColour (0x2000001, juce::Colours::white);
        mixKnob.setFont (font);

        sizeKnob.setBounds (595, 157, 64, 94);
        sizeKnob.setParameterId ("gain");
        sizeKnob.setLabelPosition (0);
        sizeKnob.labelOffset = 0;
        sizeKnob.labelPosition = 0;
        // Called after the direct field writes, so the layout is redone using the new values.
        sizeKnob.resized();
        sizeKnob.label.setText ("Size", juce::dontSendNotification);
        sizeKnob.numberBox.setFont (font);
        // Only names the field, which proves it is still accessible.
        juce::ignoreUnused (sizeKnob.labelHeight);

        // After setImage the composites take their size from the strip, which is what the bounds
        // checks below rely on.
        mixKnob.setImage (bigStrip, 0);
        sizeKnob.setImage (strip, 0, false, 0);

        mixLockButton.setBounds (226, 339, 10, 10);
        mixLockButton.setTooltip ("Mix lock");
        mixLockButton.setParameterId ("toggle");
        for (auto id : { juce::ToggleButton::textColourId, juce::ToggleButton::tickColourId,
                         juce::ToggleButton::tickDisabledColourId })
            mixLockButton.setColour (id, juce::Colours::white);
        mixLockButton.setImages (offImage, onImage);

        preButton.setParameterId ("toggle");
        postButton.setParameterId ("toggle");
        preButton.setImages (offImage, onImage, false);
        postButton.setImages (onImage, offImage, false);
    }

    // Writes the same release-only setting through five different routes. Calling it with true and
    // then false shows that each route compiles, and that the view is left in immediate mode.
    void setUpdateFlags (bool releaseOnly) // what a mode change does to the four impulse knobs
    {
        sizeKnob.slider.setChangeNotificationOnlyOnRelease (releaseOnly);
        sizeKnob.numberBox.deferredUpdate = releaseOnly;
        sizeKnob.trackDragValue = releaseOnly;
        sizeKnob.setChangeNotificationOnlyOnRelease (releaseOnly);
        sizeKnob.onlyNotifyOnRelease = releaseOnly;
    }

    Halcyra_SliderComposite mixKnob, sizeKnob;
    Halcyra_ToggleButton mixLockButton, preButton, postButton;
};

TEST (EditorCalls, CompileAndRunOnTheWidgets)
{
    ParameterFixtureProcessor processor;
    EditorLikeView view (processor.getTree());
    // Frames are stacked vertically: each frame is as tall as it is wide, so the strip's height is
    // the frame count times the width.
    juce::Image bigStrip (juce::Image::ARGB, 193, kProductStripFrames * 193, true);
    juce::Image strip (juce::Image::ARGB, 130, kProductStripFrames * 130, true);
    juce::Image offImage (juce::Image::ARGB, 44, 45, true);
    juce::Image onImage (juce::Image::ARGB, 44, 45, true);

    view.setUp (bigStrip, strip, offImage, onImage);
    view.setUpdateFlags (true);
    view.setUpdateFlags (false);

    // Each composite is one frame wide and one frame plus 30 px tall: 193 + 30 = 223 and 130 + 30
    // = 160. The label sits at 193 - 9 = 184 because of the -9 offset. The toggle takes the off
    // image's 44 × 45 size, overriding its 10 × 10 bounds.
    EXPECT_EQ (view.mixKnob.getBounds(), juce::Rectangle<int> (90, 160, 193, 223));
    EXPECT_EQ (view.mixKnob.label.getBounds(), juce::Rectangle<int> (0, 184, 193, 30));
    EXPECT_EQ (view.sizeKnob.getBounds(), juce::Rectangle<int> (595, 157, 130, 160));
    EXPECT_EQ (view.mixLockButton.getBounds(), juce::Rectangle<int> (226, 339, 44, 45));

    // The looks' fields are open to an owner.
    Halcyra_ToggleButtonLAF toggleLook;
    // Setting the looks' fields from outside only compiles if those fields are public.
    toggleLook.hasImages = true;
    toggleLook.offImage = offImage;
    toggleLook.onImage = onImage;
    Halcyra_SliderLAF knobLook;
    knobLook.numFrames = kProductStripFrames;
    knobLook.filmStrip = strip;
}

} // namespace
