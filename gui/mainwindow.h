// The main window: header, three pages, the step 4 to 6 instructions, and the
// Start and Options buttons. Each page is its own widget with its own
// handlers (gui/pages.h).
#pragma once

#include <QStringList>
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
    void Image1Click();
    void btnStartClick();
    void btnOptionsClick();

    // Start, Options and the names box, off while a run types.
    void SetRunControlsEnabled(bool enabled);

    // Invite run helpers.
    void WaitSeconds(int seconds);
    bool CheckCancel();
    void KeepUntypedNames(const std::vector<std::string>& names, size_t itemsDone, bool pageOne,
                          bool endedEarly);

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
    Ui::TfrmMain* ui;
    std::string ExecutablePath;
    bool Shown = false;
};
