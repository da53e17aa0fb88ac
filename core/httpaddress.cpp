/*
 * Judges, builds and resolves web addresses, and runs the redirect chain for an HTTP backend. One
 * strict parser splits off scheme and host, and the public checks differ in what they accept of
 * its result. FollowRedirects puts an address through these checks, hands it to the caller's
 * `fetch`, resolves the Location that comes back against the address that sent it, and repeats
 * until a reply has none. Nothing is kept between calls.
 */
#include "core/httpaddress.h"

#include <utility>

#include "core/asciitext.h"

namespace {

// The port is checked during parsing but not kept, as no rule here depends on it.
struct TAddress {
    std::string Scheme; // lower case
    std::string Host;   // lower case, IPv6 without brackets
};

// Splits "scheme://host[:port][/...]"; false for anything it does not fully
// understand.
bool ParseAddress(const std::string& url, TAddress& address, std::string& problem) {
    for (char c : url) {
        const auto u = static_cast<unsigned char>(c);
        // Tested before any splitting, so the steps below meet printable ASCII alone.
        if (u <= 32 || u >= 127 || c == '\\') {
            // These texts continue a sentence that HttpAddressProblem begins with "The address"
            // and the URL, so they start with a verb.
            problem = "contains blanks, control characters, backslashes or non-ASCII characters";
            return false;
        }
    }
    const size_t colon = url.find("://");
    if (colon == std::string::npos || colon == 0) {
        problem = "is not a web address";
        return false;
    }
    // Any scheme that is not empty passes, "ftp" included; the callers decide which ones they
    // accept.
    address.Scheme = LowerAscii(url.substr(0, colon));
    const size_t start = colon + 3;
    const size_t end = url.find_first_of("/?#", start);
    const std::string authority =
        url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Must precede the split at the colon: in "user:pw@host" that would take "user" for the host.
    if (authority.find('@') != std::string::npos) {
        problem = "must not hold a user name or password";
        return false;
    }
    std::string port;
    if (!authority.empty() && authority[0] == '[') {
        const size_t close = authority.find(']');
        if (close == std::string::npos) {
            problem = "has an unclosed IPv6 address";
            return false;
        }
        address.Host = authority.substr(1, close - 1);
        // Whatever follows the bracket counts as the port, colon included. "[::1]:8080" gives
        // ":8080", while "[::1]x" gives "x" and fails the port test below.
        port = authority.substr(close + 1);
    } else {
        // Without a colon the whole authority is the host. An IPv6 address lacking brackets, such
        // as "::1", is cut at its first colon and refused for having no host.
        const size_t portColon = authority.find(':');
        address.Host = authority.substr(0, portColon);
        if (portColon != std::string::npos)
            port = authority.substr(portColon);
    }
    address.Host = LowerAscii(address.Host);
    if (address.Host.empty()) {
        problem = "has no host";
        return false;
    }
    if (!port.empty()) {
        // A colon and one to five digits: ":8080" passes, a lone ":" and ":123456" do not.
        bool digits = port.size() > 1 && port[0] == ':' && port.size() <= 6;
        for (size_t i = 1; digits && i < port.size(); ++i)
            digits = port[i] >= '0' && port[i] <= '9';
        if (!digits) {
            problem = "has an invalid port";
            return false;
        }
    }
    return true;
}

bool IsLoopbackHost(const std::string& host) {
    return host == "127.0.0.1" || host == "::1" || host == "localhost";
}

} // namespace

std::string HttpAddressProblem(const std::string& url) {
    TAddress address;
    std::string problem;
    if (ParseAddress(url, address, problem))
        problem.clear();
    else
        return "The address " + url + " " + problem;
    if (address.Scheme == "https")
        return {};
    if (address.Scheme == "http") {
        if (IsLoopbackHost(address.Host))
            return {};
        return "The address " + url +
               " must use https (plain http only for 127.0.0.1, ::1 or localhost)";
    }
    return "The address " + url + " must use https";
}

bool IsWebAddress(const std::string& url) {
    TAddress address;
    std::string problem;
    return ParseAddress(url, address, problem) &&
           (address.Scheme == "http" || address.Scheme == "https");
}

bool IsHttpsAddress(const std::string& url) {
    TAddress address;
    std::string problem;
    return ParseAddress(url, address, problem) && address.Scheme == "https";
}

std::string UpdateServerProblem(const std::string& baseUrl) {
    if (baseUrl.find_first_of("?#") != std::string::npos)
        return "The update address " + baseUrl + " must not hold a query or fragment";
    return HttpAddressProblem(baseUrl);
}

std::string UpdateQueryUrl(const std::string& baseUrl, const std::string& version) {
    std::string base = baseUrl;
    // All trailing slashes go, so exactly one joins the two parts: a base path "/app//" leads to
    // "/app/updates.php". `version` is inserted unescaped and must hold nothing that has a meaning
    // in a query.
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + "/updates.php?product=quillane&version=" + version;
}

std::string ResolveLocation(const std::string& base, const std::string& location) {
    if (location.find("://") != std::string::npos)
        return location;
    // `base` must contain "://". FollowRedirects ensures it, since the address it passes has been
    // through HttpAddressProblem.
    const size_t schemeEnd = base.find("://");
    const std::string scheme = base.substr(0, schemeEnd);
    if (location.compare(0, 2, "//") == 0)
        return scheme + ":" + location;
    // With no path, query or fragment this is npos, and the whole base is the origin.
    const size_t pathStart = base.find_first_of("/?#", schemeEnd + 3);
    const std::string origin = base.substr(0, pathStart);
    if (!location.empty() && location[0] == '/')
        return origin + location;
    // A relative path replaces the last segment of the base's path.
    std::string path = pathStart == std::string::npos ? "/" : base.substr(pathStart);
    // The query is cut first, as a slash inside it would pass for the last one of the path:
    // "/a/b?x=/c" with location "d" gives "/a/d".
    path = path.substr(0, path.find_first_of("?#"));
    return origin + path.substr(0, path.rfind('/') + 1) + location;
}

std::runtime_error HttpTimedOut(const std::string& url, long timeoutMilliseconds) {
    const long ms = timeoutMilliseconds;
    // 1000 gives "1 second", 10000 gives "10 seconds" and 1500 gives "1500 milliseconds".
    const std::string limit = ms == 1000       ? "1 second"
                              : ms % 1000 == 0 ? std::to_string(ms / 1000) + " seconds"
                                               : std::to_string(ms) + " milliseconds";
    return std::runtime_error("No reply from " + url + " within " + limit);
}

std::string FollowRedirects(
    const std::string& url, const THttpOptions& options,
    const std::function<THttpHop(const std::string& address,
                                 std::chrono::steady_clock::time_point deadline)>& fetch) {
    using Clock = std::chrono::steady_clock;
    // Set once before the loop, so redirects do not renew it, and on the steady clock, so setting
    // the computer's time does not shift it.
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(options.TimeoutMilliseconds);
    std::string current = url;
    for (int redirects = 0;; ++redirects) {
        const std::string problem = HttpAddressProblem(current);
        if (!problem.empty())
            throw std::runtime_error(redirects ? "Refused to follow a redirect: " + problem
                                               : problem);
        // Checked before each request, so none starts after the limit. The message names the
        // address first asked for, not the redirect target.
        if (Clock::now() >= deadline)
            throw HttpTimedOut(url, options.TimeoutMilliseconds);
        THttpHop hop = fetch(current, deadline);
        // The explicit move is needed because a member of a local object is not moved on return by
        // itself.
        if (hop.Location.empty())
            return std::move(hop.Body);
        // With MaxRedirects at 5, `redirects` runs from 0 to 5: six requests may be made, and a
        // redirect in the sixth reply throws.
        if (redirects >= options.MaxRedirects)
            throw std::runtime_error("Too many redirects from " + url);
        const std::string next = ResolveLocation(current, hop.Location);
        // What came over TLS never sends the request on in the clear.
        if (IsHttpsAddress(current) && !IsHttpsAddress(next) && IsWebAddress(next))
            throw std::runtime_error("Refused to follow a redirect: " + next +
                                     " is plain http, reached from https");
        // A target that is no web address passes the test above and is refused at the top of the
        // loop. Plain http to this computer would be accepted there, which is why the step down
        // from https needs its own test.
        current = next;
    }
}
