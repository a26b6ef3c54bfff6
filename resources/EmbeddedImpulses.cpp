/*
 * Finds the impulse file for each convolution mode among byte ranges linked into the binary.
 * EmbeddedImpulseList.h is expanded twice, once to declare each file's begin and end symbols and
 * once to build the table of mode, file name and range. A compile-time check holds the table to
 * one entry per mode, in order.
 */
#include "EmbeddedImpulses.h"

// The symbols come from the generated assembler file; they are hidden, so
// they never leave the plug-in binary.
#define HALCYRA_EMBEDDED_IMPULSE(mode, tag, fileName)                                                \
    extern "C" __attribute__ ((visibility ("hidden"))) const unsigned char halcyra_impulse_##tag##_begin[]; \
    extern "C" __attribute__ ((visibility ("hidden"))) const unsigned char halcyra_impulse_##tag##_end[];
#include "EmbeddedImpulseList.h"
#undef HALCYRA_EMBEDDED_IMPULSE

namespace halcyra
{

namespace
{

struct Entry
{
    int mode;
    const char* fileName;
    const unsigned char* begin;
    const unsigned char* end;
};

constexpr Entry entries[] = {
#define HALCYRA_EMBEDDED_IMPULSE(mode, tag, fileName) \
    { mode, fileName, halcyra_impulse_##tag##_begin, halcyra_impulse_##tag##_end },
#include "EmbeddedImpulseList.h"
#undef HALCYRA_EMBEDDED_IMPULSE
};

constexpr bool listsEachModeOnceInOrder()
{
    // Expects the modes to read 2, 3, …, 22 and then finish with expected at 23, the last mode
    // plus one. A gap, a repeat or an extra entry fails the check, and so does a list that stops
    // early.
    int expected = kFirstEmbeddedImpulseMode;

    for (const auto& entry : entries)
        if (entry.mode != expected++)
            return false;

    return expected == kLastEmbeddedImpulseMode + 1;
}

static_assert (listsEachModeOnceInOrder(),
               "resources/CMakeLists.txt lists one file for each mode from kFirstEmbeddedImpulseMode "
               "to kLastEmbeddedImpulseMode, in order");

} // namespace

EmbeddedImpulse getEmbeddedImpulse (int mode) noexcept
{
    for (const auto& entry : entries)
        if (entry.mode == mode)
            return { entry.begin, static_cast<size_t> (entry.end - entry.begin), entry.fileName };

    return {};
}

// Modes without a file, such as 0 and 1, get an empty entry, so the index always equals the mode.
std::vector<EmbeddedImpulse> getEmbeddedImpulsesByMode (int numModes)
{
    std::vector<EmbeddedImpulse> table;

    for (int mode = 0; mode < numModes; ++mode)
        table.push_back (getEmbeddedImpulse (mode));

    return table;
}

} // namespace halcyra
