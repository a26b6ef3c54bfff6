/*
 * Builds preset XML text and writes it to disk for preset-loading tests.
 */
#pragma once

#include <juce_core/juce_core.h>

namespace halcyra::test
{

/** A preset document of this product with the given parameter elements. */
inline juce::String presetText (const juce::String& parameterElements,
                                const juce::String& rootAttributes = "product=\"Nuvra\" version=\"1.0.1\"",
                                const juce::String& rootTag = "Halcyra")
{
    // With no parameter elements the Parameters element is left out entirely, giving an empty root
    // element.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + rootTag + " " + rootAttributes + ">"
           + (parameterElements.isEmpty() ? juce::String() : "<Parameters>" + parameterElements + "</Parameters>")
           + "</" + rootTag + ">\n";
}

inline juce::String paramElement (const juce::String& id, const juce::String& value)
{
    return "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>";
}

inline void writeFile (const juce::File& file, const juce::String& text)
{
    // The parent folder is created first so the file can be written into a folder that does not
    // yet exist.
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text, false, false, nullptr);
}

} // namespace halcyra::test
