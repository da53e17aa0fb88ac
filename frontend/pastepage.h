// The first page's "Paste Names" button, shared by every front end.
#pragma once

#include <functional>
#include <string>

class IClipboard;

// Adds the clipboard's text to the names box (`appendLines`: at its end, as
// lines of their own). Nothing while a run types: the run puts each name on
// the clipboard itself.
void PasteNamesClick(bool busy, IClipboard& clipboard,
                     const std::function<void(const std::string&)>& appendLines);
