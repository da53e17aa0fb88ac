// Helpers shared by the workbook reader's tests.
#pragma once

#include "xls/xlsread.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

inline std::string FixturePath(const std::string& name) {
    return std::string(XLS_FIXTURE_DIR) + "/" + name;
}

// A file that lives as long as the object.
class TTempFile {
public:
    explicit TTempFile(const std::vector<uint8_t>& bytes) {
        char name[] = "/tmp/xlstest-XXXXXX";
        const int fd = mkstemp(name);
        Path = name;
        if (fd >= 0) {
            size_t done = 0;
            while (done < bytes.size()) {
                const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
                if (n <= 0)
                    break;
                done += static_cast<size_t>(n);
            }
            close(fd);
        }
    }
    ~TTempFile() { std::remove(Path.c_str()); }
    const std::string& Name() const { return Path; }

private:
    std::string Path;
};

inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
    }
    return bytes;
}

// One lookup's whole outcome, written the way the tests' tables write it:
// "-" not found, "n:12.5" a number, "t:text" a text, "!message" a failure.
inline std::string Outcome(TXLSRead& reader, int sheet, int col, int row) {
    try {
        TCellValue value;
        if (!reader.GetCellValue(sheet, col, row, value))
            return value.IsEmpty() ? "-" : "-(value changed)";
        if (value.IsNumber()) {
            char text[64];
            std::snprintf(text, sizeof(text), "n:%.17g", value.Number());
            return text;
        }
        if (value.IsText())
            return "t:" + value.Text();
        return "found, but empty";
    } catch (const std::exception& e) {
        return std::string("!") + e.what();
    }
}

// Numbers in a table are compared as doubles, everything else as text.
inline bool SameOutcome(const std::string& expected, const std::string& actual) {
    if (expected.rfind("n:", 0) == 0 && actual.rfind("n:", 0) == 0)
        return std::strtod(expected.c_str() + 2, nullptr) ==
               std::strtod(actual.c_str() + 2, nullptr);
    return expected == actual;
}
