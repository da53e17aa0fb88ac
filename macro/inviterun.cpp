#include "macro/inviterun.h"

#include <algorithm>
#include <cstdint>

#include "app/sounds.h"
#include "macro/keyboardoutput.h"
#include "names/names.h"
#include "names/sentlog.h"

const char* const NoNamesMessage =
    "Please supply one or more avatar names seperated by commas. See step #4.";

namespace {

constexpr uint32_t WaitStepMs = 100;

void ShiftTab() {
    SendModifierKeys(mkShift, true, 1);
    TapTab();
    SendModifierKeys(mkShift, false, 1);
}

// One name through the Person Chooser. False when cancelled on the way; the
// name is then not logged.
bool InviteOne(const std::string& name, const TInviteOptions& options, IInviteHost& host) {
    host.PutOnClipboard(name);

    if (host.CheckCancel())
        return false;
    SendModifierKeys(mkCtrl, true, 1);
    TypeText("v", 2);
    SendModifierKeys(mkCtrl, false, 1);

    if (host.CheckCancel())
        return false;
    TapEnter();
    host.WaitSeconds(options.SearchDelay);

    if (host.CheckCancel())
        return false;
    if (!options.OldViewer)
        TapTab();
    TapEnter();
    host.WaitSeconds(1);

    // Back to the search box: three steps, two in old viewers.
    const int steps = options.OldViewer ? 2 : 3;
    for (int i = 0; i < steps; ++i) {
        if (host.CheckCancel())
            return false;
        ShiftTab();
    }
    return true;
}

} // namespace

TInviteEnd RunInvite(const std::vector<std::string>& items, const TInviteOptions& options,
                     IInviteHost& host, TSentLog* log) {
    host.MinimizeApplication();
    host.WaitSeconds(2);

    bool namesTyped = false;
    const size_t count = std::min(items.size(), static_cast<size_t>(MaxNamesPerRun));
    for (size_t i = 0; i < count; ++i) {
        if (host.CheckCancel())
            return TInviteEnd::Cancelled;
        const std::string name = Trim(items[i]);
        if (!IsAvatarName(name))
            continue;
        namesTyped = true;
        if (!InviteOne(name, options, host))
            return TInviteEnd::Cancelled;
        if (log)
            log->AppendSentLog(name);
    }

    if (options.PlaySound)
        host.PlaySoundResource(GetSoundResourceName(options.SoundName, "alert_long"));
    if (options.AutoClose) {
        host.CloseMainWindow();
    } else if (!namesTyped) {
        host.RestoreApplication();
        host.ShowInformation(NoNamesMessage);
    }
    return TInviteEnd::Completed;
}

void WaitSecondsWith(int seconds, IKeyClock& clock, IEventPump& pump, const bool& cancelRequested) {
    if (seconds <= 0)
        return;
    // Elapsed time adds up 32-bit tick differences, so it is right across the
    // tick count's wrap. The start tick may have begun up to a millisecond
    // before the real start, so every target is one tick later: the wait is
    // never shorter than asked.
    uint64_t elapsedMs = 0;
    uint32_t lastMs = clock.TickCountMs();
    const long long steps = static_cast<long long>(seconds) * 10;
    for (long long step = 1; step <= steps; ++step) {
        const uint64_t targetMs = static_cast<uint64_t>(step) * WaitStepMs + 1;
        const uint32_t nowMs = clock.TickCountMs();
        elapsedMs += static_cast<uint32_t>(nowMs - lastMs);
        lastMs = nowMs;
        if (elapsedMs < targetMs)
            clock.SleepMs(static_cast<uint32_t>(targetMs - elapsedMs));
        pump.ProcessPendingEvents();
        if (cancelRequested)
            return;
    }
}
