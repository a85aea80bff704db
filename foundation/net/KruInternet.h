// The base of the program's Internet clients: the announced content length and the caller's
// progress callback.
#pragma once

#include <cstdint>

// Progress of a fetch: bytes so far, the announced content length (0 when none) and the
// caller's value. Answer true to go on, false to stop.
using KruInetProgress = bool (*)(std::uint32_t in_lBytesSoFar, std::uint32_t in_lContentLength,
                                 std::uint32_t in_lUserData);

class KruInternet {
public:
    virtual ~KruInternet() = default;
    // The length the server announced for the open request (or the size of a local source);
    // 0 when none.
    virtual std::uint32_t GetContentLength() = 0;

    // Sets the callback called after every block (null for none) and the value handed to it.
    void SetProgress(KruInetProgress in_pCallback, std::uint32_t in_lUserData) {
        m_pProgress = in_pCallback;
        m_lUserData = in_lUserData;
    }

protected:
    std::uint32_t m_lContentLength = 0;
    KruInetProgress m_pProgress = nullptr;
    std::uint32_t m_lUserData = 0;
};
