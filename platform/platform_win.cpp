// The platform services of Windows: SendInput, PlaySound, WinHTTP, and the
// Win32 clipboard and shell.
#include "platform/platform.h"

#include "core/soundplayer.h"
#include "macro/keyboardoutput.h"
#include "platform/eventpump_qt.h"
#include "platform/keysinks.h"
#include "platform/platform_win.h"

TPlatform CreatePlatform() {
    TPlatform platform;
    platform.Clipboard = CreateWin32Clipboard();
    platform.UrlOpener = CreateWin32UrlOpener();
    platform.Sound = CreateSoundPlayer();
    platform.Keys = CreateWindowsKeySink();
    platform.Clock = CreateSystemKeyClock();
    platform.Pump = CreateQtEventPump();
    platform.Http = CreateWinHttpClient();
    return platform;
}
