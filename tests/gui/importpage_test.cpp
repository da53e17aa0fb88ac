// The Import Names page on the Qt window: its controls, timer and boxes as
// TImportPage drives them (the behaviour itself: tests/frontend).
#include <QPlainTextEdit>

#include "support/mainwindow_fixture.h"

namespace {

class ImportPageTest : public MainWindowTest {
protected:
    TfrmMain& Open(const std::string& settings = "") {
        WriteQuietSettings(settings);
        TfrmMain& w = Create();
        Controls(w).pcPages->setCurrentWidget(Controls(w).tsImport);
        return w;
    }
    std::string Editor() { return Controls(*Window).mmClip->toPlainText().toStdString(); }
    // Puts `text` on the clipboard and lets the poll tick once.
    void Copy(const std::string& text) {
        Fakes.Clipboard->Text = text;
        Window->Import->oTimerClipboardTimer();
    }
    std::string Import(bool clear = false) {
        Prompts.ConfirmAnswers = {clear};
        const size_t before = Prompts.Log.size();
        Window->Import->ImportNames();
        if (Prompts.Log.size() != before + 1 || Prompts.Log.back().kind != "confirm")
            return "(no summary)";
        return Prompts.Log.back().text;
    }
};

// Which changes the poll captures is TImportPage's (tests/frontend); here the
// timer it starts, the editor it appends to and the sound it plays.
TEST_F(ImportPageTest, ThePollReachesTheTimerTheEditorAndTheSound) {
    Fakes.Clipboard->Text = "already there";
    TfrmMain& w = Open();
    EXPECT_EQ(w.Import->oTimerClipboard.interval(), 1000);
    const struct {
        const char* copied;
        const char* editor; // afterwards
        size_t sounds;      // played so far
    } steps[] = {
        {"already there", "", 0}, // on the clipboard before the page opened
        {"A", "A", 1},
        {"C\r\nD", "A\nC\nD", 2}, // line breaks make lines in the editor
    };
    for (const auto& step : steps) {
        Copy(step.copied);
        EXPECT_EQ(Editor(), step.editor) << "after copying \"" << step.copied << '"';
        EXPECT_EQ(Fakes.Sound->Played.size(), step.sounds) << step.copied;
    }
    for (const std::string& sound : Fakes.Sound->Played)
        EXPECT_EQ(sound, "alert_short");
    EXPECT_TRUE(Prompts.Log.empty());
}

TEST_F(ImportPageTest, TextCopiedWhileAwayIsNotCaptured) {
    TfrmMain& w = Open();
    Copy("A");
    Controls(w).pcPages->setCurrentIndex(0);
    EXPECT_FALSE(w.Import->oTimerClipboard.isActive());
    Fakes.Clipboard->Text = "copied elsewhere";
    Controls(w).pcPages->setCurrentWidget(Controls(w).tsImport);
    Copy("copied elsewhere");
    EXPECT_EQ(Editor(), "A");
    Copy("B");
    EXPECT_EQ(Editor(), "A\nB");
}

// The settings file's poll settings reach the timer (how they are read and
// brought into range: tests/core; the period they give: tests/frontend).
TEST_F(ImportPageTest, AutoPasteAndPollIntervalTakeEffect) {
    const struct {
        const char* settings;
        bool polling;
        int interval;
    } cases[] = {
        {"[Import]\r\nPoll Interval=3\r\n", true, 3000},
        {"[Import]\r\nAuto Paste=no\r\n", false, 0},
    };
    for (const auto& c : cases) {
        TfrmMain& w = Open(c.settings);
        EXPECT_EQ(w.Import->oTimerClipboard.isActive(), c.polling) << c.settings;
        if (c.polling) {
            EXPECT_EQ(w.Import->oTimerClipboard.interval(), c.interval) << c.settings;
        }
    }
}

TEST_F(ImportPageTest, TheRealTimerPolls) {
    TfrmMain& w = Open();
    Fakes.Clipboard->Text = "Ava Sample";
    for (int i = 0; i < 30 && Editor().empty(); ++i) // at most 3 seconds
        QTest::qWait(100);
    EXPECT_EQ(Editor(), "Ava Sample");
    EXPECT_TRUE(w.Import->oTimerClipboard.isActive());
}

TEST_F(ImportPageTest, ABusyClipboardIsReportedOneBoxAtATime) {
    TfrmMain& w = Open();
    Fakes.Clipboard->Fail = true;
    int boxes = 0;
    Prompts.OnError = [&] {
        ++boxes;
        EXPECT_FALSE(w.Import->oTimerClipboard.isActive()) << "no poll while the box is open";
        // The box stays open past a poll period, running the message loop.
        QTest::qWait(1300);
    };
    w.Import->oTimerClipboardTimer();
    EXPECT_EQ(boxes, 1);
    ASSERT_EQ(Prompts.Log.size(), 1u);
    EXPECT_EQ(Prompts.Log[0].kind, "error");
    EXPECT_EQ(Prompts.Log[0].text, "Cannot open clipboard.");
    EXPECT_TRUE(w.Import->oTimerClipboard.isActive()) << "the poll goes on after the box";
    Fakes.Clipboard->Fail = false;
    Copy("Ava Sample");
    EXPECT_EQ(Editor(), "Ava Sample");
}

TEST_F(ImportPageTest, ImportWritesAvatarNamesAndCountsTheRest) {
    TfrmMain& w = Open("[Macro]\r\nLog Names=no\r\n"); // the import logs regardless
    WriteFile(LogPath(), "Old Name\r\n");
    Controls(w).mmClip->setPlainText("Ava Sample, Ben Example\nCid");
    EXPECT_EQ(Import(false), "2 names were added to the dispatchlog.txt file.\r\n"
                             "1 were excluded (did not contain a space).\r\n\r\n"
                             "Do you want to clear the text editor?");
    EXPECT_EQ(ReadFile(LogPath()), "Old Name\r\nAva Sample\r\nBen Example\r\n");
    EXPECT_EQ(Editor(), "Ava Sample, Ben Example\nCid") << "No keeps the text";

    EXPECT_EQ(Import(true).substr(0, 2), "2 ");
    EXPECT_EQ(Editor(), "") << "Yes clears it";
}

// The behaviour with an unusable log is TImportPage's (tests/frontend); here
// only that its error reaches the window's error box and the box keeps the names.
TEST_F(ImportPageTest, ALogThatCannotBeOpenedIsAnErrorBoxAndTheNamesStay) {
    TfrmMain& w = Open();
    std::filesystem::create_directory(LogPath()); // a folder where the log should be
    Controls(w).mmClip->setPlainText("Ava Sample, Ben Example\nCid");
    Prompts.ConfirmAnswers = {true};
    w.Import->ImportNames();
    ASSERT_EQ(Prompts.Log.size(), 1u);
    EXPECT_EQ(Prompts.Log[0].kind, "error");
    EXPECT_EQ(Prompts.Log[0].text, "Cannot open the names log \"" + LogPath() +
                                       "\": Is a directory\n\n0 names were added to the log "
                                       "before this. The names stay in the box.");
    EXPECT_EQ(Editor(), "Ava Sample, Ben Example\nCid");
}

} // namespace
