// The alert sounds from the executable's own resources.
#include <QByteArray>
#include <QFile>
#include <QString>

#include "core/asciitext.h"
#include "platform/soundplayer.h"

namespace {

// Resource names are plain words; the lookup ignores letter case because the
// names are asked for in lower case and the catalogue may spell them in upper.
bool ToResourceWord(const std::string& name, std::string& word) {
    if (name.empty())
        return false;
    word.clear();
    for (char c : name) {
        c = LowerAscii(c);
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
        word += c;
    }
    return true;
}

class TResourceSoundPlayer : public ISoundPlayer {
public:
    explicit TResourceSoundPlayer(std::string device) : Device(std::move(device)) {}

    void PlayResource(const std::string& resourceName) override {
        std::string word;
        if (!ToResourceWord(resourceName, word))
            return;
        // Where another system would fall back to its default sound, an
        // unknown name is silent: nothing here to stand in for it.
        QFile file(QStringLiteral(":/sounds/") + QString::fromLatin1(word.c_str()) +
                   QStringLiteral(".wav"));
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QByteArray bytes = file.readAll();
        PlayWaveSync(bytes.constData(), size_t(bytes.size()), Device);
    }

private:
    std::string Device;
};

} // namespace

std::unique_ptr<ISoundPlayer> CreateSoundPlayer(const std::string& device) {
    return std::make_unique<TResourceSoundPlayer>(device);
}
