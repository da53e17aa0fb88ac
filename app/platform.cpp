// The one place that picks the platform backends.
#include "app/platform.h"

#include "app/soundplayer.h"
#include "macro/keysink.h"

std::unique_ptr<IClipboard> CreateQtClipboard();
std::unique_ptr<IUrlOpener> CreateQtUrlOpener();

namespace {
// Until a device is wired in: keys go nowhere.
class TNoKeys : public IKeySink {
public:
    void SendKey(uint16_t, bool) override {}
};
} // namespace

TPlatform CreatePlatform() {
    TPlatform platform;
    platform.Clipboard = CreateQtClipboard();
    platform.UrlOpener = CreateQtUrlOpener();
    platform.Sound = CreateSoundPlayer();
    platform.Keys = std::make_unique<TNoKeys>();
    return platform;
}
