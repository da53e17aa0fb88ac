// The spreadsheet page of the main window: loading through the open dialog
// and the load dialog, the batch controls, copying and the confirmation.
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "core/names.h"
#include "gui/loadspreadsheet.h"
#include "support/keysink_recording.h"
#include "support/mainwindow_fixture.h"
#include "tests/gui/loaddialog_controls.h"

namespace {

std::string Fixture(const std::string& name) {
    return std::string(SPREADSHEET_FIXTURES "/") + name;
}

QStringList Items(const QComboBox& combo) {
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i);
    return items;
}

QStringList Numbers(int n) {
    QStringList items;
    for (int i = 1; i <= n; ++i)
        items << QString::number(i);
    return items;
}

class SpreadsheetPageTest : public MainWindowTest {
protected:
    // What the open dialog looked like, and what the load dialog was given.
    QString Filter, Suffix;
    std::string GivenFile, GivenLog, GivenSound;
    int GivenBatchSize = 0;
    bool GivenAutoClose = false, GivenPlaySound = false;
    bool GivenOwnBatches = false;

    // The next click on "Load Spreadsheet..." picks `file` (none: cancels the
    // open dialog) and then runs the load dialog modally; `drive` runs in it
    // every 10 ms until it closes.
    void Answer(const std::string& file, std::function<void(TfrmLoadSpreadsheet&)> drive) {
        Prompts.OnExec = [this, file, drive](QDialog& d) -> int {
            if (auto* open = qobject_cast<QFileDialog*>(&d)) {
                Filter = open->nameFilters().join(";;");
                Suffix = open->defaultSuffix();
                if (file.empty())
                    return QDialog::Rejected;
                open->selectFile(QString::fromStdString(file));
                QMetaObject::invokeMethod(open, "accept"); // checks the file exists
                return open->result();
            }
            auto& load = static_cast<TfrmLoadSpreadsheet&>(d);
            GivenFile = load.SpreadsheetFile;
            GivenLog = load.LogFile;
            GivenSound = load.SoundResource;
            GivenBatchSize = load.BatchSize;
            GivenAutoClose = load.CloseWhenLoaded();
            GivenPlaySound = load.PlaySoundWhenLoaded();
            GivenOwnBatches = load.Batches == &Window->Sheet->Batches;
            QTimer poll;
            poll.setInterval(10);
            QObject::connect(&poll, &QTimer::timeout, [&] { drive(load); });
            poll.start();
            QTimer::singleShot(10000, &load, [&load] {
                ADD_FAILURE() << "the load dialog did not close";
                load.done(99);
            });
            return load.exec();
        };
    }

    // Presses "&Close" once the load has completed.
    static void CloseWhenDone(TfrmLoadSpreadsheet& load) {
        if (LoadControls(load).btnClose->text() == "&Close")
            LoadControls(load).btnClose->click();
    }

    void ExpectReady(TfrmMain& w, int batches, int chosen = 0) {
        EXPECT_TRUE(Controls(w).cbBatch->isEnabled());
        EXPECT_TRUE(Controls(w).btnCopyBatch->isEnabled());
        EXPECT_TRUE(Controls(w).btnCopyAll->isEnabled());
        EXPECT_EQ(Items(*Controls(w).cbBatch), Numbers(batches));
        EXPECT_EQ(Controls(w).cbBatch->currentIndex(), chosen);
        EXPECT_EQ(Controls(w).lbBatchTotal->text(), "of " + QString::number(batches));
    }

    void ExpectNotReady(TfrmMain& w) {
        EXPECT_FALSE(Controls(w).cbBatch->isEnabled());
        EXPECT_FALSE(Controls(w).btnCopyBatch->isEnabled());
        EXPECT_FALSE(Controls(w).btnCopyAll->isEnabled());
    }
};

TEST_F(SpreadsheetPageTest, CancellingTheOpenDialogChangesNothing) {
    WriteQuietSettings();
    TfrmMain& w = Create();
    Answer("", CloseWhenDone);
    Controls(w).btnLoadSpreadsheet->click();
    EXPECT_EQ(Filter, "Transaction files (*.xls *.XLS *.csv *.CSV);;Excel files (*.xls *.XLS);;"
                      "CSV files (*.csv *.CSV);;All files (*)");
    EXPECT_EQ(Suffix, "xls");
    ASSERT_EQ(Prompts.Log.size(), 1u) << "no load dialog";
    EXPECT_EQ(Prompts.Log[0].text, "dlgOpen");
    ExpectNotReady(w);
    EXPECT_EQ(Items(*Controls(w).cbBatch), QStringList{"0"});
    EXPECT_EQ(Controls(w).cbBatch->currentIndex(), -1);
    EXPECT_EQ(Controls(w).lbBatchTotal->text(), "of 0");
}

TEST_F(SpreadsheetPageTest, OneBatchFromTheSettingsInputs) {
    WriteQuietSettings("[Spreadsheet]\r\nAuto Close=yes\r\nPlay Sound=yes\r\nSound Name=Ding\r\n"
                       "Batch Size=20\r\n");
    TfrmMain& w = Create();
    Answer(Fixture("one-name.xls"), CloseWhenDone);
    Controls(w).btnLoadSpreadsheet->click();

    EXPECT_EQ(GivenFile, Fixture("one-name.xls"));
    EXPECT_EQ(GivenLog, LogPath());
    EXPECT_EQ(GivenBatchSize, 20);
    EXPECT_TRUE(GivenAutoClose);
    EXPECT_TRUE(GivenPlaySound);
    EXPECT_EQ(GivenSound, "ding");
    EXPECT_TRUE(GivenOwnBatches) << "the window's own list, not a copy";
    EXPECT_EQ(Fakes.Sound->Played, (std::vector<std::string>{"ding"}));

    EXPECT_EQ(w.Sheet->Batches, (std::vector<std::string>{"Ava Sample"}));
    ExpectReady(w, 1);
    Controls(w).btnCopyAll->click();
    EXPECT_EQ(Fakes.Clipboard->Text, "Ava Sample") << "no line break after the only batch";
    Controls(w).btnCopyBatch->click();
    EXPECT_EQ(Fakes.Clipboard->Written, (std::vector<std::string>{"Ava Sample", "Ava Sample"}));
    EXPECT_FALSE(std::filesystem::exists(LogPath())) << "loading never writes the log";
}

// The load request's other rows (the sound for an unknown name among them)
// and how batches are copied: tests/frontend. Here twelve batches of a real
// file reach the batch box, and the entry chosen in it is the one copied.
TEST_F(SpreadsheetPageTest, TwelveBatchesAndCopyingTheChosenOne) {
    WriteQuietSettings("[Spreadsheet]\r\nBatch Size=12\r\n");
    WriteFile(LogPath(), ReadFile(Fixture("transactions-log.txt")));
    TfrmMain& w = Create();
    Answer(Fixture("transactions.xls"), CloseWhenDone);
    Controls(w).btnLoadSpreadsheet->click();
    ASSERT_EQ(w.Sheet->Batches.size(), 12u); // 143 names
    ExpectReady(w, 12);
    Controls(w).cbBatch->setCurrentIndex(4);
    Controls(w).btnCopyBatch->click();
    EXPECT_EQ(Fakes.Clipboard->Text, w.Sheet->Batches[4]);
}

TEST_F(SpreadsheetPageTest, ALoadThatEndsBadlyLeavesTheOfferedBatchAsItWas) {
    WriteQuietSettings("[Spreadsheet]\r\nBatch Size=20\r\n[Macro]\r\nSearch Delay=0\r\n"
                       "Play Sound=no\r\n");
    TfrmMain& w = Create();
    // A good load: 45 names in 3 batches. The user ticks both boxes in it.
    Answer(Fixture("forty-five.xls"), [](TfrmLoadSpreadsheet& load) {
        LoadControls(load).cbPlaySound->setChecked(true);
        LoadControls(load).cbAutoClose->setChecked(true);
        CloseWhenDone(load);
    });
    Controls(w).btnLoadSpreadsheet->click();
    ExpectReady(w, 3);
    EXPECT_TRUE(w.Settings.SpreadsheetAutoClose) << "taken back after OK";
    EXPECT_TRUE(w.Settings.SpreadsheetPlaySound);
    EXPECT_EQ(ReadFile(IniPath()).find("Auto Close"), std::string::npos) << "in memory only";
    const std::vector<std::string> first = w.Sheet->Batches;
    Controls(w).cbBatch->setCurrentIndex(1);

    // A load cancelled in its reading pass, with both boxes cleared. Each way
    // the load dialog can end badly gives the page the same answer (the
    // endings: tests/spreadsheet/loaddialog_test.cpp; the page's rule for
    // them: tests/frontend): this one stands for them.
    bool connected = false;
    Answer(Fixture("transactions.xls"), [&connected](TfrmLoadSpreadsheet& load) {
        if (connected)
            return;
        connected = true; // before the load starts, 500 ms after showing
        LoadControls(load).cbPlaySound->setChecked(false);
        LoadControls(load).cbAutoClose->setChecked(false);
        QObject::connect(LoadControls(load).oProgress, &QProgressBar::valueChanged,
                         [&load](int row) {
                             if (row == 100)
                                 QMetaObject::invokeMethod(LoadControls(load).btnClose, "click",
                                                           Qt::QueuedConnection);
                         });
    });
    Controls(w).btnLoadSpreadsheet->click();
    // The page still offers the first load, batch 2.
    EXPECT_EQ(w.Sheet->Batches, first);
    ExpectReady(w, 3, 1);
    EXPECT_TRUE(w.Settings.SpreadsheetAutoClose) << "a cancelled dialog's boxes are not taken";
    EXPECT_TRUE(w.Settings.SpreadsheetPlaySound);

    // Start types the batch the page shows: the first load's second batch.
    Fakes.Keys->Focus = 0x5a000001; // the viewer, not our own window
    Controls(w).pcPages->setCurrentIndex(1);
    w.btnStartClick();
    std::vector<std::string> names;
    SplitNames(names, first[1], ",");
    for (std::string& name : names)
        name = UserNameForm(name); // as the chooser gets them
    EXPECT_EQ(Fakes.Clipboard->Written, names);
}

// What stays on the page and what Start does then: tests/frontend and the
// Start button's tests; here the page's controls go disabled.
TEST_F(SpreadsheetPageTest, ACompletedLoadWithoutNamesDisablesTheBatchControls) {
    WriteQuietSettings("[Spreadsheet]\r\nBatch Size=20\r\n");
    TfrmMain& w = Create();
    Answer(Fixture("forty-five.xls"), CloseWhenDone);
    Controls(w).btnLoadSpreadsheet->click();
    ExpectReady(w, 3);
    Answer(Fixture("empty.xls"), CloseWhenDone);
    Controls(w).btnLoadSpreadsheet->click();
    EXPECT_TRUE(w.Sheet->Batches.empty());
    ExpectNotReady(w);
}

TEST_F(SpreadsheetPageTest, TheConfirmationStaysThreeSecondsAfterTheLatestCopy) {
    WriteQuietSettings();
    TfrmMain& w = Create();
    w.Sheet->Batches = {"Ava Sample,Ben Example", "Cid Third"};
    Controls(w).cbBatch->clear();
    Controls(w).cbBatch->addItems({"1", "2"});
    Controls(w).cbBatch->setCurrentIndex(1);

    EXPECT_TRUE(Controls(w).lbConfirmCopy->isHidden());
    w.Sheet->btnCopyBatchClick();
    EXPECT_EQ(Fakes.Clipboard->Text, "Cid Third");
    EXPECT_FALSE(Controls(w).lbConfirmCopy->isHidden());
    EXPECT_TRUE(w.Sheet->oTimer.isActive());
    EXPECT_EQ(w.Sheet->oTimer.interval(), 3000);

    // A coarse timer may be off by 5% of its interval, hence the margins.
    QTest::qWait(600);
    EXPECT_LT(w.Sheet->oTimer.remainingTime(), 2600);
    w.Sheet->btnCopyAllClick();
    EXPECT_EQ(Fakes.Clipboard->Text, "Ava Sample,Ben Example\r\nCid Third");
    EXPECT_GT(w.Sheet->oTimer.remainingTime(), 2700) << "restarted by the second copy";

    w.Sheet->oTimerTimer();
    EXPECT_TRUE(Controls(w).lbConfirmCopy->isHidden());
    EXPECT_FALSE(w.Sheet->oTimer.isActive());

    // The timer is what hides it (shortened here so the test need not wait).
    w.Sheet->btnCopyBatchClick();
    EXPECT_FALSE(Controls(w).lbConfirmCopy->isHidden());
    w.Sheet->oTimer.start(20);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Controls(w).lbConfirmCopy->isHidden(); }, 2000));
    EXPECT_FALSE(w.Sheet->oTimer.isActive());
}

TEST_F(SpreadsheetPageTest, AClipboardFailureShowsTheErrorBoxAndNoConfirmation) {
    WriteQuietSettings();
    TfrmMain& w = Create();
    w.Sheet->Batches = {"Ava Sample"};
    Controls(w).cbBatch->clear();
    Controls(w).cbBatch->addItem("1");
    Controls(w).cbBatch->setCurrentIndex(0);
    Controls(w).cbBatch->setEnabled(true);
    Controls(w).btnCopyBatch->setEnabled(true);
    Controls(w).btnCopyAll->setEnabled(true);
    Controls(w).pcPages->setCurrentIndex(1);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    Prompts.Log.clear();

    Fakes.Clipboard->Fail = true;
    for (QPushButton* button : {Controls(w).btnCopyBatch, Controls(w).btnCopyAll}) {
        SCOPED_TRACE(button->objectName().toStdString());
        Prompts.Log.clear();
        // A real click, so the exception reaches the application's error box.
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(Prompts.Log.size(), 1u);
        EXPECT_EQ(Prompts.Log[0].kind, "error");
        EXPECT_EQ(Prompts.Log[0].text, "Cannot open clipboard.");
        EXPECT_TRUE(Controls(w).lbConfirmCopy->isHidden());
        EXPECT_FALSE(w.Sheet->oTimer.isActive());
    }
}

} // namespace
