// The book operator's repairs of an installed book: the index files of its tree and view-data
// tables, its compilation by the book compiler, and the highlight query of its template set.
#include <memory>
#include <vector>

#include "datamodel/KrdHeldTableLock.h"
#include "datamodel/KrdLibraryKind.h"
#include "datamodel/KrdLibraryNames.h"
#include "datamodel/KrdQueryType.h"
#include "foundation/KruRCString.h"
#include "foundation/KruText.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruPathText.h"
#include "library/KrdBook.h"
#include "library/KrdBookOperator.h"
#include "library/KrdLibrary.h"
#include "library/KrdLibraryHooks.h"
#include "library/KrdOpenTable.h"
#include "library/KrdSearchControl.h"
#include "storage/KrdTable.h"
#include "storage/KrdTableFiles.h"
#include "storage/tables/KrdQryTypeTable.h"
#include "storage/tables/KrdTreeTable.h"
#include "storage/tables/KrdViewdataTable.h"

namespace {

// The resource text that names the highlight query.
constexpr int kHighlightQueryText = 210;
const wstring kHighlightQueryName = u"HIGH";

}  // namespace

bool KrdBookOperator::EnsureTableIndex(std::int32_t in_lKind) {
    if (in_lKind != KrdLibraryKind::kMediaTable && in_lKind != KrdLibraryKind::kViewdataTable) {
        return false;
    }
    wstring path;
    m_pLibrary->GetBookKindPath(path, in_lKind, m_sBookFolder, KrdPathLocation::kDataOnly, true);
    if (path.empty()) {
        return false;
    }
    if (FileExists(path + u".cdx", false)) {
        return true;
    }
    std::unique_ptr<KrdQLTable> pSchema;
    if (in_lKind == KrdLibraryKind::kMediaTable) {
        pSchema = std::make_unique<KrdTreeTable>();
    } else {
        pSchema = std::make_unique<KrdViewdataTable>();
    }
    pSchema->Attach(path, 1, nullptr);
    pSchema->DefineTags();
    return pSchema->Reindex(false);
}

bool KrdBookOperator::RepairBook(std::int32_t in_lCompilerCallback, bool in_bSkipCompile) {
    if (!EnsureTableIndex(KrdLibraryKind::kMediaTable) ||
        !EnsureTableIndex(KrdLibraryKind::kViewdataTable)) {
        return false;
    }
    if (in_bSkipCompile) {
        return true;
    }
    const bool bCompiled = CompileBook(in_lCompilerCallback);
    // The compiler rebuilds the tree table: its index must come back with it.
    return bCompiled && EnsureTableIndex(KrdLibraryKind::kMediaTable);
}

bool KrdBookOperator::CompileBook(std::int32_t /*in_lCompilerCallback*/) {
    // The book compiler stands above the library: it compiles through its hook, and reports
    // its progress on the adder's progress callback. The callback word of the callers has no
    // use left: the compiler speaks through callbacks, not through a word.
    return KrdLibraryHooks::CompileBook(m_pLibrary, m_sBookFolder, m_pProgress);
}

bool KrdBookOperator::AddHighlightQuery() {
    KrdBook* pBook = m_pLibrary->GetBookOfID(m_lBookId);
    if (pBook == nullptr) {
        return false;
    }
    bool bHighlight = false;
    if (!pBook->ReadHighlightQry(bHighlight) || !bHighlight) {
        // The book's collection gets the highlight zone of its styles.
        if (KrdSearchControl* pControl = m_pLibrary->GetQryControl()) {
            pControl->PatchStyleZones(pBook);
        } else if (std::unique_ptr<KrdSearchControl> pOwn = KrdLibraryHooks::CreateQryControl(1)) {
            pOwn->PatchStyleZones(pBook);
        }
    }
    wstring folder = pBook->GetTemplateFolder();
    if (folder.empty()) {
        return true;
    }
    if (folder.back() == u'\\') {
        folder.pop_back();
    }
    std::vector<wstring> names;
    ListFolderEntries(names, folder, wstring(), true);
    AppendBackslash(folder);
    const wstring highlightName = WidenText(KruRCString::Get(kHighlightQueryText));
    const int lTableType = pBook->GetTableType();
    bool bAllAdded = true;
    for (const wstring& name : names) {
        const wstring path = folder + name + u"\\" + GetQueryTypeTableName();
        if (!FileExists(path, false)) {
            continue;  // a file, or a language folder without queries
        }
        // A failure with one table leaves the others to be done.
        ClearTableFilesReadOnly(path);
        {
            KrdQryTypeTable schema;
            schema.Attach(path, lTableType, nullptr);
            schema.Reindex(true);
        }
        std::unique_ptr<KrdTable> pTable = OpenExistingTable(lTableType, path);
        if (pTable == nullptr) {
            continue;
        }
        // The look-up and the append hold the table's lock as one step, so that two processes
        // repairing the book at once do not both add the query.
        KrdHeldTableLock lock(*pTable);
        wstring key = kHighlightQueryName;
        if (!lock ||
            (pTable->PadToFieldWidth("QRYNAME", key) && pTable->Seek(key, "QRYNAME", true) == 0)) {
            continue;
        }
        // The table keeps the cause of a failure; the answer says that one failed.
        const bool bAdded =
            pTable->AppendStart() == 0 && pTable->Blank() == 0 &&
            pTable->AssignString("NAME", highlightName) == 0 &&
            pTable->AssignString("QRYNAME", kHighlightQueryName) == 0 &&
            pTable->AssignByte("QRYTYPE", StoredQueryType(KrdQueryType::kTitle)) == 0 &&
            pTable->Append() == 0;
        bAllAdded = bAdded && bAllAdded;
    }
    return bAllAdded;
}
