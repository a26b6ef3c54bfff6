/*
 * Checks SafeXmlReader through three entry points. structureIsSound is a depth-and-closure scan
 * over raw text that must skip markup inside quoted values, comments, CDATA, declarations and
 * processing instructions. parseText must return null for text over the depth or size caps, for
 * document type declarations even in lower case, for entity declarations, for plain text and for
 * truncated XML. parseFile must read only small regular files. Each table-driven test streams the
 * case name into its failure message, and the file tests work in a fresh temporary folder that
 * TearDown deletes with everything in it.
 */
#include "presets/SafeXmlReader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using halcyra::SafeXmlReader;

namespace
{

// Opens depth a tags, then closes as many, so nested (3) gives <a><a><a></a></a></a>, which is
// three deep with every element closed.
juce::String nested (int depth)
{
    return juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth);
}

TEST (SafeXmlReader, StructureScanCountsOnlyRealElementsAndWantsThemClosed)
{
    struct Case
    {
        const char* name;
        juce::String text;
        // maxDepth is the deepest nesting the scan may accept; within is the result
        // structureIsSound must return.
        int maxDepth;
        bool within;
    };

    // The quoted slash leaves <a> open, so <b> reaches depth 2 and fails a limit of 1. The
    // cut-short cases fail even at a limit of 5, so closure is judged apart from depth.
    const Case cases[] = {
        { "flat", "<a/><b x=\"1\"/>", 1, true },
        { "at the limit", nested (3), 3, true },
        { "one deeper", nested (4), 3, false },
        { "self-closing does not nest", "<a><b/><b/><b/></a>", 1, true },
        { "self-closing inside", "<a><b/></a>", 2, true },
        { "markup in a double-quoted value", "<a x=\"<b><c><d>\"></a>", 1, true },
        { "markup in a single-quoted value", "<a x='<b><c>' y=\"/\"></a>", 1, true },
        { "slash in a value is no self-close", "<a x=\"/\"><b></b></a>", 1, false },
        { "markup in a comment", "<a><!-- <b><c><d> --></a>", 1, true },
        { "markup in CDATA", "<a><![CDATA[<b><c><d>]]></a>", 1, true },
        { "declaration and instruction", "<?xml version=\"1.0\"?><?pi <x><y>?><a/>", 1, true },
        { "closing tags lower the depth", "<a><b></b><b></b></a>", 2, true },
        { "unclosed element", "<a><b/>", 5, false },
        { "cut inside a closing tag", "<a><b/></a", 5, false },
        { "cut inside a value", "<a x=\"1", 5, false },
        { "unterminated comment", "<a/><!-- x", 5, false },
        { "more closing than opening", "<a></a></b>", 5, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (SafeXmlReader::structureIsSound (c.text, c.maxDepth), c.within) << c.name;
}

TEST (SafeXmlReader, RefusesWhatNoPresetContains)
{
    const juce::String header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // The attribute value alone holds kMaxBytes characters, so with the header and tags the text
    // is past the cap.
    const juce::String overlong = header + "<a x=\"" + juce::String::repeatedString ("y", (int) SafeXmlReader::kMaxBytes) + "\"/>";

    struct Case
    {
        const char* name;
        juce::String text;
        bool parses;
    };
    // nested (kMaxDepth) must parse and one level more must not, so the depth cap is inclusive.
    const Case cases[] = {
        { "ordinary", header + "<Halcyra product=\"Nuvra\"><Parameters/></Halcyra>", true },
        { "deep but allowed", nested (SafeXmlReader::kMaxDepth), true },
        { "too deep", nested (SafeXmlReader::kMaxDepth + 1), false },
        { "60000 levels", nested (60000), false },
        { "external document type", header + "<!DOCTYPE Halcyra SYSTEM \"/dev/zero\"><Halcyra/>", false },
        { "document type in lower case", header + "<!doctype Halcyra><Halcyra/>", false },
        { "internal entity", header + "<!ENTITY e \"x\"><Halcyra a=\"&e;\"/>", false },
        { "above the size cap", overlong, false },
        { "not XML", "just text", false },
        { "cut short", header + "<Halcyra><Parameters>", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (SafeXmlReader::parseText (c.text) != nullptr, c.parses) << c.name;
}

class SafeXmlReaderFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        // createTempFile yields an unused path; making it a directory gives each test a folder of
        // its own.
        folder = juce::File::createTempFile ("xml");
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File folder;
};

TEST_F (SafeXmlReaderFiles, ReadsOnlySmallRegularFiles)
{
    const auto good = folder.getChildFile ("good.hlx");
    ASSERT_TRUE (good.replaceWithText ("<Halcyra product=\"Nuvra\"/>"));
    auto root = SafeXmlReader::parseFile (good);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "Halcyra");

    const auto big = folder.getChildFile ("big.hlx");
    // kMaxBytes spaces plus the two tags put the file just past the cap.
    ASSERT_TRUE (big.replaceWithText ("<Halcyra>" + juce::String::repeatedString (" ", (int) SafeXmlReader::kMaxBytes) + "</Halcyra>"));
    EXPECT_EQ (SafeXmlReader::parseFile (big), nullptr);

    // A FIFO would block the reader forever; it is refused without opening it.
    const auto fifo = folder.getChildFile ("fifo.hlx");
    // mkfifo must succeed, or the check below would only see a missing file.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ (SafeXmlReader::parseFile (fifo), nullptr);

    // A directory and a path that does not exist must both give null.
    EXPECT_EQ (SafeXmlReader::parseFile (folder), nullptr);
    EXPECT_EQ (SafeXmlReader::parseFile (folder.getChildFile ("missing.hlx")), nullptr);
}

} // namespace
