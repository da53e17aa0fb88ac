#include "frontend/mainlogic.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <utility>

#include "core/asciitext.h"
#include "core/commandline.h"
#include "core/filebytes.h"
#include "core/fileio.h"
#include "core/filelocations.h"
#include "core/httpaddress.h"
#include "core/inifile.h"
#include "core/names.h"
#include "core/optionsmap.h"
#include "core/runnames.h"
#include "core/sentlog.h"
#include "core/updatereply.h"
#include "core/webaddresses.h"
#include "frontend/runend.h"
#include "macro/inviterun.h"
#include "macro/keyboardoutput.h"
#include "services/httpclient.h"
#include "services/platform.h"

namespace {

// The keys of this window's platform; built where needed, so a sink the
// platform replaces is always the one used.
TKeyboard KeyboardOf(TPlatform& platform) {
    return TKeyboard(platform.Keys.get(), *platform.Clock, *platform.Pump);
}

// The run's view of the main window.
class TWindowHost : public IInviteHost {
public:
    TWindowHost(TMainLogic& logic, TRunReport& report) : Logic(logic), Report(report) {}
    bool CheckCancel() override { return Logic.CheckCancel(); }
    bool CancelPending() override { return Logic.CancelRequested; }
    void WaitSeconds(int seconds) override { Logic.WaitSeconds(seconds); }
    void MinimizeApplication() override { Logic.View.Minimize(); }
    bool ApplicationIconic() override { return Logic.WindowIconic(); }
    void RestoreApplication() override { Logic.View.Restore(); }
    void ShowRunStatus(const std::string& text) override { Logic.View.ShowRunStatus(text); }
    // The user has read the box: the notification of the same end can go.
    void ShowInformation(const std::string& text) override {
        Report.Message = text;
        Logic.Prompts.Inform(text);
        Logic.Display.UserBack();
    }
    // The window closes after the clean-up, which ends the program.
    void CloseMainWindow() override { Logic.CloseAfterRun = true; }
    void PutOnClipboard(const std::string& text) override {
        Logic.Platform.Clipboard->SetText(text);
    }
    void PlaySoundResource(const std::string& name) override { Logic.PlaySoundResource(name); }
    TWindowId OwnWindow() override { return Logic.View.OwnWindow(); }
    void RunStanding(const TRunStanding& standing) override { Logic.Display.Standing(standing); }
    void RunEnded(TInviteEnd end, const TInviteProgress& progress) override {
        Logic.Display.Ended(end, progress);
    }

private:
    TMainLogic& Logic;
    TRunReport& Report;
};

// Undoes the run's preparation on every way out: Finish() at the normal end
// (or after a cancel), the destructor when an error is on its way out.
class TRunCleanup {
public:
    TRunCleanup(TMainLogic& logic, TSentLog& log) : Logic(logic), Log(log) {}
    ~TRunCleanup() {
        if (Finished)
            return;
        EnableControls();
        // The error already on its way is the one the user sees.
        try {
            Log.CloseSentLog();
        } catch (const std::exception&) {
        }
    }
    // A failure that shows only at closing the log is thrown; the window
    // closes (if asked to) once the run's end is reported.
    void Finish() {
        Finished = true;
        EnableControls();
        Log.CloseSentLog();
    }
    TRunCleanup(const TRunCleanup&) = delete;
    TRunCleanup& operator=(const TRunCleanup&) = delete;

private:
    void EnableControls() {
        Logic.Busy = false;
        Logic.View.SetRunControlsEnabled(true);
        Logic.Display.Over();
    }
    TMainLogic& Logic;
    TSentLog& Log;
    bool Finished = false;
};

} // namespace

TPageLook PageLook(TMainPage page, const TSettings& settings) {
    if (page != TMainPage::Import)
        return {200, "Start Macro", "Add names to Invitation dialog.", 0, true};
    // The poll follows its settings: off means no capture.
    return {480, "Import", "Add names to dispatchlog.txt file.",
            settings.ImportAutoPaste ? ClipboardPollMilliseconds(settings.PollInterval) : 0, false};
}

TMainLogic::TMainLogic(TPlatform& platform, IMainView& view, IMainPrompts& prompts,
                       std::string executablePath)
    : Platform(platform), View(view), Prompts(prompts),
      Display(view, platform.Indicator.get(), Caption()),
      ExecutablePath(std::move(executablePath)) {}

void TMainLogic::FormCreate(const std::vector<std::string>& arguments) {
    const TRunWords words = ParseRunWords(arguments);
    AutoRun = words.AutoRun;
    AutoClose = words.AutoClose;
    if (AutoRun) {
        // A lock that cannot be made at all is reported by the run itself.
        try {
            StartLock = std::make_unique<TRunLockHold>(Platform.RunLock.get());
            AnotherRunAtStart = !StartLock->Held();
        } catch (const std::exception&) {
        }
        if (AnotherRunAtStart)
            StartLock.reset();
    }
    // Before the settings are read: they may be among the files carried.
    try {
        CarryOverNotice =
            CarryOverFromBuildTree(ExecutablePath, ProgramFileLocations(ExecutablePath));
    } catch (const std::exception& e) {
        CarryOverNotice = std::string("The settings and log kept in the build folder could not "
                                      "be carried over to your own folders: ") +
                          e.what();
        CarryOverFailed = true;
    }
    LoadSettings();
}

std::string TMainLogic::Caption() {
    return Trim("Quillane") + " " + ProgramVersion + " - Macro by Orrinwell";
}

void TMainLogic::FormShow() {
    View.SetCaption(Caption());
    View.SetCurrentPage(TMainPage::Paste);
    View.UpdatePageState();
    if (!CarryOverNotice.empty()) {
        if (CarryOverFailed)
            Prompts.Error(CarryOverNotice);
        else
            Prompts.Inform(CarryOverNotice);
    }
    // Before anything else happens with the defaults in their place.
    if (SettingsReadError)
        Prompts.Error(*SettingsReadError);
    if (AutoRun) {
        AutoRun = false;
        View.InsertNamesText(Platform.Clipboard->GetText());
        btnStartClick();
    } else if (!Settings.AgreementAccepted) {
        if (View.ShowAgreement()) {
            // Recorded at once, so the question does not come again; when the
            // file refuses it, the acceptance still holds for this run.
            Settings.AgreementAccepted = true;
            try {
                SaveAgreementAccepted();
            } catch (const std::exception& e) {
                Prompts.Error(e.what());
            }
            if (Settings.CheckForUpdates)
                QueryUpdateServer();
        } else {
            View.Close();
        }
    } else if (Settings.CheckForUpdates) {
        QueryUpdateServer();
    }
}

bool TMainLogic::CloseQuery() {
    // Closing during a run stops it before its next key; the window closes
    // once the run has ended, so no key is typed after the program is gone.
    if (!Busy)
        return true;
    CancelRequested = true;
    CloseAfterRun = true;
    return false;
}

void TMainLogic::HandleAppRestore() {
    if (Busy && WasIconic && !View.Iconic())
        CancelRequested = true;
    // The run's own restores come while it is busy; this one is the user's.
    if (!Busy)
        Display.UserBack();
}

bool TMainLogic::WindowIconic() {
    const bool iconic = View.Iconic();
    WasIconic = WasIconic || iconic;
    return iconic;
}

void TMainLogic::Image1Click() {
    if (Prompts.Confirm("Would you like to visit our website now?"))
        OpenWebsite();
}

void TMainLogic::OpenWebsite() {
    Platform.UrlOpener->Open(MakerWebsiteUrl);
}

void TMainLogic::btnStartClick() {
    if (Busy)
        return;
    if (View.CurrentPage() == TMainPage::Import) {
        View.StartImport();
        return;
    }
    TRunReport report;
    try {
        StartRun(report);
    } catch (const std::exception& e) {
        // The usual error box; an "autoclose" program then ends like any run.
        if (!AutoClose) {
            EndRun(report);
            throw;
        }
        report.Message = e.what();
        report.Refused = report.NotTyped.size() == report.Items;
        Prompts.Error(e.what());
        CloseAfterRun = true;
    }
    EndRun(report);
}

void TMainLogic::StartRun(TRunReport& report) {
    const bool pageOne = View.CurrentPage() != TMainPage::Spreadsheet;
    // Only a batch the page offers as ready: a disabled box may still show
    // the numbers of an earlier load.
    const std::vector<std::string> names =
        pageOne ? NamesFromText(View.NamesText())
                : NamesOfBatch(View.BatchList(), View.BatchIndex(), View.BatchBoxEnabled());
    report.Items = names.size();
    report.NotTyped = UntypedNames(names, 0);
    // Refused before anything happens: the box, and for "autoclose" the end.
    const auto refuse = [&](const std::string& message) {
        report.Refused = true;
        report.Message = message;
        Prompts.Inform(message);
        CloseAfterRun = AutoClose;
    };

    // Typing nowhere would lose names silently: say so before anything happens.
    if (!Platform.Keys)
        throw std::runtime_error(Platform.KeysError.empty() ? "Keystroke output is not available"
                                                            : Platform.KeysError);
    // Before the log is touched: a second run types and logs nothing.
    const bool anotherAtStart = AnotherRunAtStart;
    AnotherRunAtStart = false;
    if (anotherAtStart)
        return refuse(AnotherRunMessage);
    const TRunLockHold lock(Platform.RunLock.get());
    if (!lock.Held())
        return refuse(AnotherRunMessage);

    // A layout that cannot make one of the run's keys would drop it and
    // leave the viewer half typed into.
    if (const std::optional<std::string> missing = MissingKeysMessage(Platform.Keys.get()))
        return refuse(*missing);
    if (pageOne && TypeAgainRefused(names))
        return;

    // Names typed without a log line are offered again by the next load: the
    // user decides before anything is typed.
    TSentLog log(SentLogOpener);
    bool logUsable = false;
    if (Settings.LogNames) {
        const std::string path = GetLogFileName();
        std::string reason;
        try {
            log.OpenSentLog(path);
            logUsable = true;
        } catch (const EFileError& e) {
            reason = e.Reason();
        }
        if (!logUsable) {
            const std::string question = "The names log \"" + PathAsText(path) +
                                         "\" cannot be opened for appending: " + reason +
                                         ".\n\nNames typed now would not be recorded, and "
                                         "a later spreadsheet load would offer them again."
                                         "\n\nType the names without logging them?";
            if (!Prompts.ConfirmNo(question)) {
                report.Refused = true;
                report.Message = question + "\n\nNo: nothing was typed.";
                CloseAfterRun = AutoClose;
                return;
            }
            report.LogError = "The names log could not be opened: " + reason;
        }
    }

    CancelRequested = false;
    CloseAfterRun = false;
    Busy = true;
    View.SetRunControlsEnabled(false);
    TRunCleanup cleanup(*this, log);
    Display.Begin(names.size());
    if (pageOne)
        View.SetRunResult("");

    TInviteOptions options;
    options.SearchDelay = Settings.SearchDelay;
    options.OldViewer = Settings.OldViewer;
    options.TypeUserNames = Settings.TypeUserNames;
    options.PlaySound = Settings.MacroPlaySound;
    options.SoundName = Settings.MacroSoundName;
    options.AutoClose = AutoClose;
    options.LeftoverStaysInList = pageOne;
    TWindowHost host(*this, report);
    TInviteProgress progress;
    TInviteEnd end = TInviteEnd::NotStarted;
    // What the run got to, whichever way it ended.
    const auto note = [&] {
        report.NotTyped = UntypedNames(names, progress.ItemsDone);
        report.NotLogged = progress.Unlogged;
        if (!progress.LogError.empty())
            report.LogError = progress.LogError;
        // Typed without a log the user agreed to: the names are still not in it.
        if (Settings.LogNames && !logUsable)
            report.NotLogged = progress.Handled;
    };
    const auto result = [&](bool endedEarly) {
        if (pageOne)
            report.PageOne =
                TRunResult{names, progress.NamesHandled,
                           names.size() - std::min(progress.ItemsDone, names.size()), endedEarly};
    };
    try {
        TKeyboard keyboard = KeyboardOf(Platform);
        end = RunInvite(names, options, host, keyboard, logUsable ? &log : nullptr, progress);
    } catch (const std::exception& e) {
        // Rethrown whatever it is: the names stay whatever the error.
        note();
        KeepUntypedNames(names, progress, pageOne, true);
        Display.Failed(e.what(), progress);
        result(true);
        throw;
    } catch (...) {
        note();
        KeepUntypedNames(names, progress, pageOne, true);
        throw;
    }
    note();
    report.Refused = end == TInviteEnd::NotStarted;
    // A run that did not start typed nothing: the names box stays as it was.
    if (end != TInviteEnd::NotStarted) {
        KeepUntypedNames(names, progress, pageOne, end != TInviteEnd::Completed);
        result(end != TInviteEnd::Completed);
    }
    try {
        cleanup.Finish();
    } catch (const std::exception& e) {
        // The last lines may not have reached the disk: every name of this
        // run is in doubt, and named so it can be imported again.
        ReportLogCloseFailure(e.what(), progress.Handled, pageOne, report);
    }
}

void TMainLogic::ReportLogCloseFailure(const std::string& error,
                                       const std::vector<std::string>& handled, bool pageOne,
                                       TRunReport& report) {
    report.NotLogged = handled;
    report.LogError = error;
    std::string message =
        "The names log could not be written to the end when it was closed.\n" + error + "\n\n";
    if (handled.empty()) {
        message += "No name was typed in this run.";
    } else {
        message += handled.size() == 1 ? "This name was typed and may be missing from the log:"
                                       : "These names were typed and may be missing from the log:";
        for (const std::string& name : handled)
            message += "\n    " + name;
        message += pageOne ? "\n\nThey are now at the top of the names box: once the log can be "
                             "written again, import them on the Import Names page, so a later "
                             "load does not offer them again."
                           : "\n\nCopy them from here so they are not lost: once the log can be "
                             "written again, import them on the Import Names page.";
        if (pageOne) {
            std::string text;
            for (const std::string& name : handled)
                text += name + "\n";
            View.SetNamesText(text + View.NamesText());
        }
    }
    report.Message = message;
    View.Restore();
    Prompts.Error(message);
    CloseAfterRun = CloseAfterRun || AutoClose;
}

void TMainLogic::EndRun(const TRunReport& report) {
    StartLock.reset();
    if (report.PageOne)
        ShowRunResult(*report.PageOne);
    // A program that closes by itself has only its exit status to tell.
    ExitCode = AutoClose ? RunExitStatus(report) : ExitAllTyped;
    if (AutoClose) {
        const std::string text = RunEndText(report);
        // An earlier failed write to standard error must not silence this one.
        std::cerr.clear();
        if (!text.empty())
            std::cerr << text << std::flush;
        // Not on the clipboard while another Quillane pastes from it.
        LeaveUntypedItems(report.NotTyped, report.Message != AnotherRunMessage);
    }
    CloseIfAsked();
}

void TMainLogic::CloseIfAsked() {
    // A close asked for during the run (or the run's own "autoclose")
    // happens once nothing is left to undo.
    if (CloseAfterRun && !Busy) {
        CloseAfterRun = false;
        View.Close();
    }
}

bool TMainLogic::TypeAgainRefused(const std::vector<std::string>& names) {
    // Only the very names the last run typed whole; an "autorun" start has
    // had no run before it, so it is never asked.
    if (LastRunTyped.empty() || names != LastRunTyped)
        return false;
    if (Prompts.ConfirmNo("The names in the box were all typed in the last run. Type them again?"))
        return false;
    return true;
}

void TMainLogic::ShowRunResult(const TRunResult& result) {
    View.SetRunResult(RunResultLine(result.NamesTyped, result.ItemsLeft));
    // The box still holds these names; typing them again takes a Yes.
    if (!result.EndedEarly && result.ItemsLeft == 0 && result.NamesTyped > 0)
        LastRunTyped = result.Names;
    else
        LastRunTyped.clear();
}

void TMainLogic::KeepUntypedNames(const std::vector<std::string>& names,
                                  const TInviteProgress& progress, bool pageOne, bool endedEarly) {
    const size_t itemsDone = progress.ItemsDone;
    const size_t left = names.size() - std::min(itemsDone, names.size());
    // Page 1 then holds exactly what was not typed, so Start goes on with it,
    // and in front the names typed but missing from the log, so none is lost.
    if (pageOne && (endedEarly || left > 0)) {
        std::string rest;
        std::vector<std::string> kept = progress.Unlogged;
        for (const std::string& name : UntypedNames(names, itemsDone))
            kept.push_back(name);
        for (const std::string& name : kept) {
            if (!rest.empty())
                rest += '\n';
            rest += name;
        }
        View.SetNamesText(rest);
    }
}

void TMainLogic::LeaveUntypedItems(const std::vector<std::string>& items, bool onClipboard) {
    if (items.empty())
        return;
    // The window is about to go: the clipboard and standard output are all
    // that can hold them. On the clipboard, "Send Invitations" and another
    // "autorun autoclose" go on with the next ones.
    std::string text;
    for (const std::string& item : items) {
        std::cout << item << '\n';
        text += (text.empty() ? "" : "\r\n") + item;
    }
    std::cout.flush();
    if (!onClipboard) {
        std::cerr << "Quillane: the " << items.size() << (items.size() == 1 ? " item" : " items")
                  << " not typed are on standard output, one per line." << std::endl;
        return;
    }
    try {
        Platform.Clipboard->SetText(text);
        std::cerr << "Quillane: the " << items.size() << (items.size() == 1 ? " item" : " items")
                  << " not typed are on the clipboard and on standard output, one per line."
                  << std::endl;
    } catch (const std::exception& e) {
        std::cerr << "Quillane: the " << items.size() << (items.size() == 1 ? " item" : " items")
                  << " not typed are on standard output, one per line (the clipboard: " << e.what()
                  << ")." << std::endl;
    }
}

void TMainLogic::WaitSeconds(int seconds) {
    WaitSecondsWith(seconds, *Platform.Clock, *Platform.Pump, CancelRequested);
}

bool TMainLogic::CheckCancel() {
    Platform.Pump->ProcessPendingEvents();
    return CancelRequested;
}

void TMainLogic::QueryUpdateServer() {
    // No server is configured by default: then there is nothing to ask, and
    // an error box at every start would help nobody.
    if (Settings.UpdateUrl.empty())
        return;
    const std::string problem = UpdateServerProblem(Settings.UpdateUrl);
    if (!problem.empty())
        throw std::runtime_error("Update check: " + problem);

    std::string body;
    try {
        body = Platform.Http->Get(
            UpdateQueryUrl(Settings.UpdateUrl, ProgramVersion),
            {"Accept: text/html, */*", "User-Agent: Mozilla/3.0 (compatible; Indy Library)"});
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("Update check failed: ") + e.what());
    }

    // Only an https page is offered (ParseUpdateReply); the opener checks
    // the address once more itself.
    const TUpdateOffer offer = ParseUpdateReply(body);
    if (offer.Offered && Prompts.Confirm(offer.Question))
        Platform.UrlOpener->Open(offer.DownloadUrl);
}

std::string TMainLogic::GetIniFileName() const {
    // Decided once, when the window is created, together with the log.
    return ProgramFileLocations(ExecutablePath).SettingsFile;
}

void TMainLogic::LoadSettings() {
    const TIniFile ini(GetIniFileName());
    ::LoadSettings(Settings, ini);
    SettingsReadError = SettingsReadErrorText(ini);
}

void TMainLogic::SaveSettings() {
    // The user's settings folder may not exist before the first save.
    CreateFolderFor(GetIniFileName());
    TIniFile ini(GetIniFileName());
    ::SaveSettings(Settings, ini);
}

void TMainLogic::SaveAgreementAccepted() {
    // Often the very first write: the user's settings folder may not exist yet.
    CreateFolderFor(GetIniFileName());
    TIniFile ini(GetIniFileName());
    ::SaveAgreementAccepted(ini);
}

std::string TMainLogic::GetLogFileName() const {
    const std::string path = ProgramFileLocations(ExecutablePath).LogFile;
    // Writers open the log right after asking for its path, and the user's
    // data folder may not exist before the first name.
    try {
        CreateFolderFor(path);
    } catch (const std::exception&) {
        // Not reported here: readers find no log and go on (none was ever
        // written there), and a writer's open fails and is reported in its
        // own way (a run offers to type without logging).
    }
    return path;
}

void TMainLogic::PlaySoundResource(const std::string& resourceName) {
    Platform.Sound->PlayResource(resourceName);
}
