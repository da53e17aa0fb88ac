// The main window's logic over a recording view and recording prompts: the
// start-up decision, the Start button's run and its ways out, restore and
// close during a run, the update check.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/names.h"
#include "frontend/mainlogic.h"
#include "frontend/runend.h"
#include "macro/inviterun.h"
#include "macro/virtualkeys.h"
#include "support/fakelogfile.h"
#include "support/platformfakes.h"
#include "support/tempdir.h"
#include "text/pathtext.h"

namespace {

using Texts = std::vector<std::string>;

// Window and boxes in one: every call lands in one event list, in order.
class TRecordingWindow : public IMainView, public IMainPrompts {
public:
    Texts Events;
    TMainPage Page = TMainPage::Paste;
    std::string Names;
    std::vector<std::string> Batches;
    // -1 stands for no selection in the batch box.
    int Batch = -1;
    bool BatchEnabled = false;
    bool ControlsEnabled = true;
    bool AcceptAgreement = false;
    bool ConfirmAnswer = true;
    TMainLogic* Logic = nullptr; // for Close(), which asks CloseQuery first
    // A tiling desktop ignores the minimize: the window is never iconic.
    bool Minimizes = true;
    bool IconicNow = false;

    TMainPage CurrentPage() override { return Page; }
    void SetCurrentPage(TMainPage page) override {
        Page = page;
        Events.push_back("page " + std::to_string(static_cast<int>(page)));
    }
    void UpdatePageState() override {}
    // Every caption; Events has only FormShow's (a run's captions
    // have tests of their own).
    Texts Captions;
    void SetCaption(const std::string& text) override {
        if (Captions.empty() && text == TMainLogic::Caption())
            Events.push_back("caption " + text);
        Captions.push_back(text);
    }
    std::string NamesText() override { return Names; }
    void SetNamesText(const std::string& text) override { Names = text; }
    void InsertNamesText(const std::string& text) override { Names = text + Names; }
    std::string RunResult;
    void SetRunResult(const std::string& text) override { RunResult = text; }
    const std::vector<std::string>& BatchList() override { return Batches; }
    int BatchIndex() override { return Batch; }
    bool BatchBoxEnabled() override { return BatchEnabled; }
    void StartImport() override { Events.push_back("import"); }
    void SetRunControlsEnabled(bool enabled) override {
        ControlsEnabled = enabled;
        Events.push_back(enabled ? "controls on" : "controls off");
    }
    void Minimize() override {
        Events.push_back("minimize");
        IconicNow = Minimizes;
    }
    bool Iconic() override { return IconicNow; }
    void ShowRunStatus(const std::string& text) override {
        Events.push_back("status " + text.substr(0, 20));
    }
    void Restore() override {
        Events.push_back("restore");
        IconicNow = false;
    }
    void Close() override {
        Events.push_back(!Logic || Logic->CloseQuery() ? "close" : "close refused");
    }
    TWindowId OwnWindow() override { return 7; }
    bool ShowAgreement() override {
        Events.push_back("agreement");
        return AcceptAgreement;
    }

    bool Confirm(const std::string& text) override {
        Events.push_back("confirm " + text);
        return ConfirmAnswer;
    }
    // Logged under another prefix than Confirm, so a search for "confirm " with its space does not
    // find this question. The text is cut to 14 characters.
    bool ConfirmNo(const std::string& text) override {
        Events.push_back("confirm-no " + text.substr(0, 14));
        return ConfirmAnswer;
    }
    void Inform(const std::string& text) override { Events.push_back("inform " + text); }
    void Error(const std::string& text) override { Events.push_back("error " + text); }

    // Matches the start of an event, so "close" is found in "close refused" as well. Tests that
    // need the exact event compare the list itself.
    bool Has(const std::string& prefix) const {
        for (const std::string& e : Events)
            if (e.compare(0, prefix.size(), prefix) == 0)
                return true;
        return false;
    }
};

// The viewer has the focus once the program is minimized.
constexpr TWindowId ViewerWindow = 0x5a000001;

class MainLogicTest : public ::testing::Test {
public: // the table of ways out arranges each case through them
    TTempDir Dir;
    TFakeServices Fakes;
    TRecordingWindow Window;
    TMainLogic Logic{Fakes.Platform, Window, Window, Dir.File("quillane")};

    // FormCreate reads the settings, so the values for the tests are set after it; set before,
    // they could be overwritten. The viewer has the focus from the start, so a run can type
    // without any user action.
    void SetUp() override {
        Window.Logic = &Logic;
        Fakes.Keys->Focus = ViewerWindow;
        Logic.FormCreate({});
        Logic.Settings.SearchDelay = 1;
        Logic.Settings.MacroPlaySound = false;
        Logic.Settings.UpdateUrl = "http://127.0.0.1:9/";
    }
    std::string LogPath() const { return Dir.File("dispatchlog.txt"); }
    // Counts key-down events of Enter and ignores the releases. A name takes two Enters, and the
    // list is not cleared between runs, so a second run of one name brings the count from 2 to 4.
    size_t Enters() const {
        size_t n = 0;
        for (const auto& e : Fakes.Keys->Events)
            n += e.VirtualKey == vkReturn && e.Down;
        return n;
    }
};

TEST_F(MainLogicTest, StartUpChoosesAutorunAgreementOrUpdateCheck) {
    struct Case {
        const char* name;
        bool autoRun, accepted, acceptNow, checkUpdates;
        Texts expected; // events after caption and page
        size_t requests;
        bool typed;
    };
    // A run that typed every name makes the next Start ask before typing
    // them again: the cases that must not be asked come first.
    const Case cases[] = {
        {"autorun skips agreement and update check",
         true,
         false,
         false,
         true,
         {"controls off", "minimize", "controls on"},
         0,
         true},
        {"refused agreement closes before any update check",
         false,
         false,
         false,
         true,
         {"agreement", "close"},
         0,
         false},
        {"accepted now, then the update check", false, false, true, true, {"agreement"}, 1, false},
        {"accepted now, updates off", false, false, true, false, {"agreement"}, 0, false},
        {"accepted before: only the update check", false, true, false, true, {}, 1, false},
        {"accepted before, updates off: nothing", false, true, false, false, {}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Everything is new for each case, because the settings file and the events of an earlier
        // case would change the outcome.
        TTempDir dir;
        TFakeServices fakes;
        fakes.Keys->Focus = ViewerWindow;
        fakes.Clipboard->Text = "Ava Sample";
        TRecordingWindow window;
        window.AcceptAgreement = c.acceptNow;
        TMainLogic logic(fakes.Platform, window, window, dir.File("quillane"));
        logic.FormCreate(c.autoRun ? Texts{"AutoRun"} : Texts{});
        logic.Settings.MacroPlaySound = false;
        logic.Settings.SearchDelay = 1;
        // Set after FormCreate, which reads the settings, and before FormShow, which acts on them.
        logic.Settings.AgreementAccepted = c.accepted;
        logic.Settings.CheckForUpdates = c.checkUpdates;
        logic.Settings.UpdateUrl = "http://127.0.0.1:9/";
        window.Logic = &logic;
        logic.FormShow();

        // Caption and page come first whichever way is taken, so the table leaves them out and
        // they are added here.
        Texts expected = {"caption " + TMainLogic::Caption(), "page 0"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(window.Events, expected);
        EXPECT_EQ(fakes.Http->Requests.size(), c.requests);
        EXPECT_EQ(!fakes.Keys->Events.empty(), c.typed);
        EXPECT_FALSE(logic.AutoRun) << "autorun happens once";
        // An acceptance is written at once; a refusal or autorun writes nothing.
        EXPECT_EQ(ReadFile(dir.File("quillane.ini")).find("accepted") != std::string::npos,
                  c.acceptNow);
    }
}

TEST_F(MainLogicTest, AutorunTypesTheClipboardAndLogsIt) {
    Fakes.Clipboard->Text = "Ava Sample, Ben Second";
    Logic.AutoRun = true;
    Logic.Settings.AgreementAccepted = false;
    Logic.FormShow();
    EXPECT_EQ(Fakes.Clipboard->Written, (Texts{"ava.sample", "ben.second"}));
    EXPECT_EQ(ReadFile(LogPath()), "Ava Sample\r\nBen Second\r\n");
    EXPECT_EQ(Window.Names, "Ava Sample, Ben Second") << "a completed run leaves the box alone";
}

TEST_F(MainLogicTest, WithLoggingOffTheLogIsNeitherCreatedNorChanged) {
    Logic.Settings.LogNames = false;
    Window.Names = "Ava Sample";
    Logic.btnStartClick();
    EXPECT_EQ(Fakes.Clipboard->Written, Texts{"ava.sample"});
    EXPECT_FALSE(std::filesystem::exists(LogPath()));
    WriteFile(LogPath(), "Old Name\r\n");
    Window.Names = "Ben Second";
    Logic.btnStartClick();
    EXPECT_EQ(Fakes.Clipboard->Written, (Texts{"ava.sample", "ben.second"}));
    EXPECT_EQ(ReadFile(LogPath()), "Old Name\r\n");
}

// An autorun start takes the run lock at once, so a second program started
// with it knows before its window shows (which then keeps off the keyboard)
// and only says so; the first holds the lock until its run has ended.
TEST_F(MainLogicTest, AnAutorunStartHoldsTheLockFromTheStart) {
    Fakes.Clipboard->Text = "Ava Sample";
    for (const bool another : {false, true}) {
        SCOPED_TRACE(another ? "another Quillane types" : "the first one");
        Window.Events.clear();
        Window.Names.clear();
        Fakes.Keys->Events.clear();
        Fakes.RunLock->Elsewhere = another;
        TMainLogic logic(Fakes.Platform, Window, Window, Dir.File("quillane"));
        Window.Logic = &logic;
        logic.FormCreate({"autorun", "autoclose"});
        logic.Settings.SearchDelay = 0;
        logic.Settings.MacroPlaySound = false;
        EXPECT_EQ(logic.AnotherRunAtStart, another);
        EXPECT_EQ(Fakes.RunLock->Held, !another);
        logic.FormShow();
        EXPECT_FALSE(Fakes.RunLock->Held);
        EXPECT_EQ(Window.Has("inform Another Quillane is typing names right now: wait for it "
                             "to finish."),
                  another);
        EXPECT_EQ(Enters(), another ? 0u : 2u);
        EXPECT_EQ(logic.ExitCode, another ? 3 : 0);
        EXPECT_EQ(Window.Events.back(), "close");
        Window.Logic = &Logic;
    }
    EXPECT_EQ(ReadFile(LogPath()), "Ava Sample\r\n");
}

TEST_F(MainLogicTest, ASettingsReadErrorIsReportedFirst) {
    Logic.SettingsReadError = "The settings file could not be read";
    Logic.Settings.AgreementAccepted = false;
    Logic.FormShow();
    // The error comes after caption and page but before the agreement. The window's default answer
    // refuses the agreement, so the list ends with "close".
    EXPECT_EQ(Window.Events,
              (Texts{"caption " + TMainLogic::Caption(), "page 0",
                     "error The settings file could not be read", "agreement", "close"}));
}

TEST_F(MainLogicTest, AnAgreementTheFileRefusesStillHoldsForThisRun) {
    // A folder where the settings file should be: it cannot be written.
    std::filesystem::create_directory(Dir.File("quillane.ini"));
    Window.AcceptAgreement = true;
    Logic.Settings.AgreementAccepted = false;
    // Without the update check, the event list ends with the error about the file and has exactly
    // four entries.
    Logic.Settings.CheckForUpdates = false;
    Logic.FormShow();
    // The acceptance stays in memory although it could not be saved, so the window is not closed.
    EXPECT_TRUE(Logic.Settings.AgreementAccepted);
    ASSERT_EQ(Window.Events.size(), 4u);
    EXPECT_EQ(Window.Events[2], "agreement");
    // Just the prefix is checked, since the rest of the message may depend on the system.
    EXPECT_EQ(Window.Events[3].substr(0, 6), "error ");
}

TEST_F(MainLogicTest, ALogThatCannotBeOpenedAsksAndNoStopsBeforeAnything) {
    // A folder in the log's place cannot be opened for appending, even by root.
    std::filesystem::create_directory(LogPath());
    Window.Names = "Ava Sample";
    for (const bool goOn : {false, true}) {
        SCOPED_TRACE(goOn ? "Yes: typed without a log" : "No: nothing happens");
        Window.Events.clear();
        Window.ConfirmAnswer = goOn;
        Logic.btnStartClick();
        ASSERT_FALSE(Window.Events.empty());
        EXPECT_EQ(Window.Events[0], "confirm-no The names log ");
        EXPECT_EQ(Window.Has("controls off"), goOn);
        EXPECT_EQ(Enters(), goOn ? 2u : 0u);
        EXPECT_FALSE(Logic.Busy);
    }
    EXPECT_EQ(Fakes.Clipboard->Written, Texts{"ava.sample"});
}

TEST_F(MainLogicTest, KeysThatCannotBeTypedStopTheRunBeforeAnything) {
    Window.Names = "Ava Sample";
    // One missing key is enough to stop the run. The check comes before the controls are disabled
    // and the window is minimized, so the message is the single event.
    Fakes.Keys->Unavailable = {vkTab};
    Logic.btnStartClick();
    ASSERT_EQ(Window.Events.size(), 1u);
    EXPECT_EQ(Window.Events[0].substr(0, 26), "inform Nothing was typed: ");
    EXPECT_TRUE(Fakes.Keys->Events.empty());

    // No key sink at all is an error, with the platform's reason.
    Fakes.Platform.Keys.reset();
    Fakes.Platform.KeysError = "No X server";
    // The exception is caught by hand because its text matters: it must be the platform's reason,
    // unchanged. FAIL leaves the test at once if nothing was thrown.
    try {
        Logic.btnStartClick();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "No X server");
    }
    // The events were not cleared in between, so this covers both refusals.
    EXPECT_FALSE(Window.Has("controls off"));
}

TEST_F(MainLogicTest, EachPageGivesItsOwnNames) {
    Window.Names = "Ava Sample";
    Window.Batches = {"Cid Third,Dee Fourth", "Eve Fifth"};
    struct Case {
        TMainPage page;
        int batch;
        bool batchEnabled;
        Texts typed;
        bool imported;
        bool error; // a batch the page does not offer
    };
    const Case cases[] = {
        {TMainPage::Paste, -1, false, {"ava.sample"}, false, false},
        {TMainPage::Spreadsheet, 1, true, {"eve.fifth"}, false, false},
        // A disabled batch box may still show an earlier load's numbers.
        {TMainPage::Spreadsheet, 1, false, {}, false, true},
        {TMainPage::Spreadsheet, 2, true, {}, false, true},
        {TMainPage::Import, 0, true, {}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.page) * 10 + c.batch);
        Fakes.Clipboard->Written.clear();
        Window.Events.clear();
        Window.Page = c.page;
        Window.Batch = c.batch;
        Window.BatchEnabled = c.batchEnabled;
        if (c.error)
            EXPECT_THROW(Logic.btnStartClick(), std::runtime_error);
        else
            Logic.btnStartClick();
        EXPECT_EQ(Fakes.Clipboard->Written, c.typed);
        EXPECT_EQ(Window.Has("import"), c.imported);
        EXPECT_TRUE(Window.ControlsEnabled);
        EXPECT_FALSE(Logic.Busy);
    }
    EXPECT_EQ(Window.Names, "Ava Sample") << "only page 1's runs touch its box";
}

TEST_F(MainLogicTest, UntypedNamesGoBackToPageOneAndSetTheExitStatus) {
    struct Case {
        const char* name;
        bool autoClose;
        bool restore; // true: restored after the first name; false: focus moved
        int exitCode;
        bool closed;
    };
    const Case cases[] = {
        {"restore cancels", false, true, 0, false},
        {"restore cancels, autoclose", true, true, 3, false},
        {"focus moved, autoclose", true, false, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTempDir dir;
        TFakeServices fakes;
        TRecordingWindow window;
        TMainLogic logic(fakes.Platform, window, window, dir.File("quillane"));
        window.Logic = &logic;
        logic.FormCreate(c.autoClose ? Texts{"autoclose"} : Texts{});
        logic.Settings.SearchDelay = 1;
        logic.Settings.MacroPlaySound = false;
        window.Names = "Ava Sample\nBen Second\nCid Third";
        // The first name's pick is its second Enter; then the user steps in.
        int enters = 0;
        fakes.Keys->FocusScript = [&] { return enters >= 2 && !c.restore ? 99 : ViewerWindow; };
        fakes.Clock->OnSleep = [&] {
            enters = 0;
            for (const auto& e : fakes.Keys->Events)
                enters += e.VirtualKey == vkReturn && e.Down;
            if (enters >= 2 && c.restore) {
                window.IconicNow = false; // the window manager shows it again
                logic.HandleAppRestore();
            }
        };
        logic.btnStartClick();
        EXPECT_EQ(window.Names, "Ben Second\nCid Third");
        EXPECT_EQ(logic.ExitCode, c.exitCode);
        EXPECT_EQ(window.Has("close"), c.closed);
        EXPECT_EQ(ReadFile(dir.File("dispatchlog.txt")), "Ava Sample\r\n");
        EXPECT_FALSE(logic.Busy);
        EXPECT_TRUE(window.ControlsEnabled);
    }
}

// A name typed but not logged goes back to the top of the names box with
// the untyped rest, so Start or an import can still record it; an autoclose
// run then closes with a status of its own.
TEST_F(MainLogicTest, ANameThatCouldNotBeLoggedStaysOnPageOneAndSetsTheExitStatus) {
    TFakeLogFile::TState file;
    file.AppendError = ENOSPC; // a full disk
    Logic.SentLogOpener = [&file](const std::string&, std::string&, int&) {
        return std::make_unique<TFakeLogFile>(file);
    };
    for (const bool autoClose : {false, true}) {
        SCOPED_TRACE(autoClose);
        Window.Events.clear();
        Fakes.Indicator->Calls.clear();
        Logic.AutoClose = autoClose;
        Window.Names = "Ava Sample\nBen Second\nCid Third";
        Logic.btnStartClick();
        // The taskbar shows the failure, the notification says it.
        ASSERT_GE(Fakes.Indicator->Calls.size(), 3u);
        const Texts shown(Fakes.Indicator->Calls.begin() + 1, Fakes.Indicator->Calls.begin() + 3);
        EXPECT_EQ(shown, (Texts{"error 0/3", "notify Typing stopped: a name could not be written "
                                             "to the names log. 0 names typed."}));
        EXPECT_EQ(Window.Names, "Ava Sample\nBen Second\nCid Third");
        EXPECT_EQ(Enters(), autoClose ? 4u : 2u) << "no name after the failed one";
        EXPECT_EQ(Logic.ExitCode, autoClose ? 4 : 0);
        EXPECT_TRUE(Window.Has("inform Typing stopped: a name could not be written"));
        EXPECT_EQ(Window.Has("close"), autoClose);
        EXPECT_TRUE(Window.ControlsEnabled);
    }
}

#ifndef _WIN32
// The program of a build tree carries the files an older version left there
// to the user's folders before reading the settings, and says where they went.
TEST(MainLogicBuildTree, FilesLeftInTheBuildFolderAreCarriedOverAndTheUserIsTold) {
    TTempDir build, home;
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    setenv("HOME", home.Path.string().c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    WriteFile(build.File("CMakeCache.txt"), "");
    WriteFile(build.File("quillane.ini"), "[Macro]\r\nSearch Delay=7\r\n[Main]\r\nUpdates=no\r\n");
    WriteFile(build.File("dispatchlog.txt"), "Ava Sample\r\n");

    TFakeServices fakes;
    TRecordingWindow window;
    TMainLogic logic(fakes.Platform, window, window, build.File("quillane"));
    logic.FormCreate({});
    EXPECT_EQ(logic.Settings.SearchDelay, 7) << "the settings read are the carried ones";
    EXPECT_EQ(logic.GetLogFileName(), home.File(".local/share/quillane/dispatchlog.txt"));
    EXPECT_EQ(ReadFile(logic.GetLogFileName()), "Ava Sample\r\n");
    logic.FormShow();
    EXPECT_TRUE(window.Has("inform Quillane no longer keeps its settings and log in its build "
                           "folder"));
    if (oldHome)
        setenv("HOME", savedHome.c_str(), 1);
}
#endif

// A desktop that ignores the minimize answers it with a "restore" (the
// toolkit had marked the window minimized): that is no cancel. The run waits
// for the user to click into the viewer instead.
TEST_F(MainLogicTest, OnADesktopThatDoesNotMinimizeTheUserHandsOverTheKeyboard) {
    constexpr TWindowId Own = 7;
    struct Case {
        const char* name;
        uint32_t viewerFromMs; // 0: nobody clicks
        uint32_t backFromMs;   // 0: the focus stays with the viewer
        bool typed;
        const char* message; // start of the message, "" for none
    };
    const Case cases[] = {
        {"the user clicks into the viewer", 5000, 0, true, ""},
        {"the focus comes back", 5000, 6000, false,
         "inform Nothing was typed: the keyboard focus came back"},
        {"nobody clicks", 0, 0, false, "inform Nothing was typed: nobody clicked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTempDir dir;
        TFakeServices fakes;
        TRecordingWindow window;
        TMainLogic logic(fakes.Platform, window, window, dir.File("quillane"));
        window.Logic = &logic;
        window.Minimizes = false;
        logic.FormCreate({"autoclose"});
        logic.Settings.SearchDelay = 1;
        logic.Settings.MacroPlaySound = false;
        window.Names = "Ava Sample, Single\nBen Second";
        fakes.Keys->FocusScript = [&] {
            const uint32_t now = fakes.Clock->NowMs;
            if (c.viewerFromMs && now >= c.viewerFromMs && !(c.backFromMs && now >= c.backFromMs))
                return ViewerWindow;
            return Own;
        };
        // The toolkit's restore event comes right after the minimize request.
        fakes.Clock->OnSleep = [&] {
            if (fakes.Clock->NowMs == 101)
                logic.HandleAppRestore();
        };
        logic.btnStartClick();
        EXPECT_FALSE(logic.CancelRequested && c.typed);
        // Untyped, the names go back on the clipboard in one piece.
        EXPECT_EQ(fakes.Clipboard->Written.size(), c.typed ? 2u : 1u);
        EXPECT_EQ(Texts(window.Events.begin(), window.Events.begin() + 3),
                  (Texts{"controls off", "minimize", "status This desktop does no"}));
        if (c.typed) {
            EXPECT_EQ(window.Events.back(), "close");
            EXPECT_EQ(logic.ExitCode, 0);
            EXPECT_EQ(ReadFile(dir.File("dispatchlog.txt")), "Ava Sample\r\nBen Second\r\n");
        } else {
            EXPECT_TRUE(window.Has(c.message));
            // The user reads why in the box; an unattended program then ends.
            EXPECT_EQ(window.Events.back(), "close");
            EXPECT_EQ(logic.ExitCode, 3);
            EXPECT_TRUE(fakes.Keys->Events.empty());
            EXPECT_EQ(window.Names, "Ava Sample\nSingle\nBen Second") << "the names stay";
            EXPECT_EQ(ReadFile(dir.File("dispatchlog.txt")), "");
        }
        EXPECT_TRUE(window.ControlsEnabled);
    }
}

// With "autoclose" every way a run ends has its status, the box's text on
// standard error with the items not typed, and a close after the box: no
// unattended run stays open, and none that left items or log lines exits 0.
TEST_F(MainLogicTest, EveryWayAnAutocloseRunEndsHasItsStatusAndMessage) {
    const std::string bothLeft =
        "Quillane: 2 of 2 items were not typed:\n    Ava Sample\n    Ben Second\n";
    struct Case {
        const char* name;
        std::function<void(MainLogicTest&, TFakeLogFile::TState&)> arrange;
        int status;
        size_t enters;       // Enter presses: 2 per name typed
        std::string box;     // the box's start: "inform ..." or "error ..."
        std::string stderr_; // the start of standard error ("" for none)
        std::string stderrEnd;
        std::string log; // the log afterwards
    };
    const Case cases[] = {
        {"another Quillane types",
         [](MainLogicTest& t, TFakeLogFile::TState&) { t.Fakes.RunLock->Elsewhere = true; }, 3, 0,
         "inform Another Quillane is typing names right now: wait for it to finish.",
         "Quillane: Another Quillane is typing names right now: wait for it to finish.\n" +
             bothLeft,
         "", ""},
        {"no window has the focus",
         [](MainLogicTest& t, TFakeLogFile::TState&) { t.Fakes.Keys->Focus = 0; }, 3, 0,
         "inform No program has the keyboard", "Quillane: No program has the keyboard", bothLeft,
         ""},
        {"the log cannot be opened, No",
         [](MainLogicTest& t, TFakeLogFile::TState&) {
             t.Logic.SentLogOpener = [](const std::string&, std::string& reason, int& error) {
                 reason = "Permission denied";
                 error = EACCES;
                 return std::unique_ptr<ISentLogFile>();
             };
             t.Window.ConfirmAnswer = false;
         },
         3, 0, "confirm-no The names log ", "Quillane: The names log \"",
         "Type the names without logging them?\n\nNo: nothing was typed.\n" + bothLeft, ""},
        {"the clipboard fails",
         [](MainLogicTest& t, TFakeLogFile::TState&) { t.Fakes.Clipboard->Fail = true; }, 3, 0,
         "error Cannot open clipboard", "Quillane: Cannot open clipboard\n" + bothLeft, "", ""},
        {"every name typed", [](MainLogicTest&, TFakeLogFile::TState&) {}, 0, 4, "", "", "",
         "Ava Sample\r\nBen Second\r\n"},
        {"the log cannot be opened, Yes",
         [](MainLogicTest& t, TFakeLogFile::TState&) {
             t.Logic.SentLogOpener = [](const std::string&, std::string& reason, int& error) {
                 reason = "Permission denied";
                 error = EACCES;
                 return std::unique_ptr<ISentLogFile>();
             };
         },
         4, 4, "confirm-no The names log ",
         "Quillane: typed but missing from the log: \"Ava Sample\" \"Ben Second\". The names log "
         "could not be opened: Permission denied\n",
         "", ""},
        {"the log's close fails",
         [](MainLogicTest& t, TFakeLogFile::TState& file) {
             file.CloseError = EIO;
             t.Logic.SentLogOpener = [&file](const std::string&, std::string&, int&) {
                 return std::make_unique<TFakeLogFile>(file);
             };
         },
         4, 4,
         "error The names log could not be written to the end when it was closed.\nCannot "
         "write to the names log",
         "Quillane: The names log could not be written to the end when it was closed.",
         "typed but missing from the log: \"Ava Sample\" \"Ben Second\". Cannot write to the "
         "names log",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window.Events.clear();
        Window.ConfirmAnswer = true;
        Fakes.Keys->Events.clear();
        Fakes.Keys->Focus = ViewerWindow;
        Fakes.Clipboard->Fail = false;
        Fakes.Clipboard->Written.clear();
        Fakes.RunLock->Elsewhere = false;
        Logic.SentLogOpener = OpenSentLogFile;
        std::filesystem::remove(LogPath());
        TFakeLogFile::TState file;
        c.arrange(*this, file);
        Logic.AutoClose = true;
        Window.Names = "Ava Sample\nBen Second";
        testing::internal::CaptureStdout(); // the items left, one per line
        testing::internal::CaptureStderr();
        Logic.btnStartClick();
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, c.status == 3 ? "Ava Sample\nBen Second\n" : "");
        // The other Quillane pastes from the clipboard: it is left alone.
        if (Fakes.RunLock->Elsewhere) {
            EXPECT_TRUE(Fakes.Clipboard->Written.empty());
        }
        EXPECT_EQ(Logic.ExitCode, c.status);
        EXPECT_EQ(Enters(), c.enters);
        EXPECT_EQ(Window.Events.back(), "close") << "an unattended run always ends";
        if (!c.box.empty()) {
            EXPECT_TRUE(Window.Has(c.box));
        }
        EXPECT_EQ(err.rfind(c.stderr_, 0), 0u) << err;
        EXPECT_NE(err.find(c.stderrEnd), std::string::npos) << err;
        EXPECT_EQ(ReadFile(LogPath()), c.log);
        EXPECT_EQ(Fakes.RunLock->Held, false) << "the lock is given back";
        EXPECT_FALSE(Logic.Busy);
    }
}

// An "autoclose" run closes the window: what it did not type goes on the
// clipboard and standard output, one per line, so that the next "autorun
// autoclose" (after the user pressed "Send Invitations") goes on with it.
TEST_F(MainLogicTest, AutocloseLeavesTheUntypedItemsWhereTheNextRunFindsThem) {
    std::string names;
    for (int i = 0; i < 150; ++i)
        names += (i ? ", " : "") + std::string("Name ") + static_cast<char>('A' + i / 26) +
                 static_cast<char>('a' + i % 26);
    Fakes.Clipboard->Text = names;
    std::string expectedOut, expectedClipboard;
    std::vector<std::string> all;
    SplitNames(all, names, ",");
    for (size_t i = 100; i < all.size(); ++i) {
        expectedOut += all[i] + "\n";
        expectedClipboard += (i > 100 ? "\r\n" : "") + all[i];
    }
    Logic.AutoRun = true;
    Logic.AutoClose = true;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Logic.FormShow();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expectedOut);
    std::string listed;
    for (size_t i = 100; i < all.size(); ++i)
        listed += "    " + all[i] + "\n";
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Quillane: 50 of 150 items were not typed:\n" + listed +
                  "Quillane: the 50 items not typed are on the clipboard and on standard output, "
                  "one per line.\n");
    EXPECT_EQ(Fakes.Clipboard->Text, expectedClipboard);
    EXPECT_EQ(Logic.ExitCode, 3);
    EXPECT_EQ(Window.Events.back(), "close");

    // The next program run, on what the clipboard holds now.
    TRecordingWindow window;
    TMainLogic next(Fakes.Platform, window, window, Dir.File("quillane"));
    window.Logic = &next;
    next.FormCreate({"autorun", "autoclose"});
    next.Settings.SearchDelay = 1;
    next.Settings.MacroPlaySound = false;
    Fakes.Clipboard->Written.clear();
    testing::internal::CaptureStdout();
    next.FormShow();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "nothing left";
    ASSERT_EQ(Fakes.Clipboard->Written.size(), 50u);
    EXPECT_EQ(Fakes.Clipboard->Written.front(), "name.dw"); // "Name Dw", the 101st
    EXPECT_EQ(Fakes.Clipboard->Written.back(), "name.ft");
    EXPECT_EQ(next.ExitCode, 0);
    std::string logged;
    for (const std::string& name : all)
        logged += name + "\r\n";
    EXPECT_EQ(ReadFile(LogPath()), logged) << "every name once, in order";
}

// A run that refuses its target types nothing; with "autoclose" it closes
// with the status for untyped items and leaves every item.
TEST_F(MainLogicTest, AnAutocloseRunIntoTheDesktopLeavesEveryItem) {
    Fakes.Keys->Kinds[ViewerWindow] = TWindowKind::Shell;
    Logic.AutoClose = true;
    Window.Names = "Ava Sample, Single\nBen Second";
    testing::internal::CaptureStdout();
    Logic.btnStartClick();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Ava Sample\nSingle\nBen Second\n");
    EXPECT_TRUE(Fakes.Keys->Events.empty());
    EXPECT_EQ(ReadFile(LogPath()), "");
    EXPECT_TRUE(Window.Has("inform No program has the keyboard: open the viewer's Person "
                           "Chooser, click into its search box, then press Start Macro."));
    EXPECT_EQ(Window.Events.back(), "close");
    EXPECT_EQ(Logic.ExitCode, 3);
    EXPECT_EQ(Window.Names, "Ava Sample, Single\nBen Second") << "the box as it was";
}

TEST_F(MainLogicTest, AutocloseAfterACompleteRunClosesWithStatusZero) {
    Logic.AutoClose = true;
    // A complete run has to reset the status, or the 3 would be reported for a run that typed
    // everything.
    Logic.ExitCode = 3; // from an earlier run
    Window.Names = "Ava Sample";
    Logic.btnStartClick();
    EXPECT_EQ(Logic.ExitCode, 0);
    ASSERT_FALSE(Window.Events.empty());
    // Closed only once the controls are back and the run is over.
    EXPECT_EQ(Window.Events.back(), "close");
    // Closing while the run is still marked busy would be refused by CloseQuery, so the clean-up
    // has to come first.
    EXPECT_EQ(Window.Events[Window.Events.size() - 2], "controls on");
}

TEST_F(MainLogicTest, RestoreOrCloseRequestsCountOnlyDuringARun) {
    Logic.HandleAppRestore();
    EXPECT_FALSE(Logic.CancelRequested) << "no run: a restore means nothing";
    EXPECT_TRUE(Logic.CloseQuery());

    // A close during the run stops it and closes the window after the clean-up.
    Window.Names = "Ava Sample\nBen Second";
    Fakes.Clock->OnSleep = [&] {
        if (Logic.Busy && !Window.Has("close"))
            Window.Close();
    };
    Logic.btnStartClick();
    EXPECT_TRUE(Fakes.Clipboard->Written.empty()) << "stopped before the first name";
    EXPECT_EQ(Window.Names, "Ava Sample\nBen Second");
    const Texts tail(Window.Events.end() - 3, Window.Events.end());
    EXPECT_EQ(tail, (Texts{"close refused", "controls on", "close"}));
    EXPECT_FALSE(Logic.CloseAfterRun);

    // The next run starts afresh: the old cancel does not stop it.
    Fakes.Clock->OnSleep = nullptr;
    Logic.btnStartClick();
    EXPECT_EQ(Fakes.Clipboard->Written, (Texts{"ava.sample", "ben.second"}));
}

TEST_F(MainLogicTest, AnErrorDuringTheRunKeepsTheNamesAndReleasesTheWindow) {
    Window.Names = "Ava Sample\nBen Second";
    Fakes.Clipboard->Fail = true;
    EXPECT_THROW(Logic.btnStartClick(), std::runtime_error);
    EXPECT_FALSE(Logic.Busy);
    EXPECT_TRUE(Window.ControlsEnabled);
    EXPECT_EQ(Window.Names, "Ava Sample\nBen Second");
    EXPECT_EQ(Window.RunResult, "0 names typed, 2 left: press Start Macro to go on.");
}

TEST_F(MainLogicTest, TheUpdateCheckAsksAndOpensOnlyAnHttpsPage) {
    struct Case {
        const char* reply;
        bool answer;
        Texts opened;
        bool asked;
    };
    // The fields are separated by bars, and the third is the page to open. A page that is not
    // https is dropped before the question, so the user is not even asked; a No to a valid offer
    // opens nothing.
    const Case cases[] = {
        {"UPDATE|2.2|https://www.example.org/d|x|Get it?",
         true,
         {"https://www.example.org/d"},
         true},
        {"UPDATE|2.2|https://www.example.org/d|x|Get it?", false, {}, true},
        {"UPDATE|2.2|file:///usr/bin/xterm|x|Get it?", true, {}, false},
        {"UPDATE|2.2|http://www.example.org/d|x|Get it?", true, {}, false},
        {"NONE", true, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        Fakes.Http->Reply = c.reply;
        Fakes.Urls->Opened.clear();
        Window.Events.clear();
        Window.ConfirmAnswer = c.answer;
        Logic.QueryUpdateServer();
        EXPECT_EQ(Fakes.Urls->Opened, c.opened);
        // The space after the word keeps the "confirm-no" events out of this check.
        EXPECT_EQ(Window.Has("confirm "), c.asked);
    }
    // The request is built from the base address set in SetUp, followed by the script name, the
    // product and the program's own version.
    EXPECT_EQ(Fakes.Http->Requests.back().url,
              "http://127.0.0.1:9/updates.php?product=quillane&version=2.1");
}

TEST_F(MainLogicTest, UpdateCheckFailuresAreErrors) {
    Fakes.Http->Failure = "Connection refused";
    try {
        Logic.QueryUpdateServer();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Update check failed: Connection refused");
    }

    // An address the check may not use is an error, and nothing is asked.
    const size_t before = Fakes.Http->Requests.size();
    const struct {
        const char* url;
        const char* error; // empty: silently nothing
    } cases[] = {
        {"", ""},                                      // no server configured
        {"http://www.example.org/", "must use https"}, // plain http off this computer
        {"ftp://127.0.0.1/", "must use https"},
        {"https://updates.example.org/?x=1", "must not hold a query"},
        {"https://user@updates.example.org/", "user name or password"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        Logic.Settings.UpdateUrl = c.url;
        std::string error;
        try {
            Logic.QueryUpdateServer();
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        if (*c.error)
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        else
            EXPECT_EQ(error, "");
        EXPECT_EQ(Fakes.Http->Requests.size(), before);
        EXPECT_FALSE(Window.Has("confirm "));
    }
}

TEST(PageLook, TheImportPageIsTallAndPollsOnlyWhenAskedTo) {
    TSettings settings;
    settings.PollInterval = 2;
    const struct {
        TMainPage page;
        bool autoPaste;
        int height;
        const char* caption;
        int pollMs;
    } cases[] = {
        {TMainPage::Paste, true, 200, "Start Macro", 0},
        {TMainPage::Spreadsheet, true, 200, "Start Macro", 0},
        {TMainPage::Import, true, 480, "Import", 2000},
        {TMainPage::Import, false, 480, "Import", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.page));
        settings.ImportAutoPaste = c.autoPaste;
        const TPageLook look = PageLook(c.page, settings);
        EXPECT_EQ(look.PageHeight, c.height);
        EXPECT_EQ(look.StartCaption, c.caption);
        EXPECT_EQ(look.ClipboardPollMs, c.pollMs);
        EXPECT_EQ(look.InstructionsShown, c.height == 200) << "only where nothing covers them";
    }
}

} // namespace

namespace {

const std::string Own = TMainLogic::Caption();
// The middle dot in the system's text: UTF-8 on Linux, the ANSI code page
// on Windows.
const std::string Dot = " " + SystemText("\xC2\xB7", "-") + " ";
const std::string Done3 = "notify 3 names typed. Press \"Send Invitations\" in the viewer.";

} // namespace

// The caption and the taskbar state through a run, on the fake clock: a name
// takes 2402 ms at a search delay of 1 s, the start 2001 ms more.
TEST_F(MainLogicTest, ARunShowsItsCountAndTimeLeftOnTheCaptionAndTheTaskbar) {
    struct Case {
        const char* name;
        std::string names;
        std::function<void()> script; // set up after the start
        Texts captions;
        Texts indicator;
    };
    int enters = 0;
    const Case cases[] = {
        {"to the end",
         "Ava Sample\nBen Second\nCid Third",
         nullptr,
         {"0/3" + Dot + "10 s left" + Dot + Own, "0/3" + Dot + "8 s left" + Dot + Own,
          "1/3" + Dot + "5 s left" + Dot + Own, "2/3" + Dot + "3 s left" + Dot + Own,
          "3/3" + Dot + Own, Own},
         {"normal 0/3", "normal 1/3", "normal 2/3", "normal 3/3", "none", Done3}},
        {"a stop: another window takes the focus after the first name",
         "Ava Sample\nBen Second\nCid Third",
         [&] {
             Fakes.Keys->FocusScript = [&] {
                 for (const auto& e : Fakes.Keys->Events)
                     enters += e.VirtualKey == vkReturn && e.Down;
                 const bool moved = enters > 2;
                 enters = 0;
                 return moved ? TWindowId(99) : ViewerWindow;
             };
         },
         {"0/3" + Dot + "10 s left" + Dot + Own, "0/3" + Dot + "8 s left" + Dot + Own,
          "1/3" + Dot + "5 s left" + Dot + Own, Own},
         {"normal 0/3", "normal 1/3", "error 1/3",
          "notify Typing stopped: another window took the keyboard focus. 1 name typed.", "none",
          "withdraw"}},
        {"the handover wait on a desktop that does not minimize",
         "Ava Sample\nBen Second",
         [&] {
             Window.Minimizes = false;
             Fakes.Keys->FocusScript = [&] {
                 return Fakes.Clock->NowMs > 5000 ? ViewerWindow : TWindowId(7);
             };
         },
         {"0/2" + Dot + "7 s left" + Dot + Own, "0/2" + Dot + "click into the viewer" + Dot + Own,
          "0/2" + Dot + "5 s left" + Dot + Own, "1/2" + Dot + "3 s left" + Dot + Own,
          "2/2" + Dot + Own, Own},
         {"normal 0/2", "paused 0/2", "normal 0/2", "normal 1/2", "normal 2/2", "none",
          "notify 2 names typed. Press \"Send Invitations\" in the viewer."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Logic.HandleAppRestore(); // the user is back: the last run's end is withdrawn
        Fakes.Keys->Events.clear();
        Fakes.Keys->FocusScript = nullptr;
        Window.Minimizes = true;
        Window.Captions.clear();
        Fakes.Indicator->Calls.clear();
        Window.Names = c.names;
        if (c.script)
            c.script();
        Logic.btnStartClick();
        EXPECT_EQ(Window.Captions, c.captions);
        EXPECT_EQ(Fakes.Indicator->Calls, c.indicator);
    }
}

TEST_F(MainLogicTest, TheEndIsShownWithoutSoundAndWithdrawnWhenTheUserIsBack) {
    Window.Names = "Ava Sample\nBen Second\nCid Third";
    // A sound that cannot play ends the run as one that can.
    for (const bool sound : {false, true}) {
        SCOPED_TRACE(sound);
        Logic.Settings.MacroPlaySound = sound;
        Fakes.Indicator->Calls.clear();
        Window.Names = "Ava Sample\nBen Second\nCid Third";
        Window.Events.clear();
        Window.ConfirmAnswer = true; // type them again
        Logic.btnStartClick();
        ASSERT_FALSE(Fakes.Indicator->Calls.empty());
        EXPECT_EQ(Fakes.Indicator->Calls.back(), Done3);
        EXPECT_EQ(Fakes.Sound->Played.size(), sound ? 1u : 0u);
        // Restoring the window from the taskbar: the notification goes.
        Window.IconicNow = false;
        Logic.HandleAppRestore();
        EXPECT_EQ(Fakes.Indicator->Calls.back(), "withdraw");
        Fakes.Sound->Played.clear();
    }
    // A failed key: the error state until the user has read the box.
    Fakes.Indicator->Calls.clear();
    Fakes.Keys->FailScript = [](uint16_t key, bool) {
        return key == vkTab ? std::string("refused") : std::string();
    };
    Window.Names = "Ava Sample";
    Logic.btnStartClick();
    EXPECT_EQ(Fakes.Indicator->Calls,
              (Texts{"normal 0/1", "error 0/1",
                     "notify Typing stopped: a key could not be sent to the viewer. 0 names typed.",
                     "none", "withdraw"}));
    // An error that leaves the run: error state and a notification naming it.
    Fakes.Keys->FailScript = nullptr;
    Fakes.Clipboard->Fail = true;
    Fakes.Indicator->Calls.clear();
    EXPECT_THROW(Logic.btnStartClick(), std::runtime_error);
    EXPECT_EQ(Fakes.Indicator->Calls,
              (Texts{"normal 0/1", "error 0/1",
                     "notify Typing stopped: Cannot open clipboard. 0 names typed."}));
}

// Page 1 says what the run did, and names it typed whole are typed again
// only when the user says so.
TEST_F(MainLogicTest, PageOneSaysWhatTheRunDidAndAsksBeforeTypingTheSameNamesAgain) {
    std::string many;
    for (int i = 0; i < 150; ++i)
        many += "Name N" + std::to_string(i) + "\n";
    Window.Names = many;
    Logic.btnStartClick();
    EXPECT_EQ(Window.RunResult, "100 names typed, 50 left: press Start Macro to go on.");
    EXPECT_EQ(Enters(), 200u);

    // The rest: no question, it was not typed.
    Logic.btnStartClick();
    EXPECT_FALSE(Window.Has("confirm-no"));
    EXPECT_EQ(Window.RunResult, "All 50 names typed: press \"Send Invitations\" in the viewer.");
    EXPECT_EQ(Enters(), 300u);

    const std::string question = "confirm-no The names in";
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        Window.Events.clear();
        Window.ConfirmAnswer = yes;
        Logic.btnStartClick();
        EXPECT_TRUE(Window.Has(question));
        EXPECT_EQ(Enters(), yes ? 400u : 300u);
    }
    // Other names in the box: no question.
    Window.Events.clear();
    Window.Names = "Ava Sample";
    Logic.btnStartClick();
    EXPECT_FALSE(Window.Has(question));
    EXPECT_EQ(Window.RunResult, "1 name typed: press \"Send Invitations\" in the viewer.");
}

TEST(RunTexts, TimeLeftRoundsUpAndNamesTheEnd) {
    const struct {
        uint64_t ms;
        const char* text;
    } times[] = {{1, "1 s left"},       {1000, "1 s left"},     {1001, "2 s left"},
                 {58001, "59 s left"},  {59001, "1 min left"},  {60000, "1 min left"},
                 {60001, "2 min left"}, {542201, "10 min left"}};
    for (const auto& t : times)
        EXPECT_EQ(TimeLeftText(t.ms), t.text) << t.ms;

    TInviteProgress progress;
    progress.NamesHandled = 100;
    progress.NamesTotal = 100;
    EXPECT_EQ(RunEndText(TInviteEnd::Completed, progress, 0),
              "100 names typed. Press \"Send Invitations\" in the viewer.");
    EXPECT_EQ(RunEndText(TInviteEnd::Completed, progress, 50),
              "100 names typed, 50 left for the next run. Press \"Send Invitations\" in the "
              "viewer.");
    progress.NamesTotal = progress.NamesHandled = 0;
    EXPECT_EQ(RunEndText(TInviteEnd::Completed, progress, 0),
              "The run ended: the list held no avatar name.");
    EXPECT_EQ(RunResultLine(0, 0), "");
    // A list without avatar names: only the wait is left to show.
    EXPECT_EQ(RunCaption({TRunPhase::Starting, 0, 0, 2001}, "Q"), "3 s left" + Dot + "Q");
}
