#include "core/httpaddress.h"

#include <gtest/gtest.h>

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
    } cases[] = {
        {"https://www.example.org/download", true},
        {"http://www.example.org/quillane.zip", true},
        {"HTTP://example.org", true},
        {"file:///C:/Windows/system32/calc.exe", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.org", false},
        {"C:\\Downloads\\setup.exe", false},
        {"ftp://example.org/setup.exe", false},
        {"www.example.org", false},
        {"https://", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsWebAddress(c.url), c.web) << '"' << c.url << '"';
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

} // namespace
