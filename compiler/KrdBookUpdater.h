// KrdBookUpdater: rewrites what the book compiler made of an installed book. It applies the
// book's numbered update packets (UpdateBook), and rewrites one media object of the book's tree
// from a media update object (UpdateMediaObject: the compiler's rename of a book's root article
// runs it); the book's query tables and full-text collection are kept in step with both.
//
// A packet is a set of pieces in the book folder named after the book's tables and folders
// followed by the packet's number N: "tree" + N (update records, one per new, removed or
// changed item, in UPDTSEQ order), "attributes" + N, "libentry" + N, "Fonts" + N, the template
// set's folder + N and "viewdata" + N. Packets are applied in number order from the book
// attribute "Update Version #" + 1 on, each whole or not at all: the tables a packet writes
// (the tree, the attributes, the update folder's view data and the query tables) are copied
// aside into the book folder's "UpdateBackup" first and put back when any step fails, and what
// lies outside those tables (the library record, the user's binder entries, the deleted
// view-data files, the fonts, the template set and the full-text collection) is changed only
// once the tables are complete and the update number is written. Those held effects are recorded
// in the book folder before the number is written, so that when one of them fails after the
// commit, the next run completes them before anything else. The pieces
// of a failed packet stay for a later run; those of an applied one are deleted once its effects
// ran. A backup left by a process that died during a packet is put back before the next run
// applies anything, and the record of that packet's effects goes with it.
//
// It is a KrdBookOperator: the operator's library, book folder, book id, book path, template
// name and progress callback serve it. A run goes Prepare (the compiler, the book object, the
// update view-data table, the full-text handler, the id lists and the query tables, as the
// options ask), its steps, then Finish (which releases what Prepare took). The options are set
// between construction and the run; the constructor sets kDefaultOptions.
//
// The compiler is either the caller's (it stays the caller's) or, with kOwnCompiler, one the
// updater makes over the book folder and deletes. The book object is always the compiler's.
//
// One thread uses an updater; every operation answers failure by false and throws nothing of
// its own (a table that cannot be opened makes the table layer throw, which passes).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "compiler/KrdBookCompiler.h"
#include "foundation/WideString.h"
#include "library/KrdBookOperator.h"
#include "platform/Status.h"

class KrdBook;
class KrdDO;
class KrdHierarchicalDS;
class KrdIdList;
class KrdQLBook;
class KrdQLMediaDO;
class KrdQLMediaUpdateDO;
class KrdQryHandler;
class KrdTable;

class KrdBookUpdater : public KrdBookOperator {
public:
    // Options (a 16-bit word).
    // Expand the book's archive (the operator's source, given to the operator's
    // Prepare(source)) into the book folder before the run; at its end delete the
    // library-entry table object and the book folder's "libentry" files. The archive goes over
    // a staged copy of the book folder, swapped in only when every entry was written (an entry
    // whose name leaves the folder refuses the archive); the packets it brings are then applied
    // one by one, each whole or not at all.
    static constexpr std::uint16_t kExpandArchive = 0x001;
    // The compiler makes the book object (CreateBook) and its BOOKPATH becomes the operator's
    // book path; clear: the compiler's book object is taken and its library entry read.
    static constexpr std::uint16_t kCreateBook = 0x002;
    // The book object's update flag for the run; the book objects here keep none, so the
    // option changes nothing.
    static constexpr std::uint16_t kFlagBookUpdating = 0x004;
    // The update view-data table is made when missing and opened for the run.
    static constexpr std::uint16_t kOpenUpdateViewData = 0x008;
    // A full-text handler of the book's search-engine type is made for the run.
    static constexpr std::uint16_t kMakeHandler = 0x010;
    // A changed-id list is made at the start.
    static constexpr std::uint16_t kMakeChangedIds = 0x020;
    // The book's query types are loaded and their tables opened for the run.
    static constexpr std::uint16_t kOpenQueryTables = 0x040;
    // The updater makes its own compiler over the book folder and deletes it at the end.
    static constexpr std::uint16_t kOwnCompiler = 0x080;
    // The compiler reports progress to the host's progress callback.
    static constexpr std::uint16_t kCompilerProgress = 0x100;
    // UpdateMediaObject takes the book id, book path and book object from the object given.
    static constexpr std::uint16_t kBookFromObject = 0x200;
    static constexpr std::uint16_t kDefaultOptions = 0x1DF;

    explicit KrdBookUpdater(KrdLibrary* in_pLibrary);
    // Deletes the handler; with a compiler still set, drops the query types, closes the query
    // tables and deletes the compiler when it is the updater's own; deletes the update
    // view-data table and the tree source and tells the table managers about the book folder.
    ~KrdBookUpdater() override;

    void SetOptions(std::uint16_t in_wOptions) { m_wOptions = in_wOptions; }
    std::uint16_t GetOptions() const { return m_wOptions; }

    // The template name: from the update's library entry "libentry" + suffix when that has a
    // TEMPNAME field, else the TEMPNAME of the library record of the book's ISBN. A name that
    // is not one plain name leaves the template name empty.
    void ReadTemplateName(const wstring* in_pSuffix) override;

    // Applies the packets from "Update Version #" + 1 on while the next one exists and the
    // ones before applied; in_pProgress is the host's progress callback (phases 6 and 0 in
    // the tree passes, 9 at the end), whose false answer fails the packet in hand. False when
    // Prepare fails, a packet fails (it is then left as it was, with its pieces) or Finish
    // fails.
    bool UpdateBook(KrdProgressCallback in_pProgress);

    // Rewrites the tree record of the object's id from the object and, with kMakeHandler,
    // re-indexes that one document. in_pCompiler: the caller's compiler (it stays the
    // caller's), or null for one of the updater's own (kOwnCompiler). False when Prepare fails,
    // the tree table cannot be opened or holds no record of the id (no other record is
    // written then), the record cannot be written or the document cannot be re-indexed.
    bool UpdateMediaObject(KrdQLMediaUpdateDO& io_Object, KrdBookCompiler* in_pCompiler);

    // Takes the compiler, the book object and what the options ask for the run. False when the
    // archive cannot be expanded (kExpandArchive), without a library or without a book object.
    bool Prepare(KrdBookCompiler* in_pCompiler);
    // Ends the run: when in_bChanged, rebuilds the media query table, commits the collection
    // and lets the library's loaded book of the same ISBN reload its attributes. Releases what
    // Prepare took. The answer is the reload's; true when nothing changed or the library has
    // not loaded the book (then there is nothing to reload).
    bool Finish(bool in_bChanged);

    // One packet (see the header comment): io_bFound tells whether any of its pieces (tree,
    // attributes, library entry, fonts) exists. On success with io_bFound the tables carry the
    // packet and "Update Version #" is in_sNumber. On a failure before the commit everything is
    // as before; on one of the held effects after it, the tables carry the packet and the
    // record of its effects stays for the next run.
    bool ApplyUpdate(const wstring& in_sNumber, bool& io_bFound);
    // Deletes the pieces of the packet: "tree", "attributes", "viewdata" and "libentry" + N
    // with any extension, the folders "Fonts" + N and template name + N.
    void RemoveUpdateFiles(const wstring& in_sNumber);
    // "Update Version #" of the book's attribute table as a number (0 when absent), and its
    // rewrite ("%u").
    std::uint16_t GetUpdateVersion();
    bool SetUpdateVersion(std::uint16_t in_wVersion);
    // The tree pass of a packet: removals, top-level insertions, then the other records.
    bool MergeTree(const wstring& in_sUpdateTree, const wstring& in_sBookTree);
    // Each NAME/VALUE row of the update table into the book's attribute table (added or
    // overwritten).
    bool MergeAttributes(const wstring& in_sUpdateTable, const wstring& in_sBookTable);
    // Copies NAME and TEMPNAME (where the update's entry has them) into the library record of
    // the entry's ISBN; false when the library has no such record. With in_bCheckOnly nothing
    // is written: the answer says whether the record exists.
    bool UpdateLibraryRecord(const wstring& in_sUpdateEntry, const wstring& in_sLibraryTable,
                             bool in_bCheckOnly = false);
    // The library forgets the book's "Update" folder and its view data in its path cache when
    // no file of them exists.
    void ForgetMissingUpdatePaths();

    KrdBookCompiler* GetCompiler() const { return m_pCompiler; }
    // Why the last run refused a packet whose records contradict each other (OK when none did).
    const plat::Status& GetStatus() const { return m_Status; }
    KrdQLBook* GetBook() const { return m_pBook; }

    // ---- the tree pass (KrdBookUpdaterTree.cpp)
    // A record of the packet's tree with the fields the pass decides by.
    struct UpdateRecord {
        std::unique_ptr<KrdQLMediaUpdateDO> m_pItem;
        std::uint32_t m_lID = 0;
        std::uint32_t m_lParentID = 0;
        // The id of the item after which a new item goes among its brothers (0: first).
        std::uint32_t m_lPredecessor = 0;
        std::uint32_t m_lAction = 0;
        std::uint16_t m_wVersion = 0;
        std::uint8_t m_Placement = 0;
    };
    // The position (CHILDNUM) of the installed item of the id; for an id of a pending new
    // top-level item the position of the installed item before the chain; 0 for none. An
    // embedded item answers 0xFFFFFFFF, and so does a chain of pending items that comes back
    // on itself (their predecessors form a cycle): GetStatus then says so, and the packet is
    // refused.
    std::uint32_t FindChildPosition(std::uint32_t in_lID);

private:
    // A new id list: buffer and growth of 4000 bytes.
    static std::unique_ptr<KrdIdList> MakeIdList();
    // Deletes an own compiler of an earlier run and takes the compiler of this one.
    void AttachCompiler(KrdBookCompiler* in_pCompiler);
    // Opens (made when missing) the book's update view-data table; false when it does not open.
    bool OpenUpdateViewData();
    // Tells the table managers of every thread that the book folder's files change.
    void NotifyBookFolder();
    // Expands the operator's source archive over a staged copy of the book folder and swaps
    // the copy in; false, the book folder as it was, when the archive is refused or either
    // step fails.
    bool ExpandPacketArchive();
    // The library's loaded book of the operator's ISBN reloads its attributes; true when the
    // library holds no such book.
    bool ReloadLoadedBook();
    // The loaded book of the library with the ISBN of the run's book, or null.
    KrdBook* FindLoadedBook();
    // The book folder with its "\" (empty when the library names none).
    wstring BookFolderPath();
    // A per-book path of the book (location 1, untested).
    wstring BookKindPath(std::int32_t in_lKind);

    // ---- the whole-or-nothing frame of a packet (KrdBookUpdater.cpp)
    // Copies the tables a packet writes into the backup folder; false when a copy fails.
    bool BackUpTables();
    // Puts the backup's tables back (tables made since go) and removes the backup folder.
    bool RestoreTables();
    // The packet's tables stand: the backup folder goes.
    void DropBackup();
    // The effects held back until the packet's tables stand; false when one of them failed.
    bool ApplyHeldEffects();
    // Forgets the held effects and the id lists of a failed packet.
    void ForgetHeldEffects();
    // Closes the run's handles on the tables a packet writes (they are reopened on need).
    // False, with kTableStepFailedMessage, when the update view data cannot be written.
    bool CloseBookTables();

    // ---- the record of the held effects (KrdBookUpdaterEffects.cpp)
    // The lines of a text the updater wrote (each ended by LF; the last may lack it).
    static std::vector<wstring> TextLines(const wstring& in_Text);
    // Its path in the book folder (empty without one).
    wstring HeldEffectsPath();
    // Writes the held effects of the packet in hand, and its id lists, whole; false when the
    // record cannot be written (the packet is then not committed).
    bool WriteHeldEffects(const wstring& in_sNumber);
    // Deletes the record.
    void DropHeldEffects();
    // Reads the record into the held effects and the id lists; io_sNumber gets the packet's
    // number. False when there is none or it does not read.
    bool ReadHeldEffects(wstring& io_sNumber);
    // A record of the last packet committed: runs its effects and, once they all ran, copies its
    // template set, deletes the record and the packet's pieces (io_bCompleted). False when an
    // effect failed again (the record stays); true also when there is no record.
    bool CompleteHeldEffects(bool& io_bCompleted);

    // ---- the tree pass (KrdBookUpdaterTree.cpp)
    // The tree source over the book's tree table, opened on first need; null when it cannot be.
    KrdHierarchicalDS* OpenBookTree();
    // The packet's tree records in UPDTSEQ order into io_Records; false when the table does not
    // open.
    bool ReadUpdateRecords(const wstring& in_sUpdateTree, std::vector<UpdateRecord>& io_Records);
    bool CollectTopLevelChanges(const std::vector<UpdateRecord>& in_Records);
    // Removes the packet's removed items (RemoveItem); when any were listed, the tree is
    // re-indexed after them (ReindexBookTree). False when a removal or the re-index failed.
    bool RemoveDeletedItems();
    // Rebuilds the book tree's index from the tree table's tags, keeping the collation its
    // index file records; the tree source is closed first. False when the tree cannot be
    // opened or indexed.
    bool ReindexBookTree();
    // Removes the installed item of the id with its subtree (children last first): query
    // values, tree records, update view data; its binder entries and view-data files are held
    // back. True when there is none; false when a record cannot be removed.
    bool RemoveItem(std::uint32_t in_lID);
    bool InsertTopLevelItems();
    bool InsertTopLevelItem(KrdDO& io_Root, UpdateRecord& io_Item, int in_lCount, int& io_lRunning);
    bool ApplyTreeRecords(std::vector<UpdateRecord>& io_Records);
    // Why a new item of the packet found no parent to go under, for GetStatus: its parents
    // among the packet's items lead back to it (a cycle), end at an item that neither the book
    // nor the packet holds, or come later in the packet than the item.
    plat::Status MissingParentStatus(const UpdateRecord& in_Record,
                                     const std::vector<UpdateRecord>& in_Records);
    bool AddItem(UpdateRecord& io_Record);
    bool AppendEmbeddedItem(UpdateRecord& io_Record);
    // io_bInserted: whether the record went in (not when its predecessor is not installed).
    bool InsertItem(UpdateRecord& io_Record, bool& io_bInserted);
    // Writes the update's own fields into the record of a just inserted item (the insert
    // itself writes only the article's, under the table's lock).
    bool WriteUpdateFields(UpdateRecord& io_Record);
    bool RegisterAddedItem(std::uint32_t in_lID);
    bool ReplaceItem(UpdateRecord& io_Record);
    bool FlushIndexLists();
    // The installed media object of the id, read afresh; null when the tree holds none.
    std::unique_ptr<KrdQLMediaDO> FindInstalled(std::uint32_t in_lID);
    // Adds (1) or removes (2) the item's values in the query tables; tells the table managers.
    void IndexInQueryTables(KrdQLMediaDO& io_Item, std::int32_t in_lMode);
    // The files of the book folder that the item's view data names (location 2, names that
    // stay inside the folder only) into io_Paths.
    void CollectViewDataFiles(KrdQLMediaDO& io_Item, std::vector<wstring>& io_Paths);
    // A tree field of the installed record of the id; false when there is none.
    bool ReadTreeField(std::uint32_t in_lID, const char* in_pField, std::uint32_t& io_lValue);

    KrdBookCompiler* m_pCompiler = nullptr;
    KrdQLBook* m_pBook = nullptr;
    std::unique_ptr<KrdHierarchicalDS> m_pTreeSource;
    std::unique_ptr<KrdTable> m_pUpdateViewData;
    KrdQryTypeList m_QueryTypes;
    KrdQryTableList m_QueryTables;
    std::unique_ptr<KrdQryHandler> m_pHandler;
    std::unique_ptr<KrdIdList> m_pRemovedIds;
    std::unique_ptr<KrdIdList> m_pChangedIds;
    std::unique_ptr<KrdIdList> m_pAddedIds;
    std::vector<UpdateRecord> m_NewTopLevelItems;
    std::vector<UpdateRecord> m_DeletedItems;
    std::uint16_t m_wOptions = kDefaultOptions;
    plat::Status m_Status;
    // The compiler the updater made (m_pCompiler points to it), or null for the caller's.
    std::unique_ptr<KrdBookCompiler> m_pOwnCompiler;
    // Effects held back until the packet's tables stand: the items whose binder entries go,
    // the view-data files to delete (and those the packet's records name, which stay), the
    // update's library entry, and the packet's fonts folder.
    std::vector<std::uint32_t> m_HeldBinderRemovals;
    std::vector<wstring> m_HeldFileDeletions;
    std::vector<wstring> m_KeptFiles;
    wstring m_sHeldLibraryEntry;
    wstring m_sHeldFontsFolder;
    // The tables copied aside for the packet in hand: base paths of the book folder that
    // existed, and those that did not (they go on a restore).
    std::vector<wstring> m_BackedUp;
    std::vector<wstring> m_NotThere;
};
