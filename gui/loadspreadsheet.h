// The load dialog: half a second after it is shown it loads a transactions
// workbook into the caller's batch list, reporting each step in its memo, and
// then closes itself or waits for "&Close". Its behaviour lives in
// TLoadDialogLogic (frontend/), shared with the other front ends; this class
// is its Qt view, and its handlers call into it.
#pragma once

#include <QDialog>
#include <QTimer>
#include <optional>
#include <string>
#include <vector>

#include "frontend/loaddialog.h"
#include "gui/busycursor.h"

namespace Ui {
class TfrmLoadSpreadsheet;
}
class IEventPump;
class IPrompts;
class ISoundPlayer;

class TfrmLoadSpreadsheet : public QDialog, public ILoadDialogView {
    Q_OBJECT
public:
    // The sound player plays the completion sound; the pump runs pending
    // window messages during the load; the prompts show a failed load's error
    // box while the dialog stays open.
    // The dialog reads the file through `cells`.
    TfrmLoadSpreadsheet(ISoundPlayer& sound, IEventPump& pump, IPrompts& prompts,
                        ICellSource& cells, QWidget* parent = nullptr);
    ~TfrmLoadSpreadsheet() override;

    QTimer oTimer; // one shot, 500 ms after showing: runs the load

    // The dialog's state and behaviour.
    TLoadDialogLogic Logic;

    // The logic's state under the dialog's field names; the caller sets the
    // first ones before showing.
    std::string& SpreadsheetFile = Logic.SpreadsheetFile;
    bool& Cancelled = Logic.Cancelled;
    std::string& LogFile = Logic.LogFile;
    // The caller's list, not owned; replaced only when a load completes.
    std::vector<std::string>*& Batches = Logic.Batches;
    int& BatchSize = Logic.BatchSize; // 0 or less becomes 20 when shown
    int& FullHeight = Logic.FullHeight;
    bool& OptionsShown = Logic.OptionsShown;
    std::string& SoundResource = Logic.SoundResource;

    // The two check boxes; no state of their own.
    bool CloseWhenLoaded() const override;
    void SetCloseWhenLoaded(bool value);
    bool PlaySoundWhenLoaded() const override;
    void SetPlaySoundWhenLoaded(bool value);

    // What "btnClose" ends the dialog with: Cancel until a load completes.
    int btnCloseModalResult() const;

    // Handlers.
    void FormShow() { Logic.FormShow(); }
    void lbOptionsClick() { Logic.lbOptionsClick(); }
    void btnCloseClick() { Logic.btnCloseClick(); }
    void oTimerTimer() { Logic.oTimerTimer(); }
    void ShowOptions(bool show) { Logic.ShowOptions(show); }
    bool CheckLoadCancel() { return Logic.CheckLoadCancel(); }

    // The view the logic works through.
    int DialogHeight() override { return height(); }
    void SetDialogHeight(int height) override { setFixedHeight(height); }
    void SetOptionsCaption(const std::string& text) override;
    void SetCloseCaption(const std::string& text) override;
    void FocusClose() override;
    void StartTimer(int milliseconds) override;
    void StopTimer() override { oTimer.stop(); }
    void SetBusyCursor(bool busy) override {
        if (busy)
            Busy.emplace();
        else
            Busy.reset();
    }
    void ProcessPendingMessages() override;
    void EndDialog(TLoadResult result) override;
    void ShowError(const std::string& text) override;
    void AddProgressLine(const std::string& line) override;
    void SetProgressRange(int maximum) override;
    void SetProgressPosition(int position) override;

protected:
    void showEvent(QShowEvent* event) override;
    // Enter presses the focused button, as Space does.
    void keyPressEvent(QKeyEvent* event) override;
    // No close box: Escape and the window manager's close do nothing; only
    // the button ends the dialog, so a running load is never left behind.
    void reject() override {}

private:
    Ui::TfrmLoadSpreadsheet* ui;
    IEventPump& Pump;
    IPrompts& Prompts;
    std::optional<TBusyCursor> Busy;
    bool Shown = false;
};
