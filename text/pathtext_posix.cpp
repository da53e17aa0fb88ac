#include "text/pathtext.h"

std::string PathAsText(const std::string& path) {
    return path;
}
