#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <stdexcept>
#include <vector>

#include "macro/keyboardoutput.h"
#include "support/keysink_recording.h"

namespace {

// Every test runs on a fake clock that starts close to the 32-bit wrap, so
// each wait in the tables also crosses the wrap at least once over the file.
class KeyboardOutput : public ::testing::Test {
protected:
    // 26 ms before the count returns to 0: sleeps of 10 ms reach 0xFFFFFFF0, 0xFFFFFFFA and then
    // 4, so a wait of 30 ms crosses the wrap in its third sleep.
    static constexpr uint32_t kStartMs = 0xFFFFFFFFu - 25;
    TFakeKeyClock Clock{kStartMs};
    TRecordingKeySink Sink{Clock};
    TCountingEventPump Pump;
    // Declared last because members are built in order, and this one is built from the three
    // above.
    TKeyboard Keys{&Sink, Clock, Pump};

    std::string Events() const { return Sink.Format(kStartMs); }
    // Unsigned subtraction stays right across the wrap: after 30 ms NowMs is 4, and 4 - 0xFFFFFFE6
    // is 30.
    uint32_t ElapsedMs() const { return Clock.NowMs - kStartMs; }
};

// One row of the sequence table. The keyboard's operations return different result types, so each
// row's lambda reduces its own to a bool.
struct TSequenceCase {
    const char* Name;
    std::function<bool()> Run; // the operation; true unless it reports a failure
    const char* Events;        // "time:key down/up", time in ms from the start
    uint32_t DurationMs;       // the whole time the operation waited
    // What Run must return. False does not mean that nothing was sent: the row with code 233
    // expects false and still expects X and Y.
    bool Result;
};

TEST_F(KeyboardOutput, SequencesSendTheirKeysAfterTheirWaits) {
    // Delays are counted in units of 10 ms, so TypeText("v", 2) sends V at 20. TypeText and
    // RepeatKey wait before each key, while SendModifierKeys waits once for the whole set.
    // TapEnter and TapTab take no delay and wait 50 ms.
    const TSequenceCase cases[] = {
        {"TypeText v, delay 2", [this] { return Keys.TypeText("v", 2).AllTypable; },
         "20:V down, 20:V up", 20, true},
        {"TypeText A: inside Shift", [this] { return Keys.TypeText("A", 0).AllTypable; },
         "0:Shift down, 0:A down, 0:A up, 0:Shift up", 0, true},
        {"TypeText a CR LF b: one Enter", [this] { return Keys.TypeText("a\r\nb", 0).AllTypable; },
         "0:A down, 0:A up, 0:Enter down, 0:Enter up, 0:B down, 0:B up", 0, true},
        {"TypeText a CR LF b, delay 1: the LF neither types nor waits",
         [this] { return Keys.TypeText("a\r\nb", 1).AllTypable; },
         "10:A down, 10:A up, 20:Enter down, 20:Enter up, 30:B down, 30:B up", 30, true},
        {"TypeText code 233: skipped without a wait, neighbours typed",
         [this] { return Keys.TypeText("x\xE9y", 1).AllTypable; },
         "10:X down, 10:X up, 20:Y down, 20:Y up", 20, false},
        {"TypeText a Tab b, delay 1", [this] { return Keys.TypeText("a\tb", 1).AllTypable; },
         "10:A down, 10:A up, 20:Tab down, 20:Tab up, 30:B down, 30:B up", 30, true},
        {"TypeText Backspace, delay 2", [this] { return Keys.TypeText("\b", 2).AllTypable; },
         "20:Backspace down, 20:Backspace up", 20, true},
        {"SendModifierKeys Ctrl+Shift down",
         [this] { return Keys.SendModifierKeys(5, true, 0).Ok(); }, "0:Ctrl down, 0:Shift down", 0,
         true},
        {"SendModifierKeys Ctrl+Shift up: same order",
         [this] { return Keys.SendModifierKeys(5, false, 0).Ok(); }, "0:Ctrl up, 0:Shift up", 0,
         true},
        {"SendModifierKeys all down after one wait",
         [this] { return Keys.SendModifierKeys(0xFF, true, 3).Ok(); },
         "30:Alt down, 30:Ctrl down, 30:Shift down, 30:Apps down, 30:Win down, "
         "30:CapsLock down, 30:NumLock down, 30:PrintScreen down",
         30, true},
        {"SendModifierKeys all up: not reversed",
         [this] { return Keys.SendModifierKeys(0xFF, false, 0).Ok(); },
         "0:Alt up, 0:Ctrl up, 0:Shift up, 0:Apps up, 0:Win up, 0:CapsLock up, 0:NumLock up, "
         "0:PrintScreen up",
         0, true},
        {"SendModifierKeys empty set still waits",
         [this] { return Keys.SendModifierKeys(0, true, 2).Ok(); }, "", 20, true},
        {"SendModifierKeys negative delay: no wait",
         [this] { return Keys.SendModifierKeys(mkAlt, true, -1).Ok(); }, "0:Alt down", 0, true},
        {"TapEnter", [this] { return Keys.TapEnter().Ok(); }, "50:Enter down, 50:Enter up", 50,
         true},
        {"TapTab", [this] { return Keys.TapTab().Ok(); }, "50:Tab down, 50:Tab up", 50, true},
        {"RepeatKey count 0: nothing, no wait",
         [this] { return Keys.RepeatKey('X', false, 0, 5).Ok(); }, "", 0, true},
        {"RepeatKey negative count", [this] { return Keys.RepeatKey('X', true, -3, 5).Ok(); }, "",
         0, true},
        {"RepeatKey with Shift waits before each tap",
         [this] { return Keys.RepeatKey('X', true, 3, 2).Ok(); },
         "20:Shift down, 20:X down, 20:X up, 20:Shift up, "
         "40:Shift down, 40:X down, 40:X up, 40:Shift up, "
         "60:Shift down, 60:X down, 60:X up, 60:Shift up",
         60, true},
        {"RepeatKey negative delay: no waits",
         [this] { return Keys.RepeatKey(vkOem1, false, 2, -4).Ok(); },
         "0:; down, 0:; up, 0:; down, 0:; up", 0, true},
        {"PressBackspace", [this] { return Keys.PressBackspace(2, 1).Ok(); },
         "10:Backspace down, 10:Backspace up, 20:Backspace down, 20:Backspace up", 20, true},
        {"PressEnter", [this] { return Keys.PressEnter(2, 0).Ok(); },
         "0:Enter down, 0:Enter up, 0:Enter down, 0:Enter up", 0, true},
        {"PressTab", [this] { return Keys.PressTab(1, 3).Ok(); }, "30:Tab down, 30:Tab up", 30,
         true},
        {"SendKeyEvent", [this] { return Keys.SendKeyEvent(vkReturn, true).Ok(); }, "0:Enter down",
         0, true},
        {"TapKey with Shift", [this] { return Keys.TapKey('Q', true).Ok(); },
         "0:Shift down, 0:Q down, 0:Q up, 0:Shift up", 0, true},
        // The invite run's paste and its walk back to the search box.
        {"Ctrl+V as the run sends it",
         [this] {
             // The results are kept rather than tested at once, so the later steps run even if
             // this one fails. The waits add up: 10 ms before Ctrl, 20 before V and 10 before the
             // release make 40.
             const bool down = Keys.SendModifierKeys(mkCtrl, true, 1).Ok();
             const bool typed = Keys.TypeText("v", 2).AllTypable;
             // The release comes first in the && chain. Behind down or typed it would be skipped
             // when one of them is false, and Ctrl would stay down.
             return Keys.SendModifierKeys(mkCtrl, false, 1).Ok() && down && typed;
         },
         "10:Ctrl down, 30:V down, 30:V up, 40:Ctrl up", 40, true},
        {"Shift+Tab as the run sends it",
         [this] {
             // TapTab's own 50 ms falls between the two modifier waits: Shift at 10, Tab at 60,
             // release at 70.
             const bool down = Keys.SendModifierKeys(mkShift, true, 1).Ok();
             const bool tab = Keys.TapTab().Ok();
             return Keys.SendModifierKeys(mkShift, false, 1).Ok() && down && tab;
         },
         "10:Shift down, 60:Tab down, 60:Tab up, 70:Shift up", 70, true},
    };
    for (const TSequenceCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The rows share one fixture. Without these resets a row would see the events of the rows
        // before it, and its times would not count from 0.
        Sink.Events.clear();
        Clock.NowMs = kStartMs;
        Clock.Sleeps = 0;
        Pump.Calls = 0;

        // Has to come first: the checks below read what this call left in the sink, the clock and
        // the pump.
        EXPECT_EQ(c.Run(), c.Result);
        EXPECT_EQ(Events(), c.Events);
        EXPECT_EQ(ElapsedMs(), c.DurationMs);
        // Every wait went in 10 ms sleeps, each after a turn of the event pump.
        EXPECT_EQ(Clock.Sleeps, static_cast<int>(c.DurationMs / 10));
        EXPECT_EQ(Pump.Calls, Clock.Sleeps);
    }
}

// Shows which line ends count as one Enter. Only an LF right after a CR is swallowed, so "\n\r"
// gives two, and "\r\r\n" also gives two: one for each CR.
TEST_F(KeyboardOutput, TypeTextControlCharactersAndUntypableCodes) {
    const struct {
        // A std::string, not a char pointer, so that the row with a NUL inside keeps all three of
        // its characters.
        std::string Text;
        const char* Events;
        bool Result;
    } cases[] = {
        {"", "", true},
        {"\n", "0:Enter down, 0:Enter up", true},
        {"\r", "0:Enter down, 0:Enter up", true},
        {"\n\n", "0:Enter down, 0:Enter up, 0:Enter down, 0:Enter up", true},
        {"\n\r", "0:Enter down, 0:Enter up, 0:Enter down, 0:Enter up", true},
        {"\r\r\n", "0:Enter down, 0:Enter up, 0:Enter down, 0:Enter up", true},
        {"\r\n\r\n", "0:Enter down, 0:Enter up, 0:Enter down, 0:Enter up", true},
        {"\t", "0:Tab down, 0:Tab up", true},
        {" ~", "0:Space down, 0:Space up, 0:Shift down, 0:` down, 0:` up, 0:Shift up", true},
        {"\x7f", "", false},
        {"\x1b"
         "a",
         "0:A down, 0:A up", false},
        {std::string("a\0b", 3), "0:A down, 0:A up, 0:B down, 0:B up", false},
        // UTF-8 "é": two bytes above 127, neither typed.
        {"\xC3\xA9", "", false},
        {"\xFF", "", false},
    };
    for (const auto& c : cases) {
        // PrintToString escapes control characters, which keeps a failure message readable.
        SCOPED_TRACE(testing::PrintToString(c.Text));
        // Clearing the events is enough here: with a delay of 0 the clock never leaves its start.
        Sink.Events.clear();
        EXPECT_EQ(Keys.TypeText(c.Text, 0).AllTypable, c.Result);
        EXPECT_EQ(Events(), c.Events);
    }
}

// A key the system does not take stops the operation before its next press;
// the keys it pressed still come up, and the first failure is its result.
TEST_F(KeyboardOutput, AFailedKeyStopsFurtherPressesButNotReleases) {
    const struct {
        const char* Name;
        uint16_t FailingKey;
        // Together with FailingKey this picks one direction of one key, so a row can refuse the
        // press and accept the release, or the reverse.
        bool FailingDown;
        std::function<TKeyResult()> Run;
        // The refused event itself is not listed. When Q's press fails, its release is missing
        // too, since Q never went down.
        const char* Events; // what went out
    } cases[] = {
        {"a capital's key: Shift still comes up", 'Q', true,
         [this] { return Keys.TapKey('Q', true); }, "0:Shift down, 0:Shift up"},
        {"Shift itself: nothing else is pressed", vkShift, true,
         [this] { return Keys.TapKey('Q', true); }, ""},
        {"a key's release: Shift still comes up", 'Q', false,
         [this] { return Keys.TapKey('Q', true); }, "0:Shift down, 0:Q down, 0:Shift up"},
        {"text: no later character", 'B', true, [this] { return Keys.TypeText("abc", 0).Keys; },
         "0:A down, 0:A up"},
        {"repeated taps: no later tap", vkTab, false, [this] { return Keys.PressTab(3, 0); },
         "0:Tab down"},
        {"pressing modifiers: none after the failed one", vkControl, true,
         [this] { return Keys.SendModifierKeys(mkCtrl | mkShift, true, 0); }, ""},
        {"releasing modifiers: every one still comes up", vkControl, false,
         [this] { return Keys.SendModifierKeys(mkAlt | mkCtrl | mkShift, false, 0); },
         "0:Alt up, 0:Shift up"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Sink.Events.clear();
        Clock.NowMs = kStartMs;
        // Installed anew for each row before Run, because it refers to that row's key and
        // direction.
        Sink.FailScript = [&c](uint16_t virtualKey, bool down) {
            return virtualKey == c.FailingKey && down == c.FailingDown ? "input blocked" : "";
        };
        // Run once and keep the result: a second call would send the keys again and change
        // Events().
        const TKeyResult result = c.Run();
        EXPECT_FALSE(result.Ok());
        EXPECT_EQ(result.Reason(), "input blocked");
        EXPECT_EQ(Events(), c.Events);
    }
}

TEST_F(KeyboardOutput, RepeatKeyHonoursCountsAbove127) {
    EXPECT_TRUE(Keys.RepeatKey(vkTab, false, 300, 0));
    // Each tap is a press and a release, so 300 taps give 600 events. A count cut to 8 bits would
    // be 44 and give only 88.
    EXPECT_EQ(Sink.Events.size(), 600u);
}

TEST(KeyTable, PunctuationFollowsTheUnitedStatesLayout) {
    // The keyboard's rows as printed on its keys: each key's plain sign and
    // its sign with Shift, key by key.
    const struct {
        const char* Plain;
        const char* Shifted;
        // Position i in Plain, Shifted and Keys is the same physical key, so all three need the
        // same length and order. The loop below runs over Keys and indexes both strings with it.
        std::vector<uint16_t> Keys;
    } rows[] = {
        {"`1234567890-=",
         "~!@#$%^&*()_+",
         {vkOem3, '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', vkOemMinus, vkOemPlus}},
        {"[]\\", "{}|", {vkOem4, vkOem6, vkOem5}},
        {";'", ":\"", {vkOem1, vkOem7}},
        {",./", "<>?", {vkOemComma, vkOemPeriod, vkOem2}},
    };
    // The codes themselves are Windows' (tests/macro/virtualkeys_win_test.cpp).
    size_t signs = 0;
    for (const auto& row : rows) {
        for (size_t i = 0; i < row.Keys.size(); ++i) {
            for (const bool shift : {false, true}) {
                const char sign = (shift ? row.Shifted : row.Plain)[i];
                // Skipped before the count, so the ten plain digits are not part of signs; their
                // shifted signs are.
                if (!shift && sign >= '0' && sign <= '9')
                    continue; // digits are checked below
                SCOPED_TRACE(std::string(1, sign));
                ++signs;
                // Plain char may be signed, so the cast makes sure that Find gets a code from 0 to
                // 255.
                const TKeyTableEntry* entry = KeyTable.Find(static_cast<unsigned char>(sign));
                ASSERT_NE(entry, nullptr);
                EXPECT_EQ(entry->VirtualKey, row.Keys[i]);
                EXPECT_EQ(entry->Shift, shift);
            }
        }
    }
    // The rows hold 13 + 3 + 2 + 3 = 21 keys. Two signs each make 42, less the ten digits leaves
    // 32, which shows that no sign was left out of the rows.
    EXPECT_EQ(signs, 32u) << "every printable sign that is no letter, digit or space";
}

TEST(KeyTable, LettersDigitsAndSpace) {
    // Both cases of a letter share the capital's code and differ only in Shift: 'A' and 'a' are
    // both 65. The rows take the first and last of each range and one from within.
    const struct {
        char Character;
        uint16_t VirtualKey;
        bool Shift;
    } rows[] = {
        {' ', 32, false}, {'0', 48, false}, {'5', 53, false}, {'9', 57, false}, {'A', 65, true},
        {'M', 77, true},  {'Z', 90, true},  {'a', 65, false}, {'v', 86, false}, {'z', 90, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(1, row.Character));
        const TKeyTableEntry* entry = KeyTable.Find(static_cast<unsigned char>(row.Character));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->VirtualKey, row.VirtualKey);
        EXPECT_EQ(entry->Shift, row.Shift);
    }
}

TEST(KeyTable, CoversExactlyThePrintableCharacters) {
    // An int, because an unsigned char is always below 256 and the loop would not end.
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        const TKeyTableEntry* entry = KeyTable.Find(static_cast<unsigned char>(code));
        if (code >= 32 && code <= 126) {
            ASSERT_NE(entry, nullptr);
            EXPECT_NE(entry->VirtualKey, 0); // no row left unfilled
        } else {
            EXPECT_EQ(entry, nullptr);
        }
    }
}

TEST_F(KeyboardOutput, KeyDelayPumpsEventsBeforeEachTenMillisecondSleep) {
    std::vector<uint32_t> pumpedAtMs;
    Pump.OnProcess = [&] { pumpedAtMs.push_back(Clock.NowMs - kStartMs); };

    Keys.KeyDelay(5);

    // The first turn comes at 0 and none at 50. Pumping after each sleep would give 10 to 50
    // instead.
    EXPECT_EQ(pumpedAtMs, (std::vector<uint32_t>{0, 10, 20, 30, 40}));
    EXPECT_EQ(Clock.Sleeps, 5);
    EXPECT_EQ(ElapsedMs(), 50u);
}

TEST_F(KeyboardOutput, KeyDelayOfZeroOrLessNeitherSleepsNorPumps) {
    // INT32_MIN is here because multiplying it by 10 does not fit in 32 bits. The counters are not
    // reset between values, as they must stay 0 throughout.
    for (int32_t units : {0, -1, INT32_MIN}) {
        Keys.KeyDelay(units);
        EXPECT_EQ(Clock.Sleeps, 0);
        EXPECT_EQ(Pump.Calls, 0);
    }
}

// With 30 ms to wait, 0xFFFFFFF6 lands exactly on 0 after one sleep, 0xFFFFFFFF wraps within the
// first, and 0xFFFFFFE0 stops at 0xFFFFFFFE, just short of the wrap. 0x7FFFFFFB passes the sign
// bit in its first sleep.
TEST_F(KeyboardOutput, KeyDelayLastsTheRequestedTimeWhereverTheTickCountStands) {
    // Right before and across the 32-bit wrap, and across the sign bit that
    // signed arithmetic would trip over.
    for (uint32_t startMs : {0u, 0xFFFFFFF6u, 0xFFFFFFFFu, 0xFFFFFFE0u, 0x7FFFFFFBu}) {
        SCOPED_TRACE(startMs);
        Clock.NowMs = startMs;
        Clock.Sleeps = 0;
        Keys.KeyDelay(3);
        EXPECT_EQ(Clock.Sleeps, 3);
        EXPECT_EQ(static_cast<uint32_t>(Clock.NowMs - startMs), 30u);
    }
}

TEST_F(KeyboardOutput, KeyDelayCountsTimeNotSleeps) {
    // Sleeps that return late: 17 ms each, so three reach 50 ms.
    Clock.OvershootMs = 7;
    Keys.KeyDelay(5);
    // The elapsed time goes 17, 34, 51. Counting sleeps at 10 ms each would take five.
    EXPECT_EQ(Clock.Sleeps, 3);

    // Time spent in event handlers counts as well.
    Clock.OvershootMs = 0;
    Clock.Sleeps = 0;
    Pump.OnProcess = [&] { Clock.NowMs += 25; };
    Keys.KeyDelay(5);
    // Each round adds 25 ms in the handler and 10 in the sleep: 35 is short of 50, 70 is enough.
    EXPECT_EQ(Clock.Sleeps, 2);
}

TEST_F(KeyboardOutput, KeyDelayLongerThanTheTickCountRange) {
    // 2^31 - 1 units is about 248 days, beyond the 49.7 days of a 32-bit tick
    // count. Sleeps of 2^30 ms let the test walk that in 20 steps.
    Clock.OvershootMs = (1u << 30) - 10;
    Clock.OnSleep = [&] {
        // Turns an endless wait into a failed test rather than a hung one; the limit is far above
        // the 20 sleeps expected.
        if (Clock.Sleeps > 1000)
            throw std::runtime_error("KeyDelay does not end");
    };
    // Twenty sleeps of 2^30 ms are exactly five turns of the 32-bit count, so the clock ends where
    // it began. One subtraction of start from end would give 0, so the wait has to add up time as
    // it goes.
    EXPECT_NO_THROW(Keys.KeyDelay(INT32_MAX));
    // 20 x 2^30 ms is the first multiple at or above 21474836470 ms.
    EXPECT_EQ(Clock.Sleeps, 20);
}

// Runs without the fixture, on the system clock. AllTypable speaks of the text alone, so it is
// true even though no key was delivered.
TEST(KeyboardOutputDefaults, ANullSinkDropsKeysAndTheNoPumpDoesNothing) {
    TKeyboard keys(nullptr, SystemKeyClock(), NoEventPump());
    EXPECT_EQ(keys.Sink(), nullptr);
    // Keys with nowhere to go are dropped, not a crash.
    EXPECT_TRUE(keys.TypeText("ok\r\n", 0).AllTypable);
    // A real wait of about 10 ms, which also runs the pump that does nothing.
    keys.KeyDelay(1);
}

} // namespace
