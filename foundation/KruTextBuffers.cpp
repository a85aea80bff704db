#include "foundation/KruTextBuffers.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Set when a thread's kept buffers are destroyed (at its end): a text that outlives them, and
// is freed later in the thread's end, is then freed as usual instead of being kept. A plain
// flag is never destroyed itself, so it can be read until the thread is gone.
thread_local bool t_bKeptBuffersGone = false;

// The kept buffers of one kind in this thread; an empty slot holds a buffer without room.
template <typename Text>
class KeptBuffers {
public:
    KeptBuffers() = default;
    KeptBuffers(const KeptBuffers&) = delete;
    KeptBuffers& operator=(const KeptBuffers&) = delete;
    ~KeptBuffers() { t_bKeptBuffersGone = true; }

    Text Take(std::size_t in_lCapacity) {
        Text* pBest = nullptr;
        for (Text& kept : m_Slots) {
            if (kept.capacity() >= in_lCapacity && kept.capacity() >= kMinKeptUnits &&
                (pBest == nullptr || kept.capacity() < pBest->capacity())) {
                pBest = &kept;
            }
        }
        Text taken;
        if (pBest != nullptr) {
            taken.swap(*pBest);
        }
        taken.reserve(in_lCapacity);
        return taken;
    }

    void Keep(Text&& io_Text) {
        Text given;
        given.swap(io_Text);
        const std::size_t lRoom = given.capacity();
        if (lRoom < kMinKeptUnits || lRoom > kMaxKeptUnits) {
            return;
        }
        // The smallest slot (an empty one first) gives way to a larger buffer.
        Text* pSmallest = &m_Slots[0];
        for (Text& kept : m_Slots) {
            if (kept.capacity() < pSmallest->capacity()) {
                pSmallest = &kept;
            }
        }
        if (pSmallest->capacity() < lRoom) {
            given.clear();
            pSmallest->swap(given);
        }
    }

private:
    std::array<Text, kKeptBuffers> m_Slots;
};

// This thread's kept buffers of the kind; null once they are gone.
template <typename Text>
KeptBuffers<Text>* ThreadBuffers() {
    if (t_bKeptBuffersGone) {
        return nullptr;
    }
    thread_local KeptBuffers<Text> buffers;
    return &buffers;
}

template <typename Text>
Text Take(std::size_t in_lCapacity) {
    if (KeptBuffers<Text>* pKept = ThreadBuffers<Text>()) {
        return pKept->Take(in_lCapacity);
    }
    Text text;
    text.reserve(in_lCapacity);
    return text;
}

template <typename Text>
void Keep(Text&& io_Text) {
    if (KeptBuffers<Text>* pKept = ThreadBuffers<Text>()) {
        pKept->Keep(std::move(io_Text));
    } else {
        Text().swap(io_Text);
    }
}

}  // namespace

wstring TakeTextBuffer(std::size_t in_lCapacity) {
    return Take<wstring>(in_lCapacity);
}

void KeepTextBuffer(wstring&& io_Text) {
    Keep<wstring>(std::move(io_Text));
}

void ReplaceText(wstring& io_Text, wstring&& in_New) {
    io_Text.swap(in_New);
    KeepTextBuffer(std::move(in_New));
}

std::string TakeByteBuffer(std::size_t in_lCapacity) {
    return Take<std::string>(in_lCapacity);
}

void KeepByteBuffer(std::string&& io_Text) {
    Keep<std::string>(std::move(io_Text));
}
