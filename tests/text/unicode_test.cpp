#include "text/unicode.h"

#include <gtest/gtest.h>

namespace {

TEST(Unicode, StrictUtf8) {
    const struct {
        const char* Bytes;
        bool Valid;
    } cases[] = {
        {"plain", true},
        {"Ren\xC3\xA9"
         "e",
         true},
        {"\xE2\x82\xAC", true},      // the euro sign
        {"\xF0\x9F\x98\x80", true},  // past the basic plane
        {"\xF4\x8F\xBF\xBF", true},  // U+10FFFF, the last
        {"\xC0\x80", false},         // overlong NUL
        {"\xC1\xBF", false},         // overlong
        {"\xE0\x9F\xBF", false},     // overlong three bytes
        {"\xF0\x8F\xBF\xBF", false}, // overlong four bytes
        {"\xED\xA0\x80", false},     // a surrogate
        {"\xF4\x90\x80\x80", false}, // past U+10FFFF
        {"\xC3", false},             // cut short at the end
        {"\xE2\x82", false},         // cut short at the end
        {"\xE2\x28\xA1", false},     // a bad continuation byte
        {"\xA0", false},             // a lone continuation byte (Windows-1252 NBSP)
        {"\xF5\x80\x80\x80", false}, // a lead byte that is never used
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Bytes);
        EXPECT_EQ(IsValidUtf8(c.Bytes), c.Valid);
    }
}

TEST(Unicode, Utf8AndUtf16RoundTrip) {
    const std::string utf8 = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    std::u16string wide;
    Utf8ToUtf16(utf8, wide);
    EXPECT_EQ(wide, u"a\u00e9\u20ac\U0001F600");
    std::string back;
    AppendUtf16AsUtf8(back, wide.data(), wide.size());
    EXPECT_EQ(back, utf8);
}

TEST(Unicode, LoneSurrogatesBecomeTheReplacementCharacter) {
    const std::u16string units = {0xD83D, u'x', 0xDE00, 0xD83D};
    std::string out;
    AppendUtf16AsUtf8(out, units.data(), units.size());
    EXPECT_EQ(out, "\xEF\xBF\xBDx\xEF\xBF\xBD\xEF\xBF\xBD");
}

} // namespace
