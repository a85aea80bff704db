// KrdBookUpdater: the tree pass of a packet. The packet's tree records (in UPDTSEQ order) say
// for each item whether it is new (1), removed (2) or changed (3); removals go first, then the
// new items directly under the root article as one block, then every other record. Every
// added, changed and removed item is taken into or out of the query tables at once; its
// document in the full-text collection is updated once the packet stands (FlushIndexLists).
#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "compiler/KrdBookUpdater.h"
#include "datamodel/KrdDOID.h"
#include "datamodel/KrdHierarchicalDS.h"
#include "datamodel/KrdIdList.h"
#include "datamodel/KrdLibraryKind.h"
#include "foundation/KruException.h"
#include "foundation/files/KruPathText.h"
#include "library/KrdOpenTable.h"
#include "library/KrdQLBook.h"
#include "pages/KrdItemVersion.h"
#include "pages/KrdQLMediaUpdateDO.h"
#include "search/IndexBookItems.h"
#include "search/KrdQryHandler.h"
#include "storage/KrdTable.h"
#include "storage/tables/KrdTreeTable.h"

namespace {

// Serves twice: as the tree-field value of embedded items, which have no place in the tree, and as
// the result of FindChildPosition when no place can be found.
constexpr std::uint32_t kNotInTree = 0xFFFFFFFF;
constexpr std::uint32_t kRootID = 1;
// Placement of an item of another item's page (the embedded and second-medium placements are
// the indexer's, search/IndexBookItems.h).
constexpr std::uint8_t kAmiPlacement = 3;
// Update actions.
constexpr std::uint32_t kNewItem = 1;
constexpr std::uint32_t kRemovedItem = 2;
constexpr std::uint32_t kChangedItem = 3;
// Progress phases of the tree passes.
constexpr std::int32_t kPassStart = 6;
constexpr std::int32_t kPassStep = 0;
// Index update modes.
constexpr std::int32_t kIndexAdd = 1;
constexpr std::int32_t kIndexRemove = 2;
constexpr std::int32_t kIndexChange = 3;
// The location of view data in a file of the book folder.
constexpr std::uint8_t kInBookFile = 2;

// Splits the new items between two passes: InsertTopLevelItems places those that pass this test,
// and ApplyTreeRecords adds the others. Both sides must use the same test, or an item would be
// placed twice or not at all.
bool IsTopLevel(const KrdBookUpdater::UpdateRecord& in_Record) {
    return in_Record.m_lParentID == kRootID && in_Record.m_Placement != kAmiPlacement &&
           in_Record.m_Placement != kEmbeddedPlacement;
}

// The record owns its item through m_pItem, so a copy needs an item of its own. The originals must
// stay whole because ApplyTreeRecords walks the complete list after the copies are used up.
KrdBookUpdater::UpdateRecord CopyRecord(const KrdBookUpdater::UpdateRecord& in_Record) {
    KrdBookUpdater::UpdateRecord copy;
    copy.m_pItem = std::make_unique<KrdQLMediaUpdateDO>(*in_Record.m_pItem);
    copy.m_lID = in_Record.m_lID;
    copy.m_lParentID = in_Record.m_lParentID;
    copy.m_lPredecessor = in_Record.m_lPredecessor;
    copy.m_lAction = in_Record.m_lAction;
    copy.m_wVersion = in_Record.m_wVersion;
    copy.m_Placement = in_Record.m_Placement;
    return copy;
}

std::int32_t Now() {
    return static_cast<std::int32_t>(std::time(nullptr));
}

// The byte is returned unsigned. A field that can't be read gives 0, which is none of the update
// actions, so a record with an unreadable action is neither added, removed nor changed.
std::uint8_t ReadByte(KrdTable& io_Table, const char* in_pField) {
    char c = 0;
    return io_Table.GetChar(in_pField, c) == 0 ? static_cast<std::uint8_t>(c) : 0;
}

}  // namespace

// The tree is opened on first use and kept in m_pTreeSource, which owns it. The returned pointer,
// and the table inside it, are valid only until ReindexBookTree resets the source. Null means
// there is no book or its tree table did not open.
KrdHierarchicalDS* KrdBookUpdater::OpenBookTree() {
    if (!m_pTreeSource && m_pBook != nullptr) {
        std::unique_ptr<KrdTable> pTree = m_pBook->OpenTreeTable(0);
        if (!pTree) {
            return nullptr;
        }
        m_pTreeSource = std::make_unique<KrdHierarchicalDS>(5);
        m_pTreeSource->Attach(std::move(pTree), KrdDOType::kPerRecord);
        m_pTreeSource->SetOwner(m_pBook);
        m_pTreeSource->SetBookID(m_pBook->GetBookID());
        m_pTreeSource->SetPackAfterRemoval(false);
    }
    return m_pTreeSource.get();
}

// Reads the item afresh from the book's tree at each call, and the caller owns the result. Null
// stands for id 0, a tree that does not open, an id that is not found and an object that is no
// media item.
std::unique_ptr<KrdQLMediaDO> KrdBookUpdater::FindInstalled(std::uint32_t in_lID) {
    KrdHierarchicalDS* pTree = OpenBookTree();
    if (pTree == nullptr || in_lID == 0) {
        return nullptr;
    }
    std::unique_ptr<KrdDO> pObject = pTree->GetDOByID(KrdLocalMOID(in_lID));
    if (auto* pMedia = dynamic_cast<KrdQLMediaDO*>(pObject.get())) {
        // Ownership moves only after the cast has succeeded; otherwise pObject still holds the
        // object and destroys it on return.
        pObject.release();
        return std::unique_ptr<KrdQLMediaDO>(pMedia);
    }
    return nullptr;
}

// Success leaves the tree table on the item's record; InsertTopLevelItems relies on this to write
// to the field it has just read. Id 0 fails, so a predecessor of 0 is never taken for an installed
// item.
bool KrdBookUpdater::ReadTreeField(std::uint32_t in_lID, const char* in_pField,
                                   std::uint32_t& io_lValue) {
    KrdHierarchicalDS* pTree = OpenBookTree();
    KrdTable* pTable = pTree != nullptr ? pTree->GetTable() : nullptr;
    return pTable != nullptr && in_lID != 0 && pTable->SeekUInt32(in_lID, "ID", true) == 0 &&
           pTable->GetUInt32(in_pField, io_lValue) == 0;
}

// Does nothing when there is no compiler or no query table is open, so callers need not check.
void KrdBookUpdater::IndexInQueryTables(KrdQLMediaDO& io_Item, std::int32_t in_lMode) {
    if (m_pCompiler != nullptr && !m_QueryTables.empty()) {
        m_pCompiler->AddMediaToQueryTables(m_QueryTypes, m_QueryTables, io_Item, in_lMode);
    }
}

// Appends the files of the book folder that the item's view data names, at most two. The state of
// the tree at the time of the call decides the answer: ReplaceItem calls it before the update for
// the files to delete and after it for the files to keep.
void KrdBookUpdater::CollectViewDataFiles(KrdQLMediaDO& io_Item, std::vector<wstring>& io_Paths) {
    // Only the user's copy of the book's files: the lookup asks for no disk.
    const bool bMayLoad = io_Item.IsMayLoad();
    // Switched off for the lookup alone; the item's own setting comes back right after it.
    io_Item.SetMayLoad(false);
    int lWhere = 0;
    KrdTable* pTable = io_Item.FindViewDataRecord(io_Item.GetIDValue(), &lWhere);
    io_Item.SetMayLoad(bMayLoad);
    if (pTable != nullptr && lWhere == 1) {
        wstring folder;
        io_Item.GetMediaFolderPath(folder, false, 1);
        for (const auto& [pLocation, pName] :
             {std::pair<const char*, const char*>{"LOCATION", "VIEWDATA"},
              {"LOCATION2", "VIEWDATA2"}}) {
            wstring name;
            // A table without one of the location fields simply gives no name for that pair.
            if (pTable->HasField(pLocation) && ReadByte(*pTable, pLocation) == kInBookFile &&
                pTable->GetString(pName, name) == 0) {
                // Trailing blanks are no part of the name: "a.dat  " becomes "a.dat". Left in,
                // they would make the path differ from the one in the other list and
                // WriteHeldEffects would not recognise a kept file.
                while (!name.empty() && name.back() == u' ') {
                    name.pop_back();
                }
                // Names come from packets: one that leads out of the book folder names none.
                if (!folder.empty() && IsNameInsideFolder(name)) {
                    io_Paths.push_back(folder + name);
                }
            }
        }
    }
    // pTable came from the lookup above, so it must not be used past this point.
    io_Item.CloseCachedTables();
}

// Reads the packet's tree in UPDTSEQ order, which the later passes depend on. An empty table is a
// success without records. One unreadable record fails the whole read, and the records before it
// stay in io_Records, so the caller must drop them.
bool KrdBookUpdater::ReadUpdateRecords(const wstring& in_sUpdateTree,
                                       std::vector<UpdateRecord>& io_Records) {
    std::unique_ptr<KrdTable> pTable =
        OpenExistingTable(KrdBookCompiler::kTableType, in_sUpdateTree);
    if (!pTable || !pTable->HasField("UPDTSEQ")) {
        return false;
    }
    for (bool bMore = pTable->Top("UPDTSEQ") == 0 && !pTable->IsEof(); bMore;
         bMore = pTable->Skip("UPDTSEQ", 1) == 0 && !pTable->IsEof()) {
        UpdateRecord record;
        record.m_pItem = std::make_unique<KrdQLMediaUpdateDO>();
        record.m_pItem->SetOwner(m_pBook);
        std::int16_t sVersion = 0;
        if (!record.m_pItem->ReadRecord(*pTable) || pTable->GetUInt32("ID", record.m_lID) != 0 ||
            pTable->GetUInt32("PARENTID", record.m_lParentID) != 0 ||
            pTable->GetUInt32("CHILDNUM", record.m_lPredecessor) != 0 ||
            pTable->GetInt16("VERSION", sVersion) != 0) {
            return false;
        }
        record.m_lAction = ReadByte(*pTable, "UPDTACTION");
        record.m_Placement = ReadByte(*pTable, "MOTYPE");
        record.m_wVersion = ItemVersion(sVersion);
        io_Records.push_back(std::move(record));
    }
    return true;
}

bool KrdBookUpdater::MergeTree(const wstring& in_sUpdateTree, const wstring& /*in_sBookTree*/) {
    // RemoveItem, RegisterAddedItem and ReplaceItem use the three lists without a null check, so
    // the lists must exist before any pass runs. A list that is already there keeps its ids.
    for (std::unique_ptr<KrdIdList>* pList : {&m_pRemovedIds, &m_pChangedIds, &m_pAddedIds}) {
        if (!*pList) {
            *pList = MakeIdList();
        }
    }
    std::vector<UpdateRecord> records;
    // Each step needs the one before: CollectTopLevelChanges fills the lists that the removal and
    // the block insert use up, and the first failure stops the chain.
    return ReadUpdateRecords(in_sUpdateTree, records) && CollectTopLevelChanges(records) &&
           RemoveDeletedItems() && InsertTopLevelItems() && ApplyTreeRecords(records);
}

// Deletions are collected from any depth of the tree, while new items are taken only when they are
// top-level. Changed items and deeper new ones are left for ApplyTreeRecords.
bool KrdBookUpdater::CollectTopLevelChanges(const std::vector<UpdateRecord>& in_Records) {
    m_NewTopLevelItems.clear();
    m_DeletedItems.clear();
    const auto lCount = static_cast<std::int32_t>(in_Records.size());
    const std::int32_t lTime = Now();
    NotifyStep(1, lCount, kPassStart, lTime);
    std::int32_t i = 0;
    for (const UpdateRecord& record : in_Records) {
        if (!NotifyStep(++i, lCount, kPassStep, lTime)) {
            return false;
        }
        if (record.m_lAction == kNewItem && IsTopLevel(record)) {
            m_NewTopLevelItems.push_back(CopyRecord(record));
        } else if (record.m_lAction == kRemovedItem) {
            m_DeletedItems.push_back(CopyRecord(record));
        }
    }
    return true;
}

bool KrdBookUpdater::RemoveDeletedItems() {
    if (OpenBookTree() == nullptr) {
        return false;
    }
    bool bDone = true;
    // Without a root article nothing is removed, and that does not count as a failure.
    if (!m_DeletedItems.empty() && FindInstalled(kRootID)) {
        const auto lCount = static_cast<std::int32_t>(m_DeletedItems.size());
        const std::int32_t lTime = Now();
        NotifyStep(0, lCount, kPassStart, lTime);
        std::int32_t k = 0;
        for (const UpdateRecord& item : m_DeletedItems) {
            if (!NotifyStep(++k, lCount, kPassStep, lTime) || !RemoveItem(item.m_lID)) {
                bDone = false;
                break;
            }
        }
    }
    // Must be read before the list is cleared, as it decides whether the tree is re-indexed. After
    // a failed or cancelled removal the re-index is left out.
    const bool bRemoved = !m_DeletedItems.empty();
    m_DeletedItems.clear();
    // The tree's tags are rebuilt once the removals stand (each tag under the collation its
    // index file records).
    return bDone && (!bRemoved || ReindexBookTree());
}

bool KrdBookUpdater::ReindexBookTree() {
    const wstring tree = BookKindPath(KrdLibraryKind::kMediaTable);
    if (tree.empty() || m_pBook == nullptr) {
        return false;
    }
    // The tree source's table would hold the files the re-index replaces: it lets go of them
    // and opens the tree again on its next use.
    if (m_pTreeSource) {
        // After this, pointers to the tree source or its table are dead; callers must go through
        // OpenBookTree again.
        m_pTreeSource.reset();
        NotifyBookFolder();
    }
    try {
        KrdTreeTable schema;
        schema.Attach(tree, m_pBook->GetTableType(), m_pCompiler);
        return schema.Reindex(false);
    } catch (const KruException& error) {
        // The tree does not open: the packet fails and its tables come back.
        return m_pCompiler != nullptr ? m_pCompiler->TableStepFailed(tree, error) : false;
    }
}

// Removes an item with everything below it, deepest items first. An item that went with its parent
// may have a removal record of its own; it is then no longer found, and that counts as done.
bool KrdBookUpdater::RemoveItem(std::uint32_t in_lID) {
    std::unique_ptr<KrdQLMediaDO> pInstalled = FindInstalled(in_lID);
    if (!pInstalled) {
        return true;  // nothing to remove
    }
    std::uint32_t lChildren = 0;
    ReadTreeField(in_lID, "NUMCHILD", lChildren);
    // Embedded items carry 0xFFFFFFFF as their child count, which must not be taken for a number
    // of children to loop over.
    if (pInstalled->GetPlacement() != kEmbeddedPlacement && lChildren != kNotInTree) {
        for (std::uint32_t i = 0; i < lChildren; ++i) {
            // Children go from last to first: with three of them the calls ask for 3, 2 and 1.
            // Each removal therefore leaves the numbers of the children still to come unchanged.
            std::unique_ptr<KrdDO> pChild = m_pTreeSource->GetChild(*pInstalled, lChildren - i);
            const KrdDOID* pID = pChild ? pChild->GetID(nullptr, false) : nullptr;
            if (pID == nullptr || !RemoveItem(pID->GetValue())) {
                return false;
            }
        }
    }
    // The query tables and the view-data lookup work from the installed item, so both come before
    // DeleteSubtree takes it out.
    IndexInQueryTables(*pInstalled, kIndexRemove);
    m_pRemovedIds->Add(in_lID);
    // An id stands in one list only: a removed item must not also be indexed as added or changed.
    m_pAddedIds->Remove(in_lID);
    m_pChangedIds->Remove(in_lID);
    // The paths are only noted here. The files must outlive a packet that fails and is put back.
    CollectViewDataFiles(*pInstalled, m_HeldFileDeletions);
    if (!m_pTreeSource->DeleteSubtree(in_lID)) {
        return false;
    }
    // The packet's view data may hold a record for this item as well; it goes too. Finding none is
    // no failure.
    if (m_pUpdateViewData && m_pUpdateViewData->SeekUInt32(in_lID, "ID", true) == 0 &&
        m_pUpdateViewData->DeleteRecord(-1) != 0) {
        return false;
    }
    m_HeldBinderRemovals.push_back(in_lID);
    return true;
}

// Gives the child number of the item, or of the nearest installed item before it in its chain of
// pending predecessors. If 40 is installed as child 3, 51 follows 40 and 52 follows 51, then a
// call for 52 walks 52, 51, 40 and returns 3.
std::uint32_t KrdBookUpdater::FindChildPosition(std::uint32_t in_lID) {
    // A chain of pending items ends at an installed item or at none; each step follows an
    // item of the list, so a walk of more steps than the list holds has come back on itself.
    std::uint32_t lID = in_lID;
    // The bound allows one lookup more than there are pending items: a chain of two pending items
    // needs a third lookup for the installed item it ends at.
    for (std::size_t lSteps = 0; lSteps <= m_NewTopLevelItems.size(); ++lSteps) {
        std::uint32_t lPosition = 0;
        if (ReadTreeField(lID, "CHILDNUM", lPosition)) {
            return lPosition;
        }
        const UpdateRecord* pMatch = nullptr;
        for (const UpdateRecord& item : m_NewTopLevelItems) {
            if (item.m_lID == lID) {
                pMatch = &item;
                break;
            }
        }
        if (pMatch == nullptr) {
            // The chain ends at nothing known, as with predecessor 0. The caller adds 1, so the
            // item becomes the first child.
            return 0;
        }
        lID = pMatch->m_lPredecessor;
    }
    m_Status = plat::Status::Failure(
        plat::ErrorCode::Corrupt,
        "the new top-level items of the packet after item " + std::to_string(in_lID) +
            " name each other as predecessors in a cycle: no place can be found for them");
    return kNotInTree;
}

// Places the new top-level items in packet order, taking each off the list before it goes in. The
// list is empty on every return after the root lookup, whether the pass succeeded or not. A book
// without a root article takes none of them and still succeeds.
bool KrdBookUpdater::InsertTopLevelItems() {
    if (OpenBookTree() == nullptr) {
        return false;
    }
    std::unique_ptr<KrdQLMediaDO> pRoot = FindInstalled(kRootID);
    if (m_NewTopLevelItems.empty() || !pRoot) {
        m_NewTopLevelItems.clear();
        return true;
    }
    // Items whose predecessors name each other in a cycle have no place; the walk finds the
    // cycle only while every item of it is still pending, so all are checked before any goes in.
    for (const UpdateRecord& item : m_NewTopLevelItems) {
        // The status is tested too because an installed embedded item has 0xFFFFFFFF as its stored
        // child number; only a real cycle sets m_Status.
        if (FindChildPosition(item.m_lID) == kNotInTree && !m_Status.IsOk()) {
            m_NewTopLevelItems.clear();
            return false;
        }
    }
    const auto lCount = static_cast<std::int32_t>(m_NewTopLevelItems.size());
    const std::int32_t lTime = Now();
    NotifyStep(0, lCount, kPassStart, lTime);
    // Handed by address to each InsertChildBatch call, so it must live across the whole loop and
    // start at 0.
    int lRunning = 0;
    for (std::int32_t k = 1; !m_NewTopLevelItems.empty(); ++k) {
        UpdateRecord item = std::move(m_NewTopLevelItems.front());
        m_NewTopLevelItems.erase(m_NewTopLevelItems.begin());
        // The items still to place, this one included.
        const int lLeft = static_cast<int>(m_NewTopLevelItems.size()) + 1;
        // lLeft counts down with the list: for three items the calls get 3, 2 and 1.
        if (!NotifyStep(k, lCount, kPassStep, lTime) ||
            !InsertTopLevelItem(*pRoot, item, lLeft, lRunning)) {
            m_NewTopLevelItems.clear();
            return false;
        }
    }
    std::uint32_t lChildren = 0;
    KrdTable* pTable = m_pTreeSource->GetTable();
    // The read leaves the table on the root's record, which the assignment then changes, so no
    // other seek may come between them. The count rises once for the whole block: 12 children and
    // 3 new items give 15. lCount was taken before the loop emptied the list.
    return ReadTreeField(kRootID, "NUMCHILD", lChildren) &&
           pTable->AssignUInt32("NUMCHILD", lChildren + static_cast<std::uint32_t>(lCount)) == 0 &&
           pTable->Flush() == 0;
}

bool KrdBookUpdater::InsertTopLevelItem(KrdDO& io_Root, UpdateRecord& io_Item, int in_lCount,
                                        int& io_lRunning) {
    const std::uint32_t lPosition = FindChildPosition(io_Item.m_lPredecessor);
    if (lPosition == kNotInTree) {
        return false;
    }
    // The insert holds the table's lock: the article goes in as it is, and the update's own
    // fields (the view data among them, in another table) follow once it is in.
    KrdQLMediaDO article(*io_Item.m_pItem);
    // The item goes right behind its predecessor: child number 3 gives position 4, and no
    // predecessor gives 0 + 1, the first place.
    return m_pTreeSource->InsertChildBatch(io_Root, article, lPosition + 1, in_lCount,
                                           &io_lRunning) &&
           WriteUpdateFields(io_Item) && RegisterAddedItem(io_Item.m_lID);
}

// Needs the item to be in the tree already, so it runs after the insert.
bool KrdBookUpdater::WriteUpdateFields(UpdateRecord& io_Record) {
    return m_pTreeSource->UpdateDO(*io_Record.m_pItem) && m_pTreeSource->GetTable()->Flush() == 0;
}

// Handles the records that the earlier passes left: new items below the top level, embedded ones
// and changes. A new item needs its parent installed when its turn comes, so parents must precede
// their children in the packet.
bool KrdBookUpdater::ApplyTreeRecords(std::vector<UpdateRecord>& io_Records) {
    if (OpenBookTree() == nullptr) {
        return false;
    }
    const auto lCount = static_cast<std::int32_t>(io_Records.size());
    const std::int32_t lTime = Now();
    NotifyStep(1, lCount, kPassStart, lTime);
    std::int32_t i = 0;
    for (UpdateRecord& record : io_Records) {
        if (!NotifyStep(++i, lCount, kPassStep, lTime)) {
            return false;
        }
        // Looked up afresh for each record, since earlier records of this loop may have installed
        // the item.
        std::unique_ptr<KrdQLMediaDO> pInstalled = FindInstalled(record.m_lID);
        if (pInstalled && pInstalled->GetVersion() >= record.m_wVersion) {
            continue;  // the book holds this version or a later one
        }
        // Records that fit neither case count as done: removals, a change to an item the book
        // lacks, and a new item that is already there.
        bool bDone = true;
        if (record.m_lAction == kNewItem && !pInstalled && !IsTopLevel(record)) {
            bDone = AddItem(record);
        } else if (record.m_lAction == kChangedItem && pInstalled) {
            bDone = ReplaceItem(record);
        }
        if (!bDone) {
            // Only a failure that has no status yet is explained here, so that a more exact one is
            // not overwritten.
            if (m_Status.IsOk() && record.m_lAction == kNewItem &&
                !FindInstalled(record.m_lParentID)) {
                m_Status = MissingParentStatus(record, io_Records);
            }
            return false;
        }
    }
    return true;
}

// Changes nothing; it only finds out which message fits, by following the parents upwards. If 70
// has parent 60, 60 is new in the packet with parent 50, and 50 is installed, the chain is sound
// and the message says that 70 comes before 60.
plat::Status KrdBookUpdater::MissingParentStatus(const UpdateRecord& in_Record,
                                                 const std::vector<UpdateRecord>& in_Records) {
    const std::string item = "the new item " + std::to_string(in_Record.m_lID);
    std::uint32_t lParent = in_Record.m_lParentID;
    // Each step follows an item of the packet, so a walk of more steps than it holds has come
    // back on itself.
    for (std::size_t lSteps = 0; lSteps <= in_Records.size(); ++lSteps) {
        if (lParent == in_Record.m_lID || lSteps == in_Records.size()) {
            return plat::Status::Failure(plat::ErrorCode::Corrupt,
                                         "the parents of " + item +
                                             " in the packet name each other in a cycle: none "
                                             "of them has a place");
        }
        if (FindInstalled(lParent)) {
            break;
        }
        // Only new items count: a change or removal record of the parent would not bring it into
        // the book.
        const auto found =
            std::find_if(in_Records.begin(), in_Records.end(), [lParent](const UpdateRecord& in_R) {
                return in_R.m_lID == lParent && in_R.m_lAction == kNewItem;
            });
        if (found == in_Records.end()) {
            return plat::Status::Failure(plat::ErrorCode::Corrupt,
                                         item + " has the parent " + std::to_string(lParent) +
                                             ", which neither the book nor the packet holds");
        }
        lParent = found->m_lParentID;
    }
    return plat::Status::Failure(plat::ErrorCode::Corrupt,
                                 item + " comes before its parent " +
                                     std::to_string(in_Record.m_lParentID) +
                                     " in the packet: it has no place yet");
}

// bInserted starts as true for the embedded case, which does not set it. InsertItem turns it off
// for an item it passes over; such an item must not be registered, as RegisterAddedItem would not
// find it and the packet would fail.
bool KrdBookUpdater::AddItem(UpdateRecord& io_Record) {
    bool bInserted = true;
    const bool bDone = io_Record.m_Placement == kEmbeddedPlacement
                           ? AppendEmbeddedItem(io_Record)
                           : InsertItem(io_Record, bInserted);
    return bDone && (!bInserted || RegisterAddedItem(io_Record.m_lID));
}

// An embedded item is appended to the table as a plain record, with no parent, position or child
// count, and no other item's numbers change.
bool KrdBookUpdater::AppendEmbeddedItem(UpdateRecord& io_Record) {
    KrdTable* pTable = OpenBookTree() != nullptr ? m_pTreeSource->GetTable() : nullptr;
    if (pTable == nullptr) {
        return false;
    }
    // Run before and after WriteRecord: the second run puts back the tree fields in case the
    // item's own fields wrote over them.
    const auto AssignTree = [&] {
        return pTable->AssignUInt32("ID", io_Record.m_lID) == 0 &&
               pTable->AssignUInt32("PARENTID", kNotInTree) == 0 &&
               pTable->AssignUInt32("CHILDNUM", kNotInTree) == 0 &&
               pTable->AssignUInt32("NUMCHILD", kNotInTree) == 0;
    };
    // The item's own fields between the tree fields, which the embedded item keeps.
    return pTable->AppendStart() == 0 && pTable->Blank() == 0 && AssignTree() &&
           io_Record.m_pItem->WriteRecord(*pTable) && AssignTree() && pTable->Append() == 0 &&
           pTable->Flush() == 0;
}

// Has three outcomes: false is a failure, true with io_bInserted set is a placed item, and true
// without it is an item passed over. A missing parent is a failure, whereas a missing predecessor
// is not.
bool KrdBookUpdater::InsertItem(UpdateRecord& io_Record, bool& io_bInserted) {
    io_bInserted = false;
    std::unique_ptr<KrdQLMediaDO> pParent = FindInstalled(io_Record.m_lParentID);
    if (!pParent) {
        return false;
    }
    std::uint32_t lPosition = 1;
    if (io_Record.m_lPredecessor != 0) {
        std::uint32_t lParent = 0;
        std::uint32_t lChildNum = 0;
        if (!ReadTreeField(io_Record.m_lPredecessor, "PARENTID", lParent) ||
            !ReadTreeField(io_Record.m_lPredecessor, "CHILDNUM", lChildNum)) {
            return true;  // a predecessor that is not installed: the item is passed over
        }
        // The predecessor's child number counts among its own siblings, so under another parent it
        // says nothing about this item's place.
        if (lParent != io_Record.m_lParentID) {
            return false;
        }
        lPosition = lChildNum + 1;
    }
    KrdQLMediaDO article(*io_Record.m_pItem);
    if (!m_pTreeSource->InsertChild(*pParent, article, lPosition)) {
        return false;
    }
    io_bInserted = true;
    return WriteUpdateFields(io_Record);
}

// Reads the item back from the tree, so it must run after the insert. Embedded and second-medium
// items get no entry in the list for the full-text collection, but they do enter the query tables.
bool KrdBookUpdater::RegisterAddedItem(std::uint32_t in_lID) {
    std::unique_ptr<KrdQLMediaDO> pInstalled = FindInstalled(in_lID);
    if (!pInstalled) {
        return false;
    }
    const std::uint8_t placement = pInstalled->GetPlacement();
    if (placement != kEmbeddedPlacement && placement != kSecondMediumPlacement) {
        m_pAddedIds->Add(in_lID);
    }
    IndexInQueryTables(*pInstalled, kIndexAdd);
    return true;
}

// The query tables get a change as a removal of the old state and an addition of the new one. The
// old half must run before UpdateDO, while the tree still holds the old item.
bool KrdBookUpdater::ReplaceItem(UpdateRecord& io_Record) {
    std::unique_ptr<KrdQLMediaDO> pInstalled = FindInstalled(io_Record.m_lID);
    if (!pInstalled) {
        return false;
    }
    IndexInQueryTables(*pInstalled, kIndexRemove);
    CollectViewDataFiles(*pInstalled, m_HeldFileDeletions);
    if (!m_pTreeSource->UpdateDO(*io_Record.m_pItem) || m_pTreeSource->GetTable()->Flush() != 0) {
        return false;
    }
    // Read again because the object in hand still describes the item before the update.
    pInstalled = FindInstalled(io_Record.m_lID);
    if (!pInstalled) {
        return false;
    }
    // A file the new view data names stays, also when the old one named it.
    CollectViewDataFiles(*pInstalled, m_KeptFiles);
    // An item added by this same packet stays in the added list alone, so its document is not
    // handled a second time as a change.
    if (!m_pAddedIds->Contains(io_Record.m_lID)) {
        m_pChangedIds->Add(io_Record.m_lID);
    }
    IndexInQueryTables(*pInstalled, kIndexAdd);
    return true;
}

// Uses up the three lists: they are gone afterwards, even when a step failed or there was no
// handler to take them. A second call therefore finds nothing to do, and MergeTree makes new ones.
bool KrdBookUpdater::FlushIndexLists() {
    bool bDone = true;
    if (m_pHandler && m_pCompiler != nullptr) {
        std::uint32_t lCount = 0;
        for (const std::unique_ptr<KrdIdList>* pList :
             {&m_pRemovedIds, &m_pAddedIds, &m_pChangedIds}) {
            lCount += *pList ? (*pList)->GetIdCount() : 0;
        }
        m_pCompiler->SetProgressPlan(lCount, lCount, lCount, Now());
        for (const auto& [pList, lMode] :
             {std::pair<std::unique_ptr<KrdIdList>*, std::int32_t>{&m_pRemovedIds, kIndexRemove},
              {&m_pAddedIds, kIndexAdd},
              {&m_pChangedIds, kIndexChange}}) {
            if (*pList && (*pList)->GetIdCount() != 0) {
                // The call stands before bDone, so a failure in one list does not keep the next
                // ones from being handled.
                bDone = m_pHandler->AddDocumentIdList(**pList, lMode, false) && bDone;
            }
        }
    }
    m_pRemovedIds.reset();
    m_pAddedIds.reset();
    m_pChangedIds.reset();
    return bDone;
}
