#include "tools/testsupport/BookInstallDriver.h"

#include "datamodel/KrdBookShelfDO.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdHierarchicalDS.h"
#include "foundation/files/KruFolderTree.h"
#include "installer/KrdSwapDO.h"
#include "library/KrdBookAdder.h"
#include "library/KrdBookDO.h"
#include "library/KrdLibrary.h"
#include "library/KrdLibraryKind.h"
#include "storage/KrdThreadTableState.h"

namespace quillora::testing {

namespace {

constexpr int kDone = 0;
constexpr int kCopyFailed = 3;
constexpr int kRunEnds = 5;

}  // namespace

wstring BookInstallDriver::DiskBookFolder(const wstring& in_Isbn) {
    wstring source;
    m_Library.GetBookKindPath(source, KrdLibraryKind::kBookFolder, in_Isbn,
                              KrdPathLocation::kSecondaryOnly, true);
    return source;
}

int BookInstallDriver::Run(const KrdSwapDO& in_Record) {
    m_lCounter = 0;
    switch (in_Record.GetAction()) {
        case KrdSwapDO::kActionFull:
        case KrdSwapDO::kActionCompact:
            return RunCopy(in_Record);
        case KrdSwapDO::kActionFullToCompact:
            return RunMakeCompact(in_Record);
        case KrdSwapDO::kActionCompactToFull:
            return RunComplete(in_Record);
        default:
            return kDone;
    }
}

int BookInstallDriver::RunCopy(const KrdSwapDO& in_Record) {
    KrdBookAdder adder(&m_Library);
    adder.SetProgress(m_Progress);
    adder.SetArchive(false);
    const wstring source = DiskBookFolder(in_Record.GetISBN());
    if (!adder.Begin(&source)) {
        return kRunEnds;
    }
    const bool bExisting = adder.FindBookInLibrary(1);
    if (bExisting) {
        // A book the library holds: its loaded record and book object must be there, and its
        // attribute table, which the copy replaces, is let go by every table manager.
        KrdBookDO* pRecord = m_Library.GetBookDO(in_Record.GetISBN());
        if (pRecord == nullptr || pRecord->GetBook() == nullptr) {
            return kRunEnds;
        }
        wstring attributes;
        if (m_Library.GetBookKindPath(attributes, KrdLibraryKind::kAttributesTable,
                                      pRecord->GetBookPath(), KrdPathLocation::kDataOnly, false)) {
            NotifyFileReplaced(attributes);
        }
    }
    bool bCopied = false;
    if (in_Record.GetAction() == KrdSwapDO::kActionFull) {
        bool bWhole = true;
        const std::uint32_t lTotal = in_Record.GetCopySize(m_bCdless, bWhole);
        bCopied = adder.CopyBookFolder(bWhole, lTotal, &m_lCounter);
    } else {
        bCopied = adder.CopyCompactBook(in_Record.GetCompactSize(), &m_lCounter);
    }
    if (!bCopied) {
        // The installed book, its record and its shelf places are untouched: only the staged
        // copy goes.
        adder.DiscardBookFolder();
        return kCopyFailed;
    }
    // The fonts and the template set come out of the staged copy; their results are not
    // the engine's concern.
    adder.InstallFonts(nullptr);
    adder.CopyTemplates(nullptr);
    adder.UpdateTemplates(nullptr);
    // The book takes the book folder's place. A new book is committed before it is
    // registered: the library loads the book (and cleans up its attributes) from its folder.
    // There is no installed book to keep then, so a failed registration removes the folder.
    if (!adder.CommitBookFolder()) {
        adder.DiscardBookFolder();
        return kCopyFailed;
    }
    if (bExisting) {
        return kDone;  // registered and shelved already
    }
    if (!adder.Register(false, false, true)) {
        RemoveNewBookFolder(adder);
        return kRunEnds;
    }
    if (!PlaceNewBook(adder, in_Record.GetISBN())) {
        adder.DeleteLibraryRecord();
        adder.RemoveFromBookcase(nullptr);
        RemoveNewBookFolder(adder);
        return kRunEnds;
    }
    return kDone;
}

void BookInstallDriver::RemoveNewBookFolder(KrdBookAdder& io_Adder) {
    wstring folder;
    if (io_Adder.GetBookFolder(folder)) {
        RemoveFolderTree(folder);
    }
}

bool BookInstallDriver::PlaceNewBook(KrdBookAdder& io_Adder, const wstring& in_Isbn) {
    // The shelf engine's part: the book goes last on the shelf its record names (the shelf
    // is made under the bookcase's root when it is missing), and is no longer new.
    KrdBookDO* pRecord = m_Library.GetBookDO(in_Isbn);
    KrdBookShelfDO* pShelf = pRecord != nullptr ? pRecord->GetBookShelf() : nullptr;
    if (pShelf == nullptr) {
        return false;
    }
    wstring shelfName;
    pShelf->GetDisplayName(shelfName, 0);
    if (!io_Adder.PlaceOnShelf(shelfName, false)) {
        if (!AddShelf(*pShelf) || !io_Adder.PlaceOnShelf(shelfName, false)) {
            return false;
        }
    }
    KrdTable* pTable = io_Adder.GetLibraryTable();
    pRecord->ClearBookFlag();
    return pTable != nullptr && pTable->AssignByte("NEWSTAT", 0) == 0 && pTable->Flush() == 0;
}

bool BookInstallDriver::AddShelf(KrdBookShelfDO& io_Shelf) {
    auto* pBookcase =
        dynamic_cast<KrdHierarchicalDS*>(m_Library.CreateDS(KrdDSType::kBookcase, nullptr));
    if (pBookcase == nullptr) {
        return false;
    }
    bool bAdded = false;
    if (std::unique_ptr<KrdDO> pRoot = pBookcase->GetRoot()) {
        auto* pNode = dynamic_cast<KrdHierarchicalDO*>(pRoot.get());
        std::unique_ptr<KrdDO> pShelf = io_Shelf.Clone();
        bAdded = pNode != nullptr &&
                 pBookcase->InsertChild(*pRoot, *pShelf, pNode->GetNumChildren() + 1);
    }
    m_Library.ReleaseDS(pBookcase);
    return bAdded;
}

int BookInstallDriver::RunMakeCompact(const KrdSwapDO& in_Record) {
    wstring source;
    if (!m_Library.GetBookKindPath(source, KrdLibraryKind::kBookFolder, in_Record.GetISBN(),
                                   KrdPathLocation::kDataOnly, false)) {
        return kRunEnds;
    }
    KrdBookAdder adder(&m_Library);
    adder.SetArchive(false);
    if (!adder.Begin(&source)) {
        return kRunEnds;
    }
    adder.FindBookInLibrary(1);
    return adder.DeleteBookData() ? kDone : kCopyFailed;
}

int BookInstallDriver::RunComplete(const KrdSwapDO& in_Record) {
    KrdBookAdder adder(&m_Library);
    adder.SetProgress(m_Progress);
    adder.SetArchive(false);
    const wstring source = DiskBookFolder(in_Record.GetISBN());
    if (!adder.Begin(&source)) {
        return kRunEnds;
    }
    if (!adder.FindBookInLibrary(1)) {
        return kRunEnds;
    }
    bool bWhole = true;
    const std::uint32_t lTotal =
        in_Record.GetViewDataSize() != 0
            ? in_Record.GetViewDataSize()
            : in_Record.GetCopySize(m_bCdless, bWhole) - in_Record.GetCompactSize();
    if (!adder.CopyBookData(false, lTotal, &m_lCounter)) {
        adder.DeleteBookData();
        return kCopyFailed;
    }
    return kDone;
}

}  // namespace quillora::testing
