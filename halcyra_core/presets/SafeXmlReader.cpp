/*
 * Parses preset and state XML only after cheap checks have passed. By stat, a file must be regular
 * and no larger than kMaxBytes. It is then read with a cap that catches growth since the stat. Its
 * text must also pass a declaration search and a structural walk before juce::XmlDocument sees it.
 * Any failed step returns null.
 */
#include "SafeXmlReader.h"

#include <sys/stat.h>

namespace halcyra
{

namespace
{
    bool isSmallRegularFile (const juce::File& file)
    {
        struct stat info;
        // stat follows symbolic links, so a link to a small regular file passes. A missing file
        // fails here.
        if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
            return false;

        return S_ISREG (info.st_mode) && info.st_size <= SafeXmlReader::kMaxBytes;
    }

    /** Reads at most limit + 1 bytes, so an over-long file is noticed without
        reading it whole (it may have grown since it was checked). */
    bool readCapped (const juce::File& file, juce::int64 limit, juce::MemoryBlock& data)
    {
        juce::FileInputStream stream (file);
        if (! stream.openedOk())
            return false;

        // With a limit of 1048576, a file that has grown to 2 MB yields 1048577 bytes. That
        // exceeds the limit, so the read is refused.
        stream.readIntoMemoryBlock (data, static_cast<ssize_t> (limit + 1));
        return static_cast<juce::int64> (data.getSize()) <= limit;
    }

    bool declaresDocumentTypeOrEntity (const juce::String& text)
    {
        // The match is case-insensitive and anywhere in the text, including comments and attribute
        // values, so such text is refused as well.
        return text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY");
    }
} // namespace

std::unique_ptr<juce::XmlElement> SafeXmlReader::parseFile (const juce::File& file)
{
    if (! isSmallRegularFile (file))
        return nullptr;

    juce::MemoryBlock data;
    if (! readCapped (file, kMaxBytes, data))
        return nullptr;

    return parseText (data.toString());
}

std::unique_ptr<juce::XmlElement> SafeXmlReader::parseText (const juce::String& text)
{
    // Checked again here because host states reach parseText directly, without parseFile.
    if (static_cast<juce::int64> (text.getNumBytesAsUTF8()) > kMaxBytes)
        return nullptr;

    if (declaresDocumentTypeOrEntity (text) || ! structureIsSound (text, kMaxDepth))
        return nullptr;

    // Parsed from a string, the document has no input source: nothing
    // outside the text can be reached.
    juce::XmlDocument document (text);
    // Null when the text does not parse.
    auto root = document.getDocumentElement();

    return root;
}

bool SafeXmlReader::structureIsSound (const juce::String& text, int maxDepth)
{
    auto p = text.getCharPointer();
    int depth = 0;

    // Steps past the terminator; false when the text ends first.
    auto skipPast = [&p] (const char* terminator) {
        const auto found = p.indexOf (juce::CharPointer_ASCII (terminator));
        if (found < 0)
            return false;
        p += found + static_cast<int> (std::strlen (terminator));
        return true;
    };

    while (! p.isEmpty())
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }

        // Markup inside comments and CDATA never counts toward depth. If one is unterminated, the
        // text is refused.
        if (juce::CharacterFunctions::compareUpTo (p, juce::CharPointer_ASCII ("<!--"), 4) == 0)
        {
            if (! skipPast ("-->"))
                return false;
            continue;
        }

        if (juce::CharacterFunctions::compareUpTo (p, juce::CharPointer_ASCII ("<![CDATA["), 9) == 0)
        {
            if (! skipPast ("]]>"))
                return false;
            continue;
        }

        ++p; // past '<'
        const auto kind = *p;

        // Processing instructions end at "?>". Other "<!" declarations end at their first ">".
        if (kind == '?' || kind == '!')
        {
            if (! skipPast (kind == '?' ? "?>" : ">"))
                return false;
            continue;
        }

        const bool closing = kind == '/';

        // Walk to the end of the tag, stepping over quoted attribute values.
        juce::juce_wchar previous = 0;
        // Quoted values may hold ">" without ending the tag. previous keeps the last character
        // before ">", so a self-closing tag can be told apart.
        while (! p.isEmpty() && *p != '>')
        {
            const auto c = *p;
            if (c == '"' || c == '\'')
            {
                ++p;
                while (! p.isEmpty() && *p != c)
                    ++p;
                if (p.isEmpty())
                    return false;
            }
            previous = c;
            ++p;
        }

        if (p.isEmpty())
            return false;

        ++p; // past '>'

        // Tracing "<a><b/></a>": <a> raises depth to 1, <b/> leaves it unchanged, and </a> returns
        // it to 0.
        if (closing)
        {
            if (--depth < 0)
                return false;
        }
        else if (previous != '/' && ++depth > maxDepth)
        {
            return false;
        }
    }

    // Tracing "<a>": the walk ends at depth 1, so the text is refused.
    return depth == 0;
}

} // namespace halcyra
