#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "core/inifile.h"
#include "core/settings.h"
#if !defined(_WIN32)
#include "support/replacements.h" // inotify
#endif
#include "support/tempdir.h"

namespace {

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
    EXPECT_TRUE(s.TypeUserNames);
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

    WriteFile(path, "[Main]\r\nUser Agreement=accepted\r\n");
    EXPECT_TRUE(LoadFrom(path).AgreementAccepted);
}

TEST(Settings, HandSetValuesAreBroughtIntoTheirRange) {
    const struct {
        const char* section;
        const char* line;
        int TSettings::*number;
        std::string TSettings::*name;
        int numberRead;
        const char* nameRead;
    } cases[] = {
        {"Macro", "Search Delay=0", &TSettings::SearchDelay, nullptr, 1, ""},
        {"Macro", "Search Delay=-5", &TSettings::SearchDelay, nullptr, 1, ""},
        {"Macro", "Search Delay=11", &TSettings::SearchDelay, nullptr, 10, ""},
        {"Macro", "Search Delay=$FFFFFFFF", &TSettings::SearchDelay, nullptr, 1, ""},
        {"Macro", "Search Delay=7", &TSettings::SearchDelay, nullptr, 7, ""},
        {"Spreadsheet", "Batch Size=150", &TSettings::BatchSize, nullptr, 100, ""},
        {"Spreadsheet", "Batch Size=0", &TSettings::BatchSize, nullptr, 1, ""},
        {"Spreadsheet", "Batch Size=2147483647", &TSettings::BatchSize, nullptr, 100, ""},
        {"Spreadsheet", "Batch Size=15", &TSettings::BatchSize, nullptr, 15, ""},
        {"Import", "Poll Interval=0", &TSettings::PollInterval, nullptr, 1, ""},
        {"Import", "Poll Interval=60", &TSettings::PollInterval, nullptr, 10, ""},
        {"Macro", "Sound Name=Bell", nullptr, &TSettings::MacroSoundName, 0, "Alert (long)"},
        {"Macro", "Sound Name=ta da", nullptr, &TSettings::MacroSoundName, 0, "Alert (long)"},
        {"Macro", "Sound Name=Ding", nullptr, &TSettings::MacroSoundName, 0, "Ding"},
        {"Spreadsheet", "Sound Name=", nullptr, &TSettings::SpreadsheetSoundName, 0,
         "Alert (long)"},
        {"Import", "Sound Name=Alert (LONG)", nullptr, &TSettings::ImportSoundName, 0,
         "Alert (short)"},
        {"Import", "Sound Name=Alert (long)", nullptr, &TSettings::ImportSoundName, 0,
         "Alert (long)"},
    };
    TTempDir dir;
    const std::string path = dir.File("q.ini");
    for (const auto& c : cases) {
        WriteFile(path, std::string("[") + c.section + "]\r\n" + c.line + "\r\n");
        const TSettings s = LoadFrom(path);
        if (c.number)
            EXPECT_EQ(s.*c.number, c.numberRead) << c.line;
        else
            EXPECT_EQ(s.*c.name, c.nameRead) << c.line;
    }
}

// Counts replacements with inotify, and expects POSIX reasons.
#if !defined(_WIN32)
TEST(Settings, SavingReplacesTheFileOnceAndOnlyWhenItCouldBeRead) {
    TTempDir dir;
    const std::string path = dir.File("q.ini");
    WriteFile(path, "[Main]\r\nUpdates=no\r\n");
    TIniFile ini(path);
    TSettings s;
    s.SearchDelay = 9;
    TReplacementCounter replacements(dir.Path.string(), "q.ini");
    ASSERT_TRUE(replacements.Watching());
    SaveSettings(s, ini);
    EXPECT_EQ(replacements.Count(), 1);
    EXPECT_NE(ReadFile(path).find("Search Delay=9\r\n"), std::string::npos);
    EXPECT_NE(ReadFile(path).find("Poll Interval=1\r\n"), std::string::npos);

    const std::string folder = dir.File("folder.ini");
    std::filesystem::create_directory(folder);
    TIniFile unreadable(folder);
    EXPECT_THROW(SaveSettings(s, unreadable), std::runtime_error);
    EXPECT_THROW(SaveAgreementAccepted(unreadable), std::runtime_error);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(SettingsReadErrorText(unreadable),
              "Unable to read the settings file " + folder +
                  ": Is a directory. The default settings are used, and the file is not "
                  "changed while it cannot be read");
}
#endif

TEST(Settings, AcceptingTheAgreementUpdatesItsKeyInPlace) {
    TTempDir dir;
    const std::string path = dir.File("q.ini");
    WriteFile(path, "[Main]\r\nUser Agreement=no\r\nUpdate URL=https://u.example/\r\n"
                    "[Macro]\r\nSearch Delay=3\r\n");
    TIniFile ini(path);
    SaveAgreementAccepted(ini);
    EXPECT_EQ(ReadFile(path), "[Main]\r\nUser Agreement=accepted\r\nUpdate URL=https://u.example/"
                              "\r\n[Macro]\r\nSearch Delay=3\r\n");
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
    EXPECT_EQ(ReadFile(path), "[Main]\r\n"
                              "User Agreement=accepted\r\n"
                              "Updates=yes\r\n"
                              "[Macro]\r\n"
                              "Search Delay=7\r\n"
                              "Play Sound=yes\r\n"
                              "Sound Name=Ta Da\r\n"
                              "Log Names=yes\r\n"
                              "Old Viewer=no\r\n"
                              "Type User Names=yes\r\n"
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
    EXPECT_EQ(IniFileNameFor("/opt/q.d/quillane"), "/opt/q.d/quillane.ini");
    EXPECT_EQ(IniFileNameFor("C:\\Tools\\Quillane.exe"), "C:\\Tools\\Quillane.ini");
}

} // namespace

namespace {

TEST(SettingsTable, EachSettingHasOneRowAndOneKey) {
    // A member left out of the table, or listed twice, would keep its
    // constructor's garbage or be read and written twice.
    const TSettings d;
    std::set<std::pair<std::string, std::string>> keys;
    for (size_t i = 0; i < SettingsTableSize; ++i) {
        const TSettingField& f = SettingsTable[i];
        SCOPED_TRACE(std::string(f.Section) + "/" + f.Key);
        EXPECT_TRUE(keys.insert({f.Section, f.Key}).second) << "key listed twice";
        EXPECT_EQ((f.Flag != nullptr) + (f.Number != nullptr) + (f.Text != nullptr), 1);
        if (f.Kind == TSettingKind::Number) {
            EXPECT_LE(f.Min, f.DefaultNumber);
            EXPECT_LE(f.DefaultNumber, f.Max);
        }
    }
    EXPECT_EQ(keys.size(), 18u);
    EXPECT_EQ(SettingFor(&TSettings::BatchSize).Key, std::string("Batch Size"));
    EXPECT_EQ(SettingFor(&TSettings::ImportSoundName).DefaultText, d.ImportSoundName);
    EXPECT_EQ(SettingFor(&TSettings::AgreementAccepted).Kind, TSettingKind::Agreement);
}

} // namespace
