// Which web addresses the program will fetch from or open.
#pragma once

#include <string>

// Why `url` may not be fetched, or the empty text when it may. Allowed are
// https addresses, and plain http only to this computer (127.0.0.1, ::1,
// localhost), where nobody on the network can read or change the traffic.
// The check is strict on purpose: credentials, blanks, control characters and
// backslashes are refused rather than guessed at, so no other URL parser can
// see a different host in the same text.
std::string HttpAddressProblem(const std::string& url);

// True for an http:// or https:// address with a host: the only kind of
// address an update offer may hand to the browser.
bool IsWebAddress(const std::string& url);

// Why `baseUrl` cannot serve as the update server's address, or the empty
// text when it can: an allowed address (see HttpAddressProblem) without a
// query or fragment, since the program appends its own path and query.
std::string UpdateServerProblem(const std::string& baseUrl);

// The update query at the server address `baseUrl` (scheme, host, optional
// port and path, with or without a trailing "/").
std::string UpdateQueryUrl(const std::string& baseUrl, const std::string& version);
