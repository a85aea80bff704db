#include "tools/testsupport/BookInstallDriver.h"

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
    if (adder.FindBookInLibrary(1)) {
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
    // The book is complete in its staged folder: it takes the book folder's place.
    if (!adder.CommitBookFolder()) {
        adder.DiscardBookFolder();
        return kCopyFailed;
    }
    return kDone;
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
