#include "core/settings.h"

#include <algorithm>

#include "core/inifile.h"
#include "core/sounds.h"

namespace {

constexpr int MaxBatchSize = 100;   // a run types at most 100 names
constexpr int MaxSearchDelay = 10;  // seconds, the longest the options offer
constexpr int MaxPollInterval = 10; // seconds, likewise
constexpr int MinSeconds = 1;       // the viewer needs at least a second to search

std::string KnownSoundOr(const std::string& name, const char* fallback) {
    for (const char* known : SoundDisplayNames)
        if (name == known)
            return name;
    return fallback;
}

bool ReadBool(const TIniFile& ini, const char* section, const char* key, bool defaultValue) {
    // Case-sensitive: "Yes" reads as false.
    return ini.ReadString(section, key, defaultValue ? "yes" : "no") == "yes";
}

} // namespace

std::string IniFileNameFor(const std::string& executablePath) {
    const size_t slash = executablePath.find_last_of("/\\");
    const size_t dot = executablePath.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        return executablePath.substr(0, dot) + ".ini";
    return executablePath + ".ini";
}

const char* BoolToText(bool flag, const char* trueText, const char* falseText) {
    return flag ? trueText : falseText;
}

void LoadSettings(TSettings& s, const TIniFile& ini) {
    const TSettings d;
    s.SearchDelay = ini.ReadInteger("Macro", "Search Delay", d.SearchDelay);
    s.MacroPlaySound = ReadBool(ini, "Macro", "Play Sound", d.MacroPlaySound);
    s.MacroSoundName = ini.ReadString("Macro", "Sound Name", d.MacroSoundName);
    s.LogNames = ReadBool(ini, "Macro", "Log Names", d.LogNames);
    s.OldViewer = ReadBool(ini, "Macro", "Old Viewer", d.OldViewer);
    s.SpreadsheetAutoClose = ReadBool(ini, "Spreadsheet", "Auto Close", d.SpreadsheetAutoClose);
    s.SpreadsheetPlaySound = ReadBool(ini, "Spreadsheet", "Play Sound", d.SpreadsheetPlaySound);
    s.SpreadsheetSoundName = ini.ReadString("Spreadsheet", "Sound Name", d.SpreadsheetSoundName);
    s.BatchSize = ini.ReadInteger("Spreadsheet", "Batch Size", d.BatchSize);
    s.ImportAutoPaste = ReadBool(ini, "Import", "Auto Paste", d.ImportAutoPaste);
    s.ImportPlaySound = ReadBool(ini, "Import", "Play Sound", d.ImportPlaySound);
    s.ImportSoundName = ini.ReadString("Import", "Sound Name", d.ImportSoundName);
    s.PollInterval = ini.ReadInteger("Import", "Poll Interval", d.PollInterval);
    s.CheckForUpdates = ReadBool(ini, "Main", "Updates", d.CheckForUpdates);
    s.AgreementAccepted = ini.ReadString("Main", "User Agreement", "no") == "accepted";
    s.UpdateUrl = ini.ReadString("Main", "Update URL", d.UpdateUrl);
    BringIntoRange(s);
}

void BringIntoRange(TSettings& s) {
    const TSettings d;
    s.SearchDelay = std::clamp(s.SearchDelay, MinSeconds, MaxSearchDelay);
    s.BatchSize = std::clamp(s.BatchSize, 1, MaxBatchSize);
    s.PollInterval = std::clamp(s.PollInterval, MinSeconds, MaxPollInterval);
    // The defaults are also what an unknown name plays.
    s.MacroSoundName = KnownSoundOr(s.MacroSoundName, d.MacroSoundName.c_str());
    s.SpreadsheetSoundName = KnownSoundOr(s.SpreadsheetSoundName, d.SpreadsheetSoundName.c_str());
    s.ImportSoundName = KnownSoundOr(s.ImportSoundName, d.ImportSoundName.c_str());
}

void SaveSettings(const TSettings& s, TIniFile& ini) {
    // An acceptance is never taken back in the file.
    if (s.AgreementAccepted)
        ini.WriteString("Main", "User Agreement", "accepted");
    ini.WriteString("Main", "Updates", BoolToText(s.CheckForUpdates, "yes", "no"));
    ini.WriteInteger("Macro", "Search Delay", s.SearchDelay);
    ini.WriteString("Macro", "Play Sound", BoolToText(s.MacroPlaySound, "yes", "no"));
    ini.WriteString("Macro", "Sound Name", s.MacroSoundName);
    ini.WriteString("Macro", "Log Names", BoolToText(s.LogNames, "yes", "no"));
    ini.WriteString("Macro", "Old Viewer", BoolToText(s.OldViewer, "yes", "no"));
    ini.WriteString("Spreadsheet", "Auto Close", BoolToText(s.SpreadsheetAutoClose, "yes", "no"));
    ini.WriteString("Spreadsheet", "Play Sound", BoolToText(s.SpreadsheetPlaySound, "yes", "no"));
    ini.WriteString("Spreadsheet", "Sound Name", s.SpreadsheetSoundName);
    ini.WriteInteger("Spreadsheet", "Batch Size", s.BatchSize);
    ini.WriteString("Import", "Auto Paste", BoolToText(s.ImportAutoPaste, "yes", "no"));
    ini.WriteString("Import", "Play Sound", BoolToText(s.ImportPlaySound, "yes", "no"));
    ini.WriteString("Import", "Sound Name", s.ImportSoundName);
    ini.WriteInteger("Import", "Poll Interval", s.PollInterval);
    ini.UpdateFile();
}

void SaveAgreementAccepted(TIniFile& ini) {
    ini.WriteString("Main", "User Agreement", "accepted");
    ini.UpdateFile();
}

std::string SettingsReadErrorText(const TIniFile& ini) {
    return "Unable to read the settings file " + ini.FileName() + ": " + ini.ReadError() +
           ". The default settings are used, and the file is not changed while it cannot be read";
}
