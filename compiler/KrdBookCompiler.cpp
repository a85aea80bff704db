#include "compiler/KrdBookCompiler.h"

bool KrdBookCompiler::Refuse(const char* in_pStep) {
    m_Failure = std::string("the book compiler cannot ") + in_pStep + " yet";
    return false;
}

bool KrdBookCompiler::CreateBook(const wstring& /*in_ProgramFolder*/, KrdLibrary* /*in_pLibrary*/,
                                 std::int32_t /*in_lBookId*/, std::int32_t /*in_lKind*/,
                                 std::int32_t /*in_lFlags*/) {
    return Refuse("make the compiled book");
}

bool KrdBookCompiler::ReadLibraryEntry(std::int32_t /*in_lWhich*/) {
    return Refuse("read the library entry");
}

bool KrdBookCompiler::BuildFullTextIndex() {
    return Refuse("build the full-text index");
}

bool KrdBookCompiler::QueryTablesExist() {
    return Refuse("check the query tables");
}

void KrdBookCompiler::DeleteQueryTables(const wstring& /*in_Folder*/) {
    Refuse("delete the query tables");
}

bool KrdBookCompiler::BuildMediaSequenceList() {
    return Refuse("build the media sequence list");
}

bool KrdBookCompiler::BuildMediaQueryTable() {
    return Refuse("build the media query table");
}

bool KrdBookCompiler::BuildTreeTable() {
    return Refuse("build the tree table");
}
