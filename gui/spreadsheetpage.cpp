// The spreadsheet page of the main window: runs the load dialog, offers the
// batches it leaves in Batches, and copies them to the clipboard.
#include <QFileDialog>
#include <string>

#include "core/runnames.h"
#include "core/settings.h"
#include "core/sounds.h"
#include "core/webaddresses.h"
#include "gui/agreement.h"
#include "gui/loadspreadsheet.h"
#include "gui/pages.h"
#include "gui/prompts.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "ui_spreadsheetpage.h"

void TfraSpreadsheet::btnLoginClick() {
    Platform.UrlOpener->Open(AccountPageUrl);
}

void TfraSpreadsheet::btnLoadSpreadsheetClick() {
    // Dialogs belong to the main window, which they are centred on.
    QFileDialog dlgOpen(window());
    dlgOpen.setObjectName("dlgOpen");
    dlgOpen.setAcceptMode(QFileDialog::AcceptOpen);
    dlgOpen.setFileMode(QFileDialog::ExistingFile);
    dlgOpen.setDefaultSuffix("xls");
    // Both spellings: file names are case-sensitive here, unlike on Windows.
    // The load goes by the file's content; the filter only helps to find it.
    dlgOpen.setNameFilters({"Transaction files (*.xls *.XLS *.csv *.CSV)",
                            "Excel files (*.xls *.XLS)", "CSV files (*.csv *.CSV)",
                            "All files (*)"});
    if (Prompts.Exec(dlgOpen) != QDialog::Accepted || dlgOpen.selectedFiles().isEmpty())
        return;
    const std::string fileName = FromQ(QDir::toNativeSeparators(dlgOpen.selectedFiles().first()));

    // Freed on every way out, with the main window as its owner meanwhile.
    TfrmLoadSpreadsheet frmLoad(*Platform.Sound, *Platform.Pump, Prompts, window());
    frmLoad.SpreadsheetFile = fileName;
    frmLoad.LogFile = LogFileName();
    frmLoad.Batches = &Batches;
    frmLoad.BatchSize = Settings.BatchSize;
    frmLoad.SetCloseWhenLoaded(Settings.SpreadsheetAutoClose);
    frmLoad.SetPlaySoundWhenLoaded(Settings.SpreadsheetPlaySound);
    frmLoad.SoundResource = GetSoundResourceName(Settings.SpreadsheetSoundName, "alert_long");

    // A cancelled or failed load has left Batches alone: the page keeps
    // offering what it offered, with the same selection.
    if (Prompts.Exec(frmLoad) != mrOk)
        return;
    // In memory only, until the options dialog next saves all settings.
    Settings.SpreadsheetAutoClose = frmLoad.CloseWhenLoaded();
    Settings.SpreadsheetPlaySound = frmLoad.PlaySoundWhenLoaded();
    bool ready = false;
    if (!Batches.empty()) {
        ui->cbBatch->clear();
        for (size_t i = 1; i <= Batches.size(); ++i)
            ui->cbBatch->addItem(QString::number(i));
        ui->cbBatch->setCurrentIndex(0);
        ui->lbBatchTotal->setText("of " + QString::number(Batches.size()));
        ready = true;
    }
    // No batch: the items and total of the last good load stay, disabled,
    // and Start refuses them.
    ui->cbBatch->setEnabled(ready);
    ui->btnCopyBatch->setEnabled(ready);
    ui->btnCopyAll->setEnabled(ready);
}

void TfraSpreadsheet::btnCopyBatchClick() {
    const int index = ui->cbBatch->currentIndex();
    if (index < 0 || static_cast<size_t>(index) >= Batches.size())
        return;
    Platform.Clipboard->SetText(Batches[static_cast<size_t>(index)]);
    ShowCopiedConfirmation();
}

void TfraSpreadsheet::btnCopyAllClick() {
    Platform.Clipboard->SetText(JoinBatches(Batches));
    ShowCopiedConfirmation();
}

void TfraSpreadsheet::ShowCopiedConfirmation() {
    // Stopping first restarts the interval: the label stays three seconds
    // after the latest copy.
    oTimer.stop();
    ui->lbConfirmCopy->show();
    oTimer.start();
}

void TfraSpreadsheet::oTimerTimer() {
    oTimer.stop();
    ui->lbConfirmCopy->hide();
}
