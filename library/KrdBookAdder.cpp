// The book adder: the operator that adds a disk's books, and its start (Begin), the library
// entry's template set name and the opening of the sizes table.
#include "library/KrdBookAdder.h"

#include "datamodel/KrdLibraryKind.h"
#include "datamodel/KrdLibraryNames.h"
#include "foundation/KruText.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruFolderTree.h"
#include "foundation/files/KruPathText.h"
#include "library/KrdLibrary.h"
#include "library/KrdOpenTable.h"
#include "storage/KrdTable.h"
#include "storage/tables/KrdQxbSizesTable.h"

KrdBookAdder::KrdBookAdder(KrdLibrary* in_pLibrary) : KrdBookOperator(in_pLibrary) {}

KrdBookAdder::~KrdBookAdder() {
    m_pSizesTable.reset();
}

void KrdBookAdder::CloseTables() {
    m_pSizesTable.reset();
    KrdBookOperator::CloseTables();
}

bool KrdBookAdder::Begin(const wstring* in_pSource) {
    return Prepare(in_pSource) && OpenSizesTable();
}

void KrdBookAdder::ReadTemplateName(const wstring* /*in_pSuffix*/) {
    wstring name;
    if (m_pEntryTable == nullptr || m_pEntryTable->Top(nullptr) != 0 || m_pEntryTable->IsEof() ||
        m_pEntryTable->GetString("TEMPNAME", name) != 0) {
        return;  // a failed read leaves the name as it was
    }
    // The set's name names folders that are created and removed: only one plain name is
    // taken (an empty name means the book has no set).
    m_sTemplateName = IsSingleName(name) ? name : wstring();
}

bool KrdBookAdder::OpenSizesTable() {
    if (m_bInPlace) {
        return true;
    }
    wstring books;
    m_pLibrary->GetBookKindPath(books, KrdLibraryKind::kBookFolder, wstring(),
                                KrdPathLocation::kDataOnly, false);
    if (books.empty()) {
        return Failed({}, "find the library's Books folder");
    }
    // The first book of a new library finds no Books folder yet.
    plat::Status cause;
    const wstring folder = books.substr(0, books.size() - (books.back() == u'\\' ? 1 : 0));
    if (!CreateFolderPath(folder, &cause)) {
        return Failed(std::move(cause), "make the folder " + NarrowText(folder));
    }
    AppendBackslash(books);
    const wstring path = books + GetQxbSizesTableName();
    if (!FileExists(path, false)) {
        KrdQxbSizesTable schema;
        schema.Attach(path, m_lTableKind, nullptr);
        if (!schema.CreateTable()) {
            return TableFailed(schema.GetTable(), "create " + NarrowText(path));
        }
    }
    m_pLibrary->RefreshBookPath(KrdLibraryKind::kBookFolder, wstring(), true);
    m_pSizesTable = OpenExistingTable(m_lTableKind, path, &cause);
    return m_pSizesTable != nullptr || Failed(std::move(cause), "open " + NarrowText(path));
}
