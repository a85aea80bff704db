/*
 * Exercises the semaphore through several objects in one process, checking the shared count, the
 * error numbers and the release on destruction. Separate objects on one name stand for separate
 * users, so no threads are needed. Waits that must fail use zero or a short time-out, since an
 * endless one would hang the test.
 */
#include "foundation/sync/KruSemaphore.h"

#include <filesystem>
#include <functional>
#include <string>

#include "foundation/KruException.h"
#include "platform/sync/NamedSemaphore.h"
#include "platform/sync/SyncTestSupport.h"
#include "testsupport/TestEnvironment.h"

namespace {

class KruSemaphoreTest : public quillora::testing::FileTest {
protected:
    plat::sync::testing::PrivateLockFolder m_Locks;
};

// The message of the KruException with code 12 that in_Action throws; "" when it throws
// none, "code N" for another code.
std::string FailureOf(const std::function<void()>& in_Action) {
    try {
        in_Action();
    } catch (const KruException& error) {
        if (error.GetCode() != KruExceptionCode::kSemaphoreFailed) {
            return "code " + std::to_string(error.GetCode());
        }
        // The message holds only decimal digits, so copying it character by character into 8-bit
        // text loses nothing.
        wstring message = error.GetMessage();
        return std::string(message.begin(), message.end());
    }
    return "";
}

TEST_F(KruSemaphoreTest, ObjectsOnOneNameShareOneCount) {
    KruSemaphore first;
    KruSemaphore second("KrdSemaphore");
    // A different name has its own count, so this one can be taken while "KrdSemaphore" is held.
    KruSemaphore books("BookAttributes");
    EXPECT_TRUE(first.Wait(-1));
    EXPECT_FALSE(second.Wait(0));
    EXPECT_FALSE(first.Wait(0));  // the holder does not pass a second time
    EXPECT_FALSE(second.Wait(30));
    EXPECT_TRUE(books.Wait(0));
    EXPECT_TRUE(first.Release());
    EXPECT_TRUE(second.Wait(0));
    EXPECT_TRUE(second.Release());
    EXPECT_TRUE(books.Release());
}

TEST_F(KruSemaphoreTest, ImpossibleCallsThrowCode12WithTheErrorNumber) {
    KruSemaphore first;
    KruSemaphore second;
    EXPECT_EQ(FailureOf([&] { first.Release(); }), std::to_string(EOVERFLOW));  // at maximum
    ASSERT_TRUE(first.Wait(-1));
    EXPECT_EQ(FailureOf([&] { first.Wait(-1); }), std::to_string(EDEADLK));
    EXPECT_EQ(FailureOf([&] { second.Release(); }), std::to_string(EPERM));
    // The refused release by second must not have freed the semaphore that first holds.
    EXPECT_FALSE(second.Wait(0));  // still held by first
    EXPECT_TRUE(first.Release());
}

TEST_F(KruSemaphoreTest, ANameTheSystemRefusesThrowsCode12) {
    // The temporary semaphore is gone at the end of this statement; only the copied path remains
    // for the next steps.
    std::filesystem::path lockPath = plat::sync::NamedSemaphore::Open("Taken").Value().LockPath();
    std::filesystem::remove(lockPath);
    // A directory at the lock file's path makes opening it fail with EISDIR.
    std::filesystem::create_directory(lockPath);  // the name belongs to another kind of object
    EXPECT_EQ(FailureOf([] { KruSemaphore semaphore("Taken"); }), std::to_string(EISDIR));
}

TEST_F(KruSemaphoreTest, ADestroyedHolderGivesTheSemaphoreBack) {
    // Opened before the holder and kept beyond its scope, so the count it takes at the end is the
    // one the holder gave back.
    KruSemaphore waiter;
    {
        KruSemaphore holder;
        ASSERT_TRUE(holder.Wait(-1));
        EXPECT_FALSE(waiter.Wait(0));
    }
    EXPECT_TRUE(waiter.Wait(0));
    EXPECT_TRUE(waiter.Release());
}

}  // namespace
