#include "support/mainwindow_fixture.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <unistd.h>

#include "gui/agreement.h"
#include "support/replacements.h"
#include "support/uilayout.h"
#include "ui_agreement.h"

namespace {

// Which words count is ParseRunWords' (tests/core); here each of the two
// reaches the window on its own.
TEST_F(MainWindowTest, CommandLineWordsReachTheWindow) {
    const struct {
        std::vector<std::string> args;
        bool autoRun, autoClose;
    } cases[] = {
        {{}, false, false},
        {{"AUTORUN"}, true, false},
        {{"x", "autoclose"}, false, true},
    };
    WriteQuietSettings();
    for (const auto& c : cases) {
        TfrmMain& w = Create(c.args);
        EXPECT_EQ(w.AutoRun, c.autoRun);
        EXPECT_EQ(w.AutoClose, c.autoClose);
        EXPECT_FALSE(w.Busy);
    }
}

TEST_F(MainWindowTest, LayoutAndCaption) {
    WriteQuietSettings();
    TfrmMain& w = Create();
    // The window and each page as their layouts draw them, before showing.
    ExpectMatchesUi(w, UI_SOURCES "/mainwindow.ui");
    for (const char* page : {"pastepage", "spreadsheetpage", "importpage"}) {
        const QString file = QString(UI_SOURCES "/") + page + ".ui";
        const QString root = ReadUiControls(file).front().Name;
        const auto* widget = w.findChild<QWidget*>(root);
        ASSERT_NE(widget, nullptr) << root.toStdString();
        ExpectMatchesUi(*widget, file);
    }
    EXPECT_EQ(Controls(w).pcPages->count(), 3);
    EXPECT_FALSE(Controls(w).cbBatch->isEnabled());
    EXPECT_EQ(Controls(w).cbBatch->count(), 1);
    EXPECT_EQ(Controls(w).cbBatch->currentIndex(), -1);
    EXPECT_EQ(Controls(w).lbBatchTotal->text(), "of 0");
    EXPECT_TRUE(Controls(w).lbConfirmCopy->isHidden());
    EXPECT_EQ(Controls(w).Label12->text().left(10), "Important:");
    EXPECT_FALSE(Controls(w).Image1->pixmap().isNull());
    EXPECT_EQ(Controls(w).Image1->pixmap().size(), QSize(82, 50));
    EXPECT_EQ(Controls(w).Image2->pixmap().size(), QSize(312, 100));

    w.FormShow();
    EXPECT_EQ(w.windowTitle(), "Quillane 2.1 - Macro by Orrinwell");
    EXPECT_EQ(Controls(w).pcPages->currentIndex(), 0);
    EXPECT_EQ(Controls(w).pcPages->height(), 200);
    EXPECT_TRUE(Prompts.Log.empty());
}

TEST_F(MainWindowTest, FirstStartAsksForTheAgreementAndRefusalCloses) {
    TfrmMain& w = Create(); // no settings file
    w.show();
    Prompts.OnExec = [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "User Agreement");
        static_cast<TfrmAgreement&>(d).ui->Button2->click(); // "I Don't Agree"
        return d.result();
    };
    w.FormShow();
    ASSERT_EQ(Prompts.Log.size(), 1u);
    EXPECT_EQ(Prompts.Log[0].kind, "dialog");
    EXPECT_FALSE(w.isVisible()) << "refusal closes the main window";
    EXPECT_FALSE(w.Settings.AgreementAccepted);
}

int PressIAgree(QDialog& d) {
    static_cast<TfrmAgreement&>(d).ui->Button1->click();
    return d.result();
}

TEST_F(MainWindowTest, AcceptingTheAgreementIsRecordedAtOnce) {
    // A new file, and an existing one whose key is updated where it stands.
    const struct {
        std::string before, after;
    } cases[] = {
        {"", "[Main]\r\nUser Agreement=accepted\r\n"},
        {"; mine\r\n[Main]\r\nUser Agreement=no\r\nUpdates=no\r\n[Other]\r\nx=1\r\n",
         "; mine\r\n[Main]\r\nUser Agreement=accepted\r\nUpdates=no\r\n[Other]\r\nx=1\r\n"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(IniPath());
        if (!c.before.empty())
            WriteFile(IniPath(), c.before);
        TfrmMain& w = Create();
        w.Settings.CheckForUpdates = false;
        w.show();
        Prompts.OnExec = PressIAgree;
        TReplacementCounter replacements(Dir.Path.string(), "quillane.ini");
        w.FormShow();
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(w.Settings.AgreementAccepted);
        EXPECT_EQ(ReadFile(IniPath()), c.after);
        EXPECT_EQ(replacements.Count(), 1);
    }
    EXPECT_EQ(Prompts.Log.size(), 2u) << "no box besides the two agreements";
}

TEST_F(MainWindowTest, AnAcceptanceTheFileRefusesIsReportedAndStillHolds) {
    WriteFile(IniPath(), "[Main]\r\nUpdate URL=https://updates.example.org/\r\n");
    std::filesystem::create_directory(IniPath() + ".tmp~"); // the new file cannot be written
    TfrmMain& w = Create();
    w.show();
    Prompts.OnExec = PressIAgree;
    w.FormShow();
    ASSERT_EQ(Prompts.Log.size(), 2u);
    EXPECT_EQ(Prompts.Log[1].kind, "error");
    EXPECT_EQ(Prompts.Log[1].text, "Unable to write to " + IniPath() + ": Is a directory.");
    EXPECT_TRUE(w.Settings.AgreementAccepted);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(Fakes.Http->Requests.size(), 1u) << "the update check still follows";
    EXPECT_EQ(ReadFile(IniPath()), "[Main]\r\nUpdate URL=https://updates.example.org/\r\n");
}

TEST(AgreementDialog, OnlyItsButtonsAnswerAndEnterPressesTheFocusedOne) {
    TfrmAgreement d;
    ExpectMatchesUi(d, UI_SOURCES "/agreement.ui");
    const auto press = [&](QWidget* target, int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };

    d.show();
    d.ui->Memo1->setFocus();
    press(d.ui->Memo1, Qt::Key_Escape);
    press(&d, Qt::Key_Escape);
    d.close();                          // the window manager's close
    press(d.ui->Memo1, Qt::Key_Return); // while reading the terms: no answer
    press(d.ui->Memo1, Qt::Key_Enter);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.result(), mrNone);

    const struct {
        QPushButton* button;
        int key;
        int answer;
    } cases[] = {
        {d.ui->Button2, Qt::Key_Return, mrNo},
        {d.ui->Button1, Qt::Key_Return, mrYes},
        {d.ui->Button1, Qt::Key_Enter, mrYes},
        {d.ui->Button2, Qt::Key_Enter, mrNo},
    };
    for (const auto& c : cases) {
        d.setResult(mrNone);
        d.show();
        c.button->setFocus();
        press(c.button, c.key);
        EXPECT_FALSE(d.isVisible()) << c.button->text().toStdString();
        EXPECT_EQ(d.result(), c.answer) << c.button->text().toStdString();
    }
}

TEST_F(MainWindowTest, AnUnreadableSettingsFileIsReportedOnceAndNeverReplaced) {
    std::filesystem::create_directory(IniPath()); // a folder in its place
    TfrmMain& w = Create();
    EXPECT_EQ(w.Settings.SearchDelay, 4) << "the defaults are used";
    EXPECT_TRUE(Prompts.Log.empty()) << "reported when the window is shown";
    w.show();
    Prompts.OnExec = PressIAgree;
    w.FormShow();
    ASSERT_EQ(Prompts.Log.size(), 3u);
    EXPECT_EQ(Prompts.Log[0].kind, "error");
    EXPECT_EQ(Prompts.Log[0].text, "Unable to read the settings file " + IniPath() +
                                       ": Is a directory. The default settings are used, and "
                                       "the file is not changed while it cannot be read.");
    EXPECT_EQ(Prompts.Log[1].kind, "dialog");
    EXPECT_EQ(Prompts.Log[2].text,
              "Unable to write to " + IniPath() +
                  ": the file could not be read (Is a directory), so it is left as it is.");
    EXPECT_TRUE(w.Settings.AgreementAccepted) << "for this run";

    // "Apply" in the options reports the same instead of replacing anything.
    Prompts.OnExec = [](QDialog& d) {
        d.accept();
        return d.result();
    };
    QTest::mouseClick(Controls(w).btnOptions, Qt::LeftButton);
    ASSERT_EQ(Prompts.Log.size(), 5u);
    EXPECT_EQ(Prompts.Log[4].text, Prompts.Log[2].text);
    EXPECT_TRUE(std::filesystem::is_directory(IniPath()));
    EXPECT_TRUE(std::filesystem::is_empty(IniPath()));
    EXPECT_FALSE(std::filesystem::exists(IniPath() + ".tmp~"));
}

// Run as an ordinary user by its own test entry (see CMakeLists.txt): root
// may read any file.
class MainWindowUnprivileged : public MainWindowTest {};

TEST_F(MainWindowUnprivileged, AFileWithoutReadPermissionIsReportedAndNeverReplaced) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file; the unprivileged test entry runs this";
    const std::string original = "[Main]\r\nUser Agreement=accepted\r\nUpdates=no\r\n"
                                 "Update URL=https://updates.example.org/\r\n[Mine]\r\nx=1\r\n";
    WriteFile(IniPath(), original);
    std::filesystem::permissions(IniPath(), std::filesystem::perms::owner_write);
    TfrmMain& w = Create();
    w.show();
    Prompts.OnExec = PressIAgree;
    w.FormShow();
    ASSERT_GE(Prompts.Log.size(), 1u);
    EXPECT_EQ(Prompts.Log[0].text, "Unable to read the settings file " + IniPath() +
                                       ": Permission denied. The default settings are used, and "
                                       "the file is not changed while it cannot be read.");
    Prompts.OnExec = [](QDialog& d) {
        d.accept();
        return d.result();
    };
    QTest::mouseClick(Controls(w).btnOptions, Qt::LeftButton);
    EXPECT_EQ(Prompts.Log.back().text,
              "Unable to write to " + IniPath() +
                  ": the file could not be read (Permission denied), so it is left as it is.");
    std::filesystem::permissions(IniPath(), std::filesystem::perms::owner_read,
                                 std::filesystem::perm_options::add);
    EXPECT_EQ(ReadFile(IniPath()), original);
}

TEST_F(MainWindowTest, AutorunPastesTheClipboardAndSkipsTheAgreement) {
    Fakes.Clipboard->Text = "Ava Sample, Ben Example\nCid Third";
    // No window to type into, so the run types nothing; and no events during
    // its waits, as the window was never really shown to take them.
    Fakes.Keys->Focus = 0;
    Fakes.Pump->OnProcess = nullptr;
    TfrmMain& w = Create({"autorun"}); // agreement never accepted
    w.FormShow();
    EXPECT_FALSE(w.AutoRun) << "acts once";
    EXPECT_EQ(Controls(w).mmSource->toPlainText(), "Ava Sample, Ben Example\nCid Third");
    for (const auto& shown : Prompts.Log)
        EXPECT_NE(shown.kind, "dialog") << "no agreement under autorun";
}

TEST_F(MainWindowTest, PageSwitchingResizesAndRelabelsTheStartButton) {
    WriteQuietSettings();
    TfrmMain& w = Create();
    w.FormShow();
    EXPECT_EQ(Controls(w).btnStart->text(), "Start Macro");
    EXPECT_EQ(Controls(w).btnStart->toolTip(), "Add names to Invitation dialog.");
    EXPECT_FALSE(w.Import->oTimerClipboard.isActive());

    Fakes.Clipboard->Text = "already there";
    Controls(w).pcPages->setCurrentIndex(2);
    EXPECT_EQ(Controls(w).pcPages->height(), 480);
    EXPECT_EQ(Controls(w).btnStart->text(), "Import");
    EXPECT_EQ(Controls(w).btnStart->toolTip(), "Add names to dispatchlog.txt file.");
    EXPECT_EQ(w.Import->Page.LastClipboardText(), "already there");
    EXPECT_TRUE(w.Import->oTimerClipboard.isActive());
    EXPECT_EQ(w.Import->oTimerClipboard.interval(), 1000);

    Controls(w).pcPages->setCurrentIndex(1);
    EXPECT_EQ(Controls(w).pcPages->height(), 200);
    EXPECT_EQ(Controls(w).btnStart->text(), "Start Macro");
    EXPECT_FALSE(w.Import->oTimerClipboard.isActive());
}

// Page 1's line about the last run shows on page 1 only, and not while empty.
TEST_F(MainWindowTest, TheRunResultLineShowsOnPageOneOnly) {
    WriteQuietSettings();
    TfrmMain& w = Create();
    w.FormShow();
    auto* line = FindControl<QLabel>(w, "lbRunResult");
    EXPECT_TRUE(line->isHidden());
    w.SetRunResult("All 2 names typed: press \"Send Invitations\" in the viewer.");
    EXPECT_FALSE(line->isHidden());
    EXPECT_EQ(line->text(), "All 2 names typed: press \"Send Invitations\" in the viewer.");
    Controls(w).pcPages->setCurrentIndex(1);
    EXPECT_TRUE(line->isHidden());
    Controls(w).pcPages->setCurrentIndex(0);
    EXPECT_FALSE(line->isHidden());
    w.SetRunResult("");
    EXPECT_TRUE(line->isHidden());
}

TEST_F(MainWindowTest, PasteNamesAppendsALineUnlessBusy) {
    WriteQuietSettings();
    TfrmMain& w = Create();
    Fakes.Clipboard->Text = "Ava Sample";
    Controls(w).btnPasteNames->click();
    Fakes.Clipboard->Text = "Ben Example\r\nCid Third";
    Controls(w).btnPasteNames->click();
    EXPECT_EQ(Controls(w).mmSource->toPlainText(), "Ava Sample\nBen Example\nCid Third");
    w.Busy = true;
    w.Paste->btnPasteNamesClick();
    EXPECT_EQ(Controls(w).mmSource->toPlainText(), "Ava Sample\nBen Example\nCid Third");
}

TEST_F(MainWindowTest, LogoAsksBeforeOpeningTheWebsiteAndLoginOpensTheAccountPage) {
    WriteQuietSettings();
    TfrmMain& w = Create();
    Prompts.ConfirmAnswers = {false, true};
    w.Image1Click();
    EXPECT_TRUE(Fakes.Urls->Opened.empty());
    w.Image1Click();
    ASSERT_EQ(Fakes.Urls->Opened.size(), 1u);
    EXPECT_EQ(Prompts.Log[0].text, "Would you like to visit our website now?");
    Controls(w).btnLogin->click();
    ASSERT_EQ(Fakes.Urls->Opened.size(), 2u);
    EXPECT_NE(Fakes.Urls->Opened[1].find("/account/"), std::string::npos);
}

TEST_F(MainWindowTest, TheLogoAnswersALeftClickOnly) {
    WriteQuietSettings();
    TfrmMain& w = Create();
    Prompts.ConfirmAnswers = {false};
    QTest::mouseClick(Controls(w).Image1, Qt::RightButton);
    EXPECT_TRUE(Prompts.Log.empty());
    QTest::mouseClick(Controls(w).Image1, Qt::LeftButton);
    ASSERT_EQ(Prompts.Log.size(), 1u);
    EXPECT_EQ(Prompts.Log[0].text, "Would you like to visit our website now?");
}

TEST_F(MainWindowTest, TabOrderRunsThroughThePagesToTheButtons) {
    WriteQuietSettings();
    TfrmMain& w = Create();
    std::vector<QWidget*> expected;
    for (const char* name :
         {"pcPages", "mmSource", "btnPasteNames", "btnLogin", "btnLoadSpreadsheet", "cbBatch",
          "btnCopyBatch", "btnCopyAll", "mmClip", "Memo1", "btnStart", "btnOptions"})
        expected.push_back(FindControl<QWidget>(w, name));
    std::vector<QWidget*> chain;
    QWidget* next = expected[0];
    do {
        if (std::find(expected.begin(), expected.end(), next) != expected.end())
            chain.push_back(next);
        next = next->nextInFocusChain();
    } while (next != expected[0] && chain.size() < expected.size());
    EXPECT_EQ(chain, expected);
}

TEST_F(MainWindowTest, RestoringCancelsOnlyWhileBusy) {
    WriteQuietSettings();
    TfrmMain& w = Create();
    w.show();
    w.setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(w.Logic.WindowIconic()); // as the run's wait asks
    w.setWindowState(Qt::WindowNoState);
    w.Logic.HandleAppRestore();
    EXPECT_FALSE(w.CancelRequested);
    w.Busy = true;
    w.Logic.HandleAppRestore();
    EXPECT_TRUE(w.CancelRequested);
}

TEST_F(MainWindowTest, RestoringTheMinimizedWindowIsTheRestoreEvent) {
    WriteQuietSettings();
    TfrmMain& w = Create();
    w.show();
    w.Busy = true;
    // Before the window was seen minimized, the toolkit's own "restore" (a
    // window manager that ignores the minimize) is none.
    w.setWindowState(Qt::WindowMinimized);
    w.setWindowState(Qt::WindowNoState);
    EXPECT_FALSE(w.CancelRequested);
    w.setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(w.Logic.WindowIconic());
    EXPECT_FALSE(w.CancelRequested) << "minimizing is not a restore";
    w.setWindowState(Qt::WindowNoState);
    EXPECT_TRUE(w.CancelRequested);
}

TEST_F(MainWindowTest, AnErrorInAHandlerReachesTheStandardErrorBox) {
    WriteQuietSettings();
    TfrmMain& w = Create();
    w.show();
    Fakes.Clipboard->Fail = true;
    QTest::mouseClick(Controls(w).btnPasteNames, Qt::LeftButton);
    ASSERT_EQ(Prompts.Log.size(), 1u);
    EXPECT_EQ(Prompts.Log[0].kind, "error");
    EXPECT_EQ(Prompts.Log[0].text, "Cannot open clipboard.");
}

} // namespace
