#include "win32/mainform.h"

#include <cstring>
#include <exception>
#include <memory>

#include "core/optionsmap.h"
#include "core/sounds.h"
#include "frontend/optionsdialog.h"
#include "platform/platform.h"
#include "win32/dialogs.h"
#include "win32ui_mainwindow.h"

namespace {

// A fixed single border, a system menu and a minimize box, no maximize box.
constexpr DWORD MainStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

} // namespace

TfrmMain::TfrmMain(TPlatform& platform, std::vector<std::string> arguments,
                   std::string executablePath, IMainPrompts* prompts)
    : TWin32Window(ui_TfrmMain::Form, nullptr, MainStyle, 0),
      Logic(platform, *this, prompts ? *prompts : Win32Prompts, std::move(executablePath)),
      Platform(platform) {
    Win32Prompts.Owner = Handle;
    Paste = std::make_unique<TfraPaste>(*this, platform, Logic.Busy);
    Sheet = std::make_unique<TfraSpreadsheet>(*this, platform, Logic.Prompts, Logic.Settings,
                                              [this] { return Logic.GetLogFileName(); });
    Sheet->Logic.IniFileName = [this] { return Logic.GetIniFileName(); };
    Import = std::make_unique<TfraImport>(*this, platform, Logic.Prompts, Logic.Settings,
                                          [this] { return Logic.GetLogFileName(); });
    // When tall, the page control lies over the step 4 to 6 instructions.
    SetWindowPos((*this)[ui_TfrmMain::pcPages], HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    CentreOn(nullptr);
    ShowWindow((*this)[ui_TfrmMain::lbRunResult], SW_HIDE);
    // The taskbar button shows the run's progress once the taskbar exists.
    if (Platform.Indicator)
        Platform.Indicator->AttachWindow(OwnWindow());

    OnChange[(*this)[ui_TfrmMain::pcPages]] = [this] { pcPagesChange(); };
    OnClick[(*this)[ui_TfrmMain::btnStart]] = [this] { Logic.btnStartClick(); };
    OnClick[(*this)[ui_TfrmMain::btnOptions]] = [this] { btnOptionsClick(); };
    OnClick[(*this)[ui_TfrmMain::Image1]] = [this] { Logic.Image1Click(); };

    // FormCreate: the command line, then the settings.
    Logic.FormCreate(arguments);
}

// The timers belong to the window, so they are stopped here, before the base destructor destroys
// it.
TfrmMain::~TfrmMain() {
    KillTimer(Handle, CopyConfirmationTimer);
    KillTimer(Handle, ClipboardTimer);
}

int TfrmMain::ActivePage() const {
    return Controls->ActivePage(ui_TfrmMain::pcPages);
}

void TfrmMain::SelectPage(int index) {
    Controls->SelectPage(ui_TfrmMain::pcPages, index);
}

// The tab index is the enum value, so TMainPage must list the pages in the order of the tabs.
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
    for (const char* name : StepInstructionControls)
        for (int row = 0; row < Controls->Table.RowCount; ++row)
            if (HWND control = (*this)[row];
                control && std::strcmp(Controls->Row(row).Name, name) == 0)
                ShowWindow(control, look.InstructionsShown ? SW_SHOWNA : SW_HIDE);
    SetControlText((*this)[ui_TfrmMain::btnStart], ToWide(look.StartCaption));
    Controls->SetHint(ui_TfrmMain::btnStart, ToWide(look.StartHint));
    Import->PageShown(CurrentPage() == TMainPage::Import);
    ShowRunResultLine();
    // The instructions below the page control show again where it shrank.
    InvalidateRect(Handle, nullptr, TRUE);
}

void TfrmMain::SetCaption(const std::string& text) {
    SetControlText(Handle, ToWide(text));
}

std::string TfrmMain::NamesText() {
    return Paste->NamesText();
}

void TfrmMain::SetNamesText(const std::string& text) {
    Paste->SetNamesText(text);
}

void TfrmMain::InsertNamesText(const std::string& text) {
    Paste->InsertNamesText(text);
}

void TfrmMain::SetRunResult(const std::string& text) {
    RunResult = text;
    SetControlText((*this)[ui_TfrmMain::lbRunResult], ToWide(text));
    ShowRunResultLine();
}

void TfrmMain::ShowRunResultLine() {
    const bool shown = CurrentPage() == TMainPage::Paste && !RunResult.empty();
    ShowWindow((*this)[ui_TfrmMain::lbRunResult], shown ? SW_SHOWNA : SW_HIDE);
}

int TfrmMain::BatchIndex() {
    return Sheet->BatchIndex();
}

bool TfrmMain::BatchBoxEnabled() {
    return Sheet->BatchReady();
}

void TfrmMain::SetRunControlsEnabled(bool enabled) {
    EnableWindow((*this)[ui_TfrmMain::btnStart], enabled);
    EnableWindow((*this)[ui_TfrmMain::btnOptions], enabled);
    Paste->SetNamesEnabled(enabled);
}

void TfrmMain::Minimize() {
    // Minimizing activates the next window, the viewer the user came from.
    ShowWindow(Handle, SW_MINIMIZE);
}

// The banner is made at the first text that is not empty and reused afterwards; an empty text
// hides it. It is a child of this window and is destroyed with it.
void TfrmMain::ShowRunStatus(const std::string& text) {
    if (!RunStatus && text.empty())
        return;
    if (!RunStatus) {
        RunStatus =
            CreateWindowExW(WS_EX_CLIENTEDGE, L"STATIC", L"", WS_CHILD | SS_CENTER | SS_NOPREFIX, 0,
                            278, 672, 266, Handle, nullptr, GetModuleHandleW(nullptr), nullptr);
        SendMessageW(RunStatus, WM_SETFONT,
                     reinterpret_cast<WPARAM>(SharedFont({nullptr, 16, true, false})), TRUE);
    }
    // SS_CENTER centres only from left to right, so two empty lines move the text down from the
    // top edge.
    SetWindowTextW(RunStatus, ToWide("\n\n" + text).c_str());
    // Raised above its sibling controls at each call, as it lies over them. SW_SHOWNA then shows
    // it without taking the activation.
    SetWindowPos(RunStatus, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ShowWindow(RunStatus, text.empty() ? SW_HIDE : SW_SHOWNA);
}

void TfrmMain::Restore() {
    ShowWindow(Handle, SW_RESTORE);
    SetForegroundWindow(Handle);
}

// Takes the same way as the close box, so Logic.CloseQuery can still refuse.
void TfrmMain::Close() {
    SendMessageW(Handle, WM_CLOSE, 0, 0);
}

TWindowId TfrmMain::OwnWindow() {
    return static_cast<TWindowId>(reinterpret_cast<uintptr_t>(Handle));
}

bool TfrmMain::ShowAgreement() {
    TfrmAgreement frmAgreement(Handle);
    // Closing the box by its frame gives mrCancel, which counts as a refusal.
    return frmAgreement.ShowModal() == mrYes;
}

void TfrmMain::FormShow() {
    Logic.FormShow();
}

void TfrmMain::btnOptionsClick() {
    if (!OptionsButtonClick(
            Logic, [this] { return std::make_unique<TfrmOptions>(Handle, *Platform.UrlOpener); }))
        return;

    // The clipboard poll follows its two settings at once when the Import
    // Names page is open.
    Import->PollSettingsChanged();
}

// One restore can arrive twice, from WM_SIZE and from WM_SYSCOMMAND. The first call clears the
// flag before it tells Logic, so the second, even a nested one, does nothing.
void TfrmMain::Restored() {
    if (!WasMinimized)
        return;
    WasMinimized = false;
    Logic.HandleAppRestore();
}

LRESULT TfrmMain::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // Windows uses the low four bits of wParam itself, so they are masked off before the
    // comparison: 0xF122 & 0xFFF0 gives 0xF120, which is SC_RESTORE.
    case WM_SYSCOMMAND:
        // The restore of the minimized program (taskbar button or the
        // program's own restore) cancels a run that is going on.
        if ((wParam & 0xFFF0) == SC_RESTORE && IsIconic(Handle)) {
            // The default handling comes first, so the window is restored before Logic hears of
            // it.
            const LRESULT result = TWin32Window::HandleMessage(message, wParam, lParam);
            Restored();
            return result;
        }
        break;
    case WM_SIZE:
        // Only a change from minimized to shown counts, not the run's own minimize.
        if (wParam == SIZE_MINIMIZED) {
            WasMinimized = true;
            Logic.WindowIconic(); // remembered: a restore may follow
        } else if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED)
            Restored();
        break;
    case WM_TIMER:
        if (wParam == CopyConfirmationTimer)
            Sheet->oTimerTimer();
        else if (wParam == ClipboardTimer)
            Import->oTimerClipboardTimer();
        return 0;
    case WM_CLOSE:
        // During a run the window closes after the run's clean-up.
        if (!Logic.CloseQuery())
            return 0;
        // Import learns that its page is gone before the window hides. The window is not destroyed
        // here: the posted quit makes RunMessageLoop return ExitCode, and the object lives on
        // until its owner deletes it.
        Import->PageShown(false);
        ShowWindow(Handle, SW_HIDE);
        PostQuitMessage(Logic.ExitCode);
        return 0;
    }
    return TWin32Window::HandleMessage(message, wParam, lParam);
}
