#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace halcyra
{

/** The one way preset files, the initial preset and host states are parsed.

    Presets and states come from outside (shared preset folders, projects from
    other machines), so the reader only ever parses in-memory text: nothing
    external is loaded. It refuses what no preset or state ever contains and
    what could exhaust memory or the stack:
      - anything but a regular file (FIFOs and devices would block or never end);
      - more than kMaxBytes;
      - a document type or entity declaration;
      - element nesting deeper than kMaxDepth;
      - a text that ends before every tag, comment and element is closed
        (the framework's parser would accept "<a><b/></a" as complete).
    A refused document reads as one that does not parse: the result is null.
*/
class SafeXmlReader
{
public:
    static constexpr juce::int64 kMaxBytes = 1024 * 1024;
    static constexpr int kMaxDepth = 32;

    static std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file);
    static std::unique_ptr<juce::XmlElement> parseText (const juce::String& text);

    /** True when every tag, comment and CDATA section of the text is
        terminated, every element opened is closed, and the nesting stays
        within maxDepth. Markup inside comments, CDATA, processing
        instructions and quoted attribute values does not count. */
    static bool structureIsSound (const juce::String& text, int maxDepth);
};

} // namespace halcyra
