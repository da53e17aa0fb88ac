#include "core/optionsmap.h"

#include <gtest/gtest.h>

namespace {

const char* const BatchEntries[] = {"1",  "5",  "10", "20", "30", "40",
                                    "50", "60", "70", "80", "90", "100"};

TEST(OptionsMap, BatchSizeChoosesTheEntryAtOrBelow) {
    const struct {
        int value;
        const char* shown;
    } cases[] = {
        {1, "1"},   {2, "5"},   {4, "5"},    {5, "5"},    {7, "5"},
        {9, "5"},   {10, "10"}, {15, "10"},  {19, "10"},  {20, "20"},
        {29, "20"}, {55, "50"}, {90, "90"},  {99, "90"},  {100, "100"},
        {0, "20"},  {-3, "20"}, {101, "20"}, {150, "20"}, {2147483647, "20"},
    };
    for (const auto& c : cases) {
        const int index = BatchSizeEntryIndex(c.value);
        ASSERT_GE(index, 0) << c.value;
        ASSERT_LT(index, 12) << c.value;
        EXPECT_STREQ(BatchEntries[index], c.shown) << c.value;
    }
}

TEST(OptionsMap, BatchSizeReadsTheTextAsAWholeNumberInRange) {
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"1", 1},   {"5", 5}, {"100", 100}, {"37", 37}, {"0", 20},  {"101", 20},
        {"-5", 20}, {"", 20}, {"ten", 20},  {"5x", 20}, {" 5", 20}, {"99999999999999999999", 20},
        {"+", 20},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BatchSizeFromText(c.text), c.value) << '"' << c.text << '"';
    for (const char* entry : BatchEntries)
        EXPECT_EQ(std::to_string(BatchSizeFromText(entry)), entry) << "every entry reads as itself";
}

TEST(OptionsMap, SoundNamesMatchExactlyOrFallBack) {
    const struct {
        const char* name;
        const char* fallback;
        int index;
    } cases[] = {
        {"Alert (short)", "Alert (long)", 0},
        {"Alert (long)", "Alert (short)", 1},
        {"Ding", "Alert (long)", 2},
        {"Ta Da", "Alert (short)", 3},
        {"ding", "Alert (long)", 1},
        {"Ta Da ", "Alert (short)", 0},
        {"", "Alert (long)", 1},
        {"Bell", "Alert (short)", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SoundEntryIndex(c.name, c.fallback), c.index) << '"' << c.name << '"';
}

TEST(OptionsMap, DelayAndPollPositions) {
    const struct {
        int seconds;
        int delayIndex, pollIndex, pollMs;
    } cases[] = {
        {1, 0, 0, 1000},   {4, 3, 3, 4000},   {10, 9, 9, 10000}, {0, -1, 0, 1000},
        {11, -1, 0, 1000}, {-2, -1, 0, 1000}, {60, -1, 0, 1000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SearchDelayEntryIndex(c.seconds), c.delayIndex) << c.seconds;
        EXPECT_EQ(PollIntervalEntryIndex(c.seconds), c.pollIndex) << c.seconds;
        EXPECT_EQ(ClipboardPollMilliseconds(c.seconds), c.pollMs) << c.seconds;
    }
    EXPECT_EQ(SecondsFromEntryIndex(-1), 0);
    EXPECT_EQ(SecondsFromEntryIndex(0), 1);
    EXPECT_EQ(SecondsFromEntryIndex(9), 10);
}

} // namespace
