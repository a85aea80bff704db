// The full-text kit: indexes and searches collections, one per book, in the book's search
// language. It lives in a shared library of ours, "vdk200" (libvdk200.so beside the
// executable), backed by Xapian 1.4 and loaded on first use (LoadKit); the program reaches it
// only through this header. Nothing here throws: failures answer a plat::Status naming the
// folder, key or language at fault.
//
// Sessions. A session serves one search language: its locale folder must exist (the locale
// folder is what makes a language available), and it carries the language's stemmer (Xapian's
// for languages 0 to 13, english for 0; none for 14 to 16), the gateway through which documents
// are read and the sink of status texts. Sessions and collections are used on one thread.
//
// Collections. A collection is one Xapian database folder. Opening for creation fails with
// Exists when the folder exists; it makes the folder, lays down the zone file
// "Style/Style.zon" (the style folder's "style.zon", any letter case, when it has one; else
// kDefaultZoneFile) and an empty database. Opening without creation fails with NotFound when
// the folder is missing and Corrupt when it holds no readable database. A collection object
// owns its database; destroying it commits what was submitted and closes the database.
//
// Format. A new collection records kFormatVersion under kFormatVersionKey. A collection without
// that record (written before it existed), or with an older or unreadable one, is rebuilt when
// it is opened: every document it holds is indexed again from the gateway under its key, in one
// transaction that also records the format, so that a rebuild cut short leaves the old
// collection as it was. It is refused with Corrupt, naming the folder, when the session has no
// gateway or the gateway cannot give a document; a collection of a newer format than this
// build's is refused with Unsupported and left as it is.
//
// Submission. Documents are submitted by key (a short ASCII text, unique in the collection):
// to add or replace, the collection asks the gateway for the document's fields and stores it
// under the unique term "Q" + key, replacing any document of that key; to delete, the document
// of that key is removed (a key without a document is passed over). After each document the
// session's sink receives a status text
//     "Document " <ordinal in this submission> " (" <document number> ") " <action> " " <key>
// with action "indexed" or "deleted" (a key without a document is deleted as document 0).
// Changes become visible to readers at Commit (the end of an update). A failure (a field the
// gateway cannot read, an engine error) stops the submission at that document; the documents
// before it stay submitted.
//
// Fields of a document (see IndexTerms.h for the terms):
//   TITLE  value slot 0, UTF-8
//   MEDIA  value slot 1, UTF-8
//   Sort keys written beside them, so that sorting reads stored values rather than working a
//   key out for every match:
//     kTitleOrderSlot  the TITLE in code page 1252, whose byte order is the program's order of
//                      code units (written only when the TITLE is not empty)
//     kMediaOrderSlot  the MEDIA as ten decimal digits; a MEDIA that is no number of at most
//                      ten digits (or none) is 0xFF and the value, after every number
//   TEXT   the index document (IndexDocument.h): head zones and the body text. Body words are
//          numbered by the tokenizer (Tokenizer.h) over the body alone, zone words over the
//          zone's content alone, so highlighting that tokenizes a page's body finds each word at
//          its indexed position. "XXX"-marked values of a zone become boolean terms. A zone
//          whose whole content is a date word (IndexTerms.h IsDateWord) is a date zone: the
//          date word is kept in the zone's value slot (and as boolean terms).
//   The document data is its key.
//
// Zone slots. Date zones get value slots from kFirstZoneSlot on, in the order the collection
// first meets them; the mapping is kept in the database's metadata, one entry per zone:
//     key   "zone-slot:" + ZONE (upper case, as in the term prefix)
//     value the slot number in decimal
// so the query side finds a date zone's slot in the collection it searches.
//
// Owner. A collection made for a book records the book's identity (CollectionRequest::m_Owner)
// under kOwnerKey; opening it for a book of another identity fails with Corrupt, naming the
// folder and both identities, so that a collection copied or restored into the wrong book's
// folder never answers for that book. A collection without the record (made before it existed,
// or for no owner) is opened for any book.
//
// Zone file. "Style/Style.zon" lists, besides the head zones that every document carries,
// elements of the body that are zones too: each line "element: name" (blanks and tabs around
// it ignored) makes the words of the body's <name> elements zone words of that name as well.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Status.h"

namespace plat::fulltext {

inline constexpr int kLanguageCount = 17;
inline constexpr unsigned kTitleSlot = 0;
inline constexpr unsigned kMediaSlot = 1;
inline constexpr unsigned kTitleOrderSlot = 2;
inline constexpr unsigned kMediaOrderSlot = 3;
inline constexpr unsigned kFirstZoneSlot = 4;
inline constexpr std::string_view kZoneSlotKeyPrefix = "zone-slot:";
// The metadata key of the collection's format, and the format this build writes and reads.
inline constexpr std::string_view kFormatVersionKey = "format-version";
inline constexpr unsigned kFormatVersion = 1;
// The metadata key of the identity of the book a collection indexes.
inline constexpr std::string_view kOwnerKey = "indexes-book";
inline constexpr std::string_view kZoneFile = "Style/Style.zon";
inline constexpr std::string_view kDefaultZoneFile =
    "$control: 1\r\nzones:\r\n{\r\n  allmedia\r\n}\r\n";

// The TEXT field of one document, read in chunks.
class TextStream {
public:
    virtual ~TextStream() = default;
    // Copies the next at most in_lMaximum bytes into io_pBuffer; 0 when nothing is left.
    virtual Result<std::size_t> Read(char* io_pBuffer, std::size_t in_lMaximum) = 0;
};

// What the program gives the kit for the documents it indexes. The context is what the
// collection was opened with (the book); keys and values are code page 1252.
class Gateway {
public:
    virtual ~Gateway() = default;
    // A short field ("TITLE", "MEDIA") of the document.
    virtual Result<std::string> ReadField(void* in_pContext, std::string_view in_Key,
                                          std::string_view in_Field) = 0;
    // The stream of the document's "TEXT".
    virtual Result<std::unique_ptr<TextStream>> OpenText(void* in_pContext,
                                                         std::string_view in_Key) = 0;
};

// Receives the kit's status texts (see the file comment).
class StatusSink {
public:
    virtual ~StatusSink() = default;
    virtual void OnStatus(std::string_view in_Text) = 0;
};

enum class SubmitKind { kIndex, kDelete };

// ---- Searching ----------------------------------------------------------------------------
// A search runs one query text over one collection (QueryParser.h gives the language and its
// meaning) and keeps the hits in sort order. It reads the collection as committed when it
// starts, and keeps reading that state while it lives, so paging sees one stable list; a
// search may outlive further submissions to its collection.
//
// Sort order: fields separated by blanks, each followed by "asc" or "desc" (asc
// when left out), compared in turn:
//   Score   the hit's relevance (only first or last; ties by the later fields)
//   TITLE   the TITLE value, code page 1252 code units, a prefix first
//   MEDIA   the MEDIA value as a number (values that are not numbers after all numbers)
// An empty sort order orders by relevance. A field of another name answers InvalidName.

// How the query text is read: the query language, or plain words (free text).
enum class QueryParserKind { kQueryLanguage, kFreeText };

// The largest search a person may type: a longer text, or one of more words, is refused
// (InvalidName, saying so). A free text is taken as typed, so these are its limits. A text in
// the query language is what a program writes from a typed search: each word with its
// operators (up to four terms a word), and the whole twice in a ranked search; so it may hold
// kQueryLanguageGrowth times as many bytes and terms (words, operators and brackets).
inline constexpr std::size_t kMaxQueryBytes = 1 << 20;
inline constexpr std::size_t kMaxQueryTerms = 50000;
inline constexpr std::size_t kQueryLanguageGrowth = 16;

// The time a step of a search aims to take (Search::Step).
inline constexpr std::chrono::milliseconds kStepBudget{50};

struct SearchRequest {
    std::string m_Query;  // code page 1252
    QueryParserKind m_Parser = QueryParserKind::kQueryLanguage;
    std::int32_t m_lMaxHits = -1;                         // the most hits kept; -1: no limit
    std::string m_Sort;                                   // the sort order
    std::chrono::nanoseconds m_StepBudget = kStepBudget;  // the time a step aims to take
};

struct SearchInfo {
    std::uint32_t m_lHits = 0;      // hits found so far
    std::uint32_t m_lHitsKept = 0;  // hits that can be fetched (at most the maximum asked)
    std::uint32_t m_lSearched = 0;  // documents searched so far
    std::uint32_t m_lProgress = 0;  // in thousandths of the collection
};

struct SearchHit {
    std::uint8_t m_bScore = 0;  // relevance 0 to 100; 0 for an unranked query
    std::uint32_t m_lDocument = 0;
};

// A word of a document that the query looks for, at its position in the document's body
// (empty zone) or in a zone (Tokenizer.h numbers both).
struct HitInText {
    std::uint32_t m_lPosition = 0;
    std::string m_Word;  // code page 1252, lower case as indexed
    std::string m_Zone;  // upper-case zone name; empty for the body
};

class Search {
public:
    virtual ~Search() = default;
    // Does the next piece of the search, a bounded share of the collection's documents; false
    // when no work remains. The share follows the time the search's steps took: a step that
    // took longer than the request's step budget has the next one search fewer documents (at
    // least a few dozen), one that took less lets it search more, so that a step over a large
    // collection, or of a query of many words, returns within about its budget. Between steps Info
    // counts the hits found so far and Hit reads them in sort order (the order of the hits so far:
    // a later step may put new hits before them). A failed step ends the search, keeping the hits
    // found before it.
    virtual Result<bool> Step() = 0;
    virtual SearchInfo Info() const = 0;
    // The hit at a 0-based index in sort order; NotFound past the last hit.
    virtual Result<SearchHit> Hit(std::uint32_t in_lIndex) = 0;
    // The key and a short field ("TITLE", "MEDIA", code page 1252) of a document as the search
    // reads the collection (so a hit deleted since the search began still answers); NotFound
    // for an unknown document or field.
    virtual Result<std::string> DocumentKey(std::uint32_t in_lDocument) = 0;
    virtual Result<std::string> FieldValue(std::uint32_t in_lDocument,
                                           std::string_view in_Field) = 0;
    // The words of the document that the query looks for (not those under <NOT>), by
    // position, body first then each zone, each position once; a word of a phrase only where
    // the whole phrase stands. NotFound when the document is unknown.
    virtual Result<std::vector<HitInText>> HitList(std::uint32_t in_lDocument) = 0;
    // Success when the document is one of the hits (a title start search marks no words, so
    // this is all a highlighter can learn of it); NotFound otherwise.
    virtual Status HitOffsets(std::uint32_t in_lDocument) = 0;
};

struct CollectionRequest {
    void* m_pContext = nullptr;           // handed to the gateway
    std::filesystem::path m_Folder;       // host path of the collection folder
    std::filesystem::path m_StyleFolder;  // host path; creation only, may be empty
    bool m_bCreate = false;
    std::string m_Owner =
        {};  // the book's identity (code page 1252); empty: none recorded or checked
};

class Collection {
public:
    virtual ~Collection() = default;
    virtual void* Context() const = 0;
    virtual const std::filesystem::path& Folder() const = 0;
    // Indexes or deletes the documents of the keys (see the file comment).
    virtual Status Submit(std::span<const std::string> in_Keys, SubmitKind in_Kind) = 0;
    // Makes the submitted changes visible and durable.
    virtual Status Commit() = 0;
    // Maintenance after many changes: commits, then compacts nothing (Xapian keeps its tables
    // balanced as it writes); kept as a call so callers need not know that.
    virtual Status Maintain() = 0;
    // The number of documents, as committed or submitted through this object.
    virtual Result<std::uint32_t> DocumentCount() = 0;
    // The number of the document of that key; NotFound when there is none.
    virtual Result<std::uint32_t> FindDocument(std::string_view in_Key) = 0;
    // The key of the document of that number; NotFound when there is none.
    virtual Result<std::string> DocumentKey(std::uint32_t in_lDocument) = 0;
    // A short field ("TITLE", "MEDIA") of the document of that number, code page 1252; empty
    // when the document has none. NotFound for an unknown field or document.
    virtual Result<std::string> FieldValue(std::uint32_t in_lDocument,
                                           std::string_view in_Field) = 0;
    // Starts a search over the collection as committed (see Searching); InvalidName for a
    // query text or sort order that the kit cannot read.
    virtual Result<std::unique_ptr<Search>> NewSearch(const SearchRequest& in_Request) = 0;
};

struct SessionSetup {
    int m_lLanguage = 0;                   // 0 to kLanguageCount - 1
    std::filesystem::path m_LocaleFolder;  // host path; must exist
    Gateway* m_pGateway = nullptr;         // not owned; outlives the session
    StatusSink* m_pStatus = nullptr;       // not owned, may be null
};

class Session {
public:
    virtual ~Session() = default;
    virtual int Language() const = 0;
    // The Xapian stemmer's language name, empty when the session stems nothing.
    virtual std::string StemmerName() const = 0;
    virtual Result<std::unique_ptr<Collection>> OpenCollection(
        const CollectionRequest& in_Request) = 0;
};

class Kit {
public:
    virtual ~Kit() = default;
    // InvalidName for a language outside 0..16, NotFound for a missing locale folder.
    virtual Result<std::unique_ptr<Session>> OpenSession(const SessionSetup& in_Setup) = 0;
};

// The kit, loaded on first use and kept for the rest of the process; the failure names the
// library.
Result<Kit*> LoadKit();

// The entry point that the kit library exports, and its type.
inline constexpr std::string_view kKitEntry = "QuilloraFullTextKit";
using KitEntry = Kit*();

}  // namespace plat::fulltext
