// KrdBriefCase: the user's briefcase, a tree of binders holding references to books, to
// articles of books and to web pages (the library's "briefcase" table, KrdBriefCaseTable).
//
// It is made as a book so that the search and binder code can treat it like one: its book
// identifier is -1 (all 32 bits set), its book kind 3, its template set "Reference" and its
// book folder "BinderImports". It has no library record (GetBookDO is null) and is never
// attached as a book; the library hands it itself through AttachLibrary.
//
// Sources it serves (KrdDSType numbers; every one is given back through ReleaseDS):
//   7   the whole briefcase as a KrdHierarchicalDS, shared: made on the first request, one
//       hand-out counted per request, deleted with the last release
//   21  a KrdTagValueListDS of the records of DO type 16 (web pages kept as local copies),
//       in "BINDIMP" order (DOTYPE, then the name's sort key); a new source per request
//   22  the same for the records of DO type 9 (web addresses)
//   23  a KrdQueryDS for the briefcase's search hits, on its own table object
// Each source carries the library as its owner; 23 also carries the briefcase's identifier.
//
// Table layout. The user preference "BriefcaseVersion" (1 when absent) is the layout version
// of the table. UpgradeTable converts a version-1 table into version 2 (every field copied,
// NAMESORT made anew from NAME): it writes "briefcasenew" in full first, then deletes the old
// files and renames the new ones, and stores version 2 last. A stop between the deletion and
// the rename is completed by the next call. Only a version-1 table in the user's own data
// folder is converted: any other version, or a table found only in the secondary data folder
// (a distribution disk), is left as it is.
//
// Invariant: m_pBriefcaseDS is null or the one shared type-7 source.
//
// Ownership: the library makes the briefcase and deletes it; the identifier is owned. Nothing
// here throws of its own: a missing table gives null sources and false removals.
#pragma once

#include <cstdint>
#include <memory>

#include "library/KrdBook.h"

class KrdBookID;
class KrdDO;
class KrdDS;
class KrdHierarchicalDS;
class KrdLibrary;
class KrdTable;

class KrdBriefCase : public KrdBook {
public:
    // The book's defaults; no library, no shared source, table kind 1, identifier -1.
    KrdBriefCase();
    // Gives the shared source back once (deleted when that was its last hand-out; otherwise
    // left to its holders, cut loose from the library), then the book part goes.
    ~KrdBriefCase() override;

    // The briefcase lists nothing for one value and makes no children lists: null.
    KrdDS* CreateDS(int in_lDSType, KrdDO* in_pValue, KrdDO* in_pParent) override;
    KrdDS* CreateChildDS(KrdDO* in_pObject, KrdDO* in_pParent) override;
    // Types 7, 21, 22 and 23 as above; null for any other type, without a library, or when
    // the library finds no briefcase table. The parent is not looked at.
    KrdDS* CreateDS(int in_lDSType, KrdDO* in_pParent) override;
    // By the source's DS type: 7 takes back one hand-out of the shared source (deleted after
    // the last); false, nothing done, when the source is not the shared one or none is shared.
    // 21, 22, 23: the source is deleted, true. Any other type: true, nothing done.
    bool ReleaseDS(KrdDS* in_pSource) override;

    // 3: the briefcase.
    std::int32_t GetBookKind() const override;
    // The briefcase's own identifier (value -1), not a copy.
    KrdDOID* GetBookID() override;
    // The library's per-book path of the kind: for the template kinds (3 to 7) in the set
    // "Reference", for every other kind in the book folder "BinderImports". False without a
    // library.
    bool GetKindPath(wstring& io_Path, int in_lKind, int in_lLocation, bool in_bNoCheck) override;
    // The library's path of the binder imports' query table (kind 43) at the location; the
    // path is answered even when the test fails, empty without a library.
    wstring GetQueryTablePath(int in_lLocation, bool in_bNoCheck) override;

    // Takes the library (not owned) and the user's "Search Engine Type" as the briefcase's
    // search engine. True.
    bool AttachLibrary(KrdLibrary* in_pLibrary);
    // A new table object open (shareable, without create) on the briefcase table, owned by
    // the caller; null without a library, when the library finds no table, or when it does
    // not open.
    std::unique_ptr<KrdTable> OpenTable();

    // Takes every reference to the book (the object's book identifier) out of the briefcase,
    // each with whatever lies below it. True when every removal succeeded, and when there was
    // nothing to remove; false when the briefcase table is missing, the object names no book,
    // or one removal failed (the others are still made).
    bool RemoveBookEntries(KrdDO& io_Book);
    // Takes every reference to one media object of a book (the pair book, media object) out
    // of the briefcase, each with what lies below it. True, also when there was none or the
    // table is missing.
    bool RemoveMediaObjectEntries(std::uint32_t in_lMediaObjectID, std::uint32_t in_lBookID);

    // Converts a version-1 briefcase table into the current layout (see above). True when the
    // table is current already (the version is 2 or more; nothing done), or when it was
    // converted, or an interrupted conversion was completed, and version 2 stored. False,
    // leaving the table and the version as they are: without a library, while the shared tree
    // source is held, for a stored version other than 1 (below 2), when the data folder holds
    // neither "briefcase" nor "briefcasenew", or when the new table cannot be made or filled.
    bool UpgradeTable();

    // The shared source while it lives, or null (for the tests and the library's checks).
    KrdHierarchicalDS* GetSharedDS() const { return m_pBriefcaseDS; }

private:
    // Renames the new table's files to the briefcase's base name and stores the current
    // version; false when the rename fails (the new table is then left whole under its name).
    bool PutNewTableInPlace(const wstring& in_OldPath, const wstring& in_NewPath);

    std::int32_t m_lTableType = 1;
    KrdHierarchicalDS* m_pBriefcaseDS = nullptr;
    std::unique_ptr<KrdBookID> m_pBriefcaseID;
};
