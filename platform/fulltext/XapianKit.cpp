// The full-text kit over Xapian 1.4, built as the shared library that LoadKit loads. Every
// Xapian exception is caught here and answered as a plat::Status; none leaves the library.
#include <sys/stat.h>
#include <xapian.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/fs/CodePage.h"
#include "platform/fulltext/FullText.h"
#include "platform/fulltext/IndexDocument.h"
#include "platform/fulltext/IndexTerms.h"
#include "platform/fulltext/Tokenizer.h"
#include "platform/fulltext/XapianSearch.h"
#include "platform/fulltext/ZoneFile.h"

namespace plat::fulltext {

namespace {

namespace stdfs = std::filesystem;

// Xapian's stemmer per search language; empty: no stemming.
constexpr std::array<std::string_view, kLanguageCount> kStemmers = {
    "english",    "dutch",   "english",   "french", "german",  "italian",
    "portuguese", "spanish", "norwegian", "danish", "finnish", "norwegian",
    "swedish",    "turkish", "",          "",       "",
};

// The chunk in which the TEXT field is asked for.
constexpr std::size_t kChunk = 32768;

// Shortens the many error returns below: the Status it gives also converts to the Result types
// that the methods answer with.
Status Failure(ErrorCode in_Code, const std::string& in_Message) {
    return Status::Failure(in_Code, in_Message);
}

// The status of a Xapian exception met while doing in_Action.
Status FromXapian(const Xapian::Error& in_Error, const std::string& in_Action) {
    // get_type() gives the exact class name, so a DatabaseNotFoundError is told apart from the
    // DatabaseOpeningError it derives from without depending on the order of catch clauses. A type
    // that none of the tests names keeps the code Io.
    const std::string type = in_Error.get_type();
    ErrorCode code = ErrorCode::Io;
    if (type == "DatabaseLockError") {
        code = ErrorCode::InUse;
    } else if (type == "DatabaseNotFoundError" || type == "DocNotFoundError") {
        code = ErrorCode::NotFound;
    } else if (type == "DatabaseOpeningError" || type == "DatabaseCorruptError" ||
               type == "DatabaseVersionError") {
        code = ErrorCode::Corrupt;
    }
    return Failure(code, in_Action + ": " + in_Error.get_description());
}

// The result is a view into the caller's buffer, so it lives no longer than that. Text of nothing
// but blanks gives an empty view; without the npos test the substr below would throw.
std::string_view Trim(std::string_view in_Text) {
    const std::size_t lStart = in_Text.find_first_not_of(" \t\r\n");
    if (lStart == std::string_view::npos) {
        return {};
    }
    const std::size_t lEnd = in_Text.find_last_not_of(" \t\r\n");
    return in_Text.substr(lStart, lEnd - lStart + 1);
}

// The zone name upper-cased, as the prefix has it: "X" and ":" taken off.
// The sort key of a MEDIA value (FullText.h, kMediaOrderSlot): numbers as ten digits, anything
// else after every number.
std::string MediaOrderKey(const std::string& in_Value) {
    // Xapian compares values byte by byte, so "12" would sort before "6" as written; padded to
    // "0000000012" and "0000000006" they sort as numbers. An empty value, one with a non-digit or
    // one of eleven or more digits gets the leading 0xFF byte, which is above any digit.
    if (in_Value.empty() || in_Value.size() > 10 ||
        in_Value.find_first_not_of("0123456789") != std::string::npos) {
        return "\xff" + in_Value;
    }
    return std::string(10 - in_Value.size(), '0') + in_Value;
}

// Takes the first and the last byte off a zone prefix, so "XDATE:" gives "DATE". The prefix must
// not be empty, as substr(1) would throw; IndexZoneContent returns before calling this when the
// prefix is empty.
std::string UpperZone(const std::string& in_Prefix) {
    return in_Prefix.substr(1, in_Prefix.size() - 2);
}

// The names of the body elements that the zone file declares ("element: name" lines).
std::vector<std::string> ReadBodyZones(const stdfs::path& in_ZoneFile) {
    // A file that cannot be opened yields no lines and so no names, which is not reported as an
    // error. The names are copied into strings because the views point into the line buffer that
    // the next getline overwrites.
    std::vector<std::string> names;
    std::ifstream file(in_ZoneFile, std::ios::binary);
    std::string line;
    while (std::getline(file, line)) {
        const std::string_view text = Trim(line);
        constexpr std::string_view kElement = "element:";
        if (text.substr(0, kElement.size()) != kElement) {
            continue;
        }
        const std::string_view name = Trim(text.substr(kElement.size()));
        // A declared name that is not valid is passed over silently, so MakeDocument builds
        // prefixes from valid names.
        if (IsValidZoneName(name)) {
            names.emplace_back(name);
        }
    }
    return names;
}

// One collection folder seen through up to three database handles: m_Reader for lookups, m_Writer
// while an update is pending, and m_SearchDatabase for searches. Submit opens the writer and
// leaves its changes pending; Commit writes them and closes it. Open must have succeeded before
// anything else is called, because it loads the zone slots and body zones that indexing uses.
class XapianCollection : public Collection {
public:
    // Only copies the request and the session's settings; the disk is first touched in Open, which
    // can answer with a Status where a constructor could not.
    XapianCollection(const CollectionRequest& in_Request, const Xapian::Stem& in_Stem,
                     Gateway* in_pGateway, StatusSink* in_pStatus)
        : m_pContext(in_Request.m_pContext),
          m_Folder(in_Request.m_Folder),
          m_Owner(in_Request.m_Owner),
          m_Stem(in_Stem),
          m_bStems(!in_Stem.is_none()),
          m_pGateway(in_pGateway),
          m_pStatus(in_pStatus) {}

    // An update that was submitted without a Commit is still committed here. The exceptions have
    // to stop inside, since one leaving a destructor ends the program.
    ~XapianCollection() override {
        if (m_Writer) {
            try {
                m_Writer->commit();
                m_Writer->close();
            } catch (const Xapian::Error&) {
                // Nothing to report to at the end: what was not committed is lost.
            }
        }
    }

    Status Open() {
        try {
            m_Reader = Xapian::Database(m_Folder.string());
            // Loads the slots that earlier updates gave to date zones. A zone must keep its slot,
            // because the values of the documents already indexed are stored under that number.
            for (auto it = m_Reader.metadata_keys_begin(std::string(kZoneSlotKeyPrefix));
                 it != m_Reader.metadata_keys_end(std::string(kZoneSlotKeyPrefix)); ++it) {
                const std::string key = *it;
                const unsigned lSlot =
                    static_cast<unsigned>(std::stoul(m_Reader.get_metadata(key)));
                m_Slots[key.substr(kZoneSlotKeyPrefix.size())] = lSlot;
                // Keeps the next free slot one above the highest in use: with slots 12 and 15
                // recorded it becomes 16, and the gap between them is not filled.
                m_lNextSlot = std::max(m_lNextSlot, lSlot + 1);
            }
        } catch (const Xapian::Error& error) {
            // Xapian::Error does not derive from std::exception, hence two handlers: this one for
            // the database, the one below for a slot record that stoul cannot read as a number.
            const Status failure = FromXapian(error, "open the collection " + m_Folder.string());
            // The folder exists: what it holds is no database.
            return failure.Code() == ErrorCode::NotFound
                       ? Failure(ErrorCode::Corrupt, failure.Message())
                       : failure;
        } catch (const std::exception&) {
            return Failure(ErrorCode::Corrupt, "the zone slots of the collection " +
                                                   m_Folder.string() + " are damaged");
        }
        // Has to come before CheckFormat, which may rebuild the collection and then indexes the
        // body zones read here.
        m_BodyZones = ReadBodyZones(m_Folder / kZoneFile);
        // The owner is checked before the format, so that a collection of another book is refused
        // and not rebuilt from this one's gateway.
        if (Status owned = CheckOwner(); !owned) {
            return owned;
        }
        return CheckFormat();
    }

    // A new collection's format record, written before its first commit.
    static void RecordFormat(Xapian::WritableDatabase& io_Database) {
        io_Database.set_metadata(std::string(kFormatVersionKey), std::to_string(kFormatVersion));
    }

    void* Context() const override { return m_pContext; }
    const stdfs::path& Folder() const override { return m_Folder; }

    // Works through the keys in order and stops at the first failure. The keys before it stay
    // applied in the open writer and are written by the next Commit or by the destructor. A
    // deletion needs no gateway, as it does not read the document's text.
    Status Submit(std::span<const std::string> in_Keys, SubmitKind in_Kind) override {
        if (m_pGateway == nullptr && in_Kind == SubmitKind::kIndex) {
            return Failure(ErrorCode::Unsupported,
                           "no gateway to read documents for " + m_Folder.string());
        }
        if (Status opened = OpenWriter(); !opened) {
            return opened;
        }
        std::size_t lOrdinal = 0;
        for (const std::string& key : in_Keys) {
            ++lOrdinal;
            Xapian::docid lDocument = 0;
            try {
                if (in_Kind == SubmitKind::kDelete) {
                    lDocument = DeleteDocument(key);
                } else {
                    Result<Xapian::Document> document = MakeDocument(key);
                    if (!document) {
                        return document.GetStatus();
                    }
                    // Replaces the document that carries this key term, or adds one when there is
                    // none, so submitting a key twice leaves one document for it.
                    lDocument = m_Writer->replace_document(KeyTerm(key), *document);
                }
            } catch (const Xapian::Error& error) {
                return FromXapian(error, "submit the document " + key + " to " + m_Folder.string());
            }
            // The number in brackets is the Xapian document number; a deletion whose key was not
            // in the collection shows 0 there.
            if (m_pStatus != nullptr) {
                // The longest text is 9 + 20 + 2 + 10 + 2 = 43 characters with a 64-bit ordinal
                // and a 32-bit document number, so 64 bytes hold it. The key has no fixed length
                // and is appended as a string.
                char number[64];
                std::snprintf(number, sizeof number, "Document %zu (%u) ", lOrdinal, lDocument);
                m_pStatus->OnStatus(std::string(number) +
                                    (in_Kind == SubmitKind::kDelete ? "deleted " : "indexed ") +
                                    key);
            }
        }
        return {};
    }

    // Ends an update: writes the pending changes, closes the writer, which gives up Xapian's write
    // lock, and moves the reader to the new state. Without a pending update it just drops the
    // search state, so that the next search opens the database afresh.
    Status Commit() override {
        // Searches already running are not disturbed: a Xapian::Database is a counted handle, and
        // NewSearch gave them their own copy.
        m_SearchDatabase.reset();
        m_pSearchRanks.reset();
        if (!m_Writer) {
            return {};
        }
        try {
            m_Writer->commit();
            m_Writer->close();
            m_Writer.reset();
            m_Reader.reopen();
        } catch (const Xapian::Error& error) {
            // The writer is dropped after a failure too; otherwise Current would go on reading
            // from it and OpenWriter would take it for usable.
            m_Writer.reset();
            return FromXapian(error, "commit the collection " + m_Folder.string());
        }
        return {};
    }

    // There is no separate upkeep for this engine, so maintaining a collection amounts to
    // committing what is pending.
    Status Maintain() override { return Commit(); }

    // Counts through Current, so during an update the documents submitted but not yet committed
    // are included.
    Result<std::uint32_t> DocumentCount() override {
        try {
            return Current().get_doccount();
        } catch (const Xapian::Error& error) {
            return FromXapian(error, "count the documents of " + m_Folder.string());
        }
    }

    // Looks the key up as a term: its posting list holds the documents with that key, and since
    // Submit replaces by the same term the first entry is the one wanted. An empty list means that
    // the key is not indexed.
    Result<std::uint32_t> FindDocument(std::string_view in_Key) override {
        try {
            const Xapian::Database& database = Current();
            const std::string term = KeyTerm(in_Key);
            Xapian::PostingIterator it = database.postlist_begin(term);
            if (it == database.postlist_end(term)) {
                return Failure(ErrorCode::NotFound,
                               "no document " + std::string(in_Key) + " in " + m_Folder.string());
            }
            return *it;
        } catch (const Xapian::Error& error) {
            return FromXapian(
                error, "find the document " + std::string(in_Key) + " in " + m_Folder.string());
        }
    }

    // Reads through Current like FindDocument, so a number found there during an update can be
    // read here before the commit. A DocNotFoundError becomes NotFound in FromXapian.
    Result<std::string> DocumentKey(std::uint32_t in_lDocument) override {
        try {
            return ReadDocumentKey(Current(), in_lDocument);
        } catch (const Xapian::Error& error) {
            return FromXapian(error, "read the document " + std::to_string(in_lDocument) + " of " +
                                         m_Folder.string());
        }
    }

    Result<std::string> FieldValue(std::uint32_t in_lDocument, std::string_view in_Field) override {
        try {
            return ReadFieldValue(Current(), in_lDocument, in_Field);
        } catch (const Xapian::Error& error) {
            return FromXapian(error, "read the document " + std::to_string(in_lDocument) + " of " +
                                         m_Folder.string());
        }
    }

    // Searches read the committed state and not the writer, so documents submitted but not
    // committed are not found yet.
    Result<std::unique_ptr<Search>> NewSearch(const SearchRequest& in_Request) override {
        try {
            // Must run before m_pSearchRanks is read in the next statement, because it may replace
            // the ranks together with the database; in the other order a search could sort by the
            // ranks of an older state.
            const Xapian::Database database = SearchDatabase();
            return StartSearch(database, m_pSearchRanks, m_Stem, in_Request);
        } catch (const Xapian::Error& error) {
            const Status failure = FromXapian(error, "search the collection " + m_Folder.string());
            return failure;
        }
    }

private:
    // The recorded owner against the one asked for: another book's collection is damage.
    Status CheckOwner() {
        // A caller that names no owner skips the check, and a collection without an owner record
        // is accepted for any owner; Create leaves the record out when the request has none.
        if (m_Owner.empty()) {
            return {};
        }
        std::string stored;
        try {
            stored = m_Reader.get_metadata(std::string(kOwnerKey));
        } catch (const Xapian::Error& error) {
            return FromXapian(error, "read the owner of the collection " + m_Folder.string());
        }
        if (stored.empty() || stored == m_Owner) {
            return {};
        }
        return Failure(ErrorCode::Corrupt, "the collection " + m_Folder.string() +
                                               " indexes the book " + stored + ", not " + m_Owner +
                                               ": it is damaged");
    }

    // The stored format against this build's: the same is fine, a newer one is refused, any
    // other (none, older, unreadable) has the collection rebuilt.
    Status CheckFormat() {
        std::string stored;
        try {
            stored = m_Reader.get_metadata(std::string(kFormatVersionKey));
        } catch (const Xapian::Error& error) {
            return FromXapian(error, "read the format of the collection " + m_Folder.string());
        }
        if (stored == std::to_string(kFormatVersion)) {
            return {};
        }
        // The limit of nine digits keeps stoul within range. A longer digit string counts as
        // unreadable and takes the rebuild path, like text that is no number.
        const bool bNumber = !stored.empty() && stored.size() <= 9 &&
                             stored.find_first_not_of("0123456789") == std::string::npos;
        if (bNumber && std::stoul(stored) > kFormatVersion) {
            return Failure(ErrorCode::Unsupported,
                           "the collection " + m_Folder.string() + " has format " + stored +
                               ", written by a newer version of the program; this version "
                               "reads format " +
                               std::to_string(kFormatVersion));
        }
        const std::string described =
            stored.empty() ? std::string("no format record") : "format \"" + stored + "\"";
        // MakeDocument reads from the gateway without testing it for null, so the rebuild may not
        // start without one.
        if (m_pGateway == nullptr) {
            return Failure(ErrorCode::Corrupt, "the collection " + m_Folder.string() + " has " +
                                                   described +
                                                   " and must be rebuilt, but there is no "
                                                   "gateway to read its documents from");
        }
        return Rebuild(described);
    }

    // Indexes every document of the collection again from the gateway, by the keys it holds,
    // and records the format, all in one transaction.
    Status Rebuild(const std::string& in_Described) {
        if (Status opened = OpenWriter(); !opened) {
            return opened;
        }
        const std::string what =
            "rebuild the collection " + m_Folder.string() + " (" + in_Described + ")";
        try {
            std::vector<std::string> keys;
            // The key term of an empty key is the bare prefix that all key terms share; what
            // follows it in a term is the key itself.
            const std::string prefix = KeyTerm("");
            // The keys are collected before the first replacement, so the walk over the terms does
            // not run while those same terms are being rewritten.
            for (auto it = m_Writer->allterms_begin(prefix); it != m_Writer->allterms_end(prefix);
                 ++it) {
                keys.push_back((*it).substr(prefix.size()));
            }
            // The argument asks for a flushed transaction: the new documents, new zone slots and
            // the format record reach the disk together or not at all. After a failure the folder
            // still holds the old documents under the old format, and the next Open tries again.
            m_Writer->begin_transaction(true);
            for (const std::string& key : keys) {
                Result<Xapian::Document> document = MakeDocument(key);
                if (!document) {
                    // One document that cannot be read gives up the whole rebuild; going on would
                    // record the current format over a document still indexed in the old way.
                    m_Writer->cancel_transaction();
                    m_Writer.reset();
                    return Failure(ErrorCode::Corrupt,
                                   "cannot " + what + ": " + document.Message());
                }
                m_Writer->replace_document(KeyTerm(key), *document);
            }
            RecordFormat(*m_Writer);
            m_Writer->commit_transaction();
            m_Writer->close();
            m_Writer.reset();
            // The reader was opened on the state before the rebuild and would go on showing it.
            m_Reader.reopen();
        } catch (const Xapian::Error& error) {
            m_Writer.reset();
            return FromXapian(error, what);
        }
        return {};
    }

    // The database as this object sees it: the writer during an update, else the reader.
    Xapian::Database& Current() {
        if (m_Writer) {
            return *m_Writer;
        }
        m_Reader.reopen();
        return m_Reader;
    }

    // The database that searches read: opened once and shared by the searches while the
    // collection's version file stays the same file with the same time (every commit, ours or
    // another process's, replaces it); never reopened in place, so a running search keeps the
    // state it started on. The sort ranks of that state go with it.
    Xapian::Database SearchDatabase() {
        struct stat version {};
        // The file is examined before the database is opened. If a commit falls between the two,
        // the stamp is older than the state opened and the next call merely opens once more; the
        // other way round, an old state would be kept under a new stamp.
        const bool bStamped = ::stat((m_Folder / "iamglass").c_str(), &version) == 0;
        // When the file cannot be examined, bSame is false and each call opens the database anew.
        // Inode, time to the nanosecond and size are compared together, so two commits within the
        // same second are still told apart.
        const bool bSame = bStamped && version.st_ino == m_SearchStamp.st_ino &&
                           version.st_mtim.tv_sec == m_SearchStamp.st_mtim.tv_sec &&
                           version.st_mtim.tv_nsec == m_SearchStamp.st_mtim.tv_nsec &&
                           version.st_size == m_SearchStamp.st_size;
        if (!m_SearchDatabase || !bSame) {
            // If opening throws, the optional is left empty, so the next call tries again whatever
            // the stamp says.
            m_SearchDatabase.emplace(m_Folder.string());
            m_pSearchRanks = std::make_shared<SortRanks>(*m_SearchDatabase);
            m_SearchStamp = {};
            if (bStamped) {
                m_SearchStamp = version;
            }
        }
        return *m_SearchDatabase;
    }

    // The writer is opened on first need and kept across Submit calls until Commit. Xapian allows
    // one writer per database, so while another holds the lock this answers InUse through
    // FromXapian.
    Status OpenWriter() {
        if (m_Writer) {
            return {};
        }
        try {
            m_Writer.emplace(m_Folder.string(), Xapian::DB_OPEN);
        } catch (const Xapian::Error& error) {
            return FromXapian(error, "open the collection " + m_Folder.string() + " for writing");
        }
        return {};
    }

    // The number is looked up first because delete_document by term does not return it. Xapian
    // numbers documents from 1, which leaves 0 free to mean that there was none.
    Xapian::docid DeleteDocument(const std::string& in_Key) {
        const std::string term = KeyTerm(in_Key);
        Xapian::PostingIterator it = m_Writer->postlist_begin(term);
        if (it == m_Writer->postlist_end(term)) {
            return 0;
        }
        const Xapian::docid lDocument = *it;
        m_Writer->delete_document(term);
        return lDocument;
    }

    // Builds the complete document for a key: the key as its data and unique term, the title and
    // media values, the terms of the head zones, and the words of the body. The first failing read
    // ends it, so a partly filled document is not returned. The writer must be open, as a new date
    // zone records its slot there.
    Result<Xapian::Document> MakeDocument(const std::string& in_Key) {
        Xapian::Document document;
        document.set_data(in_Key);
        document.add_boolean_term(KeyTerm(in_Key));
        for (const auto& [field, lSlot] :
             {std::pair<std::string_view, unsigned>{"TITLE", kTitleSlot}, {"MEDIA", kMediaSlot}}) {
            Result<std::string> value = m_pGateway->ReadField(m_pContext, in_Key, field);
            if (!value) {
                return value.GetStatus();
            }
            // The title is stored twice: as the gateway gives it for sorting, and below in UTF-8
            // for reading. A media value always gets a sort key: "6" gives "0000000006", and an
            // empty one gives the lone 0xFF byte that sorts after the numbers, with no value in
            // kMediaSlot.
            if (lSlot == kTitleSlot && !value->empty()) {
                document.add_value(kTitleOrderSlot, *value);
            } else if (lSlot == kMediaSlot) {
                document.add_value(kMediaOrderSlot, MediaOrderKey(*value));
            }
            if (!value->empty()) {
                document.add_value(lSlot, plat::fs::Cp1252ToUtf8(*value));
            }
        }
        Result<std::string> text = ReadText(in_Key);
        if (!text) {
            return text.GetStatus();
        }
        const IndexDocumentParts parts = SplitIndexDocument(*text);
        for (const IndexZone& zone : parts.m_Zones) {
            IndexZoneContent(document, zone.m_Name, zone.m_Content);
        }
        // The body goes in with an empty prefix, including the text inside the declared elements.
        // The loop below indexes those elements again under their own prefix, so such a word is
        // found both in the whole body and in its zone.
        IndexWords(document, parts.m_Body, "");
        for (const std::string& element : m_BodyZones) {
            const std::string prefix = ZonePrefix(element);
            for (const std::string_view content : ElementContents(parts.m_Body, element)) {
                IndexWords(document, content, prefix);
            }
        }
        return document;
    }

    // Reads the stream to its end, which is a read of 0 bytes. An error on the way discards what
    // was read so far, so a cut-off text is not indexed as if it were whole.
    Result<std::string> ReadText(const std::string& in_Key) {
        Result<std::unique_ptr<TextStream>> stream = m_pGateway->OpenText(m_pContext, in_Key);
        if (!stream) {
            return stream.GetStatus();
        }
        // Each chunk lands in a buffer the collection keeps, so that reading a document
        // neither allocates nor zeroes a chunk, and is appended to the text.
        m_ChunkBuffer.resize(kChunk);
        std::string text;
        for (;;) {
            Result<std::size_t> lRead = (*stream)->Read(m_ChunkBuffer.data(), kChunk);
            if (!lRead) {
                return lRead.GetStatus();
            }
            if (*lRead == 0) {
                return text;
            }
            // The cap keeps the append inside the buffer even if a reader reports more bytes than
            // it was asked for.
            text.append(m_ChunkBuffer.data(), std::min(*lRead, kChunk));
        }
    }

    // Chooses one of three forms, in this order. Marked values become one boolean term each:
    // "XXXParisXXX;XXXRomeXXX" gives one for Paris and one for Rome. Content that is a single date
    // word becomes a value and two terms. Anything else is indexed as words under the zone's
    // prefix.
    void IndexZoneContent(Xapian::Document& io_Document, std::string_view in_Zone,
                          std::string_view in_Content) {
        const std::string prefix = ZonePrefix(in_Zone);
        if (prefix.empty()) {
            return;  // a name that cannot make terms
        }
        const std::vector<std::string_view> values = MarkedValues(in_Content);
        if (!values.empty()) {
            for (const std::string_view value : values) {
                const std::string term = ValueTerm(in_Zone, value);
                if (!term.empty()) {
                    io_Document.add_boolean_term(term);
                }
            }
            // Marked content ends here even when none of its values made a term; it is not indexed
            // as words instead.
            return;
        }
        const std::string_view date = Trim(in_Content);
        if (IsDateWord(date)) {
            // A document holds one value per slot, so if the zone occurs twice the later date
            // replaces the earlier one there, while the terms of both remain.
            io_Document.add_value(SlotOf(UpperZone(prefix)), std::string(date));
            io_Document.add_boolean_term(prefix + std::string(date));
            // This term leaves out the first ten bytes of the date word, so IsDateWord may not
            // accept anything shorter than that: substr would throw.
            io_Document.add_boolean_term(prefix + std::string(date.substr(10)));
            return;
        }
        IndexWords(io_Document, in_Content, prefix);
    }

    // Adds the words of one text under a prefix. Each call has its own tokenizer, so positions
    // count from the start of the text given. The gaps left by breaks are stored as they are:
    // "end. Next" has positions 1 and 3, so the two words do not stand next to each other for a
    // phrase.
    void IndexWords(Xapian::Document& io_Document, std::string_view in_Text,
                    const std::string& in_Prefix) {
        Tokenizer tokenizer(in_Text);
        Word word;
        while (tokenizer.Next(word)) {
            const std::string term = WordTerm(in_Prefix, tokenizer.WordText(word));
            if (term.empty()) {
                continue;  // too long for the engine: skipped, its position kept
            }
            io_Document.add_posting(term, word.m_lPosition);
            if (m_bStems) {
                // Stems carry a leading "Z" that keeps them apart from the words as written: in
                // English "running" adds "Zrun". They are stored without positions, so phrases
                // rest on the written words. The stemmer is given the term without its prefix,
                // which would otherwise be taken for part of the word.
                const std::string stem = "Z" + in_Prefix + m_Stem(term.substr(in_Prefix.size()));
                // The first test drops an empty stem, which would leave a term of nothing but "Z"
                // and the prefix; the second keeps to the term length limit.
                if (stem.size() > 1 + in_Prefix.size() && stem.size() <= kMaxTermBytes) {
                    io_Document.add_term(stem);
                }
            }
        }
    }

    // The value slot of a date zone, given one on first use and recorded in the metadata.
    unsigned SlotOf(const std::string& in_UpperZone) {
        auto found = m_Slots.find(in_UpperZone);
        if (found != m_Slots.end()) {
            return found->second;
        }
        // The new slot goes through the same writer as the document that uses it, so both are
        // committed together. The writer must be open, which Submit and Rebuild see to before they
        // call MakeDocument.
        const unsigned lSlot = m_lNextSlot++;
        m_Slots.emplace(in_UpperZone, lSlot);
        m_Writer->set_metadata(std::string(kZoneSlotKeyPrefix) + in_UpperZone,
                               std::to_string(lSlot));
        return lSlot;
    }

    // Belongs to the caller; it is handed to the gateway with each read and not looked into here.
    void* m_pContext;
    stdfs::path m_Folder;
    std::string m_Owner;
    Xapian::Stem m_Stem;
    bool m_bStems;
    // Borrowed, and may be null: deleting, looking up and searching work without it, indexing does
    // not.
    Gateway* m_pGateway;
    StatusSink* m_pStatus;
    Xapian::Database m_Reader;
    // Holds a value exactly while an update is open, which is what Current and Commit go by.
    std::optional<Xapian::WritableDatabase> m_Writer;
    std::optional<Xapian::Database> m_SearchDatabase;
    std::shared_ptr<SortRanks> m_pSearchRanks;  // of m_SearchDatabase's state
    // All zero when the version file could not be examined at the last opening.
    struct stat m_SearchStamp {};
    std::vector<std::string> m_BodyZones;
    std::string m_ChunkBuffer;  // where ReadText receives each chunk
    std::map<std::string, unsigned> m_Slots;
    // Stays above every slot in m_Slots, so a new date zone cannot take over another zone's
    // values.
    unsigned m_lNextSlot = kFirstZoneSlot;
};

// Carries what the collections of one language share. Each collection gets a copy of the stemmer
// but the bare pointers to the gateway and the status sink, so those two must outlive the session
// and its collections.
class XapianSession : public Session {
public:
    XapianSession(const SessionSetup& in_Setup, Xapian::Stem in_Stem, std::string in_StemName)
        : m_lLanguage(in_Setup.m_lLanguage),
          m_pGateway(in_Setup.m_pGateway),
          m_pStatus(in_Setup.m_pStatus),
          m_Stem(std::move(in_Stem)),
          m_StemName(std::move(in_StemName)) {}

    int Language() const override { return m_lLanguage; }
    std::string StemmerName() const override { return m_StemName; }

    // A new collection is first laid down by Create and then opened in the same way as an existing
    // one, so both pass the same checks. When the existence test itself fails, the folder counts
    // as missing.
    Result<std::unique_ptr<Collection>> OpenCollection(
        const CollectionRequest& in_Request) override {
        const stdfs::path& folder = in_Request.m_Folder;
        std::error_code error;
        const bool bExists = stdfs::exists(folder, error);
        if (in_Request.m_bCreate) {
            if (bExists) {
                return Failure(ErrorCode::Exists,
                               "the collection folder " + folder.string() + " exists already");
            }
            if (Status created = Create(in_Request); !created) {
                return created;
            }
        } else if (!bExists) {
            return Failure(ErrorCode::NotFound,
                           "the collection folder " + folder.string() + " does not exist");
        }
        auto pCollection =
            std::make_unique<XapianCollection>(in_Request, m_Stem, m_pGateway, m_pStatus);
        if (Status opened = pCollection->Open(); !opened) {
            return opened;
        }
        return std::unique_ptr<Collection>(std::move(pCollection));
    }

private:
    static Status Create(const CollectionRequest& in_Request) {
        std::error_code error;
        // create_directories also answers false when the folder is already there, so a folder that
        // another process makes after the check in OpenCollection is refused and not shared.
        if (!stdfs::create_directories(in_Request.m_Folder, error)) {
            return Failure(ErrorCode::Io, "cannot make the collection folder " +
                                              in_Request.m_Folder.string() + ": " +
                                              error.message());
        }
        if (Status laid = LayDownZoneFile(in_Request.m_Folder, in_Request.m_StyleFolder); !laid) {
            return laid;
        }
        try {
            Xapian::WritableDatabase database(in_Request.m_Folder.string(), Xapian::DB_CREATE);
            // Without this record the Open that follows would find no format and start a rebuild
            // of the empty collection.
            XapianCollection::RecordFormat(database);
            if (!in_Request.m_Owner.empty()) {
                database.set_metadata(std::string(kOwnerKey), in_Request.m_Owner);
            }
            database.commit();
            database.close();
        } catch (const Xapian::Error& xapianError) {
            return FromXapian(xapianError, "create the collection " + in_Request.m_Folder.string());
        }
        return {};
    }

    int m_lLanguage;
    Gateway* m_pGateway;
    StatusSink* m_pStatus;
    Xapian::Stem m_Stem;
    std::string m_StemName;
};

class XapianKit : public Kit {
public:
    Result<std::unique_ptr<Session>> OpenSession(const SessionSetup& in_Setup) override {
        // The number is used as an index into kStemmers below, so it must be checked first.
        if (in_Setup.m_lLanguage < 0 || in_Setup.m_lLanguage >= kLanguageCount) {
            return Failure(ErrorCode::InvalidName,
                           "no search language " + std::to_string(in_Setup.m_lLanguage));
        }
        std::error_code error;
        if (!stdfs::is_directory(in_Setup.m_LocaleFolder, error)) {
            return Failure(ErrorCode::NotFound,
                           "the locale folder " + in_Setup.m_LocaleFolder.string() +
                               " of language " + std::to_string(in_Setup.m_lLanguage) +
                               " does not exist");
        }
        // Language 0 gives "english" and 13 gives "turkish". Language 14 has an empty name: the
        // stemmer then stays default-made, which Xapian treats as none, and the collections index
        // no stems.
        const std::string name(kStemmers[static_cast<std::size_t>(in_Setup.m_lLanguage)]);
        Xapian::Stem stem;
        try {
            if (!name.empty()) {
                stem = Xapian::Stem(name);
            }
        } catch (const Xapian::Error& xapianError) {
            return FromXapian(xapianError, "make the stemmer " + name);
        }
        return std::unique_ptr<Session>(std::make_unique<XapianSession>(in_Setup, stem, name));
    }
};

}  // namespace

}  // namespace plat::fulltext

// The entry point by which the library's loader gets the kit; C linkage keeps the symbol name free
// of C++ mangling. The kit is built on the first call and belongs to the library: callers must not
// delete it or use it after the library is unloaded.
extern "C" __attribute__((visibility("default"))) plat::fulltext::Kit* QuilloraFullTextKit() {
    static plat::fulltext::XapianKit s_Kit;
    return &s_Kit;
}
