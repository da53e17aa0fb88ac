// The main window: header, three pages, the step 4 to 6 instructions, and the
// Start and Options buttons. Each page's handlers live with their subsystem:
// macro/ (the Start button's run), names/ (Import Names page), spreadsheet/
// (spreadsheet page), app/ (shell, settings, options, update check).
#pragma once

#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "core/settings.h"

namespace Ui {
class TfrmMain;
}
class IPrompts;
class TfrmAgreement;
class TfraPaste;
class TfraSpreadsheet;
class TfraImport;
struct TPlatform;

class TfrmMain : public QWidget {
    Q_OBJECT
public:
    // `arguments` are the command-line words after the program name;
    // `executablePath` locates the settings file and the sent-names log.
    TfrmMain(TPlatform& platform, IPrompts& prompts, std::vector<std::string> arguments,
             std::string executablePath, QWidget* parent = nullptr);
    ~TfrmMain() override;

    Ui::TfrmMain* ui;
    // The pages, inside the page control's tab pages.
    TfraPaste* Paste = nullptr;
    TfraSpreadsheet* Sheet = nullptr;
    TfraImport* Import = nullptr;
    TfrmAgreement* frmAgreement = nullptr;

    // Run-time flags.
    bool Busy = false;
    bool CancelRequested = false;
    bool AutoRun = false;
    bool AutoClose = false;
    // The window was asked to close during a run; it closes after the clean-up.
    bool CloseAfterRun = false;
    // The program's exit status: not 0 when an "autoclose" run left items untyped.
    int ExitCode = 0;

    TSettings Settings;
    // Why the settings file could not be read at start; reported by FormShow.
    std::string SettingsReadError;
    // One item per batch, names joined by ",".
    std::vector<std::string> Batches;
    std::string LastClipboardText;

    QTimer oTimer;          // hides the copy confirmation (3000 ms)
    QTimer oTimerClipboard; // polls the clipboard on the Import Names page

    // Settings file.
    std::string GetIniFileName() const;
    void LoadSettings();
    void SaveSettings();
    void SaveAgreementAccepted();

    // Names and log.
    void SplitNames(std::vector<std::string>& list, const std::string& text,
                    const std::string& separator) const;
    std::string GetLogFileName() const;

    // Shell.
    void FormShow();
    void UpdatePageState();
    void OpenWebsite();
    void HandleAppRestore();

    // Handlers.
    void pcPagesChange();
    void btnPasteNamesClick();
    void Image1Click();
    void btnLoginClick();
    void btnStartClick();
    void btnOptionsClick();
    void btnLoadSpreadsheetClick();
    void btnCopyBatchClick();
    void btnCopyAllClick();
    void oTimerTimer();
    void oTimerClipboardTimer();

    // Invite run helpers.
    void WaitSeconds(int seconds);
    bool CheckCancel();
    void KeepUntypedNames(const std::vector<std::string>& names, size_t itemsDone, bool pageOne,
                          bool endedEarly);

    // Import Names page.
    void ImportNames();

    // Spreadsheet page.
    void ShowCopiedConfirmation();

    // Update check.
    void QueryUpdateServer();

    // Plays the named sound resource to its end.
    void PlaySoundResource(const std::string& resourceName);

    TPlatform& Platform;
    IPrompts& Prompts;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::string ExecutablePath;
    bool Shown = false;
};
