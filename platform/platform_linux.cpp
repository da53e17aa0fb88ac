// The platform services of a Linux desktop: X11 keys, ALSA sound, libcurl,
// and the clipboard and URL opener of Qt's X11 connection.
#include "platform/platform.h"

#include "core/soundplayer.h"
#include "macro/keyboardoutput.h"
#include "platform/eventpump_qt.h"
#include "platform/keysinks.h"
#include "platform/platform_qt.h"

TPlatform CreatePlatform() {
    TPlatform platform;
    platform.Clipboard = CreateQtClipboard();
    platform.UrlOpener = CreateQtUrlOpener();
    platform.Sound = CreateSoundPlayer();
    platform.Keys = CreateX11KeySink(platform.KeysError);
    platform.Clock = CreateSystemKeyClock();
    platform.Pump = CreateQtEventPump();
    platform.Http = CreateCurlHttpClient();
    platform.RunLock = CreateSessionRunLock();
    return platform;
}
