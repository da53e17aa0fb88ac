// The spreadsheet page's logic over a recording page: the load request made
// from the settings, what each way a load dialog ends leaves on the page,
// copying and the confirmation, the account page button.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/inifile.h"
#include "core/settings.h"
#include "frontend/spreadsheetpage.h"
#include "support/platformfakes.h"
#include "support/tempdir.h"

namespace {

using Texts = std::vector<std::string>;

class TRecordingPage : public ISpreadsheetPageView {
public:
    Texts Events;
    std::string File; // what the open dialog answers; empty: cancelled
    // Runs as the load dialog, with what it was given; its answer is the
    // dialog's ending (true for OK).
    std::function<bool(TLoadRequest&)> LoadDialog;
    int LoadDialogs = 0;
    Texts Items = {"0"};
    int Index = -1;
    std::string Total = "of 0";
    bool Enabled = false;
    bool ConfirmationShown = false;

    std::string StartFolder; // where the open dialog was asked to start
    std::string ChooseSpreadsheetFile(const std::string& startFolder) override {
        Events.push_back("open dialog");
        StartFolder = startFolder;
        return File;
    }
    bool ShowLoadDialog(TLoadRequest& request) override {
        ++LoadDialogs;
        return LoadDialog ? LoadDialog(request) : false;
    }
    void SetBatchItems(const Texts& items) override {
        Items = items;
        Index = 0;
    }
    int BatchIndex() override { return Index; }
    void SetBatchTotal(const std::string& text) override { Total = text; }
    void SetBatchControlsEnabled(bool enabled) override { Enabled = enabled; }
    void ShowNotice(const std::string& text) override { Events.push_back("notice " + text); }
    void SetCopyConfirmationShown(bool shown) override {
        ConfirmationShown = shown;
        Events.push_back(shown ? "shown" : "hidden");
    }
    void StartConfirmationTimer(int milliseconds) override {
        Events.push_back("timer " + std::to_string(milliseconds));
    }
    void StopConfirmationTimer() override { Events.push_back("timer stop"); }
};

class SpreadsheetPageLogicTest : public ::testing::Test {
protected:
    TFakeServices Fakes;
    TSettings Settings;
    TRecordingPage Page;
    TSpreadsheetPageLogic Logic{Page, Fakes.Platform, Settings, [] { return "/data/log.txt"; }};

    // The next load dialog ends with `ok`, leaving `loaded` as a completed
    // load would, and its two check boxes as given.
    void Load(bool ok, const Texts& loaded, bool autoClose = false, bool playSound = false) {
        Page.File = "/data/sales.xls";
        Page.LoadDialog = [=](TLoadRequest& request) {
            if (ok)
                *request.Batches = loaded;
            request.CloseWhenLoaded = autoClose;
            request.PlaySoundWhenLoaded = playSound;
            return ok;
        };
        Logic.btnLoadSpreadsheetClick();
    }
};

TEST_F(SpreadsheetPageLogicTest, CancellingTheOpenDialogShowsNoLoadDialog) {
    Logic.btnLoadSpreadsheetClick();
    EXPECT_EQ(Page.Events, Texts{"open dialog"});
    EXPECT_EQ(Page.LoadDialogs, 0);
    EXPECT_FALSE(Page.Enabled);
}

TEST_F(SpreadsheetPageLogicTest, TheLoadDialogGetsTheSettingsInputsAndThePagesOwnList) {
    struct Case {
        const char* SoundName;
        bool AutoClose, PlaySound;
        int BatchSize;
        const char* Resource;
    };
    const Case cases[] = {
        {"Ding", true, true, 20, "ding"},
        {"Ta Da", false, true, 7, "tada"},
        // An unknown name plays the long alert, as the load's own default.
        {"Nothing known", true, false, 0, "alert_long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.SoundName);
        Settings.SpreadsheetSoundName = c.SoundName;
        Settings.SpreadsheetAutoClose = c.AutoClose;
        Settings.SpreadsheetPlaySound = c.PlaySound;
        Settings.BatchSize = c.BatchSize;
        Page.File = "/data/sales.xls";
        TLoadRequest given;
        Page.LoadDialog = [&](TLoadRequest& request) {
            given = request;
            return false;
        };
        Logic.btnLoadSpreadsheetClick();
        EXPECT_EQ(given.SpreadsheetFile, "/data/sales.xls");
        EXPECT_EQ(given.LogFile, "/data/log.txt");
        EXPECT_EQ(given.Batches, &Logic.Batches) << "the page's own list, not a copy";
        EXPECT_EQ(given.BatchSize, c.BatchSize);
        EXPECT_EQ(given.CloseWhenLoaded, c.AutoClose);
        EXPECT_EQ(given.PlaySoundWhenLoaded, c.PlaySound);
        EXPECT_EQ(given.SoundResource, c.Resource);
    }
}

TEST_F(SpreadsheetPageLogicTest, ACompletedLoadOffersItsBatchesAndKeepsTheCheckBoxesInMemory) {
    Settings.SpreadsheetAutoClose = Settings.SpreadsheetPlaySound = false;
    Load(true, {"A B,C D", "E F", "G H"}, true, true);
    EXPECT_EQ(Page.Items, (Texts{"1", "2", "3"}));
    EXPECT_EQ(Page.Index, 0);
    EXPECT_EQ(Page.Total, "of 3");
    EXPECT_TRUE(Page.Enabled);
    EXPECT_TRUE(Settings.SpreadsheetAutoClose);
    EXPECT_TRUE(Settings.SpreadsheetPlaySound);

    // Twelve batches count past one digit.
    Load(true, Texts(12, "A B"));
    EXPECT_EQ(Page.Items.back(), "12");
    EXPECT_EQ(Page.Total, "of 12");
    EXPECT_FALSE(Settings.SpreadsheetAutoClose) << "cleared in the dialog, taken back";
}

TEST_F(SpreadsheetPageLogicTest, LoadsThatEndBadlyOrFindNothingLeaveNothingNewToStart) {
    Load(true, {"A B,C D", "E F", "G H"}, true, true);
    Page.Index = 1;

    // Cancelled or failed: the dialog left the list alone; the page keeps
    // offering it with the same choice, and the dialog's boxes are not taken.
    Load(false, {}, false, false);
    EXPECT_EQ(Logic.Batches, (Texts{"A B,C D", "E F", "G H"}));
    EXPECT_EQ(Page.Items, (Texts{"1", "2", "3"}));
    EXPECT_EQ(Page.Index, 1);
    EXPECT_EQ(Page.Total, "of 3");
    EXPECT_TRUE(Page.Enabled);
    EXPECT_TRUE(Settings.SpreadsheetAutoClose);
    EXPECT_TRUE(Settings.SpreadsheetPlaySound);

    // Completed without a name: the old numbers stay, disabled.
    Load(true, {});
    EXPECT_TRUE(Logic.Batches.empty());
    EXPECT_EQ(Page.Items, (Texts{"1", "2", "3"}));
    EXPECT_EQ(Page.Total, "of 3");
    EXPECT_FALSE(Page.Enabled);
}

TEST_F(SpreadsheetPageLogicTest, CopyingPutsTheTextOnTheClipboardAndRestartsTheConfirmation) {
    Logic.Batches = {"Ann Lee,Bob Ray", "Cid Day"};
    struct Case {
        const char* Name;
        int Index;
        bool All;
        const char* Copied; // null: nothing
    };
    const Case cases[] = {
        {"second batch", 1, false, "Cid Day"},
        {"first batch", 0, false, "Ann Lee,Bob Ray"},
        {"no batch chosen", -1, false, nullptr},
        {"past the list", 2, false, nullptr},
        // CR LF between batches, none after the last.
        {"all", -1, true, "Ann Lee,Bob Ray\r\nCid Day"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Fakes.Clipboard->Written.clear();
        Page.Events.clear();
        Page.Index = c.Index;
        c.All ? Logic.btnCopyAllClick() : Logic.btnCopyBatchClick();
        EXPECT_EQ(Fakes.Clipboard->Written, c.Copied ? Texts{c.Copied} : Texts{});
        EXPECT_EQ(Page.Events, c.Copied ? (Texts{"shown", "timer 3000"}) : Texts{});
    }
    EXPECT_TRUE(Page.ConfirmationShown);

    // The timer's tick hides it and stops the timer.
    Page.Events.clear();
    Logic.oTimerTimer();
    EXPECT_EQ(Page.Events, (Texts{"timer stop", "hidden"}));

    // Copy All of nothing empties the clipboard.
    Logic.Batches.clear();
    Logic.btnCopyAllClick();
    EXPECT_EQ(Fakes.Clipboard->Text, "");
}

TEST_F(SpreadsheetPageLogicTest, AClipboardFailureLeavesTheConfirmationHidden) {
    Logic.Batches = {"Ann Lee"};
    Page.Index = 0;
    Fakes.Clipboard->Fail = true;
    EXPECT_THROW(Logic.btnCopyBatchClick(), std::runtime_error);
    EXPECT_THROW(Logic.btnCopyAllClick(), std::runtime_error);
    EXPECT_TRUE(Page.Events.empty());
}

TEST_F(SpreadsheetPageLogicTest, TheOpenDialogStartsInTheLastFolderElseDownloadsElseHome) {
    struct Case {
        const char* Name;
        std::string Last;
        std::set<std::string> Existing;
        std::string Start;
    };
    const Case cases[] = {
        {"the last folder",
         "/data/sales",
         {"/data/sales", "/home/ann/Downloads", "/home/ann"},
         "/data/sales"},
        {"the last folder is gone",
         "/media/stick",
         {"/home/ann/Downloads", "/home/ann"},
         "/home/ann/Downloads"},
        {"no Downloads folder", "", {"/home/ann"}, "/home/ann"},
        {"no folder at all", "/media/stick", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Settings.SpreadsheetFolder = c.Last;
        Logic.DownloadsFolder = [] { return "/home/ann/Downloads"; };
        Logic.HomeFolder = [] { return "/home/ann"; };
        Logic.IsFolder = [&](const std::string& f) { return c.Existing.count(f) > 0; };
        Logic.btnLoadSpreadsheetClick(); // cancelled: nothing remembered
        EXPECT_EQ(Page.StartFolder, c.Start);
        EXPECT_EQ(Settings.SpreadsheetFolder, c.Last);
    }
}

TEST_F(SpreadsheetPageLogicTest, TheChosenFilesFolderIsRememberedInTheSettingsFile) {
    TTempDir dir;
    const std::string ini = dir.File("quillane.ini");
    WriteFile(ini, "[Spreadsheet]\r\nBatch Size=7\r\n");
    Logic.IniFileName = [&] { return ini; };
    Logic.IsFolder = [](const std::string&) { return true; };
    Load(false, {});
    EXPECT_EQ(Settings.SpreadsheetFolder, "/data");
    // A load that then fails or is cancelled still chose the file.
    const TIniFile file(ini);
    EXPECT_EQ(file.ReadString("Spreadsheet", "Last Folder", ""), "/data");
    EXPECT_EQ(file.ReadString("Spreadsheet", "Batch Size", ""), "7") << "the rest is kept";
    Page.File = "";
    Logic.btnLoadSpreadsheetClick();
    EXPECT_EQ(Page.StartFolder, "/data");
    // The next start reads it back.
    TSettings next;
    LoadSettings(next, TIniFile(ini));
    EXPECT_EQ(next.SpreadsheetFolder, "/data");

    // A settings file that cannot be written keeps the folder in memory only.
    WriteFile(dir.File("a file"), "not a folder");
    Logic.IniFileName = [&] { return dir.File("a file/quillane.ini"); };
    Page.File = "/other/sales.csv";
    Logic.btnLoadSpreadsheetClick();
    EXPECT_EQ(Settings.SpreadsheetFolder, "/other");
}

TEST_F(SpreadsheetPageLogicTest, TheLoginButtonOpensTheAccountPageOrGivesItsAddress) {
    Logic.btnLoginClick();
    EXPECT_EQ(Fakes.Urls->Opened, Texts{"https://secondlife.com/account/"});
    EXPECT_TRUE(Page.Events.empty());
    // No browser: the address to copy, instead of nothing at all.
    Fakes.Urls->NoBrowser = true;
    Logic.btnLoginClick();
    EXPECT_EQ(Page.Events,
              Texts{"notice No web browser could be started. Open this address in your web "
                    "browser:\r\n\r\nhttps://secondlife.com/account/"});
}

} // namespace
