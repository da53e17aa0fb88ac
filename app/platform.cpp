// The one place that picks the platform backends.
#include "app/platform.h"

#include "macro/keysink.h"

std::unique_ptr<IClipboard> CreateQtClipboard();
std::unique_ptr<IUrlOpener> CreateQtUrlOpener();

namespace {
// Until a device is wired in: sounds and keys go nowhere.
class TSilentPlayer : public ISoundPlayer {
public:
    void PlayResource(const std::string&) override {}
};
class TNoKeys : public IKeySink {
public:
    void SendKey(uint16_t, bool) override {}
};
} // namespace

TPlatform CreatePlatform() {
    TPlatform platform;
    platform.Clipboard = CreateQtClipboard();
    platform.UrlOpener = CreateQtUrlOpener();
    platform.Sound = std::make_unique<TSilentPlayer>();
    platform.Keys = std::make_unique<TNoKeys>();
    return platform;
}
