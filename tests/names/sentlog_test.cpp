#include <gtest/gtest.h>

#include <csignal>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "core/filebytes.h"
#include "core/sentlog.h"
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

// A last line without its line end (an older version's cut-off write,
// another program) would glue the next name onto it: two names lost.
TEST(SentLog, ANameNeverGluesOntoALastLineWithoutLineEnd) {
    const struct {
        const char* Before;
        const char* After;
    } cases[] = {
        {"", "Ava Sample\r\nBen Example\r\n"},
        {"Old Name\r\n", "Old Name\r\nAva Sample\r\nBen Example\r\n"},
        {"Old Name\n", "Old Name\nAva Sample\r\nBen Example\r\n"},
        {"Old Name\r\nB", "Old Name\r\nB\r\nAva Sample\r\nBen Example\r\n"},
        {"Old Name", "Old Name\r\nAva Sample\r\nBen Example\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.Before)));
        TTempDir dir;
        const std::string path = SentLogPathIn(dir.Folder());
        WriteFile(path, c.Before);
        TSentLog log;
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

TEST(SentLog, AFailedWriteThrowsAndLeavesNothingBuffered) {
    // /dev/full accepts the open and refuses every write.
    TSentLog log;
    try {
        log.OpenSentLog("/dev/full");
    } catch (const EFileError&) {
        GTEST_SKIP() << "no /dev/full here";
    }
    try {
        log.AppendSentLog("Ava Sample");
        ADD_FAILURE() << "the write went through";
    } catch (const EFileError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot write to the names log \"/dev/full\": No space left on device");
    }
    EXPECT_THROW(log.AppendSentLog("Ben Example"), EFileError);
    EXPECT_NO_THROW(log.CloseSentLog()); // nothing was left buffered
}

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
