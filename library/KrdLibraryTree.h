// The shared tree source of a library-wide tree table (the bookcase, the briefcase), and the
// removal of that table's entries by key. The bookcase and the briefcase keep one such source
// each and use these helpers for its life and for dropping a removed book's entries.
//
// A shared source is made on the first hand-out and counts every hand-out in its share count;
// it is deleted when the last one comes back. Its owner is the library, so that every data
// object it builds belongs to the library.
#pragma once

#include <cstdint>

#include "datamodel/KrdDOType.h"
#include "foundation/WideString.h"

class KrdDS;
class KrdHierarchicalDS;
class KrdLibrary;

// One hand-out of the shared tree source over the library's table of kind in_lKind: made when
// io_pShared is null (the path at location 0 with the existence test; a KrdHierarchicalDS of
// DS type in_lDSType that packs after a removal by position, opened shareable with the table
// kind and each record's DOTYPE choosing its object). Null, nothing kept, without a library,
// when the path is refused, or when the table does not open.
KrdHierarchicalDS* HandOutLibraryTree(KrdHierarchicalDS*& io_pShared, KrdLibrary* in_pLibrary,
                                      int in_lKind, int in_lDSType, int in_lTableType);
// Takes back one hand-out of the shared source, deleting it (io_pShared null) after the last.
// False, nothing done, when in_pSource is not the shared source or none is shared.
bool TakeBackLibraryTree(KrdHierarchicalDS*& io_pShared, const KrdDS* in_pSource);
// The factory's own release when it goes: one hand-out back; a source that callers still hold
// is left to them, cut loose from the library. io_pShared is null afterwards.
void LetGoLibraryTree(KrdHierarchicalDS*& io_pShared) noexcept;

// What entries a removal takes: the records whose in_pTag key is in_lValue (32 bits), or the
// pair (in_lValue, in_lSecond) when in_lSecond is given; with m_lDOType other than
// KrdDOType::kPerRecord only the records of that DOTYPE.
struct KrdTreeEntryKey {
    const char* m_pTag = nullptr;
    std::uint32_t m_lValue = 0;
    bool m_bHasSecond = false;
    std::uint32_t m_lSecond = 0;
    KrdDOType m_lDOType{};
};

// Removes every entry of the table at in_Path (opened shareable with the table kind) that the
// key names, each with everything below it, through the tree source over the same table. The
// matches are all found first and then removed, so that no removal moves the search; an entry
// that went with the subtree of an earlier one is not removed twice. True when every removal
// succeeded (and when nothing matched); one failed removal makes it false and the others are
// still made. False also when the table cannot be opened for the search.
bool RemoveLibraryTreeEntries(KrdHierarchicalDS& io_Tree, const wstring& in_Path, int in_lTableType,
                              const KrdTreeEntryKey& in_Key);
