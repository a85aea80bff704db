#include "foundation/KruRCString.h"

#include <atomic>

namespace {

std::atomic<KruRCStringLoader> g_pLoader{nullptr};
char g_Buffer[KruRCString::kBufferSize];

}  // namespace

KruRCString::~KruRCString() = default;

void KruRCString::SetLoader(KruRCStringLoader in_pLoader) {
    g_pLoader.store(in_pLoader);
}

const char* KruRCString::Get(int in_lNumber) {
    const KruRCStringLoader pLoader = g_pLoader.load();
    // A loader that writes nothing must leave an empty text, not the previous one.
    g_Buffer[0] = '\0';
    if (pLoader != nullptr) {
        pLoader(in_lNumber, g_Buffer, static_cast<int>(kBufferSize));
        // A loader that fills the whole buffer without a terminator must not make callers
        // read past it.
        g_Buffer[kBufferSize - 1] = '\0';
    }
    return g_Buffer;
}
