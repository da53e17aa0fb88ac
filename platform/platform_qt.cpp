// Qt backends for the clipboard and for opening web pages.
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <stdexcept>

#include "core/httpaddress.h"
#include "platform/platform_qt.h"
#include "platform/text.h"

namespace {

class TQtClipboard : public IClipboard {
public:
    std::string GetText() override { return FromQ(Board()->text()); }
    void SetText(const std::string& text) override { Board()->setText(ToQ(text)); }

private:
    static QClipboard* Board() {
        QClipboard* board = QGuiApplication::clipboard();
        if (!board)
            throw std::runtime_error("Cannot open clipboard");
        return board;
    }
};

class TQtUrlOpener : public IUrlOpener {
public:
    void Open(const std::string& url) override {
        // Whoever asks, only a web address goes to the desktop: a path or
        // another scheme could open a file or start a program. Nothing is
        // guessed (QUrl::fromUserInput would turn a path into a file address).
        if (!IsWebAddress(url))
            return;
        const QUrl address(ToQ(url), QUrl::StrictMode);
        if (address.isValid())
            QDesktopServices::openUrl(address);
    }
};

} // namespace

std::unique_ptr<IClipboard> CreateQtClipboard() {
    return std::make_unique<TQtClipboard>();
}
std::unique_ptr<IUrlOpener> CreateQtUrlOpener() {
    return std::make_unique<TQtUrlOpener>();
}
