// The art generator the build runs: it draws the same bytes every time, the
// same bytes the plug-in embeds, and refuses IDs that have no image.

#include "EditorImages.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace nuvra::test
{
namespace
{

class ArtGenerator : public ::testing::Test
{
protected:
    static juce::File generator() { return juce::File (HALCYRA_ART_GENERATOR); }

    /** Runs the generator; the exit code, or -1 when it did not finish. */
    static int run (const juce::StringArray& arguments)
    {
        juce::StringArray command { generator().getFullPathName() };
        command.addArray (arguments);

        juce::ChildProcess process;

        if (! process.start (command, juce::ChildProcess::wantStdErr))
            return -1;

        process.readAllProcessOutput();

        if (! process.waitForProcessToFinish (120000))
        {
            process.kill();
            return -1;
        }

        return (int) process.getExitCode();
    }

    static juce::File imageFile (const juce::File& folder, int id)
    {
        return folder.getChildFile ("img_" + juce::String (id).paddedLeft ('0', 3) + ".png");
    }

    void TearDown() override
    {
        first.deleteRecursively();
        second.deleteRecursively();
    }

    /** A new, empty folder of its own: test programs may run side by side. */
    static juce::File newFolder()
    {
        auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("halcyra_art_" + juce::Uuid().toString());
        folder.createDirectory();
        return folder;
    }

    const juce::File first = newFolder();
    const juce::File second = newFolder();
};

// One of each family and the images that stand alone.
constexpr int sampleIds[] = { 0, 1, 4, 22, 45, 68, 91, 137, 160, 161 };

TEST_F (ArtGenerator, DrawsTheEmbeddedBytesAgainEveryTime)
{
    ASSERT_TRUE (generator().existsAsFile());

    juce::StringArray ids;

    for (const auto id : sampleIds)
        ids.add (juce::String (id));

    for (const auto* folder : { &first, &second })
    {
        juce::StringArray arguments { folder->getFullPathName() };
        arguments.addArray (ids);
        ASSERT_EQ (run (arguments), 0);
    }

    for (const auto id : sampleIds)
    {
        SCOPED_TRACE ("image " + std::to_string (id));
        juce::MemoryBlock firstBytes, secondBytes;
        ASSERT_TRUE (imageFile (first, id).loadFileAsData (firstBytes));
        ASSERT_TRUE (imageFile (second, id).loadFileAsData (secondBytes));
        EXPECT_EQ (firstBytes, secondBytes);

        const auto embedded = getEditorImage (id);
        EXPECT_EQ (firstBytes, juce::MemoryBlock (embedded.data, embedded.size));
    }

    // Only what was asked for.
    EXPECT_EQ (first.getNumberOfChildFiles (juce::File::findFiles), (int) std::size (sampleIds));
}

TEST_F (ArtGenerator, RefusesArgumentsThatNameNoImage)
{
    const juce::StringArray badIds { "6", "13", "114", "136", "184", "-1", "abc", "12x", "99999" };

    for (const auto& id : badIds)
    {
        SCOPED_TRACE ("ID \"" + id.toStdString() + "\"");
        EXPECT_EQ (run ({ first.getFullPathName(), "0", id }), 2);

        // Nothing is written, not even the images that do exist.
        EXPECT_EQ (first.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    }

    EXPECT_EQ (run ({}), 2);
}

} // namespace
} // namespace nuvra::test
