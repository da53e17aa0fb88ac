#include "frontend/optionsdialog.h"

#include "core/optionsmap.h"
#include "frontend/mainlogic.h"

const std::vector<TOptionRow>& OptionRows() {
    using S = TSettings;
    using A = TShownAs;
    static const std::vector<TOptionRow> rows = {
        {SettingFor(&S::MacroPlaySound), "cbMacroPlaySound", A::Check},
        {SettingFor(&S::MacroSoundName), "cbMacroSoundName", A::Sound},
        {SettingFor(&S::SearchDelay), "cbDurations", A::SearchDelay},
        {SettingFor(&S::LogNames), "cbLogNames", A::Check},
        {SettingFor(&S::OldViewer), "cbOldViewer", A::Check},
        {SettingFor(&S::TypeUserNames), "cbTypeUserNames", A::Check},
        {SettingFor(&S::SpreadsheetAutoClose), "cbSpreadsheetAutoClose", A::Check},
        {SettingFor(&S::SpreadsheetPlaySound), "cbSpreadsheetPlaySound", A::Check},
        {SettingFor(&S::SpreadsheetSoundName), "cbSpreadsheetSoundName", A::Sound},
        {SettingFor(&S::BatchSize), "cbSpreadsheetBatchSize", A::BatchSize},
        {SettingFor(&S::ImportAutoPaste), "cbImportAutoPaste", A::Check},
        {SettingFor(&S::ImportPlaySound), "cbImportPlaySound", A::Check},
        {SettingFor(&S::ImportSoundName), "cbImportSoundName", A::Sound},
        {SettingFor(&S::PollInterval), "cbImportPollInterval", A::PollInterval},
        {SettingFor(&S::CheckForUpdates), "cbCheckForUpdates", A::Check},
    };
    return rows;
}

void ShowSettings(IOptionsView& view, const TSettings& s) {
    for (const TOptionRow& row : OptionRows()) {
        const TSettingField& f = row.Setting;
        switch (row.As) {
        case TShownAs::Check:
            view.SetChecked(row.Control, s.*f.Flag);
            break;
        case TShownAs::Sound:
            view.SetEntry(row.Control, SoundEntryIndex(s.*f.Text, f.DefaultText));
            break;
        case TShownAs::SearchDelay:
            view.SetEntry(row.Control, SearchDelayEntryIndex(s.*f.Number));
            break;
        case TShownAs::PollInterval:
            view.SetEntry(row.Control, PollIntervalEntryIndex(s.*f.Number));
            break;
        case TShownAs::BatchSize:
            view.SetEntry(row.Control, BatchSizeEntryIndex(s.*f.Number));
            break;
        }
    }
}

void ReadSettings(const IOptionsView& view, TSettings& s) {
    for (const TOptionRow& row : OptionRows()) {
        const TSettingField& f = row.Setting;
        switch (row.As) {
        case TShownAs::Check:
            s.*f.Flag = view.Checked(row.Control);
            break;
        case TShownAs::Sound:
            s.*f.Text = view.Text(row.Control);
            break;
        case TShownAs::SearchDelay:
        case TShownAs::PollInterval:
            // Both lists share this way back from entry to seconds, although ShowSettings looks up
            // each with its own function.
            if (const int seconds = SecondsFromEntryIndex(view.ChosenEntry(row.Control));
                seconds > 0)
                s.*f.Number = seconds;
            break;
        case TShownAs::BatchSize:
            // Read from the text rather than the entry index, so a typed size counts too.
            s.*f.Number = BatchSizeFromText(view.Text(row.Control));
            break;
        }
    }
}

bool OptionsButtonClick(TMainLogic& logic,
                        const std::function<std::unique_ptr<IOptionsDialog>()>& makeDialog) {
    if (logic.Busy)
        return false;
    // Freed on every way out.
    const std::unique_ptr<IOptionsDialog> dialog = makeDialog();
    // Shows the values in memory, including check boxes the spreadsheet page's load dialog changed
    // without saving; Apply then writes those to the file as well.
    ShowSettings(*dialog, logic.Settings);
    if (!dialog->Apply())
        return false;
    ReadSettings(*dialog, logic.Settings);
    logic.SaveSettings();
    return true;
}
