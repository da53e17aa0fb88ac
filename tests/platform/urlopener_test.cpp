// The Qt URL opener hands only web addresses to the desktop, as they read,
// through xdg-open, and tells when no browser could be started. A stand-in
// xdg-open at the front of PATH records what it is given and answers as told.
#include <QDesktopServices>
#include <QObject>
#include <QUrl>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform_qt.h"
#include "support/tempdir.h"

namespace {

class TUrlRecorder : public QObject {
    Q_OBJECT
public:
    std::vector<std::string> Opened;
public slots:
    void Open(const QUrl& url) { Opened.push_back(url.toString().toStdString()); }
};

class QtUrlOpenerTest : public ::testing::Test {
protected:
    TTempDir Bin, Work;
    std::string OldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    std::string Log = Work.File("opened.txt");

    void SetUp() override {
        // Answers with $FAKE_EXIT, or stays as a browser in the foreground would.
        WriteFile(Bin.File("xdg-open"),
                  "#!/bin/sh\n"
                  "printf '%s\\n' \"$*\" >>\"$FAKE_LOG\"\n"
                  "[ \"$FAKE_EXIT\" = stay ] && exec sleep 5\n"
                  "[ \"$FAKE_EXIT\" = 0 ] || echo 'xdg-open: no method available' >&2\n"
                  "exit \"$FAKE_EXIT\"\n");
        std::filesystem::permissions(Bin.File("xdg-open"), std::filesystem::perms::owner_all);
        setenv("PATH", (Bin.Path.string() + ":" + OldPath).c_str(), 1);
        setenv("FAKE_LOG", Log.c_str(), 1);
        setenv("FAKE_EXIT", "0", 1);
    }
    void TearDown() override {
        setenv("PATH", OldPath.c_str(), 1);
        unsetenv("FAKE_LOG");
        unsetenv("FAKE_EXIT");
    }
    std::string Opened() const { return std::filesystem::exists(Log) ? ReadFile(Log) : ""; }
};

TEST_F(QtUrlOpenerTest, OpensOnlyWebAddressesAsTheyRead) {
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
        {"https://www.example.org/--help", "https://www.example.org/--help"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(Log);
        EXPECT_EQ(opener->Open(c.url), *c.opened != '\0') << c.url;
        EXPECT_EQ(Opened(), *c.opened ? std::string(c.opened) + "\n" : "") << c.url;
    }
}

TEST_F(QtUrlOpenerTest, TellsWhetherABrowserCouldBeStarted) {
    const auto opener = CreateQtUrlOpener();
    const struct {
        const char* Answer;
        bool Started;
    } cases[] = {
        {"0", true},
        {"3", false},   // no method available: no browser installed
        {"4", false},   // the browser it found could not be started
        {"stay", true}, // a browser running in the foreground
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Answer);
        setenv("FAKE_EXIT", c.Answer, 1);
        EXPECT_EQ(opener->Open("https://www.example.org/"), c.Started);
    }
}

TEST_F(QtUrlOpenerTest, WithoutXdgOpenQtLooksForABrowserItself) {
    setenv("PATH", Bin.File("nothing-here").c_str(), 1);
    TUrlRecorder recorder;
    QDesktopServices::setUrlHandler("https", &recorder, "Open");
    const auto opener = CreateQtUrlOpener();
    EXPECT_TRUE(opener->Open("https://www.example.org/"));
    QDesktopServices::unsetUrlHandler("https");
    EXPECT_EQ(recorder.Opened, std::vector<std::string>{"https://www.example.org/"});
}

} // namespace

#include "urlopener_test.moc"
