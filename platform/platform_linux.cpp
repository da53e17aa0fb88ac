// The platform services of a Linux desktop: X11 keys, ALSA sound, libcurl,
// the clipboard and URL opener of Qt's X11 connection, and the run indicator
// on the session bus.
#include "platform/http_curl.h"
#include "platform/platform.h"

#include "macro/keyboardoutput.h"
#include "platform/eventpump_qt.h"
#include "platform/keysinks.h"
#include "platform/platform_qt.h"
#include "platform/soundplayer.h"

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
    platform.Indicator = CreateDBusRunIndicator();
    return platform;
}
