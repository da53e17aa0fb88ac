// The main window of the Win32 front end: header, the three pages, the step 4
// to 6 instructions and the Start and Options buttons.
#pragma once

#include <functional>

#include "win32/formruntime.h"

class TfrmMain : public TWin32Window {
public:
    TfrmMain();

    // The pages' controls, on the page control's pages.
    TFormControls* Paste = nullptr;
    TFormControls* Sheet = nullptr;
    TFormControls* Import = nullptr;

    // The page shown now: 0 names, 1 spreadsheet, 2 import.
    int ActivePage() const;
    void SelectPage(int index);
    // Fits the window to the active page: the page control is 480 pixels high
    // on the Import Names page, covering the step 4 to 6 instructions, and 200
    // on the others; the Start button's caption and hint follow.
    void UpdatePageState();

    // The restore of the minimized window (taskbar button or the program's own
    // restore); called once per restore.
    std::function<void()> OnRestore;
    // The close box; the window closes only when this returns true (or is unset).
    std::function<bool()> OnCloseQuery;

    bool Minimized() const { return WasMinimized; }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Restored();
    bool WasMinimized = false;
};
