/*
 * Tests the preset manager's file handling: which files it refuses to load, stepping through a
 * folder with wrap-around, the layout of saved files and how save failures are reported, and which
 * preset a new core starts with. The fixture attaches a ListenerSpy, a ChangeCounter and a
 * save-failure reporter after each core is built, and detaches them before the core is replaced,
 * so tests rebuild the core with recreateCore rather than createCore. Tests observe a load through
 * the name attribute the spy reads from each delivered root, the preset path, the Probe1Level
 * value, and change messages counted after dispatchPendingMessages.
 */
#include "support/CoreFixture.h"
#include "support/PresetFiles.h"

#include "common/CoreConstants.h"
#include "preferences/PreferenceManager.h"
#include "preferences/UserFolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace halcyra;
using halcyra::test::paramElement;
using halcyra::test::presetText;
using halcyra::test::writeFile;

namespace
{

/** Records what the preset manager hands its listeners. */
struct ListenerSpy : PresetManagerListener
{
    // Records the root's name attribute, which namedPreset sets to the file name, so the list
    // shows which files were delivered and in what order.
    void handlePresetLoad (juce::XmlElement* root, bool) override { loaded.add (root->getStringAttribute ("name")); }
    void handlePresetSave (juce::XmlElement*, bool) override { ++saves; }

    juce::StringArray loaded;
    int saves = 0;
};

struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

class PresetManagerTest : public test::CoreFixture
{
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        createCore();
        attach();
    }

    void TearDown() override
    {
        detach();
        CoreFixture::TearDown();
    }

    void attach()
    {
        presets().addListener (&spy);
        presets().addChangeListener (&changes);
        // Each failure is stored as title and message joined by "|", so one string shows both.
        presets().setSaveFailureReporter ([this] (const juce::String& title, const juce::String& message) {
            failures.add (title + "|" + message);
        });
    }

    void detach()
    {
        // Guards the case where no core exists, so detach can run unconditionally.
        if (core != nullptr)
        {
            presets().removeListener (&spy);
            presets().removeChangeListener (&changes);
        }
    }

    // With an empty output list, the saved preset holds only the four globals, as
    // SavedPresetHasTheFileLayout shows.
    void recreateCore (std::vector<test::ProbeModule::Output> outputs = { test::ProbeModule::Output::ones })
    {
        detach();
        createCore (std::move (outputs));
        attach();
    }

    // The reference dynamic_cast throws std::bad_cast if the core's preset manager is not a
    // PresetManager.
    PresetManager& presets() { return dynamic_cast<PresetManager&> (core->getPresetManager()); }

    int deliveredChanges()
    {
        // Change messages are delivered asynchronously, so pending ones are dispatched first. The
        // count is cumulative over the whole test.
        presets().dispatchPendingMessages();
        return changes.count;
    }

    juce::File factoryFolder() { return presets().getFactoryPresetDirectory(); }
    juce::File userFolder() { return presets().getUserPresetDirectory(); }

    /** A loadable preset whose root carries its name, for the spy. */
    static juce::String namedPreset (const juce::String& name, const juce::String& level = "5")
    {
        // The level value lets a test see which file's parameters were applied.
        return presetText (paramElement ("Probe1Level", level), "product=\"Nuvra\" version=\"1.0.1\" name=\"" + name + "\"");
    }

    ListenerSpy spy;
    ChangeCounter changes;
    juce::StringArray failures;
};

TEST_F (PresetManagerTest, RejectedFilesChangeNothing)
{
    const auto folder = userFolder();
    // 60000 nested elements, used to check that deeply nested input is refused.
    const auto deep = juce::String::repeatedString ("<a>", 60000) + juce::String::repeatedString ("</a>", 60000);

    struct Case
    {
        const char* name;
        juce::String fileName;
        std::function<void (const juce::File&)> make;
    };
    // Each case builds one unusable file. The 1 MiB case pads an otherwise valid preset with
    // spaces. The DOCTYPE and deep-nesting cases also start from a valid preset. The root-name and
    // product cases differ from a good file only in the root's tag or attributes.
    const Case cases[] = {
        { "missing", "missing.hlx", [] (const juce::File&) {} },
        { "folder", "X.hlx", [] (const juce::File& f) { f.createDirectory(); } },
        { "fifo", "fifo.hlx", [] (const juce::File& f) { ::mkfifo (f.getFullPathName().toRawUTF8(), 0600); } },
        { "above 1 MiB", "big.hlx", [] (const juce::File& f) {
              writeFile (f, namedPreset ("big").replace ("<Parameters>", "<Parameters>" + juce::String::repeatedString (" ", 1024 * 1024)));
          } },
        { "not XML", "text.hlx", [] (const juce::File& f) { writeFile (f, "not xml at all"); } },
        { "root in other case", "case.hlx", [] (const juce::File& f) { writeFile (f, presetText (paramElement ("Probe1Level", "5"), "product=\"Nuvra\"", "halcyra")); } },
        { "other root", "other.hlx", [] (const juce::File& f) { writeFile (f, presetText (paramElement ("Probe1Level", "5"), "product=\"Nuvra\"", "Acme")); } },
        { "other product", "product.hlx", [] (const juce::File& f) { writeFile (f, presetText (paramElement ("Probe1Level", "5"), "product=\"Other\"")); } },
        { "no product", "noproduct.hlx", [] (const juce::File& f) { writeFile (f, presetText (paramElement ("Probe1Level", "5"), "version=\"1.0.1\"")); } },
        { "document type", "doctype.hlx", [] (const juce::File& f) {
              writeFile (f, "<!DOCTYPE Halcyra SYSTEM \"/dev/zero\">" + namedPreset ("doctype").fromFirstOccurrenceOf ("\n", false, false));
          } },
        { "deep nesting", "deep.hlx", [deep] (const juce::File& f) { writeFile (f, namedPreset ("deep").replace ("</Parameters>", deep + "</Parameters>")); } },
    };

    const auto pathBefore = presets().getPresetPath();
    // Files pile up in the folder across cases. Each load must leave the path, Probe1Level's
    // starting 2.5 and the cumulative change count exactly as they were.
    for (const auto& c : cases)
    {
        const auto file = folder.getChildFile (c.fileName);
        c.make (file);

        presets().loadPreset (file);

        EXPECT_TRUE (spy.loaded.isEmpty()) << c.name;
        EXPECT_EQ (presets().getPresetPath(), pathBefore) << c.name;
        EXPECT_EQ (raw ("Probe1Level"), 2.5f) << c.name;
        EXPECT_EQ (deliveredChanges(), 0) << c.name;
    }
}

TEST_F (PresetManagerTest, StepsThroughTheFolderInCaseInsensitiveOrderAndWraps)
{
    const auto folder = userFolder();
    // The sequence stepping must visit, in the case-insensitive order the test expects. The .txt
    // file and the X.hlx folder must be skipped.
    const juce::StringArray order { ".Soft.hlx", "A.hlx", "b.hlx", "c.HLX", "Hall 2.hlx", "Hall.hlx", "_x.hlx" };
    for (const auto& name : order)
        writeFile (folder.getChildFile (name), namedPreset (name));
    writeFile (folder.getChildFile ("notes.txt"), namedPreset ("notes.txt"));
    folder.getChildFile ("X.hlx").createDirectory();

    for (const auto direction : { Next, Previous })
    {
        for (int start = 0; start < order.size(); ++start)
        {
            presets().loadPreset (folder.getChildFile (order[start]));
            spy.loaded.clear();

            juce::StringArray expected;
            for (int k = 1; k <= order.size(); ++k)
            {
                const int step = direction == Next ? k : -k;
                // Adding 10 times the count keeps the left operand non-negative before the modulo.
                // For example, start 0 with Previous and k 1 gives (0 - 1 + 70) % 7 = 6, so
                // stepping back from ".Soft.hlx" wraps to "_x.hlx".
                expected.add (order[(start + step + 10 * order.size()) % order.size()]);
                presets().stepToNextPreset (direction);
            }

            EXPECT_EQ (spy.loaded, expected) << "from " << order[start] << (direction == Next ? " next" : " previous");
            // After as many steps as there are files, in either direction, the current preset is
            // the starting file again.
            EXPECT_EQ (presets().getPresetPath(), folder.getChildFile (order[start]).getFullPathName());
        }
    }

    // The preset name is the file name without ".hlx", so the leading dot and the inner space are
    // kept.
    presets().loadPreset (folder.getChildFile (".Soft.hlx"));
    EXPECT_EQ (presets().getPresetName(), ".Soft");
    presets().loadPreset (folder.getChildFile ("Hall 2.hlx"));
    EXPECT_EQ (presets().getPresetName(), "Hall 2");
}

TEST_F (PresetManagerTest, TwinsThatDifferOnlyInCaseAreBothVisited)
{
    const auto folder = userFolder();
    // "a.hlx" and "A.hlx" are separate files here. Stepping must treat them as two entries and not
    // merge them under a case-insensitive comparison.
    for (const auto& name : { "a.hlx", "A.hlx", "b.hlx" })
        writeFile (folder.getChildFile (name), namedPreset (name));

    for (const auto& start : { "a.hlx", "A.hlx" })
    {
        presets().loadPreset (folder.getChildFile (start));
        spy.loaded.clear();
        for (int k = 0; k < 3; ++k)
            presets().stepToNextPreset (Next);

        juce::StringArray visited (spy.loaded);
        // The order between the two twins is not fixed, so the visited names are sorted
        // case-sensitively before comparing.
        visited.sort (false);
        EXPECT_EQ (visited, juce::StringArray ({ "A.hlx", "a.hlx", "b.hlx" })) << start;
        // The third step completes the cycle of three files and lands back on the file it started
        // from.
        EXPECT_EQ (spy.loaded[2], juce::String (start));
    }
}

TEST_F (PresetManagerTest, SteppingStopsAtWhatCannotBeLoaded)
{
    const auto folder = userFolder();
    writeFile (folder.getChildFile ("A.hlx"), namedPreset ("A.hlx"));
    writeFile (folder.getChildFile ("B.hlx"), "broken");
    writeFile (folder.getChildFile ("C.hlx"), namedPreset ("C.hlx"));

    presets().loadPreset (folder.getChildFile ("A.hlx"));
    spy.loaded.clear();

    // B cannot be loaded, so the step stops there instead of skipping ahead to C; nothing is
    // delivered and A stays current.
    presets().stepToNextPreset (Next);
    presets().stepToNextPreset (Next); // tries B again
    EXPECT_TRUE (spy.loaded.isEmpty());
    EXPECT_EQ (presets().getPresetName(), "A");

    // A single file reloads itself; a deleted current file stops stepping.
    folder.getChildFile ("B.hlx").deleteFile();
    folder.getChildFile ("C.hlx").deleteFile();
    // With A the only file left, stepping reloads A.
    presets().stepToNextPreset (Next);
    EXPECT_EQ (spy.loaded, juce::StringArray ({ "A.hlx" }));

    folder.getChildFile ("A.hlx").deleteFile();
    writeFile (folder.getChildFile ("D.hlx"), namedPreset ("D.hlx"));
    // With the current file deleted, stepping delivers nothing even though D exists; the count
    // stays at the one earlier reload and the name stays "A".
    presets().stepToNextPreset (Next);
    EXPECT_EQ (spy.loaded.size(), 1);
    EXPECT_EQ (presets().getPresetName(), "A");
}

TEST_F (PresetManagerTest, SavedPresetHasTheFileLayout)
{
    // A core without probe outputs, so the saved parameter list holds only the four globals.
    recreateCore ({});
    setParameter (kParameter_GlobalMix, 0.3f);
    setParameter (kParameter_GlobalUISize, 1.0f);

    const auto target = userFolder().getChildFile ("Saved.hlx");
    presets().savePreset (target);

    juce::MemoryBlock bytes;
    ASSERT_TRUE (target.loadFileAsData (bytes));
    auto line = [] (const juce::String& id, const char* value) { return "    " + paramElement (id, value) + "\r\n"; };
    EXPECT_EQ (bytes.toString(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
               "\r\n"
               "<Halcyra product=\"Nuvra\" version=\"1.0.1\">\r\n"
               "  <Parameters>\r\n"
               + line (kParameter_GlobalBypass, "0.0")
               + line (kParameter_GlobalMix, "0.300000011920929")
               + line (kParameter_GlobalMixLock, "0.0")
               + line (kParameter_GlobalUISize, "2.0")
               + "  </Parameters>\r\n"
                 "</Halcyra>\r\n");

    // One successful save gives exactly one change message, makes the target the current preset,
    // leaves only the target in the folder (no temporary file), and calls the save listener once
    // without any failure report.
    EXPECT_EQ (deliveredChanges(), 1);
    EXPECT_EQ (presets().getPresetPath(), target.getFullPathName());
    EXPECT_EQ (userFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
    EXPECT_TRUE (failures.isEmpty());
    EXPECT_EQ (spy.saves, 1);
}

TEST_F (PresetManagerTest, FailedSaveReportsOnceAndChangesNothing)
{
    const auto blocker = userFolder().getChildFile ("blocker");
    writeFile (blocker, "a file, not a folder");
    const auto pathBefore = presets().getPresetPath();

    // The target's parent would have to be a folder inside the regular file "blocker", so the save
    // must fail.
    presets().savePreset (blocker.getChildFile ("Inside/Saved.hlx"));

    ASSERT_EQ (failures.size(), 1);
    // The product name is the title, and the message is reported once.
    EXPECT_EQ (failures[0], "Halcyra Nuvra|Unable to save preset to the chosen location. This may be a permissions problem. "
                            "Please check permissions on the chosen location.");
    EXPECT_EQ (presets().getPresetPath(), pathBefore);
    EXPECT_EQ (deliveredChanges(), 0);
    EXPECT_TRUE (blocker.existsAsFile());
    // Only the blocker remains in the folder, so a failed save leaves no temporary file behind.
    EXPECT_EQ (userFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);

    // Saving never creates folders.
    presets().savePreset (userFolder().getChildFile ("New Folder/Saved.hlx"));
    EXPECT_EQ (failures.size(), 2);
    EXPECT_FALSE (userFolder().getChildFile ("New Folder").exists());
}

TEST_F (PresetManagerTest, TemporarySaveFileDoesNotLookLikeAPreset)
{
    const auto target = userFolder().getChildFile ("Saved.hlx");
    // The temporary file sits beside the target, so the final step happens within one folder. Its
    // name does not end in ".hlx", so folder stepping, which takes only .hlx files, never lists a
    // save in progress.
    const auto temporary = PresetManager::temporarySaveFile (target);

    EXPECT_EQ (temporary.getParentDirectory(), target.getParentDirectory());
    EXPECT_FALSE (temporary.getFileName().endsWithIgnoreCase (".hlx"));
}

//==============================================================================
// Default, reset and start-up

TEST_F (PresetManagerTest, ConstructionAppliesTheFactoryDefaultSilently)
{
    // A factory "Clean Hall.hlx" is applied when a new core is constructed; its level of 7.5
    // proves it was loaded.
    writeFile (factoryFolder().getChildFile ("Clean Hall.hlx"), namedPreset ("Clean Hall", "7.5"));
    recreateCore();

    EXPECT_EQ (raw ("Probe1Level"), 7.5f);
    EXPECT_EQ (presets().getPresetPath(), factoryFolder().getChildFile ("Clean Hall.hlx").getFullPathName());
    // The start-up load sends no change message.
    EXPECT_EQ (deliveredChanges(), 0);
}

TEST_F (PresetManagerTest, UnusableStoredDefaultLoadsNothing)
{
    const juce::String stored[] = { "", userFolder().getChildFile ("Deleted.hlx").getFullPathName() };

    for (const auto& path : stored)
    {
        // The preference is written through the current core, and the core built next reads it
        // during construction.
        core->getPreferenceManager().setPreference (kDefaultPresetPreference, path);
        recreateCore();

        // An empty or vanished stored default loads nothing, so Probe1Level keeps its starting
        // 2.5. The name and path still point at the factory Clean Hall file.
        EXPECT_EQ (raw ("Probe1Level"), 2.5f) << path;
        EXPECT_EQ (presets().getPresetName(), "Clean Hall") << path;
        EXPECT_EQ (presets().getPresetPath(), factoryFolder().getChildFile ("Clean Hall.hlx").getFullPathName());
    }
}

TEST_F (PresetManagerTest, CurrentPresetAsDefaultStartsTheNextInstance)
{
    const auto mine = userFolder().getChildFile ("Mine.hlx");
    writeFile (mine, namedPreset ("Mine", "9"));
    presets().loadPreset (mine);
    // Stores the current preset as the default, so the next core starts with Mine's level of 9.
    presets().setCurrentPresetAsDefault();

    recreateCore();
    EXPECT_EQ (raw ("Probe1Level"), 9.0f);
    EXPECT_EQ (presets().getPresetPath(), mine.getFullPathName());
}

TEST_F (PresetManagerTest, ResetPresetComesFromTheFactoryFolder)
{
    setParameter ("Probe1Level", 0.9f);
    // The reset preset is read from the factory folder under this name, and its 2.5 undoes the
    // value set above.
    writeFile (factoryFolder().getChildFile ("Factory Reset.hlx"), namedPreset ("Factory Reset", "2.5"));

    presets().loadResetPreset();
    EXPECT_EQ (raw ("Probe1Level"), 2.5f);
    EXPECT_EQ (presets().getPresetName(), "Factory Reset");
}

TEST_F (PresetManagerTest, ForeignOrHostileDefaultLeavesTheDefaults)
{
    // A foreign root, a DOCTYPE declaration and deep nesting, each in the factory default file.
    const juce::String defaults[] = {
        presetText (paramElement ("Probe1Level", "7"), "product=\"Nuvra\"", "Acme"),
        "<!DOCTYPE Halcyra SYSTEM \"/dev/zero\"><Halcyra product=\"Nuvra\"><Parameters>" + paramElement ("Probe1Level", "7") + "</Parameters></Halcyra>",
        namedPreset ("deep", "7").replace ("</Parameters>", juce::String::repeatedString ("<a>", 60000) + "</Parameters>"),
    };

    for (const auto& text : defaults)
    {
        // Each text overwrites the factory default before a new core is built. The core must
        // refuse it and keep Probe1Level at 2.5 and the mix at 1.0 instead of the file's 7.
        writeFile (factoryFolder().getChildFile ("Clean Hall.hlx"), text);
        recreateCore();
        EXPECT_EQ (raw ("Probe1Level"), 2.5f);
        EXPECT_EQ (raw (kParameter_GlobalMix), 1.0f);
    }
}

} // namespace
