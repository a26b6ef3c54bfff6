#pragma once

// What the main view should show in a mode, and a wait for it to show it.
// The skin is checked image by image against the product's image table:
// every control that wears an image, each state image of it.

#include "NuvraImpulses.h"
#include "Nuvra_Editor.h"
#include "Nuvra_EditorGeometry.h"
#include "Pump.h"
#include "images/IImageManager.h"
#include "widgets/Halcyra_ComboBoxLAF.h"
#include "widgets/Halcyra_TextButtonLAF.h"
#include "widgets/Halcyra_ToggleButtonLAF.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace nuvra::test
{

/** One image a control wears and the ID the image table gives it in the
    mode. */
struct WornImage
{
    std::string control;
    juce::Image worn;
    int expectedId;
};

inline const juce::Image& stripOf (halcyra::Halcyra_SliderComposite& knob)
{
    return knob.slider.getFilmStripLookAndFeel().filmStrip;
}

template <typename Look>
const Look& lookOf (juce::Component& control)
{
    return dynamic_cast<const Look&> (control.getLookAndFeel());
}

/** Every image the view's controls wear, with the image they should wear in
    the mode. The small knobs whose values run from -x to +x (the gains)
    wear the centred strip, the others the one-sided one. */
inline std::vector<WornImage> wornImages (Nuvra_Editor& v, int mode)
{
    using namespace geometry;
    using halcyra::Halcyra_ComboBoxLAF;
    using halcyra::Halcyra_TextButtonLAF;
    using halcyra::Halcyra_ToggleButtonLAF;

    const int big = kImageBigStripBase + mode;
    const int medium = kImageMediumStripBase + mode;
    const int oneSided = kImageSmallUnipolarStripBase + mode;
    const int centred = kImageSmallBipolarStripBase + mode;
    const int lit = kImageLitDotBase + mode;
    const int unlit = kImageUnlitDot;

    std::vector<WornImage> rows {
        { "background", v.background.getImage(), kImageBackground },
        { "divider", v.divider.getImage(), kImageDividerBase + mode },
        { "logoButton normal", lookOf<Halcyra_TextButtonLAF> (v.logoButton).normalImage, kImageLogoNormal },
        { "logoButton down", lookOf<Halcyra_TextButtonLAF> (v.logoButton).downImage, kImageLogoDown },
        { "logoButton over", lookOf<Halcyra_TextButtonLAF> (v.logoButton).overImage, kImageLogoOver },
        { "bypassButton off", lookOf<Halcyra_ToggleButtonLAF> (v.bypassButton).offImage, kImageBypassLit },
        { "bypassButton on", lookOf<Halcyra_ToggleButtonLAF> (v.bypassButton).onImage, kImageBypassDark },
        { "settingsMenu normal", v.settingsMenuLAF.normalImage, kImageSettingsNormal },
        { "settingsMenu down", v.settingsMenuLAF.downImage, kImageSettingsDown },
        { "settingsMenu over", v.settingsMenuLAF.overImage, kImageSettingsOver },
        { "fileMenu normal", lookOf<Halcyra_ComboBoxLAF> (v.presetToolbar.fileMenu).normalImage, kImageFileMenuNormal },
        { "fileMenu down", lookOf<Halcyra_ComboBoxLAF> (v.presetToolbar.fileMenu).downImage, kImageFileMenuDown },
        { "fileMenu over", lookOf<Halcyra_ComboBoxLAF> (v.presetToolbar.fileMenu).overImage, kImageFileMenuOver },
        { "previousButton normal", lookOf<Halcyra_TextButtonLAF> (v.presetToolbar.previousButton).normalImage, kImagePreviousNormal },
        { "previousButton down", lookOf<Halcyra_TextButtonLAF> (v.presetToolbar.previousButton).downImage, kImagePreviousDown },
        { "previousButton over", lookOf<Halcyra_TextButtonLAF> (v.presetToolbar.previousButton).overImage, kImagePreviousOver },
        { "nextButton normal", lookOf<Halcyra_TextButtonLAF> (v.presetToolbar.nextButton).normalImage, kImageNextNormal },
        { "nextButton down", lookOf<Halcyra_TextButtonLAF> (v.presetToolbar.nextButton).downImage, kImageNextDown },
        { "nextButton over", lookOf<Halcyra_TextButtonLAF> (v.presetToolbar.nextButton).overImage, kImageNextOver },

        { "mixKnob", stripOf (v.mixKnob), big },

        { "decayKnob", stripOf (v.decayKnob), medium },
        { "pitchKnob", stripOf (v.pitchKnob), medium },
        { "impulseDecayKnob", stripOf (v.impulseDecayKnob), medium },
        { "sizeKnob", stripOf (v.sizeKnob), medium },
        { "predelayKnob", stripOf (v.predelayKnob), medium },
        { "dampingKnob", stripOf (v.dampingKnob), medium },
        { "fxModeKnob", stripOf (v.fxModeKnob), medium },
        { "fxDepthKnob", stripOf (v.fxDepthKnob), medium },
        { "fxRateKnob", stripOf (v.fxRateKnob), medium },
        { "distortionKnob", stripOf (v.distortionKnob), medium },

        { "inputKnob", stripOf (v.inputKnob), centred },
        { "outputKnob", stripOf (v.outputKnob), centred },
        { "lowEQGainKnob", stripOf (v.lowEQGainKnob), centred },
        { "lowEQFreqKnob", stripOf (v.lowEQFreqKnob), oneSided },
        { "midEQGainKnob", stripOf (v.midEQGainKnob), centred },
        { "midEQFreqKnob", stripOf (v.midEQFreqKnob), oneSided },
        { "highEQGainKnob", stripOf (v.highEQGainKnob), centred },
        { "highEQFreqKnob", stripOf (v.highEQFreqKnob), oneSided },
        { "hpfKnob", stripOf (v.hpfKnob), oneSided },
        { "lpfKnob", stripOf (v.lpfKnob), oneSided },
        { "widthKnob", stripOf (v.widthKnob), oneSided },
    };

    // A pre toggle lights while its parameter is on, its post partner
    // while it is off.
    const std::pair<const char*, juce::Button*> pre[] { { "mixLockButton", &v.mixLockButton },
                                                        { "fxPreButton", &v.fxPreButton },
                                                        { "filterPreButton", &v.filterPreButton } };
    const std::pair<const char*, juce::Button*> post[] { { "fxPostButton", &v.fxPostButton },
                                                         { "filterPostButton", &v.filterPostButton } };

    for (auto [name, toggle] : pre)
    {
        rows.push_back ({ std::string (name) + " off", lookOf<Halcyra_ToggleButtonLAF> (*toggle).offImage, unlit });
        rows.push_back ({ std::string (name) + " on", lookOf<Halcyra_ToggleButtonLAF> (*toggle).onImage, lit });
    }

    for (auto [name, toggle] : post)
    {
        rows.push_back ({ std::string (name) + " off", lookOf<Halcyra_ToggleButtonLAF> (*toggle).offImage, lit });
        rows.push_back ({ std::string (name) + " on", lookOf<Halcyra_ToggleButtonLAF> (*toggle).onImage, unlit });
    }

    return rows;
}

/** The same pixels: the same shared image, or one with equal content (a
    decode of its own, wherever and whenever it was made). Two modes that
    share an accent have equal strips, which is as good: nobody can tell
    them apart. */
inline bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a == b)
        return true;

    if (a.isNull() || b.isNull() || a.getBounds() != b.getBounds())
        return false;

    if (a.getFormat() != b.getFormat())
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }

    const juce::Image::BitmapData pixelsA (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pixelsB (b, juce::Image::BitmapData::readOnly);
    const auto lineBytes = static_cast<size_t> (pixelsA.width * pixelsA.pixelStride);

    for (int y = 0; y < pixelsA.height; ++y)
        if (std::memcmp (pixelsA.getLinePointer (y), pixelsB.getLinePointer (y), lineBytes) != 0)
            return false;

    return true;
}

/** Each control image that differs from the image table's for the mode,
    named. The table's images come from the core's image manager, which
    hands out an ID's image however the view had it decoded. */
inline std::vector<std::string> skinMismatches (Nuvra_Editor& view, int mode)
{
    auto& images = view.pluginCore.getImageManager();
    std::vector<std::string> mismatches;

    for (const auto& row : wornImages (view, mode))
    {
        const juce::Image expected { images.getImage (row.expectedId) };

        if (expected.isNull() || ! samePixels (row.worn, expected))
            mismatches.push_back (row.control + " does not wear image " + std::to_string (row.expectedId));
    }

    return mismatches;
}

inline bool showsTheSkinOf (Nuvra_Editor& view, int mode)
{
    return skinMismatches (view, mode).empty();
}

/** The view shows the mode in full: the menu selects it, the knobs of the
    mode show, and every control wears the mode's images. */
inline void expectTheViewShowsMode (Nuvra_Editor& view, int mode)
{
    EXPECT_EQ (view.modeMenu.getSelectedId(), view.modeMenu.getItemId (mode));
    EXPECT_EQ (view.decayKnob.isVisible(), mode < halcyra::kFirstConvolutionMode);
    EXPECT_EQ (view.impulseDecayKnob.isVisible(), mode >= halcyra::kFirstConvolutionMode);
    EXPECT_EQ (view.pitchKnob.isVisible(), mode == halcyra::kShimmerMode);
    EXPECT_EQ (view.dampingKnob.isVisible(), mode != halcyra::kShimmerMode);

    for (const auto& mismatch : skinMismatches (view, mode))
        ADD_FAILURE() << mismatch;
}

/** Turns the message loop until the view wears the whole skin of the mode
    (the skin may come later than the mode, once its images are decoded)
    and then until no message waits, so that nothing queued before can
    still change what the view shows. False if either took too long. */
inline bool waitUntilTheViewSettlesOn (Nuvra_Editor& view, int mode)
{
    const bool skinned = halcyra::test::pumpUntil ([&view, mode] { return showsTheSkinOf (view, mode); });
    return halcyra::test::pumpUntilIdle() && skinned;
}

} // namespace nuvra::test
