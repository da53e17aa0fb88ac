#include "frontend/importpage.h"

#include <exception>
#include <utility>

#include "core/importsummary.h"
#include "core/sentlog.h"
#include "core/settings.h"
#include "core/sounds.h"
#include "frontend/mainlogic.h"
#include "frontend/runend.h"
#include "services/platform.h"

namespace {

// The wait cursor for as long as it lives.
class TBusy {
public:
    explicit TBusy(IImportView& view) : View(view) { View.ShowBusy(true); }
    ~TBusy() { View.ShowBusy(false); }
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;

private:
    IImportView& View;
};

} // namespace

TImportPage::TImportPage(TPlatform& platform, IImportView& view, IMainPrompts& prompts,
                         const TSettings& settings, std::function<std::string()> logFileName)
    : Platform(platform), View(view), Prompts(prompts), Settings(settings),
      LogFileName(std::move(logFileName)) {}

void TImportPage::PageShown(bool open) {
    Open = open;
    if (!open) {
        StopPoll();
        return;
    }
    LastText = Platform.Clipboard->GetText();
    StartPoll();
}

void TImportPage::PollSettingsChanged() {
    if (!Open)
        return;
    if (!PollRunning && PollPeriodMs() > 0)
        LastText = Platform.Clipboard->GetText();
    StartPoll();
}

int TImportPage::PollPeriodMs() const {
    // The poll follows its settings: off means no capture.
    return PageLook(TMainPage::Import, Settings).ClipboardPollMs;
}

void TImportPage::StartPoll() {
    const int periodMs = PollPeriodMs();
    if (periodMs <= 0) {
        StopPoll();
        return;
    }
    View.StartPollTimer(periodMs);
    PollRunning = true;
}

void TImportPage::StopPoll() {
    View.StopPollTimer();
    PollRunning = false;
}

void TImportPage::PollTimerTick() {
    std::string text;
    try {
        text = Platform.Clipboard->GetText();
    } catch (const std::exception& e) {
        // The error box's own message loop keeps timers running: pause the
        // poll while the box is open, so a clipboard that stays busy gives
        // one box at a time instead of a new one every tick.
        const bool polling = PollRunning;
        StopPoll();
        Prompts.Error(e.what());
        if (polling && Open)
            StartPoll();
        return;
    }
    if (text == LastText)
        return;
    LastText = text;
    View.AppendClipText(text);
    if (Settings.ImportPlaySound)
        Platform.Sound->PlayResource(GetSoundResourceName(Settings.ImportSoundName, "alert_short"));
}

void TImportPage::ImportNames() {
    // The log takes one writer at a time: a run of another Quillane appends too.
    const TRunLockHold lock(Platform.RunLock.get());
    if (!lock.Held()) {
        Prompts.Inform(AnotherRunMessage);
        return;
    }
    const TImportItems items = CollectImportItems(View.ClipText());
    int added = 0;
    try {
        TSentLog log;
        log.OpenSentLog(LogFileName());
        {
            const TBusy busy(View);
            for (const std::string& name : items.Names) {
                log.AppendSentLog(name);
                ++added;
            }
        }
        // Closing can reveal a failed write too.
        log.CloseSentLog();
    } catch (const std::exception& e) {
        // The box keeps every name: nothing the user pasted is lost, and an
        // import once the log works again writes them (a name twice in the
        // log does no harm).
        Prompts.Error(std::string(e.what()) + "\n\n" + std::to_string(added) +
                      (added == 1 ? " name was" : " names were") +
                      " added to the log before this. The names stay in the box");
        return;
    }
    if (Prompts.Confirm(ImportSummary(added, items.Excluded, items.ExcludedForCharacters)))
        View.ClearClipText();
}
