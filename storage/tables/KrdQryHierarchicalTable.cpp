#include "storage/tables/KrdQryHierarchicalTable.h"

#include <ostream>
#include <unordered_set>

#include "foundation/KruText.h"
#include "foundation/files/KruPathText.h"
#include "storage/KrdTable.h"
#include "storage/KrdTableMakers.h"
#include "storage/tables/KrdDumpColumns.h"
#include "storage/tables/KrdFieldList.h"

namespace {

// The tree fields of a record outside the tree (a line whose level is 256 or more).
constexpr std::uint32_t kOutsideTree = 0xFFFFFFFF;

}  // namespace

void KrdQryHierarchicalTable::DefineTags() {
    if (KrdTable* pTable = GetTable()) {
        // A definition the table cannot take for want of its lock makes the create that
        // follows fail with that cause; the definitions here are valid.
        static_cast<void>(pTable->AddTag("ID", "ID", nullptr, true, false, false));
    }
}

bool KrdQryHierarchicalTable::CreateTable() {
    static const KrdFieldSpec kFields[] = {{"ID", 'C', 4}, {"COUNT", 'C', 4}};
    return CreateTableWithFields(*this, kFields);
}

bool KrdQryHierarchicalTable::DefineSecondaryFields() {
    static const KrdFieldSpec kFields[] = {{"ID", 'C', 4},
                                           {"PARENTID", 'C', 4},
                                           {"CHILDNUM", 'C', 4},
                                           {"NUMCHILD", 'C', 4},
                                           {"NAME", 'M', 10}};
    return CreateListLayout(kFields, &AddTreeTags);
}

bool KrdQryHierarchicalTable::DefineSecondaryTags() {
    return AddListTags(&AddTreeTags);
}

void KrdQryHierarchicalTable::AddTreeTags(KrdTable& io_Table) {
    // A definition the table cannot take for want of its lock makes the create that
    // follows fail with that cause; the definitions here are valid.
    static_cast<void>(io_Table.AddTag("ID", "ID", nullptr, true, false, false));
    static_cast<void>(io_Table.AddTag("TREE", "PARENTID+CHILDNUM", nullptr, true, false, false));
}

bool KrdQryHierarchicalTable::WriteExportHeader(std::ostream& io_Stream) {
    io_Stream << "Id\tCount\n\n";
    return true;
}

bool KrdQryHierarchicalTable::WriteExportRow(std::ostream& io_Stream) {
    KrdTable& table = *GetTable();
    io_Stream << DumpPlainULong(table, "ID") << '\t' << DumpPlainULong(table, "COUNT") << '\n';
    return true;
}

bool KrdQryHierarchicalTable::WriteAltExportHeader(std::ostream& io_Stream) {
    io_Stream << "Id\tParent ID\tChild Num\tNum Children\tName\n\n";
    return true;
}

bool KrdQryHierarchicalTable::WriteAltExportRow(std::ostream& io_Stream) {
    KrdTable& table = *GetTable();
    for (const char* pField : {"ID", "PARENTID", "CHILDNUM", "NUMCHILD"}) {
        io_Stream << DumpPlainULong(table, pField) << '\t';
    }
    io_Stream << DumpText(table, "NAME") << "\t\n";
    return true;
}

bool KrdQryHierarchicalTable::BeginList() {
    m_Parents.assign(kLevelCount, 0);
    m_Counts.assign(kLevelCount, 0);
    m_wCurrentLevel = 0;
    return true;
}

bool KrdQryHierarchicalTable::EndList() {
    if (!m_Parents.empty()) {
        CloseLevelsAbove(0);
    }
    m_Parents.clear();
    m_Parents.shrink_to_fit();
    m_Counts.clear();
    m_Counts.shrink_to_fit();
    m_wCurrentLevel = 0;
    return true;
}

void KrdQryHierarchicalTable::CloseLevelsAbove(std::uint16_t in_wLevel) {
    for (; m_wCurrentLevel > in_wLevel && m_wCurrentLevel != 0; --m_wCurrentLevel) {
        WriteNumberById(m_Parents[m_wCurrentLevel], "NUMCHILD", m_Counts[m_wCurrentLevel]);
    }
}

bool KrdQryHierarchicalTable::ReadListLine(KrdInputFile& io_Reader) {
    KrdTable& table = *GetTable();
    if (m_Parents.empty()) {
        BeginList();
    }
    const std::uint32_t lLine = static_cast<std::uint32_t>(++m_lImportCount);
    wstring token;
    io_Reader.NextToken(token);
    auto wLevel = static_cast<std::uint16_t>(TextToLong(token));
    io_Reader.NextToken(token);
    const std::uint32_t lId = ReadListIdentifier(token);
    if (lId != 0) {
        if (lLine == 1 && (lId != 1 || wLevel != 0)) {
            ReportTwoNumbers(kBadRootMessage, lLine, lId);
        } else if (lLine != 1 && wLevel == 0) {
            ReportTwoNumbers(kSecondRootMessage, lLine, lId);
        }
    }
    const bool bInTree = wLevel < kLevelCount;
    if (bInTree) {
        if (wLevel > m_wCurrentLevel) {
            if (wLevel - m_wCurrentLevel > 1) {
                ReportTwoNumbers(kLevelSkippedMessage, lLine, lId);
                // The levels skipped hold no parent: the line becomes a child of the line
                // before it, and the tree stays whole.
                wLevel = static_cast<std::uint16_t>(m_wCurrentLevel + 1);
            }
            m_Counts[wLevel] = 1;
            m_wCurrentLevel = wLevel;
        } else if (wLevel == m_wCurrentLevel) {
            ++m_Counts[wLevel];
        } else {
            ++m_Counts[wLevel];
            // The children counts are written into records already stored. Seeking them
            // leaves the new record, which is then started again.
            CloseLevelsAbove(wLevel);
            if (table.AppendStart() != 0 || table.Blank() != 0) {
                return false;  // no record to fill; the table keeps the cause
            }
        }
        if (wLevel + 1 < kLevelCount) {
            m_Parents[wLevel + 1] = lId;
        }
    }
    // A refused link leaves the line unread; the table keeps the cause.
    return table.AssignUInt32("ID", lId) == 0 &&
           table.AssignUInt32("PARENTID", bInTree ? m_Parents[wLevel] : kOutsideTree) == 0 &&
           table.AssignUInt32("CHILDNUM", bInTree ? m_Counts[wLevel] : kOutsideTree) == 0 &&
           table.AssignUInt32("NUMCHILD", bInTree ? 0 : kOutsideTree) == 0 &&
           ReadListName(io_Reader, lId);
}

bool KrdQryHierarchicalTable::WriteNumberById(std::uint32_t in_lId, const char* in_pField,
                                              std::uint32_t in_lNumber) {
    KrdTable* pTable = GetTable();
    // A failed seek leaves the table on some other record (or none): nothing is written there.
    return pTable != nullptr && SeekId(*pTable, in_lId) &&
           pTable->AssignUInt32(in_pField, in_lNumber) == 0;
}

bool KrdQryHierarchicalTable::OpenWithTree(const wstring& in_Name) {
    m_pSecondaryTable = KrdTableMakers::CreateTable(GetTableTypeKey());
    if (m_pSecondaryTable) {
        // The path is built apart from the tree folder, so that opening again opens the same
        // tree.
        wstring path = m_TreeFolder;
        AppendBackslash(path);
        path += in_Name;
        if (m_pSecondaryTable->Open(path, 0, 0, 0, 1) != 0) {
            return false;  // hits need the tree; the tree table keeps the cause
        }
    }
    return KrdQryTable::OpenIfClosed(in_Name);
}

bool KrdQryHierarchicalTable::OpenIfClosed(const wstring& in_Name) {
    return OpenWithTree(in_Name);
}

bool KrdQryHierarchicalTable::CloseTree() {
    m_pSecondaryTable.reset();
    return true;
}

std::uint32_t KrdQryHierarchicalTable::HitIdentifier(const wstring& in_Text) {
    KrdTable* pTable = GetTable();
    if (pTable == nullptr || !pTable->IsOpen()) {
        return 0;
    }
    const auto lId = static_cast<std::uint32_t>(ParseDecimal(in_Text));
    if (lId == 0) {
        ReportTwoNumbers(kUnknownHitMessage, 0, 0);
    }
    return lId;
}

bool KrdQryHierarchicalTable::ParentInTree(std::uint32_t in_lId, std::uint32_t& io_lParent) {
    KrdTable* pTree = m_pSecondaryTable.get();
    if (pTree == nullptr || !SeekId(*pTree, in_lId) ||
        pTree->GetUInt32("PARENTID", io_lParent) != 0) {
        ReportTwoNumbers(kUnknownHitMessage, 0, in_lId);
        return false;
    }
    return true;
}

bool KrdQryHierarchicalTable::AddHit(const wstring& in_Text) {
    const std::uint32_t lId = HitIdentifier(in_Text);
    if (lId == 0) {
        return false;
    }
    KrdTable* pTable = GetTable();
    // Walk up from the node until an ancestor already in the results (it gets one hit more)
    // or the root; the nodes passed enter the results, ancestors first.
    std::vector<std::uint32_t> missing;
    std::unordered_set<std::uint32_t> seen;
    for (std::uint32_t lNode = lId;;) {
        if (SeekId(*pTable, lNode)) {
            if (!IncrementCount(*pTable)) {
                return false;
            }
            break;
        }
        std::uint32_t lParent = 0;
        if (!ParentInTree(lNode, lParent)) {
            if (lNode == lId) {
                return false;
            }
            break;
        }
        missing.push_back(lNode);
        seen.insert(lNode);
        if (lParent == 0 || seen.count(lParent) != 0) {
            break;
        }
        lNode = lParent;
    }
    bool bOk = true;
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        bOk = AppendFirstHit(*pTable, *it) && bOk;
    }
    return bOk;
}

bool KrdQryHierarchicalTable::RemoveHit(const wstring& in_Text) {
    const std::uint32_t lId = HitIdentifier(in_Text);
    if (lId == 0) {
        return false;
    }
    KrdTable* pTable = GetTable();
    // Each step either stops or removes a record, so the walk ends even on a cycle.
    bool bFirst = true;
    for (std::uint32_t lNode = lId;; bFirst = false) {
        if (!SeekId(*pTable, lNode)) {
            return !bFirst;
        }
        bool bRemoved = false;
        if (!DecrementCount(*pTable, bRemoved)) {
            return false;
        }
        std::uint32_t lParent = 0;
        if (!bRemoved) {
            return true;
        }
        if (!ParentInTree(lNode, lParent)) {
            return !bFirst;
        }
        if (lParent == 0) {
            return true;
        }
        lNode = lParent;
    }
}
