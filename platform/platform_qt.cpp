// Qt backends for the clipboard and for opening web pages.
#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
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

// Web pages through xdg-open, as Qt would start it, but with its answer
// looked at: with no browser installed it starts, prints why on stderr and
// exits with an error, which Qt's detached start cannot see.
class TQtUrlOpener : public IUrlOpener {
public:
    bool Open(const std::string& url) override {
        // Whoever asks, only a web address goes to the desktop: a path or
        // another scheme could open a file or start a program. Nothing is
        // guessed (QUrl::fromUserInput would turn a path into a file address).
        if (!IsWebAddress(url))
            return false;
        const QUrl address(ToQ(url), QUrl::StrictMode);
        if (!address.isValid())
            return false;
        // Owned by the application until it ends: a browser that xdg-open
        // runs in the foreground must outlive this call.
        auto* process = new QProcess(QCoreApplication::instance());
        process->setProgram("xdg-open");
        process->setArguments({address.toString(QUrl::FullyEncoded)});
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->setStandardInputFile(QProcess::nullDevice());
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        process->start();
        if (!process->waitForStarted(StartMs)) {
            delete process;
            // No xdg-open: Qt looks for a browser itself.
            return QDesktopServices::openUrl(address);
        }
        // Its answer comes at once when it hands the address on, or fails;
        // still running after a while, it runs the browser itself.
        QElapsedTimer waited;
        waited.start();
        while (process->state() != QProcess::NotRunning && waited.elapsed() < AnswerMs) {
            QCoreApplication::processEvents();
            process->waitForFinished(PollMs);
        }
        if (process->state() != QProcess::NotRunning)
            return true;
        return process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    }

private:
    static constexpr int StartMs = 3000, AnswerMs = 3000, PollMs = 20;
};

} // namespace

std::unique_ptr<IClipboard> CreateQtClipboard() {
    return std::make_unique<TQtClipboard>();
}
std::unique_ptr<IUrlOpener> CreateQtUrlOpener() {
    return std::make_unique<TQtUrlOpener>();
}
