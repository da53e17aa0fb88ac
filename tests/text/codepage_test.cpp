#include "text/codepage.h"

#include <gtest/gtest.h>

namespace {

std::string Convert(int codePage, const std::u16string& text) {
    std::string out;
    CreateCodePageConverter(codePage)->AppendUtf16(out, text.data(), text.size());
    return out;
}

TEST(CodePage, SingleByteCodePagesGiveOneBytePerUnit) {
    struct TCase {
        int CodePage;
        std::u16string Text;
        std::string Expected;
    };
    const TCase cases[] = {
        {1252, u"Caf\u00e9 \u20ac", "Caf\xE9 \x80"},
        {1252, u"\u65e5\u672c", "??"},                    // not in the code page
        {1252, u"\U0001F600", "??"},                      // a surrogate pair: two units
        {1252, std::u16string(1, char16_t(0xD800)), "?"}, // a lone surrogate
        {1251, u"\u041f\u0440\u0438", "\xCF\xF0\xE8"},
        {1251, u"\u00e9", "?"},
        {28591, u"\u00ff\u0100", "\xFF?"},
        {437, u"\u00c7\u00fc", "\x80\x81"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.CodePage);
        EXPECT_EQ(c.Expected, Convert(c.CodePage, c.Text));
        EXPECT_EQ(c.Text.size(), Convert(c.CodePage, c.Text).size());
        EXPECT_FALSE(CreateCodePageConverter(c.CodePage)->TargetIsUtf8());
    }
}

TEST(CodePage, SystemCodePageIsUtf8) {
    for (int codePage : {0, 65001}) {
        auto converter = CreateCodePageConverter(codePage);
        EXPECT_TRUE(converter->TargetIsUtf8());
        EXPECT_EQ("Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
                  Convert(codePage, u"Caf\u00e9 \u20ac \U0001F600"));
        // Lone surrogates become U+FFFD, so the result stays valid UTF-8.
        EXPECT_EQ("a\xEF\xBF\xBD"
                  "b",
                  Convert(codePage, std::u16string{u'a', char16_t(0xDC00), u'b'}));
    }
}

TEST(CodePage, MultiByteCodePagesConvertWholeCharacters) {
    EXPECT_EQ("\x93\xFA\x96\x7B", Convert(932, u"\u65e5\u672c"));
    EXPECT_EQ("A?B", Convert(932, u"A\U0001F600B"));
    EXPECT_EQ("\xC4\xE3", Convert(936, u"\u4f60"));
}

TEST(CodePage, UnknownCodePageFails) {
    EXPECT_THROW(CreateCodePageConverter(12345), ECodePageError);
}

} // namespace
