#pragma once

// The editor's geometry and accents, in the 1204 x 790 base coordinates of
// the main view. Plain C++ on purpose: the art generator draws the images
// from these numbers and the editor lays its controls out with them, so the
// grooves in the background, the arcs in the film strips and the controls
// on top can never drift apart.

#include <array>
#include <cstdint>

namespace nuvra::geometry
{

struct Point
{
    int x = 0;
    int y = 0;
};

struct Size
{
    int width = 0;
    int height = 0;

    constexpr bool isEmpty() const noexcept { return width <= 0 || height <= 0; }
};

struct Rect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    constexpr int right() const noexcept { return x + width; }
    constexpr int bottom() const noexcept { return y + height; }
    constexpr double centreX() const noexcept { return x + width * 0.5; }
    constexpr double centreY() const noexcept { return y + height * 0.5; }
    constexpr Point position() const noexcept { return { x, y }; }
};

//==============================================================================
// The view

constexpr int kBaseWidth = 1204;
constexpr int kBaseHeight = 790;

constexpr Rect kViewBounds { 0, 0, kBaseWidth, kBaseHeight };

//==============================================================================
// Knobs and film strips

constexpr int kBigFrameSize = 193;
constexpr int kMediumFrameSize = 130;
constexpr int kSmallFrameSize = 55;

/** Frame k of a strip shows k / (kFramesPerStrip - 1) of the travel. */
constexpr int kFramesPerStrip = 91;

/** Height of the band that holds a knob's name and value box. */
constexpr int kKnobLabelHeight = 30;

/** Offset of the dry/wet knob's label band: it overlaps the dial by 9 px. */
constexpr int kMixLabelOffset = -9;

/** Gap left and right of a small knob's dial inside an EQ or filter knob. */
constexpr int kSmallKnobPadding = 10;

constexpr double kPi = 3.14159265358979323846;

/** The knob's rotary range in JUCE's angles: 0 at 12 o'clock, clockwise.
    Starts at the lower left and ends at the lower right. */
constexpr float kRotaryStartAngle = static_cast<float> (1.06 * kPi);
constexpr float kRotaryEndAngle = static_cast<float> (2.94 * kPi);

/** The top centre: where a bipolar knob's arc starts. */
constexpr float kRotaryCentreAngle = static_cast<float> (2.0 * kPi);

/** The ring a dial's value arc lies on, centred on the dial. The strips
    draw the lit arc on it and the background the groove under it. */
struct ArcRing
{
    float radius = 0.0f;
    float strokeWidth = 0.0f;

    constexpr float innerRadius() const noexcept { return radius - strokeWidth * 0.5f; }
    constexpr float outerRadius() const noexcept { return radius + strokeWidth * 0.5f; }
};

/** The dry/wet knob's arc stays above its label band, which covers the
    dial's last 9 rows. */
constexpr ArcRing kBigArc { 80.0f, 7.0f };
constexpr ArcRing kMediumArc { 53.0f, 5.0f };
constexpr ArcRing kSmallArc { 22.0f, 4.0f };

constexpr ArcRing arcRingForFrameSize (int frameSize) noexcept
{
    return frameSize == kBigFrameSize      ? kBigArc
         : frameSize == kMediumFrameSize   ? kMediumArc
         : frameSize == kSmallFrameSize    ? kSmallArc
                                           : ArcRing {};
}

/** The groove under a lit arc is this much wider, so that a thin rim of it
    stays visible around the arc. */
constexpr float kGrooveExtraWidth = 2.0f;

//==============================================================================
// Accents: one per reverb mode, in mode order. The knob arcs, the lit dot
// and the title divider of a mode are drawn in its accent. "Plate Long" and
// "Spring 2" share theirs.

constexpr int kModeCount = 23;

constexpr std::array<std::uint32_t, kModeCount> kModeAccents {
    0xFFFF582D, // Matrix
    0xFFA03839, // Shimmer
    0xFF80CF43, // Aircraft Hangar
    0xFFB6FF53, // Canyon
    0xFFB9FF82, // Elevator
    0xFF61FDA3, // Gated
    0xFFFF9D5F, // Hall Dark
    0xFFED3257, // Hall Linear
    0xFFFF64E4, // Hall Long
    0xFF9948B6, // Hall Short
    0xFF79FFDA, // Inverse
    0xFFEEEEEE, // Lofi
    0xFFFFCC6A, // Plate Long
    0xFFEF5355, // Plate Large
    0xFFBE8EFF, // Plate Medium 1
    0xFF3A50FF, // Plate Medium 2
    0xFF196689, // Room Medium
    0xFF90A8AA, // Room Small
    0xFFFFF97F, // Shadow
    0xFFFF9AB4, // Sheet Metal
    0xFF7F9CFC, // Nuvra
    0xFF64D5FF, // Spring 1
    0xFFFFCC6A  // Spring 2
};

//==============================================================================
// Image IDs. A per-mode family holds kModeCount images, base + mode.

constexpr int kImageBackground = 0;
constexpr int kImageLogoNormal = 1;
constexpr int kImageLogoDown = 2;
constexpr int kImageLogoOver = 3;
constexpr int kImageBypassDark = 4; // shown while bypass is on
constexpr int kImageBypassLit = 5;  // shown while bypass is off
constexpr int kImageSettingsNormal = 7;
constexpr int kImageSettingsDown = 8;
constexpr int kImageSettingsOver = 9;
constexpr int kImageFileMenuNormal = 10;
constexpr int kImageFileMenuDown = 11;
constexpr int kImageFileMenuOver = 12;
constexpr int kImagePreviousNormal = 16;
constexpr int kImagePreviousDown = 17;
constexpr int kImagePreviousOver = 18;
constexpr int kImageNextNormal = 19;
constexpr int kImageNextDown = 20;
constexpr int kImageNextOver = 21;

constexpr int kImageBigStripBase = 22;
constexpr int kImageMediumStripBase = 45;
constexpr int kImageSmallUnipolarStripBase = 68;
constexpr int kImageSmallBipolarStripBase = 91;
constexpr int kImageLitDotBase = 137;
constexpr int kImageUnlitDot = 160;
constexpr int kImageDividerBase = 161;

constexpr int kEditorImageCount = 157;

constexpr bool isInFamily (int id, int familyBase) noexcept
{
    return id >= familyBase && id < familyBase + kModeCount;
}

/** The bases of the six families that hold one image per mode. */
constexpr int kModeImageFamilyBases[] { kImageBigStripBase, kImageMediumStripBase, kImageSmallUnipolarStripBase,
                                        kImageSmallBipolarStripBase, kImageLitDotBase, kImageDividerBase };

/** True for every ID that has an image: 0 to 5, 7 to 12, 16 to 113 and
    137 to 183. */
constexpr bool isEditorImageId (int id) noexcept
{
    return (id >= 0 && id <= 5) || (id >= 7 && id <= 12) || (id >= 16 && id <= 113) || (id >= 137 && id <= 183);
}

/** Every image ID, in ascending order. */
constexpr std::array<int, kEditorImageCount> makeEditorImageIds() noexcept
{
    std::array<int, kEditorImageCount> ids {};
    int count = 0;

    for (int id = 0; id <= kImageDividerBase + kModeCount - 1; ++id)
        if (isEditorImageId (id))
            ids[static_cast<std::size_t> (count++)] = id;

    return ids;
}

constexpr std::array<int, kEditorImageCount> kEditorImageIds = makeEditorImageIds();

//==============================================================================
// Image sizes

constexpr Size kBackgroundSize { kBaseWidth, kBaseHeight };
constexpr Size kLogoSize { 49, 26 };
constexpr Size kBypassSize { 32, 33 };
constexpr Size kSettingsSize { 30, 30 };
constexpr Size kFileMenuSize { 34, 34 };
constexpr Size kPresetArrowSize { 15, 9 };
constexpr Size kBigStripSize { kBigFrameSize, kBigFrameSize * kFramesPerStrip };
constexpr Size kMediumStripSize { kMediumFrameSize, kMediumFrameSize * kFramesPerStrip };
constexpr Size kSmallStripSize { kSmallFrameSize, kSmallFrameSize * kFramesPerStrip };
constexpr Size kDotImageSize { 44, 45 };
constexpr Size kDividerSize { 3, 36 };

/** The part of a dot image that shows: the rest is always transparent. */
constexpr Rect kDotVisibleArea { 6, 6, 32, 33 };

/** The size of an image, or an empty size for an ID without one. */
constexpr Size editorImageSize (int id) noexcept
{
    if (! isEditorImageId (id))
        return {};

    if (id == kImageBackground)                           return kBackgroundSize;
    if (id <= kImageLogoOver)                             return kLogoSize;
    if (id <= kImageBypassLit)                            return kBypassSize;
    if (id <= kImageSettingsOver)                         return kSettingsSize;
    if (id <= kImageFileMenuOver)                         return kFileMenuSize;
    if (id <= kImageNextOver)                             return kPresetArrowSize;
    if (isInFamily (id, kImageBigStripBase))              return kBigStripSize;
    if (isInFamily (id, kImageMediumStripBase))           return kMediumStripSize;
    if (isInFamily (id, kImageSmallUnipolarStripBase))    return kSmallStripSize;
    if (isInFamily (id, kImageSmallBipolarStripBase))     return kSmallStripSize;
    if (isInFamily (id, kImageLitDotBase) || id == kImageUnlitDot) return kDotImageSize;
    return kDividerSize;
}

/** True for the one image without an alpha channel. */
constexpr bool isOpaqueImage (int id) noexcept { return id == kImageBackground; }

//==============================================================================
// Header: the top strip, as tall as the preset toolbar that spans it.

constexpr Rect kHeaderStrip { 0, 0, kBaseWidth, 80 };
constexpr Rect kPresetToolbarBounds = kHeaderStrip;

constexpr Rect kLogoButtonBounds { 25, 28, 25, 25 };
constexpr Rect kTitleLabelBounds { 85, 31, 250, 25 };
constexpr Point kDividerPosition { 186, 26 };
constexpr Rect kSubtitleLabelBounds { 194, 31, 150, 25 };
constexpr Rect kBypassButtonBounds { 780, 26, 100, 30 };
constexpr Rect kSettingsMenuBounds { 826, 28, 25, 25 };

/** The preset toolbar's children, in toolbar (= view) coordinates. */
constexpr Rect kFileMenuBounds { 871, 26, 25, 25 };
constexpr Rect kPresetMenuBounds { 921, 28, 235, 30 };
constexpr Rect kPreviousButtonBounds { 1159, 29, 25, 25 };
constexpr Rect kNextButtonBounds { 1159, 49, 25, 25 };

//==============================================================================
// Mode selector and dry/wet

constexpr Rect kModeMenuBounds { 96, 424, 180, 30 };
constexpr Rect kModeLabelBounds { 96, 478, 180, 30 };

constexpr Rect kMixKnobBounds { 90, 160, 193, 193 };
constexpr Rect kMixDial { 90, 160, kBigFrameSize, kBigFrameSize };

constexpr Rect kMixLockButtonBounds { 226, 339, 10, 10 };

//==============================================================================
// Reverb panel: two rows of four medium knobs. A knob's dial is at its
// top-left corner; its label band lies below.

constexpr Size kMediumKnobProvisionalSize { 64, 94 };

constexpr Point kDecayKnobPosition { 405, 157 };       // also the impulse decay knob
constexpr Point kSizeKnobPosition { 595, 157 };
constexpr Point kPredelayKnobPosition { 786, 157 };
constexpr Point kDampingKnobPosition { 976, 157 };     // also the pitch knob
constexpr Point kFXModeKnobPosition { 405, 347 };
constexpr Point kFXDepthKnobPosition { 595, 347 };
constexpr Point kFXRateKnobPosition { 786, 347 };
constexpr Point kDistortionKnobPosition { 976, 347 };

constexpr Rect mediumDialAt (Point knobPosition) noexcept
{
    return { knobPosition.x, knobPosition.y, kMediumFrameSize, kMediumFrameSize };
}

constexpr std::array<Rect, 8> kMediumDials {
    mediumDialAt (kDecayKnobPosition),  mediumDialAt (kSizeKnobPosition),
    mediumDialAt (kPredelayKnobPosition), mediumDialAt (kDampingKnobPosition),
    mediumDialAt (kFXModeKnobPosition), mediumDialAt (kFXDepthKnobPosition),
    mediumDialAt (kFXRateKnobPosition), mediumDialAt (kDistortionKnobPosition)
};

//==============================================================================
// Lower row: small knobs with their label band above the dial.

constexpr Size kSmallKnobProvisionalSize { 40, 60 };
constexpr Size kAltHolderProvisionalSize { 60, 80 };

constexpr Point kInputKnobPosition { 137, 586 };
constexpr Point kOutputKnobPosition { 215, 586 };
constexpr Point kLowEQHolderPosition { 392, 586 };
constexpr Point kMidEQHolderPosition { 470, 586 };
constexpr Point kHighEQHolderPosition { 548, 586 };
constexpr Point kHPFKnobPosition { 736, 586 };
constexpr Point kLPFKnobPosition { 814, 586 };
constexpr Point kWidthKnobPosition { 1011, 586 };

constexpr Rect smallDialAt (Point knobPosition, int padding) noexcept
{
    return { knobPosition.x + padding, knobPosition.y + kKnobLabelHeight, kSmallFrameSize, kSmallFrameSize };
}

constexpr Rect kInputDial = smallDialAt (kInputKnobPosition, 0);
constexpr Rect kOutputDial = smallDialAt (kOutputKnobPosition, 0);
constexpr Rect kLowEQDial = smallDialAt (kLowEQHolderPosition, kSmallKnobPadding);
constexpr Rect kMidEQDial = smallDialAt (kMidEQHolderPosition, kSmallKnobPadding);
constexpr Rect kHighEQDial = smallDialAt (kHighEQHolderPosition, kSmallKnobPadding);
constexpr Rect kHPFDial = smallDialAt (kHPFKnobPosition, kSmallKnobPadding);
constexpr Rect kLPFDial = smallDialAt (kLPFKnobPosition, kSmallKnobPadding);
constexpr Rect kWidthDial = smallDialAt (kWidthKnobPosition, 0);

constexpr std::array<Rect, 8> kSmallDials {
    kInputDial, kOutputDial, kLowEQDial, kMidEQDial, kHighEQDial, kHPFDial, kLPFDial, kWidthDial
};

constexpr Rect kInOutLabelBounds { 146, 687, 118, 30 };
constexpr Rect kEQLabelBounds { 400, 687, 217, 30 };
constexpr Rect kFilterLabelBounds { 755, 687, 118, 30 };
constexpr Rect kWidthLabelBounds { 1009, 687, 60, 30 };

//==============================================================================
// Toggle dots. A toggle's images are 44 x 45 with the dot in the middle
// 32 x 33; the unlit dot is painted in the background, so that an unlit
// toggle shows nothing of its own.

constexpr Size kToggleProvisionalSize { 25, 25 };

constexpr Point kFXPreButtonPosition { 386, 471 };
constexpr Point kFXPostButtonPosition { 510, 471 };
constexpr Point kFilterPreButtonPosition { 752, 679 };
constexpr Point kFilterPostButtonPosition { 829, 679 };

constexpr Rect dotPlaceOf (Point togglePosition) noexcept
{
    return { togglePosition.x + kDotVisibleArea.x, togglePosition.y + kDotVisibleArea.y,
             kDotVisibleArea.width, kDotVisibleArea.height };
}

constexpr Rect kMixLockDot = dotPlaceOf (kMixLockButtonBounds.position());
constexpr Rect kFXPreDot = dotPlaceOf (kFXPreButtonPosition);
constexpr Rect kFXPostDot = dotPlaceOf (kFXPostButtonPosition);
constexpr Rect kFilterPreDot = dotPlaceOf (kFilterPreButtonPosition);
constexpr Rect kFilterPostDot = dotPlaceOf (kFilterPostButtonPosition);

constexpr std::array<Rect, 5> kDotPlaces { kMixLockDot, kFXPreDot, kFXPostDot, kFilterPreDot, kFilterPostDot };

//==============================================================================
// Foot and overlays

constexpr Rect kAboutSplashBounds { 0, kHeaderStrip.bottom(), kBaseWidth, kBaseHeight - kHeaderStrip.bottom() };
constexpr Rect kTooltipStripBounds { 0, kBaseHeight - 65, kBaseWidth, 50 };

//==============================================================================
// Text heights of the editor's one typeface

constexpr float kSmallTextHeight = 18.0f;   // small knobs' value boxes, popup menus
constexpr float kTextHeight = 24.0f;        // knob names, captions, menus, tooltips
constexpr float kTitleTextHeight = 29.0f;   // title and subtitle
constexpr float kSplashTextHeight = 64.0f;  // the about splash
constexpr float kTitleKerning = 0.12f;

} // namespace nuvra::geometry
