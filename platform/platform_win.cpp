// The platform services of Windows: SendInput, PlaySound, WinHTTP, the
// Win32 clipboard and shell, and the taskbar button. The event pump is the
// front end's, which knows its windows' keys and leaves WM_QUIT to the
// message loop.
#include "platform/platform.h"

#include "macro/keyboardoutput.h"
#include "platform/keysinks.h"
#include "platform/platform_win.h"
#include "platform/soundplayer.h"

#include <windows.h>

TPlatform CreatePlatform() {
    TPlatform platform;
    platform.Clipboard = CreateWin32Clipboard();
    platform.UrlOpener = CreateWin32UrlOpener();
    platform.Sound = CreateSoundPlayer();
    platform.Keys = CreateWindowsKeySink();
    platform.Clock = CreateSystemKeyClock();
    platform.Http = CreateWinHttpClient();
    platform.RunLock = CreateSessionRunLock();
    platform.Indicator = CreateTaskbarIndicator();
    return platform;
}
