#include "frontend/loaddialog.h"

#include <exception>

#include "core/settings.h"
#include "core/sounds.h"
#include "frontend/boxes.h"
#include "services/soundplayer.h"
#include "spreadsheet/transactionsloader.h"

namespace {

// The memo, the progress bar and the cancel check of one load.
class TDialogProgress : public ILoadProgress {
public:
    TDialogProgress(ILoadDialogView& view, TLoadDialogLogic& logic) : View(view), Logic(logic) {}
    void AddLine(const std::string& line) override { View.AddProgressLine(line); }
    void SetMaximum(int maximum) override {
        // A range of 0 to 0 would turn a bar into a busy indicator; an empty
        // table shows an empty bar instead.
        View.SetProgressRange(maximum > 0 ? maximum : 1);
    }
    void SetPosition(int position) override { View.SetProgressPosition(position); }
    bool CheckLoadCancel() override { return Logic.CheckLoadCancel(); }

private:
    ILoadDialogView& View;
    TLoadDialogLogic& Logic;
};

// Loading and the hourglass, ended on every way out of the load.
class TLoadingScope {
public:
    TLoadingScope(ILoadDialogView& view, bool& loading) : View(view), Loading(loading) {
        Loading = true;
        View.SetBusyCursor(true);
    }
    ~TLoadingScope() {
        View.SetBusyCursor(false);
        Loading = false;
    }
    TLoadingScope(const TLoadingScope&) = delete;
    TLoadingScope& operator=(const TLoadingScope&) = delete;

private:
    ILoadDialogView& View;
    bool& Loading;
};

} // namespace

TLoadDialogLogic::TLoadDialogLogic(ILoadDialogView& view, ISoundPlayer& sound, ICellSource& cells)
    : View(view), Cells(cells), Sound(sound) {}

void TLoadDialogLogic::FormShow() {
    FullHeight = View.DialogHeight();
    OptionsShown = false;
    ShowOptions(false);
    if (BatchSize <= 0)
        BatchSize = DefaultBatchSize;
    View.StartTimer(LoadDelayMs);
}

void TLoadDialogLogic::ShowOptions(bool show) {
    View.SetDialogHeight(show ? FullHeight : FullHeight - OptionsStripHeight);
    View.SetOptionsCaption(show ? "Options <<" : "Options >>");
}

void TLoadDialogLogic::lbOptionsClick() {
    OptionsShown = !OptionsShown;
    ShowOptions(OptionsShown);
}

void TLoadDialogLogic::btnCloseClick() {
    Cancelled = true;
    // During the load the dialog ends only after the timer event has returned.
    if (IsLoading) {
        PendingResult = CloseEndsWith;
    } else {
        View.StopTimer(); // closed before the load began: it never runs
        View.EndDialog(CloseEndsWith);
    }
}

bool TLoadDialogLogic::CheckLoadCancel() {
    View.ProcessPendingMessages();
    return Cancelled;
}

void TLoadDialogLogic::oTimerTimer() {
    View.StopTimer();
    Cancelled = false;
    PendingResult.reset();
    View.FocusClose();

    std::optional<std::string> failure;
    {
        TLoadingScope loading(View, IsLoading);
        std::vector<std::string> loaded;
        TDialogProgress progress(View, *this);
        TTransactionsLoad load(Cells, progress, loaded);
        load.SpreadsheetFile = SpreadsheetFile;
        load.LogFile = LogFile;
        load.BatchSize = BatchSize;

        bool completed = false;
        try {
            completed = load.Run() == TLoadEnd::Completed;
            if (completed && Batches)
                Batches->swap(loaded);
        } catch (const std::exception& e) {
            failure = *e.what() ? e.what() : "Unknown error";
        }

        if (completed) {
            if (View.PlaySoundWhenLoaded()) {
                try {
                    Sound.PlayResource(SoundResource);
                } catch (const std::exception&) {
                    // A sound that cannot play does not undo a completed load.
                }
            }
            if (View.CloseWhenLoaded()) {
                PendingResult = TLoadResult::Ok;
            } else {
                View.SetCloseCaption("&Close");
                CloseEndsWith = TLoadResult::Ok;
                View.FocusClose();
            }
        }
    }

    if (failure) {
        // The memo would otherwise end on the step that failed, as if the
        // load were still running once the box is gone.
        View.AddProgressLine(ErrorBoxText("Load failed: " + *failure));
        // The workbook is closed and the hourglass gone by now; the box comes
        // up over the dialog, which stays open with "&Cancel".
        View.ShowError(*failure);
    }
    if (PendingResult)
        View.EndDialog(*PendingResult);
}
