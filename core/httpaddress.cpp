#include "core/httpaddress.h"

#include "core/asciitext.h"

namespace {

struct TAddress {
    std::string Scheme; // lower case
    std::string Host;   // lower case, IPv6 without brackets
};

// Splits "scheme://host[:port][/...]"; false for anything it does not fully
// understand.
bool ParseAddress(const std::string& url, TAddress& address, std::string& problem) {
    for (char c : url) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 32 || u >= 127 || c == '\\') {
            problem = "contains blanks, control characters, backslashes or non-ASCII characters";
            return false;
        }
    }
    const size_t colon = url.find("://");
    if (colon == std::string::npos || colon == 0) {
        problem = "is not a web address";
        return false;
    }
    address.Scheme = LowerAscii(url.substr(0, colon));
    const size_t start = colon + 3;
    const size_t end = url.find_first_of("/?#", start);
    const std::string authority =
        url.substr(start, end == std::string::npos ? std::string::npos : end - start);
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
        port = authority.substr(close + 1);
    } else {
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

std::string UpdateServerProblem(const std::string& baseUrl) {
    if (baseUrl.find_first_of("?#") != std::string::npos)
        return "The update address " + baseUrl + " must not hold a query or fragment";
    return HttpAddressProblem(baseUrl);
}

std::string UpdateQueryUrl(const std::string& baseUrl, const std::string& version) {
    std::string base = baseUrl;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + "/updates.php?product=quillane&version=" + version;
}
