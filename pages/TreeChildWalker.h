// TreeChildWalker: visits the children of one record of a book's tree table in CHILDNUM
// order, 1 to the parent's NUMCHILD, leaving the table positioned on each child in turn so
// that the caller reads the child's fields from it.
//
// The walk rests on the tree's invariant that a record with NUMCHILD n has children with
// CHILDNUM 1 to n. A damaged table that breaks it ends the walk early: a parent that cannot
// be found has no count and yields no child, and a child that cannot be found ends the walk.
// The walker owns the table while a walk is under way; Next closes it at the end, Release
// after an early end, and the destructor in any case.
#pragma once

#include <cstdint>
#include <memory>

#include "storage/KrdTable.h"

class KrdBook;

class TreeChildWalker {
public:
    // NUMCHILD's stand-in for "no count": the walk yields nothing.
    static constexpr std::uint32_t kNoCount = 0xFFFFFFFF;

    TreeChildWalker() = default;
    TreeChildWalker(const TreeChildWalker&) = delete;
    TreeChildWalker& operator=(const TreeChildWalker&) = delete;

    // Back to the start values: no table, parent 0, count 0, next child 1.
    void Init();
    // Opens the book's tree table, finds the parent's record by its ID and reads its
    // NUMCHILD. A table that does not open, or a parent that is not found, gives no count.
    void Start(KrdBook& io_Book, std::uint32_t in_lParentId);
    // The table positioned on the next child, or null (the table closed) once the children
    // are done or one of them is missing.
    KrdTable* Next();
    // Closes a table still open after an early end of the walk.
    void Release();

private:
    std::unique_ptr<KrdTable> m_pTable;
    std::uint32_t m_lParentId = 0;
    std::uint32_t m_lCount = 0;
    std::uint32_t m_lNext = 1;
};
