// Files read whole (the settings, the log, a CSV file) are refused before they
// are read when they are far larger than any real one, or when they are no
// file at all (a device, a pipe): an error naming the path, never an abort or
// a hang, and nothing written over them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "core/filebytes.h"
#include "core/inifile.h"
#include "core/sentlog.h"
#include "core/settings.h"
#include "spreadsheet/csvsource.h"
#include "spreadsheet/transactionsfile.h"
#include "spreadsheet/transactionsloader.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;

// What reading `path` gave: "" when it was read, else the error shown.
using TReader = std::function<std::string(const std::string& path)>;

std::string ErrorOf(const std::function<void()>& read) {
    try {
        read();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// Each reader's limit, written out: a change to one in the code fails here.
const struct {
    const char* what;
    uint64_t limit;
    const char* limitText; // as the error gives it
    TReader read;
    std::string (*message)(const std::string& path, const std::string& reason);
} kReaders[] = {
    {"settings", 1048576, "1 MiB",
     [](const std::string& path) { return SettingsReadErrorText(TIniFile(path)).value_or(""); },
     [](const std::string& path, const std::string& reason) {
         return "Unable to read the settings file " + path + ": " + reason +
                ". The default settings are used, and the file is not changed while it cannot "
                "be read";
     }},
    {"log", 268435456, "256 MiB",
     [](const std::string& path) {
         TKnownNames names;
         return ErrorOf([&] { names.LoadFromFile(path); });
     },
     nullptr},
    {"csv", 67108864, "64 MiB",
     [](const std::string& path) {
         TCsvCellSource csv;
         return ErrorOf([&] { csv.Open(path); });
     },
     nullptr},
    // The program's way in: the first bytes are looked at before either reader runs.
    {"transactions", 67108864, "64 MiB",
     [](const std::string& path) {
         TXLSRead reader;
         TTransactionsCellSource cells(reader);
         return ErrorOf([&] { cells.Open(path); });
     },
     nullptr},
};

std::string Expected(const std::string& what, const std::string& path, const std::string& open,
                     const std::string& reason) {
    for (const auto& reader : kReaders)
        if (what == reader.what && reader.message)
            return reader.message(path, reason);
    return open + " file \"" + path + "\". " + reason;
}

TEST(FileLimits, ALargerFileIsRefusedBeforeItIsRead) {
    for (const auto& reader : kReaders) {
        SCOPED_TRACE(reader.what);
        TTempDir dir;
        const std::string path = dir.File("big");
        WriteFile(path, "x");
        // Sparse: nothing of it is on the disk, nor would be in memory had it been read.
        fs::resize_file(path, reader.limit + 1);
        EXPECT_EQ(reader.read(path),
                  Expected(reader.what, path, "Cannot read",
                           std::string("File is larger than ") + reader.limitText));
        EXPECT_EQ(fs::file_size(path), reader.limit + 1);
    }
    // A 1.9 GB download that starts like text: refused by its size, before
    // a byte more than its start is read.
    {
        TTempDir dir;
        const std::string path = dir.File("huge.csv");
        WriteFile(path, "Date,Type,Description\r\n");
        fs::resize_file(path, uint64_t{1900} << 20);
        EXPECT_EQ(kReaders[3].read(path),
                  "Cannot read file \"" + path + "\". File is larger than 64 MiB");
    }
    // At the limit itself the file is read, whoever reads it.
    TTempDir dir;
    const std::string path = dir.File("edge");
    WriteFile(path, "0123456789");
    EXPECT_EQ(ReadWholeFile(path, 10), "0123456789");
    EXPECT_EQ(ErrorOf([&] { ReadWholeFile(path, 9); }),
              "Cannot read file \"" + path + "\". File is larger than 9 bytes");
    WriteFile(path, "[Main]\r\n" + std::string(kReaders[0].limit - 8, ';'));
    EXPECT_EQ(kReaders[0].read(path), "");
}

#if !defined(_WIN32)
TEST(FileLimits, DevicesAndPipesAreRefusedWithoutWaitingAndLeftAlone) {
    TTempDir dir;
    const std::string fifo = dir.File("fifo");
    const std::string zero = dir.File("zero");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", zero);
    for (const auto& reader : kReaders) {
        SCOPED_TRACE(reader.what);
        for (const std::string& path : {fifo, zero, std::string("/dev/null")})
            EXPECT_EQ(reader.read(path), Expected(reader.what, path, "Cannot open",
                                                  "Not a file but a device or a pipe"));
    }
    // The settings are never written over what could not be read.
    for (const std::string& path : {fifo, zero}) {
        TIniFile ini(path);
        ini.WriteString("Main", "Updates", "no");
        EXPECT_THROW(ini.UpdateFile(), std::runtime_error) << path;
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(fs::read_symlink(zero), "/dev/zero");
    EXPECT_FALSE(fs::exists(fifo + ".tmp~"));
}

TEST(FileLimits, AFailedOpenIsAnErrorNotAGuessAtTheFormat) {
    // With no descriptor left for the look at its first bytes, a CSV file
    // must not be taken for a workbook (the reader, its own open succeeding
    // a moment later, would call it no Excel file): the open's reason is the
    // answer.
    TTempDir dir;
    const std::string path = dir.File("t.csv");
    WriteFile(path, "Date,Type\n");
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int next = dup(0); // the lowest free descriptor
    ASSERT_GE(next, 0);
    close(next);
    rlimit none = saved;
    none.rlim_cur = static_cast<rlim_t>(next);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    const std::string error = ErrorOf([&] { DetectTransactionsFormat(path); });
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_EQ(error, "Cannot open file \"" + path + "\". " + std::strerror(EMFILE));
}
#endif

} // namespace
