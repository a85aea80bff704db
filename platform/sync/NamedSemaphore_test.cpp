#include "platform/sync/NamedSemaphore.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/sync/SyncTestSupport.h"
#include "testsupport/TestEnvironment.h"

namespace plat::sync {
namespace {

class NamedSemaphoreTest : public quillora::testing::FileTest {
protected:
    testing::PrivateLockFolder m_Locks;
};

// A semaphore the test needs opened.
NamedSemaphore Opened(const std::string& in_Name) {
    return NamedSemaphore::Open(in_Name).Value();
}

// The host error number of a failure (0 for success).
int ErrorOf(const Status& in_Status) {
    return in_Status.HostError();
}

TEST_F(NamedSemaphoreTest, TwoObjectsShareOneCount) {
    NamedSemaphore first = Opened("KrdSemaphore");
    NamedSemaphore second = Opened("KrdSemaphore");
    NamedSemaphore other = Opened("BookAttributes");
    EXPECT_EQ(first.LockPath(), second.LockPath());

    EXPECT_TRUE(first.Wait());
    EXPECT_TRUE(first.IsHeld());
    EXPECT_FALSE(second.TryWait());
    EXPECT_FALSE(first.TryWait());  // the holder does not pass a second time
    EXPECT_TRUE(other.TryWait());   // another name is another semaphore
    EXPECT_FALSE(second.TryWaitFor(std::chrono::milliseconds(20)).Value());
    EXPECT_TRUE(first.Release());
    EXPECT_FALSE(first.IsHeld());
    EXPECT_TRUE(second.TryWait());
    EXPECT_TRUE(second.Release());
    EXPECT_TRUE(other.Release());
}

TEST_F(NamedSemaphoreTest, ReportsWaitsAndReleasesThatCannotBeMet) {
    NamedSemaphore first = Opened("S");
    NamedSemaphore second = Opened("S");
    EXPECT_EQ(ErrorOf(first.Release()), EOVERFLOW);  // count already at one
    EXPECT_TRUE(first.Wait());
    EXPECT_EQ(ErrorOf(first.Wait()), EDEADLK);    // would wait for itself for ever
    EXPECT_EQ(ErrorOf(second.Release()), EPERM);  // not the holder
    EXPECT_TRUE(first.IsHeld());
    EXPECT_FALSE(second.TryWait());  // the failed release took nothing away
    EXPECT_TRUE(first.Release());
    EXPECT_EQ(ErrorOf(first.Release()), EOVERFLOW);
    EXPECT_TRUE(second.TryWait());  // nor did the probing release keep it
    EXPECT_TRUE(second.Release());
}

TEST_F(NamedSemaphoreTest, ClosingTheHolderGivesItBack) {
    NamedSemaphore waiter = Opened("S");
    {
        NamedSemaphore holder = Opened("S");
        EXPECT_TRUE(holder.Wait());
        EXPECT_FALSE(waiter.TryWait());
    }
    EXPECT_TRUE(waiter.TryWait());
    EXPECT_TRUE(waiter.Release());
}

TEST_F(NamedSemaphoreTest, FailsWhenTheLockFileCannotBeOpened) {
    NamedSemaphore probe = Opened("Taken");
    std::filesystem::path path = probe.LockPath();
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);  // the name is used by something else
    Result<NamedSemaphore> semaphore = NamedSemaphore::Open("Taken");
    ASSERT_FALSE(semaphore) << "opened a folder as a semaphore";
    EXPECT_EQ(semaphore.GetStatus().HostError(), EISDIR);
    EXPECT_NE(semaphore.Message().find(path.string()), std::string::npos) << semaphore.Message();
}

// The count word at the start of a lock file, as another process mapping the file sees it.
std::uint32_t CountWordOnDisk(const std::filesystem::path& in_LockPath) {
    std::ifstream file(in_LockPath, std::ios::binary);
    std::uint32_t lWord = 0;
    file.read(reinterpret_cast<char*>(&lWord), sizeof lWord);
    return file ? lWord : 0xFFFFFFFFu;
}

// The process keeps the mappings of lock files it used; one whose file was removed and made
// anew under its name (with the old object still open, or already closed) must not serve the
// next object: that object's hold must be in the new file, where other processes look.
TEST_F(NamedSemaphoreTest, ALockFileMadeAnewIsMappedAnew) {
    for (const bool bOldStillOpen : {true, false}) {
        SCOPED_TRACE(bOldStillOpen ? "old object open" : "old object closed");
        const std::string name = bOldStillOpen ? "AnewOpen" : "AnewClosed";
        std::optional<NamedSemaphore> old(Opened(name));
        const std::filesystem::path path = old->LockPath();
        ASSERT_TRUE(old->Wait().IsOk());
        if (!bOldStillOpen) {
            old.reset();
        }
        std::filesystem::remove(path);
        for (const bool bWrittenByHand : {true, false}) {
            if (bWrittenByHand) {
                // As another process makes it: a new file of zeros.
                std::ofstream(path, std::ios::binary) << std::string(4096, '\0');
            }
            NamedSemaphore fresh = Opened(name);
            ASSERT_TRUE(fresh.Wait());
            EXPECT_EQ(CountWordOnDisk(path) & 0x7FFFFFFFu, static_cast<std::uint32_t>(getpid()))
                << "the hold went to the removed file";
            EXPECT_TRUE(fresh.Release().IsOk());
            EXPECT_EQ(CountWordOnDisk(path), 0u);
            std::filesystem::remove(path);
        }
    }
}

TEST_F(NamedSemaphoreTest, ExcludesOtherThreads) {
    const int kThreads = 4;
    const int kRounds = 200;
    std::atomic<int> lInside{0};
    std::atomic<int> lMostInside{0};
    int lCounter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            NamedSemaphore semaphore = Opened("Counter");
            for (int r = 0; r < kRounds; ++r) {
                EXPECT_TRUE(semaphore.Wait());
                int lNow = ++lInside;
                lMostInside = std::max(lMostInside.load(), lNow);
                int lValue = lCounter;
                std::this_thread::yield();
                lCounter = lValue + 1;
                --lInside;
                EXPECT_TRUE(semaphore.Release());
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(lMostInside.load(), 1);
    EXPECT_EQ(lCounter, kThreads * kRounds);
}

// A child process that takes and gives back the semaphore when its parent says so, and
// reports each step on a pipe.
class ChildHolder {
public:
    explicit ChildHolder(const std::string& in_Name) {
        if (pipe(m_Orders) != 0 || pipe(m_Reports) != 0) {
            ADD_FAILURE() << "pipe";
            return;
        }
        m_Pid = fork();
        if (m_Pid == 0) {
            RunChild(in_Name);
        }
        close(m_Orders[0]);
        close(m_Reports[1]);
    }
    ~ChildHolder() {
        close(m_Orders[1]);
        close(m_Reports[0]);
        if (m_Pid > 0) {
            kill(m_Pid, SIGKILL);
            waitpid(m_Pid, nullptr, 0);
        }
    }

    void Order(char in_Order) { ASSERT_EQ(write(m_Orders[1], &in_Order, 1), 1); }
    // The child's next report, or 0 when none comes within in_lMilliseconds.
    char NextReport(int in_lMilliseconds = 10000) {
        pollfd pfd{m_Reports[0], POLLIN, 0};
        if (poll(&pfd, 1, in_lMilliseconds) != 1) {
            return 0;
        }
        char report = 0;
        return read(m_Reports[0], &report, 1) == 1 ? report : 0;
    }
    void Kill() {
        kill(m_Pid, SIGKILL);
        int lStatus = 0;
        waitpid(m_Pid, &lStatus, 0);
        m_Pid = -1;
        EXPECT_TRUE(WIFSIGNALED(lStatus));
    }
    // Kills the child and leaves it unreaped, a zombie, until the object goes.
    void KillLeavingZombie() {
        kill(m_Pid, SIGKILL);
        siginfo_t info{};
        waitid(P_PID, static_cast<id_t>(m_Pid), &info, WEXITED | WNOWAIT);
    }
    pid_t Pid() const { return m_Pid; }

private:
    // Orders: 'w' wait, 'r' release, 'q' quit. Reports: 'o' opened, 'h' holds, 'f' freed.
    [[noreturn]] void RunChild(const std::string& in_Name) {
        close(m_Orders[1]);
        close(m_Reports[0]);
        try {
            NamedSemaphore semaphore = Opened(in_Name);
            Report('o');
            char order = 0;
            while (read(m_Orders[0], &order, 1) == 1 && order != 'q') {
                if (order == 'w') {
                    if (!semaphore.Wait()) {
                        _exit(4);
                    }
                    Report('h');
                } else if (order == 'r') {
                    if (!semaphore.Release()) {
                        _exit(4);
                    }
                    Report('f');
                }
            }
            _exit(0);
        } catch (...) {
            _exit(2);
        }
    }
    void Report(char in_Report) {
        if (write(m_Reports[1], &in_Report, 1) != 1) {
            _exit(3);
        }
    }

    int m_Orders[2] = {-1, -1};
    int m_Reports[2] = {-1, -1};
    pid_t m_Pid = -1;
};

// Waits on a semaphore in a thread of its own, so that the test can watch the wait.
class BackgroundWait {
public:
    explicit BackgroundWait(NamedSemaphore& io_Semaphore)
        : m_Thread([this, &io_Semaphore] {
              EXPECT_TRUE(io_Semaphore.Wait());
              m_bHolds = true;
          }) {}
    ~BackgroundWait() { Join(); }

    bool Holds() const { return m_bHolds; }
    void Join() {
        if (m_Thread.joinable()) {
            m_Thread.join();
        }
    }

private:
    std::atomic<bool> m_bHolds{false};
    std::thread m_Thread;
};

TEST_F(NamedSemaphoreTest, TwoProcessesWaitForEachOther) {
    NamedSemaphore semaphore = Opened("KrdSemaphore");
    ChildHolder child("KrdSemaphore");
    ASSERT_EQ(child.NextReport(), 'o');

    // The parent holds: the child's wait blocks until the parent gives it back.
    EXPECT_TRUE(semaphore.Wait());
    child.Order('w');
    EXPECT_EQ(child.NextReport(200), 0);
    EXPECT_TRUE(semaphore.Release());
    EXPECT_EQ(child.NextReport(), 'h');

    // The child holds: the parent waits until the child gives it back.
    EXPECT_FALSE(semaphore.TryWait());
    BackgroundWait parentWait(semaphore);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(parentWait.Holds());
    child.Order('r');
    EXPECT_EQ(child.NextReport(), 'f');
    parentWait.Join();
    EXPECT_TRUE(parentWait.Holds());
    EXPECT_TRUE(semaphore.Release());
    child.Order('q');
}

// Objects opened one after the other, each closed before the next opens (as tables open
// theirs), still share one count with a holder in another process.
TEST_F(NamedSemaphoreTest, ObjectsOpenedInTurnSeeAnotherProcessHold) {
    { NamedSemaphore first = Opened("InTurn"); }
    ChildHolder child("InTurn");
    ASSERT_EQ(child.NextReport(), 'o');
    child.Order('w');
    ASSERT_EQ(child.NextReport(), 'h');
    for (int i = 0; i < 3; ++i) {
        NamedSemaphore next = Opened("InTurn");
        EXPECT_FALSE(next.TryWait());
    }
    child.Order('r');
    ASSERT_EQ(child.NextReport(), 'f');
    NamedSemaphore last = Opened("InTurn");
    EXPECT_TRUE(last.TryWait());
    EXPECT_TRUE(last.Release().IsOk());
}

TEST_F(NamedSemaphoreTest, AHolderKilledWithSigkillReleasesAtOnce) {
    NamedSemaphore semaphore = Opened("KrdSemaphore");
    ChildHolder child("KrdSemaphore");
    ASSERT_EQ(child.NextReport(), 'o');
    child.Order('w');
    ASSERT_EQ(child.NextReport(), 'h');
    EXPECT_FALSE(semaphore.TryWait());

    // A waiter blocked at the moment of the kill passes too.
    BackgroundWait parentWait(semaphore);
    child.Kill();
    parentWait.Join();
    EXPECT_TRUE(parentWait.Holds());
    EXPECT_TRUE(semaphore.Release());
}

}  // namespace
}  // namespace plat::sync

namespace plat::sync {
namespace {

TEST_F(NamedSemaphoreTest, AKilledHolderNotYetReapedHoldsNothing) {
    NamedSemaphore semaphore = Opened("KrdSemaphore");
    ChildHolder child("KrdSemaphore");
    ASSERT_EQ(child.NextReport(), 'o');
    child.Order('w');
    ASSERT_EQ(child.NextReport(), 'h');
    child.KillLeavingZombie();
    EXPECT_TRUE(semaphore.TryWaitFor(std::chrono::seconds(5)).Value());
    EXPECT_TRUE(semaphore.Release());
}

// The count's layout at the start of the lock file: the word (0 free, else the holder's
// process id), the process id the start time belongs to, the holder's start time.
void WriteCount(const std::filesystem::path& in_Path, std::uint32_t in_lWord,
                std::uint32_t in_lNotedPid, std::uint64_t in_lNotedStart) {
    std::fstream file(in_Path, std::ios::in | std::ios::out | std::ios::binary);
    file.write(reinterpret_cast<const char*>(&in_lWord), 4);
    file.write(reinterpret_cast<const char*>(&in_lNotedPid), 4);
    file.write(reinterpret_cast<const char*>(&in_lNotedStart), 8);
}

std::uint64_t StartTimeOf(pid_t in_lPid) {
    std::ifstream stat("/proc/" + std::to_string(in_lPid) + "/stat");
    std::string line;
    std::getline(stat, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    for (int lField = 3; lField <= 21; ++lField) {
        fields >> field;
    }
    std::uint64_t lStart = 0;
    fields >> lStart;
    return lStart;
}

// A holder recorded under the id of a live process holds the semaphore, unless that process
// started at another time than the holder: the id was given again, the holder is gone.
TEST_F(NamedSemaphoreTest, AProcessIdGivenAgainDoesNotKeepTheSemaphore) {
    ChildHolder live("Other");  // a process that lives and takes nothing
    ASSERT_EQ(live.NextReport(), 'o');
    const std::uint32_t lPid = static_cast<std::uint32_t>(live.Pid());
    const std::uint64_t lStart = StartTimeOf(live.Pid());
    ASSERT_NE(lStart, 0u);
    struct Case {
        const char* m_pWhat;
        std::uint32_t m_lWord;
        std::uint32_t m_lNotedPid;
        std::uint64_t m_lNotedStart;
        bool m_bTaken;
    };
    const Case cases[] = {
        {"free", 0, 0, 0, true},
        {"live holder, start noted", lPid, lPid, lStart, false},
        {"live holder with waiters", lPid | 0x80000000u, lPid, lStart, false},
        {"live holder, start not noted yet", lPid, 0, 0, false},
        {"id given again", lPid, lPid, lStart + 1, true},
        {"id given again, waiters", lPid | 0x80000000u, lPid, lStart + 1, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pWhat);
        NamedSemaphore semaphore = Opened("KrdSemaphore");
        WriteCount(semaphore.LockPath(), test.m_lWord, test.m_lNotedPid, test.m_lNotedStart);
        EXPECT_EQ(semaphore.TryWait(), test.m_bTaken);
        if (semaphore.IsHeld()) {
            EXPECT_TRUE(semaphore.Release());
        }
        WriteCount(semaphore.LockPath(), 0, 0, 0);
    }
    live.Order('q');
}

}  // namespace
}  // namespace plat::sync
