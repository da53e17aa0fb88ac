// The Import Names page: the clipboard poll and the import into the log.
#include <exception>

#include "core/importsummary.h"
#include "core/optionsmap.h"
#include "core/sentlog.h"
#include "core/settings.h"
#include "core/sounds.h"
#include "gui/busycursor.h"
#include "gui/pages.h"
#include "gui/prompts.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "ui_importpage.h"

void TfraImport::oTimerClipboardTimer() {
    std::string text;
    try {
        text = Platform.Clipboard->GetText();
    } catch (const std::exception& e) {
        // The error box's own message loop keeps timers running: pause the
        // poll while the box is open, so a clipboard that stays busy gives
        // one box at a time instead of a new one every tick.
        const bool polling = oTimerClipboard.isActive();
        oTimerClipboard.stop();
        Prompts.Error(window(), e.what());
        if (polling && Open)
            oTimerClipboard.start();
        return;
    }
    if (text == LastClipboardText)
        return;
    LastClipboardText = text;
    ui->mmClip->appendPlainText(ToQ(text));
    if (Settings.ImportPlaySound)
        Platform.Sound->PlayResource(GetSoundResourceName(Settings.ImportSoundName, "alert_short"));
}

void TfraImport::ImportNames() {
    // The import always records into the log, whatever LogNames says.
    TSentLog log;
    const bool logUsable = log.OpenSentLog(LogFileName());

    const TImportItems items = CollectImportItems(FromQ(ui->mmClip->toPlainText()));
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

    if (Prompts.Confirm(window(), ImportSummary(added, items.Excluded)))
        ui->mmClip->clear();
}

void TfraImport::PageEntered() {
    Open = true;
    LastClipboardText = Platform.Clipboard->GetText();
    // The poll follows its settings: off means no capture.
    if (Settings.ImportAutoPaste)
        StartPoll();
    else
        oTimerClipboard.stop();
}

void TfraImport::PageLeft() {
    Open = false;
    oTimerClipboard.stop();
}

void TfraImport::PollSettingsChanged() {
    if (!Open)
        return;
    if (!Settings.ImportAutoPaste) {
        oTimerClipboard.stop();
        return;
    }
    if (!oTimerClipboard.isActive())
        LastClipboardText = Platform.Clipboard->GetText();
    StartPoll();
}

void TfraImport::StartPoll() {
    oTimerClipboard.start(ClipboardPollMilliseconds(Settings.PollInterval));
}
