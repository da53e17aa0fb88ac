// The load dialog: half a second after it is shown it loads a transactions
// workbook into the caller's batch list, reporting each step in its memo, and
// then closes itself or waits for "&Close".
#pragma once

#include <QDialog>
#include <QTimer>
#include <string>
#include <vector>

#include "xls/xlsread.h"

namespace Ui {
class TfrmLoadSpreadsheet;
}
class IEventPump;
class IPrompts;
class ISoundPlayer;

class TfrmLoadSpreadsheet : public QDialog {
    Q_OBJECT
public:
    // The sound player plays the completion sound; the pump runs pending
    // window messages during the load; the prompts show a failed load's error
    // box while the dialog stays open.
    TfrmLoadSpreadsheet(ISoundPlayer& sound, IEventPump& pump, IPrompts& prompts,
                        QWidget* parent = nullptr);
    ~TfrmLoadSpreadsheet() override;

    Ui::TfrmLoadSpreadsheet* ui;

    // Set by the caller before showing.
    std::string SpreadsheetFile;
    bool Cancelled = false;
    std::string LogFile;
    // The caller's list, not owned; replaced only when a load completes.
    std::vector<std::string>* Batches = nullptr;
    int BatchSize = 0; // 0 or less becomes 20 when shown
    int FullHeight = 0;
    bool OptionsShown = false;
    std::string SoundResource;

    // The two check boxes; no state of their own.
    bool CloseWhenLoaded() const;
    void SetCloseWhenLoaded(bool value);
    bool PlaySoundWhenLoaded() const;
    void SetPlaySoundWhenLoaded(bool value);

    // What "btnClose" ends the dialog with: Cancel until a load completes.
    int btnCloseModalResult() const { return CloseResult; }

    QTimer oTimer; // one shot, 500 ms after showing: runs the load
    TXLSRead oExcel;

    void FormShow();
    void lbOptionsClick();
    void btnCloseClick();
    void oTimerTimer();
    void ShowOptions(bool show);
    // Runs pending window messages, then tells whether the user cancelled.
    bool CheckLoadCancel();

protected:
    void showEvent(QShowEvent* event) override;
    // No close box: Escape and the window manager's close do nothing; only
    // the button ends the dialog, so a running load is never left behind.
    void reject() override {}

private:
    ISoundPlayer& Sound;
    IEventPump& Pump;
    IPrompts& Prompts;
    int CloseResult;
    bool Shown = false;
    bool Loading = false;
    // A modal result asked for during the load; the dialog ends with it once
    // the timer event has returned.
    int PendingResult = 0;
};
