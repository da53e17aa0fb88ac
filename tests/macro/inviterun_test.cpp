// The invite run's steps on a fake clock: keys, waits, clipboard, log, sound.
#include <gtest/gtest.h>

#include <stdexcept>

#include "macro/inviterun.h"
#include "macro/keysink_recording.h"
#include "names/sentlog.h"
#include "support/tempdir.h"

namespace {

// Records what the run asks of the window, with the fake clock's time.
class TFakeHost : public IInviteHost {
public:
    TFakeKeyClock Clock{0};
    TRecordingKeySink Keys{Clock};
    TCountingEventPump Pump;
    bool CancelRequested = false;
    std::vector<std::string> Actions;
    std::vector<std::string> Clipboard;
    bool ClipboardFails = false;

    TFakeHost() { SetKeyboardOutput(&Keys, &Clock, &Pump); }
    ~TFakeHost() override { SetKeyboardOutput(nullptr, nullptr, nullptr); }

    // Cancels once the clock reaches `ms` (as a restore during a wait would).
    void CancelAt(uint32_t ms) {
        Pump.OnProcess = [this, ms] {
            if (Clock.NowMs >= ms)
                CancelRequested = true;
        };
    }

    bool CheckCancel() override {
        Pump.ProcessPendingEvents();
        return CancelRequested;
    }
    void WaitSeconds(int seconds) override {
        WaitSecondsWith(seconds, Clock, Pump, CancelRequested);
    }
    void MinimizeApplication() override { Act("minimize"); }
    void RestoreApplication() override { Act("restore"); }
    void ShowInformation(const std::string& text) override { Act("inform " + text); }
    void CloseMainWindow() override { Act("close"); }
    void PutOnClipboard(const std::string& text) override {
        if (ClipboardFails)
            throw std::runtime_error("Cannot open clipboard");
        Clipboard.push_back(text);
    }
    void PlaySoundResource(const std::string& name) override { Act("sound " + name); }

    std::string KeysText() const { return Keys.Format(0); }

private:
    void Act(const std::string& what) {
        Actions.push_back(std::to_string(Clock.NowMs) + " " + what);
    }
};

using Names = std::vector<std::string>;

TEST(InviteRun, OneNameGetsTheExactKeysAndWaits) {
    TFakeHost host;
    TInviteOptions options; // search delay 4, current viewer, sound on
    EXPECT_EQ(RunInvite({"Ava Sample"}, options, host, nullptr), TInviteEnd::Completed);
    // Each WaitSeconds ends one tick past its whole seconds (never shorter).
    EXPECT_EQ(host.KeysText(), "2011:Ctrl down, 2031:V down, 2031:V up, 2041:Ctrl up, "
                               "2091:Enter down, 2091:Enter up, "
                               "6142:Tab down, 6142:Tab up, 6192:Enter down, 6192:Enter up, "
                               "7203:Shift down, 7253:Tab down, 7253:Tab up, 7263:Shift up, "
                               "7273:Shift down, 7323:Tab down, 7323:Tab up, 7333:Shift up, "
                               "7343:Shift down, 7393:Tab down, 7393:Tab up, 7403:Shift up");
    EXPECT_EQ(host.Clipboard, Names{"Ava Sample"});
    EXPECT_EQ(host.Actions, (Names{"0 minimize", "7403 sound alert_long"}));
}

TEST(InviteRun, OldViewerPicksWithEnterAndWalksBackTwice) {
    TFakeHost host;
    TInviteOptions options;
    options.OldViewer = true;
    options.SearchDelay = 0; // pick keys right after the search Enter
    RunInvite({"Ava Sample"}, options, host, nullptr);
    EXPECT_EQ(host.KeysText(), "2011:Ctrl down, 2031:V down, 2031:V up, 2041:Ctrl up, "
                               "2091:Enter down, 2091:Enter up, 2141:Enter down, 2141:Enter up, "
                               "3152:Shift down, 3202:Tab down, 3202:Tab up, 3212:Shift up, "
                               "3222:Shift down, 3272:Tab down, 3272:Tab up, 3282:Shift up");
}

TEST(InviteRun, TypesAndLogsOnlyAvatarNamesInOrderDuplicatesIncluded) {
    TTempDir dir;
    TSentLog log;
    ASSERT_TRUE(log.OpenSentLog(dir.File("dispatchlog.txt")));
    TFakeHost host;
    TInviteOptions options;
    options.PlaySound = false;
    RunInvite({" Ava Sample ", "Ben", "", "Cid  Third", "Ava Sample"}, options, host, &log);
    log.CloseSentLog();
    EXPECT_EQ(host.Clipboard, (Names{"Ava Sample", "Cid  Third", "Ava Sample"}));
    EXPECT_EQ(ReadFile(dir.File("dispatchlog.txt")), "Ava Sample\r\nCid  Third\r\nAva Sample\r\n");
    EXPECT_EQ(host.Actions, Names{"0 minimize"}) << "no sound, no message";
}

TEST(InviteRun, LooksAtTheFirstHundredItemsOnly) {
    Names items;
    for (int i = 0; i < 150; ++i)
        items.push_back(i % 2 ? "Word" : "Name " + std::to_string(i));
    TFakeHost host;
    TInviteOptions options;
    options.SearchDelay = 0;
    RunInvite(items, options, host, nullptr);
    ASSERT_EQ(host.Clipboard.size(), 50u) << "skipped words count toward the 100";
    EXPECT_EQ(host.Clipboard.back(), "Name 98");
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
         {"0 minimize", "2001 sound alert_long", "2001 restore",
          "2001 inform " + std::string(NoNamesMessage)}},
        {{"Ava", "Ben"},
         false,
         false,
         {"0 minimize", "2001 restore", "2001 inform " + std::string(NoNamesMessage)}},
        {{}, true, true, {"0 minimize", "2001 sound alert_long", "2001 close"}},
        {{"Ava Sample"}, true, false, {"0 minimize", "7403 close"}},
    };
    for (const Case& c : cases) {
        TFakeHost host;
        TInviteOptions options;
        options.AutoClose = c.autoClose;
        options.PlaySound = c.playSound;
        RunInvite(c.items, options, host, nullptr);
        EXPECT_EQ(host.Actions, c.actions);
    }
}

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
        RunInvite({}, options, host, nullptr);
        EXPECT_EQ(host.Actions.at(1), "2001 sound " + resource) << display;
    }
}

TEST(InviteRun, ACancelDuringTheSearchWaitStopsBeforeThePickKeys) {
    TTempDir dir;
    TSentLog log;
    ASSERT_TRUE(log.OpenSentLog(dir.File("dispatchlog.txt")));
    TFakeHost host;
    host.CancelAt(3000); // inside the 4-second search wait of the first name
    TInviteOptions options;
    EXPECT_EQ(RunInvite({"Ava Sample", "Ben Example"}, options, host, &log), TInviteEnd::Cancelled);
    log.CloseSentLog();
    EXPECT_EQ(host.KeysText(), "2011:Ctrl down, 2031:V down, 2031:V up, 2041:Ctrl up, "
                               "2091:Enter down, 2091:Enter up");
    EXPECT_EQ(host.Clock.NowMs, 3092u) << "the wait returned at the next 100 ms step";
    EXPECT_EQ(ReadFile(dir.File("dispatchlog.txt")), "") << "an interrupted name is not logged";
    EXPECT_EQ(host.Actions, Names{"0 minimize"}) << "no sound, no message, no close";
}

TEST(InviteRun, ACancelSeenAtACheckEndsTheRunThere) {
    TFakeHost host;
    host.CancelAt(1); // already during the first wait
    TInviteOptions options;
    options.AutoClose = true;
    EXPECT_EQ(RunInvite({"Ava Sample"}, options, host, nullptr), TInviteEnd::Cancelled);
    EXPECT_EQ(host.KeysText(), "");
    EXPECT_TRUE(host.Clipboard.empty());
    EXPECT_EQ(host.Actions, Names{"0 minimize"});
}

TEST(InviteRun, ACancelWithNoItemsStillEndsWithSoundAndMessage) {
    TFakeHost host;
    host.CancelAt(1);
    TInviteOptions options;
    EXPECT_EQ(RunInvite({}, options, host, nullptr), TInviteEnd::Completed);
    EXPECT_EQ(host.Actions.size(), 4u);
    EXPECT_EQ(host.Actions[3], "101 inform " + std::string(NoNamesMessage));
}

TEST(InviteRun, AClipboardFailureEndsTheRunAndKeepsWhatWasLogged) {
    TTempDir dir;
    TSentLog log;
    ASSERT_TRUE(log.OpenSentLog(dir.File("dispatchlog.txt")));
    TFakeHost host;
    host.Pump.OnProcess = [&host] {
        if (host.Clipboard.size() == 1 && host.Clock.NowMs >= 7400)
            host.ClipboardFails = true;
    };
    TInviteOptions options;
    try {
        RunInvite({"Ava Sample", "Ben Example"}, options, host, &log);
        FAIL() << "expected the clipboard error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Cannot open clipboard");
    }
    log.CloseSentLog();
    EXPECT_EQ(ReadFile(dir.File("dispatchlog.txt")), "Ava Sample\r\n");
    EXPECT_EQ(host.Actions, Names{"0 minimize"});
}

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
        EXPECT_EQ(clock.NowMs - c.startMs, c.expectedMs) << c.seconds;
        EXPECT_EQ(pump.Calls, c.expectedPumps) << c.seconds;
    }
}

} // namespace
