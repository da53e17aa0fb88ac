#include "win32/mainform.h"

#include <commdlg.h>

#include <exception>

#include "core/fileio.h"
#include "core/importsummary.h"
#include "core/optionsmap.h"
#include "core/runnames.h"
#include "core/sentlog.h"
#include "core/sounds.h"
#include "frontend/windowtexts.h"
#include "platform/platform.h"
#include "win32/dialogs.h"
#include "win32ui_importpage.h"
#include "win32ui_mainwindow.h"
#include "win32ui_pastepage.h"
#include "win32ui_spreadsheetpage.h"

namespace {

// A fixed single border, a system menu and a minimize box, no maximize box.
constexpr DWORD MainStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr UINT_PTR CopyTimer = 1;      // oTimer: hides the copy confirmation
constexpr UINT_PTR ClipboardTimer = 2; // oTimerClipboard: the Import Names page's poll
constexpr UINT CopyConfirmationMs = 3000;

std::string FromEditText(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n'))
            out += text[i];
    return FromWide(out);
}

} // namespace

TfrmMain::TfrmMain(TPlatform& platform, std::vector<std::string> arguments,
                   std::string executablePath, IMainPrompts* prompts)
    : TWin32Window(ui_TfrmMain::Form, nullptr, MainStyle, 0),
      Logic(platform, *this, prompts ? *prompts : Win32Prompts, std::move(executablePath)),
      Platform(platform) {
    Win32Prompts.Owner = Handle;
    Paste = &AddPageForm(ui_TfrmMain::tsTarnwick, ui_TfraPaste::Form);
    Sheet = &AddPageForm(ui_TfrmMain::tsSpreadsheet, ui_TfraSpreadsheet::Form);
    Import = &AddPageForm(ui_TfrmMain::tsImport, ui_TfraImport::Form);
    // When tall, the page control lies over the step 4 to 6 instructions.
    SetWindowPos((*this)[ui_TfrmMain::pcPages], HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // No batch until a spreadsheet is loaded; the confirmation shows after a copy.
    SendMessageW((*Sheet)[ui_TfraSpreadsheet::cbBatch], CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    ShowWindow((*Sheet)[ui_TfraSpreadsheet::lbConfirmCopy], SW_HIDE);
    SetControlText((*Import)[ui_TfraImport::Memo1], ToEditText(ImportHelpText));
    CentreOn(nullptr);

    OnChange[(*this)[ui_TfrmMain::pcPages]] = [this] { pcPagesChange(); };
    OnClick[(*this)[ui_TfrmMain::btnStart]] = [this] { Logic.btnStartClick(); };
    OnClick[(*this)[ui_TfrmMain::btnOptions]] = [this] { btnOptionsClick(); };
    OnClick[(*this)[ui_TfrmMain::Image1]] = [this] { Logic.Image1Click(); };
    OnClick[(*Paste)[ui_TfraPaste::btnPasteNames]] = [this] { btnPasteNamesClick(); };
    OnClick[(*Sheet)[ui_TfraSpreadsheet::btnLogin]] = [this] { Logic.btnLoginClick(); };
    OnClick[(*Sheet)[ui_TfraSpreadsheet::btnLoadSpreadsheet]] = [this] {
        btnLoadSpreadsheetClick();
    };
    OnClick[(*Sheet)[ui_TfraSpreadsheet::btnCopyBatch]] = [this] { btnCopyBatchClick(); };
    OnClick[(*Sheet)[ui_TfraSpreadsheet::btnCopyAll]] = [this] { btnCopyAllClick(); };
    ChooseSpreadsheetFile = [this] { return OpenFileDialog(); };

    // FormCreate: the command line, then the settings.
    Logic.FormCreate(arguments);
}

TfrmMain::~TfrmMain() {
    KillTimer(Handle, CopyTimer);
    KillTimer(Handle, ClipboardTimer);
}

int TfrmMain::ActivePage() const {
    return Controls->ActivePage(ui_TfrmMain::pcPages);
}

void TfrmMain::SelectPage(int index) {
    Controls->SelectPage(ui_TfrmMain::pcPages, index);
}

TMainPage TfrmMain::CurrentPage() {
    return static_cast<TMainPage>(ActivePage());
}

void TfrmMain::SetCurrentPage(TMainPage page) {
    SelectPage(static_cast<int>(page));
}

void TfrmMain::UpdatePageState() {
    const TPageLook look = PageLook(CurrentPage(), Logic.Settings);
    const TControlRow& pages = Controls->Row(ui_TfrmMain::pcPages);
    Controls->SetBounds(ui_TfrmMain::pcPages, pages.X, pages.Y, pages.W, look.PageHeight);
    SetControlText((*this)[ui_TfrmMain::btnStart], ToWide(look.StartCaption));
    Controls->SetHint(ui_TfrmMain::btnStart, ToWide(look.StartHint));
    // Text already on the clipboard when the Import Names page is entered is
    // not captured.
    if (CurrentPage() == TMainPage::Import)
        LastClipboardText = Platform.Clipboard->GetText();
    if (look.ClipboardPollMs > 0)
        StartClipboardPoll();
    else
        StopClipboardPoll();
    // The instructions below the page control show again where it shrank.
    InvalidateRect(Handle, nullptr, TRUE);
}

void TfrmMain::StartClipboardPoll() {
    SetTimer(Handle, ClipboardTimer,
             static_cast<UINT>(ClipboardPollMilliseconds(Logic.Settings.PollInterval)), nullptr);
    ClipboardPolling = true;
}

void TfrmMain::StopClipboardPoll() {
    KillTimer(Handle, ClipboardTimer);
    ClipboardPolling = false;
}

void TfrmMain::SetCaption(const std::string& text) {
    SetControlText(Handle, ToWide(text));
}

std::string TfrmMain::NamesText() {
    return FromEditText(GetControlText((*Paste)[ui_TfraPaste::mmSource]));
}

void TfrmMain::SetNamesText(const std::string& text) {
    SetControlText((*Paste)[ui_TfraPaste::mmSource], ToEditText(text));
}

void TfrmMain::InsertNamesText(const std::string& text) {
    const std::wstring edit = ToEditText(text);
    SendMessageW((*Paste)[ui_TfraPaste::mmSource], EM_REPLACESEL, TRUE,
                 reinterpret_cast<LPARAM>(edit.c_str()));
}

int TfrmMain::BatchIndex() {
    return static_cast<int>(
        SendMessageW((*Sheet)[ui_TfraSpreadsheet::cbBatch], CB_GETCURSEL, 0, 0));
}

bool TfrmMain::BatchBoxEnabled() {
    return IsWindowEnabled((*Sheet)[ui_TfraSpreadsheet::cbBatch]) != FALSE;
}

void TfrmMain::SetRunControlsEnabled(bool enabled) {
    EnableWindow((*this)[ui_TfrmMain::btnStart], enabled);
    EnableWindow((*this)[ui_TfrmMain::btnOptions], enabled);
    EnableWindow((*Paste)[ui_TfraPaste::mmSource], enabled);
}

void TfrmMain::Minimize() {
    // Minimizing activates the next window, the viewer the user came from.
    ShowWindow(Handle, SW_MINIMIZE);
}

void TfrmMain::Restore() {
    ShowWindow(Handle, SW_RESTORE);
    SetForegroundWindow(Handle);
}

void TfrmMain::Close() {
    SendMessageW(Handle, WM_CLOSE, 0, 0);
}

TWindowId TfrmMain::OwnWindow() {
    return static_cast<TWindowId>(reinterpret_cast<uintptr_t>(Handle));
}

bool TfrmMain::ShowAgreement() {
    TfrmAgreement frmAgreement(Handle);
    return frmAgreement.ShowModal() == mrYes;
}

void TfrmMain::FormShow() {
    Logic.FormShow();
}

void TfrmMain::btnPasteNamesClick() {
    if (Logic.Busy)
        return;
    AppendLines((*Paste)[ui_TfraPaste::mmSource], Platform.Clipboard->GetText());
}

void TfrmMain::btnOptionsClick() {
    if (Logic.Busy)
        return;
    // One dialog per click, freed on every way out.
    TfrmOptions frmOptions(Handle, *Platform.UrlOpener);
    frmOptions.WriteSettings(Logic.Settings);
    if (frmOptions.ShowModal() != mrOk)
        return;
    frmOptions.ReadSettings(Logic.Settings);
    Logic.SaveSettings();

    // The clipboard poll follows its two settings at once when the Import
    // Names page is open: switching it off stops capturing, switching it on
    // starts from what the clipboard holds now, as entering the page does.
    if (CurrentPage() == TMainPage::Import) {
        if (!Logic.Settings.ImportAutoPaste) {
            StopClipboardPoll();
        } else {
            if (!ClipboardPolling)
                LastClipboardText = Platform.Clipboard->GetText();
            StartClipboardPoll();
        }
    }
}

std::string TfrmMain::OpenFileDialog() {
    wchar_t file[MAX_PATH * 4] = {};
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = Handle;
    // The load goes by the file's content; the filter only helps to find it.
    dialog.lpstrFilter =
        L"Transaction files (*.xls;*.csv)\0*.xls;*.csv\0Excel files (*.xls)\0*.xls\0"
        L"CSV files (*.csv)\0*.csv\0All files (*.*)\0*.*\0";
    dialog.lpstrFile = file;
    dialog.nMaxFile = static_cast<DWORD>(std::size(file));
    dialog.lpstrDefExt = L"xls";
    dialog.Flags =
        OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!GetOpenFileNameW(&dialog))
        return {};
    // File names travel as UTF-8, so any name the system allows opens.
    return PathFromWide(file);
}

void TfrmMain::btnLoadSpreadsheetClick() {
    const std::string fileName = ChooseSpreadsheetFile ? ChooseSpreadsheetFile() : std::string();
    if (fileName.empty())
        return;

    // Freed on every way out, with the main window as its owner meanwhile.
    TfrmLoadSpreadsheet frmLoad(Handle, *Platform.Sound, Logic.Prompts);
    TSettings& s = Logic.Settings;
    frmLoad.SpreadsheetFile = fileName;
    frmLoad.LogFile = Logic.GetLogFileName();
    frmLoad.Batches = &Batches;
    frmLoad.BatchSize = s.BatchSize;
    frmLoad.SetCloseWhenLoaded(s.SpreadsheetAutoClose);
    frmLoad.SetPlaySoundWhenLoaded(s.SpreadsheetPlaySound);
    frmLoad.SoundResource = GetSoundResourceName(s.SpreadsheetSoundName, "alert_long");

    // A cancelled or failed load has left Batches alone: the page keeps
    // offering what it offered, with the same selection.
    if (frmLoad.ShowModal() != mrOk)
        return;
    // In memory only, until the options dialog next saves all settings.
    s.SpreadsheetAutoClose = frmLoad.CloseWhenLoaded();
    s.SpreadsheetPlaySound = frmLoad.PlaySoundWhenLoaded();
    HWND box = (*Sheet)[ui_TfraSpreadsheet::cbBatch];
    bool ready = false;
    if (!Batches.empty()) {
        SendMessageW(box, CB_RESETCONTENT, 0, 0);
        for (size_t i = 1; i <= Batches.size(); ++i)
            SendMessageW(box, CB_ADDSTRING, 0,
                         reinterpret_cast<LPARAM>(std::to_wstring(i).c_str()));
        SendMessageW(box, CB_SETCURSEL, 0, 0);
        SetControlText((*Sheet)[ui_TfraSpreadsheet::lbBatchTotal],
                       L"of " + std::to_wstring(Batches.size()));
        ready = true;
    }
    // No batch: the items and total of the last good load stay, disabled,
    // and Start refuses them.
    EnableWindow(box, ready);
    EnableWindow((*Sheet)[ui_TfraSpreadsheet::btnCopyBatch], ready);
    EnableWindow((*Sheet)[ui_TfraSpreadsheet::btnCopyAll], ready);
}

void TfrmMain::btnCopyBatchClick() {
    const int index = BatchIndex();
    if (index < 0 || static_cast<size_t>(index) >= Batches.size())
        return;
    Platform.Clipboard->SetText(Batches[static_cast<size_t>(index)]);
    ShowCopiedConfirmation();
}

void TfrmMain::btnCopyAllClick() {
    Platform.Clipboard->SetText(JoinBatches(Batches));
    ShowCopiedConfirmation();
}

void TfrmMain::ShowCopiedConfirmation() {
    // Setting the timer again restarts its interval: the label stays three
    // seconds after the latest copy.
    ShowWindow((*Sheet)[ui_TfraSpreadsheet::lbConfirmCopy], SW_SHOWNA);
    SetTimer(Handle, CopyTimer, CopyConfirmationMs, nullptr);
}

void TfrmMain::oTimerTimer() {
    KillTimer(Handle, CopyTimer);
    ShowWindow((*Sheet)[ui_TfraSpreadsheet::lbConfirmCopy], SW_HIDE);
}

void TfrmMain::oTimerClipboardTimer() {
    std::string text;
    try {
        text = Platform.Clipboard->GetText();
    } catch (const std::exception& e) {
        // The error box's own message loop keeps timers running: pause the
        // poll while the box is open, so a clipboard that stays busy gives one
        // box at a time instead of a new one every tick.
        const bool polling = ClipboardPolling;
        StopClipboardPoll();
        Logic.Prompts.Error(e.what());
        if (polling && CurrentPage() == TMainPage::Import)
            StartClipboardPoll();
        return;
    }
    if (text == LastClipboardText)
        return;
    LastClipboardText = text;
    AppendLines((*Import)[ui_TfraImport::mmClip], text);
    if (Logic.Settings.ImportPlaySound)
        Logic.PlaySoundResource(
            GetSoundResourceName(Logic.Settings.ImportSoundName, "alert_short"));
}

void TfrmMain::ImportNames() {
    // The import always records into the log, whatever LogNames says.
    TSentLog log;
    const bool logUsable = log.OpenSentLog(Logic.GetLogFileName());
    HWND clip = (*Import)[ui_TfraImport::mmClip];
    const TImportItems items = CollectImportItems(FromEditText(GetControlText(clip)));
    int added = 0;
    {
        HCURSOR old = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        for (const std::string& name : items.Names)
            if (logUsable && log.AppendSentLog(name))
                ++added;
        SetCursor(old);
    }
    // Closing can reveal a failed write; that error goes to the error box
    // instead of the summary.
    log.CloseSentLog();

    if (Logic.Prompts.Confirm(ImportSummary(added, items.Excluded)))
        SetControlText(clip, L"");
}

void TfrmMain::Restored() {
    if (!WasMinimized)
        return;
    WasMinimized = false;
    Logic.HandleAppRestore();
}

LRESULT TfrmMain::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SYSCOMMAND:
        // The restore of the minimized program (taskbar button or the
        // program's own restore) cancels a run that is going on.
        if ((wParam & 0xFFF0) == SC_RESTORE && IsIconic(Handle)) {
            const LRESULT result = TWin32Window::HandleMessage(message, wParam, lParam);
            Restored();
            return result;
        }
        break;
    case WM_SIZE:
        // Only a change from minimized to shown counts, not the run's own minimize.
        if (wParam == SIZE_MINIMIZED)
            WasMinimized = true;
        else if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED)
            Restored();
        break;
    case WM_TIMER:
        if (wParam == CopyTimer)
            oTimerTimer();
        else if (wParam == ClipboardTimer)
            oTimerClipboardTimer();
        return 0;
    case WM_CLOSE:
        // During a run the window closes after the run's clean-up.
        if (!Logic.CloseQuery())
            return 0;
        StopClipboardPoll();
        ShowWindow(Handle, SW_HIDE);
        PostQuitMessage(Logic.ExitCode);
        return 0;
    }
    return TWin32Window::HandleMessage(message, wParam, lParam);
}
