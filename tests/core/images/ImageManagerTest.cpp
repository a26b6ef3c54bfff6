#include "images/ImageManager.h"

#include <gtest/gtest.h>

using namespace halcyra;

namespace
{

juce::Image makeImage (int width)
{
    return juce::Image (juce::Image::ARGB, width, 4, true);
}

TEST (ImageManager, StoringAnIdAgainReplacesTheEntryTheReferenceDesignates)
{
    ImageManager manager (false);
    manager.setImage (5, makeImage (10));
    auto& entry = manager.getImage (5);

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
        EXPECT_EQ (static_cast<bool> (shared.getProperties()->getWithDefault (ImageManager::kHighResolutionProperty, ! highResolution)),
                   highResolution);
        EXPECT_TRUE (manager.getImage (1) == manager.getImage (2)); // one pixel store, two entries
    }
}

TEST (ImageManager, NullImagesAreStoredUntaggedAndUnknownIdsGiveNullImages)
{
    ImageManager manager (true);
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

    for (int pass = 0; pass < 3; ++pass) // an editor opened, closed and opened again
        for (int id : { 0, 7, 100 })
            manager.setImage (id, makeImage (4 + pass));

    EXPECT_EQ (manager.getNumImages(), 3u);
    EXPECT_EQ (manager.getImage (7).getWidth(), 6);
}

TEST (ImageManager, HeadlessMachineIsNotHighResolution)
{
    ImageManager manager;
    EXPECT_FALSE (manager.isHighResolution());
}

} // namespace
