// Internal to platform/version: bounded reads of a file image, from a file or from memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Status.h"

namespace plat::version {

class ImageReader {
public:
    virtual ~ImageReader() = default;
    // The size of the image in bytes.
    virtual std::uint64_t Size() const = 0;
    // Exactly in_lCount bytes at in_lOffset into io_pBuffer; Corrupt (naming the image) when
    // they lie beyond its end, or the status of a failed read.
    virtual Status ReadExactly(std::uint64_t in_lOffset, void* io_pBuffer,
                               std::size_t in_lCount) const = 0;
    // The name of the image for messages.
    virtual const std::string& Name() const = 0;
};

}  // namespace plat::version
