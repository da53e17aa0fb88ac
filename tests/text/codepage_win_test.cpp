// Code pages through WideCharToMultiByte: best-fit replacements, one byte per
// UTF-16 unit in single-byte code pages, and the ANSI code page for 0.
#include <windows.h>

#include <gtest/gtest.h>

#include "text/codepage.h"

namespace {

std::string Convert(int codePage, const std::u16string& text) {
    std::string out = "<";
    CreateCodePageConverter(codePage)->AppendUtf16(out, text.data(), text.size());
    return out.substr(1);
}

TEST(WinCodePage, SingleByteCodePagesGiveOneBytePerUnit) {
    struct TCase {
        int CodePage;
        std::u16string Text;
        std::string Expected;
    };
    const TCase cases[] = {
        {1252, u"Caf\u00e9 \u20ac", "Caf\xE9 \x80"},
        {1252, u"\u65e5\u672c", "??"},                    // no equivalent at all
        {1252, u"\U0001F600", "??"},                      // a surrogate pair: two units
        {1252, u"a\U0001F600\u00e9", "a??\xE9"},          // the rest around it converts
        {1252, std::u16string(1, char16_t(0xD800)), "?"}, // a lone surrogate
        {1251, u"\u041f\u0440\u0438", "\xCF\xF0\xE8"},
        {1251, u"\u00e9", "e"}, // a close equivalent
        {437, u"\u00c7\u00fc", "\x80\x81"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.CodePage);
        const std::string out = Convert(c.CodePage, c.Text);
        EXPECT_EQ(c.Expected, out);
        EXPECT_EQ(c.Text.size(), out.size());
        EXPECT_FALSE(CreateCodePageConverter(c.CodePage)->TargetIsUtf8());
    }
}

TEST(WinCodePage, ZeroIsTheAnsiCodePage) {
    const std::u16string text = u"Gr\u00fc\u00dfe \u0416";
    EXPECT_EQ(Convert(0, text), Convert(static_cast<int>(GetACP()), text));
    EXPECT_EQ(CreateCodePageConverter(0)->TargetIsUtf8(), GetACP() == CP_UTF8);
}

TEST(WinCodePage, Utf8AndMultiByteCodePages) {
    auto utf8 = CreateCodePageConverter(65001);
    EXPECT_TRUE(utf8->TargetIsUtf8());
    EXPECT_EQ("Caf\xC3\xA9 \xF0\x9F\x98\x80", Convert(65001, u"Caf\u00e9 \U0001F600"));
    EXPECT_EQ("a\xEF\xBF\xBD"
              "b",
              Convert(65001, std::u16string{u'a', char16_t(0xDC00), u'b'}));
    EXPECT_EQ("\x93\xFA\x96\x7B", Convert(932, u"\u65e5\u672c"));
    EXPECT_EQ("\xC4\xE3", Convert(936, u"\u4f60"));
    EXPECT_THROW(CreateCodePageConverter(12345), ECodePageError);
}

} // namespace
