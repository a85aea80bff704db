#include "foundation/KruTextBuffers.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Empties this thread's kept buffers, so a test starts from none.
void DrainKept() {
    for (std::size_t i = 0; i < kKeptBuffers; ++i) {
        wstring taken = TakeTextBuffer(0);
    }
}

// A text with room for that many units (not taken from the kept ones).
wstring TextWithRoom(std::size_t in_lUnits) {
    wstring text;
    text.reserve(in_lUnits);
    return text;
}

// Keeps a buffer of that room; answers where its units lie.
const char16_t* KeepOne(std::size_t in_lUnits) {
    wstring text = TextWithRoom(in_lUnits);
    text.assign(10, u'x');
    const char16_t* pData = text.data();
    KeepTextBuffer(std::move(text));
    EXPECT_TRUE(text.empty());
    return pData;
}

TEST(TextBuffers, TheSmallestKeptBufferWithRoomIsTakenEmpty) {
    DrainKept();
    const char16_t* pLarge = KeepOne(kMinKeptUnits * 4);
    const char16_t* pSmall = KeepOne(kMinKeptUnits);
    const char16_t* pMiddle = KeepOne(kMinKeptUnits * 2);

    const wstring first = TakeTextBuffer(kMinKeptUnits + 1);
    EXPECT_EQ(first.data(), pMiddle);
    EXPECT_TRUE(first.empty());
    const wstring second = TakeTextBuffer(kMinKeptUnits);
    EXPECT_EQ(second.data(), pSmall);
    // None left has the room: a new buffer of that room, and the kept one stays.
    const wstring fresh = TakeTextBuffer(kMinKeptUnits * 8);
    EXPECT_GE(fresh.capacity(), kMinKeptUnits * 8);
    EXPECT_NE(fresh.data(), pLarge);
    EXPECT_EQ(TakeTextBuffer(kMinKeptUnits * 3).data(), pLarge);
}

TEST(TextBuffers, OnlyAFewLargeBuffersAreKeptPerThread) {
    DrainKept();
    // Too small or too large to be worth keeping.
    KeepOne(100);
    KeepOne(kMaxKeptUnits + 1);
    const wstring none = TakeTextBuffer(0);
    EXPECT_EQ(none.capacity(), TextWithRoom(0).capacity());

    // One more than fits: the smallest gives way.
    std::vector<const char16_t*> data;
    for (std::size_t i = 1; i <= kKeptBuffers + 1; ++i) {
        data.push_back(KeepOne(kMinKeptUnits * i));
    }
    std::vector<wstring> taken;
    for (std::size_t i = 0; i < kKeptBuffers; ++i) {
        taken.push_back(TakeTextBuffer(kMinKeptUnits));
    }
    for (const wstring& text : taken) {
        EXPECT_NE(text.data(), data.front());
        EXPECT_GE(text.capacity(), kMinKeptUnits * 2);
    }

    // Another thread has buffers of its own.
    const char16_t* pMine = KeepOne(kMinKeptUnits);
    std::size_t lTheirRoom = 0;
    std::thread([&] { lTheirRoom = TakeTextBuffer(0).capacity(); }).join();
    EXPECT_LT(lTheirRoom, kMinKeptUnits);
    EXPECT_EQ(TakeTextBuffer(0).data(), pMine);
}

// A text freed at a thread's end after the thread's kept buffers are gone is freed as usual,
// and a buffer taken then is a new one.
struct KeepsAtThreadEnd {
    wstring m_Text;
    std::size_t* m_plRoomTakenLast = nullptr;
    ~KeepsAtThreadEnd() {
        KeepTextBuffer(std::move(m_Text));
        *m_plRoomTakenLast = TakeTextBuffer(kMinKeptUnits).capacity();
    }
};

TEST(TextBuffers, ATextFreedAfterTheThreadsBuffersIsFreedAsUsual) {
    std::size_t lRoomTakenLast = 0;
    std::thread([&] {
        // Made before the kept buffers, so it is destroyed after them.
        thread_local KeepsAtThreadEnd holder;
        holder.m_Text = TextWithRoom(kMinKeptUnits * 2);
        holder.m_plRoomTakenLast = &lRoomTakenLast;
        KeepOne(kMinKeptUnits * 4);
    }).join();
    EXPECT_GE(lRoomTakenLast, kMinKeptUnits);
    EXPECT_LT(lRoomTakenLast, kMinKeptUnits * 2);
}

TEST(TextBuffers, ByteBuffersAreKeptApart) {
    std::string bytes;
    bytes.reserve(kMinKeptUnits);
    bytes = "abc";
    const char* pData = bytes.data();
    KeepByteBuffer(std::move(bytes));
    const std::string again = TakeByteBuffer(10);
    EXPECT_EQ(again.data(), pData);
    EXPECT_TRUE(again.empty());
}

}  // namespace
