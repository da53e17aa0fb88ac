// The invite run's steps on a fake clock: keys, waits, clipboard, log, sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>

#include "core/sentlog.h"
#include "macro/inviterun.h"
#include "support/keysink_recording.h"
#include "support/tempdir.h"

namespace {

// The run's messages as the user reads them (seperated: the program's own spelling).
const std::string NoNamesText =
    "Please supply one or more avatar names seperated by commas. See step #4.";
const std::string NoProgramText =
    "No program has the keyboard: open the viewer's Person Chooser, click into its search box, "
    "then press Start Macro.";

// Records what the run asks of the window, with the fake clock's time.
class TFakeHost : public IInviteHost {
public:
    // The order of these members matters: Keys is built on Clock, and Keyboard on Keys, Clock and
    // Pump. Sharing one clock puts the key events and the recorded actions on the same time line.
    TFakeKeyClock Clock{0};
    TRecordingKeySink Keys{Clock};
    TCountingEventPump Pump;
    TKeyboard Keyboard{&Keys, Clock, Pump};
    bool CancelRequested = false;
    std::vector<std::string> Actions;
    std::vector<std::string> Clipboard;
    bool ClipboardFails = false;
    TWindowId OwnId = 99;
    TInviteProgress Progress;
    // A tiling desktop ignores the minimize: the window never becomes iconic.
    bool Minimizes = true;
    // Set by MinimizeApplication and cleared by RestoreApplication. With Minimizes off it stays
    // false, which is how the run can tell that its window is still on screen.
    bool Iconic = false;
    // Every notice shown, the countdown's steps included; Actions holds only
    // the first of each kind.
    std::vector<std::string> Status;

    // Cancels once the clock reaches `ms` (as a restore during a wait would).
    void CancelAt(uint32_t ms) {
        // The flag changes while events are pumped, not by itself when the time comes, so a cancel
        // takes effect at the first pump at or after `ms`. This takes the pump's single OnProcess
        // slot, so a test that sets its own script there cannot also use CancelAt.
        Pump.OnProcess = [this, ms] {
            if (Clock.NowMs >= ms)
                CancelRequested = true;
        };
    }

    bool CheckCancel() override {
        Pump.ProcessPendingEvents();
        return CancelRequested;
    }
    bool CancelPending() override { return CancelRequested; }
    TWindowId OwnWindow() override { return OwnId; }
    void WaitSeconds(int seconds) override {
        WaitSecondsWith(seconds, Clock, Pump, CancelRequested);
    }
    void MinimizeApplication() override {
        Act("minimize");
        Iconic = Minimizes;
    }
    bool ApplicationIconic() override { return Iconic; }
    void RestoreApplication() override {
        Act("restore");
        Iconic = false;
    }
    void ShowRunStatus(const std::string& text) override {
        if (text.empty() || Status.empty() || text.substr(0, 30) != Status.back().substr(0, 30))
            Act("status " + text);
        Status.push_back(text);
    }
    void ShowInformation(const std::string& text) override { Act("inform " + text); }
    void CloseMainWindow() override { Act("close"); }
    void PutOnClipboard(const std::string& text) override {
        if (ClipboardFails)
            throw std::runtime_error("Cannot open clipboard");
        Clipboard.push_back(text);
    }
    void PlaySoundResource(const std::string& name) override { Act("sound " + name); }
    // Each standing with the clock's time when it was told.
    struct TToldStanding {
        uint32_t AtMs;
        TRunStanding Standing;
    };
    std::vector<TToldStanding> Standings;
    void RunStanding(const TRunStanding& standing) override {
        Standings.push_back({Clock.NowMs, standing});
    }
    // The ends told, with the clock's time.
    std::vector<std::pair<uint32_t, TInviteEnd>> Ends;
    void RunEnded(TInviteEnd end, const TInviteProgress&) override {
        Ends.push_back({Clock.NowMs, end});
    }

    std::string KeysText() const { return Keys.Format(0); }

private:
    // Puts the clock's milliseconds in front, so comparing Actions checks times as well as order.
    // Tests that care about the text alone cut everything up to the first space.
    void Act(const std::string& what) {
        Actions.push_back(std::to_string(Clock.NowMs) + " " + what);
    }
};

using Names = std::vector<std::string>;

// Joins the keyboard and progress of one fake host to a run. A null `log` means a run without a
// log.
TInviteEnd Invite(const Names& items, const TInviteOptions& options, TFakeHost& host,
                  TSentLog* log) {
    return RunInvite(items, options, host, host.Keyboard, log, host.Progress);
}

// Every key pressed is released again, in the order of the presses' nesting.
void ExpectNoKeyLeftDown(const TRecordingKeySink& keys) {
    // Works as a stack: a release has to match the latest key still down. Ctrl down, V down, V up,
    // Ctrl up passes, while letting Ctrl go before V would fail.
    std::vector<uint16_t> down;
    for (const TRecordedKeyEvent& e : keys.Events) {
        if (e.Down) {
            down.push_back(e.VirtualKey);
        } else {
            // Keeps back() and pop_back() off an empty vector. The assertion leaves this helper
            // only; the calling test goes on.
            ASSERT_FALSE(down.empty());
            EXPECT_EQ(down.back(), e.VirtualKey);
            down.pop_back();
        }
    }
    EXPECT_TRUE(down.empty());
}

TEST(InviteRun, OneNameGetsTheExactKeysAndWaits) {
    TFakeHost host;
    TInviteOptions options; // search delay 4, current viewer, sound on
    EXPECT_EQ(Invite({"Ava Sample"}, options, host, nullptr), TInviteEnd::Completed);
    // Each WaitSeconds ends one tick past its whole seconds (never shorter).
    EXPECT_EQ(host.KeysText(), "2011:Ctrl down, 2031:V down, 2031:V up, 2041:Ctrl up, "
                               "2091:Enter down, 2091:Enter up, "
                               "6142:Tab down, 6142:Tab up, 6192:Enter down, 6192:Enter up, "
                               "7203:Shift down, 7253:Tab down, 7253:Tab up, 7263:Shift up, "
                               "7273:Shift down, 7323:Tab down, 7323:Tab up, 7333:Shift up, "
                               "7343:Shift down, 7393:Tab down, 7393:Tab up, 7403:Shift up");
    EXPECT_EQ(host.Clipboard, Names{"ava.sample"}) << "the user name, which the chooser matches";
    EXPECT_EQ(host.Actions, (Names{"0 minimize", "7403 sound alert_long"}));
}

// The old viewer takes Enter alone for the pick, without the Tab, and two back-tabs where the
// current one takes three. With no search delay the pick comes just 50 ms after the search Enter,
// at 2141.
TEST(InviteRun, OldViewerPicksWithEnterAndWalksBackTwice) {
    TFakeHost host;
    TInviteOptions options;
    options.OldViewer = true;
    options.SearchDelay = 0; // pick keys right after the search Enter
    Invite({"Ava Sample"}, options, host, nullptr);
    EXPECT_EQ(host.KeysText(), "2011:Ctrl down, 2031:V down, 2031:V up, 2041:Ctrl up, "
                               "2091:Enter down, 2091:Enter up, 2141:Enter down, 2141:Enter up, "
                               "3152:Shift down, 3202:Tab down, 3202:Tab up, 3212:Shift up, "
                               "3222:Shift down, 3272:Tab down, 3272:Tab up, 3282:Shift up");
}

TEST(InviteRun, TypesAndLogsOnlyAvatarNamesInOrderDuplicatesIncluded) {
    TTempDir dir;
    TSentLog log;
    ASSERT_NO_THROW(log.OpenSentLog(dir.File("dispatchlog.txt")));
    TFakeHost host;
    TInviteOptions options;
    options.PlaySound = false;
    Invite({" Ava Sample ", "Ben", "", "Cid  Third", "Ava Sample"}, options, host, &log);
    log.CloseSentLog();
    // No user name has two spaces: that one goes as it stands.
    EXPECT_EQ(host.Clipboard, (Names{"ava.sample", "Cid  Third", "ava.sample"}));
    EXPECT_EQ(ReadFile(dir.File("dispatchlog.txt")), "Ava Sample\r\nCid  Third\r\nAva Sample\r\n");
    EXPECT_EQ(host.Actions, Names{"0 minimize"}) << "no sound, no message";
}

TEST(InviteRun, ItemsWithCharactersNoNameHoldsAreNeitherTypedNorLoggedButCounted) {
    const Names items = {"Ava Sample",
                         "Cut\rShort Name",
                         "Esc \x1b[2JName",
                         std::string("Nul Na\0me", 10),
                         "Del Name\x7f",
                         "Tab\tName",
                         "Single",
                         "[12:34] Cid Third",
                         "Tarnwick: Dee Fourth",
                         "ann@example.com Lee",
                         "Ann Lee/Bob",
                         "Ben Example"};
    const std::string which = " no avatar name holds (a control character such as a tab or a "
                              "line break, or one of [ ] : @ / ,).";
    const struct {
        Names items;
        Names logged;
        std::string message;
    } cases[] = {
        {items,
         {"Ava Sample", "Ben Example"},
         "9 items were left out: they hold characters" + which},
        {{"One\rName"}, {}, NoNamesText + "\n\n1 item was left out: it holds a character" + which},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        TSentLog log;
        ASSERT_NO_THROW(log.OpenSentLog(dir.File("dispatchlog.txt")));
        TFakeHost host;
        TInviteOptions options;
        options.SearchDelay = 0;
        options.PlaySound = false;
        EXPECT_EQ(Invite(c.items, options, host, &log), TInviteEnd::Completed);
        log.CloseSentLog();
        EXPECT_EQ(host.Clipboard.size(), c.logged.size());
        std::string logged;
        for (const std::string& name : c.logged)
            logged += name + "\r\n";
        EXPECT_EQ(ReadFile(dir.File("dispatchlog.txt")), logged);
        EXPECT_EQ(host.Progress.ItemsDone, c.items.size());
        ASSERT_FALSE(host.Actions.empty());
        EXPECT_EQ(host.Actions.back().substr(host.Actions.back().find(' ') + 1),
                  "inform " + c.message);
    }
}

TEST(InviteRun, LooksAtTheFirstHundredItemsOnly) {
    Names items;
    for (int i = 0; i < 150; ++i)
        items.push_back(i % 2 ? "Word" : "Name " + std::to_string(i));
    TFakeHost host;
    TInviteOptions options;
    options.SearchDelay = 0;
    EXPECT_EQ(Invite(items, options, host, nullptr), TInviteEnd::Completed);
    ASSERT_EQ(host.Clipboard.size(), 50u) << "skipped words count toward the 100";
    EXPECT_EQ(host.Clipboard.back(), "name.98");
    EXPECT_EQ(host.Progress.ItemsDone, 100u);
    EXPECT_EQ(host.Progress.NamesHandled, 50);
}

TEST(InviteRun, ItemsBeyondTheHundredAreNamedInTheMessageOrLeftToTheExitStatus) {
    Names items;
    for (int i = 0; i < 150; ++i)
        items.push_back("Name " + std::to_string(i));
    const std::string limit = "A run types at most 100 items. 50 items were not typed";
    const struct {
        bool pageOne;
        bool autoClose;
        std::string afterMinimize;
    } cases[] = {
        {true, false,
         "restore|inform " + limit +
             "; they are now in the names box: press \"Start Macro\" to type them."},
        {false, false, "restore|inform " + limit + "."},
        {true, true, "close"}, // the window side reports the count on standard error
    };
    for (const auto& c : cases) {
        TFakeHost host;
        TInviteOptions options;
        options.SearchDelay = 0;
        options.PlaySound = false;
        options.LeftoverStaysInList = c.pageOne;
        options.AutoClose = c.autoClose;
        EXPECT_EQ(Invite(items, options, host, nullptr), TInviteEnd::Completed);
        EXPECT_EQ(host.Clipboard.size(), 100u);
        EXPECT_EQ(host.Clipboard.back(), "name.99");
        EXPECT_EQ(host.Progress.ItemsDone, 100u);
        std::string after;
        for (size_t i = 1; i < host.Actions.size(); ++i)
            after +=
                (after.empty() ? "" : "|") + host.Actions[i].substr(host.Actions[i].find(' ') + 1);
        EXPECT_EQ(after, c.afterMinimize);
    }
}

TEST(InviteRun, WithoutNamesItEndsWithTheSoundThenTheMessageOrTheClose) {
    struct Case {
        Names items;
        bool autoClose;
        bool playSound;
        Names actions;
    } cases[] = {
        {{},
         false,
         true,
         {"0 minimize", "2001 sound alert_long", "2001 restore", "2001 inform " + NoNamesText}},
        {{"Ava", "Ben"},
         false,
         false,
         {"0 minimize", "2001 restore", "2001 inform " + NoNamesText}},
        {{}, true, true, {"0 minimize", "2001 sound alert_long", "2001 close"}},
        {{"Ava Sample"}, true, false, {"0 minimize", "7403 close"}},
    };
    for (const Case& c : cases) {
        TFakeHost host;
        TInviteOptions options;
        options.AutoClose = c.autoClose;
        options.PlaySound = c.playSound;
        Invite(c.items, options, host, nullptr);
        EXPECT_EQ(host.Actions, c.actions);
    }
}

// Sound names are matched with case, so "ta da" is unknown and falls to the long alert. An empty
// item list keeps the run short, and the sound is then the second action, right after the
// minimize.
TEST(InviteRun, PlaysTheChosenSoundOrLongAlertForAnUnknownName) {
    const std::pair<std::string, std::string> cases[] = {{"Ta Da", "tada"},
                                                         {"Ding", "ding"},
                                                         {"Alert (short)", "alert_short"},
                                                         {"ta da", "alert_long"},
                                                         {"", "alert_long"}};
    for (const auto& [display, resource] : cases) {
        TFakeHost host;
        TInviteOptions options;
        options.SoundName = display;
        Invite({}, options, host, nullptr);
        EXPECT_EQ(host.Actions.at(1), "2001 sound " + resource) << display;
    }
}

TEST(InviteRun, ACancelDuringTheSearchWaitStopsBeforeThePickKeys) {
    TTempDir dir;
    TSentLog log;
    ASSERT_NO_THROW(log.OpenSentLog(dir.File("dispatchlog.txt")));
    TFakeHost host;
    // The wait begins at 2091 and looks for events at 2192, 2292 and so on up to 2992 and 3092.
    // The cancel due at 3000 is therefore seen at 3092.
    host.CancelAt(3000); // inside the 4-second search wait of the first name
    TInviteOptions options;
    EXPECT_EQ(Invite({"Ava Sample", "Ben Example"}, options, host, &log), TInviteEnd::Cancelled);
    log.CloseSentLog();
    EXPECT_EQ(host.KeysText(), "2011:Ctrl down, 2031:V down, 2031:V up, 2041:Ctrl up, "
                               "2091:Enter down, 2091:Enter up");
    EXPECT_EQ(host.Clock.NowMs, 3092u) << "the wait returned at the next 100 ms step";
    EXPECT_EQ(ReadFile(dir.File("dispatchlog.txt")), "") << "an interrupted name is not logged";
    EXPECT_EQ(host.Actions, Names{"0 minimize"}) << "no sound, no message, no close";
    EXPECT_EQ(host.Progress.ItemsDone, 0u) << "the interrupted name was not typed";
}

// Two names, search delay 4, current viewer: where the run stops when the
// focus moves to another window or the user cancels (restores or closes the
// window) at a given time. The first name's keys are those of
// OneNameGetsTheExactKeysAndWaits.
TEST(InviteRun, StopsBeforeTheNextKeyWhenTheFocusMovesOrTheUserCancels) {
    const std::string paste = "2011:Ctrl down, 2031:V down, 2031:V up, 2041:Ctrl up";
    const std::string search = paste + ", 2091:Enter down, 2091:Enter up";
    const std::string pick =
        search + ", 6142:Tab down, 6142:Tab up, 6192:Enter down, 6192:Enter up";
    const std::string moved = "inform Typing stopped: another window took the keyboard focus.\n\n";
    const struct {
        const char* what;
        bool focus; // else a cancel
        uint32_t atMs;
        std::string keys;
        std::string log;
        size_t itemsDone;
        std::string message; // after the minimize; "" for none
    } cases[] = {
        {"focus moves before the paste", true, 2005, "", "", 0,
         moved + "0 names were typed and picked. 2 items were not typed; they are now in the "
                 "names box: press \"Start Macro\" to type them."},
        {"focus moves inside the paste", true, 2020, "2011:Ctrl down, 2041:Ctrl up", "", 0,
         "restore"},
        {"focus moves during the search wait", true, 3000, search, "", 0, "restore"},
        {"focus moves after the pick", true, 6500, pick, "Ava Sample\r\n", 1,
         moved + "1 name was typed and picked. 1 item was not typed; it is now in the names "
                 "box: press \"Start Macro\" to type it."},
        {"focus moves during the back-tabs", true, 7230, pick + ", 7203:Shift down, 7263:Shift up",
         "Ava Sample\r\n", 1, "restore"},
        {"cancel inside the paste", false, 2020, "2011:Ctrl down, 2041:Ctrl up", "", 0, ""},
        {"cancel after the pick", false, 6500, pick, "Ava Sample\r\n", 1, ""},
        {"cancel during the back-tabs", false, 7300,
         pick + ", 7203:Shift down, 7253:Tab down, 7253:Tab up, 7263:Shift up, 7273:Shift down, "
                "7333:Shift up",
         "Ava Sample\r\n", 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTempDir dir;
        TSentLog log;
        ASSERT_NO_THROW(log.OpenSentLog(dir.File("dispatchlog.txt")));
        TFakeHost host;
        if (c.focus)
            host.Keys.FocusScript = [&host, &c] { return host.Clock.NowMs < c.atMs ? 1 : 2; };
        else
            host.CancelAt(c.atMs);
        TInviteOptions options;
        // Only the user's own cancel leaves an unattended program open;
        // after any other early end's message it closes.
        options.AutoClose = true;
        const TInviteEnd end = Invite({"Ava Sample", "Ben Example"}, options, host, &log);
        log.CloseSentLog();
        EXPECT_EQ(end, c.focus ? TInviteEnd::FocusMoved : TInviteEnd::Cancelled);
        EXPECT_EQ(host.KeysText(), c.keys);
        ExpectNoKeyLeftDown(host.Keys);
        EXPECT_EQ(ReadFile(dir.File("dispatchlog.txt")), c.log);
        EXPECT_EQ(host.Progress.ItemsDone, c.itemsDone);
        EXPECT_EQ(host.Progress.NamesHandled, static_cast<int>(c.itemsDone));
        if (c.message.empty()) {
            EXPECT_EQ(host.Actions.size(), 1u);
        } else {
            ASSERT_EQ(host.Actions.size(), 4u);
            EXPECT_NE(host.Actions[1].find(" restore"), std::string::npos);
            if (c.message != "restore") {
                EXPECT_EQ(host.Actions[2].substr(host.Actions[2].find(' ') + 1), c.message);
            }
            EXPECT_NE(host.Actions[3].find(" close"), std::string::npos);
        }
    }
}

// Whenever the request comes, no key is pressed after it, and every key
// pressed before it is released.
TEST(InviteRun, NoKeyIsPressedAfterACancelOrAFocusMoveWhateverItsTime) {
    // A request made before the undisturbed run's last key press must be seen,
    // or the check below would look at no key at all.
    uint32_t lastPressMs = 0;
    {
        TFakeHost host;
        TInviteOptions options;
        options.PlaySound = false;
        Invite({"Ava Sample", "Ben Example"}, options, host, nullptr);
        // Events are stored in the order they went out, so the last assignment leaves the time of
        // the final press.
        for (const TRecordedKeyEvent& e : host.Keys.Events)
            if (e.Down)
                lastPressMs = e.TimeMs;
        // Guards the limit itself: with a wrong small value, most of the start times below would
        // skip the check that the request was seen.
        ASSERT_GT(lastPressMs, 10000u);
    }
    // From just after the focus is taken (2001) to past the end of the run.
    for (uint32_t atMs = 2002; atMs < 16000; atMs += 7) {
        for (const bool focus : {false, true}) {
            TFakeHost host;
            // The key events that had gone out when the request was made.
            size_t before = SIZE_MAX;
            if (focus) {
                host.Keys.FocusScript = [&host, &before, atMs] {
                    if (host.Clock.NowMs < atMs)
                        return 1;
                    // The focus may be asked for again after the move, when releases have been
                    // added. Taking the minimum keeps the count from the first time the move was
                    // seen.
                    before = std::min(before, host.Keys.Events.size());
                    return 2;
                };
            } else {
                host.Pump.OnProcess = [&host, &before, atMs] {
                    // The second condition lets this run once. Without it each later pump would
                    // raise `before` and hide keys pressed after the cancel.
                    if (host.Clock.NowMs >= atMs && !host.CancelRequested) {
                        host.CancelRequested = true;
                        before = host.Keys.Events.size();
                    }
                };
            }
            TInviteOptions options;
            options.PlaySound = false;
            Invite({"Ava Sample", "Ben Example"}, options, host, nullptr);
            // A request after the last press may come when the run has no more reason to look, so
            // there it is allowed to go unseen.
            if (atMs <= lastPressMs) {
                ASSERT_NE(before, SIZE_MAX)
                    << (focus ? "the focus was never asked for at " : "no cancel at ") << atMs;
            }
            for (size_t i = before; i < host.Keys.Events.size(); ++i)
                ASSERT_FALSE(host.Keys.Events[i].Down) << (focus ? "focus " : "cancel ") << atMs;
            ExpectNoKeyLeftDown(host.Keys);
        }
    }
}

// Keys go only to an ordinary program's window: into the desktop they would
// open its icons, and every name would be logged as invited. Our window is
// 99, the window with the focus 5.
TEST(InviteRun, TypesNothingUnlessAProgramsWindowHasTheKeyboard) {
    const struct {
        const char* what;
        TWindowId focus;
        std::optional<TWindowKind> kind; // of window 5
        bool autoClose;
    } cases[] = {
        {"no window (the root)", 0, std::nullopt, true},
        {"the desktop", 5, TWindowKind::Shell, true},
        {"a panel", 5, TWindowKind::Shell, false},
        {"our own window", 99, std::nullopt, false},
        {"a window of ours", 5, TWindowKind::OwnProcess, true},
        {"another Quillane's window", 5, TWindowKind::OtherCopy, true},
        {"an ordinary window", 5, TWindowKind::Application, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTempDir dir;
        TSentLog log;
        ASSERT_NO_THROW(log.OpenSentLog(dir.File("dispatchlog.txt")));
        TFakeHost host;
        // Minimized, as the window manager says; the keyboard went elsewhere.
        host.Keys.Focus = c.focus;
        if (c.kind)
            host.Keys.Kinds[5] = *c.kind;
        TInviteOptions options;
        options.SearchDelay = 0;
        options.PlaySound = false;
        options.AutoClose = c.autoClose;
        const bool typed = c.kind == TWindowKind::Application;
        // Our own window keeps the keyboard: the run waits for a click that
        // never comes.
        const TInviteEnd end = Invite({"Ava", "Ava Sample"}, options, host, &log);
        log.CloseSentLog();
        if (typed) {
            EXPECT_EQ(end, TInviteEnd::Completed);
            EXPECT_EQ(host.Clipboard, Names{"ava.sample"});
            EXPECT_EQ(ReadFile(dir.File("dispatchlog.txt")), "Ava Sample\r\n");
            continue;
        }
        EXPECT_EQ(host.KeysText(), "");
        EXPECT_TRUE(host.Clipboard.empty());
        EXPECT_EQ(ReadFile(dir.File("dispatchlog.txt")), "");
        EXPECT_EQ(host.Progress.NamesHandled, 0);
        EXPECT_EQ(host.Progress.ItemsDone, 1u) << "only the skipped word";
        if (c.focus == 99) {
            EXPECT_EQ(end, TInviteEnd::Cancelled) << "the handover timed out";
            continue;
        }
        EXPECT_EQ(end, TInviteEnd::NotStarted);
        Names expected = {"0 minimize", "2001 restore", "2001 inform " + NoProgramText};
        if (c.autoClose)
            expected.push_back("2001 close");
        EXPECT_EQ(host.Actions, expected);
    }
}

// A focus that moves to the desktop during a run is a focus move like any.
TEST(InviteRun, AFocusMoveToTheDesktopStopsTheRun) {
    TFakeHost host;
    host.Keys.Kinds[7] = TWindowKind::Shell;
    host.Keys.FocusScript = [&host] { return host.Clock.NowMs < 3000 ? 5 : 7; };
    TInviteOptions options;
    options.SearchDelay = 2;
    EXPECT_EQ(Invite({"Ava Sample", "Ben Example"}, options, host, nullptr),
              TInviteEnd::FocusMoved);
    EXPECT_EQ(host.Progress.NamesHandled, 0);
    EXPECT_EQ(host.KeysText().find("Tab"), std::string::npos) << "no pick keys";
}

// Before the first key the modifiers must be up: one left down by a dead run
// is released, one a person holds is waited for (the notice counts down),
// and one that stays down types nothing and says which key it is.
TEST(InviteRun, TypingStartsOnlyWithEveryModifierUp) {
    const struct {
        const char* what;
        std::vector<std::string> stray;
        std::vector<std::string> held;
        uint32_t releasedAtMs; // 0: held for good
        uint32_t cancelAtMs;   // 0: none
        TInviteEnd end;
        uint32_t firstKeyMs; // 0: nothing typed
        std::string message; // the end's box, "" for none
    } cases[] = {
        {"nothing held", {}, {}, 0, 0, TInviteEnd::Completed, 2011, ""},
        {"a Shift a dead run left down", {"Shift"}, {}, 0, 0, TInviteEnd::Completed, 2011, ""},
        {"Shift let go after 1.5 s", {}, {"Shift"}, 3500, 0, TInviteEnd::Completed, 3512, ""},
        {"Shift and Ctrl held",
         {},
         {"Shift", "Ctrl"},
         0,
         0,
         TInviteEnd::NotStarted,
         0,
         "inform Nothing was typed: the Shift and Ctrl keys were held down for 5 seconds. With "
         "them down, the viewer would get other keys than Ctrl+V, Enter and Tab.\n\nRelease "
         "them and press \"Start Macro\" again. If no key is held, press each once and let go."},
        {"a cancel while waiting", {}, {"Alt"}, 0, 3000, TInviteEnd::Cancelled, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TFakeHost host;
        host.Keys.Stray = c.stray;
        host.Keys.HeldScript = [&host, &c] {
            return c.releasedAtMs && host.Clock.NowMs >= c.releasedAtMs ? std::vector<std::string>()
                                                                        : c.held;
        };
        if (c.cancelAtMs)
            host.CancelAt(c.cancelAtMs);
        TInviteOptions options;
        options.SearchDelay = 0;
        options.PlaySound = false;
        options.AutoClose = true;
        EXPECT_EQ(Invite({"Ava Sample"}, options, host, nullptr), c.end);
        EXPECT_EQ(host.Keys.StrayReleased, c.stray);
        if (c.firstKeyMs) {
            ASSERT_FALSE(host.Keys.Events.empty());
            EXPECT_EQ(host.Keys.Events[0].TimeMs, c.firstKeyMs);
            EXPECT_EQ(host.Progress.NamesHandled, 1);
        } else {
            EXPECT_EQ(host.KeysText(), "");
            EXPECT_TRUE(host.Clipboard.empty());
            EXPECT_EQ(host.Progress.ItemsDone, 0u);
        }
        if (!c.held.empty()) {
            ASSERT_FALSE(host.Status.empty());
            EXPECT_EQ(host.Status.front().rfind("Release the " + c.held.front(), 0), 0u)
                << host.Status.front();
            EXPECT_EQ(host.Status.back(), "") << "the notice goes";
        }
        const bool told = !c.message.empty();
        ASSERT_GE(host.Actions.size(), told ? 2u : 0u);
        if (told) {
            EXPECT_EQ(host.Actions[host.Actions.size() - 2].substr(
                          host.Actions[host.Actions.size() - 2].find(' ') + 1),
                      c.message);
            EXPECT_EQ(host.Actions.back().substr(host.Actions.back().find(' ') + 1), "close");
        }
    }
}

// Where the window stays on screen (a desktop that ignores the minimize, or
// one that left the focus with us), the run waits for the user to click into
// the viewer, counting down in the window. Focus: our window is 99, the
// viewer 5, another window 6; the focus is ours until the first time given,
// then each window in turn.
TEST(InviteRun, WithoutAMinimizeTheUserHandsTheKeyboardOverByClicking) {
    const std::string tiling = "status This desktop does not minimize Quillane. Click into the "
                               "search box of the viewer's Person Chooser: typing starts 2 "
                               "seconds after that. Waiting 30 more seconds.";
    const std::string starting = "status The viewer has the keyboard: typing starts in 2 "
                                 "seconds. Click into Quillane to stop.";
    const struct {
        const char* what;
        bool minimizes;
        std::vector<std::pair<uint32_t, TWindowId>> focus; // from this time on
        uint32_t cancelAtMs;                               // 0: none
        TInviteEnd end;
        Names actions;
        bool typed;
    } cases[] = {
        {"click into the viewer: typing starts 2 s later",
         false,
         {{6000, 5}},
         0,
         TInviteEnd::Completed,
         {"0 minimize", "1001 " + tiling, "6002 " + starting, "8003 status ", "12807 close"},
         true},
        {"a click on the desktop is no handover; one into the viewer is",
         false,
         {{3000, 8}, {6000, 5}},
         0,
         TInviteEnd::Completed,
         {"0 minimize", "1001 " + tiling, "6002 " + starting, "8003 status ", "12807 close"},
         true},
        {"a minimize that left the focus with us",
         true,
         {{6000, 5}},
         0,
         TInviteEnd::Completed,
         {"0 minimize",
          "2001 status Quillane still has the keyboard. Click into the search box of the "
          "viewer's Person Chooser: typing starts 2 seconds after that. Waiting 30 more seconds.",
          "6002 " + starting, "8003 status ", "12807 close"},
         true},
        {"back to Quillane during the 2 s",
         false,
         {{6000, 5}, {7000, 99}},
         0,
         TInviteEnd::Cancelled,
         {"0 minimize", "1001 " + tiling, "6002 " + starting, "7003 status ", "7003 restore",
          "7003 inform Nothing was typed: the keyboard focus came back to Quillane before "
          "typing started.",
          "7003 close"},
         false},
        {"nobody clicks",
         false,
         {},
         0,
         TInviteEnd::Cancelled,
         {"0 minimize", "1001 " + tiling, "31002 status ", "31002 restore",
          "31002 inform Nothing was typed: nobody clicked into the viewer within 30 seconds."
          "\n\nPress \"Start Macro\" again, then click into the search box of the viewer's "
          "Person Chooser.",
          "31002 close"},
         false},
        {"a close during the countdown",
         false,
         {},
         5000,
         TInviteEnd::Cancelled,
         {"0 minimize", "1001 " + tiling, "5002 status "},
         false},
        {"a close during the 2 s",
         false,
         {{6000, 5}},
         7000,
         TInviteEnd::Cancelled,
         {"0 minimize", "1001 " + tiling, "6002 " + starting, "7003 status "},
         false},
        {"a third window takes the focus during the 2 s",
         false,
         {{6000, 5}, {7000, 6}},
         0,
         TInviteEnd::FocusMoved,
         {"0 minimize", "1001 " + tiling, "6002 " + starting, "8003 status ", "8003 restore",
          "8003 inform Typing stopped: another window took the keyboard focus.\n\n0 names were "
          "typed and picked. 2 items were not typed; they are now in the names box: press "
          "\"Start Macro\" to type them.",
          "8003 close"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TFakeHost host;
        host.Minimizes = c.minimizes;
        host.Keys.Kinds[8] = TWindowKind::Shell;
        host.Keys.FocusScript = [&host, &c] {
            TWindowId focus = host.OwnId;
            for (const auto& [fromMs, window] : c.focus)
                if (host.Clock.NowMs >= fromMs)
                    focus = window;
            return focus;
        };
        if (c.cancelAtMs)
            host.CancelAt(c.cancelAtMs);
        TInviteOptions options;
        options.PlaySound = false;
        options.AutoClose = true;
        options.SearchDelay = 1;
        EXPECT_EQ(Invite({"Ava Sample", "Ben Example"}, options, host, nullptr), c.end);
        EXPECT_EQ(host.Actions, c.actions);
        if (c.end != TInviteEnd::FocusMoved) { // that run filled the clipboard, then stopped
            EXPECT_EQ(host.Clipboard.size(), c.typed ? 2u : 0u);
        }
        EXPECT_EQ(host.KeysText().empty(), !c.typed);
        EXPECT_EQ(host.Progress.ItemsDone, c.typed ? 2u : 0u) << "the names stay";
        ASSERT_FALSE(host.Status.empty());
        EXPECT_EQ(host.Status.back(), "") << "the notice goes at the end";
    }
}

// Looks at Status and not at Actions, because Actions folds the countdown into one entry. The
// focus stays with our own window, so all thirty steps are shown.
TEST(InviteRun, TheHandoverCountsDownEverySecond) {
    TFakeHost host;
    host.Minimizes = false;
    host.Keys.Focus = host.OwnId;
    TInviteOptions options;
    Invite({"Ava Sample"}, options, host, nullptr);
    ASSERT_EQ(host.Status.size(), 31u); // 30 down to 1, then the notice goes
    for (int i = 0; i < 30; ++i) {
        // Only the end of each text is compared. It runs from "30 more seconds." at i = 0 to "1
        // more second." at i = 29, where the singular is needed.
        const std::string left =
            std::to_string(30 - i) + (i == 29 ? " more second." : " more seconds.");
        const std::string& text = host.Status[static_cast<size_t>(i)];
        EXPECT_EQ(text.substr(text.size() - left.size()), left) << i;
    }
}

TEST(InviteRun, TheFocusIsTakenWhenTypingStartsNotBefore) {
    // The user may still be clicking into the viewer during the first wait.
    TFakeHost host;
    host.Keys.FocusScript = [&host] { return host.Clock.NowMs < 1500 ? 99 : 5; };
    TInviteOptions options;
    options.PlaySound = false;
    EXPECT_EQ(Invite({"Ava Sample"}, options, host, nullptr), TInviteEnd::Completed);
    EXPECT_EQ(host.Clipboard, Names{"ava.sample"});
}

// No result means that the keyboard can be used. A null sink, which is no keyboard at all, has to
// give a message too and not pass as having nothing missing.
TEST(InviteRun, MissingKeysAreNamedBeforeAnything) {
    TFakeKeyClock clock;
    TRecordingKeySink keys(clock);
    EXPECT_EQ(MissingKeysMessage(&keys), std::nullopt);
    keys.Unavailable = {vkShift};
    EXPECT_EQ(MissingKeysMessage(&keys),
              "Nothing was typed: the keyboard layout in use cannot produce the key Shift, which "
              "the run needs. Switch to another layout and try again.");
    keys.Unavailable = {'V', vkTab};
    // value_or keeps a missing message from throwing: the search then runs on an empty string,
    // finds nothing and fails the check in the usual way.
    EXPECT_NE(MissingKeysMessage(&keys).value_or("").find("the key V,"), std::string::npos);
    EXPECT_NE(MissingKeysMessage(nullptr), std::nullopt);
}

// The wait before typing ends early and the run stops with neither the clipboard nor a key
// touched. It leaves the window as it is, with no close even though AutoClose is on.
TEST(InviteRun, ACancelSeenAtACheckEndsTheRunThere) {
    TFakeHost host;
    host.CancelAt(1); // already during the first wait
    TInviteOptions options;
    options.AutoClose = true;
    EXPECT_EQ(Invite({"Ava Sample"}, options, host, nullptr), TInviteEnd::Cancelled);
    EXPECT_EQ(host.KeysText(), "");
    EXPECT_TRUE(host.Clipboard.empty());
    EXPECT_EQ(host.Actions, Names{"0 minimize"});
}

TEST(InviteRun, ACancelWithNoItemsStillEndsWithSoundAndMessage) {
    TFakeHost host;
    host.CancelAt(1);
    TInviteOptions options;
    EXPECT_EQ(Invite({}, options, host, nullptr), TInviteEnd::Completed);
    EXPECT_EQ(host.Actions.size(), 4u);
    EXPECT_EQ(host.Actions[3], "101 inform " + NoNamesText);
}

TEST(InviteRun, AClipboardFailureEndsTheRunAndKeepsWhatWasLogged) {
    TTempDir dir;
    TSentLog log;
    ASSERT_NO_THROW(log.OpenSentLog(dir.File("dispatchlog.txt")));
    TFakeHost host;
    // Breaks the clipboard after the first name: its text has been put there, and its walk back
    // ends at 7403. The next attempt, for "Ben Example", is then the one that throws.
    host.Pump.OnProcess = [&host] {
        if (host.Clipboard.size() == 1 && host.Clock.NowMs >= 7400)
            host.ClipboardFails = true;
    };
    TInviteOptions options;
    // The error passes through the run to its caller, and the run itself shows no message and does
    // not restore the window. Progress lives in the host and is filled in as the run goes, so it
    // survives the exception.
    try {
        Invite({"Ava Sample", "Ben Example"}, options, host, &log);
        FAIL() << "expected the clipboard error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Cannot open clipboard");
    }
    log.CloseSentLog();
    EXPECT_EQ(ReadFile(dir.File("dispatchlog.txt")), "Ava Sample\r\n");
    EXPECT_EQ(host.Actions, Names{"0 minimize"});
    EXPECT_EQ(host.Progress.ItemsDone, 1u) << "known even though the run ended with an error";
}

// A key the system did not take stops the run there: no later key goes down
// (only what is held comes up), the name it belonged to is not logged, and
// the user learns why and how far the run got.
TEST(InviteRun, AKeyThatDidNotGoOutStopsTheRunAndIsNotLogged) {
    const struct {
        const char* Name;
        uint16_t Key;
        bool Down;
        // Counts presses and releases apart, over the whole run. The third Enter press is the
        // second name's search, after the first name's search and pick; the third Tab press is the
        // first name's second back-tab, after its pick and first back-tab.
        int Occurrence; // the how-many-th such event fails (1 is the first)
        const char* Logged;
        size_t ItemsDone;
        const char* EventsAfter; // what went out after the failure
    } cases[] = {
        {"the first Ctrl", vkControl, true, 1, "", 0, ""},
        {"the second name's V: Ctrl comes up", 'V', true, 2, "Ava Sample\r\n", 1, "Ctrl up"},
        {"the second name's search Enter", vkReturn, true, 3, "Ava Sample\r\n", 1, ""},
        {"the first name's pick Tab, released", vkTab, false, 1, "", 0, ""},
        {"the first name's pick Enter", vkReturn, true, 2, "", 0, ""},
        {"the first name's walk back: Shift comes up", vkTab, true, 3, "Ava Sample\r\n", 1,
         "Shift up"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        TSentLog log;
        log.OpenSentLog(dir.File("dispatchlog.txt"));
        TFakeHost host;
        int seen = 0;
        size_t eventsBefore = 0;
        host.Keys.FailScript = [&](uint16_t virtualKey, bool down) -> std::string {
            // The order of the conditions matters: `seen` goes up only for events of the wanted
            // key and direction, so the comparison with Occurrence counts just those.
            if (virtualKey != c.Key || down != c.Down || ++seen != c.Occurrence)
                return "";
            // Marks where the failure happened, so the loop after the run can list exactly what
            // went out later. For the second name's V that is the release of Ctrl and nothing
            // more.
            eventsBefore = host.Keys.Events.size();
            return "input is blocked";
        };
        TInviteOptions options;
        options.SearchDelay = 1;
        EXPECT_EQ(Invite({"Ava Sample", "Ben Example"}, options, host, &log),
                  TInviteEnd::KeyFailed);
        log.CloseSentLog();

        EXPECT_EQ(host.Keys.FailedEvents, 1);
        std::string after;
        for (size_t i = eventsBefore; i < host.Keys.Events.size(); ++i)
            after += VirtualKeyName(host.Keys.Events[i].VirtualKey) +
                     (host.Keys.Events[i].Down ? " down" : " up");
        EXPECT_EQ(after, c.EventsAfter);
        if (c.Down) // a release that failed leaves its key down as far as we know
            ExpectNoKeyLeftDown(host.Keys);
        EXPECT_EQ(ReadFile(dir.File("dispatchlog.txt")), c.Logged);
        // In the walk-back row the first name is already picked and logged when the key fails, so
        // it counts as done. In the rows where the paste or pick fails, the name does not count
        // and stays in the list.
        EXPECT_EQ(host.Progress.ItemsDone, c.ItemsDone);
        ASSERT_EQ(host.Actions.size(), 3u) << "no sound";
        EXPECT_EQ(host.Actions[1].substr(host.Actions[1].find(' ')), " restore");
        const std::string handled = c.ItemsDone == 1 ? "1 name was" : "0 names were";
        const std::string left =
            c.ItemsDone == 1 ? "1 item was not typed; it is" : "2 items were not typed; they are";
        EXPECT_EQ(host.Actions[2].substr(host.Actions[2].find(' ') + 1),
                  "inform Typing stopped: a key could not be sent to the viewer (input is "
                  "blocked). The name being typed then was not logged.\n\n" +
                      handled + " typed and logged. " + left +
                      " now in the names box: press "
                      "\"Start Macro\" to type " +
                      (c.ItemsDone == 1 ? "it." : "them."));
    }
}

// A name whose keys went out but whose line did not reach the log stops the
// run before anything else is typed; it is named to the user with the reason
// and handed back to the caller, so it is not lost.
TEST(InviteRun, ANameThatCannotBeLoggedStopsTheRunAndIsReported) {
    // A disk that is full: the log opens and refuses every write.
    class TFullFile : public ISentLogFile {
    public:
        int Length(int64_t& length) override { return (length = 0); }
        int Read(int64_t, size_t, std::string& bytes) override { return (bytes.clear(), 0); }
        int Append(const std::string&) override { return ENOSPC; }
        int CutBack(int64_t) override { return 0; }
        int Close() override { return 0; }
    };
    TSentLog log(
        [](const std::string&, std::string&, int&) { return std::make_unique<TFullFile>(); });
    log.OpenSentLog("/disk/full/dispatchlog.txt");
    const struct {
        bool PageOne;
        bool AutoClose;
        const char* Keep;   // what the message says of the name
        const char* Rest;   // and of the items after it
        const char* Ending; // the action after the message
    } cases[] = {
        {true, false,
         "It is now at the top of the names box. Once the log can be written again, import it "
         "on the Import Names page, so a later load does not offer it again.",
         "1 item was not typed; it is now in the names box: press \"Start Macro\" to type it.", ""},
        {false, false, "Copy it from here so it is not lost.", "1 item was not typed.", ""},
        {true, true,
         "It is now at the top of the names box. Once the log can be written again, import it "
         "on the Import Names page, so a later load does not offer it again.",
         "1 item was not typed; it is now in the names box: press \"Start Macro\" to type it.",
         "close"},
    };
    for (const auto& c : cases) {
        TFakeHost host;
        TInviteOptions options;
        options.SearchDelay = 0;
        options.LeftoverStaysInList = c.PageOne;
        options.AutoClose = c.AutoClose;
        EXPECT_EQ(Invite({"Ava Sample", "Ben Example"}, options, host, &log),
                  TInviteEnd::LogFailed);
        // The pick went out, then nothing more: no walk back, no next name.
        EXPECT_EQ(host.KeysText(), "2011:Ctrl down, 2031:V down, 2031:V up, 2041:Ctrl up, "
                                   "2091:Enter down, 2091:Enter up, "
                                   "2141:Tab down, 2141:Tab up, 2191:Enter down, 2191:Enter up");
        EXPECT_EQ(host.Progress.ItemsDone, 1u);
        EXPECT_EQ(host.Progress.NamesHandled, 0);
        EXPECT_EQ(host.Progress.Unlogged, Names{"Ava Sample"});
        std::vector<std::string> actions;
        for (const std::string& a : host.Actions)
            actions.push_back(a.substr(a.find(' ') + 1));
        Names expected{
            "minimize", "restore",
            std::string(
                "inform Typing stopped: a name could not be written to the "
                "names log.\nCannot write to the names log \"/disk/full/dispatchlog.txt\": No "
                "space left on device\n\nThis name was typed but is missing "
                "from the log:\n    Ava Sample\n") +
                c.Keep + "\n\n0 names were typed and logged. " + c.Rest};
        if (*c.Ending)
            expected.push_back(c.Ending);
        EXPECT_EQ(actions, expected);
    }
}

// Keys the system would drop without an error (a viewer of higher rights on
// Windows) are not typed at all; the sink is asked about the run's window.
TEST(InviteRun, ATargetTheSinkRefusesGetsNoKeys) {
    TFakeHost host;
    host.Keys.Focus = 5;
    host.Keys.Refusal.emplace(
        "Nothing was typed: start Quillane as administrator too, or the viewer "
        "without.");
    TInviteOptions options;
    EXPECT_EQ(Invite({"Ava Sample"}, options, host, nullptr), TInviteEnd::NotStarted);
    EXPECT_EQ(host.Keys.RefusalAskedFor, 5u);
    EXPECT_EQ(host.KeysText(), "");
    EXPECT_EQ(host.Progress.ItemsDone, 0u);
    EXPECT_EQ(host.Actions, (Names{"0 minimize", "2001 restore",
                                   "2001 inform Nothing was typed: start Quillane as "
                                   "administrator too, or the viewer without."}));
}

// A wait is measured from its start and not by adding up sleeps. With sleeps that are 7 ms late,
// one second ends at 1008; ten such delays added together would make it 70 ms late.
TEST(WaitSeconds, WaitsInTenthsAndNeverLessThanAsked) {
    const struct {
        int seconds;
        uint32_t overshootMs;
        uint32_t startMs;
        uint32_t expectedMs;
        int expectedPumps;
    } cases[] = {
        {0, 0, 0, 0, 0},     {-3, 0, 0, 0, 0},
        {1, 0, 0, 1001, 10}, {2, 0, 0xFFFFFF00u, 2001, 20}, // across the tick count's wrap
        {1, 7, 0, 1008, 10},                                // late sleeps do not add up
    };
    for (const auto& c : cases) {
        TFakeKeyClock clock(c.startMs);
        clock.OvershootMs = c.overshootMs;
        TCountingEventPump pump;
        const bool cancel = false;
        WaitSecondsWith(c.seconds, clock, pump, cancel);
        // Unsigned subtraction gives the elapsed time even when NowMs has wrapped and is smaller
        // than startMs.
        EXPECT_EQ(clock.NowMs - c.startMs, c.expectedMs) << c.seconds;
        EXPECT_EQ(pump.Calls, c.expectedPumps) << c.seconds;
    }
}

} // namespace

// The time left at each standing is what the run then still takes, to the
// millisecond, whatever the options; the last standing is the whole list.
TEST(InviteRun, TheTimeLeftIsExactOnTheClock) {
    TInviteOptions current; // search delay 4: about 5.4 s a name
    TInviteOptions old;
    old.OldViewer = true;
    old.SearchDelay = 0;
    TInviteOptions slow;
    slow.SearchDelay = 9;
    EXPECT_EQ(NameDurationMs(current), 5402u);
    for (const TInviteOptions& options : {current, old, slow}) {
        SCOPED_TRACE(options.SearchDelay);
        TFakeHost host;
        host.Clock.NowMs = 1000;
        EXPECT_EQ(
            Invite({"Ava Sample", "Ben", "", "Cid Third", "Dee Fourth"}, options, host, nullptr),
            TInviteEnd::Completed);
        ASSERT_EQ(host.Ends.size(), 1u);
        const uint32_t endMs = host.Ends[0].first;
        ASSERT_EQ(host.Standings.size(), 5u); // the start, three names, the end
        int done = 0;
        for (const auto& told : host.Standings) {
            EXPECT_EQ(told.AtMs + told.Standing.MsLeft, endMs);
            EXPECT_EQ(told.Standing.NamesTotal, 3);
            EXPECT_GE(told.Standing.NamesDone, done);
            done = told.Standing.NamesDone;
        }
        EXPECT_EQ(done, 3);
        EXPECT_EQ(host.Standings.front().Standing.Phase, TRunPhase::Starting);
    }
}

// Every end but the user's own cancel is told once, before the sound and
// the message.
TEST(InviteRun, TheEndIsToldBeforeTheSoundAndTheMessage) {
    TFakeHost host;
    host.Keys.FailScript = [](uint16_t key, bool) {
        return key == vkTab ? std::string("refused") : std::string();
    };
    EXPECT_EQ(Invite({"Ava Sample"}, TInviteOptions(), host, nullptr), TInviteEnd::KeyFailed);
    ASSERT_EQ(host.Ends.size(), 1u);
    EXPECT_EQ(host.Ends[0].second, TInviteEnd::KeyFailed);
    ASSERT_FALSE(host.Actions.empty());
    EXPECT_LE(host.Ends[0].first, std::stoul(host.Actions.back()));

    TFakeHost cancelled;
    cancelled.CancelAt(3000);
    EXPECT_EQ(Invite({"Ava Sample"}, TInviteOptions(), cancelled, nullptr), TInviteEnd::Cancelled);
    EXPECT_TRUE(cancelled.Ends.empty());
}
