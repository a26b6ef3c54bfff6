/*
 * Maps each editor image ID to the routine that draws it, and names the PNG file that image is
 * saved under. drawEditorImage first rejects IDs outside the editor set. It then tests single
 * images and button groups in ascending order, each group bounded by its last ID. The remaining
 * IDs form per-mode families, where the offset from the family base selects the accent colour.
 */
#include "EditorArt.h"

#include "AccentArt.h"
#include "BackgroundArt.h"
#include "FilmStripArt.h"
#include "IconArt.h"
#include "Nuvra_EditorGeometry.h"

namespace nuvra::art
{

namespace
{

juce::Colour accentOf (int mode)
{
    // The mode is used directly as an index into kModeAccents, so callers pass an offset that lies
    // within a family.
    return juce::Colour (geometry::kModeAccents[static_cast<size_t> (mode)]);
}

/** The state of a control's image from its offset to the control's first
    ID: normal, down, over. */
ControlState stateAt (int offset)
{
    return offset == 1 ? ControlState::down : offset == 2 ? ControlState::over : ControlState::normal;
}

} // namespace

juce::Image drawEditorImage (int id)
{
    using namespace geometry;

    if (! isEditorImageId (id))
        return {};

    if (id == kImageBackground)     return BackgroundArt::draw();
    // Each `<=` test only holds because the earlier tests already took every lower ID. A settings
    // ID, for example, reaches its line only by being above the last logo and bypass IDs.
    if (id <= kImageLogoOver)       return IconArt::drawLogo (stateAt (id - kImageLogoNormal));
    // Bypass has two images, dark and lit, and only the lit ID draws it lit.
    if (id <= kImageBypassLit)      return IconArt::drawBypass (id == kImageBypassLit);
    if (id <= kImageSettingsOver)   return IconArt::drawSettings (stateAt (id - kImageSettingsNormal));
    if (id <= kImageFileMenuOver)   return IconArt::drawFileMenu (stateAt (id - kImageFileMenuNormal));
    if (id <= kImagePreviousOver)   return IconArt::drawPresetArrow (true, stateAt (id - kImagePreviousNormal));
    if (id <= kImageNextOver)       return IconArt::drawPresetArrow (false, stateAt (id - kImageNextNormal));
    if (id == kImageUnlitDot)       return AccentArt::drawUnlitDot();

    // isInFamily decides membership from the family base, and id − base then gives the mode that
    // accentOf colours.
    const auto familyOf = [id] (int base) { return isInFamily (id, base); };

    if (familyOf (kImageBigStripBase))
        return FilmStripArt::drawUnipolar (kBigFrameSize, accentOf (id - kImageBigStripBase));
    if (familyOf (kImageMediumStripBase))
        return FilmStripArt::drawUnipolar (kMediumFrameSize, accentOf (id - kImageMediumStripBase));
    if (familyOf (kImageSmallUnipolarStripBase))
        return FilmStripArt::drawUnipolar (kSmallFrameSize, accentOf (id - kImageSmallUnipolarStripBase));
    if (familyOf (kImageSmallBipolarStripBase))
        return FilmStripArt::drawBipolar (kSmallFrameSize, accentOf (id - kImageSmallBipolarStripBase));
    if (familyOf (kImageLitDotBase))
        return AccentArt::drawLitDot (accentOf (id - kImageLitDotBase));

    // An editor ID that passed every test above is drawn as a divider.
    return AccentArt::drawDivider (accentOf (id - kImageDividerBase));
}

juce::String editorImageFileName (int id)
{
    // IDs are zero-padded to at least three digits, so 7 gives "img_007.png" while 1234 keeps all
    // four digits.
    return "img_" + juce::String (id).paddedLeft ('0', 3) + ".png";
}

} // namespace nuvra::art
