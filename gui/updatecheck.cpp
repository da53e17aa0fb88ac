// The update check at start: one request to the update server, and an offer
// to download when it names a newer version.
#include <stdexcept>

#include "core/http.h"
#include "core/httpaddress.h"
#include "gui/mainwindow.h"
#include "platform/platform.h"
#include "gui/prompts.h"
#include "core/webaddresses.h"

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

    std::vector<std::string> fields;
    SplitNames(fields, body, "|");
    if (fields.size() < 5 || fields[0] != "UPDATE")
        return;
    const std::string downloadUrl = fields[2];
    const std::string version = fields[1];
    const std::string question = "Version " + version +
                                 " of this tool is now available. Do you want to download now?" +
                                 "\r\n\r\n" + fields[4];
    if (!Prompts.Confirm(this, question))
        return;
    // Only a web page goes to the browser; any other address the reply may
    // carry (a file, a program) is dropped without a word.
    if (IsWebAddress(downloadUrl))
        Platform.UrlOpener->Open(downloadUrl);
}
