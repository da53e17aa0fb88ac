// The virtual-key codes the keystroke module sends are Windows' own: checked
// against <windows.h>, the one place they are defined, rather than a copy.
#include <windows.h>

#include <gtest/gtest.h>

#include "macro/virtualkeys.h"

namespace {

TEST(VirtualKeys, AreTheCodesWindowsDefines) {
    const struct {
        const char* Name;
        uint16_t Ours;
        int Windows;
    } keys[] = {
        {"Back", vkBack, VK_BACK},
        {"Tab", vkTab, VK_TAB},
        {"Return", vkReturn, VK_RETURN},
        {"Shift", vkShift, VK_SHIFT},
        {"Control", vkControl, VK_CONTROL},
        {"Menu", vkMenu, VK_MENU},
        {"Capital", vkCapital, VK_CAPITAL},
        {"Space", vkSpace, VK_SPACE},
        {"Snapshot", vkSnapshot, VK_SNAPSHOT},
        {"LWin", vkLWin, VK_LWIN},
        {"Apps", vkApps, VK_APPS},
        {"NumLock", vkNumLock, VK_NUMLOCK},
        {"Oem1", vkOem1, VK_OEM_1},
        {"OemPlus", vkOemPlus, VK_OEM_PLUS},
        {"OemComma", vkOemComma, VK_OEM_COMMA},
        {"OemMinus", vkOemMinus, VK_OEM_MINUS},
        {"OemPeriod", vkOemPeriod, VK_OEM_PERIOD},
        {"Oem2", vkOem2, VK_OEM_2},
        {"Oem3", vkOem3, VK_OEM_3},
        {"Oem4", vkOem4, VK_OEM_4},
        {"Oem5", vkOem5, VK_OEM_5},
        {"Oem6", vkOem6, VK_OEM_6},
        {"Oem7", vkOem7, VK_OEM_7},
    };
    for (const auto& key : keys)
        EXPECT_EQ(key.Ours, key.Windows) << key.Name;
}

} // namespace
