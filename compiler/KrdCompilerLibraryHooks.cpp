#include "compiler/KrdCompilerLibraryHooks.h"

#include "compiler/KrdBookCompiler.h"
#include "datamodel/KrdLibraryKind.h"
#include "foundation/files/KruFileUtils.h"
#include "library/KrdLibrary.h"
#include "library/KrdLibraryHooks.h"

namespace {

// KrdBookOperator::CompileBook: the book of the folder is compiled again in its library's
// data folder, its full-text index built when it has none, and its query tables and tree
// table rebuilt when the query tables are missing.
bool CompileLibraryBook(KrdLibrary* in_pLibrary, const wstring& in_BookFolder,
                        std::int32_t in_lCompilerCallback) {
    KrdBookCompiler compiler;
    compiler.SetCallback(in_lCompilerCallback);
    wstring folder;
    in_pLibrary->GetBookKindPath(folder, KrdLibraryKind::kBookFolder, in_BookFolder,
                                 KrdPathLocation::kDataOnly, true);
    compiler.SetFolders(wstring(), folder, folder, 1);
    wstring program;
    in_pLibrary->GetKindPath(program, KrdLibraryKind::kProgramFolder,
                             KrdPathLocation::kDataOrSecondary, true);
    if (!compiler.CreateBook(program, in_pLibrary, -1, 1, 0) || !compiler.ReadLibraryEntry(0)) {
        return false;
    }
    wstring fullText;
    in_pLibrary->GetBookKindPath(fullText, KrdLibraryKind::kQueryTypeTable, in_BookFolder,
                                 KrdPathLocation::kDataOnly, true);
    if (!FolderExists(fullText, false) && !compiler.BuildFullTextIndex()) {
        return false;
    }
    if (compiler.QueryTablesExist()) {
        return true;
    }
    compiler.DeleteQueryTables(folder);
    const bool bBuilt = compiler.BuildMediaSequenceList() && compiler.BuildMediaQueryTable();
    compiler.BuildTreeTable();  // rebuilt whatever the media steps gave
    return bBuilt;
}

}  // namespace

void RegisterCompilerLibraryHooks() {
    KrdLibraryHooks::Get().m_pCompileBook = &CompileLibraryBook;
}
