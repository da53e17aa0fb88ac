// The Start button on the main window: preparation, names from the pages,
// clean-up on every way out.
#include "support/mainwindow_fixture.h"

#include <QCoreApplication>
#include <QLabel>
#include <unistd.h>

#include "macro/inviterun.h"
#include "support/keysink_recording.h"

namespace {

class StartButtonTest : public MainWindowTest {
protected:
    TFakeKeyClock& Clock = *Fakes.Clock;
    TRecordingKeySink& Keys = *Fakes.Keys;
    TCountingEventPump& Pump = *Fakes.Pump;
    // Stands for the viewer's window, which has the focus once we are minimized.
    static constexpr TWindowId ViewerWindow = 0x5a000001;

    void SetUp() override {
        Keys.Focus = ViewerWindow;
        WriteQuietSettings("[Macro]\r\nSearch Delay=1\r\nPlay Sound=no\r\n");
    }
    size_t Enters() const {
        size_t n = 0;
        for (const auto& e : Keys.Events)
            n += e.VirtualKey == 13 && e.Down;
        return n;
    }
};

TEST_F(StartButtonTest, TypesThePageOneNamesLogsThemAndStaysMinimized) {
    TfrmMain& w = Create();
    w.show();
    Controls(w).mmSource->setPlainText("Ava Sample, Ben\nCid Third,\n\nDee Fourth");
    Controls(w).btnStart->click();
    EXPECT_EQ(Fakes.Clipboard->Written,
              (std::vector<std::string>{"ava.sample", "cid.third", "dee.fourth"}));
    EXPECT_EQ(ReadFile(LogPath()), "Ava Sample\r\nCid Third\r\nDee Fourth\r\n");
    EXPECT_EQ(Enters(), 6u);
    EXPECT_TRUE(w.windowState() & Qt::WindowMinimized);
    EXPECT_FALSE(w.Busy);
    EXPECT_TRUE(Controls(w).btnStart->isEnabled());
    EXPECT_TRUE(Controls(w).btnOptions->isEnabled());
    EXPECT_TRUE(Controls(w).mmSource->isEnabled());
    EXPECT_TRUE(Prompts.Log.empty());
    EXPECT_EQ(Fakes.Clipboard->Text, "dee.fourth") << "the clipboard keeps the last name";
}

TEST_F(StartButtonTest, ControlsAreDisabledWhileTheRunGoesOn) {
    TfrmMain& w = Create();
    Controls(w).mmSource->setPlainText("Ava Sample");
    bool sawDisabled = false;
    Clock.OnSleep = [&] {
        sawDisabled = sawDisabled ||
                      (w.Busy && !Controls(w).btnStart->isEnabled() &&
                       !Controls(w).btnOptions->isEnabled() && !Controls(w).mmSource->isEnabled());
        w.btnStartClick(); // a second click during the run does nothing
        w.Paste->btnPasteNamesClick();
    };
    Fakes.Clipboard->Text = "ignored";
    w.btnStartClick();
    EXPECT_TRUE(sawDisabled);
    EXPECT_EQ(Fakes.Clipboard->Written.size(), 1u);
    EXPECT_EQ(Controls(w).mmSource->toPlainText(), "Ava Sample");
}

TEST_F(StartButtonTest, WithoutNamesTheWindowComesBackWithTheMessage) {
    TfrmMain& w = Create();
    w.show();
    Controls(w).mmSource->setPlainText("Ava, Ben");
    Controls(w).btnStart->click();
    ASSERT_EQ(Prompts.Log.size(), 1u);
    EXPECT_EQ(Prompts.Log[0].kind, "inform");
    EXPECT_EQ(Prompts.Log[0].text,
              "Please supply one or more avatar names seperated by commas. See step #4.");
    EXPECT_FALSE(w.windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(Keys.Events.empty());
}

TEST_F(StartButtonTest, AutoCloseClosesAfterTheSound) {
    WriteQuietSettings("[Macro]\r\nSearch Delay=0\r\nPlay Sound=yes\r\nSound Name=Ding\r\n");
    TfrmMain& w = Create({"autoclose"});
    w.show();
    bool visibleDuringSound = false;
    Fakes.Sound->OnPlay = [&] { visibleDuringSound = !w.isHidden(); };
    Controls(w).mmSource->setPlainText("Ava Sample");
    Controls(w).btnStart->click();
    EXPECT_EQ(Fakes.Sound->Played, std::vector<std::string>{"ding"});
    EXPECT_TRUE(visibleDuringSound);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(Prompts.Log.empty());
}

TEST_F(StartButtonTest, RestoringTheWindowDuringTheSearchCancelsTheRun) {
    TfrmMain& w = Create();
    w.show();
    Controls(w).mmSource->setPlainText("Ava Sample, Ben Example");
    Clock.OnSleep = [&] {
        if (Clock.NowMs >= 2500 && (w.windowState() & Qt::WindowMinimized))
            w.setWindowState(Qt::WindowNoState); // the user restores the window
    };
    w.Settings.MacroPlaySound = true;
    Controls(w).btnStart->click();
    EXPECT_EQ(Enters(), 1u) << "stopped before the pick keys";
    EXPECT_EQ(ReadFile(LogPath()), "");
    EXPECT_TRUE(Fakes.Sound->Played.empty());
    EXPECT_TRUE(Prompts.Log.empty());
    EXPECT_TRUE(Controls(w).btnStart->isEnabled());

    // The next run starts afresh: the old request does not cancel it.
    Clock.OnSleep = nullptr;
    Controls(w).btnStart->click();
    EXPECT_EQ(ReadFile(LogPath()), "Ava Sample\r\nBen Example\r\n");
}

TEST_F(StartButtonTest, ABatchThatDoesNotExistFailsBeforeAnythingIsTyped) {
    TfrmMain& w = Create();
    w.show();
    Controls(w).pcPages->setCurrentIndex(1);
    QTest::mouseClick(Controls(w).btnStart, Qt::LeftButton);
    ASSERT_EQ(Prompts.Log.size(), 1u);
    EXPECT_EQ(Prompts.Log[0].kind, "error");
    EXPECT_EQ(Prompts.Log[0].text, "No batch is ready to type. Load a transactions file, then "
                                   "choose one of its batches.");
    EXPECT_FALSE(w.windowState() & Qt::WindowMinimized);
    EXPECT_FALSE(w.Busy);
    EXPECT_TRUE(Controls(w).btnStart->isEnabled());
    EXPECT_TRUE(Keys.Events.empty());
}

TEST_F(StartButtonTest, TypesTheSelectedBatchOnPageTwo) {
    TfrmMain& w = Create();
    w.Sheet->Batches = {"Ava Sample,Ben Example", "Cid Third,,Dee Fourth"};
    Controls(w).cbBatch->clear();
    Controls(w).cbBatch->addItems({"1", "2"});
    Controls(w).cbBatch->setCurrentIndex(1);
    Controls(w).cbBatch->setEnabled(true); // as a completed load leaves it
    Controls(w).pcPages->setCurrentIndex(1);
    w.btnStartClick();
    EXPECT_EQ(Fakes.Clipboard->Written, (std::vector<std::string>{"cid.third", "dee.fourth"}));
}

TEST_F(StartButtonTest, AClipboardFailureIsReportedAndTheControlsComeBack) {
    TfrmMain& w = Create();
    w.show();
    Controls(w).mmSource->setPlainText("Ava Sample");
    Fakes.Clipboard->Fail = true;
    QTest::mouseClick(Controls(w).btnStart, Qt::LeftButton);
    ASSERT_EQ(Prompts.Log.size(), 1u);
    EXPECT_EQ(Prompts.Log[0].text, "Cannot open clipboard.");
    EXPECT_EQ(Controls(w).mmSource->toPlainText(), "Ava Sample") << "not typed, so kept";
    EXPECT_FALSE(w.Busy);
    EXPECT_TRUE(Controls(w).btnStart->isEnabled());
    EXPECT_TRUE(Controls(w).mmSource->isEnabled());
}

TEST_F(StartButtonTest, WithoutKeystrokeOutputTheUserIsToldAndNothingHappens) {
    Fakes.Platform.Keys.reset();
    Fakes.Platform.KeysError = "Keystroke output needs an X display";
    TfrmMain& w = Create();
    w.show();
    Controls(w).mmSource->setPlainText("Ava Sample");
    QTest::mouseClick(Controls(w).btnStart, Qt::LeftButton);
    ASSERT_EQ(Prompts.Log.size(), 1u);
    EXPECT_EQ(Prompts.Log[0].text, "Keystroke output needs an X display.");
    EXPECT_FALSE(w.windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(Fakes.Clipboard->Written.empty());
}

TEST_F(StartButtonTest, ClosingTheWindowDuringTheSearchStopsTheKeysThenCloses) {
    TfrmMain& w = Create();
    w.show();
    Controls(w).mmSource->setPlainText("Ava Sample, Ben Example");
    size_t keysAtClose = SIZE_MAX;
    bool closedAtOnce = true;
    Clock.OnSleep = [&] {
        if (Clock.NowMs >= 2500 && keysAtClose == SIZE_MAX) {
            keysAtClose = Keys.Events.size();
            closedAtOnce = w.close(); // as the window manager's close does
        }
    };
    Controls(w).btnStart->click();
    ASSERT_NE(keysAtClose, SIZE_MAX);
    EXPECT_FALSE(closedAtOnce) << "the run must end before the window goes";
    EXPECT_EQ(Keys.Events.size(), keysAtClose) << "no key after the close request";
    EXPECT_EQ(ReadFile(LogPath()), "");
    EXPECT_FALSE(w.isVisible()) << "closed once the run had ended";
    EXPECT_FALSE(w.Busy);
    EXPECT_TRUE(Prompts.Log.empty());
}

TEST_F(StartButtonTest, AFocusMoveStopsTheRunAndPageOneKeepsWhatWasNotTyped) {
    TfrmMain& w = Create();
    w.show();
    Controls(w).mmSource->setPlainText("Ava Sample, Ben\nCid Third, Dee Fourth");
    // Another window takes the focus during the second name's search wait.
    Keys.FocusScript = [&] { return Clock.NowMs < 5000 ? ViewerWindow : ViewerWindow + 1; };
    Controls(w).btnStart->click();
    EXPECT_EQ(ReadFile(LogPath()), "Ava Sample\r\n");
    EXPECT_EQ(Controls(w).mmSource->toPlainText(), "Cid Third\nDee Fourth");
    EXPECT_FALSE(w.windowState() & Qt::WindowMinimized) << "Quillane comes back";
    ASSERT_EQ(Prompts.Log.size(), 1u);
    EXPECT_EQ(Prompts.Log[0].kind, "inform");
    EXPECT_NE(Prompts.Log[0].text.find("another window took the keyboard focus"),
              std::string::npos);
    EXPECT_NE(Prompts.Log[0].text.find("1 name was typed"), std::string::npos);

    // Start goes on with the rest (once the restore has settled, as it has
    // by the time the user can press the button).
    Keys.FocusScript = nullptr;
    QCoreApplication::processEvents();
    Controls(w).btnStart->click();
    EXPECT_EQ(ReadFile(LogPath()), "Ava Sample\r\nCid Third\r\nDee Fourth\r\n");
}

// The focus stays with us: the window says what it waits for, counting
// down, and types nothing when nobody clicks into the viewer.
TEST_F(StartButtonTest, NothingIsTypedIntoOurOwnWindow) {
    TfrmMain& w = Create();
    w.show();
    Controls(w).mmSource->setPlainText("Ava, Ava Sample");
    Keys.Focus = static_cast<TWindowId>(w.winId());
    const auto* notice = w.findChild<QLabel*>("lblRunStatus");
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isVisible());
    std::string shownAt10s;
    Clock.OnSleep = [&] {
        if (Clock.NowMs >= 10000 && shownAt10s.empty() && notice->isVisible())
            shownAt10s = notice->text().toStdString();
    };
    Controls(w).btnStart->click();
    EXPECT_NE(shownAt10s.find("Click into the search box"), std::string::npos) << shownAt10s;
    EXPECT_NE(shownAt10s.find("Waiting 23 more seconds."), std::string::npos) << shownAt10s;
    EXPECT_FALSE(notice->isVisible());
    EXPECT_TRUE(Keys.Events.empty());
    EXPECT_TRUE(Fakes.Clipboard->Written.empty());
    EXPECT_EQ(Controls(w).mmSource->toPlainText(), "Ava Sample");
    ASSERT_EQ(Prompts.Log.size(), 1u);
    EXPECT_NE(Prompts.Log[0].text.find("nobody clicked into the viewer"), std::string::npos);
}

TEST_F(StartButtonTest, AKeyTheLayoutCannotMakeStopsTheRunBeforeAnything) {
    TfrmMain& w = Create();
    w.show();
    Controls(w).mmSource->setPlainText("Ava Sample");
    Fakes.Keys->Unavailable = {vkTab};
    Controls(w).btnStart->click();
    ASSERT_EQ(Prompts.Log.size(), 1u);
    EXPECT_NE(Prompts.Log[0].text.find("cannot produce the key Tab"), std::string::npos);
    EXPECT_FALSE(w.windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(Keys.Events.empty());
    EXPECT_FALSE(std::filesystem::exists(LogPath())) << "the log is not even created";
}

TEST_F(StartButtonTest, PastTheHundredthItemPageOneKeepsTheRest) {
    WriteQuietSettings("[Macro]\r\nSearch Delay=0\r\nPlay Sound=no\r\n");
    TfrmMain& w = Create();
    w.show();
    QStringList items, rest;
    for (int i = 0; i < 150; ++i) {
        items << QString("Name %1").arg(i);
        if (i >= 100)
            rest << items.back();
    }
    Controls(w).mmSource->setPlainText(items.join(", "));
    Controls(w).btnStart->click();
    EXPECT_EQ(Fakes.Clipboard->Written.size(), 100u);
    EXPECT_EQ(Controls(w).mmSource->toPlainText(), rest.join('\n'));
    ASSERT_EQ(Prompts.Log.size(), 1u);
    EXPECT_NE(Prompts.Log[0].text.find("50 items were not typed"), std::string::npos);
    EXPECT_FALSE(w.windowState() & Qt::WindowMinimized);
    EXPECT_EQ(w.ExitCode, 0);

    QCoreApplication::processEvents();
    Controls(w).btnStart->click();
    EXPECT_EQ(Fakes.Clipboard->Written.size(), 150u);
    EXPECT_EQ(Prompts.Log.size(), 1u) << "a run that typed everything says nothing";
}

// What the leftover items become (standard output and error, the clipboard)
// is TMainLogic's (tests/frontend); here the window closes with the status.
TEST_F(StartButtonTest, AnAutoCloseRunWithItemsLeftClosesWithItsExitStatus) {
    WriteQuietSettings("[Macro]\r\nSearch Delay=0\r\nPlay Sound=no\r\n");
    TfrmMain& w = Create({"autoclose"});
    w.show();
    QStringList items;
    for (int i = 0; i < 103; ++i)
        items << QString("Name %1").arg(i);
    Controls(w).mmSource->setPlainText(items.join(", "));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Controls(w).btnStart->click();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Name 100\nName 101\nName 102\n");
    EXPECT_EQ(w.ExitCode, 3);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(Prompts.Log.empty());
}

TEST_F(StartButtonTest, PageTwoTypesOnlyABatchThePageShowsAsReady) {
    TfrmMain& w = Create();
    w.show();
    w.Sheet->Batches = {"Ava Sample", "Ben Example"};
    Controls(w).cbBatch->clear();
    Controls(w).cbBatch->addItems({"1", "2"});
    Controls(w).cbBatch->setCurrentIndex(1);
    Controls(w).cbBatch->setEnabled(false); // the numbers of an earlier load, not offered
    Controls(w).pcPages->setCurrentIndex(1);
    QTest::mouseClick(Controls(w).btnStart, Qt::LeftButton);
    ASSERT_EQ(Prompts.Log.size(), 1u);
    EXPECT_EQ(Prompts.Log[0].kind, "error");
    EXPECT_TRUE(Keys.Events.empty());
    EXPECT_FALSE(w.windowState() & Qt::WindowMinimized);
}

// The log cannot be opened: the user is asked first, the default is No.
// File permissions do not bind root, so ctest also runs this as "nobody".
TEST_F(StartButtonTest, ALogThatCannotBeOpenedIsReportedBeforeAnythingIsTyped) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write anywhere; the unprivileged ctest entry runs this";
    WriteFile(LogPath(), "Old Name\r\n");
    std::filesystem::permissions(LogPath(), std::filesystem::perms::owner_read);
    TfrmMain& w = Create();
    w.show();
    Controls(w).mmSource->setPlainText("Ava Sample");

    Controls(w).btnStart->click(); // No, the default
    ASSERT_EQ(Prompts.Log.size(), 1u);
    EXPECT_EQ(Prompts.Log[0].kind, "confirm-no");
    EXPECT_EQ(Prompts.Log[0].text,
              "The names log \"" + LogPath() +
                  "\" cannot be opened for appending: Permission denied.\n\nNames typed now "
                  "would not be recorded, and a later spreadsheet load would offer them again."
                  "\n\nType the names without logging them?");
    EXPECT_FALSE(w.windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(Keys.Events.empty());
    EXPECT_TRUE(Fakes.Clipboard->Written.empty());
    EXPECT_FALSE(w.Busy);
    EXPECT_TRUE(Controls(w).btnStart->isEnabled());

    Prompts.ConfirmAnswers = {true}; // Yes: type without the log
    Controls(w).btnStart->click();
    EXPECT_EQ(Fakes.Clipboard->Written, std::vector<std::string>{"ava.sample"});
    EXPECT_EQ(ReadFile(LogPath()), "Old Name\r\n");
}

} // namespace
