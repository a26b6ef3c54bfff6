// Releasing the pages of data that was just read must never change what the
// data reads: only read-only file data may leave, and it comes back from the
// file.

#include "EmbeddedImpulses.h"
#include "common/ResidentPages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace halcyra
{
namespace
{

constexpr size_t kBytes = size_t (1) << 18;

// Writable data of the binary, written before the test: private copies of
// the file's pages, which the file no longer holds.
char writableStatic[kBytes] = { 1 };

struct Region
{
    const char* name;
    std::function<std::pair<const void*, size_t>()> make;
};

std::vector<unsigned char>& heapBlock()
{
    static std::vector<unsigned char> block (kBytes);
    return block;
}

} // namespace

TEST (ResidentPages, ReleasingNeverChangesWhatTheDataReads)
{
    const Region regions[] = {
        { "a block on the heap", [] {
             auto& block = heapBlock();
             for (size_t i = 0; i < block.size(); ++i)
                 block[i] = static_cast<unsigned char> (i * 7 + 1);
             return std::pair<const void*, size_t> (block.data(), block.size());
         } },
        { "writable data of the binary", [] {
             for (size_t i = 0; i < kBytes; ++i)
                 writableStatic[i] = static_cast<char> (i * 13 + 5);
             return std::pair<const void*, size_t> (writableStatic, kBytes);
         } },
        { "an embedded impulse file", [] {
             const auto file = getEmbeddedImpulse (kLastEmbeddedImpulseMode);
             return std::pair<const void*, size_t> (file.data, file.size);
         } },
    };

    for (const auto& region : regions)
    {
        SCOPED_TRACE (region.name);
        const auto [data, size] = region.make();
        ASSERT_NE (data, nullptr);
        const std::vector<char> before (static_cast<const char*> (data), static_cast<const char*> (data) + size);

        releaseResidentPages (data, size);

        EXPECT_EQ (std::memcmp (before.data(), data, size), 0);
    }

    // Nothing to release: no range, or less than a page.
    releaseResidentPages (nullptr, kBytes);
    releaseResidentPages (writableStatic + 1, 100);
}

} // namespace halcyra
