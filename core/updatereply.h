// What the update server's reply offers: "UPDATE|version|download address|
// (unused)|message", fields cut at "|" and trimmed. A download address that
// is not an https address (see IsHttpsAddress) makes no offer.
#pragma once

#include <cstddef>
#include <string>

// What of the reply a question shows: the version and the message are cut
// to these and lose their control characters (see TextToShow).
inline constexpr size_t kMaxVersionChars = 24;
inline constexpr size_t kMaxMessageChars = 600;
inline constexpr size_t kMaxMessageLines = 12;

struct TUpdateOffer {
    bool Offered = false; // false for any other reply: nothing to ask
    std::string Version;
    std::string DownloadUrl;
    std::string Question; // the yes/no question put to the user
};

[[nodiscard]] TUpdateOffer ParseUpdateReply(const std::string& body);
