// The one place that picks the platform backends.
#include "app/platform.h"

#include "app/soundplayer.h"
#include "macro/keysinks.h"

// Both are declared here by hand, so renaming either one at its definition shows up only when
// linking.
std::unique_ptr<IClipboard> CreateQtClipboard();
std::unique_ptr<IUrlOpener> CreateQtUrlOpener();

TPlatform CreatePlatform() {
    TPlatform platform;
    platform.Clipboard = CreateQtClipboard();
    platform.UrlOpener = CreateQtUrlOpener();
    platform.Sound = CreateSoundPlayer();
#if defined(_WIN32)
    platform.Keys = CreateWindowsKeySink();
#else
    // KeysError is handed over in this branch alone; on Windows it keeps its initial value.
    platform.Keys = CreateX11KeySink(platform.KeysError);
#endif
    platform.Http = CreateCurlHttpClient();
    return platform;
}
