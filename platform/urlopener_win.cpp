// Web pages in the default browser through the shell.
#include <windows.h>

#include <shellapi.h>

#include "core/httpaddress.h"
#include "platform/platform_win.h"

namespace {

class TWin32UrlOpener : public IUrlOpener {
public:
    void Open(const std::string& url) override {
        // An address from the update server must not start a program or open
        // a file; the shell would do either for a path or another scheme.
        if (!IsWebAddress(url))
            return;
        const std::wstring wide = AnsiToWide(url);
        // Failures are not reported: the result is not looked at.
        ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }
};

} // namespace

std::unique_ptr<IUrlOpener> CreateWin32UrlOpener() {
    return std::make_unique<TWin32UrlOpener>();
}
