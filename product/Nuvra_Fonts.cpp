#include "Nuvra_Fonts.h"

#include "EditorImages.h"

namespace nuvra
{

namespace
{

/** Holds the typeface made from the embedded font. It is built on first use,
    never while the host loads the plug-in: making a typeface from memory
    makes JUCE scan every system font folder, which must not happen on the
    host's loading thread before JUCE is even initialised. JUCE's shutdown
    deletes it, so it never outlives the framework. */
class EditorTypeface : private juce::DeletedAtShutdown
{
public:
    EditorTypeface()
    {
        const auto font = getEditorFont();

        if (! font.isEmpty())
            typeface = juce::Typeface::createSystemTypefaceFor (font.data, font.size);
    }

    ~EditorTypeface() override { clearSingletonInstance(); }

    juce::Font makeFont() const
    {
        // A font that FreeType could not read has no name.
        if (typeface == nullptr || typeface->getName().isEmpty())
            return juce::Font (juce::Font::getDefaultSansSerifFontName(), 14.0f, juce::Font::plain);

        return juce::Font (typeface);
    }

    JUCE_DECLARE_SINGLETON (EditorTypeface, false)

private:
    juce::Typeface::Ptr typeface;

    JUCE_DECLARE_NON_COPYABLE (EditorTypeface)
};

} // namespace

JUCE_IMPLEMENT_SINGLETON (EditorTypeface)

juce::Font Nuvra_DefaultTypeface()
{
    return EditorTypeface::getInstance()->makeFont();
}

juce::Font Nuvra_GetFont (float height)
{
    auto font = Nuvra_DefaultTypeface();
    font.setHeight (height);
    font.setStyleFlags (juce::Font::plain);
    return font;
}

} // namespace nuvra
