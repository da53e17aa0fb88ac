// The spreadsheet page of the main window: the Qt view of its shared logic,
// with the open dialog and the load dialog.
#include <QFileDialog>
#include <string>

#include "gui/agreement.h"
#include "gui/loadspreadsheet.h"
#include "gui/pages.h"
#include "gui/prompts.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "ui_spreadsheetpage.h"

std::string TfraSpreadsheet::ChooseSpreadsheetFile(const std::string& startFolder) {
    // Dialogs belong to the main window, which they are centred on.
    QFileDialog dlgOpen(window());
    dlgOpen.setObjectName("dlgOpen");
    dlgOpen.setAcceptMode(QFileDialog::AcceptOpen);
    dlgOpen.setFileMode(QFileDialog::ExistingFile);
    dlgOpen.setDefaultSuffix("xls");
    if (!startFolder.empty())
        dlgOpen.setDirectory(ToQ(startFolder));
    // Both spellings: file names are case-sensitive here, unlike on Windows.
    // The load goes by the file's content; the filter only helps to find it.
    dlgOpen.setNameFilters({"Transaction files (*.xls *.XLS *.csv *.CSV)",
                            "Excel files (*.xls *.XLS)", "CSV files (*.csv *.CSV)",
                            "All files (*)"});
    if (Prompts.Exec(dlgOpen) != QDialog::Accepted || dlgOpen.selectedFiles().isEmpty())
        return {};
    return FromQ(QDir::toNativeSeparators(dlgOpen.selectedFiles().first()));
}

bool TfraSpreadsheet::ShowLoadDialog(TLoadRequest& request) {
    // Freed on every way out, with the main window as its owner meanwhile.
    TfrmLoadSpreadsheet frmLoad(*Platform.Sound, *Platform.Pump, Prompts, window());
    frmLoad.SpreadsheetFile = request.SpreadsheetFile;
    frmLoad.LogFile = request.LogFile;
    frmLoad.Batches = request.Batches;
    frmLoad.BatchSize = request.BatchSize;
    frmLoad.SetCloseWhenLoaded(request.CloseWhenLoaded);
    frmLoad.SetPlaySoundWhenLoaded(request.PlaySoundWhenLoaded);
    frmLoad.SoundResource = request.SoundResource;
    if (Prompts.Exec(frmLoad) != mrOk)
        return false;
    request.CloseWhenLoaded = frmLoad.CloseWhenLoaded();
    request.PlaySoundWhenLoaded = frmLoad.PlaySoundWhenLoaded();
    return true;
}

void TfraSpreadsheet::SetBatchItems(const std::vector<std::string>& items) {
    ui->cbBatch->clear();
    for (const std::string& item : items)
        ui->cbBatch->addItem(ToQ(item));
    ui->cbBatch->setCurrentIndex(0);
}

int TfraSpreadsheet::BatchIndex() {
    return ui->cbBatch->currentIndex();
}

void TfraSpreadsheet::SetBatchTotal(const std::string& text) {
    ui->lbBatchTotal->setText(ToQ(text));
}

void TfraSpreadsheet::SetBatchControlsEnabled(bool enabled) {
    ui->cbBatch->setEnabled(enabled);
    ui->btnCopyBatch->setEnabled(enabled);
    ui->btnCopyAll->setEnabled(enabled);
}

void TfraSpreadsheet::ShowNotice(const std::string& text) {
    Prompts.Inform(window(), text);
}

void TfraSpreadsheet::SetCopyConfirmationShown(bool shown) {
    ui->lbConfirmCopy->setVisible(shown);
}
