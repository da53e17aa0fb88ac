// What a run shows where the user looks while the window is minimized: the
// caption's count and time left, the taskbar or launcher state, the
// notification at its end; and the line page 1 keeps afterwards. The run's
// texts live here once, for both front ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "frontend/mainview.h"
#include "macro/inviterun.h"
#include "services/platform.h"

// "9 min left", "45 s left": rounded up, so it never says less than is left.
std::string TimeLeftText(uint64_t ms);

// The caption during a run, the window's own `caption` at its end:
// "12/100 · 9 min left · Quillane 2.1 - Macro by Orrinwell".
std::string RunCaption(const TRunStanding& standing, const std::string& caption);

// The notification's text for a run that ended with `end` (never
// Cancelled), `itemsLeft` items of its list not looked at.
std::string RunEndText(TInviteEnd end, const TInviteProgress& progress, size_t itemsLeft);
// The same for a run that an error stopped.
std::string RunErrorText(const std::string& error, const TInviteProgress& progress);

// Page 1's line above the Start button after a run: what it typed and what
// is left; empty when it typed nothing and left nothing.
std::string RunResultLine(int namesTyped, size_t itemsLeft);

// Shows one run at a time on the window's caption and on the platform's
// indicator (which may be null).
class TRunDisplay {
public:
    // `caption`: the window's caption outside a run.
    TRunDisplay(IMainView& view, IRunIndicator* indicator, std::string caption);

    // A run over `items` items starts.
    void Begin(size_t items);
    void Standing(const TRunStanding& standing);
    void Ended(TInviteEnd end, const TInviteProgress& progress);
    void Failed(const std::string& error, const TInviteProgress& progress);
    // After the run, on every way out: the caption as it was, and no
    // progress unless a failure is shown until the user is back.
    void Over();
    // The user is back at the window.
    void UserBack();

private:
    IMainView& View;
    IRunIndicator* Indicator;
    std::string Caption;
    size_t Items = 0;
    bool ErrorShown = false;
    bool Notified = false;
    bool EndShown = false; // this run's end was told
};
