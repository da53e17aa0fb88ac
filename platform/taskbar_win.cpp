// The run indicator of Windows: the main window's taskbar button. Its
// progress bar and state go through the shell's ITaskbarList3, made only once
// the taskbar says the button exists ("TaskbarButtonCreated", sent again when
// the shell restarts); at a run's end the button flashes until the user comes
// back. Without a taskbar, or where the shell implements it only in part,
// this quietly does less: a result the shell gives is never an error here.
#include <windows.h>

#include <commctrl.h>
#include <shobjidl.h>

#include "platform/platform_win.h"

namespace {

constexpr UINT_PTR SubclassId = 0x5154; // this indicator's hook on the window

class TTaskbarIndicator : public IRunIndicator {
public:
    TTaskbarIndicator() : ButtonCreated(RegisterWindowMessageW(L"TaskbarButtonCreated")) {}
    ~TTaskbarIndicator() override {
        if (Window)
            RemoveWindowSubclass(Window, &Hook, SubclassId);
        Forget();
    }

    void AttachWindow(TWindowId window) override {
        Window = reinterpret_cast<HWND>(static_cast<uintptr_t>(window));
        // The shell's message reaches a program run as administrator only so.
        ChangeWindowMessageFilterEx(Window, ButtonCreated, MSGFLT_ALLOW, nullptr);
        SetWindowSubclass(Window, &Hook, SubclassId, reinterpret_cast<DWORD_PTR>(this));
    }

    void SetState(TState state, int done, int total) override {
        State = state;
        Done = done;
        Total = total;
        Show();
    }

    void NotifyEnd(const std::string&) override { Flash(FLASHW_ALL | FLASHW_TIMERNOFG); }
    void Withdraw() override { Flash(FLASHW_STOP); }

private:
    static LRESULT CALLBACK Hook(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                 DWORD_PTR data) {
        auto* self = reinterpret_cast<TTaskbarIndicator*>(data);
        if (message == self->ButtonCreated) {
            self->ButtonReady();
        } else if (message == WM_NCDESTROY) {
            RemoveWindowSubclass(window, &Hook, SubclassId);
            self->Forget();
            self->Window = nullptr;
        }
        return DefSubclassProc(window, message, wParam, lParam);
    }

    void ButtonReady() {
        if (!Taskbar) {
            if (!ComStarted) {
                const HRESULT started = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
                ComStarted = SUCCEEDED(started);
                if (FAILED(started) && started != RPC_E_CHANGED_MODE)
                    return;
            }
            ITaskbarList3* taskbar = nullptr;
            if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                        IID_ITaskbarList3, reinterpret_cast<void**>(&taskbar))))
                return;
            if (FAILED(taskbar->HrInit())) {
                taskbar->Release();
                return;
            }
            Taskbar = taskbar;
        }
        Show();
    }

    void Show() {
        if (!Taskbar || !Window)
            return;
        static const TBPFLAG flags[] = {TBPF_NOPROGRESS, TBPF_NORMAL, TBPF_PAUSED, TBPF_ERROR};
        const TBPFLAG flag = flags[static_cast<int>(State)];
        // The bar's value first: a state set on an empty bar shows nothing.
        if (flag != TBPF_NOPROGRESS)
            Taskbar->SetProgressValue(Window, static_cast<ULONGLONG>(Done > 0 ? Done : 0),
                                      static_cast<ULONGLONG>(Total > 0 ? Total : 1));
        Taskbar->SetProgressState(Window, flag);
    }

    void Flash(DWORD flags) {
        if (!Window)
            return;
        FLASHWINFO flash = {sizeof(flash), Window, flags, 0, 0};
        FlashWindowEx(&flash);
    }

    void Forget() {
        if (Taskbar)
            Taskbar->Release();
        Taskbar = nullptr;
        if (ComStarted)
            CoUninitialize();
        ComStarted = false;
    }

    const UINT ButtonCreated;
    HWND Window = nullptr;
    ITaskbarList3* Taskbar = nullptr;
    bool ComStarted = false;
    TState State = TState::None;
    int Done = 0;
    int Total = 0;
};

} // namespace

std::unique_ptr<IRunIndicator> CreateTaskbarIndicator() {
    return std::make_unique<TTaskbarIndicator>();
}
