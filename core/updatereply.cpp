#include "core/updatereply.h"

#include <vector>

#include "core/httpaddress.h"
#include "core/names.h"
#include "core/showntext.h"

TUpdateOffer ParseUpdateReply(const std::string& body) {
    std::vector<std::string> fields;
    SplitNames(fields, body, "|");
    TUpdateOffer offer;
    // Fewer fields or another first word: an error page or an up-to-date answer.
    // The page the user is sent to must come over TLS as the reply did.
    if (fields.size() < 5 || fields[0] != "UPDATE" || !IsHttpsAddress(fields[2]))
        return offer;
    offer.Offered = true;
    // Shown as they came, a long field would make a box larger than the
    // screen and control characters would show as boxes.
    offer.Version = TextToShow(fields[1], kMaxVersionChars);
    offer.DownloadUrl = fields[2];
    offer.Question = "Version " + offer.Version +
                     " of this tool is now available. Do you want to download now?" + "\r\n\r\n" +
                     TextToShow(fields[4], kMaxMessageChars, kMaxMessageLines);
    return offer;
}
