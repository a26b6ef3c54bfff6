/*
 * Tests how the processor saves and restores its state for a host. getStateInformation writes the
 * framework's binary XML: the magic "VC2!", a 4-byte text length, the UTF-8 text and a trailing
 * zero byte. setStateInformation reads it back. The fixture gives every global a value that
 * differs from its default, sets the preset path "/p/Start.hlx" and records the raw values, so a
 * test can see whether a restore changed anything. The helpers build state bytes by hand, so a
 * test can hand the processor malformed headers, lengths, texts and values.
 */
#include "TemporaryUserFolders.h"

#include "PluginProcessor.h"

#include "common/CoreConstants.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>

namespace
{

using halcyra::kParameter_GlobalBypass;
using halcyra::kParameter_GlobalMix;
using halcyra::kParameter_GlobalMixLock;
using halcyra::kParameter_GlobalUISize;

using Values = std::map<juce::String, float>;

// Marks a case that passes the block's real size. The lowest int cannot be a size a case wants to
// test, and it differs from the "negative size" case's -5.
constexpr int kWholeBlock = std::numeric_limits<int>::min();

// The four globals that values() reads and every restore case compares.
const juce::StringArray kGlobals { kParameter_GlobalBypass, kParameter_GlobalMix, kParameter_GlobalMixLock, kParameter_GlobalUISize };

/** The framework's binary XML around a state text. */
juce::MemoryBlock stateBytes (const juce::String& text, juce::int64 declaredLength = -1, const char* magic = "VC2!")
{
    // Builds the layout checked in SavedBytesAreTheFrameworksBinaryXml. For "hello" that is 4
    // magic bytes, 4 length bytes, 5 text bytes and 1 zero byte, 14 in all, which is the text's
    // length plus 9.
    juce::MemoryOutputStream out;
    out.write (magic, 4);
    // A declaredLength of 0 or more is written as given, so a case can claim a length the text
    // does not have. -1 writes the text's real UTF-8 byte count.
    out.writeInt (static_cast<int> (declaredLength >= 0 ? declaredLength : (juce::int64) text.getNumBytesAsUTF8()));
    out << text;
    // The closing zero byte that the saved size's "+ 9" counts.
    out.writeByte (0);
    return out.getMemoryBlock();
}

// The default location differs from the fixture's "/p/Start.hlx", so a test can see whether a
// restore took the location.
juce::String stateText (const juce::String& parameters, const juce::String& location = "/p/New.hlx")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Nuvra PresetLocation=\"" + location + "\">" + parameters + "</Nuvra>";
}

// The value goes in verbatim, which lets cases inject "nan", "", "0.5x" or " 0.5 ".
juce::String param (const juce::String& id, const juce::String& value)
{
    return "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>";
}

/** Every global different from its start value. */
juce::String fullParameters (const juce::String& tag = "Parameters", const juce::String& mixValue = "0.6")
{
    // These raw values are the ones fromFullState expects: bypass 0.0, mix 0.6, lock 0.0, UI size
    // 2.0. The tag is a parameter so a case can send "parameters" in lower case.
    return "<" + tag + ">" + param (kParameter_GlobalBypass, "0.0") + param (kParameter_GlobalMix, mixValue) + param (kParameter_GlobalMixLock, "0.0")
           + param (kParameter_GlobalUISize, "2.0") + "</" + tag + ">";
}

class HostStateTest : public testing::Test
{
protected:
    // RestoreIsSafeWhateverTheBytes calls this again before each case, so each case starts from a
    // new processor with the same values and path.
    void SetUp() override
    {
        halcyra::test::TemporaryUserFolders::clearCurrent();
        processor = std::make_unique<HalcyraNuvraAudioProcessor>();
        // These are normalised values. values() reads raw ones, so the UI size's 0.5 reads back as
        // 1.0, as the saved text in SavedBytesAreTheFrameworksBinaryXml shows.
        set (kParameter_GlobalBypass, 0.25f);
        set (kParameter_GlobalMix, 0.3f);
        set (kParameter_GlobalMixLock, 1.0f);
        set (kParameter_GlobalUISize, 0.5f); // "Medium"
        // The path a case expects whenever a restore leaves the location alone.
        presets().setPresetPath ("/p/Start.hlx");
        start = values();
    }

    void set (const juce::String& id, float normalised)
    {
        processor->getCore().getParameterTree().getParameter (id)->setValueNotifyingHost (normalised);
    }

    // Reads each global's raw atomic value, not its normalised one.
    Values values()
    {
        Values result;
        for (const auto& id : kGlobals)
            result[id] = processor->getCore().getParameterTree().getRawParameterValue (id)->load();
        return result;
    }

    halcyra::IPresetManager& presets() { return processor->getCore().getPresetManager(); }

    // Skips the 8 header bytes and drops the trailing zero: size minus 9 bytes, starting at offset
    // 8.
    juce::String savedText()
    {
        juce::MemoryBlock block;
        processor->getStateInformation (block);
        return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
    }

    std::unique_ptr<HalcyraNuvraAudioProcessor> processor;
    Values start;
};

TEST_F (HostStateTest, SavedBytesAreTheFrameworksBinaryXml)
{
    // An empty path is saved as PresetLocation="", which the expected prefix checks.
    presets().setPresetPath ("");
    juce::MemoryBlock block;
    processor->getStateInformation (block);

    const auto* bytes = static_cast<const char*> (block.getData());
    // More than 9 bytes means the block holds at least one byte of text besides the header and the
    // zero.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    // The length is stored little-endian, and the whole block must be exactly 8 header bytes, n
    // text bytes and one zero.
    const auto n = juce::ByteOrder::littleEndianInt (bytes + 4);
    EXPECT_EQ (block.getSize(), n + 9);
    EXPECT_EQ (bytes[8 + n], 0);

    const auto text = juce::String::fromUTF8 (bytes + 8, (int) n);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Nuvra PresetLocation=\"\"><Parameters><PARAM id=\""))
        << text;
    // 0.3f is written at double precision as 0.300000011920929. The UI size set to 0.5 normalised
    // is written as its raw 1.0.
    EXPECT_TRUE (text.contains (param (kParameter_GlobalBypass, "0.25") + param (kParameter_GlobalMix, "0.300000011920929")
                                + param (kParameter_GlobalMixLock, "1.0") + param (kParameter_GlobalUISize, "1.0")))
        << text;

    // A fresh tree lists its parameters in code-point order of their IDs.
    auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    juce::StringArray ids;
    // This loop's param shadows the helper function of the same name.
    for (auto* param : xml->getChildByName ("Parameters")->getChildIterator())
        ids.add (param->getStringAttribute ("id"));
    auto sorted = ids;
    // Sorting with case kept means capitals come before lower case, as in code-point order.
    sorted.sort (false);
    EXPECT_EQ (ids, sorted);
    // One PARAM element for each of the processor's parameters.
    EXPECT_EQ (ids.size(), processor->getParameters().size());
}

TEST_F (HostStateTest, RoundTripRestoresEveryValueBitForBit)
{
    // Saved at once, without the tree's timer having copied the values.
    set (kParameter_GlobalBypass, 0.7f);
    set (kParameter_GlobalMix, 0.123f);
    set (kParameter_GlobalMixLock, 0.0f);
    set (kParameter_GlobalUISize, 1.0f);
    presets().setPresetPath ("/p/User/Mine.hlx");
    // Raw values, so the comparison below checks what the audio side reads.
    const auto saved = values();

    juce::MemoryBlock block;
    processor->getStateInformation (block);

    HalcyraNuvraAudioProcessor restored;
    // Restored into a second processor, so no value can survive from the one that saved.
    restored.setStateInformation (block.getData(), (int) block.getSize());

    for (const auto& id : kGlobals)
    {
        const float value = restored.getCore().getParameterTree().getRawParameterValue (id)->load();
        // Compares bits, not floats, so -0.0 against 0.0, or values one ulp apart, fail.
        EXPECT_EQ (std::memcmp (&value, &saved.at (id), sizeof (float)), 0) << id;
    }
    EXPECT_EQ (restored.getCore().getPresetManager().getPresetPath(), "/p/User/Mine.hlx");
}

// A render after a session reload must equal the one before: every value a
// host set, of every parameter, comes back to the last bit, and a session
// saved and reopened again does not drift either. On a skewed range the
// tree's own way through the proportion misses some values by an ulp.
TEST_F (HostStateTest, EveryParameterAHostSetComesBackBitForBit)
{
    // A fixed seed makes the 100 rounds repeatable.
    juce::Random random (0x7e57);
    for (int round = 0; round < 100; ++round)
    {
        std::map<juce::String, float> saved;
        auto& tree = processor->getCore().getParameterTree();
        for (auto* parameter : processor->getParameters())
            if (auto* withId = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            {
                // Only ranged parameters have IDs to save under. The value recorded is the raw one
                // after the tree's conversion, not the random normalised input.
                withId->setValueNotifyingHost (random.nextFloat());
                saved[withId->getParameterID()] = tree.getRawParameterValue (withId->getParameterID())->load();
            }

        juce::MemoryBlock first, second;
        // Saved, reopened, saved from the reopened processor and reopened again, so a drift
        // between generations shows in reopenedAgain.
        processor->getStateInformation (first);
        HalcyraNuvraAudioProcessor reopened, reopenedAgain;
        reopened.setStateInformation (first.getData(), (int) first.getSize());
        reopened.getStateInformation (second);
        reopenedAgain.setStateInformation (second.getData(), (int) second.getSize());

        for (auto* restored : { &reopened, &reopenedAgain })
            for (const auto& [id, value] : saved)
            {
                const float back = restored->getCore().getParameterTree().getRawParameterValue (id)->load();
                EXPECT_EQ (std::memcmp (&back, &value, sizeof (float)), 0)
                    << id << ": " << juce::String (value, 12) << " came back as " << juce::String (back, 12);
            }
    }
}

TEST_F (HostStateTest, RestoreIsSafeWhateverTheBytes)
{
    const Values fromFullState { { kParameter_GlobalBypass, 0.0f }, { kParameter_GlobalMix, 0.6f }, { kParameter_GlobalMixLock, 0.0f }, { kParameter_GlobalUISize, 2.0f } };
    // Expects the other three globals from the full state while the mix keeps its start value 0.3.
    // This is how a case whose mix value is rejected or missing turns out.
    auto withMix = [&] (float mix) { auto v = fromFullState; v[kParameter_GlobalMix] = mix; return v; };

    const auto full = stateText (fullParameters());
    const auto fullBytes = stateBytes (full);
    // 60000 nested <a> elements and their closings.
    const auto deep = juce::String::repeatedString ("<a>", 60000) + juce::String::repeatedString ("</a>", 60000);

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        int size; // kWholeBlock: the block's own size
        Values expected;
        juce::String expectedPath;
    };

    // The expectations encode these rules. A bad size, magic or length, a cut or non-XML text, a
    // document type or entity, deep nesting or more than 1 MiB changes neither the values nor the
    // path. A rejected location (empty, relative, home-relative or not .hlx) still loads the
    // values, and ".HLX" in capitals is accepted. A bad mix value skips only the mix, while blanks
    // around a number are accepted. No parameters, or only an unknown ID, still takes the path.
    const std::vector<Case> cases = {
        { "well-formed", fullBytes, kWholeBlock, fromFullState, "/p/New.hlx" },
        { "size 0", fullBytes, 0, start, "/p/Start.hlx" },
        { "size 8", fullBytes, 8, start, "/p/Start.hlx" },
        { "negative size", fullBytes, -5, start, "/p/Start.hlx" },
        { "wrong magic", stateBytes (full, -1, "VC3!"), kWholeBlock, start, "/p/Start.hlx" },
        { "length 0", stateBytes (full, 0), kWholeBlock, start, "/p/Start.hlx" },
        { "length 0xFFFFFFFF", stateBytes (full, 0xFFFFFFFFll), kWholeBlock, start, "/p/Start.hlx" },
        { "length beyond the bytes", stateBytes (full.substring (0, 60), (juce::int64) full.getNumBytesAsUTF8()), kWholeBlock, start, "/p/Start.hlx" },
        { "cut text", stateBytes (full.dropLastCharacters (10)), kWholeBlock, start, "/p/Start.hlx" },
        { "not XML", stateBytes ("hello"), kWholeBlock, start, "/p/Start.hlx" },
        { "lower-case parameters", stateBytes (stateText (fullParameters ("parameters"))), kWholeBlock, fromFullState, "/p/New.hlx" },
        { "no parameters", stateBytes (stateText ("")), kWholeBlock, start, "/p/New.hlx" },
        { "empty location", stateBytes (stateText (fullParameters(), "")), kWholeBlock, fromFullState, "/p/Start.hlx" },
        { "relative location", stateBytes (stateText (fullParameters(), "x/y.hlx")), kWholeBlock, fromFullState, "/p/Start.hlx" },
        { "home-relative location", stateBytes (stateText (fullParameters(), "~/x.hlx")), kWholeBlock, fromFullState, "/p/Start.hlx" },
        { "location of another kind of file", stateBytes (stateText (fullParameters(), "/x/y.txt")), kWholeBlock, fromFullState, "/p/Start.hlx" },
        { "location in upper case", stateBytes (stateText (fullParameters(), "/x/Y.HLX")), kWholeBlock, fromFullState, "/x/Y.HLX" },
        { "nan", stateBytes (stateText (fullParameters ("Parameters", "nan"))), kWholeBlock, withMix (0.3f), "/p/New.hlx" },
        { "inf", stateBytes (stateText (fullParameters ("Parameters", "inf"))), kWholeBlock, withMix (0.3f), "/p/New.hlx" },
        { "-inf", stateBytes (stateText (fullParameters ("Parameters", "-inf"))), kWholeBlock, withMix (0.3f), "/p/New.hlx" },
        { "abc", stateBytes (stateText (fullParameters ("Parameters", "abc"))), kWholeBlock, withMix (0.3f), "/p/New.hlx" },
        { "empty value", stateBytes (stateText (fullParameters ("Parameters", ""))), kWholeBlock, withMix (0.3f), "/p/New.hlx" },
        { "number with trailing text", stateBytes (stateText (fullParameters ("Parameters", "0.5x"))), kWholeBlock, withMix (0.3f), "/p/New.hlx" },
        { "blanks around a number", stateBytes (stateText (fullParameters ("Parameters", " 0.5 "))), kWholeBlock, withMix (0.5f), "/p/New.hlx" },
        { "missing value", stateBytes (stateText ("<Parameters>" + param (kParameter_GlobalBypass, "0.0") + "<PARAM id=\"" + kParameter_GlobalMix + "\"/>"
                                                  + param (kParameter_GlobalMixLock, "0.0") + param (kParameter_GlobalUISize, "2.0") + "</Parameters>")),
          kWholeBlock, withMix (0.3f), "/p/New.hlx" },
        { "one parameter missing", stateBytes (stateText ("<Parameters>" + param (kParameter_GlobalBypass, "0.0") + param (kParameter_GlobalMixLock, "0.0")
                                                          + param (kParameter_GlobalUISize, "2.0") + "</Parameters>")),
          kWholeBlock, withMix (0.3f), "/p/New.hlx" },
        { "unknown id", stateBytes (stateText ("<Parameters>" + param ("Nonsense", "5") + "</Parameters>")), kWholeBlock, start, "/p/New.hlx" },
        { "60000 nested elements", stateBytes (stateText (deep)), kWholeBlock, start, "/p/Start.hlx" },
        { "external document type", stateBytes ("<?xml version=\"1.0\"?><!DOCTYPE Nuvra SYSTEM \"/dev/zero\">" + full.fromFirstOccurrenceOf ("?>", false, false)), kWholeBlock, start, "/p/Start.hlx" },
        { "internal entity", stateBytes ("<!DOCTYPE Nuvra [<!ENTITY v \"0.9\">]><Nuvra><Parameters><PARAM id=\"" + kParameter_GlobalMix + "\" value=\"&v;\"/></Parameters></Nuvra>"), kWholeBlock, start, "/p/Start.hlx" },
        { "above 1 MiB", stateBytes (full.replace ("<Parameters>", "<Parameters>" + juce::String::repeatedString (" ", 1024 * 1024))), kWholeBlock, start, "/p/Start.hlx" },
    };

    for (const auto& c : cases)
    {
        SetUp();
        // A case's size may be smaller than its bytes, or negative, to test how the processor
        // handles a size that does not match.
        processor->setStateInformation (c.bytes.getData(), c.size == kWholeBlock ? (int) c.bytes.getSize() : c.size);

        const auto result = values();
        for (const auto& id : kGlobals)
            EXPECT_EQ (result.at (id), c.expected.at (id)) << c.name << ": " << id;
        // Checks the path separately from the values, because some cases load one but not the
        // other.
        EXPECT_EQ (presets().getPresetPath(), c.expectedPath) << c.name;
    }
}

TEST_F (HostStateTest, NullDataChangesNothing)
{
    // A null pointer with a non-zero size must leave every global as it was at start.
    processor->setStateInformation (nullptr, 100);
    EXPECT_EQ (values(), start);
}

TEST_F (HostStateTest, LoadedTagAndUnnamedParametersSurviveTheNextSave)
{
    // A lower-case tag with one known parameter and one that no parameter has.
    const auto bytes = stateBytes (stateText ("<parameters>" + param (kParameter_GlobalBypass, "0.0") + param ("Nonsense", "5") + "</parameters>"));
    processor->setStateInformation (bytes.getData(), (int) bytes.getSize());

    const auto text = savedText();
    EXPECT_TRUE (text.contains ("<parameters>")) << text;
    EXPECT_TRUE (text.contains ("<PARAM id=\"Nonsense\" value=\"5\"/>")) << text;
    // The parameters the state did not name kept their values, and are saved with them.
    EXPECT_TRUE (text.contains (param (kParameter_GlobalMix, "0.300000011920929"))) << text;
    // The unnamed mix kept its start value and was saved as it stood.
    EXPECT_EQ (values().at (kParameter_GlobalMix), start.at (kParameter_GlobalMix));
}

} // namespace
