// The main window of the Win32 front end: header, the three pages, the step 4
// to 6 instructions and the Start and Options buttons. The window's shared
// behaviour lives in TMainLogic (frontend/); this class is its view, and holds
// the pages' own handlers.
#pragma once

#include <string>
#include <vector>

#include "frontend/mainlogic.h"
#include "frontend/mainview.h"
#include "win32/formruntime.h"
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

    // The pages' controls, on the page control's pages.
    TFormControls* Paste = nullptr;
    TFormControls* Sheet = nullptr;
    TFormControls* Import = nullptr;

    // One item per batch, names joined by ",".
    std::vector<std::string> Batches;
    std::string LastClipboardText;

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
    const std::vector<std::string>& BatchList() override { return Batches; }
    int BatchIndex() override;
    bool BatchBoxEnabled() override;
    void StartImport() override { ImportNames(); }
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
    void btnPasteNamesClick();
    void btnOptionsClick();
    void btnLoadSpreadsheetClick();
    void btnCopyBatchClick();
    void btnCopyAllClick();
    void oTimerTimer();
    void oTimerClipboardTimer();
    void ImportNames();

    // Asks for the transactions file; empty when the user cancelled. Tests
    // replace it.
    std::function<std::string()> ChooseSpreadsheetFile;

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Restored();
    void ShowCopiedConfirmation();
    void StartClipboardPoll();
    void StopClipboardPoll();
    std::string OpenFileDialog();
    TPlatform& Platform;
    bool WasMinimized = false;
    bool ClipboardPolling = false;
    // What a run waits for, over the step 4 to 6 instructions; made when
    // first needed.
    HWND RunStatus = nullptr;
};
