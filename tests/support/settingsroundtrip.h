#pragma once
// A round trip of every saved setting through an Options dialog, for the
// dialog's logic and for each front end's window alike.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "core/settings.h"

// Each setting the file keeps (but the agreement, which the dialog never
// shows) with a value other than its default that the dialog offers: a
// setting the dialog forgot comes back as its default. `offered` counts them.
inline TSettings SettingsOffTheirDefaults(size_t& offered) {
    TSettings chosen;
    offered = 0;
    for (size_t i = 0; i < SettingsTableSize; ++i) {
        const TSettingField& f = SettingsTable[i];
        if (!f.Saved || f.Kind == TSettingKind::Agreement)
            continue;
        ++offered;
        switch (f.Kind) {
        case TSettingKind::Flag:
            chosen.*f.Flag = f.DefaultNumber == 0;
            break;
        case TSettingKind::Number:
            EXPECT_NE(f.Max, f.DefaultNumber) << f.Key;
            chosen.*f.Number = f.Max; // every list offers its largest value
            break;
        case TSettingKind::Sound:
            chosen.*f.Text = std::string(f.DefaultText) == "Ta Da" ? "Ding" : "Ta Da";
            break;
        default:
            ADD_FAILURE() << "a saved setting of a kind the dialog cannot show: " << f.Key;
        }
    }
    return chosen;
}

// Every setting of `read` as in `chosen`, each failure named by its entry.
inline void ExpectSameSettings(const TSettings& read, const TSettings& chosen) {
    for (size_t i = 0; i < SettingsTableSize; ++i) {
        const TSettingField& f = SettingsTable[i];
        SCOPED_TRACE(std::string(f.Section) + "/" + f.Key);
        if (f.Flag)
            EXPECT_EQ(read.*f.Flag, chosen.*f.Flag);
        else if (f.Number)
            EXPECT_EQ(read.*f.Number, chosen.*f.Number);
        else
            EXPECT_EQ(read.*f.Text, chosen.*f.Text);
    }
}
