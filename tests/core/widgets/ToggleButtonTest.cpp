// The image toggle: bound to a parameter by ID, drawn from an off and an on
// image stretched over it, showing only its toggle state; a click is one
// complete gesture.

#include "HostTrafficRecorder.h"
#include "ParameterFixture.h"
#include "Pump.h"
#include "Snapshots.h"
#include "widgets/Halcyra_ToggleButton.h"

#include <gtest/gtest.h>

using namespace halcyra;
using namespace halcyra::test;

namespace
{

const auto offColour = juce::Colour (0xff202080);
const auto onColour = juce::Colour (0xff30e030);

class ToggleButton : public testing::Test
{
protected:
    // The images later size the button from this corner; the off image makes it (7, 9, 16, 12).
    ToggleButton()
    {
        toggle.setTopLeftPosition (7, 9);
    }

    // Runs after every test: pending messages are drained, then all recorded values must be in
    // range and inside gestures.
    ~ToggleButton() override
    {
        EXPECT_TRUE (pumpUntilIdle());
        EXPECT_TRUE (host.valuesAreInRange());
        EXPECT_TRUE (host.valuesAreInsideGestures());
    }

    // Sets the value as a host gesture, waits for it to arrive, and then drains messages so the
    // button has updated. The recorder is then cleared.
    void setParameter (float normalised)
    {
        auto& p = processor.parameter ("toggle");
        p.beginChangeGesture();
        p.setValueNotifyingHost (normalised);
        p.endChangeGesture();
        EXPECT_TRUE (pumpUntilParameterChangesArrive());
        EXPECT_TRUE (pumpUntilIdle());
        host.clear();
    }

    // triggerClick goes through a message, so the pump is needed before the click's effects can be
    // checked.
    void click (juce::Button& button)
    {
        button.triggerClick();
        EXPECT_TRUE (pumpUntilIdle()); // the click is a message
    }

    /** The colour in the middle of the button, away from the stretched edges. */
    static juce::Colour shown (juce::Button& button)
    {
        // Samples the centre pixel, where a stretched image is not blended with its edges.
        const auto image = snapshot (button);
        return image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2);
    }

    ParameterFixtureProcessor processor;
    HostTrafficRecorder host { processor };
    Halcyra_ToggleButton toggle { processor.getTree() };
    juce::Image off = makeSolidImage (16, 12, offColour);
    // The on image is smaller than the button, so a correct result depends on it being stretched.
    juce::Image on = makeSolidImage (6, 4, onColour); // another size: stretched
};

TEST_F (ToggleButton, ShowsTheParametersStateFromTheMomentItIsBound)
{
    // The parameter is already on before binding, so the button must take its state at the moment
    // it is bound.
    setParameter (1.0f);
    toggle.setImages (off, on);
    toggle.setParameterId ("toggle");

    EXPECT_EQ (toggle.getBounds(), juce::Rectangle<int> (7, 9, 16, 12));
    EXPECT_EQ (shown (toggle), onColour);
}

TEST_F (ToggleButton, AClickSetsTheParameterAsOneGestureAndShowsTheNewState)
{
    setParameter (1.0f);
    toggle.setImages (off, on, true);
    toggle.setParameterId ("toggle");

    // Clicking flips 1 to 0, which the host must see as begin, value 0.0, end.
    click (toggle);

    using Kind = HostTrafficRecorder::Event::Kind;
    ASSERT_EQ (host.events().size(), 3u);
    EXPECT_EQ (host.events()[0].kind, Kind::begin);
    EXPECT_EQ (host.events()[1].kind, Kind::value);
    EXPECT_EQ (host.events()[1].value, 0.0f);
    EXPECT_EQ (host.events()[2].kind, Kind::end);
    EXPECT_EQ (shown (toggle), offColour);
}

TEST_F (ToggleButton, WithImagesItShowsNeitherHoverNorPress)
{
    toggle.setImages (off, on);
    toggle.setParameterId ("toggle");
    toggle.setButtonText ("never drawn");

    // Every state must draw only the off image in the interior, with no text, so hover and press
    // change nothing.
    for (auto state : { juce::Button::buttonNormal, juce::Button::buttonOver, juce::Button::buttonDown })
    {
        toggle.setState (state);
        const auto image = snapshot (toggle);

        for (int y = 2; y < image.getHeight() - 2; ++y)
            for (int x = 2; x < image.getWidth() - 2; ++x)
                ASSERT_EQ (image.getPixelAt (x, y), offColour) << "state " << (int) state << " at " << x << ", " << y;
    }

    // Puts the button back into its normal state after the loop.
    toggle.setState (juce::Button::buttonNormal);
}

// post shows its on colour while the parameter is off, so for any value exactly one of the two
// buttons is lit. The steps mix clicks on either button with host values.
TEST_F (ToggleButton, ASwappedPairAlwaysHasExactlyOneLit)
{
    Halcyra_ToggleButton post { processor.getTree() };
    toggle.setImages (off, on); // lit while the parameter is on
    post.setImages (on, off);   // lit while it is off
    toggle.setParameterId ("toggle");
    post.setParameterId ("toggle");

    const auto litCount = [&] { return (shown (toggle) == onColour ? 1 : 0) + (shown (post) == onColour ? 1 : 0); };
    EXPECT_EQ (litCount(), 1);

    const std::function<void()> steps[] = {
        [&] { click (toggle); }, [&] { click (post); }, [&] { click (post); },
        [&] { setParameter (1.0f); }, [&] { setParameter (0.0f); }, [&] { click (toggle); },
        [&] { setParameter (0.7f); }, [&] { setParameter (0.2f); },
    };

    for (size_t i = 0; i < std::size (steps); ++i)
    {
        steps[i]();
        EXPECT_EQ (litCount(), 1) << "after step " << i;
        // A value is on when it is at least 0.5, so 0.7 counts as on and 0.2 as off.
        EXPECT_EQ (toggle.getToggleState(), processor.parameter ("toggle").getValue() >= 0.5f);
    }
}

TEST_F (ToggleButton, AnUnknownIdChangesNothing)
{
    // An unbound button given an unknown ID stays unbound, with empty text.
    toggle.setParameterId ("noSuchParameter");
    EXPECT_FALSE (toggle.isBound());
    EXPECT_TRUE (toggle.getButtonText().isEmpty());

    toggle.setParameterId ("toggle");
    // Once bound, an unknown ID keeps the binding and the parameter's name "Toggle". Host changes
    // still reach the button.
    toggle.setParameterId ("noSuchParameter");
    EXPECT_TRUE (toggle.isBound());
    EXPECT_EQ (toggle.getButtonText(), "Toggle");

    setParameter (1.0f);
    EXPECT_TRUE (toggle.getToggleState());
}

TEST_F (ToggleButton, WithoutImagesItDrawsTheFrameworksTickBoxWithTheParametersName)
{
    toggle.setSize (120, 24);
    toggle.setParameterId ("toggle");
    setParameter (1.0f);
    ASSERT_EQ (toggle.getButtonText(), "Toggle");

    // A plain framework toggle with the same text, colours and state must render the same image.
    juce::ToggleButton reference ("Toggle");
    reference.setSize (120, 24);
    for (auto id : { juce::ToggleButton::textColourId, juce::ToggleButton::tickColourId, juce::ToggleButton::tickDisabledColourId })
        reference.setColour (id, toggle.findColour (id));
    reference.setToggleState (true, juce::dontSendNotification);

    EXPECT_TRUE (imagesMatch (snapshot (toggle), snapshot (reference), "toggle-without-images"));
}

TEST_F (ToggleButton, ANullImageDrawsNothingAndSizesTheButtonToNothing)
{
    // A null off image sizes the button to 0 x 0 at its corner.
    toggle.setImages (juce::Image(), on);
    EXPECT_EQ (toggle.getBounds(), juce::Rectangle<int> (7, 9, 0, 0));

    // With the parameter on but the on image null, nothing is drawn.
    toggle.setImages (off, juce::Image());
    toggle.setParameterId ("toggle");
    setParameter (1.0f);
    const auto image = snapshot (toggle);
    EXPECT_FALSE (isDrawn (image, 8, 6));
}

} // namespace
