// Code-page conversion through iconv. Single-byte code pages go through a
// table of all 65,536 UTF-16 units, built once from iconv's own decoding of
// the 256 bytes, so that every unit gives exactly one byte however iconv would
// transliterate it.
#include "text/codepage.h"
#include "text/unicode.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <iconv.h>
#include <vector>

namespace {

constexpr char kReplacement = '?';

std::string IconvName(int codePage) {
    if (codePage >= 28591 && codePage <= 28599)
        return "ISO-8859-" + std::to_string(codePage - 28590);
    switch (codePage) {
    case 1200:
        return "UTF-16LE";
    case 1201:
        return "UTF-16BE";
    case 20127:
        return "ASCII";
    case 20866:
        return "KOI8-R";
    case 21866:
        return "KOI8-U";
    case 28603:
        return "ISO-8859-13";
    case 28605:
        return "ISO-8859-15";
    case 10000:
        return "MACINTOSH";
    case 51932:
        return "EUC-JP";
    case 51949:
        return "EUC-KR";
    case 54936:
        return "GB18030";
    default:
        return "CP" + std::to_string(codePage);
    }
}

class TUtf8Converter : public TCodePageConverter {
public:
    bool TargetIsUtf8() const override { return true; }
    void AppendUtf16(std::string& out, const char16_t* units, size_t count) const override {
        AppendUtf16AsUtf8(out, units, count);
    }
};

class TTableConverter : public TCodePageConverter {
public:
    explicit TTableConverter(const std::array<char, 65536>& table) : Table(table) {}
    bool TargetIsUtf8() const override { return false; }
    void AppendUtf16(std::string& out, const char16_t* units, size_t count) const override {
        for (size_t i = 0; i < count; ++i)
            out += Table[units[i]];
    }

private:
    std::array<char, 65536> Table;
};

// Code pages with more than one byte per character: the text is converted as
// a whole; what the code page cannot represent becomes '?'.
class TIconvConverter : public TCodePageConverter {
public:
    explicit TIconvConverter(iconv_t handle) : Handle(handle) {}
    ~TIconvConverter() override { iconv_close(Handle); }
    bool TargetIsUtf8() const override { return false; }
    void AppendUtf16(std::string& out, const char16_t* units, size_t count) const override {
        std::vector<char> in(count * 2);
        for (size_t i = 0; i < count; ++i) {
            in[2 * i] = static_cast<char>(units[i] & 0xFF);
            in[2 * i + 1] = static_cast<char>(units[i] >> 8);
        }
        char* inPtr = in.data();
        size_t inLeft = in.size();
        std::vector<char> buffer(count * 4 + 16);
        iconv(Handle, nullptr, nullptr, nullptr, nullptr);
        while (inLeft > 0) {
            char* outPtr = buffer.data();
            size_t outLeft = buffer.size();
            const size_t rc = iconv(Handle, &inPtr, &inLeft, &outPtr, &outLeft);
            const int error = errno;
            out.append(buffer.data(), static_cast<size_t>(outPtr - buffer.data()));
            if (rc != static_cast<size_t>(-1))
                break;
            if (error == E2BIG)
                continue;
            // An unrepresentable character or a lone surrogate: replace it and
            // go on after it (a surrogate pair counts as one character).
            out += kReplacement;
            size_t skip = 2;
            if (inLeft >= 4) {
                const unsigned high = static_cast<unsigned char>(inPtr[1]);
                const unsigned lowHigh = static_cast<unsigned char>(inPtr[3]);
                if (high >= 0xD8 && high <= 0xDB && lowHigh >= 0xDC && lowHigh <= 0xDF)
                    skip = 4;
            }
            skip = std::min(skip, inLeft);
            inPtr += skip;
            inLeft -= skip;
            iconv(Handle, nullptr, nullptr, nullptr, nullptr);
        }
        char* outPtr = buffer.data();
        size_t outLeft = buffer.size();
        iconv(Handle, nullptr, nullptr, &outPtr, &outLeft);
        out.append(buffer.data(), static_cast<size_t>(outPtr - buffer.data()));
    }

private:
    iconv_t Handle;
};

// Decodes each byte alone; true with `table` filled when the code page is a
// single-byte one, false when some byte starts a longer sequence.
bool BuildSingleByteTable(const std::string& name, std::array<char, 65536>& table) {
    iconv_t decode = iconv_open("UTF-16LE", name.c_str());
    if (decode == reinterpret_cast<iconv_t>(-1))
        return false;
    std::array<bool, 65536> mapped{};
    table.fill(kReplacement);
    bool singleByte = true;
    for (int b = 0; b < 256 && singleByte; ++b) {
        char in = static_cast<char>(b);
        char out[16];
        char* inPtr = &in;
        size_t inLeft = 1;
        char* outPtr = out;
        size_t outLeft = sizeof(out);
        iconv(decode, nullptr, nullptr, nullptr, nullptr);
        const size_t rc = iconv(decode, &inPtr, &inLeft, &outPtr, &outLeft);
        if (rc == static_cast<size_t>(-1)) {
            if (errno == EINVAL)
                singleByte = false; // a lead byte of a longer character
            continue;               // EILSEQ: a byte with no character
        }
        if (outPtr - out != 2)
            continue; // one byte giving several units is not kept
        const uint16_t unit = static_cast<uint16_t>(static_cast<unsigned char>(out[0]) |
                                                    static_cast<unsigned char>(out[1]) << 8);
        if (!mapped[unit]) {
            mapped[unit] = true;
            table[unit] = static_cast<char>(b);
        }
    }
    iconv_close(decode);
    return singleByte;
}

} // namespace

std::unique_ptr<TCodePageConverter> CreateCodePageConverter(int codePage) {
    // Linux text is UTF-8, which also stands for the system's code page.
    if (codePage == 0 || codePage == 65001)
        return std::make_unique<TUtf8Converter>();
    const std::string name = IconvName(codePage);
    std::array<char, 65536> table;
    if (codePage != 1200 && codePage != 1201 && BuildSingleByteTable(name, table))
        return std::make_unique<TTableConverter>(table);
    iconv_t handle = iconv_open(name.c_str(), "UTF-16LE");
    if (handle == reinterpret_cast<iconv_t>(-1))
        throw ECodePageError("Code page " + std::to_string(codePage) + " is not supported");
    return std::make_unique<TIconvConverter>(handle);
}
