// The Win32 windows, created from their control tables on the test's display:
// places, texts, fonts, colours, tab order, the page switch, the restore hook,
// the modal loop and the error box for a failing handler.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/runnames.h"
#include "platform/platform_win.h"
#include "support/platformfakes.h"
#include "support/settingsroundtrip.h"
#include "support/tempdir.h"
#include "win32/dialogs.h"
#include "win32/formruntime.h"
#include "win32/mainform.h"
#include "win32ui_agreement.h"
#include "win32ui_importpage.h"
#include "win32ui_loadspreadsheet.h"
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

// The answers of the message boxes, and what they were asked.
class TRecordingPrompts : public IMainPrompts {
public:
    std::vector<std::string> Log;
    bool Answer = true;
    bool Confirm(const std::string& text) override {
        Log.push_back("confirm: " + text);
        return Answer;
    }
    bool ConfirmNo(const std::string& text) override {
        Log.push_back("confirm-no: " + text);
        return Answer;
    }
    void Inform(const std::string& text) override { Log.push_back("inform: " + text); }
    void Error(const std::string& text) override {
        Log.push_back("error: " + text);
        if (OnError)
            OnError();
    }
    std::function<void()> OnError;
};

// The main window over recording fakes, its files in a folder of its own.
class MainWindow : public ::testing::Test {
protected:
    MainWindow() {
        Fakes.Pump->OnProcess = [] { ProcessPendingMessages(); };
        Window = std::make_unique<TfrmMain>(Fakes.Platform, std::vector<std::string>{},
                                            Dir.File("quillane.exe"), &Prompts);
    }
    TTempDir Dir;
    TFakeServices Fakes;
    TRecordingPrompts Prompts;
    std::unique_ptr<TfrmMain> Window;
};

// The DPI the test runs at: tests/win32/at-dpi.sh sets Wine's to it.
int TestDpi() {
    const char* value = std::getenv("QUILLANE_TEST_DPI");
    return value ? std::atoi(value) : 96;
}

int AtDpi(int value, int dpi) {
    return MulDiv(value, dpi, 96);
}

// Where the layout's row lies at `dpi`: its edges scaled.
RECT ScaledRow(const TControlRow& r, int dpi) {
    return {AtDpi(r.X, dpi), AtDpi(r.Y, dpi), AtDpi(r.X + r.W, dpi), AtDpi(r.Y + r.H, dpi)};
}

// Rows whose place the windows change on purpose, by table and name: the page
// control's height follows the page, the link's width its address.
bool PlaceOverridden(const TFormTable& table, const TControlRow& r) {
    const std::string name = r.Name;
    return (&table == &ui_TfrmMain::Form && name == "pcPages") ||
           (&table == &ui_TfrmOptions::Form && name == "Label4");
}

// The height of the control's text wrapped at `width`, as the control draws it.
int TextHeight(HWND control, int width) {
    const std::wstring text = GetControlText(control);
    HDC dc = GetDC(control);
    HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
    RECT area = {0, 0, width, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return area.bottom;
}

// The width of the control's text on one line, in its font (without the
// mark of a button's key).
int TextWidth(HWND control) {
    std::wstring text = GetControlText(control);
    wchar_t name[32] = {};
    GetClassNameW(control, name, 32);
    if (lstrcmpiW(name, WC_BUTTONW) == 0) {
        const size_t amp = text.find(L'&');
        if (amp != std::wstring::npos)
            text.erase(amp, 1);
    }
    HDC dc = GetDC(control);
    HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE size = {};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return size.cx;
}

// Every control of a table at its row's place and in its row's font, both
// scaled to `dpi`, and every fixed text whole: a box only grows, and only
// where its text needs it.
void ExpectLayout(const TFormControls& controls, int dpi) {
    const TFormTable& table = controls.Table;
    for (int row = 0; row < table.RowCount; ++row) {
        const TControlRow& r = table.Rows[row];
        if (r.Kind == TControlKind::Shape || r.Kind == TControlKind::Line ||
            r.Kind == TControlKind::Page)
            continue;
        SCOPED_TRACE(std::string(table.ClassName) + "." + r.Name + " at " + std::to_string(dpi));
        HWND control = controls[row];
        const RECT want = ScaledRow(r, dpi);
        const RECT place = PlaceInParent(control);
        const bool text = r.Kind == TControlKind::Label || r.Kind == TControlKind::CheckBox ||
                          r.Kind == TControlKind::Button;
        if (PlaceOverridden(table, r)) {
            EXPECT_EQ(place.top, want.top);
        } else if (text) {
            // Grown boxes keep the row's top and still cover the drawn box.
            EXPECT_EQ(place.top, want.top);
            EXPECT_LE(place.left, want.left);
            EXPECT_GE(place.right, want.right);
            EXPECT_GE(place.bottom, want.bottom);
            if (place.right - place.left > want.right - want.left && !(r.Flags & cfWordWrap)) {
                // What it measures, or what it draws where that is wider.
                const int drawn = r.Kind == TControlKind::Button
                                      ? 0
                                      : DrawnTextExtent(control, 3 * (place.right - place.left),
                                                        place.bottom - place.top)
                                            .right;
                EXPECT_LE(place.right - place.left, std::max(CaptionWidth(control), drawn))
                    << "grew more than needed";
            }
        } else if (r.Kind == TControlKind::ComboBox) {
            // The system sizes the closed box from its font.
            EXPECT_EQ(place.left, want.left);
            EXPECT_EQ(place.top, want.top);
            EXPECT_EQ(place.right, want.right);
        } else {
            EXPECT_EQ(place.left, want.left);
            EXPECT_EQ(place.top, want.top);
            EXPECT_EQ(place.right, want.right);
            EXPECT_EQ(place.bottom, want.bottom);
        }

        // Panels and pictures show no text of their own.
        if (r.Kind != TControlKind::Panel && r.Kind != TControlKind::Picture) {
            const LOGFONTW font = FontOf(control);
            const std::wstring face = r.Font.Family ? r.Font.Family : L"MS Sans Serif";
            // The bitmap face of the layouts is drawn in its outline twin, which scales.
            EXPECT_EQ(font.lfFaceName,
                      face == L"MS Sans Serif" ? std::wstring(L"Microsoft Sans Serif") : face);
            // A text short of room takes at most a tenth less.
            const int size = AtDpi(r.Font.PixelSize ? r.Font.PixelSize : 11, dpi);
            EXPECT_LE(-font.lfHeight, size);
            EXPECT_GE(-font.lfHeight, text ? size - size / 10 : size);
            EXPECT_EQ(font.lfWeight >= FW_BOLD, r.Font.Bold);
            EXPECT_EQ(font.lfUnderline != 0, r.Font.Underline);
        }

        RECT box;
        GetClientRect(control, &box);
        const int width = TextWidth(control);
        if (r.Kind == TControlKind::Label && (r.Flags & cfWordWrap)) {
            // Every line of the wrapped text lies inside the box, as measured
            // and as drawn given all the height it wants.
            EXPECT_LE(TextHeight(control, box.right), box.bottom);
            EXPECT_LE(DrawnTextExtent(control, box.right, 3 * box.bottom + 40).bottom, box.bottom);
        } else if (r.Kind == TControlKind::Label) {
            EXPECT_LE(width, box.right);
            // Drawn with room to spare, the text still ends inside the box
            // (a right-aligned text keeps its margin on the left instead).
            const int wide = 3 * box.right + 40;
            const RECT ink = DrawnTextExtent(control, wide, box.bottom);
            EXPECT_LE((r.Flags & cfAlignRight) ? wide - ink.left : ink.right, box.right)
                << "drawn wider than its box";
        } else if (r.Kind == TControlKind::CheckBox) {
            EXPECT_LE(width + GetSystemMetrics(SM_CXMENUCHECK), box.right);
            EXPECT_LE(DrawnTextExtent(control, 3 * box.right + 40, box.bottom).right, box.right)
                << "drawn wider than its box";
        } else if (r.Kind == TControlKind::Button) {
            EXPECT_LE(width + 2 * GetSystemMetrics(SM_CXEDGE), box.right);
        } else if (r.Kind == TControlKind::Picture) {
            // Drawn at the scaled size, not stretched by the control.
            BITMAP picture = {};
            GetObjectW(
                reinterpret_cast<HBITMAP>(SendMessageW(control, STM_GETIMAGE, IMAGE_BITMAP, 0)),
                sizeof(picture), &picture);
            EXPECT_EQ(picture.bmWidth, want.right - want.left);
            EXPECT_EQ(std::abs(picture.bmHeight), want.bottom - want.top);
        }
    }
}

void ExpectClientSize(HWND window, const TFormTable& table, int dpi) {
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, AtDpi(table.Width, dpi)) << table.ClassName;
    EXPECT_EQ(client.bottom, AtDpi(table.Height, dpi)) << table.ClassName;
}

} // namespace

TEST_F(MainWindow, EveryWindowTakesPlacesAndFontsFromTheLayoutAtTheDpiAndTextsFit) {
    const int dpi = TestDpi();
    TfrmMain& main = *Window;
    // The manifest makes the windows aware of the DPI; they pick it up.
    EXPECT_EQ(WindowDpi(main.Handle), dpi);
    ExpectClientSize(main.Handle, ui_TfrmMain::Form, dpi);
    for (int page : {0, 1, 2}) {
        main.SelectPage(page);
        main.UpdatePageState();
        ExpectLayout(*main.Controls, dpi);
    }
    ExpectLayout(main.Paste->Controls, dpi);
    ExpectLayout(main.Sheet->Controls, dpi);
    ExpectLayout(main.Import->Controls, dpi);

    TfrmOptions options(main.Handle, *Fakes.Urls);
    ExpectClientSize(options.Handle, ui_TfrmOptions::Form, dpi);
    ExpectLayout(*options.Controls, dpi);
    // The link keeps its right edge.
    const RECT link = PlaceInParent(options[ui_TfrmOptions::Label4]);
    const TControlRow& linkRow = options.Controls->Row(ui_TfrmOptions::Label4);
    EXPECT_EQ(link.right, AtDpi(linkRow.X + linkRow.W, dpi));

    TfrmAgreement agreement(main.Handle);
    ExpectClientSize(agreement.Handle, ui_TfrmAgreement::Form, dpi);
    ExpectLayout(*agreement.Controls, dpi);

    TRecordingPrompts prompts;
    TXLSRead reader;
    TTransactionsCellSource cells(reader);
    TfrmLoadSpreadsheet load(main.Handle, *Fakes.Sound, prompts, cells);
    ExpectClientSize(load.Handle, ui_TfrmLoadSpreadsheet::Form, dpi);
    ExpectLayout(*load.Controls, dpi);
    // The options strip folds by its height in the layout, scaled.
    load.SetDialogHeight(load.DialogHeight() - 48);
    RECT client;
    GetClientRect(load.Handle, &client);
    EXPECT_EQ(client.bottom, AtDpi(ui_TfrmLoadSpreadsheet::Form.Height - 48, dpi));
}

TEST_F(MainWindow, MovingToAMonitorOfAnotherDpiLaysTheWindowOutAgain) {
    TfrmMain& main = *Window;
    const int before = TestDpi();
    for (const int dpi : {before == 192 ? 96 : 192, 144, before}) {
        RECT frame;
        GetWindowRect(main.Handle, &frame);
        // The system's suggestion: the frame at the new DPI, moved a little.
        RECT suggested = {frame.left + 10, frame.top + 20, 0, 0};
        RECT size = {0, 0, AtDpi(ui_TfrmMain::Form.Width, dpi),
                     AtDpi(ui_TfrmMain::Form.Height, dpi)};
        AdjustWindowRectEx(&size, static_cast<DWORD>(GetWindowLongPtrW(main.Handle, GWL_STYLE)),
                           FALSE, static_cast<DWORD>(GetWindowLongPtrW(main.Handle, GWL_EXSTYLE)));
        suggested.right = suggested.left + size.right - size.left;
        suggested.bottom = suggested.top + size.bottom - size.top;
        SendMessageW(main.Handle, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&suggested));
        ProcessPendingMessages();
        SCOPED_TRACE(dpi);
        GetWindowRect(main.Handle, &frame);
        EXPECT_EQ(frame.left, suggested.left);
        EXPECT_EQ(frame.top, suggested.top);
        EXPECT_EQ(frame.right, suggested.right);
        EXPECT_EQ(frame.bottom, suggested.bottom);
        EXPECT_EQ(main.Controls->Dpi(), dpi);
        ExpectLayout(*main.Controls, dpi);
        // The pages' controls follow, inside the page control's new pages.
        ExpectLayout(main.Paste->Controls, dpi);
        ExpectLayout(main.Sheet->Controls, dpi);
        ExpectLayout(main.Import->Controls, dpi);
    }
}

TEST_F(MainWindow, ControlsTakeTextsHintsAndStylesFromTheLayout) {
    TfrmMain& main = *Window;
    EXPECT_EQ(GetControlText(main[ui_TfrmMain::btnStart]), L"Start Macro");
    EXPECT_EQ(GetControlText(main[ui_TfrmMain::btnOptions]), L"Options...");
    EXPECT_EQ(GetControlText(main[ui_TfrmMain::Label1]), L"Quillane");
    EXPECT_EQ(GetControlText(main[ui_TfrmMain::Label7]),
              L"4. Open the Group Invitation dialog and click on the search box as shown in the "
              L"screenshot below.");
    EXPECT_EQ(GetControlText((*main.Sheet)[ui_TfraSpreadsheet::btnCopyAll]), L"Copy All");
    EXPECT_EQ(GetControlText((*main.Sheet)[ui_TfraSpreadsheet::lbConfirmCopy]),
              L"Copied to clipboard");
    // One font object per distinct font.
    EXPECT_EQ(SendMessageW(main[ui_TfrmMain::btnStart], WM_GETFONT, 0, 0),
              SendMessageW((*main.Sheet)[ui_TfraSpreadsheet::btnLogin], WM_GETFONT, 0, 0));

    EXPECT_EQ(main.Controls->Hint(ui_TfrmMain::btnOptions), L"Customize this tool.");
    EXPECT_EQ(main.Paste->Controls.Hint(ui_TfraPaste::btnPasteNames),
              L"Paste names from the clipboard.");

    // Memos: the names box scrolls both ways without wrapping; the import
    // page's help text is read-only, borderless and wraps.
    HWND source = (*main.Paste)[ui_TfraPaste::mmSource];
    EXPECT_TRUE(HasStyle(source, ES_MULTILINE | ES_AUTOHSCROLL | WS_HSCROLL | WS_VSCROLL));
    HWND help = (*main.Import)[ui_TfraImport::Memo1];
    EXPECT_EQ(GetControlText(help).rfind(L"This part is optional. ", 0), 0u);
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

TEST_F(MainWindow, PageSwitchResizesThePagesAndRetitlesStart) {
    TfrmMain& main = *Window;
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
        EXPECT_EQ(place.top, AtDpi(72, TestDpi()));
        EXPECT_EQ(place.bottom, AtDpi(72 + c.Height, TestDpi()));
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

    // The controls' z-order follows the tab order: the page control first,
    // over the instructions it covers when tall.
    HWND top = GetWindow(main.Handle, GW_CHILD);
    EXPECT_EQ(top, main[ui_TfrmMain::pcPages]);
    EXPECT_EQ(GetWindow(top, GW_HWNDNEXT), main[ui_TfrmMain::btnStart]);
    EXPECT_EQ(GetWindow(GetWindow(top, GW_HWNDNEXT), GW_HWNDNEXT), main[ui_TfrmMain::btnOptions]);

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

TEST_F(MainWindow, UserPageChangeUpdatesThePageState) {
    TfrmMain& main = *Window;
    Show(main);
    Fakes.Clipboard->Text = "Already there";
    // What the tab control tells its parent when the user picks a tab.
    SendMessageW(main[ui_TfrmMain::pcPages], TCM_SETCURSEL, 2, 0);
    NMHDR header = {main[ui_TfrmMain::pcPages],
                    static_cast<UINT_PTR>(GetDlgCtrlID(main[ui_TfrmMain::pcPages])),
                    static_cast<UINT>(TCN_SELCHANGE)};
    SendMessageW(main.Handle, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
    EXPECT_EQ(main.CurrentPage(), TMainPage::Import);
    // Text already on the clipboard when the page is entered is not captured.
    EXPECT_EQ(main.Import->Page.LastClipboardText(), "Already there");
    EXPECT_TRUE(HasStyle(main[ui_TfrmMain::tsImport], WS_VISIBLE));
    EXPECT_FALSE(HasStyle(main[ui_TfrmMain::tsTarnwick], WS_VISIBLE));
    EXPECT_EQ(GetControlText(main[ui_TfrmMain::btnStart]), L"Import");
}

TEST_F(MainWindow, RestoringTheMinimizedWindowDuringARunCancelsIt) {
    TfrmMain& main = *Window;
    Show(main);
    // The window manager answers a minimize or restore a little later; the
    // window's state is read after that.
    auto settle = [] {
        for (int i = 0; i < 10; ++i) {
            ProcessPendingMessages();
            Sleep(30);
        }
    };
    main.Logic.Busy = true;
    // The run's own minimize is no restore.
    main.Minimize();
    settle();
    EXPECT_TRUE(main.Minimized());
    EXPECT_FALSE(main.Logic.CancelRequested);
    // The taskbar button restores through the system menu's command.
    SendMessageW(main.Handle, WM_SYSCOMMAND, SC_RESTORE, 0);
    settle();
    EXPECT_TRUE(main.Logic.CancelRequested);
    EXPECT_FALSE(IsIconic(main.Handle));
    // Restoring a window that is not minimized is no restore of the program.
    main.Logic.CancelRequested = false;
    SendMessageW(main.Handle, WM_SYSCOMMAND, SC_RESTORE, 0);
    ShowWindow(main.Handle, SW_RESTORE);
    settle();
    EXPECT_FALSE(main.Logic.CancelRequested);
    // The program's own restore counts as well.
    main.Minimize();
    settle();
    main.Restore();
    settle();
    EXPECT_TRUE(main.Logic.CancelRequested);
}

TEST_F(MainWindow, ModalLoopKeepsTheOwnerDisabledUntilTheResultIsSet) {
    TfrmMain& main = *Window;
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
            dialog = std::make_unique<TfrmOptions>(main.Handle, *Fakes.Urls);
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

TEST_F(MainWindow, AgreementHasNoCloseBoxAndAPaleGreenMemo) {
    TfrmMain& main = *Window;
    TfrmAgreement agreement(main.Handle);
    EXPECT_FALSE(HasStyle(agreement.Handle, WS_SYSMENU));
    RECT client;
    GetClientRect(agreement.Handle, &client);
    EXPECT_EQ(client.right, AtDpi(405, TestDpi()));
    EXPECT_EQ(client.bottom, AtDpi(323, TestDpi()));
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

TEST_F(MainWindow, AnExceptionFromAHandlerReachesTheErrorBoxOnce) {
    std::vector<std::string> errors;
    auto saved = TWin32Window::ErrorSink;
    TWin32Window::ErrorSink = [&](const std::string& message) { errors.push_back(message); };
    {
        TfrmMain& main = *Window;
        HWND paste = (*main.Paste)[ui_TfraPaste::btnPasteNames];
        // The paste button's handler fails on a clipboard another program holds.
        Fakes.Clipboard->Fail = true;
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

namespace {

// Presses a button of the dialog that the code under test is about to show
// modally: a timer of the thread finds the dialog by its caption from inside
// the dialog's own loop.
const wchar_t* PressCaption = nullptr;
const wchar_t* PressButton = nullptr;
void CALLBACK PressTimer(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = FindWindowW(L"QuillaneForm", PressCaption);
    HWND button = dialog ? FindWindowExW(dialog, nullptr, L"Button", PressButton) : nullptr;
    if (!button || !IsWindowVisible(dialog))
        return;
    KillTimer(nullptr, timer);
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
}
void PressWhenShown(const wchar_t* caption, const wchar_t* button) {
    PressCaption = caption;
    PressButton = button;
    SetTimer(nullptr, 0, 50, PressTimer);
}

} // namespace

TEST_F(MainWindow, PasteNamesAddsTheClipboardAsNewLinesUnlessARunIsGoing) {
    TfrmMain& main = *Window;
    Fakes.Clipboard->Text = "Ann Lee\nBob Ray";
    main.Paste->btnPasteNamesClick();
    Fakes.Clipboard->Text = "Cid Day";
    main.Paste->btnPasteNamesClick();
    EXPECT_EQ(main.NamesText(), "Ann Lee\nBob Ray\nCid Day");
    // The edit control holds the lines with CR LF.
    EXPECT_EQ(GetControlText((*main.Paste)[ui_TfraPaste::mmSource]),
              L"Ann Lee\r\nBob Ray\r\nCid Day");
    main.Logic.Busy = true;
    main.Paste->btnPasteNamesClick();
    EXPECT_EQ(main.NamesText(), "Ann Lee\nBob Ray\nCid Day");
}

TEST_F(MainWindow, CopiedBatchesShowTheConfirmationUntilTheTimerHidesIt) {
    TfrmMain& main = *Window;
    HWND confirmation = (*main.Sheet)[ui_TfraSpreadsheet::lbConfirmCopy];
    HWND box = (*main.Sheet)[ui_TfraSpreadsheet::cbBatch];
    main.Sheet->Batches = {"Ann Lee,Bob Ray", "Cid Day"};
    SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"1"));
    SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"2"));
    SendMessageW(box, CB_SETCURSEL, 1, 0);
    main.Sheet->btnCopyBatchClick();
    EXPECT_EQ(Fakes.Clipboard->Text, "Cid Day");
    EXPECT_TRUE(HasStyle(confirmation, WS_VISIBLE));
    // The 3000 ms timer's tick hides it.
    SendMessageW(main.Handle, WM_TIMER, 1, 0);
    EXPECT_FALSE(HasStyle(confirmation, WS_VISIBLE));
    main.Sheet->btnCopyAllClick();
    EXPECT_EQ(Fakes.Clipboard->Text, "Ann Lee,Bob Ray\r\nCid Day");
    EXPECT_TRUE(HasStyle(confirmation, WS_VISIBLE));
}

TEST_F(MainWindow, LoadedSpreadsheetFillsTheBatchBox) {
    TfrmMain& main = *Window;
    main.Logic.Settings.SpreadsheetAutoClose = true; // the dialog ends itself after the load
    main.Logic.Settings.SpreadsheetPlaySound = true;
    main.Logic.Settings.SpreadsheetSoundName = "Ding";
    main.Logic.Settings.BatchSize = 20;
    main.Sheet->ChooseFile = [] {
        return std::string(WIN32_SPREADSHEET_FIXTURES "/transactions.xls");
    };
    main.Sheet->btnLoadSpreadsheetClick();
    EXPECT_EQ(Prompts.Log, std::vector<std::string>{});
    ASSERT_FALSE(main.Sheet->Batches.empty());
    // The first sale of the file opens the first batch.
    EXPECT_EQ(main.Sheet->Batches[0].rfind("Jory Sample,", 0), 0u);
    HWND box = (*main.Sheet)[ui_TfraSpreadsheet::cbBatch];
    EXPECT_EQ(SendMessageW(box, CB_GETCOUNT, 0, 0),
              static_cast<LRESULT>(main.Sheet->Batches.size()));
    EXPECT_EQ(main.BatchIndex(), 0);
    EXPECT_TRUE(main.BatchBoxEnabled());
    EXPECT_TRUE(IsWindowEnabled((*main.Sheet)[ui_TfraSpreadsheet::btnCopyAll]));
    EXPECT_EQ(GetControlText((*main.Sheet)[ui_TfraSpreadsheet::lbBatchTotal]),
              L"of " + std::to_wstring(main.Sheet->Batches.size()));
    EXPECT_EQ(Fakes.Sound->Played, std::vector<std::string>{"ding"});
}

TEST_F(MainWindow, FailedLoadShowsTheErrorAndKeepsTheBatches) {
    TfrmMain& main = *Window;
    main.Sheet->Batches = {"Ann Lee"};
    main.Sheet->ChooseFile = [this] { return Dir.File("missing.xls"); };
    // After the error box the dialog stays open with "&Cancel": Alt+C ends it.
    Prompts.OnError = [] {
        HWND dialog = FindWindowW(L"QuillaneForm", L"Load Spreadsheet");
        PostMessageW(FindWindowExW(dialog, nullptr, L"Button", L"&Cancel"), WM_SYSCHAR, 'c', 0);
    };
    main.Sheet->btnLoadSpreadsheetClick();
    ASSERT_EQ(Prompts.Log.size(), 1u);
    EXPECT_EQ(Prompts.Log[0].rfind("error: ", 0), 0u);
    EXPECT_EQ(main.Sheet->Batches, std::vector<std::string>{"Ann Lee"});
    EXPECT_FALSE(main.BatchBoxEnabled());
}

TEST_F(MainWindow, ImportRecordsTheNamesInTheLogAndClearsOnYes) {
    TfrmMain& main = *Window;
    HWND clip = (*main.Import)[ui_TfraImport::mmClip];
    for (const bool clear : {false, true}) {
        SCOPED_TRACE(clear);
        SetControlText(clip, L"Ann Lee, Bob\r\nCid Day");
        Prompts.Log.clear();
        Prompts.Answer = clear;
        main.StartImport(); // the Start button on this page
        EXPECT_EQ(Prompts.Log,
                  std::vector<std::string>{"confirm: 2 names were added to the dispatchlog.txt "
                                           "file.\r\n1 were excluded (did not contain a "
                                           "space).\r\n\r\nDo you want to clear the text "
                                           "editor?"});
        EXPECT_EQ(GetControlText(clip), clear ? L"" : L"Ann Lee, Bob\r\nCid Day");
    }
    EXPECT_EQ(ReadFile(main.Logic.GetLogFileName()),
              "Ann Lee\r\nCid Day\r\nAnn Lee\r\nCid Day\r\n");
}

TEST_F(MainWindow, ClipboardPollCapturesEachNewTextOnce) {
    TfrmMain& main = *Window;
    main.Logic.Settings.ImportAutoPaste = true;
    main.Logic.Settings.ImportPlaySound = true;
    main.Logic.Settings.ImportSoundName = "Ding";
    Fakes.Clipboard->Text = "Old Text";
    main.SelectPage(2);
    main.UpdatePageState();
    HWND clip = (*main.Import)[ui_TfraImport::mmClip];
    const char* const clipboard[] = {"Old Text", "Ann Lee", "Ann Lee", "Bob Ray"};
    for (const char* text : clipboard) {
        Fakes.Clipboard->Text = text;
        // The poll's tick, as the 1000 ms timer gives it.
        SendMessageW(main.Handle, WM_TIMER, 2, 0);
    }
    EXPECT_EQ(GetControlText(clip), L"Ann Lee\r\nBob Ray");
    EXPECT_EQ(Fakes.Sound->Played, (std::vector<std::string>{"ding", "ding"}));
    Fakes.Clipboard->Fail = true;
    SendMessageW(main.Handle, WM_TIMER, 2, 0);
    EXPECT_EQ(Prompts.Log, std::vector<std::string>{"error: Cannot open clipboard"});
}

TEST_F(MainWindow, OptionsDialogShowsTheSettingsAndReadsThemBack) {
    TfrmMain& main = *Window;
    TfrmOptions dialog(main.Handle, *Fakes.Urls);
    using namespace ui_TfrmOptions;
    struct TCase {
        const char* Title;
        std::function<void(TSettings&)> Store;
        int Box;
        const wchar_t* Shown;
        std::function<void(const TSettings&)> Check;
    };
    const TCase cases[] = {
        {"batch 15", [](TSettings& s) { s.BatchSize = 15; }, cbSpreadsheetBatchSize, L"10",
         [](const TSettings& s) { EXPECT_EQ(s.BatchSize, 10); }},
        // No entry chosen: the stored delay stays.
        {"delay 11", [](TSettings& s) { s.SearchDelay = 11; }, cbDurations, L"",
         [](const TSettings& s) { EXPECT_EQ(s.SearchDelay, 11); }},
        {"poll 4", [](TSettings& s) { s.PollInterval = 4; }, cbImportPollInterval, L"4 secs",
         [](const TSettings& s) { EXPECT_EQ(s.PollInterval, 4); }},
        {"macro sound", [](TSettings& s) { s.MacroSoundName = "Siren"; }, cbMacroSoundName,
         L"Alert (long)", [](const TSettings& s) { EXPECT_EQ(s.MacroSoundName, "Alert (long)"); }},
        {"check box", [](TSettings& s) { s.OldViewer = true; }, cbOldViewer,
         L"Old Viewer (Only enable this option if you're using SL viewer 1.22 or older)",
         [](const TSettings& s) { EXPECT_TRUE(s.OldViewer); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        TSettings stored;
        c.Store(stored);
        dialog.WriteSettings(stored);
        EXPECT_EQ(GetControlText(dialog[c.Box]), c.Shown);
        TSettings read = stored;
        dialog.ReadSettings(read);
        c.Check(read);
    }
    // A typed sound name is kept as typed; a typed delay counts by the entry it names.
    SetControlText(dialog[cbMacroSoundName], L"Siren");
    SetControlText(dialog[cbDurations], L"7 seconds");
    TSettings read;
    dialog.ReadSettings(read);
    EXPECT_EQ(read.MacroSoundName, "Siren");
    EXPECT_EQ(read.SearchDelay, 7);

    // Every control the shared table names is this dialog's: each setting
    // comes back as other than its default.
    size_t offered = 0;
    const TSettings chosen = SettingsOffTheirDefaults(offered);
    EXPECT_EQ(offered, 15u);
    dialog.WriteSettings(chosen);
    TSettings back;
    dialog.ReadSettings(back);
    ExpectSameSettings(back, chosen);
}

TEST_F(MainWindow, OptionsAreSavedOnlyWhenApplied) {
    TfrmMain& main = *Window;
    Show(main);
    const std::string ini = main.Logic.GetIniFileName();
    main.Logic.Settings.BatchSize = 15;
    PressWhenShown(L"Options", L"Cancel");
    main.btnOptionsClick();
    EXPECT_EQ(main.Logic.Settings.BatchSize, 15);
    EXPECT_EQ(ReadFile(ini), "");

    PressWhenShown(L"Options", L"Apply");
    main.btnOptionsClick();
    // The shown entry is what "Apply" stores.
    EXPECT_EQ(main.Logic.Settings.BatchSize, 10);
    EXPECT_NE(ReadFile(ini).find("Batch Size=10"), std::string::npos);
    EXPECT_TRUE(IsWindowEnabled(main.Handle));
}

TEST_F(MainWindow, LogoLoginAndLinkOpenTheirPages) {
    TfrmMain& main = *Window;
    TfrmOptions options(main.Handle, *Fakes.Urls);
    struct TCase {
        const char* Title;
        HWND Control;
        std::vector<std::string> Asked;
        std::string Opened;
    };
    const TCase cases[] = {
        // The logo asks first; the login button and the options' link do not.
        {"logo",
         main[ui_TfrmMain::Image1],
         {"confirm: Would you like to visit our website now?"},
         "https://www.orrinwell.example/"},
        {"login",
         (*main.Sheet)[ui_TfraSpreadsheet::btnLogin],
         {},
         "https://secondlife.com/account/"},
        {"link", options[ui_TfrmOptions::Label4], {}, "https://www.orrinwell.example/"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        Prompts.Log.clear();
        Fakes.Urls->Opened.clear();
        // The click as the control reports it to its parent (BN_CLICKED and
        // STN_CLICKED are both 0).
        SendMessageW(GetParent(c.Control), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(c.Control), 0),
                     reinterpret_cast<LPARAM>(c.Control));
        EXPECT_EQ(Prompts.Log, c.Asked);
        EXPECT_EQ(Fakes.Urls->Opened, std::vector<std::string>{c.Opened});
    }
}

TEST(Win32MainWindowStart, AutorunTypesTheClipboardAndAutocloseEndsTheProgram) {
    TTempDir dir;
    TFakeServices fakes;
    TRecordingPrompts prompts;
    fakes.Pump->OnProcess = [] { ProcessPendingMessages(); };
    fakes.Clipboard->Text = "Ann Lee, Bob";
    TfrmMain main(fakes.Platform, {"AUTORUN", "autoclose"}, dir.File("quillane.exe"), &prompts);
    Show(main);
    main.FormShow();
    // No agreement and no update check under "autorun"; the run typed the
    // one avatar name and closed the window.
    EXPECT_EQ(prompts.Log, std::vector<std::string>{});
    EXPECT_TRUE(fakes.Http->Requests.empty());
    EXPECT_EQ(main.NamesText(), "Ann Lee, Bob");
    EXPECT_FALSE(fakes.Keys->Events.empty());
    EXPECT_EQ(fakes.Clipboard->Written, std::vector<std::string>{"ann.lee"});
    EXPECT_EQ(ReadFile(main.Logic.GetLogFileName()), "Ann Lee\r\n");
    EXPECT_FALSE(IsWindowVisible(main.Handle));
    EXPECT_EQ(main.Logic.ExitCode, 0);
    // The program's end is on its way to the message loop.
    MSG quit;
    EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST(Win32MainWindowStart, FirstStartShowsTheAgreementAndARefusalEndsTheProgram) {
    for (const bool agree : {true, false}) {
        SCOPED_TRACE(agree);
        TTempDir dir;
        TFakeServices fakes;
        TRecordingPrompts prompts;
        fakes.Pump->OnProcess = [] { ProcessPendingMessages(); };
        TfrmMain main(fakes.Platform, {}, dir.File("quillane.exe"), &prompts);
        main.Logic.Settings.CheckForUpdates = false;
        Show(main);
        PressWhenShown(L"User Agreement", agree ? L"I Agree" : L"I Don't Agree");
        main.FormShow();
        EXPECT_EQ(GetControlText(main.Handle), L"Quillane 2.1 - Macro by Orrinwell");
        EXPECT_EQ(main.Logic.Settings.AgreementAccepted, agree);
        EXPECT_EQ(IsWindowVisible(main.Handle) != FALSE, agree);
        MSG quit;
        EXPECT_EQ(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE, !agree);
    }
}

// The real taskbar indicator on the main window: a run goes as with the fake,
// before the taskbar has made the button (no taskbar) and after (the shell
// may implement the interface only in part, as Wine's does). Page 1 then
// says what the run did, and the same names again take a Yes.
TEST(Win32MainWindowTaskbar, ARunWithTheTaskbarIndicatorTypesAndEndsNormally) {
    TTempDir dir;
    TFakeServices fakes;
    TRecordingPrompts prompts;
    fakes.Pump->OnProcess = [] { ProcessPendingMessages(); };
    fakes.Platform.Indicator = CreateTaskbarIndicator();
    TfrmMain main(fakes.Platform, {}, dir.File("quillane.exe"), &prompts);
    Show(main);
    main.Logic.Settings.SearchDelay = 0;
    main.Logic.Settings.MacroPlaySound = false;
    fakes.Keys->Focus = 0x5a000001;
    main.SetNamesText("Ann Lee\nBob Ray");
    main.Logic.btnStartClick();
    EXPECT_EQ(ReadFile(main.Logic.GetLogFileName()), "Ann Lee\r\nBob Ray\r\n");

    // As the shell tells a window that its button exists.
    SendMessageW(main.Handle, RegisterWindowMessageW(L"TaskbarButtonCreated"), 0, 0);
    prompts.Answer = true;
    main.Logic.btnStartClick();
    EXPECT_EQ(prompts.Log, std::vector<std::string>{"confirm-no: The names in the box were all "
                                                    "typed in the last run. Type them again?"});
    EXPECT_EQ(ReadFile(main.Logic.GetLogFileName()),
              "Ann Lee\r\nBob Ray\r\nAnn Lee\r\nBob Ray\r\n");
    EXPECT_EQ(GetControlText(main.Handle), L"Quillane 2.1 - Macro by Orrinwell");
    EXPECT_EQ(GetControlText(main[ui_TfrmMain::lbRunResult]),
              L"All 2 names typed: press \"Send Invitations\" in the viewer.");
    EXPECT_TRUE(IsWindowVisible(main[ui_TfrmMain::lbRunResult]));
    // The user comes back; the button stops asking for attention.
    main.Logic.HandleAppRestore();
    main.SelectPage(1);
    main.UpdatePageState();
    EXPECT_FALSE(IsWindowVisible(main[ui_TfrmMain::lbRunResult]));
}
