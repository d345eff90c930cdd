#include "store/directory_lock.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "support/temp_dir.hpp"

namespace tabulon {
namespace {

TEST(DirectoryLock, SecondLockOnTheSameDirectoryIsRefused) {
    test::TempDir dir;
    {
        DirectoryLock first(dir.fd());
        ASSERT_TRUE(first.held());
        EXPECT_EQ(first.error(), 0);

        // Another open of the same directory, as a second program would make.
        const int other = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(other, 0);
        {
            DirectoryLock second(other);
            EXPECT_FALSE(second.held());
            EXPECT_EQ(second.error(), EWOULDBLOCK);
        }
        close(other);
        EXPECT_TRUE(std::filesystem::is_empty(dir.path()));  // no lock file appears
    }
    DirectoryLock again(dir.fd());  // released with the first
    EXPECT_TRUE(again.held());
}

TEST(DirectoryLock, OtherDirectoriesAreIndependent) {
    test::TempDir a, b;
    DirectoryLock la(a.fd()), lb(b.fd());
    EXPECT_TRUE(la.held());
    EXPECT_TRUE(lb.held());
}

// The look of a reader that takes no lock: it sees another's lock, and
// leaves the directory free to be locked once it has looked.
TEST(DirectoryLock, LookingForAnotherLockKeepsNothing) {
    test::TempDir dir;
    EXPECT_FALSE(DirectoryLockedByAnother(dir.fd()));
    {
        DirectoryLock held(dir.fd());
        ASSERT_TRUE(held.held());
        EXPECT_TRUE(DirectoryLockedByAnother(dir.fd()));
    }
    DirectoryLock after(dir.fd());
    EXPECT_TRUE(after.held());
    EXPECT_FALSE(DirectoryLockedByAnother(-1));
}

TEST(DirectoryLock, BadDirectoryIsReportedNotThrown) {
    DirectoryLock lock(-1);
    EXPECT_FALSE(lock.held());
    EXPECT_EQ(lock.error(), EBADF);
}

}  // namespace
}  // namespace tabulon
