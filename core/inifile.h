// A small ini-file module with the semantics the settings file relies on:
// section and key names match without regard to letter case, blanks around
// names and values are ignored, a write updates the key where it stands or
// adds it at the end of its section (a new section at the end of the file),
// and every other line is kept byte for byte.
//
// The file is read once, when the object is made, and written only by
// UpdateFile, in one piece: several writes cost one replacement, and a
// failure leaves the file as it was.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A settings file is a few hundred bytes; a larger one is not read (see
// TIniFile::ReadError), so it cannot take the memory or the time of the start.
inline constexpr uint64_t MaxIniFileBytes = uint64_t{1} << 20;

class TIniFile {
public:
    // Reads the file. A missing file is no error: it reads as empty. Any other
    // failure is kept in ReadError, and the file then reads as empty too.
    explicit TIniFile(std::string path);

    const std::string& FileName() const { return Path; }
    // Why an existing file could not be read ("Permission denied"); nothing
    // when it was read or is missing.
    const std::optional<std::string>& ReadError() const { return Error; }

    // Values are read up to 2047 characters.
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;
    // Decimal, or hexadecimal after "0x"/"0X"/"$"; anything else gives the default.
    int ReadInteger(const std::string& section, const std::string& key, int defaultValue) const;

    // Change the text in memory; UpdateFile writes it.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int value);

    // Replaces the file with the text in memory: written beside it, synced,
    // then renamed over it, keeping its permissions. A file that could not be
    // read is never replaced, since what it holds would be lost. Throws
    // std::runtime_error("Unable to write to <path>: <reason>") and leaves the
    // file untouched when anything fails.
    void UpdateFile();

private:
    struct Line {
        std::string text;   // without its line end
        std::string ending; // "\r\n", "\n" or "" for a last line without one
    };
    std::string Path;
    std::optional<std::string> Error;
    std::vector<Line> Lines;
};

// Parses an integer the way the settings file stores them; false when the
// text is not a whole number in range.
bool ParseIniInteger(const std::string& text, int& value);
