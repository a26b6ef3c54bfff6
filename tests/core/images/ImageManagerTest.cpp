/*
 * Tests ImageManager, which maps integer IDs to JUCE images that are either given directly or
 * registered as encoded bytes and decoded on first request. The tests cover replacement of
 * entries, resolution tagging, a byte budget of decoded pixels with least-recently-requested
 * eviction, asynchronous requests decoded on ImageDecoder workers and delivered on the message
 * thread, and viewer counts that release decoded images when the last view closes. Request tests
 * run the message pump to drive deliveries, and the fixture waits for the workers and drains
 * messages before it ends.
 */
#include "images/ImageManager.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace halcyra;

namespace
{

juce::Image makeImage (int width)
{
    // Only the width varies between images, so tests tell entries apart with getWidth.
    return juce::Image (juce::Image::ARGB, width, 4, true);
}

TEST (ImageManager, StoringAnIdAgainReplacesTheEntryTheReferenceDesignates)
{
    ImageManager manager (false);
    manager.setImage (5, makeImage (10));
    // getImage returns a reference to the stored entry, and the test relies on it staying valid
    // across a later setImage with the same ID.
    auto& entry = manager.getImage (5);

    // Writing to the same ID updates the entry in place, so the earlier reference now sees width
    // 20.
    manager.setImage (5, makeImage (20));
    EXPECT_EQ (entry.getWidth(), 20);
    EXPECT_EQ (manager.getImage (5).getWidth(), 20);
}

TEST (ImageManager, TagsEveryStoredImageWithTheResolutionFlag)
{
    for (bool highResolution : { false, true })
    {
        ImageManager manager (highResolution);
        auto shared = makeImage (8);
        manager.setImage (1, shared);
        manager.setImage (2, shared);

        EXPECT_EQ (manager.isHighResolution(), highResolution);
        // The property is read from the caller's own copy, so the tag must land on the shared
        // pixel data. The default is the opposite of the flag, so a missing tag fails in both loop
        // passes.
        EXPECT_EQ (static_cast<bool> (shared.getProperties()->getWithDefault (ImageManager::kHighResolutionProperty, ! highResolution)),
                   highResolution);
        // JUCE's Image equality compares the underlying pixel data, not the pixel values.
        EXPECT_TRUE (manager.getImage (1) == manager.getImage (2)); // one pixel store, two entries
    }
}

TEST (ImageManager, NullImagesAreStoredUntaggedAndUnknownIdsGiveNullImages)
{
    ImageManager manager (true);
    // A null image on a high-resolution manager must stay null.
    manager.setImage (3, juce::Image());

    EXPECT_FALSE (manager.getImage (3).isValid());
    EXPECT_FALSE (manager.getImage (99).isValid());
}

TEST (ImageManager, UnknownIdsShareOneNullImageAndNeverGrowTheStore)
{
    ImageManager manager (false);
    manager.setImage (1, makeImage (8));

    auto& first = manager.getImage (41);
    auto& second = manager.getImage (42);
    // Every unknown ID returns the same object, and looking one up adds nothing to the store.
    EXPECT_EQ (&first, &second);
    EXPECT_FALSE (first.isValid());
    EXPECT_EQ (manager.getNumImages(), 1u);

    // Callers get a non-const reference: what one assigns is gone by the next unknown lookup.
    first = makeImage (16);
    EXPECT_FALSE (manager.getImage (43).isValid());
    EXPECT_TRUE (manager.getImage (1).isValid());
}

TEST (ImageManager, RefillingTheSameIdsKeepsTheCount)
{
    ImageManager manager (false);

    // Three passes over three IDs make nine setImage calls. The last pass uses width 4 + 2 = 6.
    for (int pass = 0; pass < 3; ++pass) // an editor opened, closed and opened again
        for (int id : { 0, 7, 100 })
            manager.setImage (id, makeImage (4 + pass));

    EXPECT_EQ (manager.getNumImages(), 3u);
    EXPECT_EQ (manager.getImage (7).getWidth(), 6);
}

TEST (ImageManager, HeadlessMachineIsNotHighResolution)
{
    // The default constructor must report no high resolution where these tests run.
    ImageManager manager;
    EXPECT_FALSE (manager.isHighResolution());
}

//==============================================================================
// Images registered by their encoded source

juce::MemoryBlock encodePng (int width, juce::Colour colour)
{
    // Three rows of a single colour, so getPixelAt at any point checks the decoded colour.
    juce::Image image (juce::Image::ARGB, width, 3, true);
    image.clear (image.getBounds(), colour);

    juce::MemoryOutputStream stream;
    juce::PNGImageFormat().writeImageToStream (image, stream);
    return stream.getMemoryBlock();
}

TEST (ImageManagerSources, AreDecodedOnTheirFirstRequestOnlyAndTagged)
{
    const auto png = encodePng (6, juce::Colours::red);
    ImageManager manager (true);

    for (int pass = 0; pass < 2; ++pass) // an editor opened twice
        manager.setImageSource (9, png.getData(), png.getSize());

    // Registering the same bytes twice gives one entry, and nothing is decoded before the first
    // getImage.
    EXPECT_EQ (manager.getNumImages(), 1u);
    EXPECT_FALSE (manager.isDecoded (9));
    EXPECT_EQ (manager.getNumDecodes(), 0);

    const auto first = manager.getImage (9);
    ASSERT_TRUE (first.isValid());
    EXPECT_EQ (first.getWidth(), 6);
    EXPECT_EQ (first.getPixelAt (2, 1), juce::Colours::red);
    // The default is false, so only a real tag from the high-resolution manager passes.
    EXPECT_TRUE (static_cast<bool> (first.getProperties()->getWithDefault (ImageManager::kHighResolutionProperty, false)));

    // Registered again with the same data: the decoded image stays.
    manager.setImageSource (9, png.getData(), png.getSize());
    EXPECT_TRUE (manager.getImage (9) == first);
    // One decode in total: re-registering identical data neither cleared the decoded image nor
    // caused a second decode.
    EXPECT_EQ (manager.getNumDecodes(), 1);
}

TEST (ImageManagerSources, AnotherSourceOrAGivenImageReplacesTheEntry)
{
    const auto red = encodePng (6, juce::Colours::red);
    const auto blue = encodePng (8, juce::Colours::blue);
    ImageManager manager (false);

    manager.setImageSource (1, red.getData(), red.getSize());
    ASSERT_EQ (manager.getImage (1).getWidth(), 6);

    manager.setImageSource (1, blue.getData(), blue.getSize());
    // Different bytes under the same ID discard the decoded image, and the next request decodes
    // the new eight-pixel source.
    EXPECT_FALSE (manager.isDecoded (1));
    EXPECT_EQ (manager.getImage (1).getWidth(), 8);

    manager.setImage (1, makeImage (3));
    EXPECT_EQ (manager.getImage (1).getWidth(), 3);
    EXPECT_EQ (manager.getNumImages(), 1u);
}

TEST (ImageManagerSources, ManagersOfOneProcessShareTheDecodedImage)
{
    const auto png = encodePng (5, juce::Colours::green);
    ImageManager first (false), second (false);
    first.setImageSource (4, png.getData(), png.getSize());
    second.setImageSource (4, png.getData(), png.getSize());

    // Two managers given identical bytes end up with the same pixel data.
    EXPECT_TRUE (first.getImage (4) == second.getImage (4)); // one pixel store
}

TEST (ImageManagerSources, OtherFormatsDecodeAndDecodedImagesDrawAndCopyAsSoftwareImages)
{
    juce::Image red (juce::Image::RGB, 6, 4, true);
    red.clear (red.getBounds(), juce::Colours::red);
    juce::MemoryOutputStream jpeg;
    // JPEG is lossy, so only validity and width are checked for it, not colour.
    juce::JPEGImageFormat().writeImageToStream (red, jpeg);
    const auto png = encodePng (6, juce::Colours::green);

    ImageManager manager (false);
    manager.setImageSource (1, jpeg.getData(), jpeg.getDataSize());
    manager.setImageSource (2, png.getData(), png.getSize());
    ASSERT_TRUE (manager.getImage (1).isValid());
    EXPECT_EQ (manager.getImage (1).getWidth(), 6);

    // Drawn into, a copy keeps the pixels it had.
    auto image = manager.getImage (2);
    // createCopy makes an independent copy before drawing, so filling the image blue must leave
    // the copy green.
    const auto copy = image.createCopy();
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::blue);
    }
    EXPECT_EQ (image.getPixelAt (1, 1), juce::Colours::blue);
    EXPECT_EQ (copy.getPixelAt (1, 1), juce::Colours::green);
}

TEST (ImageManagerSources, DataThatDoesNotDecodeGivesANullImage)
{
    const char garbage[] = "not an image at all";
    ImageManager manager (false);
    // sizeof includes the terminating zero byte. The entry still counts even though decoding
    // yields a null image.
    manager.setImageSource (2, garbage, sizeof (garbage));

    EXPECT_FALSE (manager.getImage (2).isValid());
    EXPECT_EQ (manager.getNumImages(), 1u);
}

//==============================================================================
// The budget of decoded pixel memory

TEST (ImageManagerBudget, DropsTheLeastRecentlyRequestedDecodedImagesBeyondIt)
{
    // Four 10 x 3 ARGB sources of 120 bytes each; the budget holds two.
    std::vector<juce::MemoryBlock> pngs;
    // Each source is 10 x 3 ARGB pixels at 4 bytes each, which is 120 bytes.
    for (auto colour : { juce::Colours::red, juce::Colours::green, juce::Colours::blue, juce::Colours::white })
        pngs.push_back (encodePng (10, colour));

    struct Case
    {
        const char* name;
        std::vector<int> requests;
        std::vector<int> heldAfter;
    };

    // For example, in the third case 0 and 1 fill the budget, the repeated request makes 0 the
    // most recent, and adding 2 then evicts 1.
    const Case cases[] {
        { "within the budget", { 0, 1 }, { 0, 1 } },
        { "the oldest goes", { 0, 1, 2 }, { 1, 2 } },
        { "a repeated request makes an image recent", { 0, 1, 0, 2 }, { 0, 2 } },
        { "a family swapped in drops the older family", { 0, 1, 2, 3 }, { 2, 3 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The second argument is the budget in bytes: 240 holds exactly two decoded sources.
        ImageManager manager (false, 240);
        for (int id = 0; id < 4; ++id)
            manager.setImageSource (id, pngs[(size_t) id].getData(), pngs[(size_t) id].getSize());

        for (auto id : c.requests)
            ASSERT_TRUE (manager.getImage (id).isValid());

        for (int id = 0; id < 4; ++id)
            EXPECT_EQ (manager.isDecoded (id), std::count (c.heldAfter.begin(), c.heldAfter.end(), id) == 1) << "id " << id;

        EXPECT_EQ (manager.getDecodedBytes(), 120u * c.heldAfter.size());
        EXPECT_EQ (manager.getNumImages(), 4u); // the sources all stay
    }
}

TEST (ImageManagerBudget, ADroppedImageDecodesAgainAndGivenImagesAreNeverDropped)
{
    const auto red = encodePng (10, juce::Colours::red);
    const auto blue = encodePng (10, juce::Colours::blue);
    // 100 bytes is less than a single 120-byte decoded source.
    ImageManager manager (false, 100); // less than one decoded image

    manager.setImage (7, makeImage (50)); // given: outside the budget
    manager.setImageSource (1, red.getData(), red.getSize());
    manager.setImageSource (2, blue.getData(), blue.getSize());

    // The image just requested is kept even alone beyond the budget.
    EXPECT_EQ (manager.getImage (1).getPixelAt (3, 1), juce::Colours::red);
    EXPECT_TRUE (manager.isDecoded (1));
    EXPECT_EQ (manager.getImage (2).getPixelAt (3, 1), juce::Colours::blue);
    // Requesting 2 evicts 1, even though 2 alone also exceeds the budget.
    EXPECT_FALSE (manager.isDecoded (1));

    const auto decodes = manager.getNumDecodes();
    EXPECT_EQ (manager.getImage (1).getPixelAt (3, 1), juce::Colours::red);
    // Asking again for the evicted image decodes it once more.
    EXPECT_EQ (manager.getNumDecodes(), decodes + 1);

    EXPECT_TRUE (manager.isDecoded (7));
    EXPECT_EQ (manager.getImage (7).getWidth(), 50);
    // The given 50 x 4 image, 800 bytes, stays outside the count, which holds only the 120 bytes
    // of source 2.
    EXPECT_EQ (manager.getDecodedBytes(), 120u);
}

//==============================================================================
// Images decoded on worker threads

/** Four sources of different colours, registered under IDs 0 to 3. */
struct RequestFixture
{
    RequestFixture()
    {
        // IDs 0 to 3 hold red, green, blue and white in that order.
        for (auto colour : { juce::Colours::red, juce::Colours::green, juce::Colours::blue, juce::Colours::white })
            pngs.push_back (encodePng (10, colour));

        for (int id = 0; id < 4; ++id)
            manager.setImageSource (id, pngs[(size_t) id].getData(), pngs[(size_t) id].getSize());
    }

    ~RequestFixture()
    {
        // Waits for worker decodes and then drains the message queue, so no queued delivery runs
        // after the manager and the test's callbacks are gone.
        decoder->waitForWorkers();
        halcyra::test::pumpMessagesUntilIdle();
    }

    std::vector<juce::MemoryBlock> pngs;
    ImageManager manager { false };
    // SharedResourcePointer gives every holder the same decoder instance, so this refers to the
    // decoder the manager's requests use.
    juce::SharedResourcePointer<ImageDecoder> decoder;
};

TEST (ImageManagerRequests, DeliverOnceOnTheMessageThreadWithEveryImageStored)
{
    RequestFixture f;
    int calls = 0;
    std::vector<bool> storedWhenCalled;

    auto request = f.manager.requestImages ({ 0, 2 }, [&]
    {
        ++calls;
        EXPECT_TRUE (juce::MessageManager::existsAndIsCurrentThread());
        storedWhenCalled = { f.manager.isDecoded (0), f.manager.isDecoded (2) };
    });

    // Checked before any messages are pumped: results reach the store only on the message thread.
    EXPECT_FALSE (f.manager.isDecoded (0)); // nothing stored before the message thread takes it
    ASSERT_TRUE (halcyra::test::pumpMessagesUntil ([&calls] { return calls > 0; }));
    f.decoder->waitForWorkers();
    // After the callback, waiting and pumping again flushes anything still queued, so the
    // single-call check below covers late deliveries.
    ASSERT_TRUE (halcyra::test::pumpMessagesUntilIdle());

    EXPECT_EQ (calls, 1);
    EXPECT_EQ (storedWhenCalled, (std::vector<bool> { true, true }));
    EXPECT_FALSE (f.manager.isDecoded (1));
    EXPECT_EQ (f.manager.getImage (2).getPixelAt (3, 1), juce::Colours::blue);
    // Exactly two decodes, one for each requested ID. ID 1 was never asked for and stays
    // undecoded.
    EXPECT_EQ (f.manager.getNumDecodes(), 2);
    EXPECT_TRUE (f.manager.areReady ({ 0, 2 }));
}

TEST (ImageManagerRequests, ACancelledRequestNeverCallsAndStoresNothing)
{
    // Cancelled while its decodes may still run, and once they have ended
    // with the delivery already on its way.
    for (const bool decodesEnded : { false, true })
    {
        SCOPED_TRACE (decodesEnded);
        RequestFixture f;
        int calls = 0;

        auto request = f.manager.requestImages ({ 0, 1, 2, 3 }, [&calls] { ++calls; });
        // Releasing the request handle is how a request is cancelled, and the pending count tracks
        // it.
        EXPECT_EQ (f.manager.getNumPendingRequests(), 1);

        if (decodesEnded)
            f.decoder->waitForWorkers();

        request.reset();
        EXPECT_EQ (f.manager.getNumPendingRequests(), 0);
        f.decoder->waitForWorkers();
        ASSERT_TRUE (halcyra::test::pumpMessagesUntilIdle());

        EXPECT_EQ (calls, 0);
        // Even when the workers have already finished, nothing is stored and no decode is counted.
        EXPECT_EQ (f.manager.getDecodedBytes(), 0u);
        EXPECT_EQ (f.manager.getNumDecodes(), 0);
    }
}

TEST (ImageManagerRequests, FinishingNowDecodesOnTheCallingThreadAndCallsBeforeReturning)
{
    RequestFixture f;
    int calls = 0;

    auto request = f.manager.requestImages ({ 1, 3 }, [&calls] { ++calls; });
    // Decodes on this thread and runs the callback before returning.
    request->finishNow();

    EXPECT_EQ (calls, 1);
    EXPECT_EQ (f.manager.getImage (3).getPixelAt (0, 0), juce::Colours::white);
    EXPECT_TRUE (f.manager.areReady ({ 1, 3 }));

    // The delivery the workers queued finds nothing left to do.
    f.decoder->waitForWorkers();
    ASSERT_TRUE (halcyra::test::pumpMessagesUntilIdle());
    EXPECT_EQ (calls, 1);
    // Still two decodes: the workers' queued delivery neither stores again nor calls again.
    EXPECT_EQ (f.manager.getNumDecodes(), 2);
}

TEST (ImageManagerRequests, ManagersShareADecodeOnItsWayAndTheImagesOneHolds)
{
    RequestFixture f;
    ImageManager second (false);
    second.setImageSource (7, f.pngs[1].getData(), f.pngs[1].getSize());

    // Both ask for the green source before either has it.
    auto first = f.manager.requestImages ({ 1 }, [] {});
    auto other = second.requestImages ({ 7 }, [] {});
    // Both requests are for the same green bytes, and they must end with one shared pixel store.
    first->finishNow();
    other->finishNow();
    EXPECT_TRUE (f.manager.getImage (1) == second.getImage (7)); // one pixel store

    // Held by one manager, ready for the other without decoding.
    ImageManager third (false);
    third.setImageSource (2, f.pngs[1].getData(), f.pngs[1].getSize());
    third.setImageSource (3, f.pngs[2].getData(), f.pngs[2].getSize());
    EXPECT_TRUE (third.areReady ({ 2 }));
    // Blue has been decoded by no manager, so the whole set is not ready.
    EXPECT_FALSE (third.areReady ({ 2, 3 })); // blue: decoded by no one yet
}

TEST (ImageManagerViewers, TheLastViewClosingLetsGoOfEveryDecodedImage)
{
    RequestFixture f;
    f.manager.setImage (9, makeImage (4)); // given: stays

    // Two viewers, so a single removeViewer leaves decoded images in place.
    f.manager.addViewer();
    f.manager.addViewer();
    const auto red = f.manager.getImage (0);
    auto request = f.manager.requestImages ({ 1 }, [] {});
    request->finishNow();
    request.reset();
    ASSERT_TRUE (f.manager.isDecoded (1));

    f.manager.removeViewer();
    EXPECT_TRUE (f.manager.isDecoded (0)) << "one view is still open";

    f.manager.removeViewer();
    // Closing the last view releases every decoded source, both the one fetched by getImage and
    // the one fetched by request.
    for (int id = 0; id < 4; ++id)
        EXPECT_FALSE (f.manager.isDecoded (id)) << id;

    EXPECT_EQ (f.manager.getDecodedBytes(), 0u);
    EXPECT_TRUE (f.manager.isDecoded (9));
    EXPECT_EQ (f.manager.getNumImages(), 5u); // the sources stay registered
    // Only the local copy still holds the red pixels, so the manager kept no hidden reference.
    EXPECT_EQ (red.getReferenceCount(), 1) << "no one but this copy holds the pixels";

    // Another manager's view keeps what it shows; only this manager let go.
    ImageManager second (false);
    second.setImageSource (0, f.pngs[0].getData(), f.pngs[0].getSize());
    second.addViewer();
    const auto shared = second.getImage (0);
    f.manager.addViewer();
    // This manager receives the pixels the second manager already holds.
    EXPECT_TRUE (f.manager.getImage (0) == shared);
    f.manager.removeViewer();
    EXPECT_FALSE (f.manager.isDecoded (0));
    // Releasing by this manager leaves the second manager's decoded image, which its open view
    // keeps.
    EXPECT_TRUE (second.isDecoded (0));
    second.removeViewer();
}

} // namespace
