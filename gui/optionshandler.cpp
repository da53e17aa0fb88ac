// The main window's "Options..." button.
#include <QDialog>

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
    frmOptions.ShowSettings(Settings);
    if (Prompts.Exec(frmOptions) != QDialog::Accepted)
        return;
    frmOptions.ReadSettings(Settings);
    SaveSettings();

    // The clipboard poll follows its two settings at once when the Import
    // Names page is open.
    Import->PollSettingsChanged();
}
