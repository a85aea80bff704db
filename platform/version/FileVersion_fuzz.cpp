// Fuzz target: the input is a whole program file. Reading its version must answer a version
// or a failure, never crash, hang or read outside the input.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/version/FileVersion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const plat::Result<plat::version::FixedVersion> version =
        plat::version::ReadImageVersion(std::span<const std::uint8_t>(data, size), "input");
    if (!version && version.Message().empty()) {
        __builtin_trap();  // every failure names the input
    }
    return 0;
}
