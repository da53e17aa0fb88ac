#include <gtest/gtest.h>

#include "app/inifile.h"
#include "app/settings.h"
#include "support/tempdir.h"

namespace {

// Opens the file anew on each call, so a test can rewrite the same path and load again without
// seeing values from the earlier text.
TSettings LoadFrom(const std::string& path) {
    TSettings s;
    s.SearchDelay = -99; // prove every field is read
    LoadSettings(s, TIniFile(path));
    return s;
}

TEST(Settings, DefaultsWithoutAFile) {
    TTempDir dir;
    const TSettings s = LoadFrom(dir.File("absent.ini"));
    EXPECT_EQ(s.SearchDelay, 4);
    EXPECT_TRUE(s.MacroPlaySound);
    EXPECT_EQ(s.MacroSoundName, "Alert (long)");
    EXPECT_TRUE(s.LogNames);
    EXPECT_FALSE(s.OldViewer);
    EXPECT_FALSE(s.SpreadsheetAutoClose);
    EXPECT_FALSE(s.SpreadsheetPlaySound);
    EXPECT_EQ(s.SpreadsheetSoundName, "Alert (long)");
    EXPECT_EQ(s.BatchSize, 20);
    EXPECT_TRUE(s.ImportAutoPaste);
    EXPECT_TRUE(s.ImportPlaySound);
    EXPECT_EQ(s.ImportSoundName, "Alert (short)");
    EXPECT_EQ(s.PollInterval, 1);
    EXPECT_TRUE(s.CheckForUpdates);
    EXPECT_FALSE(s.AgreementAccepted);
    EXPECT_EQ(s.UpdateUrl, "");
}

TEST(Settings, ValueFormsOnReading) {
    TTempDir dir;
    const std::string path = dir.File("q.ini");
    WriteFile(path, "[Macro]\r\nPlay Sound=Yes\r\nSearch Delay=0x0A\r\nOld Viewer=yes\r\n"
                    "Log Names=no\r\n[Spreadsheet]\r\nBatch Size=twenty\r\n"
                    "[Import]\r\nPoll Interval=$3\r\nSound Name=  Ding  \r\n"
                    "[Main]\r\nUser Agreement=yes\r\nUpdates=YES\r\n");
    const TSettings s = LoadFrom(path);
    EXPECT_FALSE(s.MacroPlaySound) << "booleans are case-sensitive";
    EXPECT_EQ(s.SearchDelay, 10);
    EXPECT_TRUE(s.OldViewer);
    EXPECT_FALSE(s.LogNames);
    EXPECT_EQ(s.BatchSize, 20);
    EXPECT_EQ(s.PollInterval, 3);
    EXPECT_EQ(s.ImportSoundName, "Ding");
    EXPECT_FALSE(s.AgreementAccepted) << "only \"accepted\" accepts";
    EXPECT_FALSE(s.CheckForUpdates);

    WriteFile(path, "[Main]\r\nUser Agreement=accepted\r\n[Macro]\r\nSearch Delay=-2\r\n");
    const TSettings t = LoadFrom(path);
    EXPECT_TRUE(t.AgreementAccepted);
    EXPECT_EQ(t.SearchDelay, -2) << "values are not range-tested";
}

TEST(Settings, ANewFileHoldsEveryKeyInTheFixedOrder) {
    TTempDir dir;
    const std::string path = dir.File("q.ini");
    TSettings s;
    s.AgreementAccepted = true;
    s.SearchDelay = 7;
    s.MacroSoundName = "Ta Da";
    TIniFile ini(path);
    SaveSettings(s, ini);
    // Fifteen of the sixteen settings appear. Update URL is the one left out, since saving does
    // not write it.
    EXPECT_EQ(ReadFile(path), "[Main]\r\n"
                              "User Agreement=accepted\r\n"
                              "Updates=yes\r\n"
                              "[Macro]\r\n"
                              "Search Delay=7\r\n"
                              "Play Sound=yes\r\n"
                              "Sound Name=Ta Da\r\n"
                              "Log Names=yes\r\n"
                              "Old Viewer=no\r\n"
                              "[Spreadsheet]\r\n"
                              "Auto Close=no\r\n"
                              "Play Sound=no\r\n"
                              "Sound Name=Alert (long)\r\n"
                              "Batch Size=20\r\n"
                              "[Import]\r\n"
                              "Auto Paste=yes\r\n"
                              "Play Sound=yes\r\n"
                              "Sound Name=Alert (short)\r\n"
                              "Poll Interval=1\r\n");
    const TSettings back = LoadFrom(path);
    EXPECT_EQ(back.SearchDelay, 7);
    EXPECT_EQ(back.MacroSoundName, "Ta Da");
    EXPECT_TRUE(back.AgreementAccepted);
}

TEST(Settings, SavingNeverWritesOrRemovesTheAgreementWhenNotAccepted) {
    TTempDir dir;
    const std::string path = dir.File("q.ini");
    TSettings s;
    {
        TIniFile ini(path);
        SaveSettings(s, ini);
    }
    EXPECT_EQ(ReadFile(path).find("User Agreement"), std::string::npos);

    // The file now says accepted while s says not accepted. Saving must leave the line alone, so a
    // default TSettings cannot take back an acceptance.
    WriteFile(path, "[Main]\r\nUser Agreement=accepted\r\nUpdate URL=https://u.example/\r\n");
    TIniFile ini(path);
    SaveSettings(s, ini); // s.AgreementAccepted is false
    const std::string text = ReadFile(path);
    EXPECT_NE(text.find("User Agreement=accepted\r\n"), std::string::npos);
    EXPECT_NE(text.find("Update URL=https://u.example/\r\n"), std::string::npos);
}

TEST(Settings, IniFileNameReplacesTheExtension) {
    EXPECT_EQ(IniFileNameFor("/opt/q/Quillane.exe"), "/opt/q/Quillane.ini");
    EXPECT_EQ(IniFileNameFor("/opt/q/quillane"), "/opt/q/quillane.ini");
    // The dot in the folder name does not start an extension. Cutting at the last dot of the whole
    // path would give /opt/q.ini.
    EXPECT_EQ(IniFileNameFor("/opt/q.d/quillane"), "/opt/q.d/quillane.ini");
    EXPECT_EQ(IniFileNameFor("C:\\Tools\\Quillane.exe"), "C:\\Tools\\Quillane.ini");
}

} // namespace
