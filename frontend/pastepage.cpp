#include "frontend/pastepage.h"

#include "services/platform.h"

void PasteNamesClick(bool busy, IClipboard& clipboard,
                     const std::function<void(const std::string&)>& appendLines) {
    if (busy)
        return;
    appendLines(clipboard.GetText());
}
