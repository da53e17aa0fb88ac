// The Start button: on pages 1 and 2 the invite run, on page 3 the import.
#include <QGuiApplication>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <stdexcept>

#include "core/runnames.h"
#include "core/sentlog.h"
#include "gui/mainwindow.h"
#include "gui/pages.h"
#include "gui/prompts.h"
#include "macro/inviterun.h"
#include "macro/keyboardoutput.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "ui_mainwindow.h"

namespace {

// The keys of this window's platform; built where needed, so a sink the
// platform replaces is always the one used.
TKeyboard KeyboardOf(TPlatform& platform) {
    return TKeyboard(platform.Keys.get(), *platform.Clock, *platform.Pump);
}

// The run's view of the main window.
class TWindowHost : public IInviteHost {
public:
    explicit TWindowHost(TfrmMain& window) : Window(window) {}
    bool CheckCancel() override { return Window.CheckCancel(); }
    bool CancelPending() override { return Window.CancelRequested; }
    void WaitSeconds(int seconds) override { Window.WaitSeconds(seconds); }
    void MinimizeApplication() override { Window.showMinimized(); }
    void RestoreApplication() override {
        Window.showNormal();
        Window.raise();
        Window.activateWindow();
    }
    void ShowInformation(const std::string& text) override { Window.Prompts.Inform(&Window, text); }
    // The window closes after the clean-up, which ends the program.
    void CloseMainWindow() override { Window.CloseAfterRun = true; }
    void PutOnClipboard(const std::string& text) override {
        Window.Platform.Clipboard->SetText(text);
    }
    void PlaySoundResource(const std::string& name) override { Window.PlaySoundResource(name); }
    TWindowId OwnWindow() override { return static_cast<TWindowId>(Window.winId()); }

private:
    TfrmMain& Window;
};

// Undoes the run's preparation on every way out: Finish() at the normal end
// (or after a cancel), the destructor when an error is on its way out.
class TRunCleanup {
public:
    TRunCleanup(TfrmMain& window, TSentLog& log) : Window(window), Log(log) {}
    ~TRunCleanup() {
        if (Finished)
            return;
        EnableControls();
        // The error already on its way is the one the user sees.
        try {
            Log.CloseSentLog();
        } catch (const std::exception&) {
        }
        CloseIfAsked();
    }
    // A failure that shows only at closing the log is reported (thrown).
    void Finish() {
        Finished = true;
        EnableControls();
        Log.CloseSentLog();
        CloseIfAsked();
    }
    TRunCleanup(const TRunCleanup&) = delete;
    TRunCleanup& operator=(const TRunCleanup&) = delete;

private:
    void EnableControls() {
        Window.Busy = false;
        Window.SetRunControlsEnabled(true);
    }
    // A close asked for during the run (or the run's own "autoclose")
    // happens now that nothing is left to undo.
    void CloseIfAsked() {
        if (Window.CloseAfterRun) {
            Window.CloseAfterRun = false;
            Window.close();
        }
    }

    TfrmMain& Window;
    TSentLog& Log;
    bool Finished = false;
};

} // namespace

void TfrmMain::btnStartClick() {
    if (Busy)
        return;
    if (ui->pcPages->currentWidget() == ui->tsImport) {
        Import->ImportNames();
        return;
    }
    // Typing nowhere would lose names silently: say so before anything happens.
    if (!Platform.Keys)
        throw std::runtime_error(Platform.KeysError.empty() ? "Keystroke output is not available"
                                                            : Platform.KeysError);

    // A layout that cannot make one of the run's keys would drop it and
    // leave the viewer half typed into.
    const std::string missingKeys = MissingKeysMessage(Platform.Keys.get());
    if (!missingKeys.empty()) {
        Prompts.Inform(this, missingKeys);
        return;
    }
    // Names typed without a log line are offered again by the next load: the
    // user decides before anything is typed.
    TSentLog log;
    bool logUsable = false;
    if (Settings.LogNames) {
        const std::string path = GetLogFileName();
        logUsable = log.OpenSentLog(path);
        if (!logUsable) {
            const std::string reason = std::strerror(errno);
            if (!Prompts.ConfirmNo(this, "The names log \"" + path +
                                             "\" cannot be opened for appending: " + reason +
                                             ".\n\nNames typed now would not be recorded, and "
                                             "a later spreadsheet load would offer them again."
                                             "\n\nType the names without logging them?"))
                return;
        }
    }

    std::vector<std::string> names;
    CancelRequested = false;
    CloseAfterRun = false;
    Busy = true;
    SetRunControlsEnabled(false);
    TRunCleanup cleanup(*this, log);

    const bool pageOne = ui->pcPages->currentWidget() != ui->tsSpreadsheet;
    // Only a batch the page offers as ready: a disabled box may still show
    // the numbers of an earlier load.
    names = pageOne ? NamesFromText(FromQ(Paste->NamesText()))
                    : NamesOfBatch(Sheet->Batches, Sheet->BatchIndex(), Sheet->BatchReady());

    TInviteOptions options;
    options.SearchDelay = Settings.SearchDelay;
    options.OldViewer = Settings.OldViewer;
    options.PlaySound = Settings.MacroPlaySound;
    options.SoundName = Settings.MacroSoundName;
    options.AutoClose = AutoClose;
    options.LeftoverStaysInList = pageOne;
    TWindowHost host(*this);
    TInviteProgress progress;
    TInviteEnd end = TInviteEnd::NotStarted;
    try {
        TKeyboard keyboard = KeyboardOf(Platform);
        end = RunInvite(names, options, host, keyboard, logUsable ? &log : nullptr, progress);
    } catch (...) {
        // Rethrown: the names stay whatever the error.
        KeepUntypedNames(names, progress.ItemsDone, pageOne, true);
        throw;
    }
    // A run that did not start typed nothing: the names box stays as it was.
    if (end != TInviteEnd::NotStarted)
        KeepUntypedNames(names, progress.ItemsDone, pageOne, end != TInviteEnd::Completed);
    cleanup.Finish();
}

void TfrmMain::KeepUntypedNames(const std::vector<std::string>& names, size_t itemsDone,
                                bool pageOne, bool endedEarly) {
    const size_t left = names.size() - std::min(itemsDone, names.size());
    // Page 1 then holds exactly what was not typed, so Start goes on with it.
    if (pageOne && (endedEarly || left > 0)) {
        QStringList rest;
        for (const std::string& name : UntypedNames(names, itemsDone))
            rest << ToQ(name);
        Paste->SetNamesText(rest.join('\n'));
    }
    // A program that closes by itself has only its exit status to tell.
    ExitCode = 0;
    if (AutoClose && left > 0) {
        std::cerr << "Quillane: " << left << " of " << names.size() << " items were not typed."
                  << std::endl;
        ExitCode = 3;
    }
}

void TfrmMain::WaitSeconds(int seconds) {
    WaitSecondsWith(seconds, *Platform.Clock, *Platform.Pump, CancelRequested);
}

bool TfrmMain::CheckCancel() {
    Platform.Pump->ProcessPendingEvents();
    return CancelRequested;
}
