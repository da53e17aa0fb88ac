#include "win32/win32frontend.h"

#include <exception>
#include <memory>

#include "macro/keyboardoutput.h"
#include "platform/platform.h"
#include "win32/formruntime.h"
#include "win32/mainform.h"

namespace {

// The waits of the keys and the run handle the windows' messages as the
// message loop does, keys included.
class TFormEventPump : public IEventPump {
public:
    void ProcessPendingEvents() override { ProcessPendingMessages(); }
};

} // namespace

int RunWin32FrontEnd(const std::vector<std::string>& arguments, const std::string& executablePath) {
    InitFormRuntime();
    TPlatform platform = CreatePlatform();
    platform.Pump = std::make_unique<TFormEventPump>();
    int status = 0;
    {
        // FormCreate runs in the constructor: the command line, the settings.
        TfrmMain main(platform, arguments, executablePath);
        const auto savedSink = TWin32Window::ErrorSink;
        TWin32Window::ErrorSink = [&main](const std::string& message) {
            main.Logic.Prompts.Error(message);
        };
        // Another Quillane typing into the viewer keeps the keyboard, until
        // this one has told the user so: shown without activation, and not
        // activated later either (where a window manager hands it the focus,
        // under Wine).
        const bool keepOff = main.Logic.AnotherRunAtStart;
        main.Win32Prompts.KeepOffKeyboard = keepOff;
        const LONG_PTR exStyle = GetWindowLongPtrW(main.Handle, GWL_EXSTYLE);
        if (keepOff)
            SetWindowLongPtrW(main.Handle, GWL_EXSTYLE, exStyle | WS_EX_NOACTIVATE);
        ShowWindow(main.Handle, keepOff ? SW_SHOWNOACTIVATE : SW_SHOW);
        UpdateWindow(main.Handle);
        // As the Qt window does, FormShow runs once the show has been handled:
        // an autorun minimizes at once, and under an X11 window manager that
        // hands the focus on only after the window manager saw the window.
        ProcessPendingMessages();
        try {
            main.FormShow();
        } catch (const std::exception& e) {
            TWin32Window::ShowException(e.what());
        }
        main.Win32Prompts.KeepOffKeyboard = false;
        if (keepOff && IsWindow(main.Handle))
            SetWindowLongPtrW(main.Handle, GWL_EXSTYLE, exStyle);
        RunMessageLoop();
        status = main.Logic.ExitCode;
        TWin32Window::ErrorSink = savedSink;
    }
    DoneFormRuntime();
    return status;
}
