#include "win32/dialogs.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "core/webaddresses.h"
#include "frontend/mainview.h"
#include "frontend/windowtexts.h"
#include "platform/platform.h"
#include "win32ui_agreement.h"
#include "win32ui_loadspreadsheet.h"
#include "win32ui_options.h"

namespace {

// A dialog border; the agreement and the load dialog have no title-bar buttons.
constexpr DWORD DialogStyle = WS_POPUP | WS_CAPTION;
constexpr DWORD DialogExStyle = WS_EX_DLGMODALFRAME;

// The load dialog's timer.
constexpr UINT_PTR LoadTimer = 1;

} // namespace

// ---- TfrmAgreement

TfrmAgreement::TfrmAgreement(HWND owner)
    : TWin32Window(ui_TfrmAgreement::Form, owner, DialogStyle, DialogExStyle) {
    SetControlText((*this)[ui_TfrmAgreement::Memo1], ToEditText(AgreementText));
    // Handlers are keyed by the button's window handle and capture this, so the dialog object must
    // stay in place while its window lives.
    OnClick[(*this)[ui_TfrmAgreement::Button1]] = [this] { ModalResult = mrYes; };
    OnClick[(*this)[ui_TfrmAgreement::Button2]] = [this] { ModalResult = mrNo; };
    CentreOn(owner);
}

LRESULT TfrmAgreement::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Without a close box the dialog ends only with an answer: Alt+F4 is no answer.
    if (message == WM_CLOSE)
        return 0;
    return TWin32Window::HandleMessage(message, wParam, lParam);
}

// ---- TfrmOptions

TfrmOptions::TfrmOptions(HWND owner, IUrlOpener& urls)
    : TWin32Window(ui_TfrmOptions::Form, owner, DialogStyle | WS_SYSMENU, DialogExStyle),
      Urls(urls) {
    HWND link = (*this)[ui_TfrmOptions::Label4];
    // The link keeps its right edge, whatever the length of the address.
    Controls->SetTextAnchor(ui_TfrmOptions::Label4, TTextAnchor::Right);
    // SetText refits the label through Place, which finds the right anchor already recorded, so
    // the new caption is fitted against that edge.
    Controls->SetText(ui_TfrmOptions::Label4, ToWide(MakerWebsiteCaption));

    OnClick[(*this)[ui_TfrmOptions::btnApply]] = [this] { ModalResult = mrOk; };
    OnClick[(*this)[ui_TfrmOptions::btnCancel]] = [this] { ModalResult = mrCancel; };
    OnClick[link] = [this] { Label4Click(); };
    OnEscape = [this] { ModalResult = mrCancel; };
    CentreOn(owner);
}

// Page 0 is selected on each showing, whatever page the table marks visible or an earlier showing
// left open.
int TfrmOptions::ShowModal() {
    Controls->SelectPage(ui_TfrmOptions::pcOptions, 0);
    return TWin32Window::ShowModal();
}

void TfrmOptions::Label4Click() {
    Urls.Open(MakerWebsiteUrl);
}

// Names are compared exactly and the first match wins. Failure throws, so callers use the row
// without testing it.
int TfrmOptions::RowNamed(const char* control) const {
    for (int row = 0; row < Controls->Table.RowCount; ++row)
        if (std::strcmp(Controls->Row(row).Name, control) == 0)
            return row;
    // A renamed control is a programming error, not something to skip.
    throw std::logic_error(std::string("The options dialog has no control ") + control);
}

bool TfrmOptions::Checked(const char* control) const {
    return SendMessageW((*this)[RowNamed(control)], BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TfrmOptions::SetChecked(const char* control, bool checked) {
    SendMessageW((*this)[RowNamed(control)], BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// An index of -1 makes CB_SETCURSEL drop the selection; the text is then emptied too, so that
// ChosenEntry cannot match an old one.
void TfrmOptions::SetEntry(const char* control, int index) {
    HWND box = (*this)[RowNamed(control)];
    SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    if (index < 0)
        SetControlText(box, L"");
}

// The text is compared instead of asking for the selected index, so an entry typed by hand into an
// editable box counts as chosen. The match is exact: with the items "A" and "B", a typed "B" gives
// 1 and "b" gives -1.
int TfrmOptions::ChosenEntry(const char* control) const {
    const int row = RowNamed(control);
    const std::wstring text = GetControlText((*this)[row]);
    const TControlRow& r = Controls->Row(row);
    for (int i = 0; i < r.ItemCount; ++i)
        if (text == r.Items[i])
            return i;
    // The text is none of the entries; Text() still returns what the box holds.
    return -1;
}

std::string TfrmOptions::Text(const char* control) const {
    return FromWide(GetControlText((*this)[RowNamed(control)]));
}

// ---- TfrmLoadSpreadsheet

TfrmLoadSpreadsheet::TfrmLoadSpreadsheet(HWND owner, ISoundPlayer& sound, IMainPrompts& prompts,
                                         ICellSource& cells)
    : TWin32Window(ui_TfrmLoadSpreadsheet::Form, owner, DialogStyle, DialogExStyle),
      Logic(*this, sound, cells), Prompts(prompts) {
    OnClick[(*this)[ui_TfrmLoadSpreadsheet::btnClose]] = [this] { btnCloseClick(); };
    OnClick[(*this)[ui_TfrmLoadSpreadsheet::lbOptions]] = [this] { lbOptionsClick(); };
    // Centred on its owner at full height, as the layout was drawn; the
    // options strip then folds away below.
    CentreOn(owner);
}

bool TfrmLoadSpreadsheet::CloseWhenLoaded() const {
    return SendMessageW((*this)[ui_TfrmLoadSpreadsheet::cbAutoClose], BM_GETCHECK, 0, 0) ==
           BST_CHECKED;
}

// BM_SETCHECK sends no BN_CLICKED, so setting the box from code does not pass for a click by the
// user.
void TfrmLoadSpreadsheet::SetCloseWhenLoaded(bool value) {
    SendMessageW((*this)[ui_TfrmLoadSpreadsheet::cbAutoClose], BM_SETCHECK,
                 value ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool TfrmLoadSpreadsheet::PlaySoundWhenLoaded() const {
    return SendMessageW((*this)[ui_TfrmLoadSpreadsheet::cbPlaySound], BM_GETCHECK, 0, 0) ==
           BST_CHECKED;
}

void TfrmLoadSpreadsheet::SetPlaySoundWhenLoaded(bool value) {
    SendMessageW((*this)[ui_TfrmLoadSpreadsheet::cbPlaySound], BM_SETCHECK,
                 value ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Logic.FormShow runs to its end before the base class's ShowModal is entered, so what it sets up
// is in place when the dialog starts.
int TfrmLoadSpreadsheet::ShowModal() {
    FormShow();
    return TWin32Window::ShowModal();
}

// In the layout's units: the client area's height, unscaled.
int TfrmLoadSpreadsheet::DialogHeight() {
    RECT client;
    GetClientRect(Handle, &client);
    // If LayoutDpi is 96, a client area 450 pixels high at 144 DPI is reported as 300.
    return MulDiv(client.bottom, LayoutDpi, Controls->Dpi());
}

void TfrmLoadSpreadsheet::SetDialogHeight(int height) {
    RECT client, frame;
    GetClientRect(Handle, &client);
    GetWindowRect(Handle, &frame);
    // The window's size includes caption and frame, the layout's height does not. A frame of 489
    // over a client area of 450 gives a border of 39; 200 units at one and a half scale then make
    // a window of 39 + 300 = 339 pixels. The top edge stays put, so the dialog folds at the
    // bottom.
    const int border = (frame.bottom - frame.top) - client.bottom;
    SetWindowPos(Handle, nullptr, 0, 0, frame.right - frame.left, border + Controls->Scaled(height),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TfrmLoadSpreadsheet::SetOptionsCaption(const std::string& text) {
    Controls->SetText(ui_TfrmLoadSpreadsheet::lbOptions, ToWide(text));
}

void TfrmLoadSpreadsheet::SetCloseCaption(const std::string& text) {
    Controls->SetText(ui_TfrmLoadSpreadsheet::btnClose, ToWide(text));
}

void TfrmLoadSpreadsheet::FocusClose() {
    SetFocus((*this)[ui_TfrmLoadSpreadsheet::btnClose]);
}

// With no callback the ticks arrive as WM_TIMER in HandleMessage. They repeat until StopTimer, and
// a second start with the same id replaces the first.
void TfrmLoadSpreadsheet::StartTimer(int milliseconds) {
    SetTimer(Handle, LoadTimer, static_cast<UINT>(milliseconds), nullptr);
}

void TfrmLoadSpreadsheet::StopTimer() {
    KillTimer(Handle, LoadTimer);
}

// SetCursor changes the pointer at once; Busy keeps it so, since the next mouse move brings a
// WM_SETCURSOR that would put the arrow back.
void TfrmLoadSpreadsheet::SetBusyCursor(bool busy) {
    Busy = busy;
    SetCursor(LoadCursorW(nullptr, busy ? IDC_WAIT : IDC_ARROW));
}

void TfrmLoadSpreadsheet::AddProgressLine(const std::string& line) {
    AppendLines((*this)[ui_TfrmLoadSpreadsheet::mmProgress], line);
}

void TfrmLoadSpreadsheet::SetProgressRange(int maximum) {
    HWND bar = (*this)[ui_TfrmLoadSpreadsheet::oProgress];
    // PBM_SETRANGE32 takes a full int, where PBM_SETRANGE would cut the maximum to 16 bits. The
    // position goes back to 0 for the new range.
    SendMessageW(bar, PBM_SETRANGE32, 0, maximum);
    SendMessageW(bar, PBM_SETPOS, 0, 0);
}

void TfrmLoadSpreadsheet::SetProgressPosition(int position) {
    SendMessageW((*this)[ui_TfrmLoadSpreadsheet::oProgress], PBM_SETPOS,
                 static_cast<WPARAM>(position), 0);
}

LRESULT TfrmLoadSpreadsheet::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_TIMER:
        if (wParam == LoadTimer) {
            oTimerTimer();
            return 0;
        }
        break;
    case WM_SETCURSOR:
        if (Busy) {
            // A child control's default handling offers WM_SETCURSOR to its parent first, so TRUE
            // here keeps the wait cursor over controls as well.
            SetCursor(LoadCursorW(nullptr, IDC_WAIT));
            return TRUE;
        }
        break;
    case WM_CLOSE:
        // No close box: only the button ends the dialog, so a running load is
        // never left behind.
        return 0;
    }
    return TWin32Window::HandleMessage(message, wParam, lParam);
}
