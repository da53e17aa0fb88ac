// The Win32 windows, created from their control tables on the test's display:
// places, texts, fonts, colours, tab order, the page switch, the restore hook,
// the modal loop and the error box for a failing handler.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "win32/dialogs.h"
#include "win32/formruntime.h"
#include "win32/mainform.h"
#include "win32ui_agreement.h"
#include "win32ui_importpage.h"
#include "win32ui_mainwindow.h"
#include "win32ui_options.h"
#include "win32ui_pastepage.h"
#include "win32ui_spreadsheetpage.h"

namespace {

RECT PlaceInParent(HWND control) {
    RECT place;
    GetWindowRect(control, &place);
    MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

LOGFONTW FontOf(HWND control) {
    LOGFONTW font = {};
    auto handle = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    GetObjectW(handle, sizeof(font), &font);
    return font;
}

bool HasStyle(HWND control, LONG_PTR bits) {
    return (GetWindowLongPtrW(control, GWL_STYLE) & bits) == bits;
}

// Shows the window and waits until the system has handled the showing.
void Show(TWin32Window& window) {
    ShowWindow(window.Handle, SW_SHOW);
    SetForegroundWindow(window.Handle);
    UpdateWindow(window.Handle);
    ProcessPendingMessages();
}

} // namespace

TEST(Win32MainWindow, ControlsTakePlaceTextAndFontFromTheLayout) {
    TfrmMain main;
    RECT client;
    GetClientRect(main.Handle, &client);
    EXPECT_EQ(client.right, 672);
    EXPECT_EQ(client.bottom, 592);

    struct TCase {
        HWND Control;
        RECT Place;
        const wchar_t* Text;
        const wchar_t* Face;
        int Height;
        bool Bold;
    };
    const TCase cases[] = {
        {main[ui_TfrmMain::btnStart],
         {293, 559, 368, 584},
         L"Start Macro",
         L"MS Sans Serif",
         -11,
         false},
        {main[ui_TfrmMain::btnOptions],
         {584, 558, 659, 583},
         L"Options...",
         L"MS Sans Serif",
         -11,
         false},
        {main[ui_TfrmMain::Label1], {16, 8, 316, 34}, L"Quillane", L"Verdana", -21, false},
        {main[ui_TfrmMain::Label7],
         {20, 283, 660, 298},
         L"4. Open the Group Invitation dialog and click on the search box as shown in the "
         L"screenshot below.",
         L"MS Sans Serif",
         -12,
         true},
        {main[ui_TfrmMain::pcPages], {8, 72, 665, 553}, L"", L"MS Sans Serif", -11, false},
        {(*main.Paste)[ui_TfraPaste::mmSource],
         {24, 108, 545, 165},
         L"",
         L"MS Sans Serif",
         -11,
         false},
        {(*main.Sheet)[ui_TfraSpreadsheet::btnCopyAll],
         {562, 140, 637, 165},
         L"Copy All",
         L"MS Sans Serif",
         -11,
         false},
        {(*main.Sheet)[ui_TfraSpreadsheet::lbConfirmCopy],
         {355, 146, 466, 159},
         L"Copied to clipboard",
         L"MS Sans Serif",
         -11,
         true},
        {(*main.Import)[ui_TfraImport::Memo1],
         {449, 38, 639, 444},
         L"",
         L"MS Sans Serif",
         -11,
         false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(GetDlgCtrlID(c.Control));
        const RECT place = PlaceInParent(c.Control);
        EXPECT_EQ(place.left, c.Place.left);
        EXPECT_EQ(place.top, c.Place.top);
        EXPECT_EQ(place.right, c.Place.right);
        EXPECT_EQ(place.bottom, c.Place.bottom);
        EXPECT_EQ(GetControlText(c.Control), c.Text);
        const LOGFONTW font = FontOf(c.Control);
        EXPECT_STREQ(font.lfFaceName, c.Face);
        EXPECT_EQ(font.lfHeight, c.Height);
        EXPECT_EQ(font.lfWeight >= FW_BOLD, c.Bold);
    }
    // One font object per distinct font.
    EXPECT_EQ(SendMessageW(main[ui_TfrmMain::btnStart], WM_GETFONT, 0, 0),
              SendMessageW((*main.Sheet)[ui_TfraSpreadsheet::btnLogin], WM_GETFONT, 0, 0));

    EXPECT_EQ(main.Controls->Hint(ui_TfrmMain::btnOptions), L"Customize this tool.");
    EXPECT_EQ(main.Paste->Hint(ui_TfraPaste::btnPasteNames), L"Paste names from the clipboard.");

    // Memos: the names box scrolls both ways without wrapping; the import
    // page's help text is read-only, borderless and wraps.
    HWND source = (*main.Paste)[ui_TfraPaste::mmSource];
    EXPECT_TRUE(HasStyle(source, ES_MULTILINE | ES_AUTOHSCROLL | WS_HSCROLL | WS_VSCROLL));
    HWND help = (*main.Import)[ui_TfraImport::Memo1];
    EXPECT_TRUE(HasStyle(help, ES_MULTILINE | ES_READONLY));
    EXPECT_FALSE(HasStyle(help, ES_AUTOHSCROLL));
    EXPECT_FALSE(GetWindowLongPtrW(help, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    // Disabled and hidden at start.
    EXPECT_FALSE(IsWindowEnabled((*main.Sheet)[ui_TfraSpreadsheet::cbBatch]));
    EXPECT_FALSE(IsWindowEnabled((*main.Sheet)[ui_TfraSpreadsheet::btnCopyBatch]));
    EXPECT_FALSE(HasStyle((*main.Sheet)[ui_TfraSpreadsheet::lbConfirmCopy], WS_VISIBLE));
    // No maximize box, no sizing border.
    EXPECT_FALSE(HasStyle(main.Handle, WS_MAXIMIZEBOX));
    EXPECT_FALSE(HasStyle(main.Handle, WS_THICKFRAME));
    EXPECT_TRUE(HasStyle(main.Handle, WS_MINIMIZEBOX | WS_SYSMENU));
}

TEST(Win32MainWindow, PageSwitchResizesThePagesAndRetitlesStart) {
    TfrmMain main;
    Show(main);
    struct TCase {
        int Page;
        int Height;
        const wchar_t* Caption;
        const wchar_t* Hint;
        std::vector<HWND> Chain;
    };
    const std::vector<TCase> cases = {
        {2,
         480,
         L"Import",
         L"Add names to dispatchlog.txt file.",
         {main[ui_TfrmMain::pcPages], (*main.Import)[ui_TfraImport::mmClip],
          (*main.Import)[ui_TfraImport::Memo1], main[ui_TfrmMain::btnStart],
          main[ui_TfrmMain::btnOptions]}},
        // The batch box and the copy buttons are disabled until a load.
        {1,
         200,
         L"Start Macro",
         L"Add names to Invitation dialog.",
         {main[ui_TfrmMain::pcPages], (*main.Sheet)[ui_TfraSpreadsheet::btnLogin],
          (*main.Sheet)[ui_TfraSpreadsheet::btnLoadSpreadsheet], main[ui_TfrmMain::btnStart],
          main[ui_TfrmMain::btnOptions]}},
        {0,
         200,
         L"Start Macro",
         L"Add names to Invitation dialog.",
         {main[ui_TfrmMain::pcPages], (*main.Paste)[ui_TfraPaste::mmSource],
          (*main.Paste)[ui_TfraPaste::btnPasteNames], main[ui_TfrmMain::btnStart],
          main[ui_TfrmMain::btnOptions]}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Page);
        main.SelectPage(c.Page);
        main.UpdatePageState();
        ProcessPendingMessages();
        EXPECT_EQ(main.ActivePage(), c.Page);
        const RECT place = PlaceInParent(main[ui_TfrmMain::pcPages]);
        EXPECT_EQ(place.top, 72);
        EXPECT_EQ(place.bottom - place.top, c.Height);
        EXPECT_EQ(GetControlText(main[ui_TfrmMain::btnStart]), c.Caption);
        EXPECT_EQ(main.Controls->Hint(ui_TfrmMain::btnStart), c.Hint);
        EXPECT_EQ(main.TabChain(), c.Chain);
        // The page's controls lie inside the visible part of the page control.
        RECT page;
        GetWindowRect(main[ui_TfrmMain::tsTarnwick + c.Page], &page);
        RECT pages;
        GetWindowRect(main[ui_TfrmMain::pcPages], &pages);
        EXPECT_TRUE(IsWindowVisible(main[ui_TfrmMain::tsTarnwick + c.Page]));
        EXPECT_LE(page.bottom, pages.bottom);
    }

    // Tab walks the chain and wraps; Shift+Tab walks back.
    SetFocus(main[ui_TfrmMain::btnOptions]);
    main.FocusNext(false);
    EXPECT_EQ(GetFocus(), main[ui_TfrmMain::pcPages]);
    MSG tab = {GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    EXPECT_TRUE(TranslateFormKeys(tab));
    EXPECT_EQ(GetFocus(), (*main.Paste)[ui_TfraPaste::mmSource]);
    main.FocusNext(true);
    EXPECT_EQ(GetFocus(), main[ui_TfrmMain::pcPages]);
}

TEST(Win32MainWindow, UserPageChangeCallsTheChangeHandler) {
    TfrmMain main;
    Show(main);
    int changes = 0;
    main.OnChange[main[ui_TfrmMain::pcPages]] = [&] {
        ++changes;
        main.UpdatePageState();
    };
    // What the tab control tells its parent when the user picks a tab.
    SendMessageW(main[ui_TfrmMain::pcPages], TCM_SETCURSEL, 2, 0);
    NMHDR header = {main[ui_TfrmMain::pcPages],
                    static_cast<UINT_PTR>(GetDlgCtrlID(main[ui_TfrmMain::pcPages])),
                    static_cast<UINT>(TCN_SELCHANGE)};
    SendMessageW(main.Handle, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(HasStyle(main[ui_TfrmMain::tsImport], WS_VISIBLE));
    EXPECT_FALSE(HasStyle(main[ui_TfrmMain::tsTarnwick], WS_VISIBLE));
    EXPECT_EQ(GetControlText(main[ui_TfrmMain::btnStart]), L"Import");
}

TEST(Win32MainWindow, RestoringTheMinimizedWindowCallsTheRestoreHookOnce) {
    TfrmMain main;
    int restores = 0;
    main.OnRestore = [&] { ++restores; };
    Show(main);
    EXPECT_EQ(restores, 0);
    ShowWindow(main.Handle, SW_MINIMIZE);
    ProcessPendingMessages();
    EXPECT_TRUE(main.Minimized());
    SendMessageW(main.Handle, WM_SYSCOMMAND, SC_RESTORE, 0);
    ProcessPendingMessages();
    EXPECT_EQ(restores, 1);
    EXPECT_FALSE(IsIconic(main.Handle));
    // Restoring a window that is not minimized is no restore of the program.
    SendMessageW(main.Handle, WM_SYSCOMMAND, SC_RESTORE, 0);
    ShowWindow(main.Handle, SW_RESTORE);
    ProcessPendingMessages();
    EXPECT_EQ(restores, 1);
}

TEST(Win32Dialogs, ModalLoopKeepsTheOwnerDisabledUntilTheResultIsSet) {
    TfrmMain main;
    Show(main);
    enum TWay { Click, Escape, Close };
    struct TCase {
        const char* Title;
        int Dialog; // 0 agreement, 1 options
        int Row;
        TWay Way;
        int Result;
    };
    const TCase cases[] = {
        {"I Agree", 0, ui_TfrmAgreement::Button1, Click, mrYes},
        {"I Don't Agree", 0, ui_TfrmAgreement::Button2, Click, mrNo},
        {"Apply", 1, ui_TfrmOptions::btnApply, Click, mrOk},
        {"Cancel", 1, ui_TfrmOptions::btnCancel, Click, mrCancel},
        {"Escape", 1, ui_TfrmOptions::cbMacroPlaySound, Escape, mrCancel},
        {"close box", 1, ui_TfrmOptions::btnApply, Close, mrCancel},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        std::unique_ptr<TWin32Window> dialog;
        if (c.Dialog == 0)
            dialog = std::make_unique<TfrmAgreement>(main.Handle);
        else
            dialog = std::make_unique<TfrmOptions>(main.Handle);
        HWND control = (*dialog)[c.Row];
        bool ownerEnabledDuring = true;
        // Looks at the owner from inside the loop, just before the answer.
        auto& handler = dialog->OnClick[control];
        if (handler) {
            auto original = handler;
            handler = [&, original] {
                ownerEnabledDuring = IsWindowEnabled(main.Handle) != FALSE;
                original();
            };
        } else {
            ownerEnabledDuring = false; // checked by the result alone
        }
        if (c.Way == Click)
            PostMessageW(dialog->Handle, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), BN_CLICKED),
                         reinterpret_cast<LPARAM>(control));
        else if (c.Way == Escape)
            PostMessageW(control, WM_KEYDOWN, VK_ESCAPE, 0);
        else
            PostMessageW(dialog->Handle, WM_CLOSE, 0, 0);
        EXPECT_EQ(dialog->ShowModal(), c.Result);
        if (c.Way == Click) {
            EXPECT_FALSE(ownerEnabledDuring);
        }
        EXPECT_TRUE(IsWindowEnabled(main.Handle));
        EXPECT_FALSE(IsWindowVisible(dialog->Handle));
    }
}

TEST(Win32Dialogs, AgreementHasNoCloseBoxAndAPaleGreenMemo) {
    TfrmMain main;
    TfrmAgreement agreement(main.Handle);
    EXPECT_FALSE(HasStyle(agreement.Handle, WS_SYSMENU));
    RECT client;
    GetClientRect(agreement.Handle, &client);
    EXPECT_EQ(client.right, 405);
    EXPECT_EQ(client.bottom, 323);
    EXPECT_EQ(GetControlText(agreement.Handle), L"User Agreement");

    // The colours the controls are drawn in, as their parent hands them out.
    struct TCase {
        HWND Control;
        UINT Message;
        COLORREF Background;
        COLORREF Text;
    };
    const TCase cases[] = {
        {agreement[ui_TfrmAgreement::Memo1], WM_CTLCOLORSTATIC, RGB(0xCC, 0xFF, 0xCC),
         GetSysColor(COLOR_WINDOWTEXT)},
        {(*main.Sheet)[ui_TfraSpreadsheet::lbConfirmCopy], WM_CTLCOLORSTATIC,
         GetSysColor(COLOR_BTNFACE), RGB(0, 0x80, 0)},
        // Labels on the white header take its colour.
        {main[ui_TfrmMain::Label2], WM_CTLCOLORSTATIC, RGB(0xFF, 0xFF, 0xFF),
         GetSysColor(COLOR_WINDOWTEXT)},
    };
    HDC dc = CreateCompatibleDC(nullptr);
    for (const TCase& c : cases) {
        SCOPED_TRACE(GetDlgCtrlID(c.Control));
        auto brush = reinterpret_cast<HBRUSH>(SendMessageW(GetParent(c.Control), c.Message,
                                                           reinterpret_cast<WPARAM>(dc),
                                                           reinterpret_cast<LPARAM>(c.Control)));
        LOGBRUSH description = {};
        ASSERT_TRUE(GetObjectW(brush, sizeof(description), &description));
        EXPECT_EQ(description.lbColor, c.Background);
        EXPECT_EQ(GetTextColor(dc), c.Text);
    }
    DeleteDC(dc);
}

TEST(Win32Forms, AnExceptionFromAHandlerReachesTheErrorBoxOnce) {
    std::vector<std::string> errors;
    auto saved = TWin32Window::ErrorSink;
    TWin32Window::ErrorSink = [&](const std::string& message) { errors.push_back(message); };
    {
        TfrmMain main;
        HWND paste = (*main.Paste)[ui_TfraPaste::btnPasteNames];
        main.OnClick[paste] = [] { throw std::runtime_error("Cannot open clipboard"); };
        int after = 0;
        main.OnClick[main[ui_TfrmMain::btnOptions]] = [&] { ++after; };
        // The button's notification reaches the window through its page.
        SendMessageW(GetParent(paste), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(paste), BN_CLICKED),
                     reinterpret_cast<LPARAM>(paste));
        // The program goes on.
        SendMessageW(main.Handle, WM_COMMAND,
                     MAKEWPARAM(GetDlgCtrlID(main[ui_TfrmMain::btnOptions]), BN_CLICKED),
                     reinterpret_cast<LPARAM>(main[ui_TfrmMain::btnOptions]));
        EXPECT_EQ(after, 1);
    }
    TWin32Window::ErrorSink = saved;
    EXPECT_EQ(errors, std::vector<std::string>{"Cannot open clipboard"});
}
