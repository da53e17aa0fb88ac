// Which web addresses the program will fetch from or open.
#pragma once

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>

#include "services/httpclient.h"

// Why `url` may not be fetched, or the empty text when it may. Allowed are
// https addresses, and plain http only to this computer (127.0.0.1, ::1,
// localhost), where nobody on the network can read or change the traffic.
// The check is strict on purpose: credentials, blanks, control characters and
// backslashes are refused rather than guessed at, so no other URL parser can
// see a different host in the same text.
[[nodiscard]] std::string HttpAddressProblem(const std::string& url);

// True for an http:// or https:// address with a host, strictly parsed (see
// HttpAddressProblem): the only kind of address the URL openers hand to the
// browser, whatever asks them.
[[nodiscard]] bool IsWebAddress(const std::string& url);

// True for an https:// address with a host, strictly parsed: the only kind of
// download page an update offer may name, so nobody on the way can swap the
// page or the installer it links to.
[[nodiscard]] bool IsHttpsAddress(const std::string& url);

// Why `baseUrl` cannot serve as the update server's address, or the empty
// text when it can: an allowed address (see HttpAddressProblem) without a
// query or fragment, since the program appends its own path and query.
[[nodiscard]] std::string UpdateServerProblem(const std::string& baseUrl);

// The update query at the server address `baseUrl` (scheme, host, optional
// port and path, with or without a trailing "/").
[[nodiscard]] std::string UpdateQueryUrl(const std::string& baseUrl, const std::string& version);

// The target of a redirect's Location header made absolute against the
// address that answered with it.
[[nodiscard]] std::string ResolveLocation(const std::string& base, const std::string& location);

// What one request (without following redirects) brought back: the body, or
// the Location of a redirect reply.
struct THttpHop {
    std::string Body;
    std::string Location; // empty unless the reply was a redirect
};

// The error for a request not done within `timeoutMilliseconds`.
[[nodiscard]] std::runtime_error HttpTimedOut(const std::string& url, long timeoutMilliseconds);

// The redirect rules every HTTP backend follows: each address, the first and
// every redirect target, passes HttpAddressProblem; a redirect from https
// never leads to plain http (not even on this computer); at most
// `options.MaxRedirects` redirects; one time limit for the whole chain.
// `fetch` makes one request to an address, to end by `deadline`, and throws
// on failure. Returns the final body.
std::string FollowRedirects(
    const std::string& url, const THttpOptions& options,
    const std::function<THttpHop(const std::string& address,
                                 std::chrono::steady_clock::time_point deadline)>& fetch);
