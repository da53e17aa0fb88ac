// The Start button on the main window: preparation, names from the pages,
// clean-up on every way out.
#include "support/mainwindow_fixture.h"

#include <QCoreApplication>

#include "macro/inviterun.h"
#include "macro/keysink_recording.h"

namespace {

class StartButtonTest : public MainWindowTest {
protected:
    TFakeKeyClock Clock{0};
    TRecordingKeySink Keys{Clock};
    TCountingEventPump Pump;

    void SetUp() override {
        Pump.OnProcess = [] { QCoreApplication::processEvents(); };
        SetKeyboardOutput(&Keys, &Clock, &Pump);
        WriteQuietSettings("[Macro]\r\nSearch Delay=1\r\nPlay Sound=no\r\n");
    }
    void TearDown() override {
        SetKeyboardOutput(nullptr, nullptr, nullptr);
        MainWindowTest::TearDown();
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
    w.ui->mmSource->setPlainText("Ava Sample, Ben\nCid Third,\n\nDee Fourth");
    w.ui->btnStart->click();
    EXPECT_EQ(Fakes.Clipboard->Written,
              (std::vector<std::string>{"Ava Sample", "Cid Third", "Dee Fourth"}));
    EXPECT_EQ(ReadFile(LogPath()), "Ava Sample\r\nCid Third\r\nDee Fourth\r\n");
    EXPECT_EQ(Enters(), 6u);
    EXPECT_TRUE(w.windowState() & Qt::WindowMinimized);
    EXPECT_FALSE(w.Busy);
    EXPECT_TRUE(w.ui->btnStart->isEnabled());
    EXPECT_TRUE(w.ui->btnOptions->isEnabled());
    EXPECT_TRUE(w.ui->mmSource->isEnabled());
    EXPECT_TRUE(Prompts.Log.empty());
    EXPECT_EQ(Fakes.Clipboard->Text, "Dee Fourth") << "the clipboard keeps the last name";
}

TEST_F(StartButtonTest, ControlsAreDisabledWhileTheRunGoesOn) {
    TfrmMain& w = Create();
    w.ui->mmSource->setPlainText("Ava Sample");
    bool sawDisabled = false;
    Clock.OnSleep = [&] {
        sawDisabled =
            sawDisabled || (w.Busy && !w.ui->btnStart->isEnabled() &&
                            !w.ui->btnOptions->isEnabled() && !w.ui->mmSource->isEnabled());
        w.btnStartClick(); // a second click during the run does nothing
        w.btnPasteNamesClick();
    };
    Fakes.Clipboard->Text = "ignored";
    w.btnStartClick();
    EXPECT_TRUE(sawDisabled);
    EXPECT_EQ(Fakes.Clipboard->Written.size(), 1u);
    EXPECT_EQ(w.ui->mmSource->toPlainText(), "Ava Sample");
}

TEST_F(StartButtonTest, WithoutNamesTheWindowComesBackWithTheMessage) {
    TfrmMain& w = Create();
    w.show();
    w.ui->mmSource->setPlainText("Ava, Ben");
    w.ui->btnStart->click();
    ASSERT_EQ(Prompts.Log.size(), 1u);
    EXPECT_EQ(Prompts.Log[0].kind, "inform");
    EXPECT_EQ(Prompts.Log[0].text, NoNamesMessage);
    EXPECT_FALSE(w.windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(Keys.Events.empty());
}

TEST_F(StartButtonTest, AutoCloseClosesAfterTheSound) {
    WriteQuietSettings("[Macro]\r\nSearch Delay=0\r\nPlay Sound=yes\r\nSound Name=Ding\r\n");
    TfrmMain& w = Create({"autoclose"});
    w.show();
    bool visibleDuringSound = false;
    Fakes.Sound->OnPlay = [&] { visibleDuringSound = !w.isHidden(); };
    w.ui->mmSource->setPlainText("Ava Sample");
    w.ui->btnStart->click();
    EXPECT_EQ(Fakes.Sound->Played, std::vector<std::string>{"ding"});
    EXPECT_TRUE(visibleDuringSound);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(Prompts.Log.empty());
}

TEST_F(StartButtonTest, RestoringTheWindowDuringTheSearchCancelsTheRun) {
    TfrmMain& w = Create();
    w.show();
    w.ui->mmSource->setPlainText("Ava Sample, Ben Example");
    Clock.OnSleep = [&] {
        if (Clock.NowMs >= 2500 && (w.windowState() & Qt::WindowMinimized))
            w.setWindowState(Qt::WindowNoState); // the user restores the window
    };
    w.Settings.MacroPlaySound = true;
    w.ui->btnStart->click();
    EXPECT_EQ(Enters(), 1u) << "stopped before the pick keys";
    EXPECT_EQ(ReadFile(LogPath()), "");
    EXPECT_TRUE(Fakes.Sound->Played.empty());
    EXPECT_TRUE(Prompts.Log.empty());
    EXPECT_TRUE(w.ui->btnStart->isEnabled());

    // The next run starts afresh: the old request does not cancel it.
    Clock.OnSleep = nullptr;
    w.ui->btnStart->click();
    EXPECT_EQ(ReadFile(LogPath()), "Ava Sample\r\nBen Example\r\n");
}

TEST_F(StartButtonTest, ABatchThatDoesNotExistFailsBeforeAnythingIsTyped) {
    TfrmMain& w = Create();
    w.show();
    w.ui->pcPages->setCurrentIndex(1);
    QTest::mouseClick(w.ui->btnStart, Qt::LeftButton);
    ASSERT_EQ(Prompts.Log.size(), 1u);
    EXPECT_EQ(Prompts.Log[0].kind, "error");
    EXPECT_EQ(Prompts.Log[0].text, "List index out of bounds (-1)");
    EXPECT_FALSE(w.windowState() & Qt::WindowMinimized);
    EXPECT_FALSE(w.Busy);
    EXPECT_TRUE(w.ui->btnStart->isEnabled());
    EXPECT_TRUE(Keys.Events.empty());
}

TEST_F(StartButtonTest, TypesTheSelectedBatchOnPageTwo) {
    TfrmMain& w = Create();
    w.Batches = {"Ava Sample,Ben Example", "Cid Third,,Dee Fourth"};
    w.ui->cbBatch->clear();
    w.ui->cbBatch->addItems({"1", "2"});
    w.ui->cbBatch->setCurrentIndex(1);
    w.ui->pcPages->setCurrentIndex(1);
    w.btnStartClick();
    EXPECT_EQ(Fakes.Clipboard->Written, (std::vector<std::string>{"Cid Third", "Dee Fourth"}));
}

TEST_F(StartButtonTest, AClipboardFailureIsReportedAndTheControlsComeBack) {
    TfrmMain& w = Create();
    w.show();
    w.ui->mmSource->setPlainText("Ava Sample");
    Fakes.Clipboard->Fail = true;
    QTest::mouseClick(w.ui->btnStart, Qt::LeftButton);
    ASSERT_EQ(Prompts.Log.size(), 1u);
    EXPECT_EQ(Prompts.Log[0].text, "Cannot open clipboard.");
    EXPECT_FALSE(w.Busy);
    EXPECT_TRUE(w.ui->btnStart->isEnabled());
    EXPECT_TRUE(w.ui->mmSource->isEnabled());
}

TEST_F(StartButtonTest, WithLoggingOffTheLogIsNeitherCreatedNorChanged) {
    WriteQuietSettings("[Macro]\r\nSearch Delay=0\r\nPlay Sound=no\r\nLog Names=no\r\n");
    TfrmMain& w = Create();
    w.ui->mmSource->setPlainText("Ava Sample");
    w.btnStartClick();
    EXPECT_EQ(Fakes.Clipboard->Written.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(LogPath()));
}

TEST_F(StartButtonTest, WithoutKeystrokeOutputTheUserIsToldAndNothingHappens) {
    Fakes.Platform.Keys.reset();
    Fakes.Platform.KeysError = "Keystroke output needs an X display";
    TfrmMain& w = Create();
    w.show();
    w.ui->mmSource->setPlainText("Ava Sample");
    QTest::mouseClick(w.ui->btnStart, Qt::LeftButton);
    ASSERT_EQ(Prompts.Log.size(), 1u);
    EXPECT_EQ(Prompts.Log[0].text, "Keystroke output needs an X display.");
    EXPECT_FALSE(w.windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(Fakes.Clipboard->Written.empty());
}

} // namespace
