// A mode change whose images decode off the message thread, on the real
// processor's editor on a desktop: the skin on screen after any sequence of
// changes, closing while images decode, and the images a closed editor
// lets go.

#include "ExpectedSkin.h"
#include "editor/EditorSession.h"
#include "images/ImageManager.h"
#include "NuvraParameters.h"
#include "Pump.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace nuvra::test;
using halcyra::NuvraParameter;

namespace
{

const juce::String kMode { parameterIdOf (NuvraParameter::mode) };

// Bounds a failing wait only: under a sanitizer a mode's images take
// seconds to decode.
constexpr int kImagesTimeoutMs = 60000;

halcyra::ImageManager& imageManagerOf (EditorSession& session)
{
    return dynamic_cast<halcyra::ImageManager&> (session.processor.getCore().getImageManager());
}

/** Every control wears the mode's images: the very images the image
    manager holds for them, not copies, and the view says so. */
void expectSkinOfMode (nuvra::Nuvra_Editor& v, halcyra::IImageManager& images, int mode)
{
    for (const auto& row : wornImages (v, mode))
        EXPECT_TRUE (row.worn == images.getImage (row.expectedId)) << row.control << " does not wear image " << row.expectedId;

    EXPECT_EQ (v.getImagesMode(), mode);
}

enum class How
{
    fast,     // on the message thread, the loop not turned before the next
    settled,  // on the message thread, then the images let arrive
    automated // on another thread, its hand-over left waiting for the view's poll
};

struct Change
{
    int mode;
    How how;
};

void change (EditorSession& session, const Change& c)
{
    if (c.how == How::automated)
    {
        std::thread automation ([&session, mode = c.mode] { setRawValue (session.tree(), kMode, (float) mode); });
        automation.join();
        return;
    }

    setRawValue (session.tree(), kMode, (float) c.mode);

    if (c.how == How::settled)
        ASSERT_TRUE (halcyra::test::pumpUntil ([&session] { return ! session.window->getMainView().isWaitingForImages(); },
                                               kImagesTimeoutMs));
}

/** Delivers the hand-overs and the images still on their way. */
void letEverythingArrive (nuvra::Nuvra_Editor& view)
{
    ASSERT_TRUE (halcyra::test::pumpUntilParameterChangesArrive());
    ASSERT_TRUE (halcyra::test::pumpUntilIdle());
    ASSERT_TRUE (halcyra::test::pumpUntil ([&view] { return ! view.isWaitingForImages(); }, kImagesTimeoutMs));
    juce::SharedResourcePointer<halcyra::ImageDecoder>()->waitForWorkers();
    ASSERT_TRUE (halcyra::test::pumpUntilIdle());
}

} // namespace

TEST (ModeImages, TheSkinOnScreenAfterAnySequenceIsTheLastModesWhole)
{
    struct Case
    {
        const char* name;
        std::vector<Change> changes;
        int reskins; // -1 where the order of two messages decides
    };

    // The editor opens at mode 0; every other mode is new to it.
    const Case cases[] {
        { "a new mode", { { 5, How::fast } }, 1 },
        { "new modes faster than their images decode", { { 5, How::fast }, { 9, How::fast }, { 14, How::fast } }, 1 },
        { "the same new mode twice", { { 5, How::fast }, { 5, How::fast } }, 1 },
        { "back to the mode shown before the new images arrive", { { 5, How::fast }, { 0, How::fast } }, 1 },
        { "a mode shown before overtakes a new one", { { 5, How::settled }, { 9, How::fast }, { 5, How::fast } }, 2 },
        { "new modes settled one after another", { { 5, How::settled }, { 9, How::settled }, { 14, How::settled } }, 3 },
        { "automation on another thread", { { 3, How::automated }, { 7, How::automated }, { 11, How::automated } }, 1 },
        { "automation overtaken by the message thread", { { 9, How::automated }, { 14, How::fast } }, 1 },
        { "automation back to the mode shown while new images decode", { { 5, How::fast }, { 0, How::automated } }, -1 },
        { "the message thread overtaken by automation", { { 5, How::fast }, { 9, How::automated } }, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditorSession session;
        setRawValue (session.tree(), kMode, 0.0f);
        auto& view = session.openOnDesktop().getMainView();
        ASSERT_TRUE (halcyra::test::pumpUntilIdle()); // the opening's own messages
        ASSERT_FALSE (view.isWaitingForImages());
        const auto reskinsBefore = view.getReskinCount();

        for (const auto& step : c.changes)
            change (session, step);

        letEverythingArrive (view);

        const int last = c.changes.back().mode;
        EXPECT_FALSE (view.isWaitingForImages());
        EXPECT_EQ (view.getLastReactedMode(), last);
        expectSkinOfMode (view, imageManagerOf (session), last);

        if (c.reskins >= 0)
            EXPECT_EQ (view.getReskinCount() - reskinsBefore, c.reskins) << "an overtaken mode's images were applied";
    }
}

TEST (ModeImages, ClosingWhileImagesAreOnTheirWayLeavesNothingToArriveLater)
{
    // Closed while the workers decode, and once they have finished with
    // the hand-over to the message thread already queued.
    for (const bool decodesFinished : { false, true })
    {
        SCOPED_TRACE (decodesFinished);
        EditorSession session;
        setRawValue (session.tree(), kMode, 0.0f);
        auto& view = session.openOnDesktop().getMainView();
        auto& images = imageManagerOf (session);
        const auto openingDecodes = images.getNumDecodes();

        setRawValue (session.tree(), kMode, 5.0f);
        ASSERT_TRUE (view.isWaitingForImages());

        juce::SharedResourcePointer<halcyra::ImageDecoder> decoder;
        if (decodesFinished)
            decoder->waitForWorkers();

        session.close();
        EXPECT_EQ (images.getNumPendingRequests(), 0);

        // A delivery to the freed view would show under AddressSanitizer.
        decoder->waitForWorkers();
        ASSERT_TRUE (halcyra::test::pumpUntilIdle());

        EXPECT_EQ (images.getNumDecodes(), openingDecodes);
        EXPECT_EQ (images.getDecodedBytes(), 0u);
    }
}

TEST (ModeImages, AClosedEditorsImagesAreFreed)
{
    EditorSession session;
    setRawValue (session.tree(), kMode, 0.0f);
    auto& view = session.openOnDesktop().getMainView();
    setRawValue (session.tree(), kMode, 5.0f);
    view.finishPendingImages();

    auto& images = imageManagerOf (session);
    const auto previousStrip = images.getImage (nuvra::geometry::kImageBigStripBase + 0);
    const auto shownStrip = stripOf (view.mixKnob);
    ASSERT_GT (images.getDecodedBytes(), 0u);

    session.close();
    // A worker that has just decoded holds its job for a moment longer.
    juce::SharedResourcePointer<halcyra::ImageDecoder>()->waitForWorkers();

    EXPECT_EQ (images.getDecodedBytes(), 0u);
    EXPECT_FALSE (images.isDecoded (nuvra::geometry::kImageBigStripBase + 5));

    // These copies are the only holders left: the pixels go with them.
    EXPECT_EQ (previousStrip.getReferenceCount(), 1);
    EXPECT_EQ (shownStrip.getReferenceCount(), 1);
}
