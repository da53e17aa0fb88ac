// The load dialog's logic over a recording view and a sheet in memory: when
// the dialog ends, with which result, and what the caller's batches hold
// afterwards. No display, no toolkit, so it runs for Windows under Wine too.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/sounds.h"
#include "frontend/loaddialog.h"
#include "services/soundplayer.h"
#include "support/loadtestutil.h"
#include "support/tempdir.h"

namespace {

using Texts = std::vector<std::string>;

// The window and the sound in one: every call lands in one event list, in order.
class TRecordingLoadView : public ILoadDialogView, public ISoundPlayer {
public:
    // Holds what the logic did to the window and the sound. Tests compare its end or its whole
    // content, so the order of calls is checked along with the calls themselves.
    Texts Events;
    // Progress text is kept out of Events, so memo lines do not disturb a check on the last
    // events.
    Texts Lines;
    // The unfolded height. FormShow takes it over as FullHeight and folds the window to 191, which
    // is 48 less.
    int Height = 239;
    bool TimerActive = false;
    bool AutoClose = false;
    bool PlaySound = false;
    bool SoundFails = false;
    int Pumps = 0;
    // Runs at every message check, with its 1-based number: a click arriving.
    std::function<void(int)> OnPump;

    int DialogHeight() override { return Height; }
    void SetDialogHeight(int height) override {
        Height = height;
        Events.push_back("height " + std::to_string(height));
    }
    void SetOptionsCaption(const std::string& text) override {
        Events.push_back("options " + text);
    }
    void SetCloseCaption(const std::string& text) override { Events.push_back("close " + text); }
    void FocusClose() override { Events.push_back("focus close"); }
    // Starting sets a flag and logs the interval, and no tick follows by itself. A test calls
    // oTimerTimer, directly or through Tick, so the load runs at a known point.
    void StartTimer(int milliseconds) override {
        TimerActive = true;
        Events.push_back("timer " + std::to_string(milliseconds));
    }
    // Stopping leaves no event. Tests read TimerActive instead, and the event lists they compare
    // need not mention it.
    void StopTimer() override { TimerActive = false; }
    void SetBusyCursor(bool busy) override { Events.push_back(busy ? "busy on" : "busy off"); }
    // The load calls this from inside oTimerTimer, so OnPump runs in the middle of the load. The
    // count goes up before the callback, so Pumps already includes the check that delivers a
    // click.
    void ProcessPendingMessages() override {
        ++Pumps;
        if (OnPump)
            OnPump(Pumps);
    }
    // Ending is just recorded. The view and the logic live on, so a test can still ask for their
    // state, and a second end would show up as a second event.
    void EndDialog(TLoadResult result) override {
        Events.push_back(result == TLoadResult::Ok ? "end ok" : "end cancel");
    }
    void ShowError(const std::string& text) override { Events.push_back("error " + text); }
    bool CloseWhenLoaded() const override { return AutoClose; }
    bool PlaySoundWhenLoaded() const override { return PlaySound; }
    void AddProgressLine(const std::string& line) override { Lines.push_back(line); }
    void SetProgressRange(int maximum) override {
        Events.push_back("range " + std::to_string(maximum));
    }
    void SetProgressPosition(int) override {}

    // The event is logged before the throw, so a sound that fails still appears in the list as an
    // attempt.
    void PlayResource(const std::string& name) override {
        Events.push_back("sound " + name);
        if (SoundFails)
            throw std::runtime_error("no audio device");
    }

    // The last n events.
    Texts Tail(size_t n) const {
        // Clamping n keeps the start iterator inside the vector. Asked for 4 when there are 2
        // events, it returns both, and the comparison fails with a readable difference.
        return {Events.end() - static_cast<long>(std::min(n, Events.size())), Events.end()};
    }
    // Compares whole strings, unlike a prefix search: "error " without its message would count
    // nothing.
    size_t Count(const std::string& event) const {
        size_t n = 0;
        for (const std::string& e : Events)
            n += e == event;
        return n;
    }
};

// One batch of two names, joined by a comma as the dialog stores them. Comparing with it shows
// whether a load touched the caller's vector.
const Texts EarlierBatches{"Ann Earlier,Bob Earlier"};

// Members are built in the order declared, and Logic is given View and Cells when it is built, so
// both must stay above it. Tests that loop over cases build their own view and logic and share
// Batches from here where they need it.
class LoadDialogLogicTest : public ::testing::Test {
protected:
    TTempDir Dir;
    TRecordingLoadView View;
    // 45 sales: two full batches of 20 and one of 5, or one name fewer when
    // the log knows "Buyer 1".
    TTableSource Cells{Sales(45)};
    TLoadDialogLogic Logic{View, View, Cells};
    std::vector<std::string> Batches = EarlierBatches;

    // The log already holds one buyer, so a load that uses it keeps 44 of the 45 names, in batches
    // of 20, 20 and 4. Logic gets the address of Batches, so a completed load changes the
    // fixture's own vector.
    void SetUp() override {
        Logic.SpreadsheetFile = "sales.xls";
        Logic.LogFile = Dir.File("dispatchlog.txt");
        WriteFile(Logic.LogFile, "Buyer 1\r\n");
        Logic.Batches = &Batches;
        Logic.SoundResource = "ding";
    }
    // The timer's tick, which comes only while it runs.
    void Tick() {
        if (View.TimerActive)
            Logic.oTimerTimer();
    }
    // More closes than opens are accepted, but an open without its close is not, however the load
    // ended.
    bool CheckIsClose() const { return Cells.Closes >= Cells.Opens && !Cells.IsOpen; }
};

TEST_F(LoadDialogLogicTest, ShowingFoldsTheOptionsAndDefaultsTheBatchSize) {
    // Zero and a negative size both fall back to 20, while a positive one such as 7 is kept.
    const struct { int given, used; } sizes[] = {{-3, 20}, {0, 20}, {7, 7}};
    for (const auto& [given, used] : sizes) {
        SCOPED_TRACE(given);
        TRecordingLoadView view;
        TLoadDialogLogic logic(view, view, Cells);
        logic.BatchSize = given;
        logic.FormShow();
        EXPECT_EQ(logic.BatchSize, used);
        EXPECT_EQ(logic.FullHeight, 239);
        EXPECT_FALSE(logic.OptionsShown);
        EXPECT_EQ(view.Events, (Texts{"height 191", "options Options >>", "timer 500"}));
        // The first click unfolds to the saved 239 and the second folds back to 191. A click logs
        // the height and then the caption, which gives the four events compared below.
        logic.lbOptionsClick();
        logic.lbOptionsClick();
        EXPECT_EQ(view.Tail(4),
                  (Texts{"height 239", "options Options <<", "height 191", "options Options >>"}));
        EXPECT_EQ(logic.CloseResult(), TLoadResult::Cancel);
    }
}

TEST_F(LoadDialogLogicTest, CloseBeforeTheLoadEndsWithCancelAndTheLoadNeverRuns) {
    Logic.FormShow();
    // The close arrives between FormShow and the first tick. It has to stop the timer: Tick then
    // finds TimerActive false and does nothing, so the workbook is not opened.
    Logic.btnCloseClick();
    EXPECT_FALSE(View.TimerActive);
    EXPECT_EQ(View.Tail(1), Texts{"end cancel"});
    Tick();
    EXPECT_EQ(Cells.Opens, 0);
    EXPECT_TRUE(View.Lines.empty());
    EXPECT_EQ(Batches, EarlierBatches);
}

TEST_F(LoadDialogLogicTest, CloseDuringTheLoadEndsTheDialogOnlyAfterTheLoadReturns) {
    // Message checks: 1 after the first line, 2 before the workbook opens, 3
    // after, 8 after "Reading spreadsheet...", 50 in the reading pass after two
    // full batches.
    for (const int clickAt : {1, 2, 3, 8, 50}) {
        SCOPED_TRACE(clickAt);
        TRecordingLoadView view;
        // Both options are on, so a load that ran to its end in spite of the click would show
        // itself by a sound or by "end ok".
        view.AutoClose = view.PlaySound = true;
        TLoadDialogLogic logic(view, view, Cells);
        logic.SpreadsheetFile = "sales.xls";
        logic.Batches = &Batches;
        bool loadingAtClick = false;
        // The click comes from within the load, so btnCloseClick may just mark it as cancelled
        // here. Ending the dialog at this point would take it away under code that still uses it.
        view.OnPump = [&](int check) {
            if (check != clickAt)
                return;
            loadingAtClick = logic.Loading();
            logic.btnCloseClick();
            EXPECT_EQ(view.Count("end cancel"), 0u) << "not while the load runs";
        };
        logic.FormShow();
        // The whole load runs inside this call. When it returns, the click has been seen, the
        // cursor is back and the dialog has ended, in that order.
        logic.oTimerTimer();
        EXPECT_TRUE(loadingAtClick);
        EXPECT_TRUE(logic.Cancelled);
        EXPECT_FALSE(logic.Loading());
        EXPECT_EQ(view.Tail(2), (Texts{"busy off", "end cancel"}));
        EXPECT_EQ(view.Count("end cancel"), 1u);
        EXPECT_EQ(view.Count("sound ding"), 0u);
        EXPECT_EQ(view.Count("close &Close"), 0u);
        EXPECT_EQ(view.Pumps, clickAt) << "the load stopped at the check that saw the click";
        EXPECT_EQ(Batches, EarlierBatches) << "only a completed load replaces them";
        EXPECT_TRUE(CheckIsClose());
    }
}

TEST_F(LoadDialogLogicTest, AFailedLoadShowsItsErrorAndLeavesTheBatches) {
    // A source whose failure carries no message.
    class TSilentSource : public TTableSource {
    public:
        void Open(const std::string&) override { throw std::runtime_error(""); }
    };
    struct Case {
        const char* Name;
        std::function<void(TTableSource&)> Break;
        std::string Shown;
        size_t Lines;     // memo lines before the failure
        std::string Last; // the line that says so
    };
    const Case cases[] = {
        {"workbook will not open",
         [](TTableSource& s) { s.OpenError = "Cannot open file sales.xls"; },
         "Cannot open file sales.xls", 3, "Load failed: Cannot open file sales.xls."},
        {"a row cannot be read", [](TTableSource& s) { s.FailAtRow = 30; }, "ROW record is missing",
         4, "Load failed: ROW record is missing."},
        {"no message", nullptr, "Unknown error", 3, "Load failed: Unknown error."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TSilentSource silent;
        TTableSource broken(Sales(45));
        TTableSource& cells = c.Break ? broken : silent;
        if (c.Break)
            c.Break(broken);
        TRecordingLoadView view;
        view.AutoClose = view.PlaySound = true;
        TLoadDialogLogic logic(view, view, cells);
        logic.Batches = &Batches;
        logic.FormShow();
        logic.oTimerTimer();
        // The box comes after the hourglass; the dialog stays open with "&Cancel".
        EXPECT_EQ(view.Tail(2), (Texts{"busy off", "error " + c.Shown}));
        ASSERT_EQ(view.Lines.size(), c.Lines + 1);
        EXPECT_EQ(view.Lines.back(), c.Last);
        EXPECT_EQ(view.Count("sound ding"), 0u);
        EXPECT_EQ(logic.CloseResult(), TLoadResult::Cancel);
        EXPECT_EQ(Batches, EarlierBatches);
        EXPECT_FALSE(cells.IsOpen);
        logic.btnCloseClick();
        EXPECT_EQ(view.Tail(1), Texts{"end cancel"});
    }
}

TEST_F(LoadDialogLogicTest, ACompletedLoadReplacesTheBatchesThenClosesOrWaits) {
    // Buyer 1 is in the log, so the numbers start at 2 and (i - 2) / 20 picks the batch: 2 to 21
    // go to the first, 22 to 41 to the second, 42 to 45 to the third.
    const std::vector<std::string> expected = [] {
        std::vector<std::string> batches(3);
        for (int i = 2; i <= 45; ++i) {
            std::string& batch = batches[static_cast<size_t>((i - 2) / 20)];
            batch += (batch.empty() ? "" : ",") + ("Buyer " + std::to_string(i));
        }
        return batches;
    }();
    struct Case {
        bool AutoClose, PlaySound, SoundFails;
        Texts Tail;
    };
    // The tails differ in length, and the comparison takes as many events as the case lists.
    // Without a sound, "range 45" directly before "busy off" shows that nothing was played; the
    // range counts the logged buyer too.
    const Case cases[] = {
        {false, false, false, {"close &Close", "focus close", "busy off"}},
        {false, true, false, {"sound ding", "close &Close", "focus close", "busy off"}},
        {true, false, false, {"range 45", "busy off", "end ok"}},
        {true, true, false, {"sound ding", "busy off", "end ok"}},
        // A sound that cannot play does not undo the load.
        {true, true, true, {"sound ding", "busy off", "end ok"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.AutoClose << c.PlaySound << c.SoundFails);
        TRecordingLoadView view;
        view.AutoClose = c.AutoClose;
        view.PlaySound = c.PlaySound;
        view.SoundFails = c.SoundFails;
        TLoadDialogLogic logic(view, view, Cells);
        logic.SpreadsheetFile = "sales.xls";
        logic.LogFile = Logic.LogFile;
        logic.Batches = &Batches;
        logic.SoundResource = "ding";
        // Put back for every case, since otherwise the result of the case before would already
        // equal the expected batches.
        Batches = EarlierBatches;
        logic.FormShow();
        logic.oTimerTimer();
        EXPECT_EQ(Cells.OpenedFile, "sales.xls");
        EXPECT_EQ(Batches, expected);
        EXPECT_EQ(view.Lines.back(), "Completed.");
        EXPECT_EQ(view.Tail(c.Tail.size()), c.Tail);
        EXPECT_TRUE(CheckIsClose());
        if (!c.AutoClose) {
            EXPECT_EQ(view.Count("end ok"), 0u) << "waits for the user";
            EXPECT_EQ(logic.CloseResult(), TLoadResult::Ok);
            logic.btnCloseClick();
            EXPECT_EQ(view.Tail(1), Texts{"end ok"});
        }
    }

    // An empty sheet completes too: no batches replace the earlier ones, and
    // the bar gets a range it can show empty.
    Cells.SetRows({});
    // This part uses the fixture's own Logic and view. Batches still holds three entries from the
    // last case, so finding it empty afterwards proves the replacement.
    Logic.FormShow();
    Tick();
    EXPECT_EQ(View.Count("range 1"), 1u);
    EXPECT_EQ(View.Lines.back(), "Completed.");
    EXPECT_TRUE(Batches.empty());
}

} // namespace
