// The options dialog and the main window's "Options..." button.
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <cstdlib>

#include "core/settings.h"
#include "gui/optionsdialog.h"
#include "options_controls.h"
#include "support/mainwindow_fixture.h"
#include "support/replacements.h"
#include "support/settingsroundtrip.h"
#include "support/uilayout.h"

namespace {

QStringList Entries(const QComboBox* box) {
    QStringList entries;
    for (int i = 0; i < box->count(); ++i)
        entries << box->itemText(i);
    return entries;
}

class OptionsDialogTest : public ::testing::Test {
protected:
    TFakeUrlOpener Urls;
    TfrmOptions Dialog{Urls};
    const TOptionsControls ui{Dialog};
};

TEST_F(OptionsDialogTest, LayoutCaptionsAndEntries) {
    // Places, sizes, captions and tab titles as the layout draws them.
    ExpectMatchesUi(Dialog, UI_SOURCES "/options.ui");
    ASSERT_EQ(ui.pcOptions->count(), 4);
    EXPECT_EQ(ui.pcOptions->widget(0), ui.tsMacro);

    const QStringList sounds = {"Alert (short)", "Alert (long)", "Ding", "Ta Da"};
    const struct {
        QComboBox* box;
        QStringList entries;
        bool editable;
    } combos[] = {
        {ui.cbMacroSoundName, sounds, true},
        {ui.cbDurations,
         {"1 second", "2 seconds", "3 seconds", "4 seconds", "5 seconds", "6 seconds", "7 seconds",
          "8 seconds", "9 seconds", "10 seconds"},
         true},
        {ui.cbSpreadsheetSoundName, sounds, true},
        {ui.cbSpreadsheetBatchSize,
         {"1", "5", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100"},
         false},
        {ui.cbImportSoundName, sounds, true},
        {ui.cbImportPollInterval,
         {"1 sec", "2 secs", "3 secs", "4 secs", "5 secs", "6 secs", "7 secs", "8 secs", "9 secs",
          "10 secs"},
         true},
    };
    for (const auto& c : combos) {
        EXPECT_EQ(Entries(c.box), c.entries) << c.box->objectName().toStdString();
        EXPECT_EQ(c.box->isEditable(), c.editable) << c.box->objectName().toStdString();
    }
}

TEST_F(OptionsDialogTest, TabOrderFollowsEachPage) {
    // The widgets that take focus by Tab, in chain order from the page control.
    const std::vector<QWidget*> expected = {
        ui.pcOptions,
        ui.cbMacroPlaySound,
        ui.cbMacroSoundName,
        ui.cbLogNames,
        ui.cbDurations,
        ui.cbOldViewer,
        ui.cbTypeUserNames,
        ui.cbSpreadsheetAutoClose,
        ui.cbSpreadsheetPlaySound,
        ui.cbSpreadsheetSoundName,
        ui.cbSpreadsheetBatchSize,
        ui.cbImportAutoPaste,
        ui.cbImportPlaySound,
        ui.cbImportSoundName,
        ui.cbImportPollInterval,
        ui.cbCheckForUpdates,
        ui.btnApply,
        ui.btnCancel,
    };
    std::vector<QWidget*> chain;
    QWidget* w = ui.pcOptions;
    do {
        if (std::find(expected.begin(), expected.end(), w) != expected.end())
            chain.push_back(w);
        w = w->nextInFocusChain();
    } while (w != ui.pcOptions && chain.size() < expected.size());
    EXPECT_EQ(chain, expected);
}

TEST_F(OptionsDialogTest, ShowsEachSettingInItsControlAndReadsItBack) {
    // How values map to entries is the shared logic's (tests/frontend); here
    // the Qt boxes show the entry it chooses, or nothing for none.
    TSettings s;
    s.BatchSize = 15;
    s.SearchDelay = 11;
    s.PollInterval = 4;
    s.ImportSoundName = "Siren";
    s.OldViewer = true;
    Dialog.ShowSettings(s);
    EXPECT_EQ(ui.cbSpreadsheetBatchSize->currentText(), "10");
    EXPECT_EQ(ui.cbDurations->currentText(), "");
    EXPECT_EQ(ui.cbImportPollInterval->currentText(), "4 secs");
    EXPECT_EQ(ui.cbImportSoundName->currentText(), "Alert (short)");
    EXPECT_TRUE(ui.cbOldViewer->isChecked());
    TSettings read;
    read.SearchDelay = -1;
    Dialog.ReadSettings(read);
    EXPECT_EQ(read.BatchSize, 10);
    EXPECT_EQ(read.SearchDelay, -1) << "no entry shown: the stored value stays";
    EXPECT_EQ(read.PollInterval, 4);
    EXPECT_EQ(read.ImportSoundName, "Alert (short)");
    EXPECT_TRUE(read.OldViewer);
}

TEST_F(OptionsDialogTest, EverySavedSettingRoundTrips) {
    // Through the window's own controls: a setting no control carries comes
    // back as its default.
    size_t offered = 0;
    const TSettings chosen = SettingsOffTheirDefaults(offered);
    EXPECT_EQ(offered, 15u);
    Dialog.ShowSettings(chosen);
    TSettings read;
    Dialog.ReadSettings(read);
    ExpectSameSettings(read, chosen);
}

TEST_F(OptionsDialogTest, TypedTextInTheBoxes) {
    TSettings s;
    s.SearchDelay = 4;
    s.PollInterval = 3;
    Dialog.ShowSettings(s);
    const auto read = [this] {
        TSettings r;
        r.SearchDelay = r.PollInterval = 0;
        Dialog.ReadSettings(r);
        return r;
    };
    // A sound box gives whatever was typed.
    ui.cbImportSoundName->setEditText("My Bell");
    EXPECT_EQ(read().ImportSoundName, "My Bell");
    // The delay and poll boxes count only an entry: typing one chooses it,
    // typing anything else chooses none, which keeps the stored value.
    ui.cbDurations->setEditText("7 seconds");
    EXPECT_EQ(read().SearchDelay, 7);
    ui.cbDurations->setEditText("7");
    EXPECT_EQ(read().SearchDelay, 0);
    EXPECT_EQ(read().PollInterval, 3);
    ui.cbImportPollInterval->setEditText("3 seconds");
    EXPECT_EQ(read().PollInterval, 0);
}

TEST_F(OptionsDialogTest, ShownCaptionsAreNotCutOff) {
    // The controls of the layout: those on the pages and on the dialog itself.
    const QList<QWidget*> containers = {&Dialog, ui.tsMacro, ui.tsSpreadsheet, ui.tsImport,
                                        ui.tsUpdates};
    std::vector<std::pair<QWidget*, QRect>> places;
    for (QWidget* w : Dialog.findChildren<QWidget*>())
        if (containers.contains(w->parentWidget()))
            places.emplace_back(w, w->geometry());
    ASSERT_EQ(places.size(), 28u);
    Dialog.show();
    for (const auto& [w, place] : places) {
        if (w == ui.Label4)
            continue;
        EXPECT_EQ(w->pos(), place.topLeft()) << w->objectName().toStdString();
        EXPECT_GE(w->width(), place.width()) << w->objectName().toStdString();
        EXPECT_EQ(w->height(), place.height()) << w->objectName().toStdString();
    }
    for (QWidget* w : Dialog.findChildren<QWidget*>()) {
        const auto* label = qobject_cast<QLabel*>(w);
        if (!qobject_cast<QCheckBox*>(w) && !(label && !label->wordWrap()))
            continue;
        EXPECT_TRUE(w->width() >= w->sizeHint().width() ||
                    w->geometry().right() + 1 == w->parentWidget()->width())
            << w->objectName().toStdString();
    }
    // The link keeps its right edge and top.
    const QRect link = UiGeometry(UI_SOURCES "/options.ui", "Label4");
    EXPECT_EQ(ui.Label4->geometry().right(), link.right());
    EXPECT_EQ(ui.Label4->y(), link.y());
    EXPECT_GE(ui.Label4->width(), ui.Label4->sizeHint().width());
}

TEST_F(OptionsDialogTest, OpensOnTheMacroPageAndTheLinkOpensTheWebsite) {
    ui.pcOptions->setCurrentIndex(3);
    Dialog.show();
    EXPECT_EQ(ui.pcOptions->currentWidget(), ui.tsMacro);
    Dialog.hide();
    ui.pcOptions->setCurrentIndex(2);
    Dialog.show();
    EXPECT_EQ(ui.pcOptions->currentWidget(), ui.tsMacro);

    QTest::mouseClick(ui.Label4, Qt::LeftButton);
    ASSERT_EQ(Urls.Opened.size(), 1u);
    EXPECT_EQ(Urls.Opened[0], "https://www.orrinwell.example/");
    EXPECT_EQ(ui.Label4->cursor().shape(), Qt::PointingHandCursor);
    Dialog.hide();

    // Optional: pictures of the four pages for a person to look at.
    if (const char* dir = std::getenv("QUILLANE_SNAPSHOT_DIR")) {
        Dialog.show();
        for (int page = 0; page < 4; ++page) {
            ui.pcOptions->setCurrentIndex(page);
            Dialog.grab().save(QString("%1/options-%2.png").arg(dir).arg(page));
        }
    }
}

// The main window's button, against the settings file.
class OptionsButtonTest : public MainWindowTest {
protected:
    // Runs the dialog: `act` changes it, then `close` ends it.
    void Drive(std::function<void(TfrmOptions&)> act, std::function<void(TfrmOptions&)> close) {
        Prompts.OnExec = [act, close](QDialog& d) {
            auto& dialog = static_cast<TfrmOptions&>(d);
            dialog.show();
            act(dialog);
            close(dialog);
            return d.result();
        };
    }
    static void Apply(TfrmOptions& d) { OptionsControls(d).btnApply->click(); }
};

// How values map to entries, and what a box showing none keeps, is the
// shared logic's (tests/frontend); here the file's settings reach the Qt
// dialog and what it shows reaches the settings and the file. Batch Size=15
// shows as "10": the value stored is the one shown.
TEST_F(OptionsButtonTest, ShowsTheSettingsAndApplyStoresWhatTheDialogShows) {
    WriteQuietSettings("[Macro]\r\nSearch Delay=6\r\nSound Name=Ding\r\n"
                       "[Spreadsheet]\r\nBatch Size=15\r\n"
                       "[Import]\r\nPoll Interval=3\r\nSound Name=Ta Da\r\nAuto Paste=no\r\n");
    TfrmMain& w = Create();
    std::vector<std::string> seen;
    Drive(
        [&](TfrmOptions& d) {
            TSettings shown;
            d.ReadSettings(shown);
            seen = {std::to_string(shown.SearchDelay),
                    shown.MacroSoundName,
                    std::to_string(shown.BatchSize),
                    std::to_string(shown.PollInterval),
                    shown.ImportSoundName,
                    shown.ImportAutoPaste ? "yes" : "no",
                    shown.CheckForUpdates ? "yes" : "no"};
        },
        Apply);
    w.btnOptionsClick();
    EXPECT_EQ(seen, (std::vector<std::string>{"6", "Ding", "10", "3", "Ta Da", "no", "no"}));
    EXPECT_EQ(w.Settings.SearchDelay, 6);
    EXPECT_EQ(w.Settings.MacroSoundName, "Ding");
    EXPECT_EQ(w.Settings.BatchSize, 10);
    EXPECT_EQ(w.Settings.PollInterval, 3);
    EXPECT_EQ(ReadFile(IniPath()),
              "[Main]\r\nUser Agreement=accepted\r\nUpdates=no\r\n"
              "[Macro]\r\nSearch Delay=6\r\nSound Name=Ding\r\nPlay Sound=yes\r\n"
              "Log Names=yes\r\nOld Viewer=no\r\nType User Names=yes\r\n"
              "[Spreadsheet]\r\nBatch Size=10\r\nAuto Close=no\r\nPlay Sound=no\r\n"
              "Sound Name=Alert (long)\r\n"
              "[Import]\r\nPoll Interval=3\r\nSound Name=Ta Da\r\nAuto Paste=no\r\n"
              "Play Sound=yes\r\n");
}

TEST_F(OptionsButtonTest, ApplyReplacesTheFileOnceAndKeepsWhatItDoesNotKnow) {
    WriteQuietSettings("Update URL=https://updates.example.org/\r\n[Mine]\r\nx=1\r\n");
    TfrmMain& w = Create();
    TReplacementCounter replacements(Dir.Path.string(), "quillane.ini");
    ASSERT_TRUE(replacements.Watching());
    Drive([](TfrmOptions& d) { OptionsControls(d).cbDurations->setCurrentIndex(8); }, Apply);
    w.btnOptionsClick();
    EXPECT_EQ(replacements.Count(), 1);
    const std::string file = ReadFile(IniPath());
    EXPECT_EQ(file.rfind("[Main]\r\nUser Agreement=accepted\r\nUpdates=no\r\n"
                         "Update URL=https://updates.example.org/\r\n[Mine]\r\nx=1\r\n"
                         "[Macro]\r\nSearch Delay=9\r\n",
                         0),
              0u)
        << file;
    EXPECT_FALSE(std::filesystem::exists(IniPath() + ".tmp~"));
}

// Which control carries which setting: tests/frontend and the round trip
// above; here changes made in the Qt controls reach the settings and the file.
TEST_F(OptionsButtonTest, ApplyTakesTheChangesAndATypedSoundName) {
    WriteQuietSettings();
    TfrmMain& w = Create();
    Drive(
        [](TfrmOptions& d) {
            OptionsControls(d).cbMacroSoundName->setEditText("My Bell");
            OptionsControls(d).cbDurations->setCurrentIndex(6);
            OptionsControls(d).cbLogNames->setChecked(false);
            OptionsControls(d).cbCheckForUpdates->setChecked(true);
        },
        Apply);
    Controls(w).btnOptions->click();
    const TSettings& s = w.Settings;
    EXPECT_EQ(s.MacroSoundName, "My Bell");
    EXPECT_EQ(s.SearchDelay, 7);
    EXPECT_FALSE(s.LogNames);
    EXPECT_TRUE(s.CheckForUpdates);
    const std::string file = ReadFile(IniPath());
    EXPECT_NE(file.find("Sound Name=My Bell\r\n"), std::string::npos) << file;
    EXPECT_NE(file.find("Updates=yes\r\n"), std::string::npos) << file;
}

TEST_F(OptionsButtonTest, CancelEscapeAndTheCloseBoxChangeNothing) {
    const std::string original = "[Main]\r\nUser Agreement=accepted\r\nUpdates=no\r\n; mine\r\n";
    WriteFile(IniPath(), original);
    const std::function<void(TfrmOptions&)> ways[] = {
        [](TfrmOptions& d) { OptionsControls(d).btnCancel->click(); },
        [](TfrmOptions& d) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&d, &escape);
        },
        [](TfrmOptions& d) { d.close(); },
    };
    for (const auto& way : ways) {
        TfrmMain& w = Create();
        Drive([](TfrmOptions& d) { OptionsControls(d).cbLogNames->setChecked(false); }, way);
        w.btnOptionsClick();
        EXPECT_TRUE(w.Settings.LogNames);
        EXPECT_EQ(ReadFile(IniPath()), original);
        ASSERT_FALSE(Prompts.Log.empty());
        EXPECT_EQ(Prompts.Log.back().kind, "dialog");
    }
}

TEST_F(OptionsButtonTest, DoesNothingDuringAMacroRun) {
    WriteQuietSettings();
    TfrmMain& w = Create();
    w.Busy = true;
    Controls(w).btnOptions->click();
    EXPECT_TRUE(Prompts.Log.empty());
}

// When a poll change takes effect is TImportPage's (tests/frontend); here
// Apply reaches the Import page's timer.
TEST_F(OptionsButtonTest, ThePollFollowsItsSettingsOnTheImportPage) {
    WriteQuietSettings("[Import]\r\nAuto Paste=no\r\n");
    TfrmMain& w = Create();
    Drive([](TfrmOptions& d) { OptionsControls(d).cbImportAutoPaste->setChecked(true); }, Apply);
    w.btnOptionsClick(); // on the first page
    EXPECT_FALSE(w.Import->oTimerClipboard.isActive());
    Controls(w).pcPages->setCurrentWidget(Controls(w).tsImport);
    ASSERT_TRUE(w.Import->oTimerClipboard.isActive());

    Drive([](TfrmOptions& d) { OptionsControls(d).cbImportAutoPaste->setChecked(false); }, Apply);
    w.btnOptionsClick();
    EXPECT_FALSE(w.Import->oTimerClipboard.isActive());

    Drive(
        [](TfrmOptions& d) {
            OptionsControls(d).cbImportAutoPaste->setChecked(true);
            OptionsControls(d).cbImportPollInterval->setCurrentIndex(2);
        },
        Apply);
    w.btnOptionsClick();
    EXPECT_TRUE(w.Import->oTimerClipboard.isActive());
    EXPECT_EQ(w.Import->oTimerClipboard.interval(), 3000);
}

} // namespace
