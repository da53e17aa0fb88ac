// The HTTP client on WinHTTP, synchronous, with the same rules as the libcurl
// one: every address (redirects included) passes HttpAddressProblem, https is
// verified by the system, one time limit covers the whole request.
#include <windows.h>

#include <winhttp.h>

#include <chrono>
#include <stdexcept>

#include "core/httpaddress.h"
#include "core/showntext.h"
#include "core/systemerror.h"
#include "platform/platform_win.h"
#include "text/pathtext.h"
#include "services/httpclient.h"

namespace {

using Clock = std::chrono::steady_clock;

// Owns one WinHTTP handle and closes it when the scope ends, whether by return or by exception.
// Copying is deleted because two owners would close the same handle twice; no move exists either,
// so a handle stays with the object that opened it.
class THandle {
public:
    explicit THandle(HINTERNET handle = nullptr) : Handle(handle) {}
    ~THandle() {
        if (Handle)
            WinHttpCloseHandle(Handle);
    }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    HINTERNET Get() const { return Handle; }
    explicit operator bool() const { return Handle != nullptr; }

private:
    HINTERNET Handle;
};

// Keeps ASCII and turns each other UTF-16 unit into '?', so the length stays the same: "Grün"
// becomes "Gr?n". Good enough for messages and for header text, not for text that must survive
// intact.
std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text)
        out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

std::string ErrorText(DWORD error) {
    switch (error) {
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
    case ERROR_WINHTTP_SECURE_INVALID_CA:
    case ERROR_WINHTTP_SECURE_CERT_REVOKED:
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
        return "the server's certificate did not verify";
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
        return "the secure connection could not be set up";
    case ERROR_WINHTTP_CANNOT_CONNECT:
        return "could not connect to the server";
    case ERROR_WINHTTP_CONNECTION_ERROR:
        return "the connection was broken";
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
        return "the server's name could not be resolved";
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
        return "the server's reply is not HTTP";
    default:
        break;
    }
    return SystemErrorText(error, L"winhttp.dll");
}

DWORD QueryNumber(HINTERNET request, DWORD what) {
    DWORD value = 0, size = sizeof value;
    if (!WinHttpQueryHeaders(request, what | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &value, &size, WINHTTP_NO_HEADER_INDEX))
        return 0;
    return value;
}

// Asks twice: the first call has no buffer and is expected to fail, leaving the needed size in
// bytes. Any other error, such as a header that the reply lacks, gives an empty string.
std::wstring QueryText(HINTERNET request, DWORD what) {
    DWORD size = 0;
    WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER,
                        &size, WINHTTP_NO_HEADER_INDEX);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0)
        return {};
    // On the failed call size includes the terminating zero, on success it does not. For "/a" the
    // first call gives 6 bytes, so 4 characters are reserved; the second gives 4 bytes, and the
    // text is cut to 2 characters.
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    if (!WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, &text[0], &size,
                             WINHTTP_NO_HEADER_INDEX))
        return {};
    text.resize(size / sizeof(wchar_t));
    return text;
}

class TWinHttpClient : public IHttpClient {
public:
    explicit TWinHttpClient(const THttpOptions& options) : Options(options) {
        if (!Options.CaFile.empty())
            throw std::invalid_argument("The WinHTTP client trusts the system's certificates only");
        // No agent of its own: the caller's User-Agent header is sent. No proxy.
        Session.reset(new THandle(WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY,
                                              WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0)));
        if (!*Session)
            throw std::runtime_error("Cannot start the HTTP client: " + ErrorText(GetLastError()));
        // TLS 1.2 and 1.3, nothing older. A system without TLS 1.3 refuses
        // the pair: then 1.2 alone.
        DWORD protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3;
        if (!WinHttpSetOption(Session->Get(), WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols,
                              sizeof protocols)) {
            protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;
            WinHttpSetOption(Session->Get(), WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols,
                             sizeof protocols);
        }
    }

    std::string Get(const std::string& url, const std::vector<std::string>& headers) override {
        return FollowRedirects(url, Options, [&](const std::string& address, auto deadline) {
            THttpHop hop;
            hop.Body = GetOnce(url, address, headers, deadline, hop.Location);
            return hop;
        });
    }

private:
    THttpOptions Options;
    // Held by pointer because a THandle cannot be reassigned, and the constructor opens the
    // session only after it has checked the options.
    std::unique_ptr<THandle> Session;

    // What is left of the time limit, for the next blocking call; throws when
    // nothing is left.
    int Left(const std::string& url, Clock::time_point deadline) const {
        // The cast drops fractions: 1.9 ms left gives 1, and 0.4 ms gives 0, which counts as run
        // out. Zero must not get through, since WinHTTP takes a timeout of 0 as no limit at all.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            throw HttpTimedOut(url, Options.TimeoutMilliseconds);
        return static_cast<int>(left);
    }

    [[noreturn]] void Fail(const std::string& url, const std::string& current) const {
        const DWORD error = GetLastError();
        if (error == ERROR_WINHTTP_TIMEOUT)
            throw HttpTimedOut(url, Options.TimeoutMilliseconds);
        // WinHTTP's own limit on the reply's headers: said in the words the
        // other client uses for the same reply.
        if (error == ERROR_WINHTTP_HEADER_SIZE_OVERFLOW ||
            error == ERROR_WINHTTP_CHUNKED_ENCODING_HEADER_SIZE_OVERFLOW)
            throw std::runtime_error("The reply from " + current + " has headers too long to read");
        throw std::runtime_error("Cannot get " + current + ": " + ErrorText(error));
    }

    // One request without following redirects; `location` receives the
    // target of a redirect reply. `url` is the address the caller asked for.
    std::string GetOnce(const std::string& url, const std::string& current,
                        const std::vector<std::string>& headers, Clock::time_point deadline,
                        std::string& location) {
        std::wstring wideUrl(current.begin(), current.end()); // ASCII, checked above
        URL_COMPONENTS parts = {};
        parts.dwStructSize = sizeof parts;
        parts.dwHostNameLength = static_cast<DWORD>(-1);
        parts.dwUrlPathLength = static_cast<DWORD>(-1);
        parts.dwExtraInfoLength = static_cast<DWORD>(-1);
        parts.dwSchemeLength = static_cast<DWORD>(-1);
        if (!WinHttpCrackUrl(wideUrl.c_str(), 0, 0, &parts))
            throw std::runtime_error("The address " + current + " is not a web address");
        const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
        std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
        path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
        // The fragment is the browser's business, never sent.
        path = path.substr(0, path.find(L'#'));
        if (path.empty())
            path = L"/";
        const bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;

        int left = Left(url, deadline);
        WinHttpSetTimeouts(Session->Get(), left, left, left, left);
        THandle connection(WinHttpConnect(Session->Get(), host.c_str(), parts.nPort, 0));
        if (!connection)
            Fail(url, current);
        THandle request(WinHttpOpenRequest(connection.Get(), L"GET", path.c_str(), nullptr,
                                           WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                           secure ? WINHTTP_FLAG_SECURE : 0));
        if (!request)
            Fail(url, current);
        WinHttpSetTimeouts(request.Get(), left, left, left, left);
        DWORD value = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
        WinHttpSetOption(request.Get(), WINHTTP_OPTION_REDIRECT_POLICY, &value, sizeof value);
        value = WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_AUTHENTICATION;
        WinHttpSetOption(request.Get(), WINHTTP_OPTION_DISABLE_FEATURE, &value, sizeof value);
        // No logon with the user's Windows credentials, whoever asks.
        value = WINHTTP_AUTOLOGON_SECURITY_LEVEL_HIGH;
        WinHttpSetOption(request.Get(), WINHTTP_OPTION_AUTOLOGON_POLICY, &value, sizeof value);
        for (const std::string& header : headers) {
            const std::wstring wide = AnsiToWide(header);
            WinHttpAddRequestHeaders(request.Get(), wide.c_str(), static_cast<DWORD>(wide.size()),
                                     WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE);
        }

        if (!WinHttpSendRequest(request.Get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                                WINHTTP_NO_REQUEST_DATA, 0, 0, 0))
            Fail(url, current);
        left = Left(url, deadline);
        WinHttpSetOption(request.Get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &left,
                         sizeof left);
        if (!WinHttpReceiveResponse(request.Get(), nullptr))
            Fail(url, current);

        const DWORD status = QueryNumber(request.Get(), WINHTTP_QUERY_STATUS_CODE);
        if (status >= 300 && status < 400) {
            location = Narrow(QueryText(request.Get(), WINHTTP_QUERY_LOCATION));
            if (!location.empty())
                return {};
        }
        if (status >= 400) {
            // As much of the server's reason phrase as a message can show.
            const std::string text =
                TextToShow(Narrow(QueryText(request.Get(), WINHTTP_QUERY_STATUS_TEXT)), 100);
            throw std::runtime_error(url + " answered " + std::to_string(status) +
                                     (text.empty() ? "" : " " + text));
        }

        std::string body;
        for (;;) {
            // Each wait gets only what is left, so a server that trickles
            // bytes cannot stretch the request past the limit.
            left = Left(url, deadline);
            WinHttpSetOption(request.Get(), WINHTTP_OPTION_RECEIVE_TIMEOUT, &left, sizeof left);
            DWORD available = 0;
            if (!WinHttpQueryDataAvailable(request.Get(), &available))
                Fail(url, current);
            if (available == 0)
                return body;
            if (body.size() + available > Options.MaxBodyBytes)
                throw std::runtime_error("The reply from " + url + " is longer than " +
                                         std::to_string(Options.MaxBodyBytes) + " bytes");
            const size_t start = body.size();
            body.resize(start + available);
            DWORD read = 0;
            if (!WinHttpReadData(request.Get(), &body[start], available, &read))
                Fail(url, current);
            body.resize(start + read);
        }
    }
};

} // namespace

// Exceptions from the constructor reach the caller: invalid_argument when a CaFile is set,
// runtime_error when the session cannot be opened. The result is never null.
std::unique_ptr<IHttpClient> CreateWinHttpClient(const THttpOptions& options) {
    return std::make_unique<TWinHttpClient>(options);
}
