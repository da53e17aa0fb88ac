#include "win32/mainform.h"

#include "win32ui_importpage.h"
#include "win32ui_mainwindow.h"
#include "win32ui_pastepage.h"
#include "win32ui_spreadsheetpage.h"

namespace {
// A fixed single border, a system menu and a minimize box, no maximize box.
constexpr DWORD MainStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr int ImportPage = 2;
} // namespace

TfrmMain::TfrmMain() : TWin32Window(ui_TfrmMain::Form, nullptr, MainStyle, 0) {
    Paste = &AddPageForm(ui_TfrmMain::tsTarnwick, ui_TfraPaste::Form);
    Sheet = &AddPageForm(ui_TfrmMain::tsSpreadsheet, ui_TfraSpreadsheet::Form);
    Import = &AddPageForm(ui_TfrmMain::tsImport, ui_TfraImport::Form);
    // When tall, the page control lies over the step 4 to 6 instructions.
    SetWindowPos((*this)[ui_TfrmMain::pcPages], HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // No batch until a spreadsheet is loaded.
    SendMessageW((*Sheet)[ui_TfraSpreadsheet::cbBatch], CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    // Shown when a batch has been copied.
    ShowWindow((*Sheet)[ui_TfraSpreadsheet::lbConfirmCopy], SW_HIDE);
    CentreOn(nullptr);
}

int TfrmMain::ActivePage() const {
    return Controls->ActivePage(ui_TfrmMain::pcPages);
}

void TfrmMain::SelectPage(int index) {
    Controls->SelectPage(ui_TfrmMain::pcPages, index);
}

void TfrmMain::UpdatePageState() {
    const TControlRow& pages = Controls->Row(ui_TfrmMain::pcPages);
    const bool import = ActivePage() == ImportPage;
    Controls->SetBounds(ui_TfrmMain::pcPages, pages.X, pages.Y, pages.W, import ? 480 : 200);
    HWND start = (*this)[ui_TfrmMain::btnStart];
    SetControlText(start, import ? L"Import" : L"Start Macro");
    Controls->SetHint(ui_TfrmMain::btnStart, import ? L"Add names to dispatchlog.txt file."
                                                    : L"Add names to Invitation dialog.");
    // The instructions below the page control show again where it shrank.
    InvalidateRect(Handle, nullptr, TRUE);
}

void TfrmMain::Restored() {
    if (!WasMinimized)
        return;
    WasMinimized = false;
    if (OnRestore)
        OnRestore();
}

LRESULT TfrmMain::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_RESTORE && IsIconic(Handle)) {
            const LRESULT result = TWin32Window::HandleMessage(message, wParam, lParam);
            Restored();
            return result;
        }
        break;
    case WM_SIZE:
        if (wParam == SIZE_MINIMIZED)
            WasMinimized = true;
        else if (wParam == SIZE_RESTORED)
            Restored();
        break;
    case WM_CLOSE:
        if (OnCloseQuery && !OnCloseQuery())
            return 0;
        ShowWindow(Handle, SW_HIDE);
        PostQuitMessage(0);
        return 0;
    }
    return TWin32Window::HandleMessage(message, wParam, lParam);
}
