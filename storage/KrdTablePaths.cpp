#include "storage/KrdTablePaths.h"

#include "foundation/KruText.h"
#include "platform/fs/CodePage.h"
#include "platform/fs/PathMap.h"

namespace {

constexpr char kDataExtension[] = ".dbf";
constexpr std::size_t kDataExtensionLength = sizeof(kDataExtension) - 1;

bool EndsWithSeparator(wstring_view in_Path) {
    return !in_Path.empty() && (in_Path.back() == u'\\' || in_Path.back() == u'/');
}

}  // namespace

bool NarrowTablePath(wstring_view in_Path, std::string& io_Narrow) {
    char buffer[kTablePathBufferSize];
    if (NarrowText(buffer, sizeof(buffer), in_Path) == 0) {
        return false;
    }
    // A zero unit inside the path would cut it short: such a path names no table.
    if (in_Path.find(u'\0') != wstring_view::npos) {
        return false;
    }
    io_Narrow.assign(buffer);
    return true;
}

wstring TableKeyPath(wstring_view in_Path) {
    if (in_Path.empty()) {
        return wstring();  // the empty prefix: every path
    }
    std::string narrow;
    if (NarrowTablePath(in_Path, narrow)) {
        plat::Result<std::string> full = plat::fs::FullWindowsPath(narrow);
        if (full) {
            wstring key = WidenText(*full);
            if (EndsWithSeparator(in_Path) && !EndsWithSeparator(key)) {
                key += u'\\';
            }
            return ToLowerText(key);
        }
    }
    return ToLowerText(in_Path);
}

plat::Status TableHostBase(const std::string& in_Base, std::string& io_HostBase,
                           std::string* io_pHostDataPath) {
    plat::Result<std::string> host = plat::fs::ToHostPath(in_Base + kDataExtension);
    if (!host) {
        return host.GetStatus();
    }
    if (host->size() < kDataExtensionLength) {
        return plat::Status::Failure(plat::ErrorCode::InvalidName,
                                     plat::fs::Cp1252ToUtf8(in_Base) + " names no table");
    }
    io_HostBase = host->substr(0, host->size() - kDataExtensionLength);
    if (io_pHostDataPath != nullptr) {
        *io_pHostDataPath = std::move(*host);
    }
    return {};
}
