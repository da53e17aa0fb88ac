// The user settings and how they map to the settings file.
#pragma once

#include <string>

class TIniFile;

struct TSettings {
    int SearchDelay = 4; // seconds
    bool MacroPlaySound = true;
    std::string MacroSoundName = "Alert (long)";
    bool LogNames = true;
    bool OldViewer = false;
    bool SpreadsheetAutoClose = false;
    bool SpreadsheetPlaySound = false;
    std::string SpreadsheetSoundName = "Alert (long)";
    int BatchSize = 20; // names
    bool ImportAutoPaste = true;
    bool ImportPlaySound = true;
    std::string ImportSoundName = "Alert (short)";
    int PollInterval = 1; // seconds
    bool CheckForUpdates = true;
    bool AgreementAccepted = false;
    // Not written by SaveSettings: an address only an administrator sets by hand.
    std::string UpdateUrl;
};

// The settings file: the executable's path with its extension replaced by ".ini".
std::string IniFileNameFor(const std::string& executablePath);

// Reads every setting; missing keys and unreadable values give the defaults,
// and values outside what the program offers are brought into its range.
void LoadSettings(TSettings& settings, const TIniFile& ini);
// Brings hand-edited values into the ranges the options dialog offers: the
// numbers to their nearest bound (batch size 1 to 100, search delay and poll
// interval 1 to 10 seconds), an unknown sound name to the sound that plays
// for it anyway.
void BringIntoRange(TSettings& settings);
// Writes every setting in the file's fixed order, then replaces the file
// once. Throws when the file cannot be replaced; it is then left as it was.
void SaveSettings(const TSettings& settings, TIniFile& ini);
// Records an accepted agreement in the file at once, the same way.
void SaveAgreementAccepted(TIniFile& ini);

// What the user is told when the settings file exists but cannot be read.
std::string SettingsReadErrorText(const TIniFile& ini);

const char* BoolToText(bool flag, const char* trueText, const char* falseText);
