// The book compiler's pass over a compiled book's media objects (KrdMediaListPass).
#include "compiler/KrdBookCompiler.h"
#include "compiler/KrdMediaListPass.h"

// Runs one pass with the caller's switches; unreadable texts or missing view-data records are
// reported as messages and still give true.
bool KrdBookCompiler::UpdateLists(bool in_bAllLists, bool in_bEmbeddedList, bool in_bChildren,
                                  bool in_bTexts, bool in_bEmbeddedLink, bool in_bArticleLink,
                                  bool in_bViewdata) {
    KrdMediaListPass pass(this);
    pass.SetOptions(in_bAllLists, in_bEmbeddedList, in_bChildren, in_bTexts, in_bEmbeddedLink,
                    in_bArticleLink, in_bViewdata);
    // The pass gets a bare pointer, null while no book is open; m_pBook keeps ownership.
    return pass.Run(m_pBook.get(), kTableType);
}
