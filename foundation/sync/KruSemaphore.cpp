#include "foundation/sync/KruSemaphore.h"

#include <chrono>
#include <string>
#include <system_error>

#include "foundation/KruException.h"
#include "foundation/KruText.h"
#include "platform/sync/NamedSemaphore.h"

namespace {

const char kDefaultName[] = "KrdSemaphore";

// Runs one call of the platform semaphore, turning a system failure into the exception the
// system's callers expect: code 12 with the error number in decimal digits.
template <typename Action>
auto TranslatingFailures(Action in_Action) -> decltype(in_Action()) {
    try {
        return in_Action();
    } catch (const std::system_error& error) {
        throw KruException(KruExceptionCode::kSemaphoreFailed,
                           WidenText(std::to_string(error.code().value())));
    }
}

}  // namespace

KruSemaphore::KruSemaphore() : KruSemaphore(kDefaultName) {}

KruSemaphore::KruSemaphore(std::string_view in_Name)
    : m_pSemaphore(TranslatingFailures(
          [&] { return std::make_unique<plat::sync::NamedSemaphore>(in_Name); })) {}

KruSemaphore::~KruSemaphore() = default;

bool KruSemaphore::WaitSlowly(std::int32_t in_lMilliseconds) {
    return TranslatingFailures([&] {
        if (in_lMilliseconds < 0) {
            m_pSemaphore->Wait();
            return true;
        }
        if (in_lMilliseconds == 0) {
            return m_pSemaphore->TryWait();
        }
        return m_pSemaphore->TryWaitFor(std::chrono::milliseconds(in_lMilliseconds));
    });
}

bool KruSemaphore::ReleaseSlowly() {
    return TranslatingFailures([&] {
        m_pSemaphore->Release();
        return true;
    });
}
