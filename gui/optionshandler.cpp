// The main window's "Options..." button.
#include <QDialog>

#include "core/optionsmap.h"
#include "gui/mainwindow.h"
#include "gui/optionsdialog.h"
#include "gui/pages.h"
#include "gui/prompts.h"
#include "platform/platform.h"

void TfrmMain::btnOptionsClick() {
    if (Busy)
        return;
    // One dialog per click, freed on every way out.
    TfrmOptions frmOptions(*Platform.UrlOpener, this);
    TSettings& s = Settings;
    frmOptions.SetMacroPlaySound(s.MacroPlaySound);
    frmOptions.SetMacroSoundName(s.MacroSoundName);
    frmOptions.SetSearchDelay(s.SearchDelay);
    frmOptions.SetLogNames(s.LogNames);
    frmOptions.SetOldViewer(s.OldViewer);
    frmOptions.SetSpreadsheetAutoClose(s.SpreadsheetAutoClose);
    frmOptions.SetSpreadsheetPlaySound(s.SpreadsheetPlaySound);
    frmOptions.SetSpreadsheetSoundName(s.SpreadsheetSoundName);
    frmOptions.SetBatchSize(s.BatchSize);
    frmOptions.SetImportAutoPaste(s.ImportAutoPaste);
    frmOptions.SetImportPlaySound(s.ImportPlaySound);
    frmOptions.SetImportSoundName(s.ImportSoundName);
    frmOptions.SetPollInterval(s.PollInterval);
    frmOptions.SetCheckForUpdates(s.CheckForUpdates);

    if (Prompts.Exec(frmOptions) != QDialog::Accepted)
        return;

    s.MacroPlaySound = frmOptions.MacroPlaySound();
    s.MacroSoundName = frmOptions.MacroSoundName();
    // A box that shows no entry (a typed text) keeps the stored value: 0
    // seconds would make the run pick before the viewer has searched.
    if (const int delay = frmOptions.SearchDelay(); delay > 0)
        s.SearchDelay = delay;
    s.LogNames = frmOptions.LogNames();
    s.OldViewer = frmOptions.OldViewer();
    s.SpreadsheetAutoClose = frmOptions.SpreadsheetAutoClose();
    s.SpreadsheetPlaySound = frmOptions.SpreadsheetPlaySound();
    s.SpreadsheetSoundName = frmOptions.SpreadsheetSoundName();
    s.BatchSize = frmOptions.BatchSize();
    s.ImportAutoPaste = frmOptions.ImportAutoPaste();
    s.ImportPlaySound = frmOptions.ImportPlaySound();
    s.ImportSoundName = frmOptions.ImportSoundName();
    if (const int interval = frmOptions.PollInterval(); interval > 0)
        s.PollInterval = interval;
    s.CheckForUpdates = frmOptions.CheckForUpdates();
    SaveSettings();

    // The clipboard poll follows its two settings at once when the Import
    // Names page is open.
    Import->PollSettingsChanged();
}
