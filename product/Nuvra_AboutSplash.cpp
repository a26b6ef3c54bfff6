/*
 * Paints a full-size translucent overlay with the product's version string centred, and hides
 * itself on any click.
 */
#include "Nuvra_AboutSplash.h"

#include "Nuvra_Colours.h"
#include "Nuvra_EditorGeometry.h"
#include "Nuvra_Fonts.h"
#include "widgets/Colours.h"

namespace nuvra
{

Nuvra_AboutSplash::Nuvra_AboutSplash (halcyra::ProductInfo& info)
    : productInfo (info)
{
}

Nuvra_AboutSplash::~Nuvra_AboutSplash() = default;

void Nuvra_AboutSplash::mouseDown (const juce::MouseEvent&)
{
    // Only hidden: the splash stays a child of the editor and can be shown again.
    setVisible (false);
}

void Nuvra_AboutSplash::paint (juce::Graphics& g)
{
    g.fillAll (halcyra::Colours::splash_overlay);
    g.setFont (Nuvra_GetFont (geometry::kSplashTextHeight));
    g.setColour (Colours::text);
    // With the last argument true, a version too wide for the bounds is cut short with an
    // ellipsis.
    g.drawText (productInfo.versionString, getLocalBounds().toFloat(), juce::Justification::centred, true);
}

} // namespace nuvra
