#include <gtest/gtest.h>

#include "app/inifile.h"
#include "support/tempdir.h"

namespace {

TEST(IniFile, ReadsWithoutRegardToCaseOrBlanks) {
    TTempDir dir;
    const std::string path = dir.File("q.ini");
    // Blanks inside the brackets, around the equals sign and at the line end have to go, while the
    // one inside "Ta Da" stays. [Other] holds the same key with the value 1, so reading 7 shows
    // that a lookup keeps to its section.
    WriteFile(path, "; comment\r\n[ macro ]\r\n  SEARCH delay =  7  \r\nSound Name= Ta Da \r\n"
                    "[Other]\r\nSearch Delay=1\r\n");
    const TIniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("Macro", "Search Delay", 4), 7);
    EXPECT_EQ(ini.ReadString("MACRO", "sound name", "x"), "Ta Da");
    EXPECT_EQ(ini.ReadString("Macro", "Missing", "fallback"), "fallback");
    EXPECT_EQ(ini.ReadString("Nowhere", "Search Delay", "d"), "d");
    // An absent file reads like an empty one: the constructor does not throw and the default comes
    // back.
    EXPECT_EQ(TIniFile(dir.File("absent.ini")).ReadString("Macro", "Search Delay", "d"), "d");
}

TEST(IniFile, ReadsValuesUpTo2047Characters) {
    TTempDir dir;
    const std::string path = dir.File("q.ini");
    // The value is 3000 characters long, and the reader hands back the first 2047 without
    // reporting an error.
    WriteFile(path, "[S]\nK=" + std::string(3000, 'x') + "\n");
    EXPECT_EQ(TIniFile(path).ReadString("S", "K", "").size(), 2047u);
}

TEST(IniFile, ParsesIntegersLikeTheSettingsFileStoresThem) {
    // Each case gives the text, whether it parses, and the number. "$" and "0x" both mean
    // hexadecimal, so "$10" is 16 and "0X1f" is 1*16+15 = 31. Decimal text must fit an int, so
    // 2147483648 fails, but hexadecimal may fill all 32 bits: "$FFFFFFFF" wraps to -1, while
    // 0x100000000 needs a 33rd bit and fails.
    const std::pair<std::string, std::pair<bool, int>> cases[] = {
        {"10", {true, 10}},
        {" -3 ", {true, -3}},
        {"0x0A", {true, 10}},
        {"0X1f", {true, 31}},
        {"$10", {true, 16}},
        {"0x", {false, 0}},
        {"$", {false, 0}},
        {"four", {false, 0}},
        {"4s", {false, 0}},
        {"", {false, 0}},
        {"2147483647", {true, 2147483647}},
        {"2147483648", {false, 0}},
        {"-2147483648", {true, -2147483647 - 1}},
        {"$FFFFFFFF", {true, -1}},
        {"0x100000000", {false, 0}},
    };
    for (const auto& [text, expected] : cases) {
        int value = 0;
        const bool ok = ParseIniInteger(text, value);
        EXPECT_EQ(ok, expected.first) << text;
        // The number is compared only after a success; what a failed parse leaves in it is not
        // part of the contract tested here.
        if (ok) {
            EXPECT_EQ(value, expected.second) << text;
        }
    }
}

TEST(IniFile, WritesInPlaceAddsAtSectionEndAndKeepsEveryOtherLine) {
    TTempDir dir;
    const std::string path = dir.File("q.ini");
    const std::string original = "; keep me\r\n"
                                 "[Main]\r\n"
                                 "Updates = no\r\n"
                                 "Update URL=https://updates.example/\r\n"
                                 "\r\n"
                                 "[Macro]\r\n"
                                 "Unknown Key=stays\r\n"
                                 "\r\n";
    WriteFile(path, original);
    TIniFile ini(path);
    ini.WriteString("main", "UPDATES", "yes");          // in place, where it stands
    ini.WriteString("Macro", "Search Delay", "4");      // end of its section, before the blank
    ini.WriteString("Spreadsheet", "Batch Size", "20"); // a new section at the end
    EXPECT_EQ(ReadFile(path), "; keep me\r\n"
                              "[Main]\r\n"
                              "UPDATES=yes\r\n"
                              "Update URL=https://updates.example/\r\n"
                              "\r\n"
                              "[Macro]\r\n"
                              "Unknown Key=stays\r\n"
                              "Search Delay=4\r\n"
                              "\r\n"
                              "[Spreadsheet]\r\n"
                              "Batch Size=20\r\n");
}

TEST(IniFile, ANewFileGetsSectionsInTheOrderWritten) {
    TTempDir dir;
    const std::string path = dir.File("q.ini");
    TIniFile ini(path);
    ini.WriteString("Main", "Updates", "yes");
    ini.WriteString("Macro", "Play Sound", "no");
    ini.WriteString("Main", "User Agreement", "accepted");
    EXPECT_EQ(ReadFile(path),
              "[Main]\r\nUpdates=yes\r\nUser Agreement=accepted\r\n[Macro]\r\nPlay Sound=no\r\n");
}

TEST(IniFile, KeepsTheLineEndsOfAFileWithoutCarriageReturnsOrFinalLineEnd) {
    TTempDir dir;
    const std::string path = dir.File("q.ini");
    WriteFile(path, "[A]\nx=1");
    TIniFile ini(path);
    ini.WriteString("A", "y", "2");
    EXPECT_EQ(ReadFile(path), "[A]\nx=1\ny=2\n");
}

TEST(IniFile, ARefusedWriteRaisesAndLeavesNoTemporaryFile) {
    TTempDir dir;
    const std::string path = dir.File("no-such-folder/q.ini");
    TIniFile ini(path);
    try {
        ini.WriteString("Main", "Updates", "yes");
        FAIL() << "expected a refusal";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + path);
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path));
}

TEST(IniFile, TheReplacedFileKeepsItsPermissions) {
    TTempDir dir;
    const std::string path = dir.File("q.ini");
    WriteFile(path, "[A]\r\n");
    std::filesystem::permissions(path, std::filesystem::perms(0600));
    TIniFile(path).WriteString("A", "k", "v");
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0600));
}

} // namespace
