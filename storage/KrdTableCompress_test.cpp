// Who owns the process-wide memo compressor that tables use, and how threads share it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "storage/TableTestSupport.h"
#include "storage/compress/KrdCompress.h"

namespace {

using krd::testing::EndThreadTables;
using krd::testing::TableTest;

class KrdTableCompressTest : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        ASSERT_EQ(nullptr, GetGlobalCompress());
    }
    void TearDown() override {
        TableTest::TearDown();
        EXPECT_EQ(nullptr, GetGlobalCompress());
    }

    // Writes a memo value that compresses into the current new record and reads it back.
    static bool MemoRoundTrips(KrdTable& io_Table, std::uint32_t in_lId) {
        wstring value(400, u'a');
        value += WidenText(std::to_string(in_lId));
        if (!AppendSample(io_Table, in_lId, u"memo") || io_Table.AssignString("NOTE", value) != 0 ||
            io_Table.WriteRecord() != 0 || io_Table.SeekUInt32(in_lId, "ID", true) != 0) {
            return false;
        }
        wstring read;
        return io_Table.GetString("NOTE", read) == 0 && read == value;
    }
};

// Both copies of the library are free once no compressor is alive.
bool BothSlotsAreFree() {
    KrdCompress first;
    KrdCompress second;
    return first.GetSlot() == 0 && second.GetSlot() == 1;
}

// A library publishes its own compressor after a table made one: the table, when it goes,
// frees only its own, and the library's stays set and usable.
TEST_F(KrdTableCompressTest, TableFreesOnlyTheCompressorItMade) {
    auto pTable = CreateSample();
    KrdCompress* pMade = GetGlobalCompress();
    ASSERT_NE(nullptr, pMade);
    auto pLibrary = std::make_unique<KrdCompress>();
    EXPECT_EQ(1, pLibrary->GetSlot());
    MakeGlobalCompress(pLibrary.get());
    EXPECT_TRUE(MemoRoundTrips(*pTable, 1));

    pTable.reset();
    EXPECT_EQ(pLibrary.get(), GetGlobalCompress());
    {
        KrdCompress again;  // the table's copy of the library was given back
        EXPECT_EQ(0, again.GetSlot());
    }
    auto pOther = CreateSample("other");
    EXPECT_EQ(pLibrary.get(), GetGlobalCompress());  // a table finding one set makes none
    EXPECT_TRUE(MemoRoundTrips(*pOther, 2));
    pOther.reset();

    DeleteGlobalCompress(false);  // as the library does when it goes
    pLibrary.reset();
    EXPECT_TRUE(BothSlotsAreFree());
}

// Tables that find none set share the one compressor of their making, while the library's
// copy is still alive: no third copy is ever needed, and the last table frees it.
TEST_F(KrdTableCompressTest, TablesShareTheirCompressorAndTheLastFreesIt) {
    auto pFirst = CreateSample("first");
    KrdCompress* pMade = GetGlobalCompress();
    KrdCompress library;
    MakeGlobalCompress(&library);
    DeleteGlobalCompress(false);

    auto pSecond = CreateSample("second");
    EXPECT_EQ(pMade, GetGlobalCompress());
    // The library's copy went out of use: a table that uses memos puts the tables' one back.
    MakeGlobalCompress(&library);
    DeleteGlobalCompress(false);
    EXPECT_TRUE(MemoRoundTrips(*pFirst, 1));
    EXPECT_EQ(pMade, GetGlobalCompress());

    pFirst.reset();
    EXPECT_EQ(pMade, GetGlobalCompress());
    EXPECT_TRUE(MemoRoundTrips(*pSecond, 2));
    pSecond.reset();
    EXPECT_EQ(nullptr, GetGlobalCompress());
}

// Threads write and read memo values through tables of their own while the main thread keeps
// publishing and clearing a library's compressor: no value is lost, no compressor is freed
// under a call (the ThreadSanitizer and AddressSanitizer builds check the latter).
TEST_F(KrdTableCompressTest, ThreadsUseTheCompressorWhileItIsPublishedAndCleared) {
    constexpr int kThreads = 4;
    constexpr std::uint32_t kRounds = 40;
    std::atomic<int> lFailures{0};
    std::atomic<int> lRunning{kThreads};
    std::vector<std::thread> threads;
    for (int lThread = 0; lThread < kThreads; ++lThread) {
        threads.emplace_back([&, lThread] {
            ResetThreadTableState(true);
            {
                auto pTable = CreateSample("thread" + std::to_string(lThread));
                for (std::uint32_t lRound = 1; lRound <= kRounds; ++lRound) {
                    if (!MemoRoundTrips(*pTable, lRound)) {
                        ++lFailures;
                    }
                }
            }
            EndThreadTables();
            --lRunning;
        });
    }
    while (lRunning.load() > 0) {
        auto pLibrary = std::make_unique<KrdCompress>();
        MakeGlobalCompress(pLibrary.get());
        std::this_thread::yield();
        DeleteGlobalCompress(false);
        pLibrary.reset();
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(0, lFailures.load());
}

}  // namespace
