#include "compiler/KrdCompilerLibraryHooks.h"

#include "compiler/KrdBookCompiler.h"
#include "datamodel/KrdLibraryKind.h"
#include "foundation/files/KruFileUtils.h"
#include "library/KrdLibrary.h"
#include "library/KrdLibraryHooks.h"

namespace {

// KrdBookOperator::CompileBook: builds what the book of the folder lacks in its library's data
// folder: the full-text collection when the book has no query folder (built beside it and moved
// into place), and, when a query table or the completion mark is missing, the query tables, the
// media query table and the sorted tree, then the mark. So a road cut short at any point (a
// kill, a crash) is completed by the next one. The compiler reports on the adder's progress
// callback; there is no message callback on this road.
bool CompileLibraryBook(KrdLibrary* in_pLibrary, const wstring& in_BookFolder,
                        const KrdProgressCallback& in_Progress) {
    KrdBookCompiler compiler;
    compiler.SetProgressCallback(in_Progress);
    wstring folder;
    in_pLibrary->GetBookKindPath(folder, KrdLibraryKind::kBookFolder, in_BookFolder,
                                 KrdPathLocation::kDataOnly, true);
    compiler.SetFolders(wstring(), folder, folder, 1);
    wstring program;
    in_pLibrary->GetKindPath(program, KrdLibraryKind::kProgramFolder,
                             KrdPathLocation::kDataOrSecondary, true);
    if (!compiler.CreateBook(program, in_pLibrary, -1, true, false)) {
        return false;
    }
    compiler.ReadLibraryEntry(nullptr);
    wstring queryFolder;
    in_pLibrary->GetBookKindPath(queryFolder, KrdLibraryKind::kQueryTypeTable, in_BookFolder,
                                 KrdPathLocation::kDataOnly, true);
    const bool bComplete = compiler.IsRoadComplete();
    // A road cut short in the tree pass may have left the tree without its index, or with a
    // damaged one, which every step reads through: it is made again first.
    if (!bComplete && !compiler.ReindexTree()) {
        return false;
    }
    if (!FolderExists(queryFolder, false) && !compiler.BuildFullTextIndex()) {
        return false;
    }
    if (bComplete) {
        return true;
    }
    compiler.DeleteQueryTables(folder);  // and the mark
    bool bResult = compiler.BuildQueryTables();
    if (bResult) {
        bResult = compiler.BuildMediaQueryTable();
    }
    const bool bSorted = compiler.BuildTreeTable();  // rebuilt whatever the query tables gave
    if (bResult && bSorted) {
        bResult = compiler.MarkRoadComplete();
    }
    return bResult;
}

}  // namespace

void RegisterCompilerLibraryHooks() {
    KrdLibraryHooks::Get().m_pCompileBook = &CompileLibraryBook;
}
