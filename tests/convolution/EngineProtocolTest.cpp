/*
 * Pins the numbers behind the engine's result codes and parameter ids. A renumbered name fails
 * here before any caller that compares against the raw value does.
 */
#include "engine/quorinIf.h"

#include <gtest/gtest.h>

// Callers of the engine and its kit compare against these numbers, so a name
// must never change its value; everywhere else the names stand for them.
TEST(EngineProtocolTest, ResultCodesKeepTheirNumbers)
{
    EXPECT_EQ(kQuorinNoError, 0);
    EXPECT_EQ(kQuorinOutOfMemory, 1000001);
    EXPECT_EQ(kQuorinNotReady, 5000002);
    EXPECT_EQ(kQuorinInvalidArgument, 5000003);
    EXPECT_EQ(kQuorinInvalidSampleRate, 5000004);
    EXPECT_EQ(kQuorinInvalidChannelCount, 5000005);
}

// Each parameter name sits beside the number it must keep, so a failure prints the pair. The
// listed ids fall in 1 to 11 and 101 to 115.
TEST(EngineProtocolTest, ParameterIdsKeepTheirNumbers)
{
    struct Case
    {
        int id;
        int number;
    };
    const Case cases[] = {
        {kQuorinLatencySec, 1},
        {kQuorinIRLengthSec, 2},
        {kQuorinProcessedLengthSec, 3},
        {kQuorinRT60, 4},
        {kQuorinProcessedLength, 5},
        {kQuorinERStretch, 6},
        {kQuorinERPitch, 7},
        {kQuorinLRStretch, 8},
        {kQuorinLRPitch, 9},
        {kQuorinProcessedLengthAlt, 10},
        {kQuorinNumIRChannels, 11},
        {kQuorinSplit, 101},
        {kQuorinMix, 102},
        {kQuorinPreDelayMs, 103},
        {kQuorinNormalize, 104},
        {kQuorinReverse, 105},
        {kQuorinThresholdDb, 106},
        {kQuorinDryOnly, 107},
        {kQuorinBlockSize, 108},
        {kQuorinProcessingRate, 109},
        {kQuorinMonoInput, 110},
        {kQuorinCrossfadeSec, 111},
        {kQuorinReserved0, 112},
        {kQuorinReserved1, 113},
        {kQuorinReserved2, 114},
        {kQuorinReserved3, 115},
    };
    // EXPECT rather than ASSERT, so one wrong id does not hide the rest of the table.
    for (const Case& c : cases)
        EXPECT_EQ(c.id, c.number);
}
