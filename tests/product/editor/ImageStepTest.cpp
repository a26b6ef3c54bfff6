// The image step: the sizes and positions it gives every control, the
// images of each mode, decoding on first use, and the decoder's pixels
// against JUCE's own PNG reader.

#include "EditorImages.h"
#include "MouseDriver.h"
#include "Nuvra_Editor.h"
#include "Nuvra_EditorGeometry.h"
#include "WindowlessPeer.h"
#include "editor/FakePluginCore.h"
#include "images/ImageManager.h"
#include "widgets/Halcyra_ToggleButtonLAF.h"
#include "NuvraParameters.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace nuvra;
using namespace nuvra::test;
using halcyra::NuvraParameter;

namespace
{

// The mode parameter's id, built once; every test here drives the view by writing raw values to it
// through setRawValue.
const juce::String kMode { parameterIdOf (NuvraParameter::mode) };

// Casts to the concrete manager so the tests can read its counters; a dynamic_cast on a reference
// throws std::bad_cast if the core hands out another type, so the test fails instead of reading
// the wrong object.
halcyra::ImageManager& imageManagerOf (FakePluginCore& core)
{
    return dynamic_cast<halcyra::ImageManager&> (core.getImageManager());
}

// A knob draws from the film strip held in its slider's look-and-feel, so this is the image a knob
// was actually handed.
const juce::Image& stripOf (halcyra::Halcyra_SliderComposite& knob)
{
    return knob.slider.getFilmStripLookAndFeel().filmStrip;
}

// A toggle's off and on images live in its look-and-feel, which must be a Halcyra_ToggleButtonLAF
// or the cast throws.
const halcyra::Halcyra_ToggleButtonLAF& toggleLookOf (juce::Button& toggle)
{
    return dynamic_cast<const halcyra::Halcyra_ToggleButtonLAF&> (toggle.getLookAndFeel());
}

// The name is printed with a failed comparison, so a mismatch says which control moved.
struct BoundsRow
{
    const char* name;
    juce::Rectangle<int> bounds;
};

/** Every control's bounds after the image step, in its parent's
    coordinates: the numbers the layout and the images together must give. */
std::vector<std::pair<BoundsRow, juce::Component*>> boundsTable (Nuvra_Editor& v)
{
    // The EQ knobs are at 0,0 because they sit inside their Alt holders, which carry the row
    // position (low band at 392,586). Gain and frequency knobs therefore share a place. Pairs
    // share places too: decay and impulse decay both sit at 405,157, and pitch and damping both at
    // 976,157.
    return {
        { { "background", { 0, 0, 1204, 790 } }, &v.background },
        { { "mixKnob", { 90, 160, 193, 223 } }, &v.mixKnob },
        { { "logoButton", { 25, 28, 49, 26 } }, &v.logoButton },
        { { "decayKnob", { 405, 157, 130, 160 } }, &v.decayKnob },
        { { "pitchKnob", { 976, 157, 130, 160 } }, &v.pitchKnob },
        { { "impulseDecayKnob", { 405, 157, 130, 160 } }, &v.impulseDecayKnob },
        { { "sizeKnob", { 595, 157, 130, 160 } }, &v.sizeKnob },
        { { "predelayKnob", { 786, 157, 130, 160 } }, &v.predelayKnob },
        { { "dampingKnob", { 976, 157, 130, 160 } }, &v.dampingKnob },
        { { "fxModeKnob", { 405, 347, 130, 160 } }, &v.fxModeKnob },
        { { "fxRateKnob", { 786, 347, 130, 160 } }, &v.fxRateKnob },
        { { "fxDepthKnob", { 595, 347, 130, 160 } }, &v.fxDepthKnob },
        { { "distortionKnob", { 976, 347, 130, 160 } }, &v.distortionKnob },
        { { "inputKnob", { 137, 586, 55, 85 } }, &v.inputKnob },
        { { "outputKnob", { 215, 586, 55, 85 } }, &v.outputKnob },
        { { "lowEQGainKnob", { 0, 0, 75, 85 } }, &v.lowEQGainKnob },
        { { "lowEQFreqKnob", { 0, 0, 75, 85 } }, &v.lowEQFreqKnob },
        { { "lowEQAlt", { 392, 586, 75, 85 } }, &v.lowEQAlt },
        { { "midEQGainKnob", { 0, 0, 75, 85 } }, &v.midEQGainKnob },
        { { "midEQFreqKnob", { 0, 0, 75, 85 } }, &v.midEQFreqKnob },
        { { "midEQAlt", { 470, 586, 75, 85 } }, &v.midEQAlt },
        { { "highEQGainKnob", { 0, 0, 75, 85 } }, &v.highEQGainKnob },
        { { "highEQFreqKnob", { 0, 0, 75, 85 } }, &v.highEQFreqKnob },
        { { "highEQAlt", { 548, 586, 75, 85 } }, &v.highEQAlt },
        { { "hpfKnob", { 736, 586, 75, 85 } }, &v.hpfKnob },
        { { "lpfKnob", { 814, 586, 75, 85 } }, &v.lpfKnob },
        { { "widthKnob", { 1011, 586, 55, 85 } }, &v.widthKnob },
        { { "mixLockButton", { 226, 339, 44, 45 } }, &v.mixLockButton },
        { { "fxPreButton", { 386, 471, 44, 45 } }, &v.fxPreButton },
        { { "fxPostButton", { 510, 471, 44, 45 } }, &v.fxPostButton },
        { { "filterPreButton", { 752, 679, 44, 45 } }, &v.filterPreButton },
        { { "filterPostButton", { 829, 679, 44, 45 } }, &v.filterPostButton },
        { { "bypassButton", { 780, 26, 32, 33 } }, &v.bypassButton },
        { { "settingsMenu", { 826, 28, 30, 30 } }, &v.settingsMenu },
        { { "fileMenu", { 871, 26, 34, 34 } }, &v.presetToolbar.fileMenu },
        { { "previousButton", { 1159, 29, 15, 9 } }, &v.presetToolbar.previousButton },
        { { "nextButton", { 1159, 49, 15, 9 } }, &v.presetToolbar.nextButton },
        { { "titleLabel", { 85, 31, 250, 25 } }, &v.titleLabel },
        { { "subtitleLabel", { 194, 31, 150, 25 } }, &v.subtitleLabel },
    };
}

void expectTheLayoutOfTheImageStep (Nuvra_Editor& view)
{
    // Streaming row.name into each expectation makes a failure name the control.
    for (auto& [row, component] : boundsTable (view))
        EXPECT_EQ (component->getBounds(), row.bounds) << row.name;

    // The dials inside the knobs, with their label bands below or above.
    EXPECT_EQ (view.mixKnob.slider.getBounds(), juce::Rectangle<int> (0, 0, 193, 193));
    // Large knobs put the dial at the top and the label band below. Size is 130 wide and 160 high,
    // so the 130 by 130 dial leaves 30 rows; mix is 193 + 30 = 223 high.
    EXPECT_EQ (view.sizeKnob.slider.getBounds(), juce::Rectangle<int> (0, 0, 130, 130));
    // Small knobs put the band above, with the dial at y 30. An EQ knob is 75 wide: 10 padding +
    // 55 dial + 10 padding.
    EXPECT_EQ (view.inputKnob.slider.getBounds(), juce::Rectangle<int> (0, 30, 55, 55));
    EXPECT_EQ (view.midEQGainKnob.slider.getBounds(), juce::Rectangle<int> (10, 30, 55, 55));

    // The divider: the strip's own size, moved to its place.
    EXPECT_EQ (view.divider.getImage().getBounds(), juce::Rectangle<int> (0, 0, 3, 36));
    // The divider keeps its image's own 3 by 36 bounds and is placed only by a translation.
    // isOnlyTranslation rules out any scaling that would stretch the strip.
    const auto transform = view.divider.getTransform();
    EXPECT_TRUE (transform.isOnlyTranslation());
    EXPECT_FLOAT_EQ (transform.getTranslationX(), 186.0f);
    EXPECT_FLOAT_EQ (transform.getTranslationY(), 26.0f);
}

// Each test gets a fresh core. The views a test builds are locals in the test body, so they are
// destroyed before this member.
class ImageStepTest : public testing::Test
{
protected:
    FakePluginCore core;
};

} // namespace

TEST_F (ImageStepTest, GivesEveryControlItsSizeAndKeepsItThroughModeChanges)
{
    Nuvra_Editor view { core };
    {
        SCOPED_TRACE ("after construction");
        expectTheLayoutOfTheImageStep (view);
    }

    // Mode 5 is set twice to check that writing the same value again leaves the layout as it was.
    for (float mode : { 0.0f, 22.0f, 5.0f, 5.0f })
    {
        SCOPED_TRACE (mode);
        // No finishPendingImages here, so the bounds must hold whether or not the new mode's
        // images have arrived.
        setRawValue (core.getParameterTree(), kMode, mode);
        expectTheLayoutOfTheImageStep (view);
    }
}

TEST_F (ImageStepTest, HandsEveryControlTheImagesOfTheMode)
{
    Nuvra_Editor view { core };
    auto& images = core.getImageManager();

    for (int mode : { 0, 20, 22 })
    {
        SCOPED_TRACE (mode);
        setRawValue (core.getParameterTree(), kMode, (float) mode);
        // The comparisons below expect the new mode's images, so any pending ones are finished
        // first.
        view.finishPendingImages();

        // juce::Image equality compares the shared pixel data, so a match means the control holds
        // the manager's very image, not a second decode of it.
        auto stored = [&images] (int id) { return images.getImage (id); };

        // Each per-mode image id is a family base plus the mode; in mode 20 the mix strip is 42
        // and the size strip 65. Several knobs share one family.
        EXPECT_TRUE (stripOf (view.mixKnob) == stored (22 + mode));
        EXPECT_TRUE (stripOf (view.sizeKnob) == stored (45 + mode));
        EXPECT_TRUE (stripOf (view.distortionKnob) == stored (45 + mode));
        EXPECT_TRUE (stripOf (view.hpfKnob) == stored (68 + mode));
        EXPECT_TRUE (stripOf (view.lowEQFreqKnob) == stored (68 + mode));
        EXPECT_TRUE (stripOf (view.inputKnob) == stored (91 + mode));
        EXPECT_TRUE (stripOf (view.highEQGainKnob) == stored (91 + mode));
        EXPECT_TRUE (view.divider.getImage() == stored (161 + mode));

        // Pre toggles light while on, post toggles while off.
        for (auto* pre : { &view.mixLockButton, &view.fxPreButton, &view.filterPreButton })
        {
            // Id 160 is the same in every mode. Pre toggles show it while off and the mode's
            // 137-family image while on; post toggles reverse this.
            EXPECT_TRUE (toggleLookOf (*pre).offImage == stored (160));
            EXPECT_TRUE (toggleLookOf (*pre).onImage == stored (137 + mode));
        }

        for (auto* post : { &view.fxPostButton, &view.filterPostButton })
        {
            EXPECT_TRUE (toggleLookOf (*post).offImage == stored (137 + mode));
            EXPECT_TRUE (toggleLookOf (*post).onImage == stored (160));
        }

        // Bypass shows the dark symbol while on, the lit one while off.
        EXPECT_TRUE (toggleLookOf (view.bypassButton).offImage == stored (5));
        // The bypass images are ids 4 and 5 in every mode, unlike the families above.
        EXPECT_TRUE (toggleLookOf (view.bypassButton).onImage == stored (4));
        EXPECT_TRUE (view.settingsMenuLAF.hasImages);
        EXPECT_TRUE (view.settingsMenuLAF.normalImage == stored (7));
    }
}

TEST_F (ImageStepTest, DecodesOnlyWhatTheModeShowsAndSharesItAcrossViewsAndCores)
{
    // The counters of this manager are what the test watches, so the mode is set before any view
    // exists.
    auto& manager = imageManagerOf (core);
    setRawValue (core.getParameterTree(), kMode, 3.0f);

    {
        Nuvra_Editor view { core };

        // Counts registered ids, decoded or not; it stays 157 throughout.
        EXPECT_EQ (manager.getNumImages(), 157u);
        EXPECT_EQ (manager.getNumDecodes(), 25); // six of the mode's families, nineteen shared
        for (int family : { 22, 45, 68, 91, 137, 161 })
        {
            // For each family, mode 3's member is decoded and mode 4's is not, so the view decodes
            // only what its mode shows.
            EXPECT_TRUE (manager.isDecoded (family + 3)) << family;
            EXPECT_FALSE (manager.isDecoded (family + 4)) << family;
        }

        setRawValue (core.getParameterTree(), kMode, 4.0f);
        view.finishPendingImages();
        // Switching to mode 4 costs exactly that mode's six family images: 25 + 6 = 31. The
        // nineteen shared ones are not decoded again.
        EXPECT_EQ (manager.getNumDecodes(), 31);
    }

    // Closing let the images go: reopening takes the mode's images again,
    // and another instance gets the same images.
    Nuvra_Editor reopened { core };
    // The second view costs 25 decodes again (six of mode 4 plus nineteen shared), so 31 + 25 =
    // 56. This shows the closed view's images were released rather than kept.
    EXPECT_EQ (manager.getNumDecodes(), 31 + 25);
    EXPECT_EQ (manager.getNumImages(), 157u);
    // Id 49 is mode 4's size strip: 45 + 4.
    const auto strip = manager.getImage (45 + 4);
    EXPECT_TRUE (stripOf (reopened.sizeKnob) == strip);

    FakePluginCore secondCore;
    setRawValue (secondCore.getParameterTree(), kMode, 4.0f);
    Nuvra_Editor secondView { secondCore };
    // A second core's view gets the same pixel data, so the decoded images are shared across
    // cores.
    EXPECT_TRUE (stripOf (secondView.sizeKnob) == strip);

    // What the cache hands out is the embedded PNG, decoded.
    const auto png = getEditorImage (45 + 4);
    // JUCE's own PNG reader gives the reference for the same embedded bytes.
    const auto direct = juce::PNGImageFormat::loadFrom (png.data, png.size);
    ASSERT_EQ (direct.getBounds(), strip.getBounds());

    // Only every 37th row and every 7th column is checked, which keeps the run short. ASSERT stops
    // at the first differing pixel.
    for (int y = 0; y < direct.getHeight(); y += 37)
        for (int x = 0; x < direct.getWidth(); x += 7)
            ASSERT_EQ (strip.getPixelAt (x, y), direct.getPixelAt (x, y)) << x << ", " << y;
}

TEST_F (ImageStepTest, KeepsTheImagesOfTheLastTwoModesShownAndLittleMore)
{
    auto& manager = imageManagerOf (core);
    Nuvra_Editor view { core };

    // Walking the modes in order leaves the two highest-numbered modes as the last two shown. The
    // `mode >= 21` check below takes these to be 21 and 22.
    for (int mode = 0; mode < geometry::kModeCount; ++mode)
    {
        setRawValue (core.getParameterTree(), kMode, (float) mode);
        view.finishPendingImages();
    }

    // The last two modes keep all their families; older ones lose theirs,
    // the largest first (the third-last may keep a few small images while
    // they fit). The shared images stay.
    for (int mode = 0; mode < geometry::kModeCount; ++mode)
        for (int family : { 22, 45, 68, 91, 137, 161 })
            if (mode != 20)
                EXPECT_EQ (manager.isDecoded (family + mode), mode >= 21) << "mode " << mode << ", family " << family;

    // Mode 20 is skipped in the loop because it may keep a few small images, but its mix and size
    // strips must already be dropped.
    EXPECT_FALSE (manager.isDecoded (22 + 20));
    EXPECT_FALSE (manager.isDecoded (45 + 20));
    EXPECT_TRUE (manager.isDecoded (geometry::kImageBackground));
    EXPECT_TRUE (manager.isDecoded (geometry::kImageUnlitDot));
    // However many modes were visited, the decoded bytes stay within the manager's default budget.
    EXPECT_LE (manager.getDecodedBytes(), halcyra::ImageManager::kDefaultDecodedBudgetBytes);

    // Back to the mode before: nothing to decode. Back to a dropped mode:
    // its six images decoded again, and shown.
    const auto decodes = manager.getNumDecodes();
    // Mode 21 is still decoded, so the count does not move, even without finishing pending images.
    setRawValue (core.getParameterTree(), kMode, 21.0f);
    EXPECT_EQ (manager.getNumDecodes(), decodes);
    // Mode 2 was dropped earlier, so returning to it decodes its six family images again.
    setRawValue (core.getParameterTree(), kMode, 2.0f);
    view.finishPendingImages();
    EXPECT_EQ (manager.getNumDecodes(), decodes + 6);
    EXPECT_TRUE (stripOf (view.sizeKnob) == manager.getImage (45 + 2));
}

TEST (EditorImageDecoding, TheEmbeddedImagesDecodeExactlyAsJucesOwnReaderDecodesThem)
{
    // SharedResourcePointer gives every holder the same decoder instance.
    juce::SharedResourcePointer<halcyra::ImageDecoder> decoder;

    // The shared images and the families of three modes: every size and
    // pixel format there is (all of them take minutes under a sanitizer).
    auto isSampled = [] (int id)
    {
        // Ids inside a mode family are sampled only at offsets 0, 11 and 22, which are modes 0, 11
        // and 22. Ids in no family are shared images and are always sampled.
        for (int base : geometry::kModeImageFamilyBases)
            if (geometry::isInFamily (id, base))
                return id - base == 0 || id - base == 11 || id - base == 22;

        return true;
    };

    for (const int id : editorImageIds())
    {
        if (! isSampled (id))
            continue;

        SCOPED_TRACE (id);
        const auto png = getEditorImage (id);
        const auto decoded = decoder->decodeHere (png.data, png.size)->getImage();
        // ImageFileFormat::loadFrom picks JUCE's reader from the bytes themselves, giving an
        // independent reference.
        const auto reference = juce::ImageFileFormat::loadFrom (png.data, png.size);

        // Format and bounds are asserted first so the stride and byte comparisons below compare
        // like with like.
        ASSERT_EQ (decoded.getFormat(), reference.getFormat());
        ASSERT_EQ (decoded.getBounds(), reference.getBounds());

        const juce::Image::BitmapData ours (decoded, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData juces (reference, juce::Image::BitmapData::readOnly);
        // With equal strides the row layouts match. Each line then compares width * pixelStride
        // bytes, leaving out any padding at the end of a row.
        ASSERT_EQ (ours.pixelStride, juces.pixelStride);
        ASSERT_EQ (ours.lineStride, juces.lineStride);

        for (int y = 0; y < ours.height; ++y)
            ASSERT_EQ (std::memcmp (ours.getLinePointer (y), juces.getLinePointer (y), (size_t) (ours.width * ours.pixelStride)), 0)
                << "line " << y;
    }
}
