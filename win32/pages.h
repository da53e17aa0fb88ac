// The main window's pages of the Win32 front end, each its own class as on
// the Qt side (gui/pages.h): the page's controls, made from its table on the
// page control's page, and its handlers. The main window makes them and
// reaches their controls through them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "frontend/importpage.h"
#include "frontend/spreadsheetpage.h"
#include "win32/formruntime.h"

class IMainPrompts;
struct TPlatform;
struct TSettings;

// The main window's timer that hides the copy confirmation.
constexpr UINT_PTR CopyConfirmationTimer = 1;
// The main window's timer that polls the clipboard on the Import Names page.
constexpr UINT_PTR ClipboardTimer = 2;

// A memo's text with the program's line breaks (LF, not the control's CR LF).
std::string FromEditText(const std::wstring& text);

// Page 1: names pasted from the in-world tool.
class TfraPaste {
public:
    // `busy` is the main window's run flag: no paste while a run types.
    TfraPaste(TWin32Window& main, TPlatform& platform, const bool& busy);

    TFormControls& Controls;
    HWND operator[](int row) const { return Controls[row]; }

    void btnPasteNamesClick();

    // The names box, lines joined by "\n".
    std::string NamesText() const;
    void SetNamesText(const std::string& text);
    // At the caret, as a paste would.
    void InsertNamesText(const std::string& text);
    void SetNamesEnabled(bool enabled);

private:
    TPlatform& Platform;
    const bool& Busy;
};

// Page 2: batches from a transactions spreadsheet. Its behaviour lives in
// TSpreadsheetPageLogic (frontend/); this class is its Win32 view.
class TfraSpreadsheet : public ISpreadsheetPageView {
public:
    // The load takes its batch size and sound from `settings`, and leaves
    // the two load-dialog check boxes there (in memory only).
    TfraSpreadsheet(TWin32Window& main, TPlatform& platform, IMainPrompts& prompts,
                    TSettings& settings, std::function<std::string()> logFileName);

    TFormControls& Controls;
    HWND operator[](int row) const { return Controls[row]; }

    // The page's state and behaviour.
    TSpreadsheetPageLogic Logic;
    // One item per batch, names joined by ",".
    std::vector<std::string>& Batches = Logic.Batches;

    void btnLoginClick() { Logic.btnLoginClick(); }
    void btnLoadSpreadsheetClick() { Logic.btnLoadSpreadsheetClick(); }
    void btnCopyBatchClick() { Logic.btnCopyBatchClick(); }
    void btnCopyAllClick() { Logic.btnCopyAllClick(); }
    void oTimerTimer() { Logic.oTimerTimer(); }

    // Whether the page offers the batch the box shows as ready: a disabled
    // box may still show the numbers of an earlier load.
    bool BatchReady() const;

    // Asks for the transactions file; empty when the user cancelled. Tests
    // replace it.
    std::function<std::string()> ChooseFile;

    // The view the logic works through.
    std::string ChooseSpreadsheetFile(const std::string& startFolder) override {
        StartFolder = startFolder;
        return ChooseFile ? ChooseFile() : "";
    }
    bool ShowLoadDialog(TLoadRequest& request) override;
    void SetBatchItems(const std::vector<std::string>& items) override;
    int BatchIndex() override;
    void SetBatchTotal(const std::string& text) override;
    void SetBatchControlsEnabled(bool enabled) override;
    void ShowNotice(const std::string& text) override;
    void SetCopyConfirmationShown(bool shown) override;
    void StartConfirmationTimer(int milliseconds) override;
    void StopConfirmationTimer() override;

private:
    std::string OpenFileDialog();
    // Where the open dialog starts, as the logic chose it.
    std::string StartFolder;
    // The main window, which owns the dialogs and the confirmation's timer.
    HWND Owner;
    TPlatform& Platform;
    IMainPrompts& Prompts;
};

// Page 3: names captured from the clipboard, imported into the log. Its
// behaviour is TImportPage's (frontend/); this class draws it and forwards.
class TfraImport : private IImportView {
public:
    TfraImport(TWin32Window& main, TPlatform& platform, IMainPrompts& prompts,
               const TSettings& settings, std::function<std::string()> logFileName);

    TFormControls& Controls;
    HWND operator[](int row) const { return Controls[row]; }

    void oTimerClipboardTimer() { Page.PollTimerTick(); }
    void ImportNames() { Page.ImportNames(); }
    // The page control opened this page (true) or shows another one.
    void PageShown(bool open) {
        if (open)
            ScrollHelpWhenLong();
        Page.PageShown(open);
    }
    void PollSettingsChanged() { Page.PollSettingsChanged(); }

private:
    // The help keeps its last lines within reach where a font draws it
    // longer than its box: a scroll bar then, as the Qt page has.
    void ScrollHelpWhenLong();
    // IImportView.
    std::string ClipText() override;
    void AppendClipText(const std::string& text) override;
    void ClearClipText() override;
    void StartPollTimer(int periodMs) override;
    void StopPollTimer() override;
    void ShowBusy(bool busy) override;

    // The main window, which owns the poll's timer.
    HWND Owner;
    HCURSOR CursorBeforeBusy = nullptr;

public:
    // The page's behaviour.
    TImportPage Page;
};
