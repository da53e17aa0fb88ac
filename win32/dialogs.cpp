#include "win32/dialogs.h"

#include "win32ui_agreement.h"
#include "win32ui_loadspreadsheet.h"
#include "win32ui_options.h"

namespace {
// A dialog border; the agreement and the load dialog have no title-bar buttons.
constexpr DWORD DialogStyle = WS_POPUP | WS_CAPTION;
constexpr DWORD DialogExStyle = WS_EX_DLGMODALFRAME;
} // namespace

TfrmAgreement::TfrmAgreement(HWND owner)
    : TWin32Window(ui_TfrmAgreement::Form, owner, DialogStyle, DialogExStyle) {
    OnClick[(*this)[ui_TfrmAgreement::Button1]] = [this] { ModalResult = mrYes; };
    OnClick[(*this)[ui_TfrmAgreement::Button2]] = [this] { ModalResult = mrNo; };
    CentreOn(owner);
}

TfrmOptions::TfrmOptions(HWND owner)
    : TWin32Window(ui_TfrmOptions::Form, owner, DialogStyle | WS_SYSMENU, DialogExStyle) {
    OnClick[(*this)[ui_TfrmOptions::btnApply]] = [this] { ModalResult = mrOk; };
    OnClick[(*this)[ui_TfrmOptions::btnCancel]] = [this] { ModalResult = mrCancel; };
    OnEscape = [this] { ModalResult = mrCancel; };
    CentreOn(owner);
}

int TfrmOptions::ShowModal() {
    Controls->SelectPage(ui_TfrmOptions::pcOptions, 0);
    return TWin32Window::ShowModal();
}

TfrmLoadSpreadsheet::TfrmLoadSpreadsheet(HWND owner)
    : TWin32Window(ui_TfrmLoadSpreadsheet::Form, owner, DialogStyle, DialogExStyle) {
    CentreOn(owner);
}
