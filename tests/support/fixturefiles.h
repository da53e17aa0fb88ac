// The committed spreadsheet fixtures, by name.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "support/tempdir.h"

inline std::string Fixture(const std::string& name) {
    return std::string(SPREADSHEET_FIXTURES "/") + name;
}

inline std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(path));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}
