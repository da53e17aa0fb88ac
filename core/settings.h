// The user settings and how they map to the settings file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

class TIniFile;

// Names per batch when nothing else is set, and what a batch size of 0 or
// less means.
constexpr int DefaultBatchSize = 20;

// Every member starts at its default from SettingsTable.
struct TSettings {
    TSettings();
    int SearchDelay; // seconds
    bool MacroPlaySound;
    std::string MacroSoundName;
    bool LogNames;
    bool OldViewer;
    // Paste user names ("ann.lee"), which the chooser matches exactly.
    bool TypeUserNames;
    bool SpreadsheetAutoClose;
    bool SpreadsheetPlaySound;
    std::string SpreadsheetSoundName;
    int BatchSize; // names
    bool ImportAutoPaste;
    bool ImportPlaySound;
    std::string ImportSoundName;
    int PollInterval; // seconds
    bool CheckForUpdates;
    bool AgreementAccepted;
    // Not written by SaveSettings: an address only an administrator sets by hand.
    std::string UpdateUrl;
    // The folder of the transactions file last chosen, where the open dialog
    // starts. Written when a file is chosen (SaveSpreadsheetFolder), not by
    // SaveSettings, which keeps what the file holds.
    std::string SpreadsheetFolder;
};

enum class TSettingKind {
    Flag,      // "yes" or "no"; any other text reads as no
    Number,    // an integer, brought into [Min, Max]
    Sound,     // a sound's display name; an unknown one becomes the default
    Text,      // any text
    Agreement, // "accepted" once the user agreed; never written as anything else
};

// One setting: where it lives in the file, what it holds, its default and its
// range. Exactly the member pointer of its kind is set.
struct TSettingField {
    const char* Section;
    const char* Key;
    TSettingKind Kind;
    bool TSettings::*Flag;
    int TSettings::*Number;
    std::string TSettings::*Text;
    int DefaultNumber; // a Flag's default is DefaultNumber != 0
    const char* DefaultText;
    int Min, Max;
    bool Saved; // written by SaveSettings
};

// Every setting once, in the order SaveSettings writes them.
extern const TSettingField SettingsTable[];
extern const size_t SettingsTableSize;
// The row of a member, e.g. SettingFor(&TSettings::BatchSize).
[[nodiscard]] const TSettingField& SettingFor(int TSettings::*member);
[[nodiscard]] const TSettingField& SettingFor(bool TSettings::*member);
[[nodiscard]] const TSettingField& SettingFor(std::string TSettings::*member);

// The settings file: the executable's path with its extension replaced by ".ini".
[[nodiscard]] std::string IniFileNameFor(const std::string& executablePath);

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
// Records the folder of the transactions file last chosen at once, the same way.
void SaveSpreadsheetFolder(TIniFile& ini, const std::string& folder);

// What the user is told when the settings file exists but cannot be read.
[[nodiscard]] std::optional<std::string> SettingsReadErrorText(const TIniFile& ini);

[[nodiscard]] const char* BoolToText(bool flag, const char* trueText, const char* falseText);
