// The Windows virtual-key codes the keystroke module sends. Every key sink
// takes these codes, whatever the platform; the X11 sink maps them to keysyms.
// Lower-case names, so they never collide with <windows.h>'s VK_ macros.
#pragma once

#include <cstdint>

constexpr uint16_t vkBack = 8;
constexpr uint16_t vkTab = 9;
constexpr uint16_t vkReturn = 13;
constexpr uint16_t vkShift = 16;
constexpr uint16_t vkControl = 17;
constexpr uint16_t vkMenu = 18; // Alt
constexpr uint16_t vkCapital = 20;
constexpr uint16_t vkSpace = 32;
constexpr uint16_t vkSnapshot = 44; // Print Screen
constexpr uint16_t vkLWin = 91;
constexpr uint16_t vkApps = 93; // context menu
constexpr uint16_t vkNumLock = 144;
// Digits are 48 to 57 ('0'..'9'), letters 65 to 90 ('A'..'Z').
// The keys that carry punctuation on a United States keyboard:
constexpr uint16_t vkOem1 = 186;      // ; :
constexpr uint16_t vkOemPlus = 187;   // = +
constexpr uint16_t vkOemComma = 188;  // , <
constexpr uint16_t vkOemMinus = 189;  // - _
constexpr uint16_t vkOemPeriod = 190; // . >
constexpr uint16_t vkOem2 = 191;      // / ?
constexpr uint16_t vkOem3 = 192;      // ` ~
constexpr uint16_t vkOem4 = 219;      // [ {
constexpr uint16_t vkOem5 = 220;      // \ |
constexpr uint16_t vkOem6 = 221;      // ] }
constexpr uint16_t vkOem7 = 222;      // ' "
