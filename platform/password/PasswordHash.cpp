#include "platform/password/PasswordHash.h"

#include <sodium.h>

#include <atomic>

namespace plat::password {

namespace {

std::atomic<Cost> g_Cost{Cost::kInteractive};

// sodium_init may be called any number of times and from any thread; it answers -1 only when
// the library cannot start (no source of randomness).
bool StartLibrary() {
    return sodium_init() >= 0;
}

}  // namespace

void SetCost(Cost in_Cost) {
    g_Cost.store(in_Cost);
}

Cost GetCost() {
    return g_Cost.load();
}

std::array<std::uint8_t, kSaltBytes> DeriveSalt(std::span<const std::uint8_t> in_Material) {
    static_assert(kSaltBytes == crypto_pwhash_SALTBYTES);
    static_assert(kSaltBytes >= crypto_generichash_BYTES_MIN);
    std::array<std::uint8_t, kSaltBytes> salt{};
    // The unkeyed hash needs no start of the library and cannot fail for these lengths.
    crypto_generichash(salt.data(), salt.size(), in_Material.data(), in_Material.size(), nullptr,
                       0);
    return salt;
}

Result<std::vector<std::uint8_t>> HashPassword(std::span<const std::uint8_t> in_Password,
                                               const std::array<std::uint8_t, kSaltBytes>& in_Salt,
                                               std::size_t in_lLength) {
    if (!StartLibrary()) {
        return Status::Failure(ErrorCode::Unsupported,
                               "the password hash library (libsodium) cannot start");
    }
    if (in_lLength < crypto_pwhash_BYTES_MIN || in_lLength > crypto_pwhash_BYTES_MAX ||
        in_Password.size() > crypto_pwhash_PASSWD_MAX) {
        return Status::Failure(ErrorCode::TooLong,
                               "a password hash of " + std::to_string(in_lLength) +
                                   " bytes, or its password, is outside the hash's range");
    }
    const bool bMinimum = GetCost() == Cost::kMinimum;
    const unsigned long long lOps =
        bMinimum ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const std::size_t lMemory =
        bMinimum ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    std::vector<std::uint8_t> hash(in_lLength);
    // The password may hold zero bytes: it is passed with its length, never as a C string. An
    // empty one is still passed as a valid pointer.
    const char* pPassword =
        in_Password.empty() ? "" : reinterpret_cast<const char*>(in_Password.data());
    if (crypto_pwhash(hash.data(), hash.size(), pPassword, in_Password.size(), in_Salt.data(), lOps,
                      lMemory, crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return Status::Failure(ErrorCode::Io,
                               "the password hash could not be made (not enough memory)");
    }
    return hash;
}

std::string EncodeBase64(std::span<const std::uint8_t> in_Bytes) {
    constexpr int kVariant = sodium_base64_VARIANT_ORIGINAL_NO_PADDING;
    std::string text(sodium_base64_ENCODED_LEN(in_Bytes.size(), kVariant), '\0');
    sodium_bin2base64(text.data(), text.size(), in_Bytes.data(), in_Bytes.size(), kVariant);
    text.resize(text.find('\0'));
    return text;
}

bool EqualInConstantTime(const std::string& in_First, const std::string& in_Second) {
    if (in_First.size() != in_Second.size()) {
        return false;
    }
    return in_First.empty() ||
           sodium_memcmp(in_First.data(), in_Second.data(), in_First.size()) == 0;
}

}  // namespace plat::password
