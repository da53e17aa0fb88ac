#include "core/showntext.h"

namespace {

bool IsContinuationByte(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

} // namespace

std::string TextToShow(std::string_view text, size_t maxChars, size_t maxLines) {
    // Every character shown counts, blanks and line breaks too, so valid
    // UTF-8 never reaches the byte limit: only bytes that are no UTF-8 do
    // (8-bit text of a code page), and splitting those harms nothing.
    const size_t maxBytes = 4 * maxChars;
    std::string out;
    size_t chars = 0, lines = 1;
    bool cut = false;
    const auto room = [&](size_t bytes) {
        if (chars + 1 > maxChars || out.size() + bytes > maxBytes) {
            cut = true;
            return false;
        }
        ++chars;
        return true;
    };
    const auto dropTrailingBlanks = [&] {
        while (!out.empty() && out.back() == ' ') {
            out.pop_back();
            --chars;
        }
    };
    for (size_t i = 0; i < text.size() && !cut; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c == '\n' || c == '\r') && maxLines > 1) {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            dropTrailingBlanks();
            // Nothing above to break from, or an empty line already.
            if (out.empty() || (out.size() >= 4 && out.compare(out.size() - 4, 4, "\r\n\r\n") == 0))
                continue;
            if (++lines > maxLines)
                cut = true;
            else if (room(2))
                out += "\r\n";
        } else if (c < 32 || c == 127) {
            // A blank, but never two, nor one at the start of a line.
            if (!out.empty() && out.back() != ' ' && out.back() != '\n' && room(1))
                out += ' ';
        } else if (IsContinuationByte(c)) {
            if (out.size() + 1 > maxBytes)
                cut = true;
            else
                out += static_cast<char>(c);
        } else if (room(1)) {
            out += static_cast<char>(c);
        }
    }
    // Blanks and line breaks at either end show nothing.
    while (!out.empty() && (out.back() == ' ' || out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    const size_t first = out.find_first_not_of(' ');
    out.erase(0, first == std::string::npos ? out.size() : first);
    if (cut)
        out += "...";
    return out;
}
