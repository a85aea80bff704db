// The book operator's removable locations: where the user's books location puts a book, and
// the marker form of that place that the library record keeps.
#include <cstdio>
#include <memory>

#include "foundation/KruText.h"
#include "foundation/drives/KruDisk.h"
#include "foundation/files/KruPathText.h"
#include "library/KrdBookOperator.h"
#include "library/KrdLibrary.h"
#include "datamodel/KrdLibraryKind.h"

namespace {

// The root of the first drive of the kind, or empty when there is no such drive (or no drive
// object of the kind on this computer).
wstring DriveRoot(int in_lDiskKind) {
    wstring root;
    if (std::unique_ptr<KruDisk> pDisk = CreateDisk(in_lDiskKind)) {
        pDisk->GetDriveRoot(root);
    }
    return root;
}

}  // namespace

bool KrdBookOperator::SetRemovableLocation() {
    const KrdUserPreferences& preferences = m_pLibrary->GetUserPreferences();
    // A place that this computer does not have gives the book's own folder in the library,
    // and then the record names that folder: a marker would send the book where its files
    // are not.
    wstring folder = m_sIsbn;
    wstring path = m_sIsbn;
    switch (preferences.GetBooksLocationKind()) {
        case KrdBookLocationKind::kIomegaDrive:
        case KrdBookLocationKind::kRewritableCd: {
            const bool bIomega =
                preferences.GetBooksLocationKind() == KrdBookLocationKind::kIomegaDrive;
            wstring root = DriveRoot(bIomega ? kDiskKindIomega : kDiskKindCDRW);
            if (!root.empty()) {
                AppendBackslash(root);
                folder = root + m_sIsbn;
                path = (bIomega ? u"<IOM>\\" : u"<CDW>\\") + m_sIsbn;
            }
            break;
        }
        case KrdBookLocationKind::kCustomFolder: {
            wstring books = preferences.GetBooksFolder();
            if (books.empty()) {
                break;
            }
            const std::int16_t sIndex = preferences.FindCustomFolder(books);
            if (sIndex < 0) {
                return false;  // a folder the list does not hold cannot be named in a record
            }
            AppendBackslash(books);
            folder = books + m_sIsbn;
            char marker[16];
            std::snprintf(marker, sizeof marker, "<%u>\\", static_cast<unsigned>(sIndex));
            path = WidenText(marker) + m_sIsbn;
            break;
        }
        default:
            break;
    }
    // The record keeps BOOKPATH in 30 characters: a longer one would be cut and name another
    // place.
    if (path.size() > kBookPathWidth) {
        return false;
    }
    m_sBookFolder = folder;
    m_sBookPath = path;
    return true;
}
