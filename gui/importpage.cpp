// The Import Names page: the clipboard poll and the import into the log.
#include <QApplication>
#include <exception>

#include "gui/mainwindow.h"
#include "platform/platform.h"
#include "gui/prompts.h"
#include "core/sounds.h"
#include "platform/text.h"
#include "core/names.h"
#include "core/sentlog.h"
#include "ui_mainwindow.h"

void TfrmMain::oTimerClipboardTimer() {
    std::string text;
    try {
        text = Platform.Clipboard->GetText();
    } catch (const std::exception& e) {
        // The error box's own message loop keeps timers running: pause the
        // poll while the box is open, so a clipboard that stays busy gives
        // one box at a time instead of a new one every tick.
        const bool polling = oTimerClipboard.isActive();
        oTimerClipboard.stop();
        Prompts.Error(this, e.what());
        if (polling && ui->pcPages->currentWidget() == ui->tsImport)
            oTimerClipboard.start();
        return;
    }
    if (text == LastClipboardText)
        return;
    LastClipboardText = text;
    ui->mmClip->appendPlainText(ToQ(text));
    if (Settings.ImportPlaySound)
        PlaySoundResource(GetSoundResourceName(Settings.ImportSoundName, "alert_short"));
}

void TfrmMain::ImportNames() {
    // The import always records into the log, whatever LogNames says.
    TSentLog log;
    const bool logUsable = log.OpenSentLog(GetLogFileName());

    int added = 0;
    int excluded = 0;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        struct TCursorGuard {
            ~TCursorGuard() { QApplication::restoreOverrideCursor(); }
        } cursorGuard;
        const QStringList lines = ui->mmClip->toPlainText().split('\n');
        for (const QString& line : lines) {
            std::vector<std::string> items;
            SplitNames(items, FromQ(line), ",");
            for (const std::string& item : items) {
                const std::string name = Trim(item);
                if (IsAvatarName(name)) {
                    if (logUsable && log.AppendSentLog(name))
                        ++added;
                } else if (!name.empty()) {
                    ++excluded;
                }
            }
        }
    }
    // Closing can reveal a failed write; that error goes to the error box
    // instead of the summary.
    log.CloseSentLog();

    std::string summary = std::to_string(added) + " names were added to the dispatchlog.txt file.";
    if (excluded > 0)
        summary += "\r\n" + std::to_string(excluded) + " were excluded (did not contain a space).";
    summary += "\r\n\r\nDo you want to clear the text editor?";
    if (Prompts.Confirm(this, summary))
        ui->mmClip->clear();
}
