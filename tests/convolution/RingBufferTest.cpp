/*
 * Checks a float ring buffer: its capacity rounds up to a power of two, reads and copies return
 * the right samples when they cross the end of the storage, and a write head start and a reset
 * behave as expected. Each case builds its own buffer through Ring. Cases first move both indices
 * to a chosen start by writing and reading back the same number of samples, then check the indices
 * and fill level after each step.
 */
#include "engine/CRingBuffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Owns one buffer for a scope. Copying is deleted so DestroyInstance runs once per CreateInstance.
// The constructor cannot return the creation result, so it is kept for the test to check.
class Ring
{
public:
    explicit Ring(unsigned int minSize) { m_iResult = CRingBuffer<float>::CreateInstance(m_p, minSize); }
    ~Ring() { CRingBuffer<float>::DestroyInstance(m_p); }
    Ring(const Ring&) = delete;
    Ring& operator=(const Ring&) = delete;
    CRingBuffer<float>* operator->() const { return m_p; }
    CRingBuffer<float>* get() const { return m_p; }
    int GetResult() const { return m_iResult; }

private:
    CRingBuffer<float>* m_p = nullptr;
    int m_iResult = kQuorinNoError;
};

// Returns count floats first, first+1, ...; for example Ramp(3, 5) is 3, 4, 5, 6, 7.
std::vector<float> Ramp(int first, int count)
{
    std::vector<float> values(count);
    for (int i = 0; i < count; ++i)
        values[i] = static_cast<float>(first + i);
    return values;
}
} // namespace

TEST(RingBufferTest, CapacityIsTheNextPowerOfTwo)
{
    // Each pair is a requested size and the expected capacity: 0 and 1 both give 1, 17 gives 32,
    // and 48169 lies between 32768 and 65536, so it gives 65536.
    const std::pair<unsigned int, unsigned int> cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 4}, {16, 16}, {17, 32},
                                                           {65536, 65536}, {48169, 65536}};
    for (const auto& c : cases)
    {
        Ring ring(c.first);
        ASSERT_EQ(ring.GetResult(), kQuorinNoError);
        EXPECT_EQ(ring->GetSize(), c.second) << c.first;
        EXPECT_EQ(ring->GetFillLevel(), 0u);
    }

    // The pointer starts out non-null by pointing at its own address, so the check below shows
    // that a refused creation sets it to nullptr.
    CRingBuffer<float>* tooLarge = reinterpret_cast<CRingBuffer<float>*>(&tooLarge);
    EXPECT_EQ(CRingBuffer<float>::CreateInstance(tooLarge, 0x80000001u), kQuorinInvalidArgument);
    EXPECT_EQ(tooLarge, nullptr);
}

// Every row runs on a ring of 16 whose indices start at `start`; samples
// 1, 2, 3, ... are then written, so they cross the wrap point at 16.
TEST(RingBufferTest, TransfersAcrossTheWrapPoint)
{
    enum Operation
    {
        kRead,
        kCopyBeforeWrite,
        kCopyBeforeRead
    };
    struct Case
    {
        const char* name;
        unsigned int start;
        int written;
        int readFirst;  // samples read before the operation
        Operation operation;
        unsigned int n;
        unsigned int distance;
        std::vector<float> expected;
        unsigned int fillAfter;
    };
    // For the fourth row, samples 1 to 8 sit at indices 12 to 15 and 0 to 3, and the write index
    // is 4. A distance of 6 reaches back to index 14, which holds sample 3, so five samples give 3
    // to 7 and the fill level stays 8. In the sixth row, 16 samples written into 16 slots bring
    // the write index back to the read index, and the expected fill level is 0.
    const Case cases[] = {
        {"read across the wrap", 12, 8, 0, kRead, 8, 0, Ramp(1, 8), 0},
        {"read part, then the rest wraps", 10, 10, 3, kRead, 7, 0, Ramp(4, 7), 0},
        {"read up to the wrap exactly", 8, 8, 0, kRead, 8, 0, Ramp(1, 8), 0},
        {"copy before write, across", 12, 8, 0, kCopyBeforeWrite, 5, 6, Ramp(3, 5), 8},
        {"copy the newest samples", 12, 8, 0, kCopyBeforeWrite, 3, 3, Ramp(6, 3), 8},
        {"copy before write, all", 12, 16, 0, kCopyBeforeWrite, 16, 16, Ramp(1, 16), 0},
        {"copy before read, across", 12, 8, 3, kCopyBeforeRead, 4, 2, Ramp(2, 4), 5},
        {"copy at the read index", 12, 8, 3, kCopyBeforeRead, 5, 0, Ramp(4, 5), 5},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ring ring(16);
        ASSERT_EQ(ring->GetSize(), 16u);
        // Writing and reading start zeros moves both indices to start and leaves nothing in the
        // buffer, so the samples written next begin at that index.
        std::vector<float> skip(c.start, 0.0f);
        ring->Write(skip.data(), c.start);
        ring->Read(skip.data(), c.start);

        const std::vector<float> samples = Ramp(1, c.written);
        ring->Write(samples.data(), static_cast<unsigned int>(c.written));
        EXPECT_EQ(ring->GetWriteIndex(), (c.start + c.written) % 16);
        std::vector<float> discard(c.readFirst);
        ring->Read(discard.data(), static_cast<unsigned int>(c.readFirst));
        const unsigned int readIndex = ring->GetReadIndex();
        const unsigned int writeIndex = ring->GetWriteIndex();

        // Prefilled with -1 so that any element the operation leaves unwritten fails the
        // comparison.
        std::vector<float> out(c.n, -1.0f);
        switch (c.operation)
        {
        case kRead:
            ring->Read(out.data(), c.n);
            EXPECT_EQ(ring->GetReadIndex(), (readIndex + c.n) % 16);
            break;
        case kCopyBeforeWrite:
            ring->CopyBeforeWrite(out.data(), c.n, c.distance);
            EXPECT_EQ(ring->GetReadIndex(), readIndex);
            break;
        case kCopyBeforeRead:
            ring->CopyBeforeRead(out.data(), c.n, c.distance);
            EXPECT_EQ(ring->GetReadIndex(), readIndex);
            break;
        }
        EXPECT_EQ(ring->GetWriteIndex(), writeIndex);
        EXPECT_EQ(out, c.expected);
        EXPECT_EQ(ring->GetFillLevel(), c.fillAfter);
    }
}

TEST(RingBufferTest, HeadStartAndResetAcrossTheWrapPoint)
{
    Ring ring(16);
    std::vector<float> samples = Ramp(1, 14);
    ring->Write(samples.data(), 14);
    ring->Read(samples.data(), 14);

    // The head start spans indices 14, 15, 0, 1, 2 and reads what they hold.
    ring->SetWriteAhead(5);
    // Both indices were at 14, so a head start of 5 puts the write index at (14 + 5) % 16 = 3.
    // Indices 14 and 15 were never written and read as zeros; indices 0, 1 and 2 hold samples 1 to
    // 3.
    EXPECT_EQ(ring->GetWriteIndex(), 3u);
    EXPECT_EQ(ring->GetFillLevel(), 5u);
    std::vector<float> headStart(5);
    ring->Read(headStart.data(), 5);
    EXPECT_EQ(headStart, std::vector<float>({0.0f, 0.0f, 1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(ring->GetFillLevel(), 0u);

    // After a reset the head start is silence.
    ring->Reset();
    EXPECT_EQ(ring->GetReadIndex(), 0u);
    EXPECT_EQ(ring->GetWriteIndex(), 0u);
    ring->SetWriteAhead(15);
    std::vector<float> silence(15, -1.0f);
    ring->Read(silence.data(), 15);
    EXPECT_EQ(silence, std::vector<float>(15, 0.0f));
}
