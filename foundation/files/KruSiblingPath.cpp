/*
 * Expands a path to its full form, cuts it after the last "\" and tries random names there until
 * one is not on the disk; nothing is created, so the name is free only at the moment of the check.
 */
#include "foundation/files/KruSiblingPath.h"

#include <cstdio>
#include <random>

#include "platform/fs/Attributes.h"
#include "platform/fs/PathMap.h"

bool MakeSiblingPath(const std::string& in_Path, const char* in_Tag, std::string& io_Sibling) {
    // The full form first, so that a bare name ("r3.txt") or a drive-relative one has a folder.
    plat::Result<std::string> full = plat::fs::FullWindowsPath(in_Path);
    if (!full) {
        return false;
    }
    std::string path = std::move(full).Value();
    // "C:\d\" becomes "C:\d", whose sibling belongs in "C:\". A root shrinks to "C:", has no "\"
    // left and fails below.
    while (!path.empty() && path.back() == '\\') {
        path.pop_back();
    }
    const std::size_t lLast = path.rfind('\\');
    if (lLast == std::string::npos) {
        return false;
    }
    // Each thread has its own generator, seeded once, so no lock is needed.
    thread_local std::mt19937 s_Random{std::random_device{}()};
    for (int lTry = 0; lTry < 16; ++lTry) {
        char name[16];
        std::snprintf(name, sizeof name, "~%08x", static_cast<unsigned>(s_Random()));
        std::string sibling = path.substr(0, lLast + 1) + name + in_Tag;
        // All candidates have the same length, so another try could not fit either.
        if (sibling.size() > plat::fs::kMaxPathLength) {
            return false;
        }
        if (!plat::fs::PathExists(sibling)) {
            io_Sibling = std::move(sibling);
            return true;
        }
    }
    return false;
}
