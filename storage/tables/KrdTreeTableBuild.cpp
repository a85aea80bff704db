// The build of a book's tree and viewdata tables from its content (KrdTreeTable::Build and the
// operations it calls).
#include <algorithm>

#include "foundation/KruNormalise.h"
#include "foundation/KruText.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruFolderTree.h"
#include "foundation/files/KruPathText.h"
#include "foundation/files/KruWholeFile.h"
#include "storage/KrdDOType.h"
#include "storage/KrdTable.h"
#include "storage/KrdTableMakers.h"
#include "storage/tables/KrdTreeTable.h"

namespace {

// The build's messages.
constexpr std::int32_t kMediaNotWrittenMessage = 2;
constexpr std::int32_t kMediaNotStoredMessage = 3;
constexpr std::int32_t kTableOpenedMessage = 21;
constexpr std::int32_t kLevelSkippedMessage = 23;
constexpr std::int32_t kMediaRecordMissingMessage = 28;
constexpr std::int32_t kMediaAttemptFailedMessage = 132;
constexpr std::int32_t kMediaSourceMissingMessage = 133;

// Progress phase of a tree build.
constexpr std::int32_t kBuildPhase = 6;
// A media folder takes this many files before the next one is started.
constexpr std::uint16_t kFilesPerMediaFolder = 256;
// Attempts at copying or writing one media file.
constexpr int kMediaFileAttempts = 3;

const char* const kNumberOfChildren = "NUMCHILD";

// Upper-case hexadecimal digits of a number, at least in_lWidth of them.
wstring UpperHex(std::uint32_t in_lValue, std::size_t in_lWidth) {
    wstring digits;
    FormatHex32(digits, in_lValue);
    digits = ToUpperText(digits);
    const std::size_t lFirst = digits.find_first_not_of(u'0');
    const std::size_t lKeep =
        std::max(in_lWidth, lFirst == wstring::npos ? std::size_t{1} : digits.size() - lFirst);
    return digits.substr(digits.size() - std::min(lKeep, digits.size()));
}

}  // namespace

void KrdTreeTable::TableWriteFailed(KrdTable& io_Table) {
    m_bError = 1;
    if (!m_LastFailure.IsOk()) {
        return;
    }
    m_LastFailure = io_Table.GetLastStatus();
    if (m_LastFailure.IsOk()) {
        // A value for a field the table's layout lacks is refused without a reason of its own.
        wstring name;
        io_Table.GetTableName(name);
        m_LastFailure = plat::Status::Failure(
            plat::ErrorCode::InvalidName,
            "the " + NarrowText(name) + " table does not take every value of its records");
    }
}

void KrdTreeTable::CheckWrite(KrdTable& io_Table, std::int16_t in_sAnswer) {
    if (in_sAnswer != 0) {
        TableWriteFailed(io_Table);
    }
}

void KrdTreeTable::NoteFailure(plat::Status in_Cause) {
    m_LastFailure = std::move(in_Cause);
}

void KrdTreeTable::ReportItem(std::int32_t in_lNumber, const wstring* in_pText) {
    if (in_pText != nullptr) {
        ReportTwoNumbersAndText(in_lNumber, Counter(), m_Item.m_lId, in_pText);
    } else {
        ReportTwoNumbers(in_lNumber, Counter(), m_Item.m_lId);
    }
}

bool KrdTreeTable::Build(const wstring& in_SourceFolder, const wstring& in_TargetFolder) {
    if (m_pBookContent == nullptr || GetTable() == nullptr) {
        return false;
    }
    // The suffix comes from the update's source and ends up in file and folder names: one
    // that holds a separator or a reserved character could put them anywhere.
    if (m_bUpdate && !m_UpdateSuffix.empty() &&
        !(IsValidFileName(m_UpdateSuffix) && IsNameInsideFolder(u"viewdata" + m_UpdateSuffix))) {
        return false;
    }
    m_LastFailure = {};
    m_pBookContent->Open();
    m_SourceFolder = in_SourceFolder;
    AppendBackslash(m_SourceFolder);
    m_TargetFolder = in_TargetFolder;
    AppendBackslash(m_TargetFolder);
    if (!BeginBuild()) {
        return false;
    }
    m_lImportCount = 1;
    ReportProgress(0, 0, kBuildPhase);
    bool bCancelled = false;
    if (!IsAtEnd()) {
        do {
            if (!ReportProgress(m_lImportCount, 0, 0)) {
                ReportMessage(kImportCancelledMessage);
                bCancelled = true;
                break;
            }
            const int lAction = ReadItem();
            if (lAction == kStopReading) {
                break;
            }
            if (lAction == kAbortBuild) {
                EndBuild();
                return false;
            }
            if (lAction != kSkipItem) {
                if (m_Item.m_wLevel < kOutsideTreeLevel && !m_bUpdate) {
                    UpdateLevels();
                }
                WriteItem();
                ++m_lImportCount;
            }
        } while (!IsAtEnd());
    }
    if (!m_bUpdate && !m_bError) {
        // A refused count is kept as the build's failure (SetNumberOfChildren).
        for (std::uint16_t d = m_wDepth; d >= 1; --d) {
            SetNumberOfChildren(m_Parents[d], kNumberOfChildren, m_ChildCounts[d]);
        }
    }
    EndBuild();
    return !m_bError && !bCancelled;
}

bool KrdTreeTable::ReportCategoryCounts() {
    return false;
}

bool KrdTreeTable::BeginBuild() {
    m_pViewdataTable = OpenViewdataTable();
    if (m_pViewdataTable == nullptr || !m_pViewdataTable->IsOpen()) {
        // Without its viewdata table no item could be written whole.
        m_pViewdataTable.reset();
        return false;
    }
    m_Parents.assign(kOutsideTreeLevel + 1, 0);
    m_ChildCounts.assign(kOutsideTreeLevel + 1, 0);
    m_wDepth = 0;
    m_Item.m_lId = 1;
    m_wMediaFolderNumber = 0;
    m_MediaFolderName.clear();
    m_wFilesInFolder = kFilesPerMediaFolder;
    // The build writes both tables alone, one record after another: as one batch each, its
    // appends take no lock of their own. A table that cannot start one is built without (each
    // append then takes its lock and writes its record at once).
    m_bTreeBatch = GetTable()->BeginBatch();
    m_bViewdataBatch = m_pViewdataTable->BeginBatch();
    m_BuiltRecords.clear();
    m_bBuiltRecordsKnown = GetTable()->GetRecordCount() == 0;
    return true;
}

void KrdTreeTable::EndBuild() {
    ReportProgress(m_lImportCount, m_lImportCount, 0);
    // The batch's records reach the files here: records that cannot be written are lost, and
    // the build fails with the table and the cause.
    if (KrdTable* pTree = GetTable(); pTree != nullptr && m_bTreeBatch && !pTree->EndBatch()) {
        TableWriteFailed(*pTree);
    }
    if (m_pViewdataTable != nullptr && m_bViewdataBatch && !m_pViewdataTable->EndBatch()) {
        TableWriteFailed(*m_pViewdataTable);
    }
    m_bTreeBatch = false;
    m_bViewdataBatch = false;
    m_pViewdataTable.reset();
    m_BuiltRecords = {};
    m_bBuiltRecordsKnown = false;
    m_Parents = {};
    m_ChildCounts = {};
}

void KrdTreeTable::StartRecords() {
    KrdTable* pTree = GetTable();
    if (pTree != nullptr && (pTree->AppendStart() != 0 || pTree->Blank() != 0)) {
        TableWriteFailed(*pTree);
    }
    if (m_pViewdataTable->AppendStart() != 0 || m_pViewdataTable->Blank() != 0) {
        TableWriteFailed(*m_pViewdataTable);
    }
}

void KrdTreeTable::AppendRecords() {
    KrdTable* pTree = GetTable();
    if (pTree != nullptr && pTree->Append() != 0) {
        TableWriteFailed(*pTree);
    }
    if (m_pViewdataTable->Append() != 0) {
        TableWriteFailed(*m_pViewdataTable);
    }
}

bool KrdTreeTable::IsAtEnd() {
    return !m_pBookContent->MoveNext();
}

int KrdTreeTable::ReadItem() {
    ReadUpdatePrefix();
    ReadLevel();
    ReadHtmlLevel();
    ReadId();
    ReadPlacement();
    ReadCategory();
    ReadFirstFormat();
    ReadName();
    ReadCaption();
    ReadFirstText();
    ReadFirstPath();
    ReadFirstLocation();
    ReadFirstIsFile();
    ReadHotspot();
    return kWriteItem;
}

void KrdTreeTable::ReadUpdatePrefix() {}

void KrdTreeTable::ReadLevel() {
    m_Item.m_wLevel = m_pBookContent->GetLevel();
}

void KrdTreeTable::ReadHtmlLevel() {
    m_Item.m_HtmlLevel = m_pBookContent->GetHtmlLevel();
}

void KrdTreeTable::ReadId() {
    m_Item.m_lId = m_pBookContent->GetID();
}

void KrdTreeTable::ReadPlacement() {
    m_Item.m_lPlacement = static_cast<std::uint8_t>(m_pBookContent->GetMOType());
}

void KrdTreeTable::ReadCategory() {
    // The tree keeps the type's low byte.
    m_Item.m_Category =
        MediaTypeFromStored(StoredMediaType(m_pBookContent->GetMediaType()).GetValue());
}

void KrdTreeTable::ReadName() {
    m_Item.m_Name = m_pBookContent->GetName();
}

void KrdTreeTable::ReadCaption() {
    m_Item.m_Caption = m_pBookContent->GetCaption();
}

void KrdTreeTable::ReadHotspot() {}

void KrdTreeTable::ReadFirstFormat() {
    m_Item.m_First.m_Format = m_pBookContent->GetFormat();
}

void KrdTreeTable::ReadFirstText() {
    m_Item.m_First.m_Text = m_pBookContent->GetViewText();
}

void KrdTreeTable::ReadFirstLocation() {
    m_Item.m_First.m_Location = static_cast<MediaLocation>(m_pBookContent->GetLocation());
}

void KrdTreeTable::ReadFirstIsFile() {
    m_Item.m_First.m_bFromFile = m_pBookContent->IsViewInFile();
}

void KrdTreeTable::ReadFirstPath() {
    m_Item.m_First.m_Path = m_pBookContent->GetViewFile();
}

bool KrdTreeTable::UpdateFromSource() {
    return false;
}

bool KrdTreeTable::OpenSecondTable(const wstring& in_Path) {
    m_pMediaTable.reset();
    m_pMediaTable = KrdTableMakers::CreateTable(GetTableTypeKey());
    if (m_pMediaTable == nullptr) {
        return false;
    }
    NotifyMessage(kTableOpenedMessage, &in_Path);
    return m_pMediaTable->Open(in_Path, 0, 0, 0, 1) == 0;
}

std::unique_ptr<KrdTable> KrdTreeTable::OpenViewdataTable() {
    std::unique_ptr<KrdTable> pTable = KrdTableMakers::CreateTable(GetTableTypeKey());
    if (pTable == nullptr) {
        return nullptr;
    }
    wstring path = m_TargetFolder + u"viewdata";
    if (m_bUpdate) {
        path += m_UpdateSuffix;
    }
    NotifyMessage(kTableOpenedMessage, &path);
    if (pTable->Open(path, 0, 0, 0, 1) != 0) {
        TableWriteFailed(*pTable);
        return nullptr;
    }
    return pTable;
}

void KrdTreeTable::UpdateLevels() {
    const std::uint16_t wLevel = m_Item.m_wLevel;
    if (wLevel > m_wDepth) {
        if (wLevel - m_wDepth > 1) {
            ReportItem(kLevelSkippedMessage);
        }
        m_ChildCounts[wLevel] = 1;
        m_wDepth = wLevel;
    } else {
        m_ChildCounts[wLevel] += 1;
        // A refused count is kept as the build's failure (SetNumberOfChildren).
        while (m_wDepth > wLevel) {
            SetNumberOfChildren(m_Parents[m_wDepth], kNumberOfChildren, m_ChildCounts[m_wDepth]);
            --m_wDepth;
        }
    }
    m_Parents[wLevel + 1] = m_Item.m_lId;
}

bool KrdTreeTable::WriteItem() {
    StartRecords();
    if (!WriteTreeRecord() || !WriteViewdataRecord()) {
        return false;
    }
    AppendRecords();
    if (m_bBuiltRecordsKnown) {
        if (const std::int32_t lRecord = GetTable()->GetRecordNumber(); lRecord >= 1) {
            m_BuiltRecords.emplace(m_Item.m_lId, lRecord);  // the first of an ID stays
        }
    }
    return true;
}

void KrdTreeTable::WriteTreeLinks() {
    KrdTable& tree = *GetTable();
    if (m_bUpdate) {
        CheckWrite(tree, tree.AssignUInt32("PARENTID", m_Item.m_lUpdateParentId));
        CheckWrite(tree, tree.AssignUInt32("CHILDNUM", m_Item.m_lUpdateChildNumber));
        CheckWrite(tree, tree.AssignUInt32(kNumberOfChildren, 0));
    } else if (m_Item.m_wLevel >= kOutsideTreeLevel) {
        CheckWrite(tree, tree.AssignUInt32("PARENTID", kNoTreeNumber));
        CheckWrite(tree, tree.AssignUInt32("CHILDNUM", kNoTreeNumber));
        CheckWrite(tree, tree.AssignUInt32(kNumberOfChildren, kNoTreeNumber));
    } else {
        // The final count of children is written when the item's level closes.
        CheckWrite(tree, tree.AssignUInt32("PARENTID", m_Parents[m_wDepth]));
        CheckWrite(tree, tree.AssignUInt32("CHILDNUM", m_ChildCounts[m_wDepth]));
        CheckWrite(tree, tree.AssignUInt32(kNumberOfChildren, 0));
    }
}

bool KrdTreeTable::WriteTreeRecord() {
    KrdTable* pTree = GetTable();
    if (pTree == nullptr) {
        return false;
    }
    KrdTable& tree = *pTree;
    CheckWrite(tree, tree.AssignUInt32("ID", m_Item.m_lId));
    if (m_bUpdate) {
        CheckWrite(tree, tree.AssignUInt32("UPDTSEQ", Counter()));
        CheckWrite(
            tree, tree.AssignByte("UPDTACTION", static_cast<std::uint8_t>(m_Item.m_lUpdateAction)));
    }
    WriteTreeLinks();
    CheckWrite(tree, tree.AssignByte("MOTYPE", static_cast<std::uint8_t>(m_Item.m_lPlacement)));
    CheckWrite(tree, tree.AssignByte("MEDIATYP", StoredMediaType(m_Item.m_Category)));
    CheckWrite(tree, tree.AssignByte("DOTYPE", StoredDOType(m_bUpdate ? KrdDOType::kQLMediaUpdate
                                                                      : KrdDOType::kQLMedia)));
    CheckWrite(tree, tree.AssignByte("PARAGRPHNO", m_Item.m_ParagraphNumber));
    CheckWrite(tree, tree.AssignByte("HTMLLEVEL", m_Item.m_HtmlLevel));
    CheckWrite(tree, tree.AssignByte("LANG", static_cast<std::uint8_t>(m_Item.m_lLanguage)));
    CheckWrite(tree, tree.AssignInt16("VERSION", static_cast<std::int16_t>(m_Item.m_wVersion)));
    CheckWrite(tree, tree.AssignUInt32("MEDIADBID", 0));
    CheckWrite(tree, tree.AssignByte("DUPLICAT", 1));
    CheckWrite(tree, tree.AssignString("NAME", m_Item.m_Name));
    return true;
}

bool KrdTreeTable::WriteViewdataRecord() {
    KrdTable& viewdata = *m_pViewdataTable;
    CheckWrite(viewdata, viewdata.AssignUInt32("ID", m_Item.m_lId));
    CheckWrite(viewdata, viewdata.AssignString("CAPTION", m_Item.m_Caption));
    // A hotspot file that is not there is the source's fault, reported as the item was read.
    if (!m_Item.m_HotspotPath.empty() &&
        viewdata.AssignFromFile("HOTSPOT", m_Item.m_HotspotPath) != 0 &&
        FileExists(m_Item.m_HotspotPath, true)) {
        TableWriteFailed(viewdata);
    }
    WriteMedium(true);
    WriteMedium(false);
    return true;
}

bool KrdTreeTable::WriteMedium(bool in_bFirst) {
    const KrdTreeMedium& medium = in_bFirst ? m_Item.m_First : m_Item.m_Second;
    const char* const pViewdata = in_bFirst ? "VIEWDATA" : "VIEWDATA2";
    const char* const pFormat = in_bFirst ? "FORMAT" : "FORMAT2";
    KrdTable& viewdata = *m_pViewdataTable;
    CheckWrite(viewdata,
               viewdata.AssignByte(KrdByteField::Computed(in_bFirst ? "LOCATION" : "LOCATION2"),
                                   medium.m_Location));
    switch (medium.m_Location) {
        case kMediaLocationUndefined:
            return false;
        case kMediaLocationMediaDB:
            if (in_bFirst) {
                CheckWrite(viewdata, viewdata.AssignUInt32(pViewdata, 0));
                CheckWrite(*GetTable(), GetTable()->AssignUInt32("MEDIADBID", medium.m_lNumber));
            } else {
                CheckWrite(viewdata, viewdata.AssignUInt32(pViewdata, medium.m_lNumber));
            }
            if (m_pMediaTable != nullptr && m_pMediaTable->IsOpen()) {
                // The seek below starts from the first key itself: where the table stood
                // before does not matter.
                static_cast<void>(m_pMediaTable->Top(nullptr));
                wstring format;
                if (m_pMediaTable->SeekUInt32(medium.m_lNumber, "ID", true) != 0) {
                    ReportTwoNumbers(kMediaRecordMissingMessage, Counter(), medium.m_lNumber);
                } else if (m_pMediaTable->GetString("FORMAT", format) == 0) {
                    // A format that cannot be read stays the blank record's: undefined.
                    CheckWrite(viewdata, viewdata.AssignByte(KrdByteField::Computed(pFormat),
                                                             MediaFormatFromName(format)));
                }
            }
            break;
        case kMediaLocationFile: {
            NextMediaFolder();
            const wstring name = medium.m_bFromFile
                                     ? CopyMediaFile(medium.m_Path, medium.m_Format)
                                     : WriteMediaTextFile(medium.m_Text, medium.m_Format);
            CheckWrite(viewdata, viewdata.AssignString(pViewdata, name));
            CheckWrite(viewdata,
                       viewdata.AssignByte(KrdByteField::Computed(pFormat), medium.m_Format));
            break;
        }
        case kMediaLocationTable:
            if (medium.m_bFromFile) {
                if (viewdata.AssignFromFile(pViewdata, medium.m_Path) != 0) {
                    const wstring what = u"media";
                    ReportItem(kMediaNotStoredMessage, &what);
                }
            } else {
                CheckWrite(viewdata, viewdata.AssignString(pViewdata, medium.m_Text));
            }
            CheckWrite(viewdata,
                       viewdata.AssignByte(KrdByteField::Computed(pFormat), medium.m_Format));
            break;
        case kMediaLocationInternet: {
            wstring number;
            FormatULong(number, medium.m_lNumber, false);
            CheckWrite(viewdata, viewdata.AssignString(pViewdata, number));
            CheckWrite(viewdata,
                       viewdata.AssignByte(KrdByteField::Computed(pFormat), medium.m_Format));
            break;
        }
        default:
            break;
    }
    return true;
}

void KrdTreeTable::NextMediaFolder() {
    if (m_wFilesInFolder < kFilesPerMediaFolder) {
        return;
    }
    ++m_wMediaFolderNumber;
    m_MediaFolderName = u"data" + UpperHex(m_wMediaFolderNumber, 4);
    if (m_bUpdate) {
        m_MediaFolderName += u"-U" + m_UpdateSuffix;
    }
    // A folder that cannot be made shows in the failures of the files written into it.
    CreateFolder(m_TargetFolder + m_MediaFolderName);
    m_MediaFolderName += u"\\";
    m_wFilesInFolder = 0;
}

// The media file's name relative to the target folder: folder + ID in eight upper-case
// hexadecimal digits + "." + the format's extension (none when the format has none).
static wstring MediaFileName(const wstring& in_Folder, std::uint32_t in_lId,
                             MediaFormat in_Format) {
    wstring name = in_Folder + UpperHex(in_lId, 8);
    const wstring extension = KrdTreeTable::DefaultMediaExtension(in_Format);
    if (!extension.empty()) {
        name += u"." + extension;
    }
    return name;
}

wstring KrdTreeTable::CopyMediaFile(const wstring& in_Source, MediaFormat in_Format) {
    const wstring name = MediaFileName(m_MediaFolderName, m_Item.m_lId, in_Format);
    const wstring path = m_TargetFolder + name;
    if (!FileExists(in_Source, true)) {
        ReportItem(kMediaSourceMissingMessage, &in_Source);
    } else {
        bool bCopied = false;
        for (int i = 0; i < kMediaFileAttempts && !bCopied; ++i) {
            bCopied = CopyFileTo(in_Source, path, true);
            if (!bCopied) {
                ReportItem(kMediaAttemptFailedMessage, &in_Source);
            }
        }
        if (!bCopied) {
            ReportItem(kMediaNotWrittenMessage, &in_Source);
        }
    }
    ++m_wFilesInFolder;
    return name;
}

wstring KrdTreeTable::WriteMediaTextFile(const wstring& in_Text, MediaFormat in_Format) {
    const wstring name = MediaFileName(m_MediaFolderName, m_Item.m_lId, in_Format);
    const wstring path = m_TargetFolder + name;
    bool bWritten = false;
    for (int i = 0; i < kMediaFileAttempts && !bWritten; ++i) {
        bWritten = WriteTextToFile(path, in_Text);
        if (!bWritten) {
            ReportItem(kMediaAttemptFailedMessage, &path);
        }
    }
    if (!bWritten) {
        ReportItem(kMediaNotWrittenMessage, &path);
    }
    ++m_wFilesInFolder;
    return name;
}

void KrdTreeTable::NormaliseMarkerValues(wstring& io_Text) {
    ReplaceAll(io_Text, u"<p>", u"<P>", false);
    std::size_t lHeadEnd = io_Text.find(u"<!>");
    if (lHeadEnd == wstring::npos) {
        return;
    }
    // Markup and references out, folded to ASCII, trimmed, lower case.
    constexpr std::uint16_t kValueOptions = 0x01 | 0x02 | 0x04 | 0x08 | 0x20 | 0x40 | 0x80;
    std::size_t lPosition = 0;
    for (;;) {
        const std::size_t lMarker = io_Text.find(u"<!", lPosition);
        if (lMarker == wstring::npos || lMarker >= lHeadEnd) {
            return;
        }
        // A marker whose "=" or ">" lies past the head is no marker: the article's body is
        // never changed.
        const std::size_t lEquals = io_Text.find(u'=', lMarker + 2);
        if (lEquals == wstring::npos || lEquals >= lHeadEnd) {
            return;
        }
        if (ToLowerText(wstring_view(io_Text).substr(lMarker + 2, lEquals - lMarker - 2)) ==
            u"embedded") {
            lPosition = lEquals + 1;
            continue;
        }
        const std::size_t lClose = io_Text.find(u'>', lEquals + 1);
        if (lClose == wstring::npos || lClose >= lHeadEnd) {
            return;
        }
        const std::size_t lOldLength = lClose - lEquals - 1;
        wstring value = io_Text.substr(lEquals + 1, lOldLength);
        NormaliseText(value, kValueOptions);
        while (ReplaceAll(value, u" ;", u";", false) + ReplaceAll(value, u"; ", u";", false) > 0) {
        }
        io_Text.replace(lEquals + 1, lOldLength, value);
        lHeadEnd = lHeadEnd - lOldLength + value.size();
        lPosition = lEquals + 1 + value.size() + 1;
    }
}
