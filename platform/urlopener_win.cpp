// Web pages in the default browser through the shell.
#include <windows.h>

#include <shellapi.h>

#include "core/httpaddress.h"
#include "platform/platform_win.h"
#include "text/pathtext.h"

namespace {

class TWin32UrlOpener : public IUrlOpener {
public:
    bool Open(const std::string& url) override {
        // An address from the update server must not start a program or open
        // a file; the shell would do either for a path or another scheme.
        if (!IsWebAddress(url))
            return false;
        const std::wstring wide = AnsiToWide(url);
        // Above 32 on success; SE_ERR_NOASSOC and the like when no browser is set up.
        const auto result = reinterpret_cast<INT_PTR>(
            ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
        return result > 32;
    }
};

} // namespace

std::unique_ptr<IUrlOpener> CreateWin32UrlOpener() {
    return std::make_unique<TWin32UrlOpener>();
}
