// KrdMediaListPass: one pass over every media object of a compiled book that checks what the
// object's record and text point at, and keeps the generated lists of its texts.
//
// Per object, as the options ask: every child number the object declares names a child in the
// tree; the object's text can be read, and the list updaters (KrdMEListUpdater for article
// links, KrdAmiListUpdater for embedded-media markers) check its entries and keep the lists
// (back references only under the all-lists option, the embedded list only under the
// embedded-list option); and both view-data references of the object, where they name a media
// record (location 1: for the first medium the object's MEDIADBID, for the second the number
// in VIEWDATA2), name one that exists and carries a format.
//
// Every problem is a numbered message through the compiler and the pass goes on; only a false
// answer of the progress callback ends it early. Progress is (object number, object count,
// phase 8) per object, then (count, count, phase 0). Messages (ten-digit texts): 37 the pass
// starts; 38 child n of the object is missing (object id, n); 39 and 40 the object's text
// cannot be prepared or read (object id); 41 the object has no view-data record (object id);
// 42 a view-data reference names a media record that does not exist or the media table cannot
// be opened (object id, record id); 43 that media record has format 0 (object id, record id);
// 44 a view-data reference cannot be read (object id); 150 the pass ended without cancel. The
// list updaters add their own messages.
//
// A pass lives for one call of KrdBookCompiler::UpdateLists; its tables and the children
// source are opened on first need and closed by its destructor.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/WideString.h"

class KrdBookCompiler;
class KrdHierarchicalDS;
class KrdQLBook;
class KrdQLMediaDO;
class KrdTable;

class KrdMediaListPass {
public:
    static constexpr std::int32_t kProgressPhase = 8;
    static constexpr std::int32_t kStartMessage = 37;
    static constexpr std::int32_t kMissingChildMessage = 38;
    static constexpr std::int32_t kTextNotPreparedMessage = 39;
    static constexpr std::int32_t kTextNotReadMessage = 40;
    static constexpr std::int32_t kNoViewdataMessage = 41;
    static constexpr std::int32_t kNoMediaRecordMessage = 42;
    static constexpr std::int32_t kNoFormatMessage = 43;
    static constexpr std::int32_t kUnreadableReferenceMessage = 44;
    static constexpr std::int32_t kEndMessage = 150;

    // The compiler is not owned; messages and progress go through it.
    explicit KrdMediaListPass(KrdBookCompiler* in_pCompiler);
    KrdMediaListPass(const KrdMediaListPass&) = delete;
    KrdMediaListPass& operator=(const KrdMediaListPass&) = delete;
    ~KrdMediaListPass();

    // Walks the book's tree in record order and checks every object (CheckObject). False
    // without a compiler or a book, and when the progress callback asked to stop (then
    // without message 150); true otherwise, whatever problems were reported.
    bool Run(KrdQLBook* in_pBook, std::int32_t in_lTableType);

    // The enabled checks of one object, each run even when an earlier one failed; whether all
    // of them passed.
    bool CheckObject(KrdQLMediaDO& io_Object);
    // Whether every child number 1 to the object's child count names a child (message 38 for
    // each that does not).
    bool CheckChildren(KrdQLMediaDO& io_Object);
    // Reads the object's text and runs the list updaters the options ask for on it.
    bool UpdateObjectLists(KrdQLMediaDO& io_Object);
    bool RunMEUpdater(KrdQLMediaDO& io_Object, const wstring& in_Text);
    bool RunAmiUpdater(KrdQLMediaDO& io_Object, const wstring& in_Text);
    // Both view-data references of the object's view-data record (message 41 without one).
    bool CheckViewdata(KrdQLMediaDO& io_Object);
    // One reference of the object's view-data record, on which the table stands: the first
    // (LOCATION, with the object's MEDIADBID as the media record) or the second (LOCATION2,
    // with the record number in VIEWDATA2). A location other than 1 is not a media record:
    // true.
    bool CheckViewdataPair(KrdQLMediaDO& io_Object, KrdTable& io_Table, bool in_bFirst);
    // The view-data table (then the second one) that holds a record of the id, positioned on
    // it; null when neither does.
    KrdTable* FindViewdataRecord(std::uint32_t in_lID);
    // Opens the view-data tables and the media table that can be named; a table already open
    // stays.
    void OpenTables();
    // Whether the object's text is read (the texts option or any list option).
    bool ListsEnabled() const;

    // The options, in the argument order of KrdBookCompiler::UpdateLists. A list option also
    // sets the texts option.
    void SetOptions(bool in_bAllLists, bool in_bEmbeddedList, bool in_bChildren, bool in_bTexts,
                    bool in_bEmbeddedLink, bool in_bArticleLink, bool in_bViewdata);

private:
    KrdBookCompiler* m_pCompiler = nullptr;
    KrdQLBook* m_pBook = nullptr;
    std::unique_ptr<KrdHierarchicalDS> m_pChildrenSource;
    std::unique_ptr<KrdTable> m_pMediaTable;
    std::unique_ptr<KrdTable> m_pViewdataTable;
    std::unique_ptr<KrdTable> m_pSecondViewdataTable;
    std::int32_t m_lTableType = 1;
    std::uint8_t m_bViewdata = 0;
    std::uint8_t m_bAllLists = 0;
    std::uint8_t m_bEmbeddedList = 0;
    std::uint8_t m_bEmbeddedLink = 0;
    std::uint8_t m_bArticleLink = 0;
    std::uint8_t m_bChildren = 0;
    std::uint8_t m_bTexts = 0;
};
