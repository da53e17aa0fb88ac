// A small ini-file module with the semantics the settings file relies on:
// section and key names match without regard to letter case, blanks around
// names and values are ignored, a write updates the key where it stands or
// adds it at the end of its section (a new section at the end of the file),
// and every other line is kept byte for byte.
#pragma once

#include <string>
#include <vector>

class TIniFile {
public:
    // Opening reads nothing; a missing file is no error.
    explicit TIniFile(std::string path) : Path(std::move(path)) {}

    const std::string& FileName() const { return Path; }

    // Values are read up to 2047 characters.
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;
    // Decimal, or hexadecimal after "0x"/"0X"/"$"; anything else gives the default.
    int ReadInteger(const std::string& section, const std::string& key, int defaultValue) const;

    // Each write reaches the file at once. The file is replaced atomically
    // (written beside it, then renamed), so a crash never leaves half a file.
    // Throws std::runtime_error("Unable to write to <path>") when refused.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int value);

private:
    std::string Path;
};

// Parses an integer the way the settings file stores them; false when the
// text is not a whole number in range.
bool ParseIniInteger(const std::string& text, int& value);
