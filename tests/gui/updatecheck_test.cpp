// The update check at start, against a web server on 127.0.0.1 that each
// test starts. Nothing here reaches beyond this computer.
#include <QPlainTextEdit>
#include <chrono>

#include "platform/http_curl.h"
#include "support/mainwindow_fixture.h"
#include "support/test_server.h"

namespace {

const std::string Question = " of this tool is now available. Do you want to download now?";

class UpdateCheckTest : public MainWindowTest {
protected:
    // A window whose update address is `url`, with the real HTTP client.
    TfrmMain& CreateFor(const std::string& url, THttpOptions options = {}) {
        WriteQuietSettings("Update URL=" + url + "\r\n");
        TfrmMain& w = Create();
        Fakes.Platform.Http = CreateCurlHttpClient(options);
        return w;
    }
    TfrmMain& CreateFor(const TTestServer& server) { return CreateFor(server.BaseUrl()); }
    // The failure of one check, or the empty text when it went through.
    std::string Check() {
        try {
            Window->Logic.QueryUpdateServer();
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return {};
    }
    std::vector<std::string> Confirms() const {
        std::vector<std::string> texts;
        for (const auto& shown : Prompts.Log)
            if (shown.kind == "confirm")
                texts.push_back(shown.text);
        return texts;
    }
};

TEST_F(UpdateCheckTest, AnOfferAsksAndYesOpensTheDownloadAddress) {
    TTestServer server(
        Answer(200, "UPDATE|2.2|https://www.example.org/download|unused|Faster and safer."));
    CreateFor(server);
    Prompts.ConfirmAnswers = {true};
    EXPECT_EQ(Check(), "");
    EXPECT_EQ(Confirms(),
              std::vector<std::string>{"Version 2.2" + Question + "\r\n\r\nFaster and safer."});
    EXPECT_EQ(Fakes.Urls->Opened, std::vector<std::string>{"https://www.example.org/download"});

    const std::string log = server.RequestLog();
    ExpectUpdateQuery(log);

    // No leaves the browser alone; the offer comes again at the next check.
    Prompts.ConfirmAnswers = {false};
    EXPECT_EQ(Check(), "");
    EXPECT_EQ(Confirms().size(), 2u);
    EXPECT_EQ(Fakes.Urls->Opened.size(), 1u);
}

// How a reply is read field by field is ParseUpdateReply's (tests/core); here
// a reply with blanks and a line break around its fields, and one that offers
// nothing, come through the real client to the box as the parser reads them.
TEST_F(UpdateCheckTest, RepliesReachTheBoxAsTheyAreRead) {
    const struct {
        const char* body;
        const char* question; // empty: nothing is offered
        const char* opened;   // on Yes; empty: nothing opened
    } cases[] = {
        {"NONE", "", ""},
        {"  UPDATE | 2.2 |  https://www.example.org/d  | x | Blanks around. \r\n",
         "2.2|Blanks around.", "https://www.example.org/d"},
        {"UPDATE|2.2|http://www.example.org/d|x|Plain web page.", "", ""},
    };
    for (const auto& c : cases) {
        TTestServer server(Answer(200, c.body));
        CreateFor(server);
        Prompts.Log.clear();
        Fakes.Urls->Opened.clear();
        Prompts.ConfirmAnswers = {true};
        EXPECT_EQ(Check(), "") << c.body;
        const std::string question = c.question;
        if (question.empty()) {
            EXPECT_TRUE(Prompts.Log.empty()) << c.body;
        } else {
            const size_t bar = question.find('|');
            EXPECT_EQ(Confirms(),
                      std::vector<std::string>{"Version " + question.substr(0, bar) + Question +
                                               "\r\n\r\n" + question.substr(bar + 1)})
                << c.body;
        }
        if (*c.opened)
            EXPECT_EQ(Fakes.Urls->Opened, std::vector<std::string>{c.opened}) << c.body;
        else
            EXPECT_TRUE(Fakes.Urls->Opened.empty()) << c.body;
    }
}

TEST_F(UpdateCheckTest, TheCheckWorksOverHttpsWithATrustedCertificate) {
    TTestServer server(TlsAnswer("UPDATE|2.2|https://www.example.org/d|x|Over TLS."));
    THttpOptions options;
    options.CaFile = TTestCertificate::Get().CertFile();
    CreateFor(server.BaseUrl(), options);
    EXPECT_EQ(Check(), "");
    EXPECT_EQ(Fakes.Urls->Opened, std::vector<std::string>{"https://www.example.org/d"});
}

TEST_F(UpdateCheckTest, FailuresRaiseOneClearError) {
    TTestServer notFound(Answer(404, "<html>gone</html>"));
    TTestServer broken(
        Answer(500, "UPDATE|2.2|https://www.example.org/d|x|Error pages offer nothing."));
    TTestServer silent(NoAnswer());
    TTestServer untrusted(TlsAnswer("UPDATE|2.2|https://www.example.org/d|x|m"));
    const std::string refused = "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort());
    const struct {
        std::string url;
        std::string says;
    } cases[] = {
        {notFound.BaseUrl(), "answered 404"},
        {broken.BaseUrl(), "answered 500"},
        {silent.BaseUrl(), "No reply from " + silent.BaseUrl() +
                               "/updates.php?product=quillane&version=2.1 within 1 second"},
        {refused, "Cannot get " + refused + "/updates.php"},
        {untrusted.BaseUrl(), "certificate"},
    };
    THttpOptions options;
    options.TimeoutMilliseconds = 1000;
    for (const auto& c : cases) {
        CreateFor(c.url, options);
        const auto start = std::chrono::steady_clock::now();
        const std::string error = Check();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.url;
        EXPECT_EQ(error.rfind("Update check failed: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_TRUE(Prompts.Log.empty()) << c.url;
        EXPECT_TRUE(Fakes.Urls->Opened.empty()) << c.url;
    }
}

TEST_F(UpdateCheckTest, AFailureAtStartShowsOneErrorBoxAndStartUpGoesOn) {
    const std::string refused = "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort());
    TfrmMain& w = CreateFor(refused);
    w.Settings.CheckForUpdates = true;
    w.show(); // FormShow runs from the event loop, like at a real start
    for (int i = 0; i < 50 && Prompts.Log.empty(); ++i) // at most 5 seconds
        QTest::qWait(100);
    QTest::qWait(100);
    ASSERT_EQ(Prompts.Log.size(), 1u);
    EXPECT_EQ(Prompts.Log[0].kind, "error");
    EXPECT_EQ(Prompts.Log[0].text.rfind("Update check failed: Cannot get " + refused, 0), 0u)
        << Prompts.Log[0].text;
    EXPECT_EQ(Prompts.Log[0].text.back(), '.');
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), "Quillane 2.1 - Macro by Orrinwell");
    Fakes.Clipboard->Text = "Ava Sample";
    Controls(w).btnPasteNames->click();
    EXPECT_EQ(Controls(w).mmSource->toPlainText(), "Ava Sample") << "the window works on";
}

// Which addresses the check refuses, and when start-up checks at all, is
// TMainLogic's (tests/frontend); here the settings file's address reaches it.
TEST_F(UpdateCheckTest, AnAddressTheCheckMayNotUseMakesNoRequest) {
    WriteQuietSettings("Update URL=http://updates.example.org\r\n");
    TfrmMain& w = Create();
    EXPECT_EQ(w.Settings.UpdateUrl, "http://updates.example.org");
    std::string error;
    try {
        w.Logic.QueryUpdateServer();
    } catch (const std::runtime_error& e) {
        error = e.what();
    }
    EXPECT_NE(error.find("must use https"), std::string::npos) << error;
    EXPECT_TRUE(Fakes.Http->Requests.empty());
    EXPECT_TRUE(Prompts.Log.empty());
}

TEST_F(UpdateCheckTest, StartUpAsksTheServerOfTheSettingsFile) {
    Fakes.Http->Reply = "NONE";
    WriteFile(IniPath(), "[Main]\r\nUser Agreement=accepted\r\nUpdates=yes\r\n"
                         "Update URL=https://updates.example.org/\r\n");
    TfrmMain& w = Create();
    w.FormShow();
    ASSERT_EQ(Fakes.Http->Requests.size(), 1u);
    EXPECT_EQ(Fakes.Http->Requests[0].url,
              "https://updates.example.org/updates.php?product=quillane&version=2.1");
}

TEST_F(UpdateCheckTest, TheAddressIsNeverWrittenBack) {
    WriteQuietSettings("Update URL=https://updates.example.org/\r\n");
    TfrmMain& w = Create();
    w.Settings.UpdateUrl = "https://elsewhere.example.org/";
    w.Logic.SaveSettings();
    const std::string file = ReadFile(IniPath());
    EXPECT_NE(file.find("Update URL=https://updates.example.org/\r\n"), std::string::npos) << file;
    EXPECT_EQ(file.find("elsewhere"), std::string::npos) << file;
}

} // namespace
