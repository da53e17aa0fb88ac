#include "frontend/rundisplay.h"

#include "text/pathtext.h"

#include <utility>

namespace {

std::string Count(size_t n, const std::string& noun) {
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

// The caption's separator; a code page without the middle dot gets a dash.
const std::string& Separator() {
    static const std::string separator = " " + SystemText("\xC2\xB7", "-") + " ";
    return separator;
}

std::string Typed(const TInviteProgress& progress) {
    return Count(static_cast<size_t>(progress.NamesHandled), "name") + " typed.";
}

} // namespace

std::string TimeLeftText(uint64_t ms) {
    const uint64_t seconds = (ms + 999) / 1000;
    if (seconds < 60)
        return std::to_string(seconds) + " s left";
    return std::to_string((seconds + 59) / 60) + " min left";
}

std::string RunCaption(const TRunStanding& standing, const std::string& caption) {
    // A list without avatar names has no count to show.
    std::string text;
    if (standing.NamesTotal > 0)
        text = std::to_string(standing.NamesDone) + "/" + std::to_string(standing.NamesTotal) +
               Separator();
    if (standing.Phase == TRunPhase::Handover)
        text += "click into the viewer" + Separator();
    else if (standing.MsLeft > 0)
        text += TimeLeftText(standing.MsLeft) + Separator();
    return text + caption;
}

std::string RunEndText(TInviteEnd end, const TInviteProgress& progress, size_t itemsLeft) {
    switch (end) {
    case TInviteEnd::Completed: {
        if (progress.NamesTotal == 0)
            return "The run ended: the list held no avatar name.";
        std::string text = Count(static_cast<size_t>(progress.NamesHandled), "name") + " typed";
        if (itemsLeft > 0)
            text += ", " + std::to_string(itemsLeft) + " left for the next run";
        return text + ". Press \"Send Invitations\" in the viewer.";
    }
    case TInviteEnd::FocusMoved:
        return "Typing stopped: another window took the keyboard focus. " + Typed(progress);
    case TInviteEnd::KeyFailed:
        return "Typing stopped: a key could not be sent to the viewer. " + Typed(progress);
    case TInviteEnd::LogFailed:
        return "Typing stopped: a name could not be written to the names log. " + Typed(progress);
    case TInviteEnd::NotStarted:
    case TInviteEnd::Cancelled:
        break;
    }
    return "Nothing was typed. Quillane's window says why.";
}

std::string RunErrorText(const std::string& error, const TInviteProgress& progress) {
    return "Typing stopped: " + error + ". " + Typed(progress);
}

std::string RunResultLine(int namesTyped, size_t itemsLeft) {
    const size_t typed = static_cast<size_t>(namesTyped > 0 ? namesTyped : 0);
    if (itemsLeft > 0)
        return Count(typed, "name") + " typed, " + std::to_string(itemsLeft) +
               " left: press Start Macro to go on.";
    if (typed == 0)
        return {};
    return (typed == 1 ? std::string("1 name typed")
                       : "All " + std::to_string(typed) + " names typed") +
           ": press \"Send Invitations\" in the viewer.";
}

TRunDisplay::TRunDisplay(IMainView& view, IRunIndicator* indicator, std::string caption)
    : View(view), Indicator(indicator), Caption(std::move(caption)) {}

void TRunDisplay::Begin(size_t items) {
    Items = items;
    EndShown = false;
    // A new run: whatever the last one asked of the user is answered.
    UserBack();
}

void TRunDisplay::Standing(const TRunStanding& standing) {
    View.SetCaption(RunCaption(standing, Caption));
    if (Indicator)
        Indicator->SetState(standing.Phase == TRunPhase::Handover ? IRunIndicator::TState::Paused
                                                                  : IRunIndicator::TState::Normal,
                            standing.NamesDone, standing.NamesTotal);
}

void TRunDisplay::Ended(TInviteEnd end, const TInviteProgress& progress) {
    const bool failed = end == TInviteEnd::FocusMoved || end == TInviteEnd::KeyFailed ||
                        end == TInviteEnd::LogFailed;
    const size_t looked = progress.ItemsDone;
    const std::string text = RunEndText(end, progress, Items > looked ? Items - looked : 0);
    if (!Indicator)
        return;
    ErrorShown = failed;
    Indicator->SetState(failed ? IRunIndicator::TState::Error : IRunIndicator::TState::None,
                        progress.NamesHandled, progress.NamesTotal);
    Indicator->NotifyEnd(text);
    Notified = EndShown = true;
}

void TRunDisplay::Failed(const std::string& error, const TInviteProgress& progress) {
    if (!Indicator)
        return;
    ErrorShown = true;
    Indicator->SetState(IRunIndicator::TState::Error, progress.NamesHandled, progress.NamesTotal);
    Indicator->NotifyEnd(RunErrorText(error, progress));
    Notified = EndShown = true;
}

void TRunDisplay::Over() {
    View.SetCaption(Caption);
    // A cancelled run told no end: its progress goes now.
    if (Indicator && !EndShown)
        Indicator->SetState(IRunIndicator::TState::None, 0, 0);
}

void TRunDisplay::UserBack() {
    if (!Indicator || (!Notified && !ErrorShown))
        return;
    Notified = ErrorShown = false;
    Indicator->SetState(IRunIndicator::TState::None, 0, 0);
    Indicator->Withdraw();
}
