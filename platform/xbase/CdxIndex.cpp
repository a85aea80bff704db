/*
 * Keeps the sorted key lists of a table's tags in one index file and brings them into step as
 * records change. Create and Open both end with a list of tag states, each pairing a compiled key
 * and filter with the offset of its header, and every later call reaches a tag by its position in
 * that list. A change enters through OnAppend, OnWrite or Rebuild, takes the index lock in Locked,
 * and works tag by tag: the filter decides whether the record belongs, KeyOf builds the folded
 * key, and a tree made for the call stores it. Rebuild and CheckAgainst both derive the expected
 * entries with EntriesFrom, so they agree on what a tag should hold.
 */
#include "platform/xbase/CdxIndex.h"

#include <algorithm>
#include <random>

#include "platform/EachUnit.h"
#include "platform/xbase/EngineStatus.h"

namespace plat::xbase {

namespace {

// Also the key length of the directory tree; Open compares the file header's key length with it to
// recognise a compound index.
constexpr std::size_t kTagNameLength = 10;
// Offset of the file header. Passing it where a tag's header offset would go lets the tag
// directory be read and written by the same tree code as a tag.
constexpr std::uint32_t kFileHeader = 0;

// The cast to an unsigned byte keeps characters above 127 from reaching UpperAscii as negative
// values.
std::string UpperName(std::string_view in_Name) {
    std::string name(in_Name);
    for (char& c : name) {
        c = static_cast<char>(UpperAscii(static_cast<std::uint8_t>(c)));
    }
    return name;
}

// Expects a name that UpperName has already treated, since a lower-case letter is refused here. An
// empty name skips the loop and fails on the initial test.
Status CheckTagName(const std::string& in_Name) {
    bool bValid = !in_Name.empty() && in_Name.size() <= kTagNameLength;
    for (char c : in_Name) {
        bValid = bValid && ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
    }
    if (!bValid) {
        return Status::Failure(ErrorCode::InvalidName, "invalid tag name \"" + in_Name +
                                                           "\": 1 to 10 letters, digits or '_'");
    }
    return {};
}

// The directory tree holds keys of one fixed length, so "NAME" becomes "NAME" and six blanks. Open
// trims the blanks again; nothing is lost, as CheckTagName admits no blank in a name.
std::string DirectoryKey(const std::string& in_Name) {
    std::string key = in_Name;
    key.resize(kTagNameLength, ' ');
    return key;
}

CdxNode EmptyRoot() {
    CdxNode root;
    root.m_wAttributes = CdxNode::kRoot | CdxNode::kLeaf;
    return root;
}

// Gives a tree its first page, a root that is also a leaf and has no entries. The page has to be
// encoded with the key length the tree is later opened with.
Status WriteEmptyRoot(CdxFile& io_File, std::uint32_t in_lPage, std::size_t in_lKeyLength) {
    CdxPage page{};
    EncodeNode(EmptyRoot(), in_lKeyLength, page);
    return io_File.WritePage(in_lPage, page);
}

// A new file's change counters start at random: a handle still caching pages of the file
// this one replaces must not find the counter it knew.
std::uint32_t FirstCounter() {
    static std::random_device device;
    return static_cast<std::uint32_t>(device());
}

}  // namespace

// The source can be read through once. The position sits behind a shared pointer because a
// std::function may be copied, and all copies then advance the same position instead of each
// starting over.
CdxRecordSource RecordsInMemory(const std::vector<std::vector<std::uint8_t>>& in_Records) {
    auto pNext = std::make_shared<std::size_t>(0);
    return [&in_Records, pNext](CdxRecord& io_Record) {
        if (*pNext == in_Records.size()) {
            return false;
        }
        io_Record.m_lRecord = static_cast<std::uint32_t>(*pNext + 1);
        // Points into the caller's vector rather than copying it. The number set above is one more
        // than the position, so position 0 is handed out as record 1; the increment here has to
        // come after that.
        io_Record.m_Bytes = in_Records[(*pNext)++];
        return true;
    };
}

Result<std::unique_ptr<CdxIndex>> CdxIndex::Create(const std::string& in_Path,
                                                   const RecordLayout& in_Layout,
                                                   const std::vector<CdxTagDefinition>& in_Tags,
                                                   CdxCollation in_Collation) {
    // Everything is checked before the file is touched.
    std::vector<TagState> tags;
    for (const CdxTagDefinition& definition : in_Tags) {
        Result<KeyExpression> key = KeyExpression::Compile(definition.m_Expression, in_Layout);
        if (!key) {
            return key.GetStatus();
        }
        Result<FilterExpression> filter = FilterExpression::Compile(definition.m_Filter, in_Layout);
        if (!filter) {
            return filter.GetStatus();
        }
        // The definition is copied as given, then its name and filter are replaced below by the
        // forms that go into the file: the name in upper case, the filter as the compiled filter
        // gives its text.
        TagState tag{definition, std::move(key).Value(), std::move(filter).Value()};
        tag.m_Collation = in_Collation;
        tag.m_Definition.m_Name = UpperName(definition.m_Name);
        tag.m_Definition.m_Filter = tag.m_Filter.Text();
        if (Status named = CheckTagName(tag.m_Definition.m_Name); !named) {
            return named;
        }
        // The names compared are already in upper case, so "name" and "Name" count as duplicates.
        for (const TagState& other : tags) {
            if (other.m_Definition.m_Name == tag.m_Definition.m_Name) {
                return Status::Failure(ErrorCode::Exists,
                                       "duplicate tag name \"" + tag.m_Definition.m_Name + "\"");
            }
        }
        // Uses the filter text that will be written, not the one passed in. An expression of 300
        // bytes with a filter of 210 gives 512 and passes; one byte more is refused.
        if (definition.m_Expression.size() + tag.m_Definition.m_Filter.size() + 2 > 512) {
            return Status::Failure(ErrorCode::TooLong, "index expression and filter of tag " +
                                                           tag.m_Definition.m_Name +
                                                           " are longer than the expression pool");
        }
        tags.push_back(std::move(tag));
    }

    Result<CdxFile> created = CdxFile::Create(in_Path);
    if (!created) {
        return created.GetStatus();
    }
    // Plain new, because std::make_unique cannot reach the private constructor.
    std::unique_ptr<CdxIndex> index(new CdxIndex(std::move(created).Value(), in_Collation));
    if (Status written = index->WriteNewFile(tags); !written) {
        return written;
    }
    // Moved in only after WriteNewFile has put each tag's header offset into its state; Tree needs
    // that offset to find the tag.
    index->m_Tags = std::move(tags);
    // The page budget belongs to the index, so the caches can join it only once the index exists.
    // A tag's cache is held by pointer and keeps its address when the tag state is moved.
    for (TagState& tag : index->m_Tags) {
        tag.m_pCache->Share(index->m_pPageBudget);
    }
    return index;
}

// Space is taken strictly in file order, and that order is what Open later uses to restore the
// order of definition. With headers of 1024 bytes and pages of 512, the directory root lies at
// 1024, the first tag's header at 1536 and its root at 2560, and the second tag's header at 3072.
Status CdxIndex::WriteNewFile(std::vector<TagState>& io_Tags) {
    CdxFile& file = m_File;
    CdxHeader fileHeader;
    fileHeader.m_wKeyLength = kTagNameLength;
    fileHeader.m_Options = CdxHeader::kCompact | CdxHeader::kCompound | CdxHeader::kStructure;
    fileHeader.m_Collation = static_cast<std::uint8_t>(m_Collation);
    // Must be the first space taken in the new file, since the header is written to kFileHeader
    // and not to the offset returned here.
    if (Result<std::uint32_t> lHeader = file.AppendSpace(kCdxHeaderSize); !lHeader) {
        return lHeader.GetStatus();
    }
    Result<std::uint32_t> lDirectoryRoot = file.AppendSpace(kCdxPageSize);
    if (!lDirectoryRoot) {
        return lDirectoryRoot.GetStatus();
    }
    fileHeader.m_lRoot = *lDirectoryRoot;
    if (Status written = file.WriteHeader(kFileHeader, fileHeader); !written) {
        return written;
    }
    if (Status written = WriteEmptyRoot(file, fileHeader.m_lRoot, kTagNameLength); !written) {
        return written;
    }
    // The tree is given a header offset and no root, so the file header and the empty root page
    // are both written before it is used.
    CdxTree directory(file, kFileHeader, kTagNameLength);
    for (TagState& tag : io_Tags) {
        Result<std::uint32_t> lHeader = file.AppendSpace(kCdxHeaderSize);
        if (!lHeader) {
            return lHeader.GetStatus();
        }
        Result<std::uint32_t> lRoot = file.AppendSpace(kCdxPageSize);
        if (!lRoot) {
            return lRoot.GetStatus();
        }
        // Kept in the caller's tag state, which becomes the index's own once Create has finished.
        tag.m_lHeader = *lHeader;
        CdxHeader header;
        header.m_lRoot = *lRoot;
        header.m_wKeyLength = static_cast<std::uint16_t>(tag.m_Key.Length());
        header.m_Options = CdxHeader::kCompact |
                           (tag.m_Definition.m_bUnique ? CdxHeader::kUnique : 0) |
                           (tag.m_Filter.IsEmpty() ? 0 : CdxHeader::kForFilter);
        header.m_Collation = static_cast<std::uint8_t>(tag.m_Collation);
        header.m_lCounter = FirstCounter();
        header.m_bDescending = tag.m_Definition.m_bDescending;
        header.m_Expression = tag.m_Definition.m_Expression;
        header.m_Filter = tag.m_Definition.m_Filter;
        if (Status written = file.WriteHeader(tag.m_lHeader, header); !written) {
            return written;
        }
        if (Status written = WriteEmptyRoot(file, header.m_lRoot, tag.m_Key.Length()); !written) {
            return written;
        }
        // In the directory an entry's record number is the offset of the tag's header. The tag is
        // listed last, after its header and root page are written, so the directory does not name
        // a header that is still blank.
        if (Status listed =
                directory.Insert({DirectoryKey(tag.m_Definition.m_Name), tag.m_lHeader});
            !listed) {
            return listed;
        }
    }
    return {};
}

namespace {

// Why this engine cannot keep a tag: a key or filter it cannot evaluate, or a key over
// Visual FoxPro's nullable fields (a byte before the key says whether it is null). None when
// it can, or when the expressions fail otherwise (the caller refuses those as they are).
std::optional<Status> Unusable(const Result<KeyExpression>& in_Key,
                               const Result<FilterExpression>& in_Filter,
                               const CdxHeader& in_Header, const RecordLayout& in_Layout) {
    if (!in_Key || !in_Filter) {
        // When both expressions failed, the key's failure decides. A key that failed for another
        // reason therefore yields none here, even if the filter is unsupported.
        const Status& failed = !in_Key ? in_Key.GetStatus() : in_Filter.GetStatus();
        return failed.Code() == ErrorCode::Unsupported ? std::optional<Status>(failed)
                                                       : std::nullopt;
    }
    // A key that compiles to 8 bytes under a header that says 9 is taken as nullable only if the
    // layout has null flags. Without them Open goes on to its own length check and refuses the tag
    // as damaged.
    if (in_Header.m_wKeyLength == in_Key->Length() + 1 && in_Layout.HasNullFlags()) {
        return Status::Failure(ErrorCode::Unsupported, "nullable keys are not supported (key " +
                                                           in_Header.m_Expression + ")");
    }
    return std::nullopt;
}

// The collation of an index as a whole: the file header's, or the tags' where each of them
// folds case while the file header says nothing (as some other programs leave it).
CdxCollation IndexCollation(const CdxHeader& in_FileHeader,
                            const std::vector<std::uint8_t>& in_TagCollations) {
    const auto noCase = static_cast<std::uint8_t>(CdxCollation::kNoCase);
    // The test for an empty list is needed because std::all_of is true of no elements, which would
    // make an index without tags fold case. With a file header of kMachine, tags of {kNoCase,
    // kNoCase} give kNoCase, and {kNoCase, kMachine} give kMachine.
    if (in_FileHeader.m_Collation == noCase ||
        (!in_TagCollations.empty() &&
         std::all_of(in_TagCollations.begin(), in_TagCollations.end(),
                     [&](std::uint8_t in_Collation) { return in_Collation == noCase; }))) {
        return CdxCollation::kNoCase;
    }
    return CdxCollation::kMachine;
}

}  // namespace

// Opens the file read-only and needs no record layout, so it also answers for an index whose
// expressions could not be compiled.
Result<CdxCollation> CdxIndex::RecordedCollation(const std::string& in_Path) {
    Result<CdxFile> opened = CdxFile::Open(in_Path, true);
    if (!opened) {
        return opened.GetStatus();
    }
    // The header's decoding refuses a collation no index has.
    Result<CdxHeader> fileHeader = opened->ReadHeader(kFileHeader);
    if (!fileHeader) {
        return fileHeader.GetStatus();
    }
    Result<std::vector<CdxEntry>> directory = CdxTree(*opened, kFileHeader, kTagNameLength).All();
    if (!directory) {
        return directory.GetStatus();
    }
    std::vector<std::uint8_t> tagCollations;
    for (const CdxEntry& entry : *directory) {
        Result<CdxHeader> header = opened->ReadHeader(entry.m_lRecord);
        if (!header) {
            return header.GetStatus();
        }
        tagCollations.push_back(header->m_Collation);
    }
    return IndexCollation(*fileHeader, tagCollations);
}

Result<std::unique_ptr<CdxIndex>> CdxIndex::Open(const std::string& in_Path,
                                                 const RecordLayout& in_Layout, bool in_bReadOnly) {
    Result<CdxFile> opened = CdxFile::Open(in_Path, in_bReadOnly);
    if (!opened) {
        return opened.GetStatus();
    }
    Result<CdxHeader> fileHeader = opened->ReadHeader(kFileHeader);
    if (!fileHeader) {
        return fileHeader.GetStatus();
    }
    if (fileHeader->m_wKeyLength != kTagNameLength ||
        (fileHeader->m_Options & CdxHeader::kCompound) == 0) {
        return CorruptFile("index " + in_Path + " is not a compound index");
    }
    Result<std::vector<CdxEntry>> directory = CdxTree(*opened, kFileHeader, kTagNameLength).All();
    if (!directory) {
        return directory.GetStatus();
    }
    // The directory comes back sorted by name. Sorting by header offset restores the order of
    // definition: a tag "ZIP" with its header at 1536 comes before "AGE" at 3072.
    std::sort(directory->begin(), directory->end(),
              [](const CdxEntry& a, const CdxEntry& b) { return a.m_lRecord < b.m_lRecord; });

    // The collation passed here is provisional; it is settled at the end, when the tags' own
    // collations are known. The file moves into the index, so the reads that follow go through its
    // m_File.
    std::unique_ptr<CdxIndex> index(new CdxIndex(
        std::move(opened).Value(), static_cast<CdxCollation>(fileHeader->m_Collation)));
    std::vector<std::uint8_t> tagCollations;
    for (const CdxEntry& entry : *directory) {
        // Strips the padding DirectoryKey adds. For "NAME" and six blanks the last non-blank is at
        // 3, so 4 characters stay. For a key of blanks alone the search gives npos, and adding 1
        // wraps to 0, which leaves an empty name.
        std::string name = entry.m_Key.substr(0, entry.m_Key.find_last_not_of(' ') + 1);
        Result<CdxHeader> header = index->m_File.ReadHeader(entry.m_lRecord);
        if (!header) {
            return header.GetStatus();
        }
        auto refuse = [&](const Status& in_Cause, const std::string& in_Why) {
            return Restate(in_Cause, "index " + in_Path + " tag " + name + ": " + in_Why);
        };
        Result<KeyExpression> key = KeyExpression::Compile(header->m_Expression, in_Layout);
        Result<FilterExpression> filter = FilterExpression::Compile(header->m_Filter, in_Layout);
        // A tag this engine cannot keep refuses a writable open (the tag would fall behind
        // the records); a read-only open sets it aside: the table's other tags, its records
        // and its walks in record order stay of use.
        if (std::optional<Status> unusable = Unusable(key, filter, *header, in_Layout)) {
            if (!in_bReadOnly) {
                return refuse(*unusable, unusable->Message());
            }
            index->m_SetAside.push_back(
                {name, Restate(*unusable, "index " + in_Path + " tag " + name +
                                              " is set aside, not used: " + unusable->Message())});
            continue;
        }
        // Reached only by failures other than Unsupported, since Unusable has taken those. They
        // refuse the open even when it is read-only.
        if (!key) {
            return refuse(key.GetStatus(), key.Message());
        }
        if (!filter) {
            return refuse(filter.GetStatus(), filter.Message());
        }
        CdxTagDefinition definition{name, header->m_Expression, header->m_Filter,
                                    (header->m_Options & CdxHeader::kUnique) != 0,
                                    header->m_bDescending};
        TagState tag{definition, std::move(key).Value(), std::move(filter).Value()};
        tag.m_lHeader = entry.m_lRecord;
        const Status damaged = CorruptFile("damaged tag header");
        // The tree is opened with the compiled key's length while its pages were written with the
        // header's, so a mismatch would make every page decode wrongly.
        if (tag.m_Key.Length() != header->m_wKeyLength) {
            return refuse(damaged, "key length " + std::to_string(header->m_wKeyLength) +
                                       " does not match its expression");
        }
        // Each tag folds keys as its own header says.
        tag.m_Collation = static_cast<CdxCollation>(header->m_Collation);
        tagCollations.push_back(header->m_Collation);
        tag.m_pCache->Share(index->m_pPageBudget);
        index->m_Tags.push_back(std::move(tag));
    }
    index->m_Collation = IndexCollation(*fileHeader, tagCollations);
    return index;
}

// The pointer leads into this index's own list and is valid as long as the index lives.
const Status* CdxIndex::SetAsideReason(std::string_view in_Name) const {
    std::string name = UpperName(in_Name);
    for (const SetAsideTag& tag : m_SetAside) {
        if (tag.m_Name == name) {
            return &tag.m_Reason;
        }
    }
    return nullptr;
}

Status CdxIndex::RequireEveryTagKept() const {
    if (m_SetAside.empty()) {
        return {};
    }
    // One tag is enough to refuse a change, so the first one set aside speaks for all of them.
    const Status& reason = m_SetAside.front().m_Reason;
    return Status::Failure(ErrorCode::Unsupported,
                           reason.Message() +
                               "; the table cannot be changed, as that tag would no longer "
                               "list its records");
}

// The position returned is what the other calls take as in_lTag. It stays valid for the life of
// the index, because the tag list is not altered after Create or Open.
std::optional<std::size_t> CdxIndex::FindTag(std::string_view in_Name) const {
    std::string name = UpperName(in_Name);
    for (std::size_t i = 0; i < m_Tags.size(); ++i) {
        if (m_Tags[i].m_Definition.m_Name == name) {
            return i;
        }
    }
    return std::nullopt;
}

// Changes bytes without changing the length, so a folded key still fits the tag's key length. A
// tag position out of range throws from at().
void CdxIndex::FoldInPlace(std::size_t in_lTag, std::string& io_Key) const {
    if (m_Tags.at(in_lTag).m_Collation != CdxCollation::kNoCase) {
        return;
    }
    plat::ChangeEachUnit(io_Key.data(), io_Key.size(), [](char in_Byte) {
        return static_cast<char>(UpperAscii(static_cast<std::uint8_t>(in_Byte)));
    });
}

// Folds exactly as SeekKey does; if the two differed, a seek would miss keys that are stored. The
// filter is not consulted, so callers ask Admits first.
std::string CdxIndex::KeyOf(std::size_t in_lTag, std::span<const std::uint8_t> in_Record) const {
    std::string key = m_Tags.at(in_lTag).m_Key.Evaluate(in_Record);
    FoldInPlace(in_lTag, key);
    return key;
}

bool CdxIndex::Admits(std::size_t in_lTag, std::span<const std::uint8_t> in_Record) const {
    return m_Tags.at(in_lTag).m_Filter.Passes(in_Record);
}

std::string CdxIndex::SeekKey(std::size_t in_lTag, std::string_view in_Key) const {
    std::string key;
    SeekKey(in_lTag, in_Key, key);
    return key;
}

// Cuts a long key but does not pad a short one. With a key length of 4 and kNoCase, "smith"
// becomes "SMIT" and "sm" becomes "SM", still two bytes.
void CdxIndex::SeekKey(std::size_t in_lTag, std::string_view in_Key, std::string& io_Key) const {
    io_Key.assign(in_Key.substr(0, KeyLength(in_lTag)));
    FoldInPlace(in_lTag, io_Key);
}

// Makes a fresh tree for each call. What lasts between calls is the tag's cache, which the tree
// borrows, and the file, which is mutable so that const readers can use it.
CdxTree CdxIndex::Tree(std::size_t in_lTag) const {
    const TagState& tag = m_Tags.at(in_lTag);
    return CdxTree(m_File, tag.m_lHeader, tag.m_Key.Length(), tag.m_pCache.get());
}

Result<std::vector<CdxEntry>> CdxIndex::Entries(std::size_t in_lTag) const {
    return Tree(in_lTag).All();
}

// Records are numbered from 1, so {key, 0} sorts ahead of every entry of that key and the lower
// bound is the key's first entry if there is one. With (A,3) and (B,7) stored, looking for B finds
// (B,7) and the answer is true; looking for AA finds (B,7) too, but the keys differ. An empty
// result means no entry at or after the key.
Result<bool> CdxIndex::Holds(const CdxTree& in_Tree, const std::string& in_Key) const {
    Result<std::optional<CdxEntry>> found = in_Tree.LowerBound({in_Key, 0}, false);
    if (!found) {
        return found.GetStatus();
    }
    return *found && (*found)->m_Key == in_Key;
}

// The key must come from KeyOf, already folded. For a unique tag the look-up and the insert are
// two steps, and the index lock held by the caller keeps another program from adding the same key
// between them.
Status CdxIndex::Insert(std::size_t in_lTag, const std::string& in_Key, std::uint32_t in_lRecord) {
    CdxTree tree = Tree(in_lTag);
    if (m_Tags[in_lTag].m_Definition.m_bUnique) {
        Result<bool> bHeld = Holds(tree, in_Key);
        if (!bHeld) {
            return bHeld.GetStatus();
        }
        if (*bHeld) {
            return {};  // a unique tag leaves a second record with the same key out
        }
    }
    return tree.Insert({in_Key, in_lRecord});
}

// io_bTakenBack is only ever turned to false here, so the caller has to pass it in as true.
Status CdxIndex::OnAppend(std::uint32_t in_lRecord, std::span<const std::uint8_t> in_Record,
                          bool& io_bTakenBack) {
    return Locked([&] { return ListRecord(in_lRecord, in_Record, io_bTakenBack); });
}

Status CdxIndex::OnWrite(std::uint32_t in_lRecord, std::span<const std::uint8_t> in_OldRecord,
                         std::span<const std::uint8_t> in_NewRecord) {
    return Locked([&] { return RelistRecord(in_lRecord, in_OldRecord, in_NewRecord); });
}

Status CdxIndex::Rebuild(const CdxRecordSource& in_Source, std::size_t in_lRecordHint) {
    return Locked([&] { return RebuildTags(in_Source, in_lRecordHint); });
}

// The depth counter lets a change run inside another without taking the lock twice or releasing it
// early; only the outermost call locks, unlocks and restamps the caches.
Status CdxIndex::Locked(const std::function<Status()>& in_Change) {
    if (m_lChangeDepth > 0) {
        return in_Change();  // inside a change that holds the lock already
    }
    if (Status locked = m_File.LockChanges(); !locked) {
        return locked;
    }
    ++m_lChangeDepth;
    Status changed = in_Change();
    --m_lChangeDepth;
    // The tags' caches stay this handle's across the raise of the file header's counter: under
    // the lock no other program changed a page.
    Result<std::uint32_t> lFileCounter = m_File.ReadCounter(0);
    // Runs whether or not the change succeeded, so a failed change does not leave the lock held.
    // The counter is read before this call because unlocking raises it.
    Status unlocked = m_File.UnlockChanges(true);
    // If the counter read 41 before the release, the caches move from 41 to 42 and stay usable. If
    // the read or the unlock failed, the new value is not known for sure and the caches keep their
    // old stamp.
    if (lFileCounter && unlocked) {
        for (TagState& tag : m_Tags) {
            tag.m_pCache->RestampFile(*lFileCounter, *lFileCounter + 1);
        }
    }
    return changed ? unlocked : changed;  // the first failure is the one answered
}

// Works through the tags in order, so when the insert into tag 2 fails, the tags to clear are 0
// and 1. The caller holds the index lock.
Status CdxIndex::ListRecord(std::uint32_t in_lRecord, std::span<const std::uint8_t> in_Record,
                            bool& io_bTakenBack) {
    if (Status kept = RequireEveryTagKept(); !kept) {
        return kept;  // nothing listed: nothing to take back
    }
    for (std::size_t i = 0; i < m_Tags.size(); ++i) {
        if (!Admits(i, in_Record)) {
            continue;
        }
        Status inserted = Insert(i, KeyOf(i, in_Record), in_lRecord);
        if (inserted) {
            continue;
        }
        // A removal takes no new page, so it holds where the insert ran out of room. A unique
        // tag that left the record out holds no entry of it: nothing is removed there.
        for (std::size_t j = 0; j < i; ++j) {
            // The filter and key are worked out again from the same record bytes, so they match
            // what was inserted. The test asks whether the removal failed, not whether it found an
            // entry, and the loop goes on after a failure so that the remaining tags are still
            // cleared.
            if (Admits(j, in_Record) && !Tree(j).Remove({KeyOf(j, in_Record), in_lRecord})) {
                io_bTakenBack = false;
            }
        }
        // Answers with the insert's failure; a failed removal shows only in io_bTakenBack.
        return inserted;
    }
    return {};
}

Status CdxIndex::RelistRecord(std::uint32_t in_lRecord, std::span<const std::uint8_t> in_OldRecord,
                              std::span<const std::uint8_t> in_NewRecord) {
    if (Status kept = RequireEveryTagKept(); !kept) {
        return kept;
    }
    for (std::size_t i = 0; i < m_Tags.size(); ++i) {
        // The filter is asked about both versions, since an edit can bring a record into a tag or
        // take it out as well as change its key. When neither version is admitted, both branches
        // below are passed over.
        bool bWasIn = Admits(i, in_OldRecord);
        bool bIsIn = Admits(i, in_NewRecord);
        std::string oldKey = bWasIn ? KeyOf(i, in_OldRecord) : std::string();
        std::string newKey = bIsIn ? KeyOf(i, in_NewRecord) : std::string();
        // An unchanged key needs no work, which spares the tree two page changes for each tag the
        // edit does not touch. Both flags are tested because a key left empty for a version not
        // admitted says nothing.
        if (bWasIn && bIsIn && oldKey == newKey) {
            continue;
        }
        if (bWasIn) {
            // Absent when a unique tag left it out.
            if (Result<bool> removed = Tree(i).Remove({oldKey, in_lRecord}); !removed) {
                return removed.GetStatus();
            }
        }
        if (bIsIn) {
            if (Status inserted = Insert(i, newKey, in_lRecord); !inserted) {
                return inserted;
            }
        }
    }
    return {};
}

// Reads the source once and fills all tags side by side; entries[i] belongs to tag i. io_lRecords
// is added to, not set, so callers start it at 0, and it counts records that no tag admits too.
std::vector<std::vector<CdxEntry>> CdxIndex::EntriesFrom(const CdxRecordSource& in_Source,
                                                         std::uint32_t& io_lRecords,
                                                         std::size_t in_lRecordHint) const {
    std::vector<std::vector<CdxEntry>> entries(m_Tags.size());
    for (std::vector<CdxEntry>& tagEntries : entries) {
        tagEntries.reserve(in_lRecordHint);
    }
    CdxRecord record;
    while (in_Source(record)) {
        ++io_lRecords;
        for (std::size_t i = 0; i < m_Tags.size(); ++i) {
            // The key is evaluated into a string of its own before the source is called again, so
            // the source may reuse the buffer behind m_Bytes.
            if (Admits(i, record.m_Bytes)) {
                entries[i].push_back({KeyOf(i, record.m_Bytes), record.m_lRecord});
            }
        }
    }
    for (std::vector<CdxEntry>& tagEntries : entries) {
        // Keys that follow the record order (a number counting up, or one key for all) come
        // sorted already.
        if (!std::is_sorted(tagEntries.begin(), tagEntries.end())) {
            std::sort(tagEntries.begin(), tagEntries.end());
        }
    }
    return entries;
}

// All the keys are gathered in memory before the first tree is replaced, so the source has been
// read to its end by the time the file changes.
Status CdxIndex::RebuildTags(const CdxRecordSource& in_Source, std::size_t in_lRecordHint) {
    if (Status kept = RequireEveryTagKept(); !kept) {
        return kept;
    }
    std::uint32_t lRecords = 0;
    std::vector<std::vector<CdxEntry>> entries = EntriesFrom(in_Source, lRecords, in_lRecordHint);
    for (std::size_t i = 0; i < m_Tags.size(); ++i) {
        std::vector<CdxEntry>& tagEntries = entries[i];
        // EntriesFrom keeps duplicates and leaves them to be dropped here. Of (A,2), (A,5) and
        // (B,1), the entries (A,2) and (B,1) remain.
        if (m_Tags[i].m_Definition.m_bUnique) {
            // Sorted by key, then record number: the first of each key is the one kept.
            tagEntries.erase(std::unique(tagEntries.begin(), tagEntries.end(),
                                         [](const CdxEntry& a, const CdxEntry& b) {
                                             return a.m_Key == b.m_Key;
                                         }),
                             tagEntries.end());
        }
        // Also called with an empty list, so a tag that no longer admits any record loses its old
        // entries.
        if (Status loaded = Tree(i).Load(std::move(tagEntries)); !loaded) {
            return loaded;
        }
    }
    return {};
}

Status CdxIndex::CheckAgainst(const CdxRecordSource& in_Source) const {
    std::uint32_t lRecords = 0;
    const std::vector<std::vector<CdxEntry>> expected = EntriesFrom(in_Source, lRecords);
    std::vector<std::vector<CdxEntry>> stored(m_Tags.size());
    // One slot more than there are records, so a record number is its own index and slot 0 is
    // unused. Widening before the addition keeps it from wrapping at the largest 32-bit count.
    std::vector<bool> listedAnywhere(std::size_t{lRecords} + 1, false);
    auto differs = [this](std::size_t in_lTag, const std::string& in_What) {
        return CorruptFile("index " + Path() + " does not match its data file: tag " +
                           m_Tags[in_lTag].m_Definition.m_Name + " " + in_What);
    };
    auto number = [](auto in_lValue) { return std::to_string(in_lValue); };
    for (std::size_t i = 0; i < m_Tags.size(); ++i) {
        Result<std::vector<CdxEntry>> entries = Entries(i);
        if (!entries) {
            return entries.GetStatus();
        }
        stored[i] = std::move(entries).Value();
        const std::vector<CdxEntry>& given = expected[i];
        // Every entry stands for a record the tag admits, under the record's own key.
        for (const CdxEntry& entry : stored[i]) {
            // Has to come before the line that marks the record in listedAnywhere, as the number
            // is used there as an index.
            if (entry.m_lRecord < 1 || entry.m_lRecord > lRecords) {
                return differs(i, "lists record " + number(entry.m_lRecord) +
                                      ", past the data file's " + number(lRecords) + " records");
            }
            // Compares key and record number together, so an entry for a real record under an
            // outdated key is caught here.
            if (!std::binary_search(given.begin(), given.end(), entry)) {
                return differs(i, "lists record " + number(entry.m_lRecord) +
                                      " under a key the record does not have");
            }
            listedAnywhere[entry.m_lRecord] = true;
        }
        if (m_Tags[i].m_Definition.m_bUnique) {
            // Equal keys are neighbours in stored order, so comparing each entry with the one
            // before it is enough. Starting at 1 also covers an empty tag.
            for (std::size_t l = 1; l < stored[i].size(); ++l) {
                if (stored[i][l].m_Key == stored[i][l - 1].m_Key) {
                    return differs(i, "lists records " + number(stored[i][l - 1].m_lRecord) +
                                          " and " + number(stored[i][l].m_lRecord) +
                                          " under one key");
                }
            }
        } else {
            for (const CdxEntry& entry : given) {
                if (!std::binary_search(stored[i].begin(), stored[i].end(), entry)) {
                    return differs(i, "does not list record " + number(entry.m_lRecord));
                }
            }
            // Finds repeated entries, which pass both searches above: stored (A,1), (A,1), (B,2)
            // against given (A,1), (B,2) differs only in size.
            if (stored[i].size() != given.size()) {
                return differs(i, "lists " + number(stored[i].size()) + " entries for " +
                                      number(given.size()) + " records");
            }
        }
    }
    // A unique tag lists the first record of each key it was given; one whose listed record
    // took another key since leaves the key out until a rebuild. So a key a unique tag lacks
    // shows a record the index missed only when no tag lists that record at all.
    for (std::size_t i = 0; i < m_Tags.size(); ++i) {
        if (!m_Tags[i].m_Definition.m_bUnique) {
            continue;
        }
        // A second pass over the tags, because listedAnywhere is complete only after every tag's
        // entries have been read.
        for (const CdxEntry& entry : expected[i]) {
            if (listedAnywhere[entry.m_lRecord]) {
                continue;
            }
            // Record 0 sorts before any real entry of the key, so this finds the key under
            // whichever record the tag holds it. If record 4 has key A and the tag lists (A,2),
            // the key is present and record 4 counts as a duplicate left out.
            auto found =
                std::lower_bound(stored[i].begin(), stored[i].end(), CdxEntry{entry.m_Key, 0});
            if (found == stored[i].end() || found->m_Key != entry.m_Key) {
                return differs(i, "does not list record " + number(entry.m_lRecord));
            }
        }
    }
    return {};
}

}  // namespace plat::xbase
