// The load dialog on Qt's offscreen platform, run modally as the page runs it.
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "gui/agreement.h"
#include "gui/loadspreadsheet.h"
#include "platform/eventpump_qt.h"
#include "support/fakes.h"
#include "support/tempdir.h"
#include "support/uilayout.h"
#include "tests/gui/loaddialog_controls.h"
#include "tests/spreadsheet/fixturefiles.h"

namespace {

std::vector<std::string> MemoLines(const TfrmLoadSpreadsheet& d) {
    std::vector<std::string> lines;
    for (const QString& line : LoadControls(d).mmProgress->toPlainText().split('\n'))
        if (!line.isEmpty())
            lines.push_back(line.toStdString());
    return lines;
}

bool HourglassShown() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

class LoadDialogTest : public ::testing::Test {
protected:
    TTempDir Dir;
    TFakeSound Sound;
    const std::unique_ptr<IEventPump> Pump = CreateQtEventPump();
    TFakePrompts Prompts;
    std::vector<std::string> Batches{"left from an earlier load"};
    TXLSRead Reader;
    TTransactionsCellSource Cells{Reader};
    // Lines and batches of the realistic workbook, as make-fixtures.py worked them out.
    std::vector<std::string> Expected = ReadLines(Fixture("transactions.expected.txt"));

    // The first n progress lines (all 12 by default).
    std::vector<std::string> ExpectedLines(size_t n = 12) const {
        return {Expected.begin(), Expected.begin() + static_cast<long>(n)};
    }
    std::vector<std::string> ExpectedBatches() const {
        return {Expected.begin() + 12, Expected.end()};
    }

    std::unique_ptr<TfrmLoadSpreadsheet> Make(const std::string& file) {
        auto d = std::make_unique<TfrmLoadSpreadsheet>(Sound, *Pump, Prompts, Cells);
        d->SpreadsheetFile = file;
        d->LogFile = Fixture("transactions-log.txt");
        d->Batches = &Batches;
        d->BatchSize = 20;
        d->SoundResource = "ding";
        return d;
    }

    // Runs the dialog modally; `each` runs every 10 ms meanwhile, also while
    // the load lets messages through. Gives up after ten seconds.
    int Exec(TfrmLoadSpreadsheet& d, std::function<void()> each = {}) {
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (each)
                each();
        });
        poll.start();
        QTimer::singleShot(10000, &d, [&d] {
            ADD_FAILURE() << "the dialog did not close";
            d.done(99);
        });
        return d.exec();
    }
};

TEST_F(LoadDialogTest, LayoutAndTheOptionsStrip) {
    auto d = Make(Fixture("one-name.xls"));
    // Places, sizes and captions as the layout draws them, before showing.
    ExpectMatchesUi(*d, UI_SOURCES "/loadspreadsheet.ui");
    EXPECT_TRUE(LoadControls(*d).mmProgress->isReadOnly());
    EXPECT_FALSE(d->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(d->oTimer.isActive()) << "disabled until shown";

    // The two properties are the check boxes themselves.
    d->SetCloseWhenLoaded(true);
    EXPECT_TRUE(LoadControls(*d).cbAutoClose->isChecked());
    LoadControls(*d).cbPlaySound->setChecked(true);
    EXPECT_TRUE(d->PlaySoundWhenLoaded());
    LoadControls(*d).cbAutoClose->setChecked(false);
    EXPECT_FALSE(d->CloseWhenLoaded());

    d->BatchSize = -1;
    d->show();
    d->oTimer.stop(); // no load here
    EXPECT_EQ(d->FullHeight, 239);
    EXPECT_FALSE(d->OptionsShown);
    EXPECT_EQ(d->height(), 191);
    EXPECT_EQ(LoadControls(*d).lbOptions->text(), "Options >>");
    EXPECT_EQ(LoadControls(*d).btnClose->text(), "&Cancel");
    EXPECT_EQ(d->BatchSize, 20) << "0 or less becomes 20 when shown";
    EXPECT_EQ(d->oTimer.interval(), 500);
    EXPECT_TRUE(d->oTimer.isSingleShot());
    EXPECT_TRUE(LoadControls(*d).mmProgress->toPlainText().isEmpty());

    QTest::mouseClick(LoadControls(*d).lbOptions, Qt::LeftButton);
    EXPECT_TRUE(d->OptionsShown);
    EXPECT_EQ(d->height(), 239);
    EXPECT_EQ(LoadControls(*d).lbOptions->text(), "Options <<");
    QTest::mouseClick(LoadControls(*d).lbOptions, Qt::LeftButton);
    EXPECT_EQ(d->height(), 191);
    EXPECT_EQ(LoadControls(*d).lbOptions->text(), "Options >>");
}

TEST_F(LoadDialogTest, ACompletedLoadWaitsForCloseAndEndsWithOk) {
    auto d = Make(Fixture("transactions.xls"));
    int positions = 0;
    QObject::connect(LoadControls(*d).oProgress, &QProgressBar::valueChanged, [&] { ++positions; });
    bool escapeIgnored = false;
    const int result = Exec(*d, [&] {
        if (LoadControls(*d).btnClose->text() != "&Close")
            return;
        // Escape and the window's close do not end it; the button does.
        QTest::keyClick(d.get(), Qt::Key_Escape);
        d->close();
        escapeIgnored = d->isVisible();
        LoadControls(*d).btnClose->click();
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_TRUE(escapeIgnored);
    EXPECT_EQ(MemoLines(*d), ExpectedLines());
    EXPECT_EQ(Batches, ExpectedBatches());
    EXPECT_EQ(LoadControls(*d).oProgress->maximum(), 427);
    EXPECT_EQ(LoadControls(*d).oProgress->value(), 427) << "the ending row";
    EXPECT_GT(positions, 400) << "the bar moved row by row";
    EXPECT_TRUE(Sound.Played.empty());
    EXPECT_FALSE(HourglassShown());
    EXPECT_TRUE(Prompts.Log.empty());
}

TEST_F(LoadDialogTest, EnterPressesTheFocusedButton) {
    auto d = Make(Fixture("transactions.xls"));
    const int result = Exec(*d, [&] {
        if (LoadControls(*d).btnClose->text() != "&Close")
            return;
        LoadControls(*d).btnClose->setFocus();
        QTest::keyClick(LoadControls(*d).btnClose, Qt::Key_Return);
    });
    EXPECT_EQ(result, mrOk);
}

TEST_F(LoadDialogTest, WithBothOptionsTheSoundPlaysToItsEndThenTheDialogCloses) {
    auto d = Make(Fixture("forty-five.xls"));
    d->LogFile = Dir.File("no log");
    d->SetCloseWhenLoaded(true);
    d->SetPlaySoundWhenLoaded(true);
    bool checkedWhilePlaying = false;
    Sound.OnPlay = [&] {
        EXPECT_EQ(MemoLines(*d).back(), "Completed.");
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(HourglassShown());
        checkedWhilePlaying = true;
    };
    bool hourglassDuringLoad = false;
    QObject::connect(LoadControls(*d).oProgress, &QProgressBar::valueChanged,
                     [&] { hourglassDuringLoad = hourglassDuringLoad || HourglassShown(); });
    EXPECT_EQ(Exec(*d), mrOk) << "closed by itself";
    EXPECT_TRUE(checkedWhilePlaying);
    EXPECT_TRUE(hourglassDuringLoad);
    EXPECT_EQ(Sound.Played, (std::vector<std::string>{"ding"}));
    EXPECT_EQ(Batches.size(), 3u);
    EXPECT_FALSE(HourglassShown());
}

TEST_F(LoadDialogTest, CancelDuringTheReadingPassLeavesTheBatchesAsTheyWere) {
    auto d = Make(Fixture("transactions.xls"));
    d->SetPlaySoundWhenLoaded(true);
    // A click that arrives as a message while row 200 is being read.
    QObject::connect(LoadControls(*d).oProgress, &QProgressBar::valueChanged, [&](int value) {
        if (value == 200)
            QMetaObject::invokeMethod(LoadControls(*d).btnClose, "click", Qt::QueuedConnection);
    });
    const int result = Exec(*d);
    EXPECT_EQ(result, mrCancel);
    EXPECT_TRUE(d->Cancelled);
    EXPECT_EQ(LoadControls(*d).oProgress->value(), 200) << "stopped at the next check";
    const std::vector<std::string> lines = MemoLines(*d);
    EXPECT_EQ(lines, ExpectedLines(6));
    // Only a completed load replaces them: no half list behind the page's back.
    EXPECT_EQ(Batches, std::vector<std::string>{"left from an earlier load"});
    EXPECT_TRUE(Sound.Played.empty());
    EXPECT_EQ(LoadControls(*d).btnClose->text(), "&Cancel");
    EXPECT_FALSE(HourglassShown());
    EXPECT_FALSE(Reader.IsOpen());
}

TEST_F(LoadDialogTest, CancelBeforeTheLoadBeginsEndsWithCancel) {
    auto d = Make(Fixture("transactions.xls"));
    EXPECT_EQ(Exec(*d, [&] { LoadControls(*d).btnClose->click(); }), mrCancel);
    EXPECT_FALSE(d->oTimer.isActive());
    QTest::qWait(600);
    EXPECT_TRUE(LoadControls(*d).mmProgress->toPlainText().isEmpty()) << "the load never ran";
    EXPECT_EQ(Batches, std::vector<std::string>{"left from an earlier load"});
}

TEST_F(LoadDialogTest, AFailedLoadShowsTheErrorAndStaysOpenWithCancel) {
    // A CSV file whose second line opens a quote that nothing closes.
    WriteFile(Dir.File("notes.csv"), "Date,Type,Description\r\n1,\"Object Sale,x\r\n");
    auto d = Make(Dir.File("notes.csv"));
    d->SetCloseWhenLoaded(true);
    bool openAfterError = false;
    const int result = Exec(*d, [&] {
        if (Prompts.Log.empty() || d->btnCloseModalResult() != mrCancel)
            return;
        openAfterError =
            d->isVisible() && LoadControls(*d).btnClose->text() == "&Cancel" && !HourglassShown();
        LoadControls(*d).btnClose->click();
    });
    EXPECT_EQ(result, mrCancel);
    EXPECT_TRUE(openAfterError);
    ASSERT_EQ(Prompts.Log.size(), 1u);
    EXPECT_EQ(Prompts.Log[0].kind, "error");
    EXPECT_NE(Prompts.Log[0].text.find("Line 2 of"), std::string::npos) << Prompts.Log[0].text;
    // The lines written so far, then one that says the load failed and why.
    std::vector<std::string> lines = ExpectedLines(3);
    lines.push_back("Load failed: " + Prompts.Log[0].text);
    EXPECT_EQ(MemoLines(*d), lines);
    EXPECT_EQ(Batches, std::vector<std::string>{"left from an earlier load"});
    EXPECT_FALSE(Reader.IsOpen());
}

} // namespace
