// The Import Names page's logic over a recording view: the clipboard poll and
// the import into the log, with a log that works and with one that does not.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#ifndef _WIN32
#include <unistd.h>
#endif
#include <vector>

#include "core/settings.h"
#include "frontend/importpage.h"
#include "support/filesizelimit.h"
#include "support/platformfakes.h"
#include "support/tempdir.h"

namespace {

using Texts = std::vector<std::string>;

// The page's controls and boxes in one: every call lands in one list.
class TRecordingImportView : public IImportView, public IMainPrompts {
public:
    std::string Clip;
    int TimerMs = 0; // 0: stopped
    bool Busy = false;
    bool ConfirmAnswer = false;
    Texts Events;
    std::function<void()> OnError;

    std::string ClipText() override { return Clip; }
    void AppendClipText(const std::string& text) override {
        Clip += (Clip.empty() ? "" : "\n") + text;
    }
    void ClearClipText() override { Clip.clear(); }
    void StartPollTimer(int periodMs) override { TimerMs = periodMs; }
    void StopPollTimer() override { TimerMs = 0; }
    void ShowBusy(bool busy) override { Busy = busy; }

    bool Confirm(const std::string& text) override {
        Events.push_back("confirm " + text);
        return ConfirmAnswer;
    }
    bool ConfirmNo(const std::string& text) override {
        Events.push_back("confirm-no " + text);
        return false;
    }
    void Inform(const std::string& text) override { Events.push_back("inform " + text); }
    void Error(const std::string& text) override {
        Events.push_back("error " + text);
        if (OnError)
            OnError();
    }
};

class ImportPageLogic : public ::testing::Test {
protected:
    TTempDir Dir;
    TFakeServices Fakes;
    TSettings Settings;
    TRecordingImportView View;
    std::string LogPath = Dir.File("dispatchlog.txt");
    TImportPage Page{Fakes.Platform, View, View, Settings, [this] { return LogPath; }};

    // Puts `text` on the clipboard and lets the poll tick once.
    void Copy(const std::string& text) {
        Fakes.Clipboard->Text = text;
        Page.PollTimerTick();
    }
    // The import, and what it showed.
    std::string Import(const std::string& clip, bool clear = false) {
        View.Clip = clip;
        View.ConfirmAnswer = clear;
        View.Events.clear();
        Page.ImportNames();
        EXPECT_FALSE(View.Busy) << "the wait cursor is gone";
        return View.Events.size() == 1 ? View.Events[0]
                                       : "(" + std::to_string(View.Events.size()) + " boxes)";
    }
};

TEST_F(ImportPageLogic, ThePollCapturesEachChangeOnceWhileThePageIsOpen) {
    Fakes.Clipboard->Text = "already there";
    Page.PageShown(true);
    EXPECT_EQ(View.TimerMs, 1000);
    EXPECT_EQ(Page.LastClipboardText(), "already there");
    const struct {
        const char* Copied;
        const char* Clip; // afterwards
        size_t Sounds;    // played so far
    } steps[] = {
        {"already there", "", 0}, // on the clipboard before the page opened
        {"A", "A", 1},
        {"A", "A", 1}, // the same text twice is captured once
        {"B", "A\nB", 2},
        {"A", "A\nB\nA", 3},  // A again after B is new
        {"", "A\nB\nA\n", 4}, // a picture: no text, an empty line
        {"", "A\nB\nA\n", 4},
        {"A", "A\nB\nA\n\nA", 5}, // the same text after the picture
    };
    for (const auto& step : steps) {
        Copy(step.Copied);
        EXPECT_EQ(View.Clip, step.Clip) << "after copying \"" << step.Copied << '"';
        EXPECT_EQ(Fakes.Sound->Played.size(), step.Sounds) << step.Copied;
    }
    EXPECT_EQ(Fakes.Sound->Played.back(), "alert_short");

    // Away from the page: no poll, and what was copied meanwhile is not captured.
    Page.PageShown(false);
    EXPECT_EQ(View.TimerMs, 0);
    Fakes.Clipboard->Text = "copied elsewhere";
    Page.PageShown(true);
    Copy("copied elsewhere");
    EXPECT_EQ(View.Clip, "A\nB\nA\n\nA");
    EXPECT_TRUE(View.Events.empty());
}

TEST_F(ImportPageLogic, ThePollAndItsSoundFollowTheSettings) {
    const struct {
        bool AutoPaste;
        int PollInterval;
        bool PlaySound;
        const char* SoundName;
        int TimerMs;
        Texts Played;
    } cases[] = {
        {true, 3, true, "Ding", 3000, {"ding"}},
        {true, 1, true, "Ta Da", 1000, {"tada"}},
        {true, 10, true, "ding", 10000, {"alert_short"}}, // an unknown name: the short alert
        {true, 1, false, "Ding", 1000, {}},
        {false, 1, true, "Ding", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.SoundName);
        Settings.ImportAutoPaste = c.AutoPaste;
        Settings.PollInterval = c.PollInterval;
        Settings.ImportPlaySound = c.PlaySound;
        Settings.ImportSoundName = c.SoundName;
        Fakes.Sound->Played.clear();
        Page.PageShown(true);
        EXPECT_EQ(View.TimerMs, c.TimerMs);
        if (c.TimerMs > 0) {
            Copy("Ava Sample " + std::string(c.SoundName));
            EXPECT_EQ(Fakes.Sound->Played, c.Played);
        }
        Page.PageShown(false);
    }
}

TEST_F(ImportPageLogic, SwitchingThePollOnStartsFromTheClipboardOfNow) {
    Settings.ImportAutoPaste = false;
    Page.PollSettingsChanged(); // on a page that is not open: nothing
    EXPECT_EQ(View.TimerMs, 0);
    Page.PageShown(true);
    EXPECT_EQ(View.TimerMs, 0);
    Fakes.Clipboard->Text = "copied while off";
    Settings.ImportAutoPaste = true;
    Settings.PollInterval = 3;
    Page.PollSettingsChanged();
    EXPECT_EQ(View.TimerMs, 3000);
    EXPECT_EQ(Page.LastClipboardText(), "copied while off") << "not captured on switching on";
    Settings.ImportAutoPaste = false;
    Page.PollSettingsChanged();
    EXPECT_EQ(View.TimerMs, 0);
    // Once the page is left again, switching on does not start it either.
    Page.PageShown(false);
    Settings.ImportAutoPaste = true;
    Page.PollSettingsChanged();
    EXPECT_EQ(View.TimerMs, 0);
}

TEST_F(ImportPageLogic, ABusyClipboardGivesOneBoxWithThePollPaused) {
    Page.PageShown(true);
    Fakes.Clipboard->Fail = true;
    View.OnError = [this] { EXPECT_EQ(View.TimerMs, 0) << "no poll while the box is open"; };
    Page.PollTimerTick();
    EXPECT_EQ(View.Events, Texts{"error Cannot open clipboard"});
    EXPECT_EQ(View.TimerMs, 1000) << "the poll goes on after the box";
}

TEST_F(ImportPageLogic, ImportWritesTheAvatarNamesAndCountsTheRest) {
    Settings.LogNames = false; // the import logs regardless
    WriteFile(LogPath, "Old Name\r\n");
    EXPECT_EQ(Import("  Ava Sample  ,Ben  Example\t\n\n,, ,\nCid\nDee One,"),
              "confirm 3 names were added to the dispatchlog.txt file.\r\n"
              "1 were excluded (did not contain a space).\r\n\r\n"
              "Do you want to clear the text editor?");
    EXPECT_EQ(ReadFile(LogPath), "Old Name\r\nAva Sample\r\nBen  Example\r\nDee One\r\n");
    EXPECT_NE(View.Clip, "") << "No keeps the text";

    EXPECT_EQ(Import("Ava Sample", true).substr(0, 10), "confirm 1 ");
    EXPECT_EQ(View.Clip, "") << "Yes clears it";
    EXPECT_EQ(ReadFile(LogPath),
              "Old Name\r\nAva Sample\r\nBen  Example\r\nDee One\r\nAva Sample\r\n")
        << "a name imported again is written again";

    std::filesystem::remove(LogPath);
    EXPECT_EQ(Import("\n , ,\n"), "confirm 0 names were added to the dispatchlog.txt file.\r\n"
                                  "\r\nDo you want to clear the text editor?");
    EXPECT_TRUE(std::filesystem::exists(LogPath)) << "an import of nothing still makes the log";
}

// A log that cannot be opened or written is an error with its path and the
// reason, never a summary; the pasted names stay in the box.
TEST_F(ImportPageLogic, AnUnusableLogIsAnErrorAndThePastedNamesStay) {
#ifdef _WIN32
    const std::string folderReason = "Permission denied";
#else
    const std::string folderReason = "Is a directory";
#endif
    std::filesystem::create_directory(LogPath); // a folder where the log should be
    EXPECT_EQ(Import("Ava Sample, Ben Example"),
              "error Cannot open the names log \"" + LogPath + "\": " + folderReason +
                  "\n\n0 names were added to the log before this. The names "
                  "stay in the box");
    EXPECT_EQ(View.Clip, "Ava Sample, Ben Example");

#ifndef _WIN32
    LogPath = Dir.File("full.txt");
    WriteFile(LogPath, "Old Name\r\n");
    {
        const TFileSizeLimit full(10); // the log refuses its next write
        EXPECT_EQ(Import("Ava Sample, Ben Example", true),
                  "error Cannot write to the names log \"" + LogPath +
                      "\": File too large\n\n0 names were added to the log before this. The "
                      "names stay in the box");
    }
    EXPECT_EQ(View.Clip, "Ava Sample, Ben Example");
    EXPECT_EQ(ReadFile(LogPath), "Old Name\r\n");
#endif
}

// The import appends to the log too: while another Quillane holds the run
// lock it writes nothing and the names stay; the lock is held only during it.
TEST_F(ImportPageLogic, AnImportWaitsForAnotherQuillanesRun) {
    Fakes.RunLock->Elsewhere = true;
    EXPECT_EQ(Import("Ava Sample"),
              "inform Another Quillane is typing names right now: wait for it to finish.");
    EXPECT_EQ(View.Clip, "Ava Sample");
    EXPECT_FALSE(std::filesystem::exists(LogPath));
    Fakes.RunLock->Elsewhere = false;
    Import("Ava Sample");
    EXPECT_EQ(ReadFile(LogPath), "Ava Sample\r\n");
    EXPECT_EQ(Fakes.RunLock->Taken, 1);
    EXPECT_FALSE(Fakes.RunLock->Held);
}

#ifndef _WIN32
// Run as an ordinary user by its own test entry (see CMakeLists.txt).
TEST_F(ImportPageLogic, UnprivilegedAReadOnlyLogFolderIsAnError) {
    std::filesystem::permissions(Dir.Path, std::filesystem::perms::owner_read |
                                               std::filesystem::perms::owner_exec);
    if (access(Dir.Folder().c_str(), W_OK) == 0)
        GTEST_SKIP() << "this user may write into read-only folders (root); the unprivileged "
                        "test entry runs this";
    EXPECT_EQ(Import("Ava Sample"), "error Cannot open the names log \"" + LogPath +
                                        "\": Permission denied\n\n0 names were added to the "
                                        "log before this. The names stay in the box");
    EXPECT_EQ(View.Clip, "Ava Sample");
    EXPECT_FALSE(std::filesystem::exists(LogPath));
}
#endif

} // namespace
