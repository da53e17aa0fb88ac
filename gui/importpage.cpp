// The Import Names page: the clipboard poll and the import into the log.
#include <exception>

#include "core/importsummary.h"
#include "core/sentlog.h"
#include "core/sounds.h"
#include "gui/busycursor.h"
#include "gui/mainwindow.h"
#include "gui/pages.h"
#include "gui/prompts.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "ui_importpage.h"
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
    Import->ui->mmClip->appendPlainText(ToQ(text));
    if (Settings.ImportPlaySound)
        PlaySoundResource(GetSoundResourceName(Settings.ImportSoundName, "alert_short"));
}

void TfrmMain::ImportNames() {
    // The import always records into the log, whatever LogNames says.
    TSentLog log;
    const bool logUsable = log.OpenSentLog(GetLogFileName());

    const TImportItems items = CollectImportItems(FromQ(Import->ui->mmClip->toPlainText()));
    int added = 0;
    {
        const TBusyCursor busy;
        for (const std::string& name : items.Names)
            if (logUsable && log.AppendSentLog(name))
                ++added;
    }
    // Closing can reveal a failed write; that error goes to the error box
    // instead of the summary.
    log.CloseSentLog();

    if (Prompts.Confirm(this, ImportSummary(added, items.Excluded)))
        Import->ui->mmClip->clear();
}
