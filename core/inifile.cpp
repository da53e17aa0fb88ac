#include "core/inifile.h"

#include "core/asciitext.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "core/filebytes.h"
#include "core/fileio.h"
#include "core/names.h"

namespace {

constexpr size_t MaxValueChars = 2047;

bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

// "[name]" gives name; other lines give false.
bool SectionName(const std::string& line, std::string& name) {
    const std::string t = Trim(line);
    if (t.size() < 2 || t.front() != '[')
        return false;
    const size_t close = t.find(']');
    if (close == std::string::npos)
        return false;
    // close - 1 is the length between the brackets: in "[Main]" close is 5, so four characters are
    // taken from position 1. Text after the bracket is ignored.
    name = Trim(t.substr(1, close - 1));
    return true;
}

// "key = value" gives both, trimmed; comments and lines without "=" give false.
bool KeyValue(const std::string& line, std::string& key, std::string& value) {
    const std::string t = Trim(line);
    if (t.empty() || t[0] == ';')
        return false;
    // The first "=" splits the line, so a value may hold one itself: "a=b=c" gives key "a" and
    // value "b=c".
    const size_t eq = t.find('=');
    if (eq == std::string::npos)
        return false;
    key = Trim(t.substr(0, eq));
    value = Trim(t.substr(eq + 1));
    return true;
}

[[noreturn]] void RefuseWrite(const std::string& path, const std::string& reason) {
    throw std::runtime_error("Unable to write to " + PathAsText(path) + ": " + reason);
}

} // namespace

bool ParseIniInteger(const std::string& text, int& value) {
    const std::string t = Trim(text);
    std::string digits = t;
    int base = 10;
    bool negative = false;
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
        negative = digits[0] == '-';
        digits.erase(0, 1);
    }
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.erase(0, 2);
    } else if (digits.size() > 1 && digits[0] == '$') {
        base = 16;
        digits.erase(0, 1);
    }
    if (digits.empty())
        return false;
    long long result = 0;
    for (char c : digits) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        // Checking the range after each digit keeps result small enough that the next
        // multiplication cannot overflow, however long the text is.
        result = result * base + d;
        // Hexadecimal may fill all 32 bits ("$FFFFFFFF" is -1), decimal may not overflow.
        if (result > (base == 16 ? 0xFFFFFFFFLL : 0x80000000LL))
            return false;
    }
    if (base == 16) {
        // Reads the 32 bits as a signed number before the minus sign is applied, so "-$FFFFFFFF"
        // turns -1 into 1.
        result = static_cast<int32_t>(static_cast<uint32_t>(result));
        if (negative)
            result = -result;
    } else {
        if (negative)
            result = -result;
        // The loop lets 2147483648 through because its negative is the lowest int; without a minus
        // sign it is refused here.
        if (result > 0x7FFFFFFFLL)
            return false;
    }
    value = static_cast<int>(result);
    return true;
}

TIniFile::TIniFile(std::string path) : Path(std::move(path)) {
    std::string data;
    try {
        data = ReadWholeFile(Path, MaxIniFileBytes);
    } catch (const EFileError& e) {
        // A missing file reads as empty; so does an unreadable one, whose
        // reason is kept for the caller to report.
        if (!e.Missing())
            Error = e.Reason();
        return;
    }
    size_t start = 0;
    while (start < data.size()) {
        const size_t nl = data.find('\n', start);
        Line line;
        if (nl == std::string::npos) {
            line.text = data.substr(start);
            start = data.size();
        } else {
            size_t textEnd = nl;
            // The first test keeps a "\n" at the very start of the data from looking at a
            // character before it.
            if (textEnd > start && data[textEnd - 1] == '\r') {
                --textEnd;
                line.ending = "\r\n";
            } else {
                line.ending = "\n";
            }
            line.text = data.substr(start, textEnd - start);
            start = nl + 1;
        }
        Lines.push_back(std::move(line));
    }
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
    bool inSection = false;
    for (const Line& line : Lines) {
        std::string name, k, v;
        if (SectionName(line.text, name)) {
            // Each section line decides afresh, so a section that appears twice is searched in
            // both places and the first matching key wins.
            inSection = EqualNoCase(name, section);
        } else if (inSection && KeyValue(line.text, k, v) && EqualNoCase(k, key)) {
            return v.substr(0, MaxValueChars);
        }
    }
    return defaultValue.substr(0, MaxValueChars);
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key,
                          int defaultValue) const {
    int value = 0;
    // No range is applied here: whatever int parses is returned, and the caller has to limit it.
    return ParseIniInteger(ReadString(section, key, ""), value) ? value : defaultValue;
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
    // New lines take the file's own line end; CR LF for a new file.
    const std::string eol =
        !Lines.empty() && Lines.front().ending == "\n" ? std::string("\n") : std::string("\r\n");
    const Line newLine{key + "=" + value, eol};

    bool inSection = false;
    long sectionEnd = -1; // index after the section's last non-blank line
    for (size_t i = 0; i < Lines.size(); ++i) {
        std::string name, k, v;
        if (SectionName(Lines[i].text, name)) {
            // The search ends with the first matching section. A key added there stands before one
            // in a repeated section, so ReadString finds the new value first.
            if (inSection)
                break;
            inSection = EqualNoCase(name, section);
            if (inSection)
                sectionEnd = static_cast<long>(i) + 1;
        } else if (inSection) {
            if (KeyValue(Lines[i].text, k, v) && EqualNoCase(k, key)) {
                // The line keeps its own ending, but the key's spelling and the blanks around "="
                // become those of this call.
                Lines[i].text = newLine.text;
                return;
            }
            // Blank lines do not move sectionEnd, so a new key lands above the gap before the next
            // section. With "[A]", "x=1", a blank line and "[B]", it goes in at index 2.
            if (!Trim(Lines[i].text).empty())
                sectionEnd = static_cast<long>(i) + 1;
        }
    }
    if (sectionEnd >= 0) {
        // The line before the new one may be the file's last, without a line end; the two would
        // otherwise run together.
        if (Lines[sectionEnd - 1].ending.empty())
            Lines[sectionEnd - 1].ending = eol;
        Lines.insert(Lines.begin() + sectionEnd, newLine);
    } else {
        if (!Lines.empty() && Lines.back().ending.empty())
            Lines.back().ending = eol;
        Lines.push_back(Line{"[" + section + "]", eol});
        Lines.push_back(newLine);
    }
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
    WriteString(section, key, std::to_string(value));
}

void TIniFile::UpdateFile() {
    if (Error)
        RefuseWrite(Path, "the file could not be read (" + *Error + "), so it is left as it is");
    std::string data;
    for (const Line& line : Lines)
        data += line.text + line.ending;
    ReplaceFileContents(Path, data);
}
