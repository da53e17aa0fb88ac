// The Win32 clipboard: Unicode on the clipboard, ANSI text in the program.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/platform_win.h"
#include "text/pathtext.h"

namespace {

// Puts UTF-16 text on the clipboard as another program would.
void PutUnicode(const std::wstring& text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    auto* target = static_cast<wchar_t*>(GlobalLock(block));
    text.copy(target, text.size());
    target[text.size()] = L'\0';
    GlobalUnlock(block);
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
}

std::wstring ReadUnicode() {
    std::wstring text;
    if (!OpenClipboard(nullptr))
        return L"(cannot open)";
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        text = static_cast<const wchar_t*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

TEST(Win32Clipboard, TextGoesOnAsUnicodeAndComesBack) {
    auto clipboard = CreateWin32Clipboard();
    const std::string names = "Ava Sample, Ben Example\r\nCaf\xE9 Owner";
    clipboard->SetText(names);
    EXPECT_EQ(clipboard->GetText(), names);
    // Another program sees the characters, not the ANSI bytes.
    EXPECT_EQ(ReadUnicode(), AnsiToWide(names));
    ASSERT_EQ(GetACP(), 1252u) << "the cases below assume the Western code page";
    EXPECT_EQ(ReadUnicode(), L"Ava Sample, Ben Example\r\nCaf\u00e9 Owner");

    clipboard->SetText("");
    EXPECT_EQ(clipboard->GetText(), "");
}

TEST(Win32Clipboard, OtherProgramsTextComesInTheAnsiCodePage) {
    auto clipboard = CreateWin32Clipboard();
    PutUnicode(L"Gr\u00fc\u00dfe \u65e5");
    EXPECT_EQ(clipboard->GetText(), "Gr\xFC\xDF"
                                    "e ?");

    // No text on the clipboard reads as the empty text.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_EQ(clipboard->GetText(), "");
}

} // namespace
