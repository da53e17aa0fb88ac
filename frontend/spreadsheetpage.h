// The spreadsheet page's behaviour, shared by every front end: the account
// page button, the load request (the open dialog, then the load dialog with
// the settings' inputs), the batch box after a load, and copying a batch or
// all of them with the confirmation that follows. The page classes forward
// their handlers here and implement ISpreadsheetPageView for it.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct TPlatform;
struct TSettings;

// How long the copy confirmation stays after the latest copy.
constexpr int CopyConfirmationMs = 3000;

// What the load dialog is shown with, and, after it ends with OK, what its
// two check boxes were left at.
struct TLoadRequest {
    std::string SpreadsheetFile;
    std::string LogFile;
    // The page's list: the dialog replaces it only when a load completes.
    std::vector<std::string>* Batches = nullptr;
    int BatchSize = 0;
    bool CloseWhenLoaded = false;
    bool PlaySoundWhenLoaded = false;
    std::string SoundResource;
};

// What the spreadsheet page's logic asks of its page.
class ISpreadsheetPageView {
public:
    virtual ~ISpreadsheetPageView() = default;

    // The open dialog over the main window, showing `startFolder` first (the
    // dialog's own choice when empty); empty when the user cancelled.
    virtual std::string ChooseSpreadsheetFile(const std::string& startFolder) = 0;
    // Shows the load dialog modally for `request`; true when it ended with
    // OK, its check boxes then written back into `request`.
    virtual bool ShowLoadDialog(TLoadRequest& request) = 0;

    // The batch box: its entries replaced, the first chosen.
    virtual void SetBatchItems(const std::vector<std::string>& items) = 0;
    // The entry chosen (-1 for none).
    virtual int BatchIndex() = 0;
    // The label beside the box ("of 12").
    virtual void SetBatchTotal(const std::string& text) = 0;
    // The box and the two copy buttons.
    virtual void SetBatchControlsEnabled(bool enabled) = 0;
    // The information box over the main window.
    virtual void ShowNotice(const std::string& text) = 0;

    // The "copied" label, and the one-shot timer that hides it; starting it
    // again restarts its interval.
    virtual void SetCopyConfirmationShown(bool shown) = 0;
    virtual void StartConfirmationTimer(int milliseconds) = 0;
    virtual void StopConfirmationTimer() = 0;
};

class TSpreadsheetPageLogic {
public:
    // The load takes its batch size and sound from `settings`, and leaves the
    // load dialog's two check boxes there (in memory only); `logFileName`
    // gives the sent-names log's path, its folder made when missing.
    TSpreadsheetPageLogic(ISpreadsheetPageView& view, TPlatform& platform, TSettings& settings,
                          std::function<std::string()> logFileName);
    TSpreadsheetPageLogic(const TSpreadsheetPageLogic&) = delete;
    TSpreadsheetPageLogic& operator=(const TSpreadsheetPageLogic&) = delete;

    // One item per batch, names joined by ",".
    std::vector<std::string> Batches;

    // The settings file, where the folder of the chosen file is recorded at
    // once; unset, the folder is only kept in memory.
    std::function<std::string()> IniFileName;
    // Where the open dialog looks first, as this computer has them; tests
    // replace them.
    std::function<std::string()> DownloadsFolder;
    std::function<std::string()> HomeFolder;
    std::function<bool(const std::string&)> IsFolder;

    // The folder the open dialog starts in: the one the last file was chosen
    // from while it exists, else the user's Downloads folder (where browsers
    // save the account page's download), else the home folder; empty when
    // none of them exists.
    std::string OpenDialogFolder() const;

    // Handlers.
    void btnLoginClick();
    void btnLoadSpreadsheetClick();
    void btnCopyBatchClick();
    void btnCopyAllClick();
    // The confirmation timer's tick.
    void oTimerTimer();

private:
    void ShowCopiedConfirmation();
    void RememberFolder(const std::string& fileName);

    ISpreadsheetPageView& View;
    TPlatform& Platform;
    TSettings& Settings;
    std::function<std::string()> LogFileName;
};
