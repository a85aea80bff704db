// The book adder's sizes table (QXBsizes): the expected size and the purchase record of each
// book archive of the Books folder, by the archive's name.
#include "datamodel/KrdLibraryKind.h"
#include "foundation/KruText.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruPathText.h"
#include "library/KrdBookAdder.h"
#include "library/KrdLibrary.h"
#include "storage/KrdTable.h"

namespace {

// The archive's name as the table keeps it: without folder and extension.
wstring ArchiveName(const wstring& in_Path) {
    // Cuts the folder before looking for the dot, so a dot in a folder's name is not taken for the
    // extension. Only the last dot counts: u"D:\\v1.0\\Lex.2.qxb" gives u"Lex.2.qxb" and then
    // u"Lex.2".
    const std::size_t lSlash = in_Path.rfind(u'\\');
    wstring name = lSlash == wstring::npos ? in_Path : in_Path.substr(lSlash + 1);
    const std::size_t lDot = name.rfind(u'.');
    if (lDot != wstring::npos) {
        name.resize(lDot);
    }
    return name;
}

}  // namespace

bool KrdBookAdder::GetSourceSize(std::uint32_t& io_lSize, const wstring* in_pPath) {
    io_lSize = 0;
    if (in_pPath == nullptr && m_sSource.empty()) {
        return false;
    }
    io_lSize = GetFileSizeOf(in_pPath != nullptr ? *in_pPath : m_sSource);
    return true;
}

// Leaves the table standing on the record of m_sSource's archive. The callers read or delete at
// that position, so nothing may move the table between this call and theirs.
bool KrdBookAdder::SeekSizesRecord() {
    if (m_sSource.empty() || m_pSizesTable == nullptr) {
        return false;
    }
    wstring key = ArchiveName(m_sSource);
    // The tag keys the upper-cased name padded to the field's width.
    key = ToUpperText(key);
    return m_pSizesTable->PadToFieldWidth("NAME", key) &&
           m_pSizesTable->Seek(key, "NAME", true) == 0;
}

// The zero is written first, so a missing record gives 0 and false. The field is read only after a
// successful seek; otherwise it would come from whatever record was current.
bool KrdBookAdder::GetRecordedSize(std::uint32_t& io_lSize) {
    io_lSize = 0;
    return SeekSizesRecord() && m_pSizesTable->GetUInt32("SIZEVAL", io_lSize) == 0;
}

bool KrdBookAdder::GetRecordedRightsId(std::uint32_t& io_lRightsId) {
    io_lRightsId = 0;
    return SeekSizesRecord() && m_pSizesTable->GetUInt32("RIGHTSID", io_lRightsId) == 0;
}

// Walks the table from the top and takes the first record with the id; io_Path stays empty when
// none matches. The walk moves the current record, so a position from SeekSizesRecord is lost.
void KrdBookAdder::GetArchiveForRightsId(wstring& io_Path, std::uint32_t in_lRightsId) {
    io_Path.clear();
    if (m_pSizesTable == nullptr || m_pSizesTable->Top(nullptr) != 0) {
        return;
    }
    for (bool bMoved = true; bMoved && !m_pSizesTable->IsEof();
         bMoved = m_pSizesTable->Skip(nullptr, 1) == 0) {
        std::uint32_t lRightsId = 0;
        if (m_pSizesTable->GetUInt32("RIGHTSID", lRightsId) != 0 || lRightsId != in_lRightsId) {
            continue;
        }
        wstring name;
        wstring books;
        if (m_pSizesTable->GetString("NAME", name) != 0 ||
            !m_pLibrary->GetBookKindPath(books, KrdLibraryKind::kBookFolder, wstring(),
                                         KrdPathLocation::kDataOnly, true)) {
            return;
        }
        AppendBackslash(books);
        io_Path = books + name + u".qxb";
        return;
    }
}

// Updates the record of the name, or appends one. in_Name must come without folder and extension,
// because it is not cut here: u"Lex.qxb" would be keyed LEX.QXB, while SeekSizesRecord looks for
// LEX.
bool KrdBookAdder::WriteSizesRecord(const wstring& in_Name, std::uint32_t in_lSize,
                                    std::uint32_t in_lRightsId) {
    if (in_Name.empty() || m_pSizesTable == nullptr) {
        return false;
    }
    KrdTable& table = *m_pSizesTable;
    wstring key = ToUpperText(in_Name);
    const bool bFound = table.PadToFieldWidth("NAME", key) && table.Seek(key, "NAME", true) == 0;
    if (!bFound && (table.AppendStart() != 0 || table.Blank() != 0 ||
                    table.AssignString("NAME", in_Name) != 0)) {
        return false;
    }
    if (table.AssignUInt32("SIZEVAL", in_lSize) != 0 ||
        table.AssignUInt32("RIGHTSID", in_lRightsId) != 0) {
        return false;
    }
    return bFound ? table.Flush() == 0 : table.Append() == 0;
}

// Having no record to delete counts as success, and so does having no source or no table.
bool KrdBookAdder::DeleteSizesRecord() {
    if (!SeekSizesRecord()) {
        return true;
    }
    return m_pSizesTable->DeleteRecord(-1) == 0 && m_pSizesTable->Pack() == 0;
}
