// Internal to platform/version: the fixed information at the root of a version resource.
//
// The root block: length 2, value length 2, type 2, the key "VS_VERSION_INFO" in 16-bit
// units with its terminating zero, padding to a multiple of 4 bytes, then the value: the
// fixed information of 52 bytes (signature 0xFEEF04BD, structure version, file version most
// and least significant words, product version most and least significant words, ...).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/Status.h"
#include "platform/version/FileVersion.h"

namespace plat::version {

Result<FixedVersion> DecodeVersionBlock(std::span<const std::uint8_t> in_Block,
                                        const std::string& in_Name);

}  // namespace plat::version
