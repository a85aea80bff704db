/*
 * Turns a table's base path into a narrow path that fits a fixed buffer, and into a lower-cased
 * key under which equal paths compare equal. The key is built from the full form of the narrow
 * path, and from the given text where narrowing or completing it fails.
 */
#include "storage/KrdTablePaths.h"

#include "foundation/KruText.h"
#include "platform/fs/PathMap.h"

namespace {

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
        return NarrowTableKeyPath(in_Path, narrow);
    }
    return ToLowerText(in_Path);
}

wstring NarrowTableKeyPath(wstring_view in_Path, const std::string& in_Narrow) {
    plat::Result<std::string> full = plat::fs::FullWindowsPath(in_Narrow);
    if (!full) {
        return ToLowerText(in_Path);
    }
    wstring key = WidenText(*full);
    // The separator is tested on the path as given: if "C:/Lib/" comes back as "C:\Lib", the key
    // still ends as "c:\lib\".
    if (EndsWithSeparator(in_Path) && !EndsWithSeparator(key)) {
        key += u'\\';
    }
    return ToLowerText(key);
}
