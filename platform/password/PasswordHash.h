// Password hashing over libsodium: a slow, salted, memory-hard hash (argon2id) of a password,
// so that a stored check value does not give the password back, and a short fast hash that
// derives a salt from text that identifies the account.
//
// The cost of the slow hash is process-wide: kInteractive (libsodium's interactive limits) for
// the program, kMinimum (the smallest limits the algorithm accepts) for tests, which hash many
// passwords and must take seconds. A check value made at one cost matches only when recomputed
// at the same cost: a program keeps one cost for every value it stores.
//
// Nothing here logs or keeps a password. Comparisons of check values take the same time
// whatever the values, so that a caller's check does not tell how many leading bytes matched.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/Status.h"

namespace plat::password {

enum class Cost {
    kInteractive,  // libsodium's interactive limits (about 64 MiB and two passes)
    kMinimum,      // the algorithm's smallest limits: for tests only
};

// The cost of every later HashPassword; kInteractive until changed. Not for use while another
// thread hashes.
void SetCost(Cost in_Cost);
Cost GetCost();

// The length of a salt, in bytes.
inline constexpr std::size_t kSaltBytes = 16;

// A salt of kSaltBytes bytes derived from the given bytes (an unkeyed BLAKE2b hash): equal
// input gives an equal salt, and different accounts' texts give different salts.
std::array<std::uint8_t, kSaltBytes> DeriveSalt(std::span<const std::uint8_t> in_Material);

// The argon2id hash of the password with the salt, in_lLength bytes (16 or more) long, at the
// current cost. Fails (Unsupported) when the library cannot start, TooLong for a length outside
// the algorithm's range, Io when the hash cannot be made (out of memory).
Result<std::vector<std::uint8_t>> HashPassword(std::span<const std::uint8_t> in_Password,
                                               const std::array<std::uint8_t, kSaltBytes>& in_Salt,
                                               std::size_t in_lLength);

// The bytes in base64 (the original alphabet "A-Z a-z 0-9 + /"), without padding.
std::string EncodeBase64(std::span<const std::uint8_t> in_Bytes);

// Whether the two texts are equal, in a time that depends on their lengths only.
bool EqualInConstantTime(const std::string& in_First, const std::string& in_Second);

}  // namespace plat::password
