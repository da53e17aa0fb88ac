#include "macro/inviterun.h"

#include <algorithm>
#include <cstdint>
#include <set>

#include "core/names.h"
#include "core/sentlog.h"
#include "core/sounds.h"
#include "macro/keyboardoutput.h"

const char* const NoNamesMessage =
    "Please supply one or more avatar names seperated by commas. See step #4.";

namespace {

constexpr uint32_t WaitStepMs = 100;
// The wait after the minimize, for the user's hand to leave the mouse.
constexpr uint32_t FirstWaitMs = 2000;
// A window manager answers a minimize within moments: a window that is not
// iconic by then stays on screen, and the keyboard with it.
constexpr uint32_t IconicGraceMs = 1000;

std::string Count(size_t n, const std::string& noun) {
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

const char* const AimHint =
    "Click into the search box of the viewer's Person Chooser just before you press "
    "\"Start Macro\", so that the viewer gets the keyboard focus when Quillane is minimized.";

// Stands between the keystroke module and the real sink for one run. A key
// press goes out only while no cancel is pending and the focus is still on
// the run's window; once one is held back, every later press is too. A
// release still goes out for a key that was pressed, so no key stays down.
class TGuardedSink : public IKeySink {
public:
    TGuardedSink(IKeySink* inner, IInviteHost& host) : Inner(inner), Host(host) {}

    void SendKey(uint16_t virtualKey, bool down) override {
        if (!down) {
            if (Held.erase(virtualKey) > 0)
                Inner->SendKey(virtualKey, false);
            return;
        }
        if (!Stopped && Host.CancelPending())
            Stopped = true;
        if (!Stopped && Inner->FocusedWindow() != Target) {
            Stopped = true;
            FocusLost = true;
        }
        if (Stopped)
            return;
        Held.insert(virtualKey);
        Inner->SendKey(virtualKey, true);
    }
    TWindowId FocusedWindow() override { return Inner ? Inner->FocusedWindow() : 0; }
    bool CanSendKey(uint16_t virtualKey) override { return Inner && Inner->CanSendKey(virtualKey); }

    TWindowId Target = 0;
    bool Stopped = false;
    bool FocusLost = false;

private:
    IKeySink* Inner;
    IInviteHost& Host;
    std::set<uint16_t> Held;
};

class TRun {
public:
    TRun(const TInviteOptions& options, IInviteHost& host, TSentLog* log, TGuardedSink& guard,
         TKeyboard& keys, TInviteProgress& progress)
        : Options(options), Host(host), Log(log), Guard(guard), Keys(keys), Progress(progress) {}

    // Before each key group: a cancel, or a focus that left the run's window.
    // Completed means go on.
    TInviteEnd Check() {
        if (Host.CheckCancel() || (Guard.Stopped && !Guard.FocusLost))
            return TInviteEnd::Cancelled;
        if (Guard.FocusLost || Guard.FocusedWindow() != Guard.Target)
            return TInviteEnd::FocusMoved;
        return TInviteEnd::Completed;
    }

    // One name through the Person Chooser. It counts as handled, and is
    // logged, as soon as its pick keys have gone out: the avatar is picked in
    // the viewer then, whatever happens to the walk back.
    TInviteEnd InviteOne(const std::string& name, size_t index) {
        Host.PutOnClipboard(name);

        TInviteEnd end = Check();
        if (end != TInviteEnd::Completed)
            return end;
        Keys.SendModifierKeys(mkCtrl, true, 1);
        Keys.TypeText("v", 2);
        Keys.SendModifierKeys(mkCtrl, false, 1);

        if ((end = Check()) != TInviteEnd::Completed)
            return end;
        Keys.TapEnter();
        Host.WaitSeconds(Options.SearchDelay);

        if ((end = Check()) != TInviteEnd::Completed)
            return end;
        if (!Options.OldViewer)
            Keys.TapTab();
        Keys.TapEnter();
        if (Guard.Stopped) // the pick did not go out whole
            return Check();
        if (Log)
            Log->AppendSentLog(name);
        ++Progress.NamesHandled;
        Progress.ItemsDone = index + 1;
        Host.WaitSeconds(1);

        // Back to the search box: three steps, two in old viewers.
        const int steps = Options.OldViewer ? 2 : 3;
        for (int i = 0; i < steps; ++i) {
            if ((end = Check()) != TInviteEnd::Completed)
                return end;
            Keys.SendModifierKeys(mkShift, true, 1);
            Keys.TapTab();
            Keys.SendModifierKeys(mkShift, false, 1);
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
        int shownLeft = HandoverSeconds;
        Host.ShowRunStatus(waiting(shownLeft));
        const bool handed =
            WaitUntil(HandoverSeconds * 1000, Keys.Clock(), Keys.Pump(), [&](uint64_t ms) {
                if (Host.CancelPending())
                    return true;
                focus = Guard.FocusedWindow();
                if (focus != 0 && focus != own)
                    return true;
                const int left = HandoverSeconds - static_cast<int>(ms / 1000);
                if (left > 0 && left != shownLeft)
                    Host.ShowRunStatus(waiting(shownLeft = left));
                return false;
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

    // The window the keys are meant for: the one with the focus when the
    // first key is about to go out. Empty when it is no window or our own.
    std::string TakeTarget() {
        Guard.Target = Guard.FocusedWindow();
        if (Guard.Target == 0)
            return std::string("Nothing was typed: no window had the keyboard focus.\n\n") +
                   AimHint;
        if (Guard.Target == Host.OwnWindow())
            return std::string("Nothing was typed: Quillane's own window had the keyboard "
                               "focus.\n\n") +
                   AimHint;
        return std::string();
    }

private:
    // A handover that ended without typing: the notice goes, the message
    // (if any) comes up over the window.
    TInviteEnd Stop(const std::string& message) {
        Host.ShowRunStatus("");
        if (!message.empty()) {
            Host.RestoreApplication();
            Host.ShowInformation(message);
        }
        return TInviteEnd::Cancelled;
    }

    const TInviteOptions& Options;
    IInviteHost& Host;
    TSentLog* Log;
    TGuardedSink& Guard;
    TKeyboard& Keys; // types through Guard
    TInviteProgress& Progress;
};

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

} // namespace

TInviteEnd RunInvite(const std::vector<std::string>& items, const TInviteOptions& options,
                     IInviteHost& host, TKeyboard& keyboard, TSentLog* log,
                     TInviteProgress& progress) {
    progress = TInviteProgress();
    // The run's keys pass the guard; the caller's keyboard stays as it was.
    TGuardedSink guard(keyboard.Sink(), host);
    TKeyboard guarded(&guard, keyboard.Clock(), keyboard.Pump());
    TRun run(options, host, log, guard, guarded, progress);

    host.MinimizeApplication();
    // Cut short once it is plain that the window manager ignored the minimize.
    bool minimized = false;
    WaitUntil(FirstWaitMs, keyboard.Clock(), keyboard.Pump(), [&](uint64_t ms) {
        minimized = minimized || host.ApplicationIconic();
        return host.CancelPending() || (!minimized && ms >= IconicGraceMs);
    });

    bool namesTyped = false;
    const size_t count = std::min(items.size(), static_cast<size_t>(MaxNamesPerRun));
    TInviteEnd end = TInviteEnd::Completed;
    for (size_t i = 0; i < count && end == TInviteEnd::Completed; ++i) {
        if (host.CheckCancel())
            return TInviteEnd::Cancelled;
        const std::string name = Trim(items[i]);
        if (!IsAvatarName(name)) {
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
            const std::string refusal = guard.Target ? std::string() : run.TakeTarget();
            if (!refusal.empty()) {
                host.RestoreApplication();
                host.ShowInformation(refusal);
                return TInviteEnd::NotStarted;
            }
        }
        end = run.InviteOne(name, i);
    }

    const size_t left = items.size() - progress.ItemsDone;
    if (end == TInviteEnd::FocusMoved) {
        host.RestoreApplication();
        host.ShowInformation("Typing stopped: another window took the keyboard focus.\n\n" +
                             Count(static_cast<size_t>(progress.NamesHandled), "name") +
                             (progress.NamesHandled == 1 ? " was" : " were") +
                             " typed and picked. " + LeftoverText(left, options));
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
    if (!message.empty()) {
        host.RestoreApplication();
        host.ShowInformation(message);
    }
    return end;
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
