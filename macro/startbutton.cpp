// The Start button: on pages 1 and 2 the invite run, on page 3 the import.
#include <QGuiApplication>
#include <stdexcept>

#include "app/mainwindow.h"
#include "app/platform.h"
#include "app/prompts.h"
#include "app/text.h"
#include "macro/inviterun.h"
#include "macro/keyboardoutput.h"
#include "names/sentlog.h"
#include "ui_mainwindow.h"

namespace {

// The run's view of the main window.
class TWindowHost : public IInviteHost {
public:
    explicit TWindowHost(TfrmMain& window) : Window(window) {}
    // Also handles pending window events, because TfrmMain::CheckCancel runs the event pump before
    // it reads the flag.
    bool CheckCancel() override { return Window.CheckCancel(); }
    void WaitSeconds(int seconds) override { Window.WaitSeconds(seconds); }
    void MinimizeApplication() override { Window.showMinimized(); }
    void RestoreApplication() override {
        // Leaves the minimized state first; raising and activating then ask for the window to come
        // to the front with the focus.
        Window.showNormal();
        Window.raise();
        Window.activateWindow();
    }
    void ShowInformation(const std::string& text) override { Window.Prompts.Inform(&Window, text); }
    void CloseMainWindow() override { Window.close(); }
    void PutOnClipboard(const std::string& text) override {
        Window.Platform.Clipboard->SetText(text);
    }
    void PlaySoundResource(const std::string& name) override { Window.PlaySoundResource(name); }

private:
    TfrmMain& Window;
};

// Undoes the run's preparation on every way out: normal end, cancel or error.
class TRunCleanup {
public:
    TRunCleanup(TfrmMain& window, TSentLog& log) : Window(window), Log(log) {}
    // Destructors are noexcept by default, so without noexcept(false) an exception from
    // CloseSentLog would end the program here instead of reaching the caller.
    ~TRunCleanup() noexcept(false) {
        // The window is made usable before the log is closed, since closing may throw and skip
        // whatever follows it.
        Window.Busy = false;
        Window.ui->btnStart->setEnabled(true);
        Window.ui->btnOptions->setEnabled(true);
        Window.ui->mmSource->setEnabled(true);
        // A failure that shows only at closing is reported, unless an error
        // is already on its way out.
        if (std::uncaught_exceptions() > 0) {
            // A second exception leaving a destructor during unwinding would call std::terminate,
            // so this one is swallowed and the first error goes on to the caller.
            try {
                Log.CloseSentLog();
            } catch (...) {
            }
        } else {
            Log.CloseSentLog();
        }
    }

private:
    TfrmMain& Window;
    TSentLog& Log;
};

} // namespace

void TfrmMain::btnStartClick() {
    // The run handles window events while it waits or checks for cancel, so this handler can be
    // entered again while the first call is still on the stack.
    if (Busy)
        return;
    if (ui->pcPages->currentWidget() == ui->tsImport) {
        ImportNames();
        return;
    }
    // Typing nowhere would lose names silently: say so before anything happens.
    if (!Platform.Keys)
        throw std::runtime_error(Platform.KeysError.empty() ? "Keystroke output is not available"
                                                            : Platform.KeysError);

    std::vector<std::string> names;
    // Clears a cancel left over from an earlier run, which would otherwise count against this one.
    CancelRequested = false;
    Busy = true;
    ui->btnStart->setEnabled(false);
    ui->btnOptions->setEnabled(false);
    ui->mmSource->setEnabled(false);
    // Declared before the cleanup object: locals are destroyed in reverse order, so the log still
    // exists when the cleanup closes it.
    TSentLog log;
    // With logging switched off the log is not opened at all. In that case, or when opening
    // reports false, the run gets a null log pointer.
    const bool logUsable = Settings.LogNames && log.OpenSentLog(GetLogFileName());
    TRunCleanup cleanup(*this, log);

    if (ui->pcPages->currentWidget() == ui->tsSpreadsheet) {
        const int index = ui->cbBatch->currentIndex();
        // currentIndex() is -1 when no batch is selected. The sign is tested before the cast,
        // which would turn -1 into a huge number.
        if (index < 0 || static_cast<size_t>(index) >= Batches.size())
            throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
        SplitNames(names, Batches[static_cast<size_t>(index)], ",");
    } else {
        const QStringList lines = ui->mmSource->toPlainText().split('\n');
        for (const QString& line : lines)
            SplitNames(names, FromQ(line), ",");
    }

    TInviteOptions options;
    options.SearchDelay = Settings.SearchDelay;
    options.OldViewer = Settings.OldViewer;
    options.PlaySound = Settings.MacroPlaySound;
    options.SoundName = Settings.MacroSoundName;
    options.AutoClose = AutoClose;
    TWindowHost host(*this);
    // The host and options are locals, so they last just for this call. The controls come back
    // when it returns or throws, through the cleanup object.
    RunInvite(names, options, host, logUsable ? &log : nullptr);
}

void TfrmMain::WaitSeconds(int seconds) {
    const TKeyboardOutput output = CurrentKeyboardOutput();
    WaitSecondsWith(seconds, *output.Clock, *output.Pump, CancelRequested);
}

bool TfrmMain::CheckCancel() {
    // Pending events go first, so that a cancel request still waiting in the queue can set the
    // flag before it is read.
    CurrentKeyboardOutput().Pump->ProcessPendingEvents();
    return CancelRequested;
}
