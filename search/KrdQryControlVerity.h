// KrdQryControlVerity: the control of the full-text search, over the full-text kit
// (platform/fulltext), which it loads on first use.
//
// The kit folder. Open makes it from the configuration path: that path + "\Verity". Under it
// each search language has its locale folder ("english", "portug", ...); a language whose
// locale folder is there can be indexed and searched.
//
// Language availability is process-wide. The first availability question asked by a control
// that has a kit folder fixes the base folder for the whole process; questions asked before
// that (only unopened controls exist) answer true. Each language is then looked up once and
// its answer kept. So an unopened control made for one check (the book record makes one)
// answers with the opened library control's folder. A language number outside
// KrdSearchLanguage is not available once the base folder is set.
//
// Missing-language notes are process-wide too: books whose search language cannot be searched
// are noted so that the user can be told once, after a whole run. Two texts hold them:
//   the language list  "," + name + "," for each language, once:        ",french,dutch,"
//   the book list       ";" + name + "-" + book + ";" for each note:     ";french-Atlas;"
// A book name's ";" is written as ",". Language 0 is noted as "undefined"; a number outside
// KrdSearchLanguage under an empty name (the book is still noted). Taking the notes hands both
// texts out and starts them again as "," and ";".
//
// The availability table and the notes are guarded by one mutex, so controls on several
// threads may ask and note at once. Everything else of a control is used on one thread.
//
// Sessions. The control opens one kit session per search language when the language first
// needs one, and a new one after every 128 collections opened with it; a replaced session is
// kept (retired) until the control goes, so collections opened with it stay sound. A session
// is opened on the language's locale folder with the control's gateway and status sink
// (SetIndexing): the gateway is what the kit reads submitted documents through. A control
// starts with its own KrdIndexGateway as both, which reads the items of books and of the
// briefcase and steps the compiler's progress once per indexed document.
//
// Collections. The control's KrdCollectionList holds the open collections (see there). A
// language number outside KrdSearchLanguage (a damaged "Search Language" attribute) gets no
// session and no collection: those calls answer null or false.
//
// Failures. The calls that answer false or null for a reason worth telling (a language outside
// the table, a collection folder that exists or is missing, a kit that cannot be loaded, a
// session or collection the kit refused) keep that reason as the control's last failure, a
// status whose message names the language or the folder.
//
// Document keys name a media item to the kit: the item's id as ten decimal digits, then the
// book's identifier (its library record's ID in decimal), or "BinderImports" for the briefcase.
// The id is read back from the first ten characters.
//
// Zone values: the index side and the query side normalise a value for a zone with the same
// options (NormaliseZoneValue), so that what a document holds is what a query asks for.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Status.h"
#include "platform/fulltext/FullText.h"
#include "search/KrdQryControl.h"
#include "search/KrdSearchLanguage.h"

class KrdCollectionList;
class KrdIndexGateway;

class KrdQryControlVerity : public KrdQryControl {
public:
    // The options of NormaliseText for values written into zones and looked for in them, once
    // NormaliseZoneValue has decoded every character reference (named, markup and numeric):
    // apostrophes and hyphens to spaces, punctuation removed, trimmed. Accents are kept, as the
    // full text keeps them: "café" is found as typed, by every criterion alike.
    static constexpr std::uint16_t kZoneValueOptions = 0x130;
    // The number of collections opened with one session before the language gets a new one.
    static constexpr int kCollectionsPerSession = 128;

    KrdQryControlVerity();
    // Closes every collection, then frees the sessions and the retired ones.
    ~KrdQryControlVerity() override;

    // Remembers the compiler and the query folder, makes the kit folder (none for an empty
    // configuration path) and the collection list, and sets the process-wide availability
    // table up under the kit folder when it is the first. True.
    bool Open(const wstring& in_ConfigPath, const wstring& in_QueryFolder,
              KrdCompiler* in_pCompiler) override;
    void SetCompiler(KrdCompiler* in_pCompiler) override { m_pCompiler = in_pCompiler; }
    // The book's collection found or opened without creation: whether it is open.
    bool OpenBookCollection(KrdBook* in_pBook) override;
    // The book's collection found or opened (created with in_bCreate, see KrdCollectionList);
    // io_pCollection stays owned by the control. False without Open.
    bool GetBookCollection(KrdBook* in_pBook, bool in_bCreate,
                           plat::fulltext::Collection*& io_pCollection);
    // Closes the book's collection of its search language when it is open. True.
    bool CloseBookCollection(KrdBook* in_pBook) override;
    bool IsLanguageAvailable(std::int32_t in_lLanguage) override;
    // The book's collection folder + "\Style\Style.zon" holds the line CR LF TAB
    // "element: high". When it does not, the line is put right after the first "allmedia" of
    // the file (at the end of a file without "allmedia": the kit reads the element lines
    // wherever they stand), the file's read-only mark is cleared and the file is replaced
    // whole (a new file renamed over the old one, so that a failure leaves the old one). True
    // when the line is there afterwards; false when the file cannot be read or written and
    // for a book without a collection folder.
    bool PatchStyleZones(KrdBook* in_pBook) override;

    // True when the language is available; otherwise notes the language and the book and
    // answers false.
    bool CheckBookLanguage(std::int32_t in_lLanguage, const wstring& in_BookName);
    // Without in_bTake: notes the book under the language; io_Languages becomes empty and is
    // the answer. With in_bTake: io_Languages receives the language list, io_BookName the
    // book list, and both lists start again.
    static wstring& CollectMissingLanguages(wstring& io_Languages, std::int32_t in_lLanguage,
                                            wstring& io_BookName, bool in_bTake);
    // Takes the notes: the language list, the book list into io_Books.
    static wstring TakeMissingLanguages(wstring& io_Books);

    // The language's session (see the file comment); null when the language is outside the
    // table or the session cannot be opened.
    plat::fulltext::Session* GetLanguageSession(std::int32_t in_lLanguage);
    // The language's locale folder name; empty outside the table.
    static std::string GetLocaleName(std::int32_t in_lLanguage);
    // Makes the locale folder of every language under the kit folder of a configuration path
    // (see Open), so that a new library can index and search in each of them. False when a
    // folder cannot be made.
    static bool CreateLocaleFolders(const wstring& in_ConfigPath);
    // The document key of the item of that id in the book (or briefcase): the id as ten
    // decimal digits followed by the book record's identifier text (its ISBN), or by the
    // briefcase's imports name; the digits alone for a book without a record.
    static std::string MakeDocumentKey(KrdBook* in_pBook, std::uint32_t in_lID);
    // The id of a document key: its first ten characters in decimal; 0 when they are not ten
    // digits or name a number above 32 bits.
    static std::uint32_t ParseDocumentKey(std::string_view in_Key);
    // Normalises a zone value in place: its character references decoded (the values come
    // out of HTML) and no-break spaces made blanks, then kZoneValueOptions.
    static void NormaliseZoneValue(wstring& io_Value);

    // The gateway and the status sink that sessions opened from now on take (not owned; they
    // must outlive the control's sessions). Null for either puts the control's own back.
    void SetIndexing(plat::fulltext::Gateway* in_pGateway, plat::fulltext::StatusSink* in_pSink);
    // The control's own gateway (see the file comment).
    KrdIndexGateway& GetIndexGateway() const { return *m_pIndexGateway; }

    const wstring& GetKitFolder() const { return m_KitFolder; }
    const wstring& GetQueryFolder() const { return m_QueryFolder; }
    KrdCompiler* GetCompiler() const { return m_pCompiler; }
    KrdCollectionList* GetCollectionList() const { return m_pCollections.get(); }
    const std::vector<std::unique_ptr<plat::fulltext::Session>>& GetRetiredSessions() const {
        return m_RetiredSessions;
    }
    std::int16_t GetUseCount(std::int32_t in_lLanguage) const;
    // The reason of the last failure (see the file comment); success when none.
    const plat::Status& GetLastFailure() const { return m_LastFailure; }
    // Whether the last failure was the book's own collection's (its folder missing or in the
    // way, the kit refusing the collection: damaged, or made for another book), not the
    // control's, the kit's or the query's, which every book would meet alike.
    bool IsLastFailureTheBooks() const { return m_bBooksFailure; }

    // For the collection list: keeps the reason of a failure (NoteBookFailure: of the book's
    // own collection; success clears it); counts a collection opened with the language's
    // session.
    void NoteFailure(plat::Status in_Failure) {
        m_LastFailure = std::move(in_Failure);
        m_bBooksFailure = false;
    }
    void NoteBookFailure(plat::Status in_Failure) {
        m_LastFailure = std::move(in_Failure);
        m_bBooksFailure = !m_LastFailure.IsOk();
    }
    void CountCollectionOpened(std::int32_t in_lLanguage);

    // Forgets the process-wide availability table and notes, as at the start of the process
    // (tests).
    static void ResetForTest();

private:
    std::vector<std::unique_ptr<plat::fulltext::Session>> m_RetiredSessions;
    std::array<std::int16_t, KrdSearchLanguage::kCount> m_UseCounts{};
    std::array<std::unique_ptr<plat::fulltext::Session>, KrdSearchLanguage::kCount> m_Sessions;
    std::unique_ptr<KrdCollectionList> m_pCollections;
    std::unique_ptr<KrdIndexGateway> m_pIndexGateway;
    KrdCompiler* m_pCompiler = nullptr;
    wstring m_KitFolder;
    wstring m_QueryFolder;
    plat::fulltext::Gateway* m_pGateway = nullptr;
    plat::fulltext::StatusSink* m_pStatusSink = nullptr;
    plat::Status m_LastFailure;
    bool m_bBooksFailure = false;
};
