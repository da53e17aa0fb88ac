// The session's run lock of this system: one holder at a time, given back by
// Unlock and by the holder's end. (The second holder is another thread here;
// the end-to-end tests start two programs.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "platform/platform.h"
#include "support/tempdir.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

bool TakenElsewhere() {
    bool taken = false;
    std::thread other([&taken] {
        const std::unique_ptr<IRunLock> lock = CreateSessionRunLock();
        taken = lock->TryLock();
    });
    other.join();
    return taken;
}

TEST(RunLock, OneHolderAtATime) {
#ifndef _WIN32
    // A runtime folder of this test's own, so no other test's run takes part.
    TTempDir runtime;
    setenv("XDG_RUNTIME_DIR", runtime.Path.string().c_str(), 1);
#endif
    {
        const std::unique_ptr<IRunLock> first = CreateSessionRunLock();
        ASSERT_TRUE(first->TryLock());
        EXPECT_TRUE(first->TryLock()) << "the holder may ask again";
        EXPECT_FALSE(TakenElsewhere());
        first->Unlock();
        EXPECT_TRUE(TakenElsewhere());
        ASSERT_TRUE(first->TryLock());
        EXPECT_FALSE(TakenElsewhere());
    }
    EXPECT_TRUE(TakenElsewhere()) << "given back when its holder goes";
#ifndef _WIN32
    unsetenv("XDG_RUNTIME_DIR");
#endif
}

#ifndef _WIN32
// Without $XDG_RUNTIME_DIR the lock lives in a folder of the user's own in
// the temporary folder; one that others could use is refused.
TEST(RunLock, WithoutARuntimeFolderAPrivateFolderServes) {
    TTempDir tmp;
    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", tmp.Path.string().c_str(), 1);
    const std::string folder = tmp.File("quillane-" + std::to_string(getuid()));
    {
        const std::unique_ptr<IRunLock> lock = CreateSessionRunLock();
        ASSERT_TRUE(lock->TryLock());
        struct stat st {};
        ASSERT_EQ(stat(folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_FALSE(TakenElsewhere());
    }
    chmod(folder.c_str(), 0777);
    const std::unique_ptr<IRunLock> lock = CreateSessionRunLock();
    try {
        lock->TryLock();
        ADD_FAILURE() << "a folder anybody may write was used";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(folder), std::string::npos) << e.what();
    }
    unsetenv("TMPDIR");
}
#endif

} // namespace
