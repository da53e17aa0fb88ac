#include "core/updatereply.h"

#include <vector>

#include "core/httpaddress.h"
#include "core/names.h"

TUpdateOffer ParseUpdateReply(const std::string& body) {
    std::vector<std::string> fields;
    SplitNames(fields, body, "|");
    TUpdateOffer offer;
    // Fewer fields or another first word: an error page or an up-to-date answer.
    // The page the user is sent to must come over TLS as the reply did.
    if (fields.size() < 5 || fields[0] != "UPDATE" || !IsHttpsAddress(fields[2]))
        return offer;
    offer.Offered = true;
    offer.Version = fields[1];
    offer.DownloadUrl = fields[2];
    offer.Question = "Version " + offer.Version +
                     " of this tool is now available. Do you want to download now?" + "\r\n\r\n" +
                     fields[4];
    return offer;
}
