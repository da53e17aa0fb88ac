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
    const TInviteOptions& Options;
    IInviteHost& Host;
    TSentLog* Log;
    TGuardedSink& Guard;
    TKeyboard& Keys; // types through Guard
    TInviteProgress& Progress;
};

// Empty when no item was left out for a control character.
std::string LeftOutText(size_t leftOut) {
    if (leftOut == 0)
        return {};
    return leftOut == 1 ? "1 item was left out: it holds a control character (such as a tab or a "
                          "line break), which no avatar name does."
                        : Count(leftOut, "item") +
                              " were left out: they hold control characters (such as tabs or "
                              "line breaks), which no avatar name does.";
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
    host.WaitSeconds(2);

    bool namesTyped = false;
    const size_t count = std::min(items.size(), static_cast<size_t>(MaxNamesPerRun));
    TInviteEnd end = TInviteEnd::Completed;
    for (size_t i = 0; i < count && end == TInviteEnd::Completed; ++i) {
        if (host.CheckCancel())
            return TInviteEnd::Cancelled;
        const std::string name = Trim(items[i]);
        if (!IsAvatarName(name)) {
            progress.ItemsLeftOut += HasControlCharacter(name);
            progress.ItemsDone = i + 1;
            continue;
        }
        if (!namesTyped) {
            namesTyped = true;
            const std::string refusal = run.TakeTarget();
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
                             " typed and picked. " + LeftoverText(left, options) +
                             (progress.ItemsLeftOut ? "\n\n" : "") +
                             LeftOutText(progress.ItemsLeftOut));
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
    // The start tick may have begun up to a millisecond before the real
    // start, so every target is one tick later: the wait is never shorter
    // than asked.
    TElapsedTime elapsed(clock);
    const long long steps = static_cast<long long>(seconds) * 10;
    for (long long step = 1; step <= steps; ++step) {
        const uint64_t targetMs = static_cast<uint64_t>(step) * WaitStepMs + 1;
        const uint64_t elapsedMs = elapsed.Ms();
        if (elapsedMs < targetMs)
            clock.SleepMs(static_cast<uint32_t>(targetMs - elapsedMs));
        pump.ProcessPendingEvents();
        if (cancelRequested)
            return;
    }
}
