// The Import Names page's controls as TImportPage sees them.
#include <QGuiApplication>

#include "gui/pages.h"
#include "platform/text.h"
#include "ui_importpage.h"

std::string TfraImport::ClipText() {
    return FromQ(ui->mmClip->toPlainText());
}

void TfraImport::AppendClipText(const std::string& text) {
    // Starts a new paragraph, so each appended text begins on its own line.
    ui->mmClip->appendPlainText(ToQ(text));
}

void TfraImport::ClearClipText() {
    ui->mmClip->clear();
}

// Qt stacks override cursors: each call with true needs exactly one with false, or the hourglass
// stays.
void TfraImport::ShowBusy(bool busy) {
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}
