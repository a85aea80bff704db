/*
 * Moves one article's update data between a record table, a separate view-data table and memory,
 * and compares two such objects. ReadRecord takes the record's own fields first, because the
 * update action and the version decide which view-data table ReadViewData opens, and then lets the
 * base class read the article. WriteRecord goes the other way and saves the view data through
 * WriteViewData. Both depend on the owner book for paths, so the owner has to be set beforehand.
 * Verify works on the members already in memory and then on the files that GetViewDataFilePath
 * names.
 */
#include "pages/KrdQLMediaUpdateDO.h"

#include <algorithm>
#include <cstring>

#include "datamodel/KrdDOType.h"
#include "datamodel/KrdIdList.h"
#include "datamodel/KrdLibraryKind.h"
#include "foundation/KruNormalise.h"
#include "foundation/KruText.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruPathText.h"
#include "library/KrdBook.h"
#include "library/KrdOpenTable.h"
#include "pages/KrdItemVersion.h"
#include "pages/KrdPageFields.h"
#include "pages/KrdRecordByte.h"
#include "storage/KrdMediaCodes.h"
#include "storage/KrdTable.h"

namespace {

const char* const kUserNoteField = "USERNOTE";
// The presence of this field also tells tables apart: WriteRecord and WriteViewData take a table
// that has it for an update table, and one without it for an installed tree.
constexpr const char* kActionField = "UPDTACTION";
const char* const kSequenceField = "UPDTSEQ";
const char* const kEmbedListField = "EMBEDLIST";
const char* const kRefListField = "REFLIST";
const char* const kHotSpotField = "HOTSPOT";

// The location code of a medium kept as a file in the book folder.
constexpr std::uint32_t kLocationInBookFile = 2;
// The parent of a top-level article: the book's own item.
constexpr std::uint32_t kTopLevelParent = 1;

// A copy of in_lLength bytes, or none for a length of 0.
std::unique_ptr<std::uint8_t[]> CopyBytes(const std::uint8_t* in_pBytes, std::uint32_t in_lLength) {
    // A null source gives no buffer even when the length is not 0, so a caller that keeps a length
    // beside the buffer has to bring the two back in step.
    if (in_lLength == 0 || in_pBytes == nullptr) {
        return nullptr;
    }
    auto pCopy = std::make_unique<std::uint8_t[]>(in_lLength);
    std::memcpy(pCopy.get(), in_pBytes, in_lLength);
    return pCopy;
}

// The raw bytes of a field of the current record into a new buffer; length 0 and no buffer
// when the field is empty or missing.
void ReadListField(KrdTable& io_Table, const char* in_pField,
                   std::unique_ptr<std::uint8_t[]>& io_pBuffer, std::uint32_t& io_lLength) {
    io_pBuffer.reset();
    io_lLength = 0;
    // The field is looked up before its length is asked for, so a table without it gives the same
    // result as an empty field.
    const std::uint32_t lLength =
        io_Table.HasField(in_pField) ? io_Table.GetFieldLength(in_pField) : 0;
    if (lLength == 0) {
        return;
    }
    auto pBuffer = std::make_unique<std::uint8_t[]>(lLength);
    const std::int32_t lRead = io_Table.GetBytes(in_pField, pBuffer.get(), lLength);
    if (lRead <= 0) {
        return;
    }
    // The length kept is the number of bytes read, not the field's length: a field of 12 bytes
    // that yields 8 leaves a length of 8, which is two ids. The outputs are filled only after a
    // successful read, so a failure leaves both empty.
    io_lLength = static_cast<std::uint32_t>(lRead);
    io_pBuffer = std::move(pBuffer);
}

// On success the table stands on the record found, and the field reads and assignments that follow
// work on that record. Callers must therefore seek before they touch any field.
bool SeekRecord(KrdTable& io_Table, std::uint32_t in_lID) {
    return io_Table.SeekUInt32(in_lID, kIDField, true) == 0;
}

// The version as the suffix of a view-data table name ("%u").
wstring VersionSuffix(std::uint16_t in_wVersion) {
    // Version 0 gives "0" and not an empty text, so a versioned table name always differs from the
    // plain one.
    wstring text;
    FormatULong(text, in_wVersion, false);
    return text;
}

}  // namespace

KrdQLMediaUpdateDO::KrdQLMediaUpdateDO() {
    m_lDOType = KrdDOType::kQLMediaUpdate;
}

KrdQLMediaUpdateDO::KrdQLMediaUpdateDO(const KrdQLMediaDO& in_Media) : KrdQLMediaDO(in_Media) {
    // Set in the body, after the base copy has run, so the type is that of an update object
    // whatever type the article carried.
    m_lDOType = KrdDOType::kQLMediaUpdate;
    m_lChildDSType = KrdDSType::kBookTree;
}

KrdQLMediaUpdateDO::KrdQLMediaUpdateDO(const KrdQLMediaUpdateDO& in_Other)
    : KrdQLMediaDO(in_Other),
      m_UserNote(in_Other.m_UserNote),
      m_ExtraText1(in_Other.m_ExtraText1),
      m_ExtraText2(in_Other.m_ExtraText2),
      m_ExtraText3(in_Other.m_ExtraText3),
      m_lUpdateAction(in_Other.m_lUpdateAction),
      m_lExtraValue(in_Other.m_lExtraValue),
      m_Caption(in_Other.m_Caption),
      m_HotSpot(in_Other.m_HotSpot),
      m_ParagraphNumber(in_Other.m_ParagraphNumber),
      m_lLocation(in_Other.m_lLocation),
      m_Format(in_Other.m_Format),
      m_ViewData(in_Other.m_ViewData),
      m_lLocation2(in_Other.m_lLocation2),
      m_Format2(in_Other.m_Format2),
      m_ViewData2(in_Other.m_ViewData2),
      m_lEmbedListLength(in_Other.m_lEmbedListLength),
      m_lUpdateSequence(in_Other.m_lUpdateSequence),
      m_bPlainViewData(in_Other.m_bPlainViewData),
      m_pEmbedList(CopyBytes(in_Other.m_pEmbedList.get(), in_Other.m_lEmbedListLength)),
      m_lRefListLength(in_Other.m_lRefListLength),
      m_pRefList(CopyBytes(in_Other.m_pRefList.get(), in_Other.m_lRefListLength)) {
    m_lDOType = in_Other.m_lDOType;
    m_lChildDSType = in_Other.m_lChildDSType;
    // GetEmbedList and GetRefList build their spans from pointer and length together, so a length
    // must not remain where CopyBytes gave no buffer.
    if (!m_pEmbedList) {
        m_lEmbedListLength = 0;
    }
    if (!m_pRefList) {
        m_lRefListLength = 0;
    }
}

KrdQLMediaUpdateDO::~KrdQLMediaUpdateDO() = default;

std::unique_ptr<KrdDO> KrdQLMediaUpdateDO::Clone() const {
    // The clone goes through the copy constructor, so it owns its own list buffers and shares none
    // with this object.
    return std::make_unique<KrdQLMediaUpdateDO>(*this);
}

// ---- members

const wstring& KrdQLMediaUpdateDO::GetExtraText(int in_lWhich) const {
    // The number is not checked: 1 and 2 pick their texts and every other value, such as 0 or 7,
    // picks the third. SetExtraText chooses in the same way, so the two stay in agreement.
    return in_lWhich == 1 ? m_ExtraText1 : in_lWhich == 2 ? m_ExtraText2 : m_ExtraText3;
}

void KrdQLMediaUpdateDO::SetExtraText(int in_lWhich, const wstring& in_Text) {
    (in_lWhich == 1 ? m_ExtraText1 : in_lWhich == 2 ? m_ExtraText2 : m_ExtraText3) = in_Text;
}

void KrdQLMediaUpdateDO::SetEmbedList(std::span<const std::uint8_t> in_Bytes) {
    m_lEmbedListLength = static_cast<std::uint32_t>(in_Bytes.size());
    // The new copy is complete before the assignment frees the old buffer, so the span may point
    // into this object's own list.
    m_pEmbedList = CopyBytes(in_Bytes.data(), m_lEmbedListLength);
}

void KrdQLMediaUpdateDO::SetRefList(std::span<const std::uint8_t> in_Bytes) {
    m_lRefListLength = static_cast<std::uint32_t>(in_Bytes.size());
    m_pRefList = CopyBytes(in_Bytes.data(), m_lRefListLength);
}

void KrdQLMediaUpdateDO::SetOwnerPlainViewData(KrdDSFactory* in_pOwner) {
    SetOwner(in_pOwner);
    // No method clears this flag again, and copies take it over. It affects only where
    // WriteViewData writes; ReadViewData does not look at it.
    m_bPlainViewData = true;
}

// ---- reading and writing

bool KrdQLMediaUpdateDO::ReadRecord(KrdTable& io_Table) {
    // A record whose identity cannot be read would take another record's view data.
    std::uint32_t lRecordID = 0;
    // The id is taken first because the view data lies in another table and is found there by this
    // id alone.
    if (!ReadIdentity(io_Table, kIDField, lRecordID)) {
        return false;
    }
    m_UserNote.clear();
    // A failed read leaves the default: no note, no sequence, version 0.
    static_cast<void>(io_Table.GetString(kUserNoteField, m_UserNote));
    // Must be read before ReadViewData runs, which chooses its table by whether the action is 0. A
    // table without the field counts as action 0 and so leads to the book's view data.
    m_lUpdateAction = io_Table.HasField(kActionField)
                          ? static_cast<std::uint32_t>(ReadByteField(io_Table, kActionField))
                          : 0;
    m_lUpdateSequence = 0;
    if (io_Table.HasField(kSequenceField)) {
        static_cast<void>(io_Table.GetUInt32(kSequenceField, m_lUpdateSequence));
    }
    ReadListField(io_Table, kEmbedListField, m_pEmbedList, m_lEmbedListLength);
    ReadListField(io_Table, kRefListField, m_pRefList, m_lRefListLength);
    m_ParagraphNumber = static_cast<std::uint8_t>(ReadByteField(io_Table, kParagraphField));
    // The article's own reading below takes the version too; the view data needs it first.
    std::int16_t sVersion = 0;
    static_cast<void>(io_Table.GetInt16(kVersionField, sVersion));
    ReadViewData(lRecordID, ItemVersion(sVersion));
    return KrdQLMediaDO::ReadRecord(io_Table);
}

void KrdQLMediaUpdateDO::ReadViewData(std::uint32_t in_lRecordID, std::uint16_t in_wVersion) {
    // Everything is reset before the first possible return, so an object used for a second record
    // cannot keep the caption or media of the previous one when no view data is found.
    m_Caption.clear();
    m_HotSpot.clear();
    m_lLocation = 0;
    m_Format = 0;
    m_ViewData.clear();
    m_lLocation2 = 0;
    m_Format2 = 0;
    m_ViewData2.clear();

    KrdBook* pBook = GetOwnerBook();
    if (pBook == nullptr) {
        return;
    }
    const int lTableType = pBook->GetTableType();
    std::unique_ptr<KrdTable> pTable;
    wstring path;
    if (m_lUpdateAction != 0) {
        // The update's own view data: the table of its version, else the plain one.
        if (pBook->GetKindPath(path, KrdLibraryKind::kBookViewdataTable, KrdPathLocation::kDataOnly,
                               true)) {
            // The plain table is tried only when the versioned one cannot be opened. With version
            // 2 the path ending in "2" comes first; if that table opens but lacks the record, the
            // members stay empty and the plain table is not consulted.
            pTable = OpenExistingTable(lTableType, path + VersionSuffix(in_wVersion));
            if (!pTable) {
                pTable = OpenExistingTable(lTableType, path);
            }
        }
    } else if (pBook->GetKindPath(path, KrdLibraryKind::kUpdateViewdataTable,
                                  KrdPathLocation::kDataOnly, false)) {
        pTable = OpenExistingTable(lTableType, path);
        // Here the record itself decides: an update-folder table that opens but does not hold the
        // id is dropped, and the book's own view data is tried instead.
        if (!pTable || !SeekRecord(*pTable, in_lRecordID)) {
            pTable.reset();
            if (pBook->GetKindPath(path, KrdLibraryKind::kViewdataTable,
                                   KrdPathLocation::kDataOrSecondary, false)) {
                pTable = OpenExistingTable(lTableType, path);
            }
        }
    } else {
        // Reached when the book gives no path for the update folder's view data. Only in this
        // branch does the disk-fallback flag count; the branch above allows the secondary location
        // in any case.
        const int lLocation =
            m_bDiskFallback ? KrdPathLocation::kDataOrSecondary : KrdPathLocation::kDataOnly;
        if (pBook->GetKindPath(path, KrdLibraryKind::kViewdataTable, lLocation, false)) {
            pTable = OpenExistingTable(lTableType, path);
        }
    }
    // The one seek that serves every branch. It positions the table for ReadViewDataFields, which
    // reads the current record without checking which one it is.
    if (pTable && SeekRecord(*pTable, in_lRecordID)) {
        ReadViewDataFields(*pTable);
    }
}

void KrdQLMediaUpdateDO::ReadViewDataFields(KrdTable& io_Table) {
    // A failed read leaves the default: no caption, hot spot or view data.
    static_cast<void>(io_Table.GetString(kCaptionField, m_Caption));
    static_cast<void>(io_Table.GetString(kHotSpotField, m_HotSpot));
    // The first and second medium have separate format, location and data fields, while the
    // caption and hot spot are stored once for both.
    m_Format = static_cast<std::uint8_t>(ReadByteField(io_Table, kFormatField));
    m_lLocation = static_cast<std::uint32_t>(ReadByteField(io_Table, kLocationField));
    static_cast<void>(io_Table.GetString(kViewDataField, m_ViewData));
    m_Format2 = static_cast<std::uint8_t>(ReadByteField(io_Table, kFormat2Field));
    m_lLocation2 = static_cast<std::uint32_t>(ReadByteField(io_Table, kLocation2Field));
    static_cast<void>(io_Table.GetString(kViewData2Field, m_ViewData2));
}

bool KrdQLMediaUpdateDO::WriteRecord(KrdTable& io_Table) {
    // A record whose identity cannot be read would write its view data to another record.
    std::uint32_t lRecordID = 0;
    if (!ReadIdentity(io_Table, kIDField, lRecordID)) {
        return false;
    }
    const bool bUpdateTable = io_Table.HasField(kActionField);
    bool bFields = StoreString(io_Table, kUserNoteField, m_UserNote);
    if (bUpdateTable) {
        // The store call stands to the left of && here and below, so it runs even after an earlier
        // field has failed. With bFields first, one failure would skip all the later fields. The
        // action is cut to one byte, so only 0 to 255 read back unchanged.
        bFields = StoreByte(io_Table, kActionField, static_cast<std::uint8_t>(m_lUpdateAction)) &&
                  bFields;
    }
    bFields = StoreUInt32(io_Table, kSequenceField, m_lUpdateSequence) && bFields;
    bFields = FieldStored(
                  io_Table, kEmbedListField,
                  io_Table.AssignBytes(kEmbedListField, m_pEmbedList.get(), m_lEmbedListLength)) &&
              bFields;
    bFields =
        FieldStored(io_Table, kRefListField,
                    io_Table.AssignBytes(kRefListField, m_pRefList.get(), m_lRefListLength)) &&
        bFields;
    bFields = StoreByte(io_Table, kParagraphField, m_ParagraphNumber) && bFields;
    bFields = StoreByte(io_Table, kHtmlLevelField, GetHtmlLevel()) && bFields;
    // Both results are kept in variables before they are combined, so the article is still written
    // when the view data fails. A false answer therefore does not mean that the record was left
    // untouched.
    const bool bViewData = WriteViewData(lRecordID, io_Table);
    const bool bArticle = KrdQLMediaDO::WriteRecord(io_Table);
    if (!bUpdateTable) {
        // Has to follow the base class's write, so that the ordinary article type is the last
        // value stored in an installed tree's record.
        bFields = StoreByte(io_Table, kDOTypeField, StoredDOType(KrdDOType::kQLMedia)) && bFields;
    }
    return bArticle && bViewData && bFields;
}

bool KrdQLMediaUpdateDO::WriteViewData(std::uint32_t in_lRecordID, KrdTable& io_RecordTable) {
    KrdBook* pBook = GetOwnerBook();
    if (pBook == nullptr) {
        return false;
    }
    wstring path;
    // The second path is asked for only when the book has no path for the first. A path that is
    // given but whose table cannot be opened ends in failure below, without trying the other.
    if (!pBook->GetKindPath(path, KrdLibraryKind::kUpdateViewdataTable, KrdPathLocation::kDataOnly,
                            false) &&
        !pBook->GetKindPath(path, KrdLibraryKind::kBookViewdataTable, KrdPathLocation::kDataOnly,
                            true)) {
        return false;
    }
    // The suffix keeps the view data of different versions in different tables: version 3 goes to
    // the path followed by "3". An installed tree, or an object marked for plain view data, uses
    // the path unchanged.
    if (io_RecordTable.HasField(kActionField) && !m_bPlainViewData) {
        path += VersionSuffix(GetVersion());
    }
    std::unique_ptr<KrdTable> pTable = OpenExistingTable(pBook->GetTableType(), path);
    if (!pTable) {
        return false;
    }
    const bool bFound = SeekRecord(*pTable, in_lRecordID);
    // A missing record is started blank and given its id first, because later seeks find it only
    // by that id. The steps depend on each other, so the first failure gives up.
    if (!bFound && (pTable->AppendStart() != 0 || pTable->Blank() != 0 ||
                    pTable->AssignUInt32(kIDField, in_lRecordID) != 0)) {
        return false;
    }
    // Unlike the field stores in WriteRecord, this chain stops at the first failure, and the
    // record is then neither flushed nor appended.
    bool bWritten =
        pTable->AssignString(kCaptionField, m_Caption) == 0 &&
        pTable->AssignString(kHotSpotField, m_HotSpot) == 0 &&
        pTable->AssignByte(kFormatField, m_Format) == 0 &&
        pTable->AssignByte(kLocationField, static_cast<std::uint8_t>(m_lLocation)) == 0 &&
        pTable->AssignString(kViewDataField, m_ViewData) == 0 &&
        pTable->AssignByte(kFormat2Field, m_Format2) == 0 &&
        pTable->AssignByte(kLocation2Field, static_cast<std::uint8_t>(m_lLocation2)) == 0 &&
        pTable->AssignString(kViewData2Field, m_ViewData2) == 0;
    if (bWritten) {
        // A record that was found is changed in place and flushed; one begun by AppendStart enters
        // the table only through Append.
        bWritten = bFound ? pTable->Flush() == 0 : pTable->Append() == 0;
    }
    // Close comes first in the expression so that it also runs after a failed write, and its own
    // failure makes the result false.
    return pTable->Close() == 0 && bWritten;
}

// ---- comparison

bool KrdQLMediaUpdateDO::GetViewDataFilePath(bool in_bFirst, wstring& io_Path) const {
    // Cleared at the start, so every false answer leaves an empty path and not the caller's old
    // text.
    io_Path.clear();
    if ((in_bFirst ? m_lLocation : m_lLocation2) != kLocationInBookFile) {
        return false;
    }
    const wstring& name = in_bFirst ? m_ViewData : m_ViewData2;
    KrdBook* pBook = GetOwnerBook();
    wstring folder;
    // The name is checked before it is joined to the folder, since a joined path would no longer
    // show whether the name leads outside. Whether the file exists is not checked, so true means
    // only that a path could be formed.
    if (pBook == nullptr || !IsNameInsideFolder(name) ||
        !pBook->GetKindPath(folder, KrdLibraryKind::kBookFolder, KrdPathLocation::kDataOnly,
                            true) ||
        folder.empty()) {
        return false;
    }
    // Adds the separator only where it is missing: the folder C:\Books\B1 and the name fig.png
    // give C:\Books\B1\fig.png, and a folder that already ends in a backslash gives the same.
    if (folder.back() != u'\\') {
        folder += u'\\';
    }
    io_Path = folder + name;
    return true;
}

bool KrdQLMediaUpdateDO::Verify(const KrdDO* in_pOther, int* io_pError) const {
    // The base check writes its own code to io_pError, which is why a null pointer is refused
    // before it is called.
    if (io_pError == nullptr || !KrdQLMediaDO::Verify(in_pOther, io_pError)) {
        return false;
    }
    const auto* pOther = dynamic_cast<const KrdQLMediaUpdateDO*>(in_pOther);
    if (pOther == nullptr) {
        *io_pError = kQLMediaUpdateVerifyNotUpdate;
        return false;
    }
    const auto viewDataDiffers = [](std::uint8_t in_Format, const wstring& in_A,
                                    const wstring& in_B) {
        // This object's format alone chooses the comparison. If it is 32 and the other's is 8, the
        // formats pass as equal, but the data is compared exactly, because 32 is not HTML.
        return in_Format == kMediaFormatHtml ? NormalisedTextsDiffer(in_A, in_B) : in_A != in_B;
    };
    const auto formatDiffers = [](std::uint8_t in_Mine, std::uint8_t in_Theirs) {
        // The match is one-sided: 32 here against 8 there is accepted, while 8 here against 32
        // there is a difference. Swapping the two objects can thus change the result.
        return in_Mine != kQLMediaUpdateAnyFormat && in_Mine != in_Theirs;
    };
    int lCode = 0;
    // The cheap comparisons in memory come first, and files are opened only if all of them agree.
    // The update action, the sequence and the two lists are not compared, so objects that differ
    // only there still pass.
    if (m_UserNote != pOther->m_UserNote) {
        lCode = kQLMediaUpdateVerifyUserNote;
    } else if (m_ExtraText1 != pOther->m_ExtraText1) {
        lCode = kQLMediaUpdateVerifyText1;
    } else if (m_ExtraText2 != pOther->m_ExtraText2) {
        lCode = kQLMediaUpdateVerifyText2;
    } else if (m_ExtraText3 != pOther->m_ExtraText3) {
        lCode = kQLMediaUpdateVerifyText3;
    } else if (m_lExtraValue != pOther->m_lExtraValue) {
        lCode = kQLMediaUpdateVerifyValue;
    } else if (m_Caption != pOther->m_Caption) {
        lCode = kQLMediaUpdateVerifyCaption;
    } else if (m_HotSpot != pOther->m_HotSpot) {
        lCode = kQLMediaUpdateVerifyHotSpot;
    } else if (m_ParagraphNumber != pOther->m_ParagraphNumber) {
        lCode = kQLMediaUpdateVerifyParagraph;
    } else if (m_lLocation != pOther->m_lLocation) {
        lCode = kQLMediaUpdateVerifyLocation;
    } else if (formatDiffers(m_Format, pOther->m_Format)) {
        lCode = kQLMediaUpdateVerifyFormat;
    } else if (viewDataDiffers(m_Format, m_ViewData, pOther->m_ViewData)) {
        lCode = kQLMediaUpdateVerifyViewData;
    } else if (m_lLocation2 != pOther->m_lLocation2) {
        lCode = kQLMediaUpdateVerifyLocation2;
    } else if (formatDiffers(m_Format2, pOther->m_Format2)) {
        lCode = kQLMediaUpdateVerifyFormat2;
    } else if (viewDataDiffers(m_Format2, m_ViewData2, pOther->m_ViewData2)) {
        lCode = kQLMediaUpdateVerifyViewData2;
    }
    if (lCode == 0) {
        // The files behind each medium: on one side only, or with different contents.
        struct FileCodes {
            bool m_bFirst;
            int m_lOnlyThis;
            int m_lDiffer;
            int m_lOnlyOther;
        };
        // Pairs each medium with its three codes so that one loop serves both. The first medium is
        // checked first, and its code is the one reported when both differ.
        constexpr FileCodes kMedia[] = {
            {true, kQLMediaUpdateVerifyOnlyThisHasFile, kQLMediaUpdateVerifyFilesDiffer,
             kQLMediaUpdateVerifyOnlyOtherHasFile},
            {false, kQLMediaUpdateVerifyOnlyThisHasFile2, kQLMediaUpdateVerifyFiles2Differ,
             kQLMediaUpdateVerifyOnlyOtherHasFile2},
        };
        for (const FileCodes& media : kMedia) {
            wstring mine;
            wstring theirs;
            // The locations are known to be equal by now. A path on one side only therefore comes
            // from the name, the owner book or its folder, not from a different location code.
            const bool bMine = GetViewDataFilePath(media.m_bFirst, mine);
            const bool bTheirs = pOther->GetViewDataFilePath(media.m_bFirst, theirs);
            if (bMine && !bTheirs) {
                lCode = media.m_lOnlyThis;
            } else if (!bMine && bTheirs) {
                lCode = media.m_lOnlyOther;
            } else if (bMine && !FilesIdentical(mine, theirs)) {
                // Reached with bMine set only when both sides have a path. When neither has one,
                // no branch applies and the medium counts as equal.
                lCode = media.m_lDiffer;
            }
            if (lCode != 0) {
                break;
            }
        }
    }
    if (lCode == 0) {
        return true;
    }
    *io_pError = lCode;
    return false;
}

// ---- references

bool KrdQLMediaUpdateDO::HasNoTopLevelReference() const {
    KrdBook* pBook = GetOwnerBook();
    // An id takes 4 bytes, so a shorter list holds no complete one and there is nothing to look
    // up.
    if (pBook == nullptr || m_lRefListLength < 4) {
        return true;
    }
    std::unique_ptr<KrdTable> pTree = pBook->OpenTreeTable(1);
    if (!pTree) {
        return true;
    }
    KrdIdList list;
    // The list works on this object's own buffer, which must stay in place until the loop ends.
    // The last argument is the size of one entry.
    list.SetBuffer(m_pRefList.get(), static_cast<std::int32_t>(m_lRefListLength),
                   static_cast<std::int32_t>(m_lRefListLength), 4);
    // The value 0 marks the end of the walk, so it cannot serve as the id of a referenced object.
    for (std::uint32_t lID = list.First(); lID != 0; lID = list.Next()) {
        std::uint32_t lParent = 0;
        // An id that is not in the tree, or whose parent cannot be read, is passed over and does
        // not count as top-level. The first id whose parent is 1 settles the answer, and the rest
        // are not looked up.
        if (SeekRecord(*pTree, lID) && pTree->GetUInt32(kParentField, lParent) == 0 &&
            lParent == kTopLevelParent) {
            return false;
        }
    }
    return true;
}
