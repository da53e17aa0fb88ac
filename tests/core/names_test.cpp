#include <gtest/gtest.h>

#include "core/names.h"

namespace {

struct SplitCase {
    std::string text;
    std::string separator;
    std::vector<std::string> items;
};

TEST(SplitNames, CutsAtTheSeparatorAndTrimsEachItem) {
    const SplitCase cases[] = {
        {"a, b", ",", {"a", "b"}},
        {"a,,b", ",", {"a", "", "b"}},
        {"a, b,", ",", {"a", "b", ""}},
        {", a", ",", {"", "a"}},
        {"  a  ", ",", {"a"}},
        {"", ",", {}},
        {"   ", ",", {}},
        {"\r\n\t", ",", {}},
        {"Ava Sample, Ben Example", ",", {"Ava Sample", "Ben Example"}},
        {"  Ava  Sample  ", ",", {"Ava  Sample"}},
        {"Ava\tSample", ",", {"Ava\tSample"}},
        {"a::b::", "::", {"a", "b", ""}},
        {"UPDATE | 2.2 | http://x/y |  | note\r\n",
         "|",
         {"UPDATE", "2.2", "http://x/y", "", "note"}},
        // Bytes above 127 are text, not blanks.
        {"\xC3\xA9t\xC3\xA9 Name", ",", {"\xC3\xA9t\xC3\xA9 Name"}},
    };
    for (const SplitCase& c : cases) {
        std::vector<std::string> list;
        SplitNames(list, c.text, c.separator);
        EXPECT_EQ(list, c.items) << "text: '" << c.text << "'";
    }
}

TEST(SplitNames, KeepsWhatTheListAlreadyHeld) {
    std::vector<std::string> list{"first"};
    SplitNames(list, "x,y", ",");
    EXPECT_EQ(list, (std::vector<std::string>{"first", "x", "y"}));
}

TEST(SplitNames, RefusesAnEmptySeparator) {
    std::vector<std::string> list;
    EXPECT_THROW(SplitNames(list, "a", ""), std::invalid_argument);
}

TEST(IsAvatarName, NeedsAnInnerSpaceAfterTrimmingAndNoCharacterNoNameHolds) {
    const std::pair<std::string, bool> cases[] = {
        {"Ava Sample", true},
        {"  Ava  Sample  ", true},
        {"Ava", false},
        {" Ava ", false},
        {"", false},
        {"Ava\tSample", false},
        {"A B C", true},
        {"\tAva Sample\r\n", true},
        // A control character inside, even beside a space, is no name.
        {"Ava Sam\rple", false},
        {"Ava\t Sample", false},
        {"Ava \x1b[2JSample", false},
        {std::string("Ava Sam\0ple", 11), false},
        {"Ava Sample\x7f", false},
        {"Ava \x1fSample", false},
        {"Ava S\xc3\xa9"
         "ample",
         true}, // UTF-8 is not a control character
        // What is left of a chat line's prefix, an address, a name cut wrong.
        {"[12:34] Ann Lee", false},
        {"Tarnwick: Ann Lee", false},
        {"ann@example.com Lee", false},
        {"Ann Lee/Bob", false},
        {"Smith, John", false},
    };
    for (const auto& [item, expected] : cases)
        EXPECT_EQ(IsAvatarName(item), expected) << "item: '" << item << "'";
}

TEST(WithoutChatPrefix, DropsATimeStampAndSpeakerOnly) {
    const std::pair<std::string, std::string> cases[] = {
        {"[12:34] Tarnwick: Ann Lee, Bob Ray", "Ann Lee, Bob Ray"},
        {"[2026/12/01 12:34] Tarnwick: Ann Lee", "Ann Lee"},
        {"  [12:34:56]  Ann Lee: Bob Ray", "Bob Ray"}, // a speaker of two words
        {"[12:34] Tarnwick:  Ann Lee", " Ann Lee"},    // trimmed when cut into items
        {"Ann Lee, Bob Ray", "Ann Lee, Bob Ray"},
        // Not a chat prefix: left for the name rule, which refuses it.
        {"[12:34] Ann Lee", "[12:34] Ann Lee"},
        {"[note] Tarnwick: Ann Lee", "[note] Tarnwick: Ann Lee"},
        {"[] Tarnwick: Ann Lee", "[] Tarnwick: Ann Lee"},
        {"[12:34]: Ann Lee", "[12:34]: Ann Lee"},
        {"Tarnwick: Ann Lee", "Tarnwick: Ann Lee"},
        {"[12:34 Tarnwick: Ann Lee", "[12:34 Tarnwick: Ann Lee"},
        {"", ""},
    };
    for (const auto& [line, expected] : cases)
        EXPECT_EQ(WithoutChatPrefix(line), expected) << "line: '" << line << "'";
}

TEST(UserNameForm, IsTheLowerCaseUserNameOrTheNameAsItStands) {
    const std::pair<std::string, std::string> cases[] = {
        {"Ann Lee", "ann.lee"},                  // legacy first and last name
        {"bobsmith123 Resident", "bobsmith123"}, // newer account
        {"BobSmith123 resident", "bobsmith123"},
        {"ann.lee", "ann.lee"}, // a user name already: no space, so no avatar name either
        {"ann lee", "ann.lee"},
        {"Resident Evil", "resident.evil"},
        // Not a user name's form: typed as it stands.
        {"Ann Marie Lee", "Ann Marie Lee"},
        {"Ann Lee Resident", "Ann Lee Resident"},
        {"Ann  Lee", "Ann  Lee"},
        {"Ann-Marie Lee", "Ann-Marie Lee"},
        {"Zo\xc3\xab Lee", "Zo\xc3\xab Lee"},
        {"Ann_Lee Fan", "Ann_Lee Fan"},
        {"", ""},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(UserNameForm(name), expected) << "name: '" << name << "'";
}

TEST(Trim, RemovesControlCharactersAndBlanksAtBothEnds) {
    EXPECT_EQ(Trim("\x01\x1f a b \x7f"), "a b \x7f"); // 127 is above 32
    EXPECT_EQ(Trim(std::string("\0x\0", 3)), "x");
}

} // namespace
