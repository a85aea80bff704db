/*
 * Walks the media objects of a book's tree and runs up to three checks on each: its child numbers,
 * its text and lists, and its view-data references. Run opens the tables and drives the walk,
 * CheckObject picks the checks by option, and each check turns a problem into a message instead of
 * stopping. SetOptions has to come before Run, because every option starts at 0 and the walk would
 * then only report progress. The checks share the book and the open tables as members, which Run
 * sets up before the first object.
 */
#include "compiler/KrdMediaListPass.h"

#include "compiler/KrdBookCompiler.h"
#include "compiler/KrdListUpdater.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdHierarchicalDS.h"
#include "datamodel/KrdLibraryKind.h"
#include "datamodel/KrdSeqListDS.h"
#include "library/KrdLibrary.h"
#include "library/KrdOpenTable.h"
#include "library/KrdQLBook.h"
#include "pages/KrdQLMediaDO.h"
#include "storage/KrdTable.h"

namespace {

// The same key serves two kinds of table: it holds the object id in the view-data tables and the
// media record id in the media table.
const char* const kMediaPassRecordIDField = "ID";
const char* const kFormatField = "FORMAT";
// The location of a view-data reference that names a record of the media table.
constexpr char kInMediaTable = 1;

// The object a list source made, as a media object (null for any other object).
std::unique_ptr<KrdQLMediaDO> AsMedia(std::unique_ptr<KrdDO> in_pObject) {
    // Ownership moves only after the cast succeeds. For any other type the parameter still owns
    // the object and destroys it on return.
    if (auto* pMedia = dynamic_cast<KrdQLMediaDO*>(in_pObject.get())) {
        in_pObject.release();
        return std::unique_ptr<KrdQLMediaDO>(pMedia);
    }
    return nullptr;
}

}  // namespace

KrdMediaListPass::KrdMediaListPass(KrdBookCompiler* in_pCompiler) : m_pCompiler(in_pCompiler) {}

// Defined here because the header only forward-declares the table and source classes, and
// unique_ptr needs their complete types to delete them.
KrdMediaListPass::~KrdMediaListPass() = default;

void KrdMediaListPass::SetOptions(bool in_bAllLists, bool in_bEmbeddedList, bool in_bChildren,
                                  bool in_bTexts, bool in_bEmbeddedLink, bool in_bArticleLink,
                                  bool in_bViewdata) {
    // Every flag is overwritten, so nothing carries over from an earlier call. With only
    // in_bArticleLink true, for example, m_bArticleLink and m_bTexts become 1 and the rest 0.
    m_bAllLists = in_bAllLists ? 1 : 0;
    m_bEmbeddedList = in_bEmbeddedList ? 1 : 0;
    m_bChildren = in_bChildren ? 1 : 0;
    m_bEmbeddedLink = in_bEmbeddedLink ? 1 : 0;
    m_bArticleLink = in_bArticleLink ? 1 : 0;
    m_bViewdata = in_bViewdata ? 1 : 0;
    // The list updaters work on the object's text.
    m_bTexts =
        (in_bTexts || in_bAllLists || in_bEmbeddedList || in_bEmbeddedLink || in_bArticleLink) ? 1
                                                                                               : 0;
}

bool KrdMediaListPass::ListsEnabled() const {
    return m_bTexts != 0 || m_bAllLists != 0 || m_bEmbeddedList != 0 || m_bEmbeddedLink != 0 ||
           m_bArticleLink != 0;
}

bool KrdMediaListPass::Run(KrdQLBook* in_pBook, std::int32_t in_lTableType) {
    if (m_pCompiler == nullptr || in_pBook == nullptr) {
        return false;
    }
    // OpenTables reads both members, so they must be set before it is called.
    m_lTableType = in_lTableType;
    m_pBook = in_pBook;
    KrdSeqListDS list(KrdDSType::kSequential);
    // If the tree does not open, the list has no table: the count is 0, the loop is skipped, and
    // the run still sends both its start and end messages and answers true.
    if (std::unique_ptr<KrdTable> pTree = m_pBook->OpenTreeTable(0)) {
        list.Attach(std::move(pTree), KrdDOType::kQLMedia);
    }
    list.SetOwner(m_pBook);
    OpenTables();

    m_pCompiler->AskMessage(kStartMessage);
    const std::uint32_t lCount = list.GetTable() != nullptr ? list.GetCount(nullptr, nullptr) : 0;
    const auto lTotal = static_cast<std::int32_t>(lCount);
    bool bResult = true;
    std::int32_t lCounter = 1;
    std::unique_ptr<KrdQLMediaDO> pObject =
        list.GetTable() != nullptr ? AsMedia(list.First()) : nullptr;
    while (pObject) {
        // The answer is dropped on purpose of the return rule: problems in an object never change
        // what Run returns.
        CheckObject(*pObject);
        // Progress is reported after the check, so a stop at object 3 of 10 leaves three objects
        // checked and the fourth untouched.
        if (!m_pCompiler->ReportProgress(lCounter, lTotal, kProgressPhase, 0, 0)) {
            bResult = false;
            break;
        }
        // Next needs the current object to find its successor. The old object is destroyed only by
        // the assignment, after Next has returned.
        pObject = AsMedia(list.Next(pObject.get()));
        ++lCounter;
    }
    pObject.reset();
    // Sent after a cancel too; its answer is ignored, so it cannot change the result.
    m_pCompiler->ReportProgress(lTotal, lTotal, 0, 0, 0);
    if (bResult) {
        m_pCompiler->AskMessage(kEndMessage);
    }
    return bResult;
}

bool KrdMediaListPass::CheckObject(KrdQLMediaDO& io_Object) {
    bool bResult = true;
    if (m_bChildren != 0) {
        bResult = CheckChildren(io_Object);
    }
    if (ListsEnabled()) {
        // The call stands left of && so that it runs even when the child check failed; the other
        // way round it would be skipped.
        bResult = UpdateObjectLists(io_Object) && bResult;
    }
    if (m_bViewdata != 0) {
        bResult = CheckViewdata(io_Object) && bResult;
    }
    return bResult;
}

bool KrdMediaListPass::CheckChildren(KrdQLMediaDO& io_Object) {
    // Opened for the first object checked and then reused. If the tree does not open, the source
    // stays null and the next object tries again.
    if (!m_pChildrenSource && m_pBook != nullptr) {
        if (std::unique_ptr<KrdTable> pTree = m_pBook->OpenTreeTable(0)) {
            m_pChildrenSource = std::make_unique<KrdHierarchicalDS>(KrdDSType::kBookTree);
            m_pChildrenSource->Attach(std::move(pTree), KrdDOType::kQLMedia);
            m_pChildrenSource->SetOwner(m_pBook);
        }
    }
    const std::uint32_t lID = io_Object.GetIDValue();
    std::uint32_t lChildren = io_Object.GetNumChildren();
    bool bAll = true;
    // A damaged count (a blank field reads as 0x20202020) must not walk for hours: no object
    // has more children than the tree has records, so such a count is reported once, at the
    // first number beyond them, and its children are not looked for one by one.
    const std::uint32_t lRecords = m_pChildrenSource ? m_pChildrenSource->GetCount() : 0;
    // Without a source lRecords is 0, so an object declaring any children gets one message for
    // child 1, and an object declaring none passes.
    if (lChildren > lRecords) {
        m_pCompiler->AskTwoNumberMessage(kMissingChildMessage, lID, lRecords + 1);
        bAll = false;
        lChildren = 0;
    }
    for (std::uint32_t lNumber = 1; lNumber <= lChildren; ++lNumber) {
        std::unique_ptr<KrdDO> pChild;
        if (m_pChildrenSource) {
            pChild = m_pChildrenSource->GetChild(io_Object, lNumber);
        }
        // A null child and one of another type both count as missing. If 3 children are declared
        // and only 1 and 3 exist, number 2 is reported and the loop still goes on to 3.
        if (dynamic_cast<KrdMediaDO*>(pChild.get()) == nullptr) {
            m_pCompiler->AskTwoNumberMessage(kMissingChildMessage, lID, lNumber);
            bAll = false;
        }
    }
    return bAll;
}

bool KrdMediaListPass::UpdateObjectLists(KrdQLMediaDO& io_Object) {
    const std::uint32_t lID = io_Object.GetIDValue();
    if (!io_Object.OpenIndexText()) {
        m_pCompiler->AskNumberMessage(kTextNotPreparedMessage, lID);
        return false;
    }
    wstring text;
    if (!io_Object.ReadIndexText(text)) {
        m_pCompiler->AskNumberMessage(kTextNotReadMessage, lID);
        // Once the text was opened, each way out closes it, including this one.
        io_Object.CloseIndexText();
        return false;
    }
    bool bResult = true;
    // Article links run before embedded media, which fixes the order of their messages for an
    // object.
    if (m_bArticleLink != 0 || m_bAllLists != 0) {
        bResult = RunMEUpdater(io_Object, text);
    }
    if (m_bEmbeddedLink != 0 || m_bEmbeddedList != 0 || m_bAllLists != 0) {
        bResult = RunAmiUpdater(io_Object, text) && bResult;
    }
    io_Object.CloseIndexText();
    return bResult;
}

bool KrdMediaListPass::RunMEUpdater(KrdQLMediaDO& io_Object, const wstring& in_Text) {
    KrdMEListUpdater updater(m_pBook, m_pCompiler);
    // The flag is inverted: without the all-lists option, back references are switched off and the
    // entries are still checked.
    updater.SetNoBackReferences(m_bAllLists == 0);
    return updater.AddReferences(in_Text, io_Object.GetIDValue(), false);
}

bool KrdMediaListPass::RunAmiUpdater(KrdQLMediaDO& io_Object, const wstring& in_Text) {
    KrdAmiListUpdater updater(m_pBook, m_pCompiler);
    updater.SetNoBackReferences(m_bAllLists == 0);
    // The all-lists option alone passes false here, so it does not keep the embedded list.
    return updater.AddReferences(in_Text, io_Object.GetIDValue(), m_bEmbeddedList != 0);
}

bool KrdMediaListPass::CheckViewdata(KrdQLMediaDO& io_Object) {
    const std::uint32_t lID = io_Object.GetIDValue();
    KrdTable* pTable = FindViewdataRecord(lID);
    if (pTable == nullptr) {
        m_pCompiler->AskNumberMessage(kNoViewdataMessage, lID);
        return false;
    }
    // Both results are stored first, so the second reference is checked even when the first fails.
    const bool bFirst = CheckViewdataPair(io_Object, *pTable, true);
    const bool bSecond = CheckViewdataPair(io_Object, *pTable, false);
    return bFirst && bSecond;
}

bool KrdMediaListPass::CheckViewdataPair(KrdQLMediaDO& io_Object, KrdTable& io_Table,
                                         bool in_bFirst) {
    const std::uint32_t lID = io_Object.GetIDValue();
    char cLocation = 0;
    if (io_Table.GetChar(in_bFirst ? "LOCATION" : "LOCATION2", cLocation) != 0 ||
        cLocation != kInMediaTable) {
        return true;
    }
    // The first medium's media record is the object's own "MEDIADBID" (its VIEWDATA is written
    // as 0), as the media lookup finds it; the second's is the number in VIEWDATA2.
    std::uint32_t lRecordID = io_Object.GetMediaDBID();
    // For the first reference the short circuit leaves MEDIADBID in place. With MEDIADBID 600 and
    // VIEWDATA2 501, the two calls look up records 600 and 501.
    if (!in_bFirst && io_Table.GetUInt32("VIEWDATA2", lRecordID) != 0) {
        m_pCompiler->AskNumberMessage(kUnreadableReferenceMessage, lID);
        return false;
    }
    // Without a media table no record can be found: the reference is reported as naming none.
    if (!m_pMediaTable ||
        m_pMediaTable->SeekUInt32(lRecordID, kMediaPassRecordIDField, true) != 0) {
        m_pCompiler->AskTwoNumberMessage(kNoMediaRecordMessage, lID, lRecordID);
        return false;
    }
    char cFormat = 0;
    // A format field that cannot be read is reported just like format 0.
    if (m_pMediaTable->GetChar(kFormatField, cFormat) == 0 && cFormat != 0) {
        return true;
    }
    m_pCompiler->AskTwoNumberMessage(kNoFormatMessage, lID, lRecordID);
    return false;
}

KrdTable* KrdMediaListPass::FindViewdataRecord(std::uint32_t in_lID) {
    // The first table with a match wins, so a record present in both is taken from
    // m_pViewdataTable. The seek leaves that table on the record CheckViewdataPair then reads.
    for (KrdTable* pTable : {m_pViewdataTable.get(), m_pSecondViewdataTable.get()}) {
        if (pTable != nullptr && pTable->SeekUInt32(in_lID, kMediaPassRecordIDField, true) == 0) {
            return pTable;
        }
    }
    return nullptr;
}

void KrdMediaListPass::OpenTables() {
    if (m_pBook == nullptr) {
        return;
    }
    wstring path;
    if (!m_pViewdataTable && m_pBook->GetKindPath(path, KrdLibraryKind::kViewdataTable,
                                                  KrdPathLocation::kDataOnly, false)) {
        m_pViewdataTable = OpenExistingTable(m_lTableType, path);
    }
    if (!m_pSecondViewdataTable && m_pBook->GetKindPath(path, KrdLibraryKind::kViewdataTable,
                                                        KrdPathLocation::kSecondaryOnly, false)) {
        m_pSecondViewdataTable = OpenExistingTable(m_lTableType, path);
    }
    // The media table's path comes from the library, asked with an empty book folder, while the
    // view-data paths come from the book. Without a library the table stays null, which
    // CheckViewdataPair handles.
    KrdLibrary* pLibrary = m_pBook->GetLibrary();
    if (!m_pMediaTable && pLibrary != nullptr &&
        pLibrary->GetBookKindPath(path, KrdLibraryKind::kMediaDBTable, wstring(),
                                  KrdPathLocation::kDataOrSecondary, false)) {
        m_pMediaTable = OpenExistingTable(m_lTableType, path);
    }
}
