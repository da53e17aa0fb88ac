#include <gtest/gtest.h>

#include "core/sounds.h"

namespace {

TEST(GetSoundResourceName, MapsTheFourNamesExactlyAndEverythingElseToTheDefault) {
    const std::pair<const char*, const char*> cases[] = {
        {"Alert (short)", "alert_short"},
        {"Alert (long)", "alert_long"},
        {"Ding", "ding"},
        {"Ta Da", "tada"},
        {"ding", "default"},
        {"Ding ", "default"},
        {"", "default"},
        {"Fanfare", "default"},
    };
    for (const auto& [display, resource] : cases)
        EXPECT_EQ(GetSoundResourceName(display, "default"), resource) << display;
    EXPECT_EQ(GetSoundResourceName("Ding", "alert_long"), "ding");
    EXPECT_EQ(GetSoundResourceName("ta da", "alert_short"), "alert_short");
}

} // namespace
