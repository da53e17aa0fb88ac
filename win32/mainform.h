// The main window of the Win32 front end: header, the three pages, the step 4
// to 6 instructions and the Start and Options buttons. The window's shared
// behaviour lives in TMainLogic (frontend/); this class is its view. The
// pages are classes of their own (win32/pages.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "frontend/mainlogic.h"
#include "frontend/mainview.h"
#include "win32/formruntime.h"
#include "win32/pages.h"
#include "win32/prompts.h"

struct TPlatform;

class TfrmMain : public TWin32Window, public IMainView {
public:
    // `arguments` are the command-line words after the program name;
    // `executablePath` locates the settings file and the sent-names log;
    // `prompts` replaces the message boxes (tests), null for the real ones.
    TfrmMain(TPlatform& platform, std::vector<std::string> arguments, std::string executablePath,
             IMainPrompts* prompts = nullptr);
    ~TfrmMain() override;

    TWin32Prompts Win32Prompts;
    TMainLogic Logic;

    // The pages, on the page control's pages.
    std::unique_ptr<TfraPaste> Paste;
    std::unique_ptr<TfraSpreadsheet> Sheet;
    std::unique_ptr<TfraImport> Import;

    // The page shown now: 0 names, 1 spreadsheet, 2 import.
    int ActivePage() const;
    void SelectPage(int index);
    bool Minimized() const { return WasMinimized; }

    // IMainView.
    TMainPage CurrentPage() override;
    void SetCurrentPage(TMainPage page) override;
    // Fits the window to the active page: the page control is 480 pixels high
    // on the Import Names page, covering the step 4 to 6 instructions, and 200
    // on the others; the Start button's caption and hint and the clipboard
    // poll follow.
    void UpdatePageState() override;
    void SetCaption(const std::string& text) override;
    std::string NamesText() override;
    void SetNamesText(const std::string& text) override;
    void InsertNamesText(const std::string& text) override;
    void SetRunResult(const std::string& text) override;
    const std::vector<std::string>& BatchList() override { return Sheet->Batches; }
    int BatchIndex() override;
    bool BatchBoxEnabled() override;
    void StartImport() override { Import->ImportNames(); }
    void SetRunControlsEnabled(bool enabled) override;
    void Minimize() override;
    bool Iconic() override { return IsIconic(Handle) != FALSE; }
    void ShowRunStatus(const std::string& text) override;
    void Restore() override;
    void Close() override;
    TWindowId OwnWindow() override;
    bool ShowAgreement() override;

    // Handlers of the window and its pages.
    void FormShow();
    void pcPagesChange() { UpdatePageState(); }
    void btnOptionsClick();

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Restored();
    // Page 1's line above Start, shown on page 1 only.
    void ShowRunResultLine();
    std::string RunResult;
    TPlatform& Platform;
    bool WasMinimized = false;
    // What a run waits for, over the step 4 to 6 instructions; made when
    // first needed.
    HWND RunStatus = nullptr;
};
