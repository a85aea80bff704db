// KrdBookDO: the data object of one book of the user's library (DO type 1): one record of the
// library table ("library"), which holds one record per installed book:
//   ID C4        the book's identifier, big-endian (unique tag "ID")
//   NAME C200    the title
//   BOOKSTAT C1  status byte: 0 active, 1 inactive, 2 being removed; 4 and 5 are the
//                library's; never read into the object, the status operations ask the table
//   NEWSTAT C1   1 for a book added and not yet taken onto a shelf
//   BOOKPATH C30 the book's folder: a name under the Books folder, a rooted path, or a path
//                that starts with a location marker ("<CDW>", "<IOM>" or "<n>") that the
//                library turns into this computer's drive or folder
//   BOOKTYPE C1  the kind of book object the library makes for the record (0 is read as 1)
//   BOOKCHANGE C1 untouched here
//   DOTYPE C1    1
//   TEMPNAME C20 the book's template set
//   TBLTYPE C1   the table kind of the book's tables
//   ISBN C30     the book's ISBN (unique tag "ISBN")
// One-character fields hold raw byte values, not digits. The object writes only NEWSTAT, NAME
// and DOTYPE (WriteRecord) and BOOKSTAT (the status operations); the adder writes the rest.
//
// The same class reads the bookcase's entries ("bookcase"), which place books on shelves:
// such an object carries the entry's identifier (a KrdBookShelfID, GetID with the bookcase's
// name), the entry's place in the tree and, through the entry's BOOKID, the book's identifier
// and the fields of its library record. An entry whose book has no library record (or read
// without a library) keeps the entry's name and leaves every book field empty.
//
// Status protocol: a request (RequestStatus 0 or 1) or a pending removal
// (SetStatusChangePending) lives in the object until CommitStatus writes it (or has the
// library remove the book) and clears both. Once the stored status is 2, neither is accepted.
// Every status operation opens the library table for its call and seeks the book's row by
// its identifier; a row that is not there is never written (no write lands in another row).
//
// Ownership: whoever makes the object owns it. The owner library (SetOwner) is not owned; the
// book object is looked up in the library at each use, never kept, because the library may
// delete it. The identifiers, the default bookshelf and the overview media object are owned.
// Nothing here throws of its own; a table that cannot be opened is a false (or empty) answer.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "datamodel/KrdBookRecord.h"
#include "datamodel/KrdHierarchicalDO.h"
#include "library/KrdBook.h"

class KrdBook;
class KrdBookShelfDO;
class KrdLibrary;
class KrdQLMediaDO;
class KrdTable;

class KrdBookDO : public KrdHierarchicalDO, public KrdBookRecord {
public:
    // BOOKSTAT values.
    static constexpr int kStatusActive = 0;
    static constexpr int kStatusInactive = 1;
    static constexpr int kStatusRemoving = 2;
    // The requested status that stands for no request; never stored.
    static constexpr int kNoStatusRequest = 3;
    // GetStoredStatus of a book whose row cannot be read (no table, no identifier, no row).
    static constexpr int kStatusUnknown = -1;

    KrdBookDO();
    explicit KrdBookDO(KrdLibrary* in_pLibrary);
    // Copies every value and the owner; makes its own copies of the identifiers, the
    // bookshelf object and the overview media object.
    KrdBookDO(const KrdBookDO& in_Other);
    ~KrdBookDO() override;

    std::unique_ptr<KrdDO> Clone() const override;
    // False unless the other is a book record with the same ISBN (unit for unit); then the
    // base test (same DO type and name).
    bool IsSame(const KrdDO& in_Other) const override;
    // The owner library; a factory that is not a library leaves the record without one.
    void SetOwner(KrdDSFactory* in_pOwner) override;
    // A library record: "ID", "NAME" and the book fields. A bookcase entry: the entry's "ID",
    // its tree fields and name, "BOOKID" as the book's identifier, then the name and the book
    // fields of the library record of that identifier (empty when there is none). BOOKPATH is
    // resolved through the owner library, which also gives the location kind. Clears a status
    // request and a pending removal. True.
    [[nodiscard]] bool ReadRecord(KrdTable& io_Table) override;
    // A bookcase entry: "BOOKID" (only for an object that has a book identifier); a library
    // record: "NEWSTAT". Then "NAME", and "NAMESORT" and "DOTYPE" where the table has them;
    // the tree fields are the tree source's. True.
    [[nodiscard]] bool WriteRecord(KrdTable& io_Table) override;
    // No name: the book's identifier, never made here. The bookcase's name: the entry's, made
    // with the value kNoDOID when in_bCreate is set and there is none. Any other table: the
    // book's, made alike. Not a copy.
    KrdDOID* GetID(const wstring* in_pWhich, bool in_bCreate) override;
    // Takes a copy of a KrdBookID as the book's identifier; other kinds: false.
    bool SetID(const KrdDOID& in_ID) override;
    // The book's identifier (not a copy; null when none).
    KrdDOID* GetBookID() override;
    // BOOKSTAT of this book's row as the library table holds it now; kStatusUnknown when it
    // cannot be read. A record that belongs to no library answers the BOOKSTAT it was read
    // with (0 when its table had none).
    int GetStoredStatus() const override;
    // BOOKSTAT as the record was read (0 when its table has none), without asking the table.
    int GetReadStatus() const { return m_lReadStatus; }
    // BOOKSTAT as this very object read it from its library row, for a caller that has just
    // taken the object from a table list (which reads the row as the table holds it at that
    // moment, as GetStoredStatus would): it spares reopening the library table for every book
    // of a walk. A copy, a bookcase entry and a record read from a table without BOOKSTAT
    // answer GetStoredStatus, so an object kept from an earlier read never answers an old
    // status.
    int GetStatusOfFreshRow() const;

    // KrdBookRecord (GetStoredStatus above implements it too).
    bool IsAttributesLoaded() const override { return IsBookLoaded(); }
    // The owner library's book object of the identifier; null without a library, without an
    // identifier or while the library holds no such book. Looked up at every call.
    KrdBook* GetBook() const override;

    // ---- record and identity
    wstring GetISBN() const { return m_sISBN; }
    const wstring& GetTempName() const { return m_sTempName; }
    // The book compiler gives a record that it builds its template set and ISBN.
    void SetTempName(const wstring& in_Name) { m_sTempName = in_Name; }
    void SetISBN(const wstring& in_Isbn) { m_sISBN = in_Isbn; }
    std::int32_t GetBookType() const { return m_lBookType; }
    std::int32_t GetTableType() const { return m_lTableType; }
    // How BOOKPATH was located (KrdBookLocationKind); 0 before the first read.
    std::int32_t GetLocationKind() const { return m_lLocationKind; }
    bool IsNew() const { return m_bNew; }
    // The identifier's value; 0 without one.
    std::uint32_t GetIDValue() const;
    // The other is a book record with an identifier of the same value as this one's.
    bool IsSameBookID(const KrdDO& in_Other) const;
    // True unless both objects name the same book by their book identifiers.
    bool IsOtherBook(KrdDO& in_Other) const;
    // The book was taken onto a shelf: the next write stores NEWSTAT 0.
    void ClearBookFlag() { m_bNew = false; }
    // After a book's update: the book table's first record gets this object's display name;
    // the library record of the ISBN gives the name and TEMPNAME back. False when a step
    // fails (the record is written when the book table closes).
    bool SyncWithLibrary(KrdTable& io_LibraryTable, KrdTable& io_BookTable);

    // ---- the book object and paths
    // BOOKPATH as resolved; a path still holding "<CDW>" is resolved again first (the drive
    // may have come since the read).
    wstring GetBookPath();
    // Sets BOOKPATH in memory only (the stored record keeps its own).
    void SetBookPath(const wstring& in_Path) { m_sBookPath = in_Path; }
    // The path of a library-level kind that exists, in the data folder or else in the
    // secondary data folder; empty when neither holds it or there is no library.
    wstring GetLibraryFilePath(std::int32_t in_lKind) const;
    // The book's folder at the location; empty while the book is not loaded.
    wstring GetBookFolder(std::int32_t in_lLocation) const;
    // The book's icon ("BookIcon.bmp" of its folder) when it exists; io_Path empty and false
    // otherwise.
    bool GetBookIconPath(wstring& io_Path) const;
    // ISBN + "-U" + suffix + ".qxu": the name of one of the user's files of the book.
    wstring GetUserFileName(const wstring& in_Suffix) const;
    // The library's Books folder + GetUserFileName; empty without a library.
    wstring GetUserFilePath(const wstring& in_Suffix) const;

    // ---- status
    // Writes BOOKSTAT of this book's row; false when the row is not found or the write fails,
    // and GetLastStatus then says why.
    [[nodiscard]] bool SetLibraryStatus(std::uint8_t in_Status);
    // Why the last SetLibraryStatus that failed failed: the library table's reason (its path and
    // the cause), or the row that was not found; success before any failed.
    const plat::Status& GetLastStatus() const { return m_LastStatus; }
    [[nodiscard]] bool SetLibraryStatus4() { return SetLibraryStatus(4); }
    [[nodiscard]] bool SetLibraryStatus5() { return SetLibraryStatus(5); }
    // Accepts 0 or 1 while the stored status is not 2; false, nothing changed, otherwise.
    bool RequestStatus(const std::int32_t& in_lStatus);
    std::int32_t GetRequestedStatus() const { return m_lRequestedStatus; }
    // Sets or clears the pending removal; false while the stored status is 2.
    bool SetStatusChangePending(bool in_bPending);
    bool IsStatusChangePending() const { return m_bStatusChangePending; }
    // With a pending removal: stores BOOKSTAT 2 (SetLibraryStatus). False without one.
    [[nodiscard]] bool MarkStatus2IfPending();
    // A pending removal: the library removes the book (KrdLibrary::ApplyBookStatus). A
    // request that differs from the stored status: it is stored. No request, or one equal to
    // the stored status: false, nothing written. After a removal or a write, the request and
    // the pending flag are cleared. When this object is the loaded book's own record (the
    // library's GetBookDO), a removal that succeeds deletes it with the book: the caller must
    // not use it afterwards.
    [[nodiscard]] bool CommitStatus();
    // For a book the library has just loaded: stores BOOKSTAT 1 when the book is not usable
    // on this installation (CheckBookUsable). Nothing is written when the row is missing.
    void MarkInactiveIfUnusable();
    // False when a reference version is set and the book needs a search language that is not
    // installed or a newer engine than the reference; true otherwise (also while the book's
    // search language cannot be read).
    bool CheckBookUsable(const wstring& in_BookName);
    // Whether the book's search language is installed; true when it cannot be read.
    bool IsSearchLanguageAvailable();

    // ---- bookshelf, annotations, overview
    // The book's default bookshelf, built once and owned by this object: from the book's
    // "Default Bookshelf" (internal name "Def Shelf Internal", else the name), else from its
    // template set (the language table's shelf, the template table's as internal name). Null
    // when neither names one.
    KrdBookShelfDO* GetBookShelf();
    // The number of bookcase entries whose BOOKID is this book's identifier.
    std::uint16_t CountShelfEntries() const;
    // The number of records (deleted ones too) of the book's table of that per-book kind; 0
    // when the book is not loaded, the kind is 0 or the table does not exist.
    std::uint32_t CountRecords(std::int32_t in_lKind) const;
    bool HasAnnotations() const;
    bool HasSeveralAnnotationPackets() const;
    // Whether the book's default annotation packet lists any element.
    bool HasAnnotationPackets();
    // Replaces the list by the ".qxa" files of the book's "AnnotationPackets" folder. False
    // (the list untouched) when the book is not loaded; true when the folder does not exist.
    bool ListAnnotationPacketFiles(std::vector<wstring>& io_Files) const;
    bool HasAnnotationPacketFiles() const;
    // The media object (a KrdQLMediaDO, DO type 4, made by the object factory) of the book's
    // overview page, built once and owned by this object; null while the book is not loaded
    // or has no overview page.
    KrdDO* GetOverviewMediaDO();

    // ---- forwarding family: the book's attributes, read and written through the loaded book
    // (GetBook) by the book's operation of the same name, with the book's keys, caching and
    // fallbacks; the Get<Key> texts of the Read<Key> operations (GetBodyAttributes ...
    // GetCopyrightsPage) and GetSearchLanguage read afresh. Those that reach the book's store
    // take its attribute lock: none may be called while the caller holds it. While no book is
    // loaded: texts empty, numbers and flags 0, reads and writes false (the caller's variable
    // untouched).
    wstring GetSubscriptionSite() const;
    wstring GetUpdateServerName() const;
    wstring GetOriginalVersion() const;
    wstring GetLastLookedForPacket() const;
    wstring GetCaptionBackground() const;
    wstring GetUpdatePacketCreated() const;
    wstring GetUpdateVersion() const;
    wstring GetUpdateLastChecked() const;
    wstring GetHowOftenToCheck() const;
    wstring GetHowOftenToRecheck() const;
    wstring GetUpdatesUrl() const;
    wstring GetUpdatesSiteUser() const;
    wstring GetUpdatesSitePassword() const;
    wstring GetUpdatesCgiPath() const;
    wstring GetUpdatesRegistInfo() const;
    wstring GetUpdateNextExpected() const;
    wstring GetBodyAttributes() const;
    wstring GetJava() const;
    wstring GetTableAttributes() const;
    wstring GetAfterBody() const;
    wstring GetBeforeH1() const;
    wstring GetAfterH1() const;
    wstring GetEndH1() const;
    wstring GetBeforeH2To6() const;
    wstring GetAfterH2To6() const;
    wstring GetEndH2To6() const;
    wstring GetH1Attributes() const;
    wstring GetH2Attributes() const;
    wstring GetH3Attributes() const;
    wstring GetH4Attributes() const;
    wstring GetH5Attributes() const;
    wstring GetH6Attributes() const;
    wstring GetBorder() const;
    wstring GetCaptionColor() const;
    wstring GetCopyrightsPage() const;
    std::uint32_t GetLastVersionFound() const;
    std::uint32_t GetCurrentPacketVersion() const;
    std::uint32_t GetUpdatePacketSize() const;
    std::uint32_t GetUpdateStatus() const;
    std::uint8_t GetPacketFree() const;
    std::uint8_t GetInvisibleUpdate() const;
    std::uint8_t GetUpdateActiveStatus() const;
    std::uint8_t GetTurnedUpdateOff() const;
    // Whether the book is loaded (its attributes read).
    bool IsBookLoaded() const;
    bool ReadDefaultBookshelf(wstring& io_Shelf) const;
    bool ReadDefShelfInternal(wstring& io_Shelf) const;
    bool GetSearchLanguage(std::int32_t& io_lLanguage) const;
    std::uint32_t GetOverviewPage() const;
    [[nodiscard]] bool SetTurnedUpdateOff(std::uint8_t in_bOff);
    [[nodiscard]] bool SetUpdateNextExpected(const wstring& in_Text);
    [[nodiscard]] bool SetLastLookedForPacket(const wstring& in_Text);
    [[nodiscard]] bool SetUpdateLastChecked(const wstring& in_Text);
    [[nodiscard]] bool SetPacketFree(std::uint8_t in_bFree);
    [[nodiscard]] bool SetInvisibleUpdate(std::uint8_t in_bInvisible);
    [[nodiscard]] bool SetUpdateStatus(std::uint32_t in_lStatus);
    [[nodiscard]] bool SetHowOftenToRecheck(const wstring& in_Text);
    [[nodiscard]] bool SetUpdateActiveStatus(std::uint8_t in_bActive);
    [[nodiscard]] bool SetUpdateFilename(const wstring& in_Text);
    [[nodiscard]] bool SetUpdateVersion(const wstring& in_Text);
    [[nodiscard]] bool SetLastVersionFound(std::uint32_t in_lVersion);
    [[nodiscard]] bool SetCurrentPacketVersion(std::uint32_t in_lVersion);
    [[nodiscard]] bool SetDefaultBookshelf(const wstring& in_Shelf);
    [[nodiscard]] bool SetUpdatePacketSize(std::uint32_t in_lSize);
    // For callers that hold a loaded book; empty or 0 otherwise.
    wstring GetDeweyDecimal() const;
    wstring GetPublisher() const;
    wstring GetAuthor() const;
    wstring GetCopyright() const;
    wstring GetCopyrightHLinkTxt() const;
    wstring GetLocNumber() const;
    wstring GetBookVersion() const;
    wstring GetMinPcEngineVersion() const;
    wstring GetTextDate() const;
    wstring GetCompileDate() const;
    std::uint16_t GetMergingLevel() const;
    std::int32_t GetFullScreenWidth() const;
    std::uint8_t IsWebSiteAttached() const;
    wstring GetWebSiteName() const;
    wstring GetWebSiteUrl() const;
    std::uint16_t GetOpenLevel() const;
    // The level to which the book's contents open: the book's "Open Level" (1 when the
    // record lacks it), 1 while the book is not loaded. Navigators keep it to 0..10.
    std::uint16_t GetBookLevel() const;
    // Replaces the book's cached "Merging Level" in memory only; nothing without a book.
    void SetMergingLevel(std::uint16_t in_wLevel);

private:
    // The table kind of the owner library's tables.
    int GetLibraryTableKind() const;
    // A table of the library's kind opened at the path (no create, shareable); null when it
    // cannot be opened.
    // io_pCause, when given, takes why it cannot (OpenExistingTable).
    std::unique_ptr<KrdTable> OpenTableAt(const wstring& in_Path,
                                          plat::Status* io_pCause = nullptr) const;
    // The same on the existing path of a library-level kind; null when there is none.
    std::unique_ptr<KrdTable> OpenLibraryKindTable(std::int32_t in_lKind,
                                                   plat::Status* io_pCause = nullptr) const;
    // Opens the library table standing on this book's row; null when the row is not found.
    std::unique_ptr<KrdTable> OpenOwnLibraryRow() const;
    // Reads the book fields of a library record; without a record, empties them.
    void ReadBookFields(KrdTable* io_pTable);
    // Takes the name and book fields from the record of the book the library has loaded under
    // this object's book ID; false when the library has no such book loaded.
    bool CopyLoadedBookFields();
    // Lets the library replace BOOKPATH's marker; the location kind it reports.
    std::int32_t ResolveBookPath(wstring& io_Path) const;
    // The library's removal of this record's book.
    bool RemoveFromLibrary();

    KrdLibrary* m_pLibrary = nullptr;
    std::unique_ptr<KrdDOID> m_pBookID;
    std::unique_ptr<KrdDOID> m_pShelfEntryID;
    std::unique_ptr<KrdBookShelfDO> m_pBookShelf;
    bool m_bStatusChangePending = false;
    std::int32_t m_lTableType = 0;
    std::int32_t m_lBookType = 1;
    bool m_bNew = false;
    wstring m_sBookPath;
    wstring m_sTempName;
    wstring m_sISBN;
    std::unique_ptr<KrdDO> m_pOverviewMediaDO;
    std::int32_t m_lLocationKind = 0;
    std::int32_t m_lRequestedStatus = kNoStatusRequest;
    // BOOKSTAT as read with the record, for a record that belongs to no library.
    int m_lReadStatus = 0;
    // Whether m_lReadStatus was read from this object's own library row (never copied).
    bool m_bStatusFromRow = false;
    // Why the last SetLibraryStatus that failed failed (GetLastStatus).
    plat::Status m_LastStatus;
};
