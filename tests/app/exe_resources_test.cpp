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

TEST_F(ExeResources, VersionIsTheProjectsOne) {
    // The file version is project()'s, as `quillane --version` prints it; the
    // product version is its release with zeros (2.1.0.0 for 2.1.0.3).
    const DWORD numbers[4] = {PROJECT_VERSION_NUMBERS};
    const std::string text = PROJECT_VERSION_TEXT;
    const std::wstring path = ProgramPath();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::string data(size, '\0');
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, data.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, (numbers[0] << 16) | numbers[1]);
    EXPECT_EQ(fixed->dwFileVersionLS, (numbers[2] << 16) | numbers[3]);
    EXPECT_EQ(fixed->dwProductVersionMS, (numbers[0] << 16) | numbers[1]);
    EXPECT_EQ(fixed->dwProductVersionLS, DWORD(0));
    const auto stringValue = [&](const wchar_t* name) {
        wchar_t* value = nullptr;
        const std::wstring key = std::wstring(L"\\StringFileInfo\\080904E4\\") + name;
        if (!VerQueryValueW(data.data(), key.c_str(), reinterpret_cast<void**>(&value), &length))
            return std::wstring(L"(none)");
        return std::wstring(value);
    };
    EXPECT_EQ(stringValue(L"FileVersion"), std::wstring(text.begin(), text.end()));
    const std::string product =
        std::to_string(numbers[0]) + "." + std::to_string(numbers[1]) + ".0.0";
    EXPECT_EQ(stringValue(L"ProductVersion"), std::wstring(product.begin(), product.end()));
}

TEST_F(ExeResources, ManifestAsksForCommonControlsSixPerMonitorDpiAndNoElevation) {
    const std::string manifest = Resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_FALSE(manifest.empty());
    for (const char* part : {"name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
                             ">PerMonitorV2</dpiAwareness>", "level=\"asInvoker\"",
                             // Windows 10 and 11
                             "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"})
        EXPECT_NE(manifest.find(part), std::string::npos) << part << " in " << manifest;
    // The assembly's version is project()'s too.
    const std::string identity =
        "name=\"Orrinwell.Quillane\" version=\"" + std::string(PROJECT_VERSION_TEXT) + "\"";
    EXPECT_NE(manifest.find(identity), std::string::npos) << identity << " in " << manifest;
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
