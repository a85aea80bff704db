/*
 * Keeps anchor records and answers which QL name belongs to an anchor, alone or together with its
 * file. CreateTable makes the three text fields, AddAnchor appends records, and the two Find
 * methods seek through one tag each. They rely on keys being padded to full field width: a bare
 * key would also match longer names that begin with it.
 */
#include "storage/tables/KrdTranslateAnchorsTable.h"

#include <ostream>

#include "storage/KrdTable.h"
#include "storage/tables/KrdDumpColumns.h"
#include "storage/tables/KrdFieldList.h"

namespace {

// DefineTags spells AnchorName and FileName out again inside its tag expressions, so a rename here
// must be repeated there.
const char* const kAnchorField = "AnchorName";
const char* const kFileField = "FileName";
const char* const kQlNameField = "QlName";
constexpr std::uint16_t kTextWidth = 80;

}  // namespace

bool KrdTranslateAnchorsTable::CreateTable() {
    static const KrdFieldSpec kFields[] = {
        {kAnchorField, 'C', kTextWidth},
        {kFileField, 'C', kTextWidth},
        {kQlNameField, 'C', kTextWidth},
    };
    return CreateTableWithFields(*this, kFields);
}

void KrdTranslateAnchorsTable::DefineTags() {
    if (KrdTable* pTable = GetTable()) {
        // A definition the table cannot take for want of its lock makes the create that
        // follows fail with that cause; the definitions here are valid.
        static_cast<void>(pTable->AddTag("Anchor", "AnchorName", nullptr, false, false, false));
        // Both fields have a fixed width of 80, so the file name begins at the 81st character of
        // the joined key and the two parts cannot run into each other.
        static_cast<void>(
            pTable->AddTag("AnchorFile", "AnchorName + FileName", nullptr, false, false, false));
    }
}

bool KrdTranslateAnchorsTable::WriteExportHeader(std::ostream& io_Stream) {
    io_Stream << "Anchor\tFileName\tQL Name\t\n\n";
    return true;
}

bool KrdTranslateAnchorsTable::WriteExportRow(std::ostream& io_Stream) {
    if (KrdTable* pTable = GetTable()) {
        io_Stream << DumpText(*pTable, kAnchorField) << '\t' << DumpText(*pTable, kFileField)
                  << '\t' << DumpText(*pTable, kQlNameField) << '\n';
    }
    return true;
}

bool KrdTranslateAnchorsTable::AddAnchor(const wstring& in_AnchorName, const wstring& in_FileName,
                                         const wstring& in_QlName) {
    KrdTable* pTable = GetTable();
    if (in_AnchorName.empty() || pTable == nullptr) {
        return false;
    }
    // The chain stops at the first nonzero code, so Append is reached only when all three texts
    // have been assigned.
    return pTable->AppendStart() == 0 && pTable->Blank() == 0 &&
           pTable->AssignString(kAnchorField, in_AnchorName) == 0 &&
           pTable->AssignString(kFileField, in_FileName) == 0 &&
           pTable->AssignString(kQlNameField, in_QlName) == 0 && pTable->Append() == 0;
}

bool KrdTranslateAnchorsTable::FindByAnchor(const wstring& in_AnchorName, wstring& io_QlName) {
    // Cleared first so that each failing path leaves it empty. It must not be the same string as
    // in_AnchorName, which is read only after this.
    io_QlName.clear();
    KrdTable* pTable = GetTable();
    if (pTable == nullptr) {
        return false;
    }
    // Padded to the whole field, the key matches equal names only; a name longer than the
    // field was stored cut and is not found.
    wstring anchor = in_AnchorName;
    if (!pTable->PadToFieldWidth(kAnchorField, anchor) ||
        pTable->SeekString(anchor, "Anchor", true) != 0) {
        return false;
    }
    return pTable->GetString(kQlNameField, io_QlName) == 0;
}

bool KrdTranslateAnchorsTable::FindByAnchorAndFile(const wstring& in_AnchorName,
                                                   const wstring& in_FileName, wstring& io_QlName) {
    io_QlName.clear();
    KrdTable* pTable = GetTable();
    if (pTable == nullptr) {
        return false;
    }
    wstring anchor = in_AnchorName;
    wstring file = in_FileName;
    // Both parts are padded: "ch3" becomes "ch3" and 77 blanks, which differs from the stored
    // "ch3.htm" at the fourth character.
    if (!pTable->PadToFieldWidth(kAnchorField, anchor) ||
        !pTable->PadToFieldWidth(kFileField, file) ||
        pTable->SeekStringPair(anchor, file, "AnchorFile", true) != 0) {
        return false;
    }
    return pTable->GetString(kQlNameField, io_QlName) == 0;
}
