// The platform services of Windows: SendInput, PlaySound, WinHTTP, the
// Win32 clipboard and shell, and the taskbar button.
#include "platform/platform.h"

#include "core/soundplayer.h"
#include "macro/keyboardoutput.h"
#include "platform/keysinks.h"
#include "platform/platform_win.h"

#include <windows.h>

namespace {

// The thread's pending window messages, handled without waiting for more.
class TWin32EventPump : public IEventPump {
public:
    void ProcessPendingEvents() override {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
};

} // namespace

TPlatform CreatePlatform() {
    TPlatform platform;
    platform.Clipboard = CreateWin32Clipboard();
    platform.UrlOpener = CreateWin32UrlOpener();
    platform.Sound = CreateSoundPlayer();
    platform.Keys = CreateWindowsKeySink();
    platform.Clock = CreateSystemKeyClock();
    platform.Pump = std::make_unique<TWin32EventPump>();
    platform.Http = CreateWinHttpClient();
    platform.Indicator = CreateTaskbarIndicator();
    return platform;
}
