// Test data shared by the compression library's tests and its binding's tests.
#pragma once

#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "testsupport/TestEnvironment.h"

namespace plat::compress::testing {

// Bytes that do not compress, the same for the same seed.
inline std::string RandomBytes(size_t in_lLength, unsigned in_lSeed) {
    std::mt19937 generator(in_lSeed);
    std::string bytes(in_lLength, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(generator());
    }
    return bytes;
}

// Every file below a folder by relative name ('/' separated) with its bytes, and every
// subfolder as "name/" with no bytes: two trees compare equal when they hold the same.
inline std::map<std::string, std::string> TreeOf(const std::filesystem::path& in_Folder) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(in_Folder)) {
        const std::string name = entry.path().lexically_relative(in_Folder).generic_string();
        if (entry.is_directory()) {
            tree[name + "/"] = "";
        } else {
            tree[name] = quillora::testing::ReadFileBytes(entry.path());
        }
    }
    return tree;
}

}  // namespace plat::compress::testing
