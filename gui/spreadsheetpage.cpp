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
    dlgOpen.setDefaultSuffix(SpreadsheetDefaultExtension);
    if (!startFolder.empty())
        dlgOpen.setDirectory(ToQ(startFolder));
    // Both spellings: file names are case-sensitive here, unlike on Windows.
    QStringList filters;
    for (const TFileFilter& filter : SpreadsheetFileFilters) {
        QStringList patterns;
        for (const char* extension : filter.Extensions) {
            if (!*extension) {
                patterns << "*";
                continue;
            }
            patterns << QString("*.") + extension << QString("*.") + QString(extension).toUpper();
        }
        filters << QString("%1 (%2)").arg(filter.Caption, patterns.join(' '));
    }
    dlgOpen.setNameFilters(filters);
    if (Prompts.Exec(dlgOpen) != QDialog::Accepted || dlgOpen.selectedFiles().isEmpty())
        return {};
    return FromQ(QDir::toNativeSeparators(dlgOpen.selectedFiles().first()));
}

bool TfraSpreadsheet::ShowLoadDialog(TLoadRequest& request) {
    // Freed on every way out, with the main window as its owner meanwhile.
    TfrmLoadSpreadsheet frmLoad(*Platform.Sound, *Platform.Pump, Prompts, *request.Cells, window());
    return RunLoadDialog(frmLoad, request, [&] { return Prompts.Exec(frmLoad) == mrOk; });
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
