#include "core/settings.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <type_traits>

#include "core/inifile.h"
#include "core/sounds.h"

namespace {

constexpr int MaxBatchSize = 100;   // a run types at most 100 names
constexpr int MaxSearchDelay = 10;  // seconds, the longest the options offer
constexpr int MaxPollInterval = 10; // seconds, likewise
constexpr int MinSeconds = 1;       // the viewer needs at least a second to search

using S = TSettings;
using K = TSettingKind;

// This builder and the two below set exactly one of the three member pointers and leave the others
// null. The constructor and FindSetting rely on that. A flag's default is kept as a number, 1 for
// true.
constexpr TSettingField Flag(const char* section, const char* key, bool S::*member,
                             bool defaultValue) {
    return {section, key, K::Flag, member, nullptr, nullptr, defaultValue, "", 0, 0, true};
}
constexpr TSettingField Number(const char* section, const char* key, int S::*member,
                               int defaultValue, int min, int max) {
    return {section, key, K::Number, nullptr, member, nullptr, defaultValue, "", min, max, true};
}
// The kind decides what happens after loading: a Sound value must be in the catalogue, a Text
// value is taken as it stands. With `saved` false the row is still loaded but SaveSettings passes
// over it.
constexpr TSettingField Text(const char* section, const char* key, K kind, std::string S::*member,
                             const char* defaultValue, bool saved) {
    return {section, key, kind, nullptr, nullptr, member, 0, defaultValue, 0, 0, saved};
}

// The match is exact, letter case included, so a name typed differently in the file gives the
// fallback.
std::string KnownSoundOr(const std::string& name, const char* fallback) {
    for (const TSoundEntry& known : SoundCatalogue)
        if (name == known.DisplayName)
            return name;
    return fallback;
}

// Serves the three SettingFor overloads. `if constexpr` keeps only the comparison that fits
// Member, as pointers to members of different types cannot be compared. The null pointers in other
// rows never equal a real member.
template <typename Member> const TSettingField& FindSetting(Member TSettings::*member) {
    for (size_t i = 0; i < SettingsTableSize; ++i) {
        const TSettingField& field = SettingsTable[i];
        if constexpr (std::is_same_v<Member, bool>) {
            if (field.Flag == member)
                return field;
        } else if constexpr (std::is_same_v<Member, int>) {
            if (field.Number == member)
                return field;
        } else {
            if (field.Text == member)
                return field;
        }
    }
    // Reached when a member of TSettings has no row, which is a mistake in the program and not in
    // the user's file.
    throw std::logic_error("A setting is missing from the settings table");
}

} // namespace

// The file's fixed order: [Main] first, then the pages of the options dialog.
const TSettingField SettingsTable[] = {
    {"Main", "User Agreement", K::Agreement, &S::AgreementAccepted, nullptr, nullptr, 0, "", 0, 0,
     true},
    Flag("Main", "Updates", &S::CheckForUpdates, true),
    Number("Macro", "Search Delay", &S::SearchDelay, 4, MinSeconds, MaxSearchDelay),
    Flag("Macro", "Play Sound", &S::MacroPlaySound, true),
    Text("Macro", "Sound Name", K::Sound, &S::MacroSoundName, "Alert (long)", true),
    Flag("Macro", "Log Names", &S::LogNames, true),
    Flag("Macro", "Old Viewer", &S::OldViewer, false),
    Flag("Macro", "Type User Names", &S::TypeUserNames, true),
    Flag("Spreadsheet", "Auto Close", &S::SpreadsheetAutoClose, false),
    Flag("Spreadsheet", "Play Sound", &S::SpreadsheetPlaySound, false),
    Text("Spreadsheet", "Sound Name", K::Sound, &S::SpreadsheetSoundName, "Alert (long)", true),
    Number("Spreadsheet", "Batch Size", &S::BatchSize, DefaultBatchSize, 1, MaxBatchSize),
    Flag("Import", "Auto Paste", &S::ImportAutoPaste, true),
    Flag("Import", "Play Sound", &S::ImportPlaySound, true),
    Text("Import", "Sound Name", K::Sound, &S::ImportSoundName, "Alert (short)", true),
    Number("Import", "Poll Interval", &S::PollInterval, 1, MinSeconds, MaxPollInterval),
    Text("Main", "Update URL", K::Text, &S::UpdateUrl, "", false),
    Text("Spreadsheet", "Last Folder", K::Text, &S::SpreadsheetFolder, "", false),
};
// Taken from the table itself, so adding a row needs no second edit.
const size_t SettingsTableSize = std::size(SettingsTable);

// Text is the last case without a test of its own, so a row with all three pointers null must not
// exist.
TSettings::TSettings() {
    for (const TSettingField& field : SettingsTable) {
        if (field.Flag)
            this->*field.Flag = field.DefaultNumber != 0;
        else if (field.Number)
            this->*field.Number = field.DefaultNumber;
        else
            this->*field.Text = field.DefaultText;
    }
}

const TSettingField& SettingFor(int TSettings::*member) {
    return FindSetting(member);
}
const TSettingField& SettingFor(bool TSettings::*member) {
    return FindSetting(member);
}
const TSettingField& SettingFor(std::string TSettings::*member) {
    return FindSetting(member);
}

std::string IniFileNameFor(const std::string& executablePath) {
    const size_t slash = executablePath.find_last_of("/\\");
    const size_t dot = executablePath.find_last_of('.');
    // A dot counts only after the last slash: "run.exe" gives "run.ini", while "/opt/app.d/run"
    // has its dot in a folder name and gives "/opt/app.d/run.ini".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        return executablePath.substr(0, dot) + ".ini";
    return executablePath + ".ini";
}

const char* BoolToText(bool flag, const char* trueText, const char* falseText) {
    return flag ? trueText : falseText;
}

void LoadSettings(TSettings& s, const TIniFile& ini) {
    for (const TSettingField& f : SettingsTable) {
        switch (f.Kind) {
        case TSettingKind::Flag:
            // Case-sensitive: "Yes" reads as false.
            s.*f.Flag = ini.ReadString(f.Section, f.Key, f.DefaultNumber ? "yes" : "no") == "yes";
            break;
        case TSettingKind::Number:
            s.*f.Number = ini.ReadInteger(f.Section, f.Key, f.DefaultNumber);
            break;
        case TSettingKind::Sound:
        case TSettingKind::Text:
            s.*f.Text = ini.ReadString(f.Section, f.Key, f.DefaultText);
            break;
        case TSettingKind::Agreement:
            // Only the exact word "accepted" sets the flag; a missing key counts as not accepted.
            s.*f.Flag = ini.ReadString(f.Section, f.Key, "no") == "accepted";
            break;
        }
    }
    // Must come after the loop, because ReadInteger lets any int through: a Search Delay of 99
    // becomes 10, and 0 becomes 1.
    BringIntoRange(s);
}

void BringIntoRange(TSettings& s) {
    for (const TSettingField& f : SettingsTable) {
        if (f.Kind == TSettingKind::Number)
            s.*f.Number = std::clamp(s.*f.Number, f.Min, f.Max);
        // The defaults are also what an unknown name plays.
        else if (f.Kind == TSettingKind::Sound)
            s.*f.Text = KnownSoundOr(s.*f.Text, f.DefaultText);
    }
}

void SaveSettings(const TSettings& s, TIniFile& ini) {
    for (const TSettingField& f : SettingsTable) {
        // WriteString is not called for such a row, so a line the file already has for it stays as
        // it is.
        if (!f.Saved)
            continue;
        switch (f.Kind) {
        case TSettingKind::Flag:
            // LoadSettings compares against this same "yes", so the two have to change together.
            ini.WriteString(f.Section, f.Key, BoolToText(s.*f.Flag, "yes", "no"));
            break;
        case TSettingKind::Number:
            ini.WriteInteger(f.Section, f.Key, s.*f.Number);
            break;
        case TSettingKind::Sound:
        case TSettingKind::Text:
            ini.WriteString(f.Section, f.Key, s.*f.Text);
            break;
        case TSettingKind::Agreement:
            // An acceptance is never taken back in the file.
            if (s.*f.Flag)
                ini.WriteString(f.Section, f.Key, "accepted");
            break;
        }
    }
    // Called once after all rows are changed in memory, so a failure cannot leave the file with
    // half the settings. The ini object then still holds the new values.
    ini.UpdateFile();
}

// Stores the acceptance without a TSettings, leaving the other keys alone. Section, key and word
// must match the Agreement row and the test in LoadSettings. Changes already waiting in ini are
// written along with it.
void SaveAgreementAccepted(TIniFile& ini) {
    ini.WriteString("Main", "User Agreement", "accepted");
    ini.UpdateFile();
}

void SaveSpreadsheetFolder(TIniFile& ini, const std::string& folder) {
    const TSettingField& field = SettingFor(&TSettings::SpreadsheetFolder);
    ini.WriteString(field.Section, field.Key, folder);
    ini.UpdateFile();
}

std::optional<std::string> SettingsReadErrorText(const TIniFile& ini) {
    // A missing file sets no ReadError, so a first start gives no message.
    if (!ini.ReadError())
        return std::nullopt;
    // The promise that the file is not changed is kept by TIniFile::UpdateFile, which throws while
    // a read error is set.
    return "Unable to read the settings file " + ini.FileName() + ": " + *ini.ReadError() +
           ". The default settings are used, and the file is not changed while it cannot be read";
}
