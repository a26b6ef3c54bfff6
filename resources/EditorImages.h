#pragma once

#include <cstddef>

namespace nuvra
{

/** One embedded file, as it is: a PNG image or the editor's font. */
struct EditorResource
{
    const void* data = nullptr;
    size_t size = 0;

    bool isEmpty() const noexcept { return data == nullptr || size == 0; }
};

/** The IDs that have an image, in ascending order. */
struct EditorImageIds
{
    const int* first = nullptr;
    size_t count = 0;

    const int* begin() const noexcept { return first; }
    const int* end() const noexcept { return first + count; }
    size_t size() const noexcept { return count; }
};

/** The PNG file of an editor image, or an empty resource for an ID that has
    no image. */
EditorResource getEditorImage (int id) noexcept;

/** The 157 image IDs, in ascending order. */
EditorImageIds editorImageIds() noexcept;

/** The editor's OpenType font: Inter Display Light (SIL Open Font License
    1.1, see fonts/). */
EditorResource getEditorFont() noexcept;

} // namespace nuvra
