#include "frontend/spreadsheetpage.h"

#include <utility>

#include "core/filelocations.h"
#include "core/inifile.h"
#include "core/runnames.h"
#include "core/settings.h"
#include "core/sounds.h"
#include "core/webaddresses.h"
#include "frontend/windowtexts.h"
#include "services/platform.h"

TSpreadsheetPageLogic::TSpreadsheetPageLogic(ISpreadsheetPageView& view, TPlatform& platform,
                                             TSettings& settings,
                                             std::function<std::string()> logFileName)
    : DownloadsFolder(UserDownloadsFolder), HomeFolder(UserHomeFolder), IsFolder(IsExistingFolder),
      View(view), Platform(platform), Settings(settings), LogFileName(std::move(logFileName)) {}

std::string TSpreadsheetPageLogic::OpenDialogFolder() const {
    for (const std::string& folder : {Settings.SpreadsheetFolder, DownloadsFolder(), HomeFolder()})
        if (!folder.empty() && IsFolder(folder))
            return folder;
    return "";
}

void TSpreadsheetPageLogic::RememberFolder(const std::string& fileName) {
    std::string folder = FolderOf(fileName);
    // The folder itself, not its trailing separator, except for a root.
    if (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\') &&
        folder[folder.size() - 2] != ':')
        folder.pop_back();
    if (folder.empty() || folder == Settings.SpreadsheetFolder)
        return;
    Settings.SpreadsheetFolder = folder;
    if (!IniFileName)
        return;
    try {
        const std::string ini = IniFileName();
        CreateFolderFor(ini);
        TIniFile file(ini);
        SaveSpreadsheetFolder(file, folder);
    } catch (const std::exception&) {
        // Only a convenience: the load goes on, and the folder is still
        // remembered until the program ends.
    }
}

void TSpreadsheetPageLogic::btnLoginClick() {
    // Without a browser nothing would show: the user gets the address instead.
    if (!Platform.UrlOpener->Open(AccountPageUrl))
        View.ShowNotice(NoBrowserText(AccountPageUrl));
}

void TSpreadsheetPageLogic::btnLoadSpreadsheetClick() {
    const std::string fileName = View.ChooseSpreadsheetFile(OpenDialogFolder());
    if (fileName.empty())
        return;
    RememberFolder(fileName);

    TLoadRequest request;
    request.SpreadsheetFile = fileName;
    request.LogFile = LogFileName();
    request.Batches = &Batches;
    request.Cells = &Cells;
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
