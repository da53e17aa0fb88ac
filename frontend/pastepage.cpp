#include "frontend/pastepage.h"

#include "platform/platform.h"

void PasteNamesClick(bool busy, IClipboard& clipboard,
                     const std::function<void(const std::string&)>& appendLines) {
    if (busy)
        return;
    appendLines(clipboard.GetText());
}
