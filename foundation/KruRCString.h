// KruRCString: numbered resource texts of the data layer.
//
// Texts such as month names and the words of a duration are read by number through one
// process-wide loader that the host program installs (the installer installs one that answers
// from its resource library). Until a loader is installed every text is empty, so callers must
// work with empty texts.
//
// The texts are narrow (code page 1252). Get answers one process-wide buffer of
// kBufferSize bytes, which stays valid until the next Get anywhere in the process: callers
// copy what they keep before asking again. The loader itself is read and swapped atomically.
#pragma once

#include <cstddef>

// Fills io_pBuffer, which holds in_lCapacity bytes, with the zero-terminated text numbered
// in_lNumber. A loader that has no such text leaves the buffer empty.
using KruRCStringLoader = void (*)(int in_lNumber, char* io_pBuffer, int in_lCapacity);

class KruRCString {
public:
    static constexpr std::size_t kBufferSize = 1000;

    KruRCString() = default;
    virtual ~KruRCString();

    // Installs the process-wide loader; null uninstalls it.
    static void SetLoader(KruRCStringLoader in_pLoader);

    // The text numbered in_lNumber: the empty text without a loader, otherwise what the loader
    // wrote into the shared buffer. The answer is always zero-terminated within the buffer,
    // whatever the loader wrote.
    static const char* Get(int in_lNumber);
};
