#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <memory>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "core/filebytes.h"
#include "core/sentlog.h"
#include "support/fakelogfile.h"
#include "support/tempdir.h"

namespace {

TEST(SentLog, CreatesTheFileAndEndsEveryNameWithCrLf) {
    TTempDir dir;
    const std::string path = SentLogPathIn(dir.Folder());
    EXPECT_EQ(path, dir.Folder() + "dispatchlog.txt");

    TSentLog log;
    ASSERT_NO_THROW(log.OpenSentLog(path));
    log.AppendSentLog("Ava Sample");
    log.AppendSentLog("Ben  Example");
    log.CloseSentLog();
    EXPECT_EQ(ReadFile(path), "Ava Sample\r\nBen  Example\r\n");
}

// A last line without its line end would glue the next name onto it. Only
// a missing LF is mended; any other unfinished line may be the front of a
// cut-off name, which a line end would make a logged "name": the open
// refuses and quotes it, and the file stays as it was.
TEST(SentLog, ANameNeverGluesOntoALastLineWithoutLineEnd) {
    const struct {
        const char* Before;
        const char* After; // nullptr: refused
        const char* Quoted;
    } cases[] = {
        {"", "Ava Sample\r\nBen Example\r\n", ""},
        {"Old Name\r\n", "Old Name\r\nAva Sample\r\nBen Example\r\n", ""},
        {"Old Name\n", "Old Name\nAva Sample\r\nBen Example\r\n", ""},
        {"Old Name\r", "Old Name\r\nAva Sample\r\nBen Example\r\n", ""},
        {"Old Name\r\nAva Samp", nullptr, "Ava Samp"},
        {"Old Name", nullptr, "Old Name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.Before)));
        TTempDir dir;
        const std::string path = SentLogPathIn(dir.Folder());
        WriteFile(path, c.Before);
        TSentLog log;
        if (!c.After) {
            try {
                log.OpenSentLog(path);
                ADD_FAILURE() << "opened";
            } catch (const EFileError& e) {
                EXPECT_EQ(e.Reason().rfind(std::string("its last line, \"") + c.Quoted +
                                               "\", has no line end",
                                           0),
                          0u)
                    << e.Reason();
            }
            EXPECT_FALSE(log.IsOpen());
            EXPECT_EQ(ReadFile(path), c.Before);
            continue;
        }
        log.OpenSentLog(path);
        log.AppendSentLog("Ava Sample");
        log.AppendSentLog("Ben Example");
        log.CloseSentLog();
        EXPECT_EQ(ReadFile(path), c.After);
    }
}

TEST(SentLog, EachNameReachesTheFileBeforeTheLogIsClosed) {
    TTempDir dir;
    const std::string path = SentLogPathIn(dir.Folder());
    TSentLog log;
    log.OpenSentLog(path);
    log.AppendSentLog("Ava Sample");
    // A crash now must not lose the name: another reader sees it already.
    EXPECT_EQ(ReadFile(path), "Ava Sample\r\n");
    log.AppendSentLog("Ava Sample");
    EXPECT_EQ(ReadFile(path), "Ava Sample\r\nAva Sample\r\n");
}

TEST(SentLog, AnUnusableLogThrowsItsPathAndTheSystemsReason) {
    TTempDir dir;
#ifdef _WIN32
    const char* const folderReason = "Permission denied";
#else
    const char* const folderReason = "Is a directory";
#endif
    const struct {
        std::string Path;
        std::string Reason;
    } cases[] = {
        {dir.Folder() + "missing-folder/dispatchlog.txt", "No such file or directory"},
        {dir.Folder(), folderReason},
    };
    for (const auto& c : cases) {
        TSentLog log;
        try {
            log.OpenSentLog(c.Path);
            ADD_FAILURE() << "opened " << c.Path;
        } catch (const EFileError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Cannot open the names log \"" + c.Path + "\": " + c.Reason);
            EXPECT_EQ(e.Reason(), c.Reason);
        }
        EXPECT_FALSE(log.IsOpen());
        EXPECT_THROW(log.AppendSentLog("Ava Sample"), EFileError);
        EXPECT_NO_THROW(log.CloseSentLog());
    }
}

std::string WriteError(TSentLog& log, const std::string& name) {
    try {
        log.AppendSentLog(name);
    } catch (const EFileError& e) {
        return e.what();
    }
    return "";
}

// A failed write leaves whole lines only: what got in is cut back. When the
// cut fails too, the message quotes what stayed, and no later name is glued
// onto it: each append tries the cut again first and refuses while it fails.
TEST(SentLog, AFailedWriteLeavesNoFragmentOrSaysWhichOne) {
    const std::string prefix = "Cannot write to the names log \"log.txt\": ";
    TFakeLogFile::TState file;
    file.Bytes = "Old Name\r\n";
    TSentLog log(FakeOpener(file));
    log.OpenSentLog("log.txt");

    file.AppendError = ENOSPC; // nothing gets in
    EXPECT_EQ(WriteError(log, "Ava Sample"), prefix + "No space left on device");
    file.AppendGetsIn = 7; // "Ava Sam", cut back again
    EXPECT_EQ(WriteError(log, "Ava Sample"), prefix + "No space left on device");
    EXPECT_EQ(file.Bytes, "Old Name\r\n");

    file.CutError = EIO; // and now the cut fails as well
    EXPECT_EQ(WriteError(log, "Ava Sample"),
              prefix + "No space left on device. The part of the line that got in, \"Ava Sam\", "
                       "could not be cut off again (Input/output error): open the log in a text "
                       "editor and delete that last, unfinished line");
    file.AppendError = 0;
    EXPECT_EQ(WriteError(log, "Ben Example"),
              prefix + "it still ends in the cut-off text \"Ava Sam\" of a failed write, which "
                       "cannot be removed (Input/output error)");
    EXPECT_EQ(file.Bytes, "Old Name\r\nAva Sam");
    file.CutError = 0; // the cut works again: the next name starts clean
    EXPECT_EQ(WriteError(log, "Ben Example"), "");
    EXPECT_EQ(file.Bytes, "Old Name\r\nBen Example\r\n");

    // A failure that shows only at the close is reported; the file is closed.
    file.CloseError = EIO;
    try {
        log.CloseSentLog();
        ADD_FAILURE() << "closed without a word";
    } catch (const EFileError& e) {
        EXPECT_EQ(std::string(e.what()), prefix + "Input/output error");
    }
    EXPECT_EQ(file.Closes, 1);
    EXPECT_FALSE(log.IsOpen());
    EXPECT_THROW(log.AppendSentLog("Cid Third"), EFileError);
}

#ifndef _WIN32
// Only a regular file is a log: a pipe would block or take names nowhere,
// /dev/null behind the log's name would "log" them nowhere. A link to a
// regular file is followed.
TEST(SentLog, OnlyARegularFileIsTakenAsTheLog) {
    TTempDir dir;
    const std::string fifo = dir.File("fifo"), devnull = dir.File("devnull"),
                      link = dir.File("link"), real = dir.File("real");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/null", devnull.c_str()), 0);
    WriteFile(real, "Old Name\r\n");
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    for (const std::string& path : {fifo, devnull, std::string("/dev/full")}) {
        TSentLog log;
        try {
            log.OpenSentLog(path);
            ADD_FAILURE() << "opened " << path;
        } catch (const EFileError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open the names log \"" + path +
                                                 "\": Not a file but a device or a pipe");
        }
    }
    TSentLog log;
    log.OpenSentLog(link);
    log.AppendSentLog("Ava Sample");
    log.CloseSentLog();
    EXPECT_EQ(ReadFile(real), "Old Name\r\nAva Sample\r\n");
}
#endif

#ifndef _WIN32
// A file-size limit stops a write part-way: the part that got in is cut off
// again, so the log ends with whole lines only and the next name starts clean.
TEST(SentLog, AWriteStoppedPartWayLeavesNoCutOffLine) {
    TTempDir dir;
    const std::string path = SentLogPathIn(dir.Folder());
    WriteFile(path, "Old Name\r\n");
    TSentLog log;
    log.OpenSentLog(path);

    // As the program does at start: past the limit, writes fail instead.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    limited.rlim_cur = 15; // "Old Name\r\n" and half of the next line
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    std::string error;
    try {
        log.AppendSentLog("Ava Sample");
    } catch (const EFileError& e) {
        error = e.what();
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(error, "Cannot write to the names log \"" + path + "\": File too large");
    EXPECT_EQ(ReadFile(path), "Old Name\r\n");
    log.AppendSentLog("Ben Example");
    log.CloseSentLog();
    EXPECT_EQ(ReadFile(path), "Old Name\r\nBen Example\r\n");
}
#endif

} // namespace
