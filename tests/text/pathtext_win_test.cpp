// Paths are UTF-8 inside the program, yet an error box on Windows shows text
// in the ANSI code page: a folder with an accented letter must arrive there
// as that code page's letter, never as its two UTF-8 bytes.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "core/fileio.h"
#include "core/filelocations.h"
#include "core/inifile.h"
#include "core/settings.h"
#include "support/tempdir.h"
#include "text/pathtext.h"

namespace {

std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

TEST(WinPathText, MessagesShowAnAccentedFolderInTheCodePage) {
    ASSERT_EQ(GetACP(), 1252u) << "the texts below assume the Western code page";
    TTempDir dir;
    const std::string base = dir.Path.string() + "\\"; // the temporary folder: plain ASCII

    // A file where the settings folder ("Zoë") should be.
    ReplaceFileContents(base + "Zo\xC3\xAB", "x");
    EXPECT_EQ(ErrorOf([&] { CreateFolderFor(base + "Zo\xC3\xAB\\quillane.ini"); }),
              "Unable to create the folder \"" + base +
                  "Zo\xEB\": a file of that name is in the way");

    // A settings file that cannot be read (a folder in its place, in "Renée"):
    // the notice at start, and the save it then refuses.
    const std::string ini = base + "Ren\xC3\xA9"
                                   "e\\quillane.ini";
    CreateFolderFor(ini + "\\inside");
    TIniFile file(ini);
    ASSERT_TRUE(file.ReadError());
    const std::string shown = base + "Ren\xE9"
                                     "e\\quillane.ini";
    EXPECT_EQ(SettingsReadErrorText(file).value_or(""),
              "Unable to read the settings file " + shown + ": " + *file.ReadError() +
                  ". The default settings are used, and the file is not changed while it cannot "
                  "be read");
    EXPECT_EQ(ErrorOf([&] {
                  file.WriteString("Main", "Search Delay", "3");
                  file.UpdateFile();
              }),
              "Unable to write to " + shown + ": the file could not be read (" + *file.ReadError() +
                  "), so it is left as it is");
}

// The program's own texts in the code page: a character it lacks gives the
// fallback rather than a near letter or a "?".
TEST(WinPathText, ProgramTextsInTheCodePageOrTheirFallback) {
    ASSERT_EQ(GetACP(), 1252u) << "the texts below assume the Western code page";
    const struct {
        const char* utf8;
        const char* shown;
    } cases[] = {
        {"\xC2\xB7", "\xB7"},     // the middle dot
        {"Zo\xC3\xAB", "Zo\xEB"}, // an accented letter
        {"\xC4\x81", "-"},        // "a" with macron: best fit would give "a"
        {"\xE6\x97\xA5", "-"},    // a CJK character
        {"Zo\xC3", "-"},          // cut-off UTF-8
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SystemText(c.utf8, "-"), c.shown) << c.utf8;

    // ANSI text to and from UTF-16, as the windows and the clipboard take it.
    EXPECT_EQ(AnsiToWide("Caf\xE9 \xB7"), L"Caf\u00e9 \u00b7");
    EXPECT_EQ(WideToAnsi(L"Gr\u00fc\u00dfe \u65e5"), "Gr\xFC\xDF"
                                                     "e ?");
    EXPECT_EQ(AnsiToWide(""), L"");
    EXPECT_EQ(WideToAnsi(L""), "");
}

} // namespace
