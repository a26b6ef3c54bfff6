/*
 * Tests a preference store that looks a key up in a user settings file, then in a machine-wide
 * file, then falls back to the caller's default, and that writes only to the user file. Each test
 * works in its own temporary folder, made in SetUp and removed in TearDown. It writes settings
 * text to disk with writeSettings and settingsWith, builds a PreferenceManager over the two paths,
 * and then checks what getPreference returns or the exact bytes left on disk. The cases cover
 * precedence, the written layout, a damaged user file, skipped rewrites, empty keys, silent write
 * failures and two instances sharing one file.
 */
#include "preferences/PreferenceManager.h"
#include "common/CoreConstants.h"

#include <gtest/gtest.h>

using namespace halcyra;

namespace
{

/** A user file and a machine-wide file in a folder of the test's own. */
class PreferenceManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The path from createTempFile is turned into a directory right away, so every file a test
        // touches sits under one folder that TearDown can remove in one call.
        folder = juce::File::createTempFile ("prefs");
        ASSERT_TRUE (folder.createDirectory());
        // Both settings files share a name but live in separate subfolders that do not exist yet;
        // writeSettings creates them on demand, so a case that writes no text leaves neither the
        // file nor its folder.
        userFile = folder.getChildFile ("user/Halcyra Nuvra.settings");
        machineFile = folder.getChildFile ("machine/Halcyra Nuvra.settings");
    }

    // Removes the settings files and anything else a test put in the folder, such as the blocker
    // file.
    void TearDown() override { folder.deleteRecursively(); }

    static void writeSettings (const juce::File& file, const juce::String& text)
    {
        // replaceWithText cannot create missing folders, so the parent is created first.
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (text, false, false, nullptr)); // bytes as given
    }

    static juce::String settingsWith (const juce::String& key, const juce::String& value)
    {
        // Key and value go into the XML without escaping, so callers pass only text that needs
        // none. The result is a single compact line, unlike the indented layout the manager
        // writes, which lets SameValueDoesNotRewriteTheFile tell whether the manager rewrote the
        // file.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES><VALUE name=\"" + key + "\" val=\"" + value + "\"/></PROPERTIES>\n";
    }

    juce::File folder, userFile, machineFile;
};

TEST_F (PreferenceManagerTest, LookupFollowsUserFileThenMachineFileThenDefault)
{
    // Each case writes only the files whose text is non-empty, then looks up one key with the
    // default "fallback".
    struct Case
    {
        const char* name;
        juce::String userText;    // empty: no file
        juce::String machineText; // empty: no file
        juce::String key;
        const char* expected;
    };

    // A stored empty string counts as a value and is returned instead of the default. A user file
    // that exists but is not a valid settings file also hides the machine file, so the lookup ends
    // at the default rather than falling through to "Medium".
    const Case cases[] = {
        { "no files", {}, {}, "DefaultPreset", "fallback" },
        { "empty user value", settingsWith ("DefaultPreset", ""), {}, "DefaultPreset", "" },
        { "user wins", settingsWith (kParameter_GlobalUISize, "Large"), settingsWith (kParameter_GlobalUISize, "Medium"), kParameter_GlobalUISize, "Large" },
        { "machine only", {}, settingsWith (kParameter_GlobalUISize, "Medium"), kParameter_GlobalUISize, "Medium" },
        { "keys are case-sensitive", settingsWith ("defaultpreset", "/x.hlx"), {}, "DefaultPreset", "fallback" },
        { "invalid user file hides the machine file", "not a settings file", settingsWith (kParameter_GlobalUISize, "Medium"), kParameter_GlobalUISize, "fallback" },
        { "foreign XML is invalid", "<OTHER/>", settingsWith (kParameter_GlobalUISize, "Medium"), kParameter_GlobalUISize, "fallback" },
    };

    for (const auto& c : cases)
    {
        // Files from the previous case are removed first so they cannot leak into this one.
        userFile.deleteFile();
        machineFile.deleteFile();
        if (c.userText.isNotEmpty())
            writeSettings (userFile, c.userText);
        if (c.machineText.isNotEmpty())
            writeSettings (machineFile, c.machineText);

        // A new manager for each case, so it reads the files as this case left them.
        PreferenceManager manager (userFile, machineFile);
        EXPECT_EQ (manager.getPreference (c.key, "fallback"), juce::String (c.expected)) << c.name;
    }
}

TEST_F (PreferenceManagerTest, WritesTheUserFileInTheFrameworkLayout)
{
    PreferenceManager manager (userFile, machineFile);
    manager.setPreference ("DefaultPreset", "/p/Clean Hall.hlx");
    manager.setPreference (kParameter_GlobalUISize, "Large");

    // Two writes give one user file with CRLF line endings, a blank line after the XML declaration
    // and two-space indented VALUE entries.
    EXPECT_EQ (userFile.loadFileAsString(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
               "\r\n"
               "<PROPERTIES>\r\n"
               "  <VALUE name=\"DefaultPreset\" val=\"/p/Clean Hall.hlx\"/>\r\n"
               "  <VALUE name=\"" + kParameter_GlobalUISize + "\" val=\"Large\"/>\r\n"
               "</PROPERTIES>\r\n");
    // Writes never create the machine-wide file.
    EXPECT_FALSE (machineFile.exists());
}

TEST_F (PreferenceManagerTest, SettingAMachineWideKeyWritesTheUserFileWhichThenWins)
{
    writeSettings (machineFile, settingsWith (kParameter_GlobalUISize, "Medium"));
    // A snapshot of the machine file, used to prove that setting a key it holds leaves its bytes
    // alone.
    const auto machineBytes = machineFile.loadFileAsString();

    PreferenceManager manager (userFile, machineFile);
    manager.setPreference (kParameter_GlobalUISize, "Small");

    EXPECT_EQ (manager.getPreference (kParameter_GlobalUISize, "x"), "Small");
    EXPECT_TRUE (userFile.loadFileAsString().contains ("val=\"Small\""));
    EXPECT_EQ (machineFile.loadFileAsString(), machineBytes);
}

TEST_F (PreferenceManagerTest, DamagedUserFileIsNeverOverwritten)
{
    // The user file exists but does not parse as settings. Setting a value must leave its bytes as
    // they are, and the lookup still returns the default instead of the new value or the machine
    // file's "Medium".
    writeSettings (userFile, "garbage <PROPERTIES");
    writeSettings (machineFile, settingsWith (kParameter_GlobalUISize, "Medium"));

    PreferenceManager manager (userFile, machineFile);
    manager.setPreference (kParameter_GlobalUISize, "Large");

    EXPECT_EQ (userFile.loadFileAsString(), "garbage <PROPERTIES");
    EXPECT_EQ (manager.getPreference (kParameter_GlobalUISize, "fallback"), "fallback");
}

TEST_F (PreferenceManagerTest, SameValueDoesNotRewriteTheFile)
{
    PreferenceManager manager (userFile, machineFile);
    manager.setPreference (kParameter_GlobalUISize, "Large");

    // Same content in another (still valid) layout: a rewrite would show.
    const auto compact = settingsWith (kParameter_GlobalUISize, "Large");
    // The file is replaced behind the manager's back with the same key and value in the compact
    // layout.
    writeSettings (userFile, compact);

    // Setting an unchanged value must not write; a write would bring back the manager's own
    // indented layout and fail the comparison below.
    manager.setPreference (kParameter_GlobalUISize, "Large");
    EXPECT_EQ (userFile.loadFileAsString(), compact);
}

TEST_F (PreferenceManagerTest, EmptyKeyIsNotStored)
{
    PreferenceManager manager (userFile, machineFile);
    // An empty key is dropped before anything is written, so the user file is never created.
    manager.setPreference ("", "value");
    EXPECT_FALSE (userFile.exists());
}

TEST_F (PreferenceManagerTest, WriteFailureIsSilentAndKeepsTheValueInMemory)
{
    // Root can write anywhere, so the failure comes from a folder that is a file.
    auto blocker = folder.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("a file, not a folder"));
    // The target's parent is a regular file, so the user file cannot be created.
    const auto unwritable = blocker.getChildFile ("Halcyra Nuvra.settings");

    PreferenceManager manager (unwritable, machineFile);
    manager.setPreference (kParameter_GlobalUISize, "Large");

    // The write fails without any error surfacing, yet the value is still served from memory.
    EXPECT_FALSE (unwritable.exists());
    EXPECT_EQ (manager.getPreference (kParameter_GlobalUISize, "fallback"), "Large");
}

TEST_F (PreferenceManagerTest, InstancesSharingTheFileKeepEachOthersKeys)
{
    PreferenceManager a (userFile, machineFile);
    PreferenceManager b (userFile, machineFile);

    // Instance a reads before b writes, so whatever a held in memory at that point lacks b's key.
    EXPECT_EQ (a.getPreference (kParameter_GlobalUISize, "Small"), "Small");
    b.setPreference ("DefaultPreset", "/presets/User/Mine.hlx");
    // When a writes, it must merge with the current file instead of saving its own older view;
    // otherwise b's DefaultPreset entry would be lost.
    a.setPreference (kParameter_GlobalUISize, "Large");

    const auto text = userFile.loadFileAsString();
    EXPECT_TRUE (text.contains ("name=\"DefaultPreset\" val=\"/presets/User/Mine.hlx\"")) << text;
    EXPECT_TRUE (text.contains ("name=\"" + kParameter_GlobalUISize + "\" val=\"Large\"")) << text;
    // b sees the value a wrote, so lookups reflect the shared file and not only what b set itself.
    EXPECT_EQ (b.getPreference (kParameter_GlobalUISize, "x"), "Large");
}

} // namespace
