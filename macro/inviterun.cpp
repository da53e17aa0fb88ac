#include "macro/inviterun.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <set>

#include "core/names.h"
#include "core/sentlog.h"
#include "core/sounds.h"
#include "macro/keyboardoutput.h"

const char* const NoNamesMessage =
    "Please supply one or more avatar names seperated by commas. See step #4.";
const char* const NoProgramMessage =
    "No program has the keyboard: open the viewer's Person Chooser, click into its search box, "
    "then press Start Macro.";

namespace {

constexpr uint32_t WaitStepMs = 100;
// The wait after the minimize, for the user's hand to leave the mouse.
constexpr uint32_t FirstWaitMs = 2000;
// A window manager answers a minimize within moments: a window that is not
// iconic by then stays on screen, and the keyboard with it.
constexpr uint32_t IconicGraceMs = 1000;

// The key delays of one name, in 10 ms units, as InviteOne sends them; a
// tap (TapEnter, TapTab) waits 5 units before its key.
constexpr int16_t ModifierUnits = 1;
constexpr int16_t PasteKeyUnits = 2;
constexpr uint64_t TapMs = 50;
constexpr uint64_t UnitMs = 10;
// The wait after a pick, before walking back.
constexpr int PickWaitSeconds = 1;

// How long WaitUntil(ms) takes when nothing cuts it short: whole steps, and
// one tick more (its targets are a tick late, so it is never short).
uint64_t FullWaitMs(uint64_t ms) {
    const uint64_t steps = ms / WaitStepMs;
    return steps == 0 ? 0 : steps * WaitStepMs + 1;
}

std::string Count(size_t n, const std::string& noun) {
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

// "Shift key", "Shift and Ctrl keys", "Shift, Ctrl and Alt keys".
std::string KeysText(const std::vector<std::string>& names) {
    std::string text;
    for (size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return text + (names.size() == 1 ? " key" : " keys");
}

// Stands between the keystroke module and the real sink for one run. A key
// press goes out only while no cancel is pending and the focus is still on
// the run's window; once one is held back, every later press is too. A key
// the system did not take stops the run the same way, with its reason kept.
// A release still goes out for a key that was pressed, so no key stays down.
class TGuardedSink : public IKeySink {
public:
    TGuardedSink(IKeySink* inner, IInviteHost& host) : Inner(inner), Host(host) {}

    TKeyResult SendKey(uint16_t virtualKey, bool down) override {
        if (!down) {
            if (Held.erase(virtualKey) == 0)
                return TKeyResult::Sent();
            return Noted(Inner->SendKey(virtualKey, false));
        }
        if (!Stopped && Host.CancelPending())
            Stopped = true;
        if (!Stopped && Inner->FocusedWindow() != Target) {
            Stopped = true;
            FocusLost = true;
        }
        if (Stopped)
            return TKeyResult::Failed("typing has stopped");
        TKeyResult result = Noted(Inner->SendKey(virtualKey, true));
        if (result)
            Held.insert(virtualKey);
        return result;
    }
    TWindowId FocusedWindow() override { return Inner ? Inner->FocusedWindow() : 0; }
    bool CanSendKey(uint16_t virtualKey) override { return Inner && Inner->CanSendKey(virtualKey); }
    std::optional<std::string> TypingRefusal(TWindowId target) override {
        return Inner ? Inner->TypingRefusal(target) : std::nullopt;
    }
    std::vector<std::string> HeldModifiers() override {
        return Inner ? Inner->HeldModifiers() : std::vector<std::string>();
    }
    std::vector<std::string> ReleaseStrayModifiers() override {
        return Inner ? Inner->ReleaseStrayModifiers() : std::vector<std::string>();
    }
    TWindowKind KindOf(TWindowId window) override {
        return Inner ? Inner->KindOf(window) : TWindowKind::Application;
    }

    TWindowId Target = 0;
    bool Stopped = false;
    bool FocusLost = false;
    // Why the system did not take a key, when that is what stopped the run.
    std::optional<std::string> KeyFailure;

private:
    TKeyResult Noted(TKeyResult result) {
        if (!result && !Stopped) {
            Stopped = true;
            KeyFailure = result.Reason();
        }
        return result;
    }

    IKeySink* Inner;
    IInviteHost& Host;
    std::set<uint16_t> Held;
};

class TRun {
public:
    TRun(const TInviteOptions& options, IInviteHost& host, TSentLog* log, TGuardedSink& guard,
         TKeyboard& keys, TInviteProgress& progress)
        : Options(options), Host(host), Log(log), Guard(guard), Keys(keys), Progress(progress) {}

    // Before each key group: a key that did not go out, a cancel, or a focus
    // that left the run's window. Completed means go on.
    TInviteEnd Check() {
        if (Guard.KeyFailure)
            return TInviteEnd::KeyFailed;
        if (Host.CheckCancel() || (Guard.Stopped && !Guard.FocusLost))
            return TInviteEnd::Cancelled;
        if (Guard.FocusLost || Guard.FocusedWindow() != Guard.Target)
            return TInviteEnd::FocusMoved;
        return TInviteEnd::Completed;
    }

    // One name through the Person Chooser. It counts as handled, and is
    // logged, as soon as its pick keys have gone out: the avatar is picked in
    // the viewer then, whatever happens to the walk back. A key that fails
    // stops the run at once: the name is not logged, since the viewer may
    // not have picked it.
    TInviteEnd InviteOne(const std::string& name, size_t index) {
        // The log keeps the name as given; the chooser gets what it matches.
        Host.PutOnClipboard(Options.TypeUserNames && !Options.OldViewer ? UserNameForm(name)
                                                                        : name);

        TInviteEnd end = Check();
        if (end != TInviteEnd::Completed)
            return end;
        TKeyResult keys = Keys.SendModifierKeys(mkCtrl, true, ModifierUnits);
        if (keys)
            keys = Keys.TypeText("v", PasteKeyUnits).Keys;
        // Ctrl comes up whatever became of the V.
        const TKeyResult ctrlUp = Keys.SendModifierKeys(mkCtrl, false, ModifierUnits);
        if (!keys || !ctrlUp)
            return Check();

        if ((end = Check()) != TInviteEnd::Completed)
            return end;
        if (!Keys.TapEnter())
            return Check();
        Host.WaitSeconds(Options.SearchDelay);

        if ((end = Check()) != TInviteEnd::Completed)
            return end;
        TKeyResult pick = Options.OldViewer ? TKeyResult::Sent() : Keys.TapTab();
        if (pick)
            pick = Keys.TapEnter();
        if (!pick) // the pick did not go out whole
            return Check();
        Progress.ItemsDone = index + 1;
        if (Log) {
            try {
                Log->AppendSentLog(name);
            } catch (const std::exception& e) {
                // Typed but not recorded: the caller keeps it for the user.
                Progress.Unlogged.push_back(name);
                Progress.LogError = e.what();
                return TInviteEnd::LogFailed;
            }
        }
        ++Progress.NamesHandled;
        Progress.Handled.push_back(name);
        Host.WaitSeconds(PickWaitSeconds);

        // Back to the search box: three steps, two in old viewers.
        const int steps = Options.OldViewer ? 2 : 3;
        for (int i = 0; i < steps; ++i) {
            if ((end = Check()) != TInviteEnd::Completed)
                return end;
            keys = Keys.SendModifierKeys(mkShift, true, ModifierUnits);
            if (keys)
                keys = Keys.TapTab();
            const TKeyResult shiftUp = Keys.SendModifierKeys(mkShift, false, ModifierUnits);
            if (!keys || !shiftUp)
                return Check();
        }
        return TInviteEnd::Completed;
    }

    // Waits for the user to click into the viewer: the focus on a window
    // other than ours, then the usual two seconds with it elsewhere. The
    // window that got it is the target. Any other end types nothing; the
    // user is told why unless they cancelled.
    TInviteEnd Handover(bool minimized) {
        const TWindowId own = Host.OwnWindow();
        const std::string why = minimized ? "Quillane still has the keyboard. "
                                          : "This desktop does not minimize Quillane. ";
        const auto waiting = [&why](int secondsLeft) {
            return why +
                   "Click into the search box of the viewer's Person Chooser: typing starts 2 "
                   "seconds after that. Waiting " +
                   Count(static_cast<size_t>(secondsLeft), "more second") + ".";
        };
        TWindowId focus = 0;
        Host.RunStanding({TRunPhase::Handover, 0, Progress.NamesTotal,
                          FullWaitMs(FirstWaitMs) + NamesLeftMs(0)});
        const bool handed = CountDown(HandoverSeconds, waiting, [&] {
            focus = Guard.FocusedWindow();
            return IsProgramWindow(focus);
        });
        if (Host.CancelPending())
            return Stop("");
        if (!handed)
            return Stop("Nothing was typed: nobody clicked into the viewer within " +
                        Count(HandoverSeconds, "second") +
                        ".\n\nPress \"Start Macro\" again, then click into the search box of "
                        "the viewer's Person Chooser.");

        Host.ShowRunStatus("The viewer has the keyboard: typing starts in 2 seconds. Click into "
                           "Quillane to stop.");
        bool back = false;
        WaitUntil(FirstWaitMs, Keys.Clock(), Keys.Pump(), [&](uint64_t) {
            back = Guard.FocusedWindow() == own;
            return back || Host.CancelPending();
        });
        if (Host.CancelPending())
            return Stop("");
        if (back)
            return Stop("Nothing was typed: the keyboard focus came back to Quillane before "
                        "typing started.");
        Host.ShowRunStatus("");
        // A window that took the focus from it since then stops the run at
        // its first key.
        Guard.Target = focus;
        return TInviteEnd::Completed;
    }

    // Before the first key: a modifier left down by a dead run is released;
    // one a person holds is waited for, and if it stays down nothing is
    // typed (Ctrl+V would arrive as Ctrl+Shift+V, the pick as Shift+Enter).
    TInviteEnd CleanKeys() {
        Guard.ReleaseStrayModifiers();
        std::vector<std::string> held = Guard.HeldModifiers();
        if (held.empty())
            return TInviteEnd::Completed;
        const auto waiting = [&held](int secondsLeft) {
            return "Release the " + KeysText(held) +
                   ": typing starts as soon as no Shift, Ctrl, Alt or Windows key is held. "
                   "Waiting " +
                   Count(static_cast<size_t>(secondsLeft), "more second") + ".";
        };
        CountDown(ModifierWaitSeconds, waiting, [&] {
            const std::vector<std::string> now = Guard.HeldModifiers();
            if (now.empty())
                return true;
            held = now;
            return false;
        });
        if (Host.CancelPending())
            return Stop("");
        if (!Guard.HeldModifiers().empty()) {
            Host.ShowRunStatus("");
            Host.RunEnded(TInviteEnd::NotStarted, Progress);
            Host.RestoreApplication();
            const bool one = held.size() == 1;
            Host.ShowInformation("Nothing was typed: the " + KeysText(held) +
                                 (one ? " was" : " were") + " held down for " +
                                 Count(ModifierWaitSeconds, "second") + ". With " +
                                 (one ? "it" : "them") +
                                 " down, the viewer would get other keys than Ctrl+V, Enter and "
                                 "Tab.\n\nRelease " +
                                 (one ? "it" : "them") +
                                 " and press \"Start Macro\" again. If no key is held, press " +
                                 (one ? "it" : "each") + " once and let go.");
            if (Options.AutoClose)
                Host.CloseMainWindow();
            return TInviteEnd::NotStarted;
        }
        Host.ShowRunStatus("");
        return TInviteEnd::Completed;
    }

    // The window the keys are meant for: the one the user handed the
    // keyboard to, or else the one with the focus when the first key is
    // about to go out. Empty when keys may go to it; otherwise why not.
    std::string TakeTarget() {
        if (Guard.Target == 0)
            Guard.Target = Guard.FocusedWindow();
        // Keys into the desktop would open its icons, and every name would
        // be logged as invited.
        if (!IsProgramWindow(Guard.Target))
            return NoProgramMessage;
        // Keys the system would drop without a word must not be typed at all.
        if (const std::optional<std::string> refusal = Guard.TypingRefusal(Guard.Target))
            return *refusal;
        return std::string();
    }

private:
    // An ordinary program's window: not none, not the desktop's or a
    // panel's, not one of Quillane's.
    bool IsProgramWindow(TWindowId window) {
        return window != 0 && window != Host.OwnWindow() &&
               Guard.KindOf(window) == TWindowKind::Application;
    }

    // Waits up to `seconds` for `done`, with `waiting(seconds left)` as the
    // run status, shown again whenever the whole seconds left change. True
    // when `done` or a cancel cut it short.
    bool CountDown(int seconds, const std::function<std::string(int)>& waiting,
                   const std::function<bool()>& done) {
        int shownLeft = seconds;
        Host.ShowRunStatus(waiting(shownLeft));
        return WaitUntil(static_cast<uint32_t>(seconds) * 1000, Keys.Clock(), Keys.Pump(),
                         [&](uint64_t ms) {
                             if (Host.CancelPending() || done())
                                 return true;
                             const int left = seconds - static_cast<int>(ms / 1000);
                             if (left > 0 && left != shownLeft)
                                 Host.ShowRunStatus(waiting(shownLeft = left));
                             return false;
                         });
    }

    // A handover that ended without typing: the notice goes, the message
    // (if any) comes up over the window.
    TInviteEnd Stop(const std::string& message) {
        Host.ShowRunStatus("");
        if (!message.empty()) {
            Host.RunEnded(TInviteEnd::NotStarted, Progress);
            Host.RestoreApplication();
            Host.ShowInformation(message);
            // Nobody may be there to close it: an unattended run ends.
            if (Options.AutoClose)
                Host.CloseMainWindow();
        }
        return TInviteEnd::Cancelled;
    }

    const TInviteOptions& Options;
    IInviteHost& Host;
    TSentLog* Log;
    TGuardedSink& Guard;
    TKeyboard& Keys; // types through Guard
    TInviteProgress& Progress;

public:
    std::string KeyFailure() const { return Guard.KeyFailure.value_or(std::string()); }

    // What the names not begun yet will take, `namesBegun` of them begun.
    uint64_t NamesLeftMs(int namesBegun) const {
        return static_cast<uint64_t>(Progress.NamesTotal - namesBegun) * NameDurationMs(Options);
    }
};

// Empty when no item was left out for a character no name holds.
std::string LeftOutText(size_t leftOut) {
    if (leftOut == 0)
        return {};
    const char* const which = " no avatar name holds (a control character such as a tab or a "
                              "line break, or one of [ ] : @ / ,).";
    return leftOut == 1 ? std::string("1 item was left out: it holds a character") + which
                        : Count(leftOut, "item") + " were left out: they hold characters" + which;
}

std::string LeftoverText(size_t left, const TInviteOptions& options) {
    if (left == 0)
        return "No item is left to type.";
    std::string text = Count(left, "item") + (left == 1 ? " was" : " were") + " not typed";
    if (!options.LeftoverStaysInList)
        return text + ".";
    return text + (left == 1 ? "; it is now in the names box: press \"Start Macro\" to type it."
                             : "; they are now in the names box: press \"Start Macro\" to type "
                               "them.");
}

// The first part of the message after a run that a failure stopped: what
// happened, and what the log holds now.
std::string StoppedText(TInviteEnd end, const std::string& keyFailure,
                        const TInviteProgress& progress, bool logging, bool inNamesBox) {
    const size_t handled = static_cast<size_t>(progress.NamesHandled);
    std::string text;
    if (end == TInviteEnd::KeyFailed) {
        text = "Typing stopped: a key could not be sent to the viewer (" + keyFailure +
               "). The name being typed then was not logged.\n\n";
    } else {
        text = "Typing stopped: a name could not be written to the names log.\n" +
               progress.LogError + "\n\n";
        text += progress.Unlogged.size() == 1 ? "This name was typed but is missing from the log:"
                                              : "These names were typed but are missing from "
                                                "the log:";
        for (const std::string& name : progress.Unlogged)
            text += "\n    " + name;
        text += inNamesBox ? "\nIt is now at the top of the names box. Once the log can be "
                             "written again, import it on the Import Names page, so a later "
                             "load does not offer it again.\n\n"
                           : "\nCopy it from here so it is not lost.\n\n";
    }
    text += Count(handled, "name") + (handled == 1 ? " was" : " were") +
            (logging ? " typed and logged. " : " typed. ");
    return text;
}

} // namespace

TInviteEnd RunInvite(const std::vector<std::string>& items, const TInviteOptions& options,
                     IInviteHost& host, TKeyboard& keyboard, TSentLog* log,
                     TInviteProgress& progress) {
    progress = TInviteProgress();
    // The run's keys pass the guard; the caller's keyboard stays as it was.
    TGuardedSink guard(keyboard.Sink(), host);
    TKeyboard guarded(&guard, keyboard.Clock(), keyboard.Pump());
    TRun run(options, host, log, guard, guarded, progress);

    const size_t count = std::min(items.size(), static_cast<size_t>(MaxNamesPerRun));
    progress.NamesTotal = static_cast<int>(
        std::count_if(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(count),
                      [](const std::string& item) { return IsAvatarName(Trim(item)); }));

    host.MinimizeApplication();
    host.RunStanding({TRunPhase::Starting, 0, progress.NamesTotal,
                      FullWaitMs(FirstWaitMs) + run.NamesLeftMs(0)});
    // Cut short once it is plain that the window manager ignored the minimize.
    bool minimized = false;
    WaitUntil(FirstWaitMs, keyboard.Clock(), keyboard.Pump(), [&](uint64_t ms) {
        minimized = minimized || host.ApplicationIconic();
        return host.CancelPending() || (!minimized && ms >= IconicGraceMs);
    });

    bool namesTyped = false;
    int namesBegun = 0;
    TInviteEnd end = TInviteEnd::Completed;
    for (size_t i = 0; i < count && end == TInviteEnd::Completed; ++i) {
        if (host.CheckCancel())
            return TInviteEnd::Cancelled;
        const std::string name = Trim(items[i]);
        if (!IsAvatarName(name)) {
            progress.ItemsLeftOut += HasNonNameCharacter(name);
            progress.ItemsDone = i + 1;
            continue;
        }
        if (!namesTyped) {
            namesTyped = true;
            // The keyboard stayed with us: the user hands it over by clicking.
            if (!minimized || guard.FocusedWindow() == host.OwnWindow()) {
                end = run.Handover(minimized);
                if (end != TInviteEnd::Completed)
                    return end;
            }
            if ((end = run.CleanKeys()) != TInviteEnd::Completed)
                return end;
            const std::string refusal = run.TakeTarget();
            if (!refusal.empty()) {
                host.RunEnded(TInviteEnd::NotStarted, progress);
                host.RestoreApplication();
                host.ShowInformation(refusal);
                // Nothing typed: the caller keeps every item and reports them.
                if (options.AutoClose)
                    host.CloseMainWindow();
                return TInviteEnd::NotStarted;
            }
        }
        host.RunStanding({TRunPhase::Typing, progress.NamesHandled, progress.NamesTotal,
                          run.NamesLeftMs(namesBegun++)});
        end = run.InviteOne(name, i);
    }
    if (end == TInviteEnd::Completed)
        host.RunStanding({TRunPhase::Typing, progress.NamesHandled, progress.NamesTotal, 0});
    if (end != TInviteEnd::Cancelled)
        host.RunEnded(end, progress);

    const size_t left = items.size() - progress.ItemsDone;
    if (end == TInviteEnd::KeyFailed || end == TInviteEnd::LogFailed) {
        host.RestoreApplication();
        host.ShowInformation(StoppedText(end, run.KeyFailure(), progress, log != nullptr,
                                         options.LeftoverStaysInList) +
                             LeftoverText(left, options));
        if (options.AutoClose)
            host.CloseMainWindow();
        return end;
    }
    if (end == TInviteEnd::FocusMoved) {
        host.RestoreApplication();
        host.ShowInformation("Typing stopped: another window took the keyboard focus.\n\n" +
                             Count(static_cast<size_t>(progress.NamesHandled), "name") +
                             (progress.NamesHandled == 1 ? " was" : " were") +
                             " typed and picked. " + LeftoverText(left, options) +
                             (progress.ItemsLeftOut ? "\n\n" : "") +
                             LeftOutText(progress.ItemsLeftOut));
        if (options.AutoClose)
            host.CloseMainWindow();
        return end;
    }
    if (end != TInviteEnd::Completed)
        return end;

    if (options.PlaySound)
        host.PlaySoundResource(GetSoundResourceName(options.SoundName, "alert_long"));
    if (options.AutoClose) {
        host.CloseMainWindow();
        return end;
    }
    std::string message = namesTyped ? "" : NoNamesMessage;
    if (left > 0) {
        if (!message.empty())
            message += "\n\n";
        message += "A run types at most " + std::to_string(MaxNamesPerRun) + " items. " +
                   LeftoverText(left, options);
    }
    if (progress.ItemsLeftOut > 0)
        message += (message.empty() ? "" : "\n\n") + LeftOutText(progress.ItemsLeftOut);
    if (!message.empty()) {
        host.RestoreApplication();
        host.ShowInformation(message);
    }
    return end;
}

uint64_t NameDurationMs(const TInviteOptions& options) {
    const uint64_t modifierMs = ModifierUnits * UnitMs;
    const uint64_t pasteMs = modifierMs + PasteKeyUnits * UnitMs + modifierMs + TapMs;
    const uint64_t pickMs = options.OldViewer ? TapMs : 2 * TapMs;
    const uint64_t stepBackMs = modifierMs + TapMs + modifierMs;
    const int stepsBack = options.OldViewer ? 2 : 3;
    return pasteMs + FullWaitMs(static_cast<uint64_t>(std::max(options.SearchDelay, 0)) * 1000) +
           pickMs + FullWaitMs(PickWaitSeconds * 1000) + stepsBack * stepBackMs;
}

std::optional<std::string> MissingKeysMessage(IKeySink* sink) {
    static const struct {
        uint16_t VirtualKey;
        const char* Name;
    } keys[] = {
        {vkControl, "Ctrl"}, {'V', "V"}, {vkReturn, "Enter"}, {vkTab, "Tab"}, {vkShift, "Shift"}};
    for (const auto& key : keys)
        if (!sink || !sink->CanSendKey(key.VirtualKey))
            return std::string("Nothing was typed: the keyboard layout in use cannot produce the "
                               "key ") +
                   key.Name + ", which the run needs. Switch to another layout and try again.";
    return std::nullopt;
}

void WaitSecondsWith(int seconds, IKeyClock& clock, IEventPump& pump, const bool& cancelRequested) {
    if (seconds <= 0)
        return;
    WaitUntil(static_cast<uint32_t>(seconds) * 1000, clock, pump,
              [&cancelRequested](uint64_t) { return cancelRequested; });
}

bool WaitUntil(uint32_t ms, IKeyClock& clock, IEventPump& pump,
               const std::function<bool(uint64_t)>& done) {
    // The start tick may have begun up to a millisecond before the real
    // start, so every target is one tick later: the wait is never shorter
    // than asked.
    TElapsedTime elapsed(clock);
    const uint64_t steps = ms / WaitStepMs;
    for (uint64_t step = 1; step <= steps; ++step) {
        const uint64_t targetMs = step * WaitStepMs + 1;
        const uint64_t elapsedMs = elapsed.Ms();
        if (elapsedMs < targetMs)
            clock.SleepMs(static_cast<uint32_t>(targetMs - elapsedMs));
        pump.ProcessPendingEvents();
        if (done(step * WaitStepMs))
            return true;
    }
    return false;
}
