#include "foundation/drives/KruDisk.h"

#include <optional>

#include "foundation/KruText.h"
#include "foundation/drives/KruCDRW.h"
#include "foundation/drives/KruIomega.h"
#include "foundation/files/KruFileUtils.h"

namespace {

// CreateDisk's own record of the library lookup.
std::optional<bool>& CreateDiskLookup() {
    static std::optional<bool> s_bLibraryPresent;
    return s_bLibraryPresent;
}

}  // namespace

void KruDisk::GetDriveRoot(wstring& io_Root) {
    io_Root.clear();
    char cLetter = 0;
    if (FindDrive(cLetter) == kFindFound) {
        io_Root = WidenText(std::string(1, cLetter) + ":\\") + kBookFolderName;
    }
}

bool KruDisk::ListBookFolder(std::vector<wstring>& io_Names) {
    io_Names.clear();
    wstring root;
    GetDriveRoot(root);
    // Without a drive there is no book folder: the empty root would name the root of the
    // current drive instead.
    return !root.empty() && ListFolderEntries(io_Names, root + u"\\", u"", true);
}

std::unique_ptr<KruDisk> CreateDisk(int in_lKind) {
    if (in_lKind == kDiskKindCDRW) {
        return std::make_unique<KruCDRW>();
    }
    if (in_lKind == kDiskKindIomega) {
        std::optional<bool>& bPresent = CreateDiskLookup();
        if (!bPresent) {
            bPresent = KruIomega::IsLibraryPresent();
        }
        if (*bPresent) {
            return std::make_unique<KruIomega>();
        }
    }
    return nullptr;
}

void ResetDisksForTest() {
    CreateDiskLookup().reset();
    KruCDRW::ResetForTest();
    KruIomega::ResetForTest();
}
