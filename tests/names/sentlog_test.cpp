#include <gtest/gtest.h>

#include "core/sentlog.h"
#include "support/tempdir.h"

namespace {

TEST(SentLog, CreatesTheFileAndEndsEveryNameWithCrLf) {
    TTempDir dir;
    const std::string path = SentLogPathIn(dir.Folder());
    EXPECT_EQ(path, dir.Folder() + "dispatchlog.txt");

    TSentLog log;
    ASSERT_TRUE(log.OpenSentLog(path));
    EXPECT_TRUE(log.AppendSentLog("Ava Sample"));
    EXPECT_TRUE(log.AppendSentLog("Ben  Example"));
    log.CloseSentLog();
    EXPECT_EQ(ReadFile(path), "Ava Sample\r\nBen  Example\r\n");
}

TEST(SentLog, AppendsAfterTheLastByteOfAnExistingLog) {
    TTempDir dir;
    const std::string path = SentLogPathIn(dir.Folder());
    WriteFile(path, "Old Name\r\nNo Line End");
    TSentLog log;
    ASSERT_TRUE(log.OpenSentLog(path));
    log.AppendSentLog("Ava Sample");
    log.CloseSentLog();
    // Appended as the format says: nothing before the name is repaired.
    EXPECT_EQ(ReadFile(path), "Old Name\r\nNo Line EndAva Sample\r\n");
}

TEST(SentLog, EachNameReachesTheFileBeforeTheLogIsClosed) {
    TTempDir dir;
    const std::string path = SentLogPathIn(dir.Folder());
    TSentLog log;
    ASSERT_TRUE(log.OpenSentLog(path));
    log.AppendSentLog("Ava Sample");
    // A crash now must not lose the name: another reader sees it already.
    EXPECT_EQ(ReadFile(path), "Ava Sample\r\n");
    log.AppendSentLog("Ava Sample");
    EXPECT_EQ(ReadFile(path), "Ava Sample\r\nAva Sample\r\n");
}

TEST(SentLog, AnUnusableLogIsReportedToTheCallerNotThrown) {
    TTempDir dir;
    TSentLog log;
    EXPECT_FALSE(log.OpenSentLog(dir.Folder() + "missing-folder/dispatchlog.txt"));
    EXPECT_FALSE(log.IsOpen());
    EXPECT_FALSE(log.AppendSentLog("Ava Sample"));
    EXPECT_NO_THROW(log.CloseSentLog());
}

TEST(SentLog, AFailedWriteLosesOnlyThatName) {
    // /dev/full accepts the open and refuses every write.
    TSentLog log;
    if (!log.OpenSentLog("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    EXPECT_FALSE(log.AppendSentLog("Ava Sample"));
    EXPECT_FALSE(log.AppendSentLog("Ben Example"));
    EXPECT_NO_THROW(log.CloseSentLog()); // nothing was left buffered
}

} // namespace
