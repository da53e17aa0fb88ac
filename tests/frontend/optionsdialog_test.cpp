// The options dialog's logic over a recording dialog: which control shows
// which setting and how, reading the controls back, and the Options button
// that applies them. Also the error box's text, which every front end shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "frontend/boxes.h"
#include "frontend/mainlogic.h"
#include "frontend/optionsdialog.h"
#include "support/platformfakes.h"
#include "support/settingsroundtrip.h"
#include "support/tempdir.h"

namespace {

using Texts = std::vector<std::string>;

// The lists of the dialog's boxes, as the layout fills them.
const std::map<std::string, Texts> BoxEntries = {
    {"cbMacroSoundName", {"Alert (short)", "Alert (long)", "Ding", "Ta Da"}},
    {"cbSpreadsheetSoundName", {"Alert (short)", "Alert (long)", "Ding", "Ta Da"}},
    {"cbImportSoundName", {"Alert (short)", "Alert (long)", "Ding", "Ta Da"}},
    {"cbDurations",
     {"1 second", "2 seconds", "3 seconds", "4 seconds", "5 seconds", "6 seconds", "7 seconds",
      "8 seconds", "9 seconds", "10 seconds"}},
    {"cbImportPollInterval",
     {"1 sec", "2 secs", "3 secs", "4 secs", "5 secs", "6 secs", "7 secs", "8 secs", "9 secs",
      "10 secs"}},
    {"cbSpreadsheetBatchSize",
     {"1", "5", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100"}},
};

// Check boxes and boxes by name; a name the layout lacks fails the test.
class TRecordingOptions : public IOptionsDialog {
public:
    // Filled by SetChecked as the settings are shown. A test may also write here directly, which
    // stands for the user clicking the box.
    std::map<std::string, bool> Checks;
    std::map<std::string, std::string> Shown; // each box's text
    // The ending that Apply reports: true when the user accepts the dialog, false when it is
    // cancelled.
    bool ApplyAnswer = false;
    // Runs while the dialog is "open".
    std::function<void(TRecordingOptions&)> OnApply;

    // Reads with at(), so asking for a check box that was never set throws and fails the test,
    // where operator[] would quietly answer false.
    bool Checked(const char* control) const override { return Checks.at(control); }
    void SetChecked(const char* control, bool checked) override { Checks[control] = checked; }
    // Finds the index by comparing the box's whole text with its list, so a test can "type" into a
    // box just by assigning to Shown. In cbDurations the text "7 seconds" gives 6, while "7"
    // equals no entry and gives -1.
    int ChosenEntry(const char* control) const override {
        const Texts& entries = BoxEntries.at(control);
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i] == Shown.at(control))
                return static_cast<int>(i);
        return -1;
    }
    // A negative index empties the text, which is the counterpart of the -1 from ChosenEntry. An
    // index past the end of the list throws from at(), so a wrong mapping from a setting to its
    // entry cannot pass unnoticed.
    void SetEntry(const char* control, int index) override {
        Shown[control] = index < 0 ? "" : BoxEntries.at(control).at(static_cast<size_t>(index));
    }
    std::string Text(const char* control) const override { return Shown.at(control); }
    // OnApply receives the dialog itself, so a test can look at the controls as they stand while
    // the dialog is up, before the answer goes back to the caller.
    bool Apply() override {
        if (OnApply)
            OnApply(*this);
        return ApplyAnswer;
    }
};

// What reading back leaves where a box shows no entry: the stored value.
constexpr int Kept = -1;

// Presets the three numbers to Kept before reading, since a default there could not be told from a
// value that came out of a box. A result of -1 therefore means that ReadSettings left the field
// alone.
TSettings ReadBack(const TRecordingOptions& dialog) {
    TSettings read;
    read.SearchDelay = read.PollInterval = read.BatchSize = Kept;
    ReadSettings(dialog, read);
    return read;
}

// A stored number need not be one the list offers, so each row gives the stored value, the entry
// it turns into and the number that entry reads back as. Showing and reading are tested together
// because applying the dialog stores what the boxes say.
TEST(OptionsDialogLogic, NumbersShowAsTheirListEntryAndReadBackAsIt) {
    // Written value, what the box shows, what reading gives back.
    const struct {
        int value;
        const char* shown;
        int readBack;
    } batch[] = {{20, "20", 20}, {15, "10", 10},  {7, "5", 5},       {3, "5", 5},
                 {0, "20", 20},  {150, "20", 20}, {100, "100", 100}, {1, "1", 1}};
    // With 15 stored the box shows "10" and reading gives 10, so an untouched box can still change
    // the setting once it is applied. The values 0 and 150 lie outside the list's range and both
    // come up as 20.
    for (const auto& c : batch) {
        SCOPED_TRACE(c.value);
        TRecordingOptions dialog;
        TSettings s;
        s.BatchSize = c.value;
        ShowSettings(dialog, s);
        EXPECT_EQ(dialog.Shown["cbSpreadsheetBatchSize"], c.shown);
        EXPECT_EQ(ReadBack(dialog).BatchSize, c.readBack);
    }

    // The two boxes treat a value off their list differently. For 11 the delay box stays empty, so
    // reading keeps the stored value (Kept here), while the poll box falls to its first entry and
    // reads back as 1.
    const struct {
        int value;
        const char* delayShown;
        int delayRead;
        const char* pollShown;
        int pollRead;
    } seconds[] = {{1, "1 second", 1, "1 sec", 1},
                   {4, "4 seconds", 4, "4 secs", 4},
                   {10, "10 seconds", 10, "10 secs", 10},
                   {0, "", Kept, "1 sec", 1},
                   {11, "", Kept, "1 sec", 1}};
    for (const auto& c : seconds) {
        SCOPED_TRACE(c.value);
        TRecordingOptions dialog;
        TSettings s;
        // One value goes into both settings, so each row compares the two boxes under the same
        // input.
        s.SearchDelay = s.PollInterval = c.value;
        ShowSettings(dialog, s);
        EXPECT_EQ(dialog.Shown["cbDurations"], c.delayShown);
        EXPECT_EQ(dialog.Shown["cbImportPollInterval"], c.pollShown);
        const TSettings read = ReadBack(dialog);
        EXPECT_EQ(read.SearchDelay, c.delayRead);
        EXPECT_EQ(read.PollInterval, c.pollRead);
    }
}

// The match is exact, case included: "ding" is not "Ding". The fallback differs by setting, with
// the long alert for the macro and spreadsheet sounds and the short alert for the import sound,
// hence three expected columns.
TEST(OptionsDialogLogic, AnUnknownSoundShowsTheSoundThatPlaysForIt) {
    const struct {
        std::string value;
        std::string macro, sheet, import;
    } sounds[] = {
        {"Ding", "Ding", "Ding", "Ding"},
        {"Ta Da", "Ta Da", "Ta Da", "Ta Da"},
        {"Alert (short)", "Alert (short)", "Alert (short)", "Alert (short)"},
        {"ding", "Alert (long)", "Alert (long)", "Alert (short)"},
        {"", "Alert (long)", "Alert (long)", "Alert (short)"},
    };
    for (const auto& c : sounds) {
        SCOPED_TRACE(c.value);
        TRecordingOptions dialog;
        TSettings s;
        s.MacroSoundName = s.SpreadsheetSoundName = s.ImportSoundName = c.value;
        ShowSettings(dialog, s);
        // Only the name read back is checked. For an unknown sound it is the fallback's name, so
        // applying the dialog replaces the unknown name in the settings.
        const TSettings read = ReadBack(dialog);
        EXPECT_EQ(read.MacroSoundName, c.macro);
        EXPECT_EQ(read.SpreadsheetSoundName, c.sheet);
        EXPECT_EQ(read.ImportSoundName, c.import);
    }
}

TEST(OptionsDialogLogic, EachCheckBoxCarriesItsOwnFlag) {
    const struct {
        bool TSettings::*flag;
        const char* box;
    } flags[] = {
        {&TSettings::MacroPlaySound, "cbMacroPlaySound"},
        {&TSettings::LogNames, "cbLogNames"},
        {&TSettings::OldViewer, "cbOldViewer"},
        {&TSettings::TypeUserNames, "cbTypeUserNames"},
        {&TSettings::SpreadsheetAutoClose, "cbSpreadsheetAutoClose"},
        {&TSettings::SpreadsheetPlaySound, "cbSpreadsheetPlaySound"},
        {&TSettings::ImportAutoPaste, "cbImportAutoPaste"},
        {&TSettings::ImportPlaySound, "cbImportPlaySound"},
        {&TSettings::CheckForUpdates, "cbCheckForUpdates"},
    };
    for (const auto& f : flags) {
        SCOPED_TRACE(f.box);
        TRecordingOptions dialog;
        TSettings s;
        for (const auto& other : flags)
            s.*other.flag = false;
        s.*f.flag = true;
        ShowSettings(dialog, s);
        for (const auto& other : flags)
            EXPECT_EQ(dialog.Checks.at(other.box), &other == &f) << other.box;
        EXPECT_TRUE(ReadBack(dialog).*f.flag);
        dialog.Checks[f.box] = false;
        EXPECT_FALSE(ReadBack(dialog).*f.flag);
    }
}

TEST(OptionsDialogLogic, EverySavedSettingRoundTrips) {
    // A setting the table forgot comes back as its default.
    size_t offered = 0;
    const TSettings chosen = SettingsOffTheirDefaults(offered);
    EXPECT_EQ(offered, 15u);
    EXPECT_EQ(OptionRows().size(), offered);
    TRecordingOptions dialog;
    ShowSettings(dialog, chosen);
    TSettings read;
    ReadSettings(dialog, read);
    ExpectSameSettings(read, chosen);
}

TEST(OptionsDialogLogic, TypedTextCountsOnlyAsAnEntryExceptForSounds) {
    TRecordingOptions dialog;
    TSettings s;
    s.SearchDelay = 4;
    s.PollInterval = 3;
    ShowSettings(dialog, s);
    // Starts both numbers at 0, which neither list offers, so a 0 in the result means that the box
    // chose nothing and the value was kept.
    const auto read = [&dialog] {
        TSettings r;
        r.SearchDelay = r.PollInterval = 0;
        ReadSettings(dialog, r);
        return r;
    };
    // A sound box gives whatever was typed.
    dialog.Shown["cbImportSoundName"] = "My Bell";
    EXPECT_EQ(read().ImportSoundName, "My Bell");
    // The delay and poll boxes count only an entry: typing one chooses it,
    // typing anything else chooses none, which keeps the stored value.
    dialog.Shown["cbDurations"] = "7 seconds";
    EXPECT_EQ(read().SearchDelay, 7);
    dialog.Shown["cbDurations"] = "7";
    EXPECT_EQ(read().SearchDelay, 0);
    EXPECT_EQ(read().PollInterval, 3);
    // The poll list says "3 secs", so the delay box's wording is no entry here and the poll
    // interval stays at the preset 0.
    dialog.Shown["cbImportPollInterval"] = "3 seconds";
    EXPECT_EQ(read().PollInterval, 0);
    // The batch size box takes a typed number; anything else is the default.
    dialog.Shown["cbSpreadsheetBatchSize"] = "35";
    EXPECT_EQ(read().BatchSize, 35);
    dialog.Shown["cbSpreadsheetBatchSize"] = "lots";
    EXPECT_EQ(read().BatchSize, 20);
}

// The Options button on a main window logic whose window nobody sees.
class OptionsButtonLogicTest : public ::testing::Test, public IMainView, public IMainPrompts {
protected:
    TTempDir Dir;
    TFakeServices Fakes;
    TMainLogic Logic{Fakes.Platform, *this, *this, Dir.File("quillane")};
    int Made = 0;
    Texts BatchSizeShown; // the batch size box, each time a dialog opened
    // What the user does in the dialog before Apply or Cancel.
    std::function<void(TRecordingOptions&)> Change;

    bool Click(bool apply) {
        return OptionsButtonClick(Logic, [this, apply] {
            ++Made;
            auto dialog = std::make_unique<TRecordingOptions>();
            dialog->ApplyAnswer = apply;
            dialog->OnApply = [this](TRecordingOptions& d) {
                BatchSizeShown.push_back(d.Shown.at("cbSpreadsheetBatchSize"));
                if (Change)
                    Change(d);
            };
            return dialog;
        });
    }
    std::string Ini() const { return Logic.GetIniFileName(); }

    // Nothing of the window is asked for.
    TMainPage CurrentPage() override { return TMainPage::Paste; }
    void SetCurrentPage(TMainPage) override {}
    void UpdatePageState() override {}
    void SetCaption(const std::string&) override {}
    std::string NamesText() override { return ""; }
    void SetNamesText(const std::string&) override {}
    void InsertNamesText(const std::string&) override {}
    void SetRunResult(const std::string&) override {}
    const std::vector<std::string>& BatchList() override { return NoBatches; }
    int BatchIndex() override { return -1; }
    bool BatchBoxEnabled() override { return false; }
    void StartImport() override {}
    void SetRunControlsEnabled(bool) override {}
    void Minimize() override {}
    bool Iconic() override { return false; }
    void ShowRunStatus(const std::string&) override {}
    void Restore() override {}
    void Close() override {}
    TWindowId OwnWindow() override { return 0; }
    bool ShowAgreement() override { return false; }
    bool Confirm(const std::string&) override { return false; }
    bool ConfirmNo(const std::string&) override { return false; }
    void Inform(const std::string&) override {}
    void Error(const std::string&) override {}
    std::vector<std::string> NoBatches;
};

// The stored 15 is a value the list lacks, so it separates the two endings: after a cancel it is
// still 15, though the box showed "10", and after an apply it is 10 both in memory and in the ini
// file.
TEST_F(OptionsButtonLogicTest, ApplyStoresAndSavesWhatTheDialogShowsCancelNothing) {
    Logic.Settings.BatchSize = 15; // shows as "10"
    EXPECT_FALSE(Click(false));
    EXPECT_EQ(BatchSizeShown, Texts{"10"}) << "shown before it opens";
    EXPECT_EQ(Logic.Settings.BatchSize, 15);
    EXPECT_FALSE(std::filesystem::exists(Ini())) << "cancel writes nothing";

    EXPECT_TRUE(Click(true));
    EXPECT_EQ(Made, 2) << "one dialog per click";
    EXPECT_EQ(Logic.Settings.BatchSize, 10);
    EXPECT_NE(ReadFile(Ini()).find("Batch Size=10"), std::string::npos);
}

TEST_F(OptionsButtonLogicTest, ABoxShowingNoEntryKeepsTheStoredValue) {
    Logic.Settings.SearchDelay = 6;
    Logic.Settings.PollInterval = 3;
    Change = [](TRecordingOptions& d) {
        d.Shown["cbDurations"] = "7"; // no entry chosen
        d.Shown["cbImportPollInterval"] = "";
        d.Checks["cbOldViewer"] = true; // the change that was meant
    };
    EXPECT_TRUE(Click(true));
    EXPECT_EQ(Logic.Settings.SearchDelay, 6);
    EXPECT_EQ(Logic.Settings.PollInterval, 3);
    EXPECT_TRUE(Logic.Settings.OldViewer);
    const std::string file = ReadFile(Ini());
    EXPECT_NE(file.find("Search Delay=6\r\n"), std::string::npos) << file;
    EXPECT_NE(file.find("Poll Interval=3\r\n"), std::string::npos) << file;
    EXPECT_NE(file.find("Old Viewer=yes\r\n"), std::string::npos) << file;
}

TEST_F(OptionsButtonLogicTest, ApplyWithoutChangesStillWritesTheFile) {
    EXPECT_TRUE(Click(true)); // no file yet
    EXPECT_EQ(ReadFile(Ini()),
              "[Main]\r\nUpdates=yes\r\n"
              "[Macro]\r\nSearch Delay=4\r\nPlay Sound=yes\r\nSound Name=Alert (long)\r\n"
              "Log Names=yes\r\nOld Viewer=no\r\nType User Names=yes\r\n"
              "[Spreadsheet]\r\nAuto Close=no\r\nPlay Sound=no\r\nSound Name=Alert (long)\r\n"
              "Batch Size=20\r\n"
              "[Import]\r\nAuto Paste=yes\r\nPlay Sound=yes\r\nSound Name=Alert (short)\r\n"
              "Poll Interval=1\r\n");
}

// The dialog would answer true here, so Made staying 0 shows that the click is turned away before
// any dialog is made, not merely that its result is dropped.
TEST_F(OptionsButtonLogicTest, DoesNothingDuringARun) {
    Logic.Busy = true;
    EXPECT_FALSE(Click(true));
    EXPECT_EQ(Made, 0);
    EXPECT_FALSE(std::filesystem::exists(Ini()));
}

// The rule looks at the last character's order, not at whether it ends a sentence. The bytes have
// to compare as unsigned: 0xE9 as a signed char is negative and would sort before the full stop,
// leaving the last case without one.
TEST(ErrorBox, AddsAFullStopOnlyAfterACharacterThatSortsAfterIt) {
    const std::pair<std::string, std::string> cases[] = {
        {"Cannot open clipboard", "Cannot open clipboard."},
        {"Done.", "Done."},
        {"Really?", "Really?."}, // '?' sorts after '.'
        {"Half-", "Half-"},      // '-' sorts before '.'
        {"", ""},
        {"\xE9t\xE9", "\xE9t\xE9."}, // bytes above 127 sort after it too
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorBoxText(c.first), c.second) << c.first;
}

} // namespace
