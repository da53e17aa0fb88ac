#include "text/pathtext.h"

std::string PathAsText(const std::string& path) {
    return path;
}

std::string SystemText(const std::string& utf8, const std::string& fallback) {
    (void)fallback;
    return utf8;
}
