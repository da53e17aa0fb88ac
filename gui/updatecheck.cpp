// The update check at start: one request to the update server, and an offer
// to download when it names a newer version.
#include <stdexcept>

#include "core/http.h"
#include "core/httpaddress.h"
#include "core/updatereply.h"
#include "core/webaddresses.h"
#include "gui/mainwindow.h"
#include "gui/prompts.h"
#include "platform/platform.h"

void TfrmMain::QueryUpdateServer() {
    // No server is configured by default: then there is nothing to ask, and
    // an error box at every start would help nobody.
    if (Settings.UpdateUrl.empty())
        return;
    const std::string problem = UpdateServerProblem(Settings.UpdateUrl);
    if (!problem.empty())
        throw std::runtime_error("Update check: " + problem);

    std::string body;
    try {
        body = Platform.Http->Get(
            UpdateQueryUrl(Settings.UpdateUrl, ProgramVersion),
            {"Accept: text/html, */*", "User-Agent: Mozilla/3.0 (compatible; Indy Library)"});
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("Update check failed: ") + e.what());
    }

    const TUpdateOffer offer = ParseUpdateReply(body);
    if (!offer.Offered || !Prompts.Confirm(this, offer.Question))
        return;
    // Only a web page goes to the browser; any other address the reply may
    // carry (a file, a program) is dropped without a word.
    if (IsWebAddress(offer.DownloadUrl))
        Platform.UrlOpener->Open(offer.DownloadUrl);
}
