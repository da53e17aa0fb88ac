// What the main window's logic asks of a front end: its controls and window
// (IMainView) and its message boxes (IMainPrompts). The Qt and the Win32
// windows each implement both; tests use recording fakes.
#pragma once

#include <string>
#include <vector>

#include "services/keysink.h"

// The main window's pages, in their order on the page control.
enum class TMainPage { Paste, Spreadsheet, Import };

// Where the run's notice (IMainView::ShowRunStatus) covers the window, in
// layout pixels: over the step 4 to 6 instructions, below the page control.
struct TRunStatusLook {
    int X, Y, W, H;
    int FontPixels; // bold
};
inline constexpr TRunStatusLook RunStatusLook = {0, 278, 672, 266, 16};

class IMainView {
public:
    virtual ~IMainView() = default;

    virtual TMainPage CurrentPage() = 0;
    virtual void SetCurrentPage(TMainPage page) = 0;
    // Fits the window to the active page: its height, the Start button's
    // text and hint, the clipboard poll of the Import Names page.
    virtual void UpdatePageState() = 0;
    virtual void SetCaption(const std::string& text) = 0;

    // Page 1's names box (mmSource), lines joined by "\n".
    virtual std::string NamesText() = 0;
    virtual void SetNamesText(const std::string& text) = 0;
    // Inserts at the caret, as the user's paste would.
    virtual void InsertNamesText(const std::string& text) = 0;
    // Page 1's line above the Start button, saying what the last run did;
    // the empty text hides it. Shown only while page 1 is.
    virtual void SetRunResult(const std::string& text) = 0;

    // Page 2: the batches the last load made, the index chosen in the batch
    // box (-1 for none) and whether the box is enabled (it offers them).
    virtual const std::vector<std::string>& BatchList() = 0;
    virtual int BatchIndex() = 0;
    virtual bool BatchBoxEnabled() = 0;

    // Start on page 3: the Import Names page's import into the log.
    virtual void StartImport() = 0;

    // The Start and Options buttons and the names box, off during a run.
    virtual void SetRunControlsEnabled(bool enabled) = 0;

    virtual void Minimize() = 0;
    // Whether the window manager shows the window minimized (iconic) now, as
    // it reports it, not as the toolkit assumes after asking.
    virtual bool Iconic() = 0;
    // A notice over the window saying what a run waits for; the empty text
    // takes it away.
    virtual void ShowRunStatus(const std::string& text) = 0;
    // Shown normally, raised and made the active window.
    virtual void Restore() = 0;
    // Asks the window to close; the front end asks TMainLogic::CloseQuery first.
    virtual void Close() = 0;
    // The window's own id, as the key sink names windows.
    virtual TWindowId OwnWindow() = 0;

    // Shows the user agreement modally; true when the user accepted it.
    virtual bool ShowAgreement() = 0;
};

// The boxes over the main window. The texts may carry what came from
// outside (server replies, file names, system errors): shown as plain text.
class IMainPrompts {
public:
    virtual ~IMainPrompts() = default;
    // Title "Confirm", question icon, Yes and No, Yes the default. True for Yes.
    virtual bool Confirm(const std::string& text) = 0;
    // The same with No the default, for a risky choice.
    virtual bool ConfirmNo(const std::string& text) = 0;
    // The information box with an OK button.
    virtual void Inform(const std::string& text) = 0;
    // The standard error box: title "Quillane", error icon, OK.
    virtual void Error(const std::string& text) = 0;
};
