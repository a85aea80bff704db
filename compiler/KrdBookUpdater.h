// KrdBookUpdater: rewrites what the book compiler made of an installed book. It rewrites one
// media object of the book's tree from a media update object (UpdateMediaObject: the
// compiler's rename of a book's root article runs it) and keeps the book's full-text
// collection in step with it.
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
#include <vector>

#include "compiler/KrdBookCompiler.h"
#include "foundation/WideString.h"
#include "library/KrdBookOperator.h"

class KrdHierarchicalDS;
class KrdIdList;
class KrdQLBook;
class KrdQLMediaUpdateDO;
class KrdQryHandler;
class KrdTable;

class KrdBookUpdater : public KrdBookOperator {
public:
    // Options (a 16-bit word).
    // Expand the book's archive into the existing book folder before the run; at its end
    // delete the library-entry table object and the book folder's "libentry" files.
    static constexpr std::uint16_t kExpandArchive = 0x001;
    // The compiler makes the book object (CreateBook) and its BOOKPATH becomes the operator's
    // book path; clear: the compiler's book object is taken and its library entry read.
    static constexpr std::uint16_t kCreateBook = 0x002;
    // The book object's update flag is set for the run.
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

    KrdBookCompiler* GetCompiler() const { return m_pCompiler; }
    KrdQLBook* GetBook() const { return m_pBook; }

private:
    // A new id list: buffer and growth of 4000 bytes.
    static std::unique_ptr<KrdIdList> MakeIdList();
    // Deletes an own compiler of an earlier run and takes the compiler of this one.
    void AttachCompiler(KrdBookCompiler* in_pCompiler);
    // Opens (made when missing) the book's update view-data table; false when it does not open.
    bool OpenUpdateViewData();
    // Tells the table managers of every thread that the book folder's files change.
    void NotifyBookFolder();
    // The library's loaded book of the operator's ISBN reloads its attributes; true when the
    // library holds no such book.
    bool ReloadLoadedBook();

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
    std::vector<std::unique_ptr<KrdQLMediaUpdateDO>> m_NewTopLevelItems;
    std::vector<std::unique_ptr<KrdQLMediaUpdateDO>> m_DeletedItems;
    std::uint16_t m_wOptions = kDefaultOptions;
    // The compiler the updater made (m_pCompiler points to it), or null for the caller's.
    std::unique_ptr<KrdBookCompiler> m_pOwnCompiler;
    // The host progress callback of the run.
    KrdProgressCallback m_pHostProgress;
};
