#pragma once

#include <cstddef>

namespace halcyra
{

/** Makes the pages of a range present and private to this process, ready to
    be written without a fault, and leaves their contents as they are. A
    prepare calls it on what the audio thread writes later: a page it never
    touched would fault at its first use, and so would a page still shared
    with a child from a fork made since it was written (copy on write: the
    framework runs helper programs when it first meets the desktop, which
    the image manager asks for once the modules exist). Safe while other
    threads read or write the range. Never call it on the audio thread: it
    is a system call. */
void prefaultForWriting (const void* data, std::size_t size) noexcept;

/** The same for the whole of one object. */
template <typename Object>
void prefaultForWriting (const Object& object) noexcept
{
    prefaultForWriting (&object, sizeof (Object));
}

} // namespace halcyra
