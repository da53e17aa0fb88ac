// The load dialog's behaviour, shared by every front end: the defaults when it
// is shown, the options strip, the Close button that cancels or closes, and
// the timer event that runs one transactions load into a list of its own and
// hands it to the caller only when the load completes. The window classes
// forward their handlers here and implement ILoadDialogView for it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "spreadsheet/transactionsfile.h"

class ISoundPlayer;

// How the dialog ends its modal show.
enum class TLoadResult { Ok, Cancel };

// The strip with the two check boxes, hidden by making the dialog shorter,
// and the wait between showing the dialog and starting the load.
constexpr int OptionsStripHeight = 48;
constexpr int LoadDelayMs = 500;

// What the load dialog's logic asks of its window.
class ILoadDialogView {
public:
    virtual ~ILoadDialogView() = default;

    // The dialog's height with the options strip shown, as the window counts
    // it; the strip takes its bottom OptionsStripHeight pixels.
    virtual int DialogHeight() = 0;
    virtual void SetDialogHeight(int height) = 0;
    virtual void SetOptionsCaption(const std::string& text) = 0;

    virtual void SetCloseCaption(const std::string& text) = 0;
    virtual void FocusClose() = 0;

    // The one-shot oTimer; stopping a timer that is not running is harmless.
    virtual void StartTimer(int milliseconds) = 0;
    virtual void StopTimer() = 0;

    // The hourglass while the load runs.
    virtual void SetBusyCursor(bool busy) = 0;
    // Lets pending window messages run: the only way a click reaches the
    // dialog during the load.
    virtual void ProcessPendingMessages() = 0;
    // Ends the modal show once the current handler has returned.
    virtual void EndDialog(TLoadResult result) = 0;
    // The standard error box over the dialog.
    virtual void ShowError(const std::string& text) = 0;

    // The two check boxes.
    virtual bool CloseWhenLoaded() const = 0;
    virtual bool PlaySoundWhenLoaded() const = 0;

    // The progress memo and bar.
    virtual void AddProgressLine(const std::string& line) = 0;
    // A range of 0 to `maximum` (at least 1), position 0.
    virtual void SetProgressRange(int maximum) = 0;
    virtual void SetProgressPosition(int position) = 0;
};

class TLoadDialogLogic {
public:
    // Reads the file through `cells`, the page's; `sound` plays the
    // completion sound.
    TLoadDialogLogic(ILoadDialogView& view, ISoundPlayer& sound, ICellSource& cells);
    TLoadDialogLogic(const TLoadDialogLogic&) = delete;
    TLoadDialogLogic& operator=(const TLoadDialogLogic&) = delete;

    // Set by the caller before showing.
    std::string SpreadsheetFile;
    std::string LogFile;
    // The caller's list, not owned; replaced only when a load completes, so a
    // cancelled or failed load leaves the batches the page offers as they were.
    std::vector<std::string>* Batches = nullptr;
    int BatchSize = 0; // 0 or less becomes the default when shown
    std::string SoundResource;

    bool Cancelled = false;
    int FullHeight = 0;
    bool OptionsShown = false;

    // True from the start of the timer event until it returns.
    bool Loading() const { return IsLoading; }
    // What btnClose ends the dialog with: Cancel until a load completes.
    TLoadResult CloseResult() const { return CloseEndsWith; }

    // Handlers.
    void FormShow();
    void lbOptionsClick();
    void btnCloseClick();
    void oTimerTimer();
    void ShowOptions(bool show);
    // Runs pending window messages, then tells whether the user cancelled.
    bool CheckLoadCancel();

private:
    ILoadDialogView& View;
    ICellSource& Cells;
    ISoundPlayer& Sound;
    TLoadResult CloseEndsWith = TLoadResult::Cancel;
    bool IsLoading = false;
    // A result asked for during the load; the dialog ends with it once the
    // timer event has returned.
    std::optional<TLoadResult> PendingResult;
};
