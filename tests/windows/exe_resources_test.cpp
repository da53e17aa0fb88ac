// What quillane.exe carries in its resources: the version Windows shows in
// the file's properties, the manifest that turns on the visual style, the
// icon, and the alert sounds the program plays from memory.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "core/wavefile.h"

namespace {

// QUILLANE_EXE names the program (set by the test's CMake, with forward
// slashes, which LoadLibraryEx does not take).
std::wstring ProgramPath() {
    const char* path = std::getenv("QUILLANE_EXE");
    std::wstring result = path ? std::wstring(path, path + std::strlen(path)) : std::wstring();
    for (wchar_t& c : result) {
        if (c == L'/')
            c = L'\\';
    }
    return result;
}

class ExeResources : public ::testing::Test {
protected:
    void SetUp() override {
        const std::wstring path = ProgramPath();
        ASSERT_FALSE(path.empty()) << "QUILLANE_EXE is not set";
        Module = LoadLibraryExW(path.c_str(), nullptr,
                                LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(Module, nullptr) << "cannot load the program's resources";
    }
    void TearDown() override {
        if (Module)
            FreeLibrary(Module);
    }

    std::string Resource(const wchar_t* name, const wchar_t* type) {
        HRSRC found = FindResourceW(Module, name, type);
        if (!found)
            return {};
        const void* bytes = LockResource(LoadResource(Module, found));
        return bytes ? std::string(static_cast<const char*>(bytes), SizeofResource(Module, found))
                     : std::string();
    }

    HMODULE Module = nullptr;
};

TEST_F(ExeResources, VersionIsTheReleasedOne) {
    const std::wstring path = ProgramPath();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::string data(size, '\0');
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, data.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, DWORD((2 << 16) | 1));
    EXPECT_EQ(fixed->dwFileVersionLS, DWORD((0 << 16) | 3));
    EXPECT_EQ(fixed->dwProductVersionMS, DWORD((2 << 16) | 1));
    EXPECT_EQ(fixed->dwProductVersionLS, DWORD(0));
    wchar_t* text = nullptr;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\StringFileInfo\\080904E4\\FileVersion",
                               reinterpret_cast<void**>(&text), &length));
    EXPECT_EQ(std::wstring(text), L"2.1.0.3");
}

TEST_F(ExeResources, ManifestAsksForCommonControlsSixPerMonitorDpiAndNoElevation) {
    const std::string manifest = Resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_FALSE(manifest.empty());
    for (const char* part : {"name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
                             ">PerMonitorV2</dpiAwareness>", "level=\"asInvoker\"",
                             // Windows 10 and 11
                             "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"})
        EXPECT_NE(manifest.find(part), std::string::npos) << part << " in " << manifest;
}

TEST_F(ExeResources, IconIsPresent) {
    // The icon's group, which Explorer and the window class use.
    EXPECT_FALSE(Resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14)).empty());
}

TEST_F(ExeResources, EachAlertSoundIsAPlayableWave) {
    // The names the sound catalogue gives, in the letter case it asks for.
    for (const wchar_t* name : {L"alert_short", L"alert_long", L"ding", L"tada"}) {
        const std::string bytes = Resource(name, L"WAVE");
        ASSERT_FALSE(bytes.empty())
            << "no WAVE resource " << std::string(name, name + wcslen(name));
        TWaveSound sound;
        std::string error;
        EXPECT_TRUE(ParseWave(bytes.data(), bytes.size(), sound, error)) << error;
        EXPECT_GT(sound.Seconds(), 0.1);
    }
}

} // namespace
