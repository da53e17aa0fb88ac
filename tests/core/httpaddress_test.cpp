#include "core/httpaddress.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

TEST(HttpAddress, HttpsEverywhereAndPlainHttpOnlyOnThisComputer) {
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://updates.example.org", true},
        {"https://updates.example.org/", true},
        {"HTTPS://Updates.Example.org:8443/quillane/updates.php?product=quillane", true},
        {"https://[2001:db8::1]:443/", true},
        {"http://127.0.0.1:8080/updates.php", true},
        {"http://localhost/updates.php", true},
        {"HTTP://LOCALHOST:1/", true},
        {"http://[::1]:8080/", true},
        {"http://example.org/updates.php", false},
        {"http://127.0.0.2/", false},
        {"http://localhost.example.org/", false},
        {"http://127.0.0.1.example.org/", false},
        {"http://localhost@example.org/", false},
        {"https://user:pass@example.org/", false},
        {"http://[::1/", false},
        {"http://127.0.0.1:/", false},
        {"http://127.0.0.1:80a/", false},
        {"http://127.0.0.1:1234567/", false},
        {"http://127.0.0.1\\@example.org/", false},
        {"https://exa mple.org/", false},
        {"https://example.org/\n", false},
        {"ftp://127.0.0.1/", false},
        {"file:///etc/passwd", false},
        {"https:///path", false},
        {"https://", false},
        {"example.org", false},
        {"", false},
    };
    for (const auto& c : cases) {
        const std::string problem = HttpAddressProblem(c.url);
        EXPECT_EQ(problem.empty(), c.allowed) << '"' << c.url << "\": " << problem;
        if (!c.allowed) {
            EXPECT_NE(problem.find(c.url), std::string::npos) << "names the address";
        }
    }
}

TEST(HttpAddress, OnlyWebAddressesAreOpened) {
    const struct {
        const char* url;
        bool web;
        bool https;
    } cases[] = {
        {"https://www.example.org/download", true, true},
        {"HTTPS://www.example.org:8443/d?x=1#y", true, true},
        {"http://www.example.org/quillane.zip", true, false},
        {"HTTP://example.org", true, false},
        {"file:///C:/Windows/system32/calc.exe", false, false},
        {"javascript:alert(1)", false, false},
        {"mailto:someone@example.org", false, false},
        {"C:\\Downloads\\setup.exe", false, false},
        {"ftp://example.org/setup.exe", false, false},
        {"www.example.org", false, false},
        {"https://", false, false},
        {"https://user@www.example.org/", false, false},
        {"https://www.example.org/a b", false, false},
        {"https://www.example.org/\x1b[0m", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsWebAddress(c.url), c.web) << '"' << c.url << '"';
        EXPECT_EQ(IsHttpsAddress(c.url), c.https) << '"' << c.url << '"';
    }
}

TEST(HttpAddress, UpdateQueryOnTheServerAddress) {
    EXPECT_EQ(UpdateQueryUrl("https://u.example.org", "2.1"),
              "https://u.example.org/updates.php?product=quillane&version=2.1");
    EXPECT_EQ(UpdateQueryUrl("https://u.example.org/", "2.1"),
              "https://u.example.org/updates.php?product=quillane&version=2.1");
    EXPECT_EQ(UpdateQueryUrl("http://127.0.0.1:8080/tools/", "2.1"),
              "http://127.0.0.1:8080/tools/updates.php?product=quillane&version=2.1");
    EXPECT_TRUE(UpdateServerProblem("https://u.example.org/tools").empty());
    EXPECT_FALSE(UpdateServerProblem("https://u.example.org/?x=1").empty());
    EXPECT_FALSE(UpdateServerProblem("https://u.example.org/#top").empty());
    EXPECT_FALSE(UpdateServerProblem("http://u.example.org/").empty());
}

TEST(HttpRedirects, LocationsAreResolvedAgainstTheAnsweringAddress) {
    const struct {
        const char *base, *location, *resolved;
    } cases[] = {
        {"https://a.example.org/x/y?q=1", "https://b.example.org/z", "https://b.example.org/z"},
        {"https://a.example.org/x/y", "//b.example.org/z", "https://b.example.org/z"},
        {"http://127.0.0.1:8080/x/y?q=1", "/answer?from=hop",
         "http://127.0.0.1:8080/answer?from=hop"},
        {"https://a.example.org/x/y?q=/p", "z", "https://a.example.org/x/z"},
        {"https://a.example.org", "z", "https://a.example.org/z"},
        {"https://a.example.org/x/", "z/w", "https://a.example.org/x/z/w"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolveLocation(c.base, c.location), c.resolved) << c.base << " + " << c.location;
}

// A scripted chain of replies: each address answers with a body or a redirect.
struct TScriptedServer {
    std::map<std::string, THttpHop> Replies;
    std::vector<std::string> Asked;
    std::set<std::chrono::steady_clock::time_point::rep> Deadlines;
    std::string Get(const std::string& url, const THttpOptions& options = {}) {
        return FollowRedirects(url, options, [&](const std::string& address, auto deadline) {
            Asked.push_back(address);
            Deadlines.insert(deadline.time_since_epoch().count());
            return Replies.at(address);
        });
    }
};

TEST(HttpRedirects, EveryHopIsCheckedAndOneTimeLimitCoversTheChain) {
    TScriptedServer server;
    server.Replies = {
        {"https://a.example.org/", {"", "/b"}},
        {"https://a.example.org/b", {"", "https://c.example.org/c"}},
        {"https://c.example.org/c", {"offer", ""}},
        {"https://a.example.org/plain", {"", "http://a.example.org/"}},
        {"https://a.example.org/file", {"", "file:///etc/passwd"}},
        {"https://a.example.org/loop", {"", "/loop"}},
    };
    EXPECT_EQ(server.Get("https://a.example.org/"), "offer");
    EXPECT_EQ(server.Asked.size(), 3u);
    EXPECT_EQ(server.Deadlines.size(), 1u) << "the hops share the first one's deadline";

    const struct {
        const char* url;
        const char* error; // how the message starts
    } failures[] = {
        {"http://a.example.org/", "The address http://a.example.org/ must use https"},
        {"https://a.example.org/plain", "Refused to follow a redirect: "},
        {"https://a.example.org/file", "Refused to follow a redirect: "},
        {"https://a.example.org/loop", "Too many redirects from https://a.example.org/loop"},
    };
    for (const auto& f : failures) {
        server.Asked.clear();
        try {
            server.Get(f.url);
            ADD_FAILURE() << f.url << ": no error";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind(f.error, 0), 0u) << f.url << ": " << e.what();
        }
    }
    EXPECT_EQ(server.Asked.size(), 6u) << "the first request and five redirects";

    THttpOptions none;
    none.MaxRedirects = 0;
    EXPECT_THROW(server.Get("https://a.example.org/", none), std::runtime_error);
    none.TimeoutMilliseconds = 0;
    server.Asked.clear();
    try {
        server.Get("https://c.example.org/c", none);
        ADD_FAILURE() << "no time-out";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "No reply from https://c.example.org/c within 0 seconds");
    }
    EXPECT_TRUE(server.Asked.empty()) << "no time left: nothing is asked";
}

TEST(HttpRedirects, NeverStepDownFromHttpsToPlainHttp) {
    // Plain http to this computer is allowed as a first address, for tests;
    // reached by a redirect from https it would hand a local service the
    // request, or an eavesdropper the reply.
    TScriptedServer server;
    server.Replies = {
        {"https://a.example.org/local", {"", "http://127.0.0.1:8080/admin"}},
        {"https://a.example.org/upper", {"", "HTTP://localhost/x"}},
        {"https://a.example.org/same", {"", "//127.0.0.1:8443/y"}},
        {"http://127.0.0.1:8080/up", {"", "https://127.0.0.1:8443/y"}},
        {"http://127.0.0.1:8080/plain", {"", "/admin"}},
        {"http://127.0.0.1:8080/admin", {"local", ""}},
        {"https://127.0.0.1:8443/y", {"secure", ""}},
    };
    const struct {
        const char* url;
        const char* outcome; // the body, or how the error starts
        size_t asked;
    } cases[] = {
        {"https://a.example.org/local",
         "!Refused to follow a redirect: http://127.0.0.1:8080/admin is plain http, reached "
         "from https",
         1},
        {"https://a.example.org/upper",
         "!Refused to follow a redirect: HTTP://localhost/x is plain http, reached from https", 1},
        {"https://a.example.org/same", "secure", 2},
        {"http://127.0.0.1:8080/up", "secure", 2},
        {"http://127.0.0.1:8080/plain", "local", 2},
    };
    for (const auto& c : cases) {
        server.Asked.clear();
        std::string outcome;
        try {
            outcome = server.Get(c.url);
        } catch (const std::runtime_error& e) {
            outcome = std::string("!") + e.what();
        }
        EXPECT_EQ(outcome.rfind(c.outcome, 0), 0u) << c.url << ": " << outcome;
        EXPECT_EQ(server.Asked.size(), c.asked) << c.url;
    }
}

} // namespace
