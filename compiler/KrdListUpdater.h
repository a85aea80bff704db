// KrdListUpdater, KrdMEListUpdater and KrdAmiListUpdater: the upkeep of the entries in a
// compiled book's texts that point at other objects of the same book.
//
// An object's text (its "VIEWDATA") carries two kinds of entries:
//   - article links: <A HREF="ql:000000012">text</A>, the "href" of an "<a" tag in either
//     letter case, among other attributes, its value in double or single quotes (the Open
//     eBook import writes <a href="ql:000000012" class="x">); the hyperlink may name another
//     book (";isbn=") or an anchor of the target (";target="); the target holds the anchor as
//     a name <A NAME="ql:000000012;target=name"> (also without "ql:", as the import writes
//     it) or as an element's id="name";
//   - embedded-media markers: <!EMBEDDED=000000012>.
// An updater reads one object's text, checks that every entry points at an object that exists
// (each failure is a numbered message through the compiler), keeps the tree table's
// back-reference lists ("REFLIST" of the target: the ids of the objects whose text points
// there) and, for embedded media, the object's own embedded list ("EMBEDLIST"). When an object
// goes away, RemoveLinksToObject takes every entry that points at it out of the texts of its
// referrers, writing the changed texts into the book's update view data.
//
// KrdMEListUpdater handles the article links, KrdAmiListUpdater the embedded-media markers. An
// updater is made for one object of one book, used once and deleted; its tables are open for
// its whole life. Lists are KrdIdList bytes (4-byte ids) stored raw in the tree's memo fields.
//
// Messages (texts are ten-digit numbers unless said otherwise): 41 the object has no view-data
// record (object id); 80 a marker names the object itself or an id the tree does not hold
// (object id, target id); 81 the same for an article link without anchor (object id, target
// id); 82 the anchor a link names is not in the target's view data, or the target has none
// (object id, target id, anchor). Without a compiler no message is sent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "foundation/WideString.h"
#include "storage/KrdTable.h"

class KrdBookCompiler;
class KrdIdList;
class KrdQLBook;

class KrdListUpdater {
public:
    // The modes of ProcessText and UpdateRefList: add or remove the object's back reference.
    static constexpr int kAddReference = 0;
    static constexpr int kRemoveReference = 1;

    static constexpr std::int32_t kNoViewdataMessage = 41;
    static constexpr std::int32_t kBadMarkerMessage = 80;
    static constexpr std::int32_t kBadLinkMessage = 81;
    static constexpr std::int32_t kMissingAnchorMessage = 82;

    // Opens the book's tree table (the book object's, so a tree suffix the book carries
    // applies) and its view-data tables (OpenViewdataTables). Neither argument is owned; both
    // may be null.
    KrdListUpdater(KrdQLBook* in_pBook, KrdBookCompiler* in_pCompiler);
    KrdListUpdater(const KrdListUpdater&) = delete;
    KrdListUpdater& operator=(const KrdListUpdater&) = delete;
    // Closes the tree table and the view-data tables.
    virtual ~KrdListUpdater();

    // ProcessText in mode kAddReference (with in_bCollect, the embedded list is written).
    virtual bool AddReferences(const wstring& in_Text, std::uint32_t in_lObjectID,
                               bool in_bCollect);
    // ProcessText in mode kRemoveReference, without collecting.
    virtual bool RemoveReferences(const wstring& in_Text, std::uint32_t in_lObjectID);
    // Takes the entries that point at in_lObjectID out of the text of every referrer in the
    // list (4-byte ids; the walk ends at the first 0) that has a view-data record, and writes
    // the changed text (WriteViewdata). Referrers without a record are passed over. False when
    // a removal or a write failed; the others are still done.
    virtual bool RemoveLinksToObject(std::uint32_t in_lObjectID, const std::uint8_t* in_pReferrers,
                                     std::uint32_t in_lByteLength);
    // Takes every entry that points at the object out of the text; the base has no entries
    // (false).
    virtual bool RemoveLink(wstring& io_Text, std::uint32_t in_lObjectID);
    // The text that opens an entry, the text that ends its link text, and the message of a bad
    // entry.
    virtual const char16_t* GetLinkStart() const = 0;
    virtual const char16_t* GetLinkEnd() const = 0;
    virtual std::int32_t GetBadLinkMessage() const = 0;
    // Walks the entries of the text: each is checked (CheckLink; a failure makes the answer
    // false and the walk goes on); a valid entry to an object of this book adds or removes the
    // object in the target's REFLIST (in_lMode) unless back references are off (an addition
    // that cannot be made or written makes the answer false). With
    // in_bCollect the targets are gathered and written as the object's EMBEDLIST when the
    // object has a view-data record (else message 41 and false). An empty text answers true
    // and writes nothing.
    virtual bool ProcessText(const wstring& in_Text, std::uint32_t in_lObjectID, int in_lMode,
                             bool in_bCollect);
    // The next entry at or after io_lPosition: io_lPosition moves to the start of its link
    // text, io_lLength gets the link text's length (up to the first link end or blank after
    // it, else to the end of the text). False when no entry is left.
    virtual bool FindNextLink(const wstring& in_Text, std::size_t& io_lPosition,
                              std::size_t& io_lLength) const = 0;
    // Whether the link text names an object that exists; io_lTargetID gets the target (0 for
    // a link into another book). The tree table is left on the target's record.
    virtual bool CheckLink(std::uint32_t in_lObjectID, const wstring& in_Link,
                           std::uint32_t& io_lTargetID) = 0;

    // Back-reference lists are left alone while set (set before AddReferences or
    // RemoveReferences).
    void SetNoBackReferences(bool in_bNone) { m_bNoBackReferences = in_bNone; }
    bool GetNoBackReferences() const { return m_bNoBackReferences; }

    // Closes any open view-data table, then opens those the book names a path for: its update
    // view data (library kind 16), its view data (kind 15) and its view data at the second
    // location (kind 9), each without creating it, shareable.
    void OpenViewdataTables();
    // The first of the three view-data tables that holds a record of the id, positioned on it;
    // null when none does.
    KrdTable* FindViewdataRecord(std::uint32_t in_lID);
    // Stores the text as the VIEWDATA of the record that io_pFound stands on: in place when it
    // is the update table; otherwise as a new record of the update table with the other fields
    // of the found record. False when there is no update table or the write fails.
    bool WriteViewdata(KrdTable* io_pFound, const wstring& in_Text);
    // Adds (kAddReference) or removes (kRemoveReference) the object in the REFLIST of the tree
    // record the table stands on (the target's); another mode changes nothing. The answer of
    // KrdIdList::Add or Remove (true for another mode); false without a tree table or when
    // the changed list cannot be written (the tree table keeps the cause).
    bool UpdateRefList(std::uint32_t in_lObjectID, std::uint32_t in_lTargetID, int in_lMode);
    // The list's bytes as EMBEDLIST of the object's tree record; false when the record is not
    // found or the write fails.
    bool WriteEmbedList(std::uint32_t in_lObjectID, const KrdIdList& in_List);

    KrdTable* GetTreeTable() const { return m_pTreeTable.get(); }

protected:
    // The entry of in_Start at or after io_lPosition whose link text begins in_lSkip units
    // after the entry's start: FindNextLink of the two kinds with their strings.
    bool FindLinkFrom(const wstring& in_Text, const char16_t* in_pStart, std::size_t in_lSkip,
                      std::size_t& io_lPosition, std::size_t& io_lLength) const;
    // Whether the tree holds a record of the id (the table is left on it).
    bool SeekTree(std::uint32_t in_lID);
    // The message with the object and target ids as ten-digit texts, and the third text.
    void AskLinkMessage(std::int32_t in_lNumber, std::uint32_t in_lObjectID,
                        std::uint32_t in_lTargetID, const wstring* in_pText3);

    KrdBookCompiler* m_pCompiler = nullptr;
    std::unique_ptr<KrdTable> m_pTreeTable;
    KrdQLBook* m_pBook = nullptr;
    std::unique_ptr<KrdTable> m_pUpdateViewdataTable;
    std::unique_ptr<KrdTable> m_pViewdataTable;
    std::unique_ptr<KrdTable> m_pSecondViewdataTable;
    std::int32_t m_lTableType = 1;
    bool m_bNoBackReferences = false;
};

// The article links: <A HREF="ql:..."> ... </A>.
class KrdMEListUpdater : public KrdListUpdater {
public:
    KrdMEListUpdater(KrdQLBook* in_pBook, KrdBookCompiler* in_pCompiler);
    ~KrdMEListUpdater() override;

    // Every link to the object (its hyperlink names the object's id in this book) is
    // unwrapped: the opening tag and the "</A>" after it go, the link text stays. Links whose
    // id only contains the object's digits, links into other books and text that merely shows
    // the digits are left alone. True.
    bool RemoveLink(wstring& io_Text, std::uint32_t in_lObjectID) override;
    // <A HREF="ql:   "\">   message 81.
    const char16_t* GetLinkStart() const override;
    const char16_t* GetLinkEnd() const override;
    std::int32_t GetBadLinkMessage() const override;
    // The link text begins with "ql:" and ends before the value's closing quote or a blank.
    bool FindNextLink(const wstring& in_Text, std::size_t& io_lPosition,
                      std::size_t& io_lLength) const override;
    // A malformed hyperlink: false, no message. A link into another book: true (target 0). A
    // link to an id the tree does not hold, or to the object itself without an anchor:
    // message 81, false. A link with an anchor that the target's view data does not hold (or
    // a target without view data): message 82, false.
    bool CheckLink(std::uint32_t in_lObjectID, const wstring& in_Link,
                   std::uint32_t& io_lTargetID) override;
    // Whether the text holds the anchor: a "name" (either case) whose value is "ql:" +
    // in_Article + ";target=" + in_Anchor, or that without "ql:", or an "id" whose value is
    // in_Anchor.
    static bool FindAnchor(const wstring& in_Text, const wstring& in_Article,
                           const wstring& in_Anchor);
};

// The embedded-media markers: <!EMBEDDED=000000012>.
class KrdAmiListUpdater : public KrdListUpdater {
public:
    KrdAmiListUpdater(KrdQLBook* in_pBook, KrdBookCompiler* in_pCompiler);
    ~KrdAmiListUpdater() override;

    // Every marker whose id is the object's is deleted, from "<!EMBEDDED=" through its ">".
    // True.
    bool RemoveLink(wstring& io_Text, std::uint32_t in_lObjectID) override;
    // <!EMBEDDED=   >   message 80.
    const char16_t* GetLinkStart() const override;
    const char16_t* GetLinkEnd() const override;
    std::int32_t GetBadLinkMessage() const override;
    // The link text is the digits after "<!EMBEDDED=".
    bool FindNextLink(const wstring& in_Text, std::size_t& io_lPosition,
                      std::size_t& io_lLength) const override;
    // The decimal id of the marker: true when it is not the object's own and the tree holds
    // it; otherwise message 80 and false.
    bool CheckLink(std::uint32_t in_lObjectID, const wstring& in_Link,
                   std::uint32_t& io_lTargetID) override;
};
