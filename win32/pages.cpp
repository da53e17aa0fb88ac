#include "win32/pages.h"

#include <commdlg.h>

#include <stdexcept>

#include "core/fileio.h"
#include "frontend/windowtexts.h"
#include "platform/platform.h"
#include "win32/dialogs.h"
#include "win32ui_importpage.h"
#include "win32ui_mainwindow.h"
#include "win32ui_pastepage.h"
#include "win32ui_spreadsheetpage.h"

// Drops a CR only when an LF follows, so "a\r\nb" becomes "a\nb" while a lone CR stays in the
// text.
std::string FromEditText(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n'))
            out += text[i];
    return FromWide(out);
}

// ---- TfraPaste

TfraPaste::TfraPaste(TWin32Window& main, TPlatform& platform, const bool& busy)
    : Controls(main.AddPageForm(ui_TfrmMain::tsTarnwick, ui_TfraPaste::Form)), Platform(platform),
      Busy(busy) {
    // The handler captures this, so the page must stay at one address while clicks can arrive;
    // TfrmMain holds it by pointer.
    main.OnClick[Controls[ui_TfraPaste::btnPasteNames]] = [this] { btnPasteNamesClick(); };
}

void TfraPaste::btnPasteNamesClick() {
    // Busy is a reference to the window's flag, so each click sees its current value, not the one
    // at construction.
    if (Busy)
        return;
    AppendLines(Controls[ui_TfraPaste::mmSource], Platform.Clipboard->GetText());
}

std::string TfraPaste::NamesText() const {
    return FromEditText(GetControlText(Controls[ui_TfraPaste::mmSource]));
}

void TfraPaste::SetNamesText(const std::string& text) {
    SetControlText(Controls[ui_TfraPaste::mmSource], ToEditText(text));
}

void TfraPaste::InsertNamesText(const std::string& text) {
    const std::wstring edit = ToEditText(text);
    // Replaces the selection, or inserts at the caret when nothing is selected; TRUE lets the user
    // undo it.
    SendMessageW(Controls[ui_TfraPaste::mmSource], EM_REPLACESEL, TRUE,
                 reinterpret_cast<LPARAM>(edit.c_str()));
}

void TfraPaste::SetNamesEnabled(bool enabled) {
    EnableWindow(Controls[ui_TfraPaste::mmSource], enabled);
}

// ---- TfraSpreadsheet

TfraSpreadsheet::TfraSpreadsheet(TWin32Window& main, TPlatform& platform, IMainPrompts& prompts,
                                 TSettings& settings, std::function<std::string()> logFileName)
    : Controls(main.AddPageForm(ui_TfrmMain::tsSpreadsheet, ui_TfraSpreadsheet::Form)),
      Logic(*this, platform, settings, std::move(logFileName)), Owner(main.Handle),
      Platform(platform), Prompts(prompts) {
    // No batch until a spreadsheet is loaded; the confirmation shows after a copy.
    SendMessageW(Controls[ui_TfraSpreadsheet::cbBatch], CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    // Logic received *this before Owner, Platform, Prompts and ChooseFile were initialized, so the
    // view methods that use them are usable only from this body on.
    ShowWindow(Controls[ui_TfraSpreadsheet::lbConfirmCopy], SW_HIDE);
    main.OnClick[Controls[ui_TfraSpreadsheet::btnLogin]] = [this] { btnLoginClick(); };
    main.OnClick[Controls[ui_TfraSpreadsheet::btnLoadSpreadsheet]] = [this] {
        btnLoadSpreadsheetClick();
    };
    main.OnClick[Controls[ui_TfraSpreadsheet::btnCopyBatch]] = [this] { btnCopyBatchClick(); };
    main.OnClick[Controls[ui_TfraSpreadsheet::btnCopyAll]] = [this] { btnCopyAllClick(); };
    ChooseFile = [this] { return OpenFileDialog(); };
}

// Zero-based; CB_GETCURSEL gives CB_ERR, which is -1, when nothing is selected, as after
// construction.
int TfraSpreadsheet::BatchIndex() {
    return static_cast<int>(
        SendMessageW(Controls[ui_TfraSpreadsheet::cbBatch], CB_GETCURSEL, 0, 0));
}

bool TfraSpreadsheet::BatchReady() const {
    return IsWindowEnabled(Controls[ui_TfraSpreadsheet::cbBatch]) != FALSE;
}

std::string TfraSpreadsheet::OpenFileDialog() {
    wchar_t file[MAX_PATH * 4] = {};
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = Owner;
    // The load goes by the file's content; the filter only helps to find it.
    dialog.lpstrFilter =
        L"Transaction files (*.xls;*.csv)\0*.xls;*.csv\0Excel files (*.xls)\0*.xls\0"
        L"CSV files (*.csv)\0*.csv\0All files (*.*)\0*.*\0";
    dialog.lpstrFile = file;
    dialog.nMaxFile = static_cast<DWORD>(std::size(file));
    dialog.lpstrDefExt = L"xls";
    const std::wstring startFolder = WidePath(StartFolder);
    if (!StartFolder.empty())
        dialog.lpstrInitialDir = startFolder.c_str();
    dialog.Flags =
        OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!GetOpenFileNameW(&dialog))
        return {};
    // File names travel as UTF-8, so any name the system allows opens.
    return PathFromWide(file);
}

bool TfraSpreadsheet::ShowLoadDialog(TLoadRequest& request) {
    // Freed on every way out, with the main window as its owner meanwhile.
    TfrmLoadSpreadsheet frmLoad(Owner, *Platform.Sound, Prompts);
    frmLoad.SpreadsheetFile = request.SpreadsheetFile;
    frmLoad.LogFile = request.LogFile;
    frmLoad.Batches = request.Batches;
    frmLoad.BatchSize = request.BatchSize;
    frmLoad.SetCloseWhenLoaded(request.CloseWhenLoaded);
    frmLoad.SetPlaySoundWhenLoaded(request.PlaySoundWhenLoaded);
    frmLoad.SoundResource = request.SoundResource;
    // Any result but mrOk leaves the request as it came; after mrOk only the two check box states
    // are copied back.
    if (frmLoad.ShowModal() != mrOk)
        return false;
    request.CloseWhenLoaded = frmLoad.CloseWhenLoaded();
    request.PlaySoundWhenLoaded = frmLoad.PlaySoundWhenLoaded();
    return true;
}

void TfraSpreadsheet::SetBatchItems(const std::vector<std::string>& items) {
    HWND box = Controls[ui_TfraSpreadsheet::cbBatch];
    // Emptying the box also drops its selection, so an old index cannot carry over to the new
    // items.
    SendMessageW(box, CB_RESETCONTENT, 0, 0);
    for (const std::string& item : items)
        SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ToWide(item).c_str()));
    // Selects the first batch; with no items the call fails and BatchIndex stays at -1.
    SendMessageW(box, CB_SETCURSEL, 0, 0);
}

void TfraSpreadsheet::SetBatchTotal(const std::string& text) {
    SetControlText(Controls[ui_TfraSpreadsheet::lbBatchTotal], ToWide(text));
}

void TfraSpreadsheet::SetBatchControlsEnabled(bool enabled) {
    EnableWindow(Controls[ui_TfraSpreadsheet::cbBatch], enabled);
    EnableWindow(Controls[ui_TfraSpreadsheet::btnCopyBatch], enabled);
    EnableWindow(Controls[ui_TfraSpreadsheet::btnCopyAll], enabled);
}

void TfraSpreadsheet::ShowNotice(const std::string& text) {
    Prompts.Inform(text);
}

void TfraSpreadsheet::SetCopyConfirmationShown(bool shown) {
    // SW_SHOWNA shows the label without activating it.
    ShowWindow(Controls[ui_TfraSpreadsheet::lbConfirmCopy], shown ? SW_SHOWNA : SW_HIDE);
}

void TfraSpreadsheet::StartConfirmationTimer(int milliseconds) {
    // Setting a timer with the same window and ID replaces the running one, so another copy
    // restarts the full delay.
    SetTimer(Owner, CopyConfirmationTimer, static_cast<UINT>(milliseconds), nullptr);
}

void TfraSpreadsheet::StopConfirmationTimer() {
    // A Win32 timer repeats until killed, so one that should fire once needs this call.
    KillTimer(Owner, CopyConfirmationTimer);
}

// ---- TfraImport

TfraImport::TfraImport(TWin32Window& main, TPlatform& platform, IMainPrompts& prompts,
                       const TSettings& settings, std::function<std::string()> logFileName)
    : Controls(main.AddPageForm(ui_TfrmMain::tsImport, ui_TfraImport::Form)), Owner(main.Handle),
      Page(platform, *this, prompts, settings, std::move(logFileName)) {
    // Page is declared last in the class, so Owner and CursorBeforeBusy are already set when it
    // receives *this.
    SetControlText(Controls[ui_TfraImport::Memo1], ToEditText(ImportHelpText));
}

void TfraImport::ScrollHelpWhenLong() {
    HWND help = Controls[ui_TfraImport::Memo1];
    RECT client;
    GetClientRect(help, &client);
    HDC dc = GetDC(help);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(help, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(help, dc);
    const auto lines = static_cast<LONG>(SendMessageW(help, EM_GETLINECOUNT, 0, 0));
    ShowScrollBar(help, SB_VERT, lines * metrics.tmHeight > client.bottom);
}

std::string TfraImport::ClipText() {
    return FromEditText(GetControlText(Controls[ui_TfraImport::mmClip]));
}

void TfraImport::AppendClipText(const std::string& text) {
    AppendLines(Controls[ui_TfraImport::mmClip], text);
}

void TfraImport::ClearClipText() {
    SetControlText(Controls[ui_TfraImport::mmClip], L"");
}

void TfraImport::StartPollTimer(int periodMs) {
    SetTimer(Owner, ClipboardTimer, static_cast<UINT>(periodMs), nullptr);
}

void TfraImport::StopPollTimer() {
    KillTimer(Owner, ClipboardTimer);
}

// Calls must come in pairs, true then false: a second true would save the wait cursor as the one
// to restore.
void TfraImport::ShowBusy(bool busy) {
    if (busy)
        CursorBeforeBusy = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    else
        SetCursor(CursorBeforeBusy);
}
