#include "frontend/spreadsheetpage.h"

#include <utility>

#include "core/runnames.h"
#include "core/settings.h"
#include "core/sounds.h"
#include "core/webaddresses.h"
#include "platform/platform.h"

TSpreadsheetPageLogic::TSpreadsheetPageLogic(ISpreadsheetPageView& view, TPlatform& platform,
                                             TSettings& settings,
                                             std::function<std::string()> logFileName)
    : View(view), Platform(platform), Settings(settings), LogFileName(std::move(logFileName)) {}

void TSpreadsheetPageLogic::btnLoginClick() {
    Platform.UrlOpener->Open(AccountPageUrl);
}

void TSpreadsheetPageLogic::btnLoadSpreadsheetClick() {
    const std::string fileName = View.ChooseSpreadsheetFile();
    if (fileName.empty())
        return;

    TLoadRequest request;
    request.SpreadsheetFile = fileName;
    request.LogFile = LogFileName();
    request.Batches = &Batches;
    request.BatchSize = Settings.BatchSize;
    request.CloseWhenLoaded = Settings.SpreadsheetAutoClose;
    request.PlaySoundWhenLoaded = Settings.SpreadsheetPlaySound;
    request.SoundResource = GetSoundResourceName(Settings.SpreadsheetSoundName, "alert_long");

    // A cancelled or failed load has left Batches alone: the page keeps
    // offering what it offered, with the same selection.
    if (!View.ShowLoadDialog(request))
        return;
    // In memory only, until the options dialog next saves all settings.
    Settings.SpreadsheetAutoClose = request.CloseWhenLoaded;
    Settings.SpreadsheetPlaySound = request.PlaySoundWhenLoaded;
    const bool ready = !Batches.empty();
    if (ready) {
        std::vector<std::string> numbers;
        for (size_t i = 1; i <= Batches.size(); ++i)
            numbers.push_back(std::to_string(i));
        View.SetBatchItems(numbers);
        View.SetBatchTotal("of " + std::to_string(Batches.size()));
    }
    // No batch: the items and total of the last good load stay, disabled,
    // and Start refuses them.
    View.SetBatchControlsEnabled(ready);
}

void TSpreadsheetPageLogic::btnCopyBatchClick() {
    const int index = View.BatchIndex();
    if (index < 0 || static_cast<size_t>(index) >= Batches.size())
        return;
    Platform.Clipboard->SetText(Batches[static_cast<size_t>(index)]);
    ShowCopiedConfirmation();
}

void TSpreadsheetPageLogic::btnCopyAllClick() {
    Platform.Clipboard->SetText(JoinBatches(Batches));
    ShowCopiedConfirmation();
}

void TSpreadsheetPageLogic::ShowCopiedConfirmation() {
    // Starting the timer again restarts its interval: the label stays three
    // seconds after the latest copy.
    View.SetCopyConfirmationShown(true);
    View.StartConfirmationTimer(CopyConfirmationMs);
}

void TSpreadsheetPageLogic::oTimerTimer() {
    View.StopConfirmationTimer();
    View.SetCopyConfirmationShown(false);
}
