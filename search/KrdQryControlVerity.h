// KrdQryControlVerity: the control of the full-text search.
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
// KrdSearchLanguage under an empty name. Taking the notes hands both texts out and starts
// them again as "," and ";".
//
// The availability table and the notes are guarded by one mutex, so controls on several
// threads may ask and note at once.
//
// Collections. The control keeps one record per open collection: the book's ID and search
// language and the collection folder (the book's "query" folder in the library's data folder).
// A book's collection can be opened only when its folder exists and the book has a library
// record with an ID. The records stand for the collections themselves so far: the searchable
// index behind a collection folder joins them with the full-text engine. Until a book tells
// its "Search Language", its collection is taken to be in the default language.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "search/KrdQryControl.h"

class KrdQryControlVerity : public KrdQryControl {
public:
    KrdQryControlVerity();
    ~KrdQryControlVerity() override;

    // Remembers the compiler and the query folder, makes the kit folder (none for an empty
    // configuration path) and sets the process-wide availability table up under it when it is
    // the first. True.
    bool Open(const wstring& in_ConfigPath, const wstring& in_QueryFolder,
              KrdCompiler* in_pCompiler) override;
    // The book's record when its collection is open already; else, when the book's collection
    // folder exists, a new record. Null for a null book, a book without a library record or
    // ID, or without a collection folder.
    const KrdBookCollection* OpenBookCollection(KrdBook* in_pBook) override;
    // Forgets the book's record of its language, when there is one. True.
    bool CloseBookCollection(KrdBook* in_pBook) override;
    bool IsLanguageAvailable(std::int32_t in_lLanguage) override;
    // The book's collection folder + "\Style\Style.zon" holds the line CR LF TAB
    // "element: high". When it does not, the line is put right after the first "allmedia" of
    // the file, the file's read-only mark is cleared and the file is replaced whole (a new
    // file renamed over the old one, so that a failure leaves the old one). True when the line
    // is there afterwards; false when the file cannot be read or written, for a book without
    // a collection folder, and for a file without "allmedia" (which is left as it is: there
    // is no zone list to add the line to).
    bool PatchStyleZones(KrdBook* in_pBook) override;

    // True when the language is available; otherwise notes the language and the book and
    // answers false.
    bool CheckBookLanguage(std::int32_t in_lLanguage, const wstring& in_BookName);
    // Without in_bTake: notes the book under the language; io_Languages becomes empty and is
    // the answer. With in_bTake: io_Languages receives the language list, io_BookName the
    // book list, and both lists start again.
    static wstring& CollectMissingLanguages(wstring& io_Languages, std::int32_t in_lLanguage,
                                            wstring& io_BookName, bool in_bTake);

    const wstring& GetKitFolder() const { return m_KitFolder; }
    const wstring& GetQueryFolder() const { return m_QueryFolder; }
    KrdCompiler* GetCompiler() const { return m_pCompiler; }

    // Forgets the process-wide availability table and notes, as at the start of the process
    // (tests).
    static void ResetForTest();

private:
    // Each record on its own, so that a record handed out stays where it is.
    using CollectionList = std::vector<std::unique_ptr<KrdBookCollection>>;

    // The open record of the book in the language, or the end.
    CollectionList::iterator FindCollection(std::uint32_t in_lBookID, std::int32_t in_lLanguage);

    CollectionList m_Collections;
    KrdCompiler* m_pCompiler = nullptr;
    wstring m_KitFolder;
    wstring m_QueryFolder;
};
