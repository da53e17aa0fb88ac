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

// Reads every setting; missing keys and unreadable values give the defaults.
void LoadSettings(TSettings& settings, const TIniFile& ini);
// Writes every setting in the file's fixed order. Throws on the first refused key.
void SaveSettings(const TSettings& settings, TIniFile& ini);

const char* BoolToText(bool flag, const char* trueText, const char* falseText);
