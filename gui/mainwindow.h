// The main window: header, three pages, the step 4 to 6 instructions, and the
// Start and Options buttons. Its behaviour lives in TMainLogic (frontend/),
// shared with the other front ends; this class is its Qt view, and its
// handlers call into it. Each page is its own widget with its own handlers
// (gui/pages.h).
#pragma once

#include <QStringList>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "core/settings.h"
#include "frontend/mainlogic.h"
#include "frontend/mainview.h"
#include "gui/prompts.h"

namespace Ui {
class TfrmMain;
}
class TfrmAgreement;
class TfraPaste;
class TfraSpreadsheet;
class TfraImport;
class QLabel;
struct TPlatform;

class TfrmMain : public QWidget, public IMainView {
    Q_OBJECT
public:
    // `arguments` are the command-line words after the program name;
    // `executablePath` locates the settings file and the sent-names log.
    TfrmMain(TPlatform& platform, IPrompts& prompts, std::vector<std::string> arguments,
             std::string executablePath, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The pages, inside the page control's tab pages.
    TfraPaste* Paste = nullptr;
    TfraSpreadsheet* Sheet = nullptr;
    TfraImport* Import = nullptr;
    TfrmAgreement* frmAgreement = nullptr;

    TPlatform& Platform;
    IPrompts& Prompts;

private:
    // The prompts over this window, as the shared logic asks for them.
    TWindowPrompts MainPrompts;

public:
    // The window's state and behaviour.
    TMainLogic Logic;

    // The logic's state under the names the pages use.
    bool& Busy = Logic.Busy;
    bool& CancelRequested = Logic.CancelRequested;
    bool& AutoRun = Logic.AutoRun;
    bool& AutoClose = Logic.AutoClose;
    bool& CloseAfterRun = Logic.CloseAfterRun;
    int& ExitCode = Logic.ExitCode;
    TSettings& Settings = Logic.Settings;
    std::optional<std::string>& SettingsReadError = Logic.SettingsReadError;

    // Handlers.
    void FormShow();
    void pcPagesChange();
    void Image1Click() { Logic.Image1Click(); }
    void btnStartClick() { Logic.btnStartClick(); }
    void btnOptionsClick();

    // The view the logic works through.
    TMainPage CurrentPage() override;
    void SetCurrentPage(TMainPage page) override;
    void UpdatePageState() override;
    void SetCaption(const std::string& text) override;
    std::string NamesText() override;
    void SetNamesText(const std::string& text) override;
    void InsertNamesText(const std::string& text) override;
    void SetRunResult(const std::string& text) override;
    const std::vector<std::string>& BatchList() override;
    int BatchIndex() override;
    bool BatchBoxEnabled() override;
    void StartImport() override;
    void SetRunControlsEnabled(bool enabled) override;
    void Minimize() override { showMinimized(); }
    bool Iconic() override;
    void ShowRunStatus(const std::string& text) override;
    void Restore() override;
    void Close() override { close(); }
    TWindowId OwnWindow() override { return static_cast<TWindowId>(winId()); }
    bool ShowAgreement() override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    Ui::TfrmMain* ui;
    // What a run waits for, over the step 4 to 6 instructions; hidden
    // otherwise.
    QLabel* RunStatus = nullptr;
    bool Shown = false;
};
