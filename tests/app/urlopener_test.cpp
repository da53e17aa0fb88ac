// The Qt URL opener hands only web addresses to the desktop, as they read.
// The desktop's handlers are replaced by a recorder for every scheme tried.
#include <QDesktopServices>
#include <QObject>
#include <QUrl>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform_qt.h"

namespace {

class TUrlRecorder : public QObject {
    Q_OBJECT
public:
    std::vector<std::string> Opened;
public slots:
    void Open(const QUrl& url) { Opened.push_back(url.toString().toStdString()); }
};

TEST(QtUrlOpener, OpensOnlyWebAddressesAsTheyRead) {
    TUrlRecorder recorder;
    const char* const schemes[] = {"http", "https", "file", "javascript", "mailto", "ftp"};
    for (const char* scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &recorder, "Open");
    const auto opener = CreateQtUrlOpener();
    const struct {
        const char* url;
        const char* opened; // empty: nothing reaches the desktop
    } cases[] = {
        {"https://www.example.org/download?v=2.2", "https://www.example.org/download?v=2.2"},
        {"http://www.example.org/", "http://www.example.org/"},
        {"file:///etc/passwd", ""},
        {"/usr/bin/xterm", ""},  // a guessing parser makes this a file address
        {"www.example.org", ""}, // and this a web address nobody checked
        {"javascript:alert(1)", ""},
        {"mailto:someone@example.org", ""},
        {"ftp://example.org/setup.exe", ""},
        {"https://user@www.example.org/", ""},
        {"https://www.example.org/a b", ""},
    };
    for (const auto& c : cases) {
        recorder.Opened.clear();
        opener->Open(c.url);
        EXPECT_EQ(recorder.Opened,
                  *c.opened ? std::vector<std::string>{c.opened} : std::vector<std::string>{})
            << c.url;
    }
    for (const char* scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

} // namespace

#include "urlopener_test.moc"
