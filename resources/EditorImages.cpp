/*
 * Maps editor image IDs to PNG data linked into the binary between a begin symbol and an end
 * symbol. EditorImageList.h is expanded three times under different definitions of
 * HALCYRA_EDITOR_IMAGE: to declare the symbols, to build the table of IDs with byte ranges, and to
 * build the bare ID array. Because all three come from one list, they stay in step.
 */
#include "EditorImages.h"

// The symbols come from the generated assembler file; they are hidden, so
// they never leave the plug-in binary.
#define HALCYRA_EMBEDDED_SYMBOLS(name)                                                   \
    extern "C" __attribute__ ((visibility ("hidden"))) const unsigned char name##_begin[]; \
    extern "C" __attribute__ ((visibility ("hidden"))) const unsigned char name##_end[];

#define HALCYRA_EDITOR_IMAGE(id, tag) HALCYRA_EMBEDDED_SYMBOLS (halcyra_editor_image_##tag)
#include "EditorImageList.h"
#undef HALCYRA_EDITOR_IMAGE

HALCYRA_EMBEDDED_SYMBOLS (halcyra_editor_font)

namespace nuvra
{

namespace
{

struct Entry
{
    int id;
    const unsigned char* begin;
    const unsigned char* end;
};

const Entry entries[] = {
#define HALCYRA_EDITOR_IMAGE(id, tag) { id, halcyra_editor_image_##tag##_begin, halcyra_editor_image_##tag##_end },
#include "EditorImageList.h"
#undef HALCYRA_EDITOR_IMAGE
};

const int ids[] = {
#define HALCYRA_EDITOR_IMAGE(id, tag) id,
#include "EditorImageList.h"
#undef HALCYRA_EDITOR_IMAGE
};

EditorResource resourceOf (const unsigned char* begin, const unsigned char* end) noexcept
{
    return { begin, static_cast<size_t> (end - begin) };
}

} // namespace

// A linear scan of the table; an ID missing from the list yields the default, empty resource.
EditorResource getEditorImage (int id) noexcept
{
    for (const auto& entry : entries)
        if (entry.id == id)
            return resourceOf (entry.begin, entry.end);

    return {};
}

EditorImageIds editorImageIds() noexcept
{
    // The count is taken from the array's own size, so it follows the list with no separate
    // constant.
    return { ids, sizeof (ids) / sizeof (ids[0]) };
}

EditorResource getEditorFont() noexcept
{
    return resourceOf (halcyra_editor_font_begin, halcyra_editor_font_end);
}

} // namespace nuvra
