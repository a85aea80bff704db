// KrdBookCompiler: the book compiler as the library's operations call it: it makes the
// compiled book object of a compile folder, reads its identity from the folder's library entry
// and builds the book's full-text index, media sequence list, media query table and tree table.
//
// The compiler's own work is not part of this program yet: every step answers false and
// leaves the reason, which names the step, in GetFailure. None of them touches a file, so a
// caller that goes on after a failed step finds the book as it was. QueryTablesExist answers
// false (nothing is known to exist) and DeleteQueryTables deletes nothing.
//
// Its folders and callbacks are those of KrdCompiler; the callback word is the caller's value
// that the compiler hands to the book compiler's callback.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/WideString.h"
#include "storage/KrdCompiler.h"

class KrdLibrary;

class KrdBookCompiler : public KrdCompiler {
public:
    KrdBookCompiler() = default;
    ~KrdBookCompiler() override = default;

    void SetCallback(std::int32_t in_lCallback) { m_lCallback = in_lCallback; }
    std::int32_t GetCallback() const { return m_lCallback; }

    // Makes the compiled book object for the program folder and the library.
    bool CreateBook(const wstring& in_ProgramFolder, KrdLibrary* in_pLibrary,
                    std::int32_t in_lBookId, std::int32_t in_lKind, std::int32_t in_lFlags);
    // Reads the book's identity from the compile folder's library entry.
    bool ReadLibraryEntry(std::int32_t in_lWhich);
    bool BuildFullTextIndex();
    // Whether every query type's table exists in the compile folder.
    bool QueryTablesExist();
    void DeleteQueryTables(const wstring& in_Folder);
    bool BuildMediaSequenceList();
    bool BuildMediaQueryTable();
    bool BuildTreeTable();

    // Why the last step failed: "the book compiler cannot <step> yet"; empty before any step.
    const std::string& GetFailure() const { return m_Failure; }

private:
    // Records the failure of a step and answers false.
    bool Refuse(const char* in_pStep);

    std::int32_t m_lCallback = 0;
    std::string m_Failure;
};
