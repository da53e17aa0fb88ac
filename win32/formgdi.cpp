// The fonts and brushes every form shares, made on first use.
#include "win32/forminternal.h"

#include <tuple>

namespace {

using TFontKey = std::tuple<std::wstring, int, bool, bool>;
std::map<TFontKey, HFONT>& Fonts() {
    static std::map<TFontKey, HFONT> fonts;
    return fonts;
}
std::map<COLORREF, HBRUSH>& Brushes() {
    static std::map<COLORREF, HBRUSH> brushes;
    return brushes;
}

} // namespace

const TControlFont DefaultFormFont = {L"MS Sans Serif", 11, false, false};

void DoneFormRuntime() {
    for (auto& font : Fonts())
        DeleteObject(font.second);
    Fonts().clear();
    for (auto& brush : Brushes())
        DeleteObject(brush.second);
    Brushes().clear();
}

HFONT SharedFont(const TControlFont& font) {
    TFontKey key{font.Family ? font.Family : DefaultFormFont.Family,
                 font.PixelSize ? font.PixelSize : DefaultFormFont.PixelSize, font.Bold,
                 font.Underline};
    auto found = Fonts().find(key);
    if (found != Fonts().end())
        return found->second;
    // A negative height asks for the character height in pixels, as the
    // layouts give it.
    HFONT handle =
        CreateFontW(-std::get<1>(key), 0, 0, 0, font.Bold ? FW_BOLD : FW_NORMAL, FALSE,
                    font.Underline, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, std::get<0>(key).c_str());
    Fonts()[key] = handle;
    return handle;
}

HBRUSH SharedBrush(COLORREF colour) {
    auto found = Brushes().find(colour);
    if (found != Brushes().end())
        return found->second;
    HBRUSH brush = CreateSolidBrush(colour);
    Brushes()[colour] = brush;
    return brush;
}

COLORREF ToColorRef(std::int32_t rgb) {
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}
