// The avatar search of the stand-in choosers (tests/e2e/receiver.cpp,
// tests/e2e/chooser_win.cpp), as the viewer's Person Chooser does it: the
// search text loses a trailing "Resident" and every "." becomes a space; the
// service finds avatars by user name and by display name; the rows are sorted
// by user name; the row whose user name equals the search box's text exactly
// (case-sensitive) is selected, or else the first row.
//
// The directory file holds one avatar a line: the user name, a space, the
// display name ("ann.lee Ann Lee", "aardvark77 Ann Lee Fan").
#pragma once

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct TStandInAvatar {
    std::string UserName;
    std::string DisplayName;
};

inline std::vector<TStandInAvatar> ReadStandInDirectory(const std::string& fileName) {
    std::vector<TStandInAvatar> avatars;
    std::ifstream file(fileName);
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t space = line.find(' ');
        if (space != std::string::npos)
            avatars.push_back({line.substr(0, space), line.substr(space + 1)});
    }
    return avatars;
}

namespace standin {

inline std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

inline std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(Lower(word));
    return words;
}

// Every word of the query begins a word of the name.
inline bool Matches(const std::vector<std::string>& query, const std::string& name) {
    const std::vector<std::string> words = Words(name);
    for (const std::string& q : query) {
        bool found = false;
        for (const std::string& w : words)
            found = found || w.compare(0, q.size(), q) == 0;
        if (!found)
            return false;
    }
    return true;
}

} // namespace standin

// The rows the search finds for the box's text, sorted by user name.
inline std::vector<TStandInAvatar> StandInSearch(const std::vector<TStandInAvatar>& directory,
                                                 const std::string& boxText) {
    std::string query = boxText;
    const std::string resident = " Resident";
    if (query.size() > resident.size() &&
        query.compare(query.size() - resident.size(), resident.size(), resident) == 0)
        query.erase(query.size() - resident.size());
    std::replace(query.begin(), query.end(), '.', ' ');
    const std::vector<std::string> words = standin::Words(query);
    std::vector<TStandInAvatar> rows;
    for (const TStandInAvatar& avatar : directory) {
        std::string userWords = avatar.UserName;
        std::replace(userWords.begin(), userWords.end(), '.', ' ');
        if (!words.empty() &&
            (standin::Matches(words, userWords) || standin::Matches(words, avatar.DisplayName)))
            rows.push_back(avatar);
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.UserName < b.UserName; });
    return rows;
}

// The row the chooser selects: the exact user name, else the first.
inline size_t StandInSelection(const std::vector<TStandInAvatar>& rows,
                               const std::string& boxText) {
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].UserName == boxText)
            return i;
    }
    return 0;
}
