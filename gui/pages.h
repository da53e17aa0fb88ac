// The main window's three pages, each its own widget with its own layout and
// handlers, placed into the page control's tab pages by the main window. A
// page gets the services it uses when it is made; the main window reaches its
// controls only through the few accessors below.
#pragma once

#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "frontend/importpage.h"
#include "frontend/spreadsheetpage.h"
#include "gui/prompts.h"

namespace Ui {
class TfraPaste;
class TfraSpreadsheet;
class TfraImport;
} // namespace Ui
class IPrompts;
struct TPlatform;
struct TSettings;

// The path of the sent-names log, its folder made when missing.
using TLogFileName = std::function<std::string()>;

// Page 1: names pasted from the in-world tool.
class TfraPaste : public QWidget {
public:
    // `busy` is the main window's run flag: no paste while a run types.
    TfraPaste(QWidget* tabPage, TPlatform& platform, const bool& busy);
    ~TfraPaste() override;

    void btnPasteNamesClick();

    // The names box.
    QString NamesText() const;
    void SetNamesText(const QString& text);
    // At the cursor, as a paste would.
    void InsertNamesText(const QString& text);
    void SetNamesEnabled(bool enabled);

    // The page's controls in Tab order.
    QList<QWidget*> TabChain() const;

private:
    Ui::TfraPaste* ui;
    TPlatform& Platform;
    const bool& Busy;
};

// Page 2: batches from a transactions spreadsheet. Its behaviour lives in
// TSpreadsheetPageLogic (frontend/); this class is its Qt view.
class TfraSpreadsheet : public QWidget, public ISpreadsheetPageView {
public:
    // The load takes its batch size and sound from `settings`, and leaves
    // the two load-dialog check boxes there (in memory only).
    TfraSpreadsheet(QWidget* tabPage, TPlatform& platform, IPrompts& prompts, TSettings& settings,
                    TLogFileName logFileName);
    ~TfraSpreadsheet() override;

    // The page's state and behaviour.
    TSpreadsheetPageLogic Logic;
    // One item per batch, names joined by ",".
    std::vector<std::string>& Batches = Logic.Batches;
    QTimer oTimer; // hides the copy confirmation

    void btnLoginClick() { Logic.btnLoginClick(); }
    void btnLoadSpreadsheetClick() { Logic.btnLoadSpreadsheetClick(); }
    void btnCopyBatchClick() { Logic.btnCopyBatchClick(); }
    void btnCopyAllClick() { Logic.btnCopyAllClick(); }
    void oTimerTimer() { Logic.oTimerTimer(); }

    // Whether the page offers the batch the box shows as ready: a disabled
    // box may still show the numbers of an earlier load.
    bool BatchReady() const;

    QList<QWidget*> TabChain() const;

    // The view the logic works through.
    std::string ChooseSpreadsheetFile(const std::string& startFolder) override;
    bool ShowLoadDialog(TLoadRequest& request) override;
    void SetBatchItems(const std::vector<std::string>& items) override;
    int BatchIndex() override;
    void SetBatchTotal(const std::string& text) override;
    void SetBatchControlsEnabled(bool enabled) override;
    void ShowNotice(const std::string& text) override;
    void SetCopyConfirmationShown(bool shown) override;
    void StartConfirmationTimer(int milliseconds) override { oTimer.start(milliseconds); }
    void StopConfirmationTimer() override { oTimer.stop(); }

private:
    Ui::TfraSpreadsheet* ui;
    TPlatform& Platform;
    IPrompts& Prompts;
};

// Page 3: names captured from the clipboard, imported into the log. Its
// behaviour is TImportPage's (frontend/); the page draws it and forwards.
class TfraImport : public QWidget, private IImportView {
public:
    TfraImport(QWidget* tabPage, TPlatform& platform, IPrompts& prompts, const TSettings& settings,
               TLogFileName logFileName);
    ~TfraImport() override;

    QTimer oTimerClipboard; // polls the clipboard while the page is open

    void oTimerClipboardTimer() { Page.PollTimerTick(); }
    void ImportNames() { Page.ImportNames(); }
    void PageEntered() { Page.PageShown(true); }
    void PageLeft() { Page.PageShown(false); }
    void PollSettingsChanged() { Page.PollSettingsChanged(); }

    QList<QWidget*> TabChain() const;

private:
    // IImportView.
    std::string ClipText() override;
    void AppendClipText(const std::string& text) override;
    void ClearClipText() override;
    void StartPollTimer(int periodMs) override { oTimerClipboard.start(periodMs); }
    void StopPollTimer() override { oTimerClipboard.stop(); }
    void ShowBusy(bool busy) override;

    Ui::TfraImport* ui;
    TWindowPrompts PagePrompts;

public:
    TImportPage Page;
};
