/*
 * Visits a record's children by seeking each parent ID and child number pair under TREE, with the
 * open table and the next number as the walk's state between calls.
 */
#include "pages/TreeChildWalker.h"

#include "library/KrdBook.h"
#include "storage/KrdTable.h"

void TreeChildWalker::Init() {
    m_pTable.reset();
    m_lParentId = 0;
    m_lCount = 0;
    m_lNext = 1;
}

void TreeChildWalker::Start(KrdBook& io_Book, std::uint32_t in_lParentId) {
    Init();
    m_lParentId = in_lParentId;
    m_pTable = io_Book.OpenTreeTable(1);
    if (!m_pTable || m_pTable->SeekUInt32(in_lParentId, "ID", true) != 0 ||
        m_pTable->GetUInt32("NUMCHILD", m_lCount) != 0) {
        m_lCount = kNoCount;
    }
}

KrdTable* TreeChildWalker::Next() {
    // kNoCount is the largest 32-bit value, so m_lNext > m_lCount alone would not end a walk
    // without a count.
    if (!m_pTable || m_lCount == kNoCount || m_lNext > m_lCount) {
        m_pTable.reset();
        return nullptr;
    }
    if (m_pTable->SeekInt32Pair(static_cast<std::int32_t>(m_lParentId),
                                static_cast<std::int32_t>(m_lNext), "TREE", true) != 0) {
        m_pTable.reset();
        return nullptr;
    }
    ++m_lNext;
    return m_pTable.get();
}

void TreeChildWalker::Release() {
    m_pTable.reset();
}
