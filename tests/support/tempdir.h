// A fresh temporary folder per test, removed afterwards.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

// Gives a test its own folder, created on construction and deleted with its contents on
// destruction, plus helpers that read and write whole files unchanged.
class TTempDir {
public:
    TTempDir() {
        std::random_device rd;
        Path = std::filesystem::temp_directory_path() /
               ("quillane-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(Path);
    }
    ~TTempDir() {
        // With an error code these calls report failure without throwing, which a destructor must
        // not do. Owner rights come back first, since a read-only folder would block the removal.
        std::error_code ec;
        std::filesystem::permissions(Path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(Path, ec);
    }
    std::string File(const std::string& name) const { return (Path / name).string(); }
    std::string Folder() const { return Path.string() + "/"; }
    std::filesystem::path Path;
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteFile(const std::string& path, const std::string& data) {
    // Binary mode keeps "\r\n" as written.
    std::ofstream out(path, std::ios::binary);
    out << data;
}
