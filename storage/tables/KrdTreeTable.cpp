#include "storage/tables/KrdTreeTable.h"

#include <iterator>
#include <ostream>
#include <vector>

#include "foundation/KruText.h"
#include "storage/KrdTable.h"
#include "storage/tables/KrdDumpColumns.h"
#include "storage/tables/KrdFieldList.h"
#include "storage/tables/KrdTreeRecordSource.h"

namespace {

const char* const kLiveFilter = ".NOT. DELETED()";
const char* const kFirstCopyFilter = "DUPLICAT = '0'";
constexpr const char* kUpdateSequenceField = "UPDTSEQ";

constexpr KrdFieldSpec kFields[] = {
    {"ID", 'C', 4},        {"NAMESORT", 'C', 80}, {"NAME", 'M', 10},      {"PARENTID", 'C', 4},
    {"CHILDNUM", 'C', 4},  {"NUMCHILD", 'C', 4},  {"MOTYPE", 'C', 1},     {"MEDIATYP", 'C', 1},
    {"DOTYPE", 'C', 1},    {"USERNOTE", 'M', 10}, {"PARAGRPHNO", 'C', 1}, {"HTMLLEVEL", 'C', 1},
    {"LANG", 'C', 1},      {"VERSION", 'C', 2},   {"EMBEDLIST", 'M', 10}, {"REFLIST", 'M', 10},
    {"MEDIADBID", 'C', 4}, {"DUPLICAT", 'C', 1},
};

constexpr KrdFieldSpec kUpdateFields[] = {
    {kUpdateSequenceField, 'C', 4},
    {"UPDTACTION", 'C', 1},
};

}  // namespace

KrdTreeTable::KrdTreeTable() = default;

KrdTreeTable::~KrdTreeTable() = default;

bool KrdTreeTable::CreateTable() {
    if (GetTable() == nullptr) {
        return false;
    }
    NotifyMessage(kCreatingTreeMessage);
    NotifyMessage(kOpeningTableMessage, &GetBasePath());
    std::vector<KrdFieldSpec> fields(std::begin(kFields), std::end(kFields));
    if (m_bUpdate) {
        fields.insert(fields.end(), std::begin(kUpdateFields), std::end(kUpdateFields));
    }
    // The tags defined while creating leave out "MEDIADBID".
    m_bCreating = true;
    const bool bCreated = CreateTableWithFields(*this, fields);
    m_bCreating = false;
    return bCreated;
}

void KrdTreeTable::DefineTags() {
    KrdTable* pTable = GetTable();
    if (pTable == nullptr) {
        return;
    }
    // A definition the table cannot take for want of its lock makes the create that
    // follows fail with that cause; the definitions here are valid.
    static_cast<void>(pTable->AddTag("ID", "ID", kLiveFilter, true, false, false));
    static_cast<void>(
        pTable->AddTag("TREE", "PARENTID + CHILDNUM", kLiveFilter, false, false, false));
    static_cast<void>(pTable->AddTag("NAME", "NAMESORT", nullptr, false, false, true));
    // A new table is created without this tag; the first re-index adds it.
    if (!m_bCreating) {
        static_cast<void>(pTable->AddTag("MEDIADBID", "MEDIADBID", nullptr, false, false, false));
    }
    static_cast<void>(pTable->AddTag("UMDBID", "MEDIADBID", kFirstCopyFilter, false, false, false));
    static_cast<void>(
        pTable->AddTag("MEDIA", "MEDIATYP + NAMESORT", kFirstCopyFilter, false, false, false));
    if (m_bUpdate) {
        static_cast<void>(pTable->AddTag(kUpdateSequenceField, kUpdateSequenceField, nullptr, false,
                                         false, false));
    }
}

bool KrdTreeTable::WriteExportHeader(std::ostream& io_Stream) {
    KrdTable* pTable = GetTable();
    io_Stream << "ID       \tParent   \tChildNum \t";
    if (pTable != nullptr && pTable->HasField(kUpdateSequenceField)) {
        io_Stream << "UpdateSeq\tUpdateAct\t";
    }
    io_Stream << "Num Child\tMO\tMedia\tMediaDBID\tDU\tLan\tVrsn\tName\n";
    return true;
}

bool KrdTreeTable::WriteExportRow(std::ostream& io_Stream) {
    KrdTable* pTable = GetTable();
    if (pTable == nullptr) {
        return true;
    }
    KrdTable& table = *pTable;
    io_Stream << DumpULong(table, "ID") << '\t' << DumpULong(table, "PARENTID") << '\t'
              << DumpULong(table, "CHILDNUM") << '\t';
    // The update columns follow the table's layout, so that a dump of an update's table shows
    // them whoever opened it.
    if (table.HasField(kUpdateSequenceField)) {
        io_Stream << DumpULong(table, kUpdateSequenceField) << '\t'
                  << DumpHexByte(table, "UPDTACTION") << '\t';
    }
    wstring placement;
    MediaPlacementText(DumpByteValue(table, "MOTYPE"), placement);
    wstring category;
    MediaCategoryText(MediaTypeFromStored(DumpByteValue(table, "MEDIATYP")), category);
    wstring language;
    LanguageText(DumpByteValue(table, "LANG"), language);
    io_Stream << DumpULong(table, "NUMCHILD") << '\t' << NarrowText(placement) << '\t'
              << NarrowText(category) << '\t' << DumpULong(table, "MEDIADBID") << '\t'
              << DumpHexByte(table, "DUPLICAT") << '\t' << NarrowText(language) << '\t'
              << DumpUnsigned5(table, "VERSION") << '\t' << DumpText(table, "NAME") << '\n';
    return true;
}

bool KrdTreeTable::SetNumberOfChildren(std::uint32_t in_lId, const char* in_pField,
                                       std::uint32_t in_lValue) {
    KrdTable* pTable = GetTable();
    if (pTable != nullptr && FindRecordOfId(in_lId) &&
        pTable->AssignUInt32(in_pField, in_lValue) != 0) {
        TableWriteFailed(*pTable);
        return false;
    }
    return true;
}

bool KrdTreeTable::FindRecordOfId(std::uint32_t in_lId) {
    KrdTable* pTable = GetTable();
    if (pTable == nullptr) {
        return false;
    }
    if (!m_bBuiltRecordsKnown) {
        return pTable->SeekUInt32(in_lId, "ID", true) == 0;
    }
    const auto found = m_BuiltRecords.find(in_lId);
    return found != m_BuiltRecords.end() && pTable->GoTo(found->second) == 0;
}

bool KrdTreeTable::AppendFromDataObject(KrdRecordObject* in_pObject,
                                        std::uint32_t in_lChildNumber) {
    // Only a node of a tree (a hierarchical data object) has a place in the tree table.
    auto* pNode = dynamic_cast<KrdTreeRecordSource*>(in_pObject);
    KrdTable* pTable = GetTable();
    if (pNode == nullptr || pTable == nullptr) {
        return false;
    }
    std::uint32_t lID = 0;
    std::uint32_t lParentID = 0;
    if (!pNode->GetTreeRecordID(lID) || !pNode->GetTreeParentID(lParentID)) {
        return false;
    }
    const bool bEmbedded = pNode->IsEmbeddedMedium();
    if (pTable->AppendStart() != 0 || pTable->Blank() != 0) {
        return false;
    }
    // The object writes its own fields first: a hierarchical object writes its own links too,
    // and the links of the record are the ones worked out here.
    // A refused field leaves the record unappended; the table keeps the cause.
    return in_pObject->WriteRecord(*pTable) && pTable->AssignUInt32("ID", lID) == 0 &&
           pTable->AssignUInt32("PARENTID", bEmbedded ? kOutsideTree : lParentID) == 0 &&
           pTable->AssignUInt32("CHILDNUM", bEmbedded ? kOutsideTree : in_lChildNumber) == 0 &&
           pTable->AssignUInt32("NUMCHILD", bEmbedded ? kOutsideTree : 0) == 0 &&
           pTable->Append() == 0;
}
