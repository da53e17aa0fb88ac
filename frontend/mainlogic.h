// The main window's state and behaviour, shared by every front end: the
// start-up (command line, settings, the autorun / agreement / update-check
// decision), the Start button's invite run, the update check, and the restore
// and close requests during a run. The window classes forward their event
// handlers here and implement IMainView and IMainPrompts for it.
//
// Failures are exceptions (std::runtime_error and kin) that leave the
// handler; the front end's event loop shows them in the standard error box.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/sentlog.h"
#include "core/settings.h"
#include "frontend/mainview.h"
#include "frontend/rundisplay.h"
#include "frontend/runend.h"

struct TPlatform;
struct TInviteProgress;
struct TRunReport;

// How the window looks on a page: the page control's height (tall enough on
// the Import Names page to cover the step 4 to 6 instructions), the Start
// button's caption and hint, the clipboard poll's period (0: no poll), and
// whether the instructions show.
struct TPageLook {
    int PageHeight;
    std::string StartCaption;
    std::string StartHint;
    int ClipboardPollMs;
    bool InstructionsShown;
};

// The step 4 to 6 instructions on the window below the page control, by their
// names in the layout. The tall page control covers them, but a text wider
// than the page control (or grown wider by its font) would show its end
// beside it: they are hidden while it is tall.
inline constexpr const char* StepInstructionControls[] = {
    "Label7", "Label8", "Image2", "Label11", "Label13", "Label12", "Label14", "Bevel2"};
TPageLook PageLook(TMainPage page, const TSettings& settings);

class TMainLogic {
public:
    // `executablePath` locates the settings file and the sent-names log.
    TMainLogic(TPlatform& platform, IMainView& view, IMainPrompts& prompts,
               std::string executablePath);
    TMainLogic(const TMainLogic&) = delete;
    TMainLogic& operator=(const TMainLogic&) = delete;

    // Run-time flags.
    bool Busy = false;
    bool CancelRequested = false;
    bool AutoRun = false;
    bool AutoClose = false;
    // The window was asked to close during a run; it closes after the clean-up.
    bool CloseAfterRun = false;
    // An "autorun" start found another Quillane typing: its window shows
    // without taking the keyboard focus from the viewer, and its run only
    // says so.
    bool AnotherRunAtStart = false;
    // The program's exit status (see core/commandline.h): not 0 when an
    // "autoclose" run left items untyped or typed names it could not log.
    int ExitCode = 0;

    TSettings Settings;
    // The file layer under the names log a run writes (a fake in tests).
    TSentLogOpener SentLogOpener = OpenSentLogFile;
    // Why the settings file could not be read at start; reported by FormShow.
    std::optional<std::string> SettingsReadError;
    // Where the files of a build tree went at start, or why they could not;
    // reported by FormShow.
    std::string CarryOverNotice;
    bool CarryOverFailed = false;

    // The window's handlers.
    // The command-line words (after the program name), then the settings.
    void FormCreate(const std::vector<std::string>& arguments);
    // Once, when the window is first shown.
    void FormShow();
    // False while a run goes on: the run stops before its next key and the
    // window closes after it. The front end asks this before every close.
    bool CloseQuery();
    // The minimized program was restored: cancels a run that is going on,
    // once the window manager had really minimized it during the run (a
    // desktop that ignores the minimize answers with a "restore" at once).
    void HandleAppRestore();
    // The window manager shows the window minimized now; remembered for
    // HandleAppRestore.
    bool WindowIconic();
    void btnStartClick();
    void Image1Click();
    void OpenWebsite();
    void QueryUpdateServer();

    // The invite run's waits.
    void WaitSeconds(int seconds);
    bool CheckCancel();
    // Puts the names a run did not type, and those it typed but could not
    // log, back on page 1.
    void KeepUntypedNames(const std::vector<std::string>& names, const TInviteProgress& progress,
                          bool pageOne, bool endedEarly);
    // An "autoclose" run's items left untyped: on the clipboard (unless
    // `onClipboard` is false) and standard output, one per line, so none is
    // lost when the window goes.
    void LeaveUntypedItems(const std::vector<std::string>& items, bool onClipboard = true);

    // Settings file and log.
    std::string GetIniFileName() const;
    void LoadSettings();
    void SaveSettings();
    void SaveAgreementAccepted();
    std::string GetLogFileName() const;

    // Plays the named sound resource to its end.
    void PlaySoundResource(const std::string& resourceName);

    // The caption FormShow gives the window.
    static std::string Caption();

    TPlatform& Platform;
    IMainView& View;
    IMainPrompts& Prompts;
    // The run's caption, taskbar and notification.
    TRunDisplay Display;

private:
    // The Start button's run on page 1 or 2; `report` says how it ended.
    void StartRun(TRunReport& report);
    // A log whose close failed may miss any name of the run: the box names them.
    void ReportLogCloseFailure(const std::string& error, const std::vector<std::string>& handled,
                               bool pageOne, TRunReport& report);
    // Every end of a Start button's run: page 1's result line, the exit
    // status, for "autoclose" standard error's account, and the close asked
    // for during or at the end of the run.
    void EndRun(const TRunReport& report);
    void CloseIfAsked();
    // Page 1 after a run: the line above Start, and what the names box held
    // when the run typed all of it (asked about before it is typed again).
    void ShowRunResult(const TRunResult& result);
    bool TypeAgainRefused(const std::vector<std::string>& names);
    std::vector<std::string> LastRunTyped;

    std::string ExecutablePath;
    // The run lock an "autorun" start takes at once, so a second program
    // started with it knows before its window shows; held until that run ends.
    std::unique_ptr<TRunLockHold> StartLock;
    // The window was iconic at some time during the run.
    bool WasIconic = false;
};
