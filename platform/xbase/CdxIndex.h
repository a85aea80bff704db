// A FoxPro compound index (.cdx): every tag of a table in one file, kept in step with the
// table's records.
//
// File layout: the file header at offset 0 describes the tag directory, a B-tree whose keys
// are the tag names (10 bytes, blank-padded, upper-case) and whose record numbers are the
// offsets of the tags' headers. Each tag has a 1024-byte header (key length, options, the
// key expression and filter in the expression pool, ascending or descending, the collation)
// and a B-tree of 512-byte pages (CdxNode.h, CdxFile.h). Create lays out the directory at
// 0 and 1024, then each tag's header and its first root page in the order of definition; a
// rebuild keeps every header where it is, so other handles stay valid. Each handle keeps
// recently used pages of each tag decoded between calls and checks them against the tag's
// change counter before every use (CdxPageCache.h); a new file's counters start at random.
//
// Collation (chosen at create, recorded at byte 499 of the file header and of every tag
// header; each tag of an existing file folds as its own header says): kMachine compares keys as
// unsigned bytes, so big-endian numbers sort by value; kNoCase stores every key with a-z folded to
// A-Z and folds seek keys alike, so a seek in any letter case finds. Only ASCII letters fold; every
// other byte compares as itself.
//
// Unique tags hold the first record of each key: a record whose key a unique tag already
// holds is left out of that tag without error, and stays out until a rebuild (a record that
// later leaves the tag does not bring a left-out record in). Descending tags are stored
// ascending and walked backwards (CdxCursor).
//
// Failures are results (platform/Status.h), never exceptions: a refused tag definition is
// InvalidName, Exists (a name twice), TooLong or Unsupported (its expression, named); a
// damaged file is Corrupt (naming the file and offset); a write through a read-only open is
// ReadOnly; a failure of the host keeps the file layer's code.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/CdxFile.h"
#include "platform/xbase/CdxTree.h"
#include "platform/xbase/KeyExpression.h"
#include "platform/xbase/RecordLayout.h"

namespace plat::xbase {

enum class CdxCollation : std::uint8_t { kMachine = 0, kNoCase = 1 };

struct CdxTagDefinition {
    std::string m_Name;        // 1 to 10 letters, digits or '_'; stored upper-case
    std::string m_Expression;  // key expression (KeyExpression.h)
    std::string m_Filter;      // FOR filter, empty for none
    bool m_bUnique = false;
    bool m_bDescending = false;
};

// One record handed to Rebuild: its number (from 1) and its bytes, deletion flag included.
struct CdxRecord {
    std::uint32_t m_lRecord = 0;
    std::span<const std::uint8_t> m_Bytes;
};
// Fills the next record and returns true, or returns false after the last one.
using CdxRecordSource = std::function<bool(CdxRecord& io_Record)>;
// A source over records held in memory, numbered from 1; the records must outlive it.
CdxRecordSource RecordsInMemory(const std::vector<std::vector<std::uint8_t>>& in_Records);

class CdxIndex {
public:
    // Creates the file (replacing one that exists) with empty tags; the definitions are all
    // checked before the file is touched.
    static Result<std::unique_ptr<CdxIndex>> Create(const std::string& in_Path,
                                                    const RecordLayout& in_Layout,
                                                    const std::vector<CdxTagDefinition>& in_Tags,
                                                    CdxCollation in_Collation);
    // The collation an existing index file records (its header's, or its tags' where every
    // one folds case), read without compiling its tags: what a rebuild of the file keeps.
    static Result<CdxCollation> RecordedCollation(const std::string& in_Path);
    // Opens an existing index; its tags' expressions are compiled against the layout. A tag
    // whose key or filter this engine cannot evaluate (ErrorCode::Unsupported from the
    // expression, or a key over nullable fields) refuses a writable open, naming the tag and
    // why; a read-only open sets it aside: left out of the tags below, with the reason
    // (SetAsideTags), and every change is refused (RequireEveryTagKept), as it would leave
    // that tag behind its records.
    static Result<std::unique_ptr<CdxIndex>> Open(const std::string& in_Path,
                                                  const RecordLayout& in_Layout, bool in_bReadOnly);

    const std::string& Path() const { return m_File.Path(); }
    // The index's open file (for reads of its header by the crash repair, IndexRepair.h).
    const CdxFile& File() const { return m_File; }
    // The index's collation as RecordedCollation tells it.
    CdxCollation Collation() const { return m_Collation; }
    bool IsReadOnly() const { return m_File.IsReadOnly(); }

    struct SetAsideTag {
        std::string m_Name;  // as stored, upper-case
        Status m_Reason;     // Unsupported, naming the index, the tag and the cause
    };
    const std::vector<SetAsideTag>& SetAsideTags() const { return m_SetAside; }
    // The reason a tag of that name (compared without regard to case) was set aside; null
    // when it was not.
    const Status* SetAsideReason(std::string_view in_Name) const;
    // Success when every tag of the file is in use; else Unsupported, naming a tag set aside.
    Status RequireEveryTagKept() const;

    // Tags in the order of definition (the order of their headers in the file).
    std::size_t TagCount() const { return m_Tags.size(); }
    const CdxTagDefinition& Tag(std::size_t in_lTag) const {
        return m_Tags.at(in_lTag).m_Definition;
    }
    std::size_t KeyLength(std::size_t in_lTag) const { return m_Tags.at(in_lTag).m_Key.Length(); }
    // The tag of that name, compared without regard to case.
    std::optional<std::size_t> FindTag(std::string_view in_Name) const;

    // Record changes (and the rebuild below): every tag is brought up to date before the call
    // returns, with the format's index lock held (CdxFile::LockChanges), so that other
    // programs neither read the tags half-changed nor change them meanwhile. A failed
    // append takes the record's entries back out of the tags that listed it before the
    // failure (a tag whose insert failed is left as it was: CdxTree), so that no tag names a
    // record the data file takes back; io_bTakenBack turns false when that failed as well.
    Status OnAppend(std::uint32_t in_lRecord, std::span<const std::uint8_t> in_Record,
                    bool& io_bTakenBack);
    Status OnAppend(std::uint32_t in_lRecord, std::span<const std::uint8_t> in_Record) {
        bool bTakenBack = true;
        return OnAppend(in_lRecord, in_Record, bTakenBack);
    }
    Status OnWrite(std::uint32_t in_lRecord, std::span<const std::uint8_t> in_OldRecord,
                   std::span<const std::uint8_t> in_NewRecord);
    // Rebuilds every tag from the records (in record-number order): each tag's keys sorted,
    // its tree built bottom-up (CdxTree::Load). in_lRecordHint: how many records the source
    // is expected to give, room made for their keys at once (a guess; 0 for none).
    Status Rebuild(const CdxRecordSource& in_Source, std::size_t in_lRecordHint = 0);
    // Whether every tag lists what the records give it (read-only; it holds the whole table's
    // keys at once): each entry a record of the data file that the tag admits, under that
    // record's key; every admitted record listed by a tag that is not unique; a unique tag
    // lists each key once, and a key it lacks is a fault only when no tag lists the record
    // (changes kept up one by one leave a unique tag without a key whose listed record took
    // another, while the record that still has it is listed elsewhere). An index that
    // disagrees (its data file replaced by another copy, or changed behind it) is Corrupt,
    // naming the index, the tag and the first entry or record that differs.
    Status CheckAgainst(const CdxRecordSource& in_Source) const;

    // The record's key in a tag (collation applied), and whether the tag's filter admits it.
    std::string KeyOf(std::size_t in_lTag, std::span<const std::uint8_t> in_Record) const;
    bool Admits(std::size_t in_lTag, std::span<const std::uint8_t> in_Record) const;
    // A seek key as the tag compares it: folded by the collation, cut to the key length.
    std::string SeekKey(std::size_t in_lTag, std::string_view in_Key) const;
    // The same into the caller's string, whose room is reused.
    void SeekKey(std::size_t in_lTag, std::string_view in_Key, std::string& io_Key) const;

    // Every entry of a tag in stored (ascending) order, checking the whole tree on the way.
    Result<std::vector<CdxEntry>> Entries(std::size_t in_lTag) const;
    // The tag's B-tree, with this handle's cache of its pages; valid while this index lives.
    CdxTree Tree(std::size_t in_lTag) const;

private:
    struct TagState {
        CdxTagDefinition m_Definition;
        KeyExpression m_Key;
        FilterExpression m_Filter;
        std::uint32_t m_lHeader = 0;
        CdxCollation m_Collation = CdxCollation::kMachine;
        // Decoded pages of the tag's tree, trusted while its change counter stands still.
        std::unique_ptr<CdxPageCache> m_pCache = std::make_unique<CdxPageCache>();
    };

    CdxIndex(CdxFile in_File, CdxCollation in_Collation)
        : m_File(std::move(in_File)), m_Collation(in_Collation) {}
    // Writes the headers, the tag directory and the empty trees of a new file.
    Status WriteNewFile(std::vector<TagState>& io_Tags);
    // Each tag's entries as the records give them, sorted, a unique tag's duplicates kept;
    // io_lRecords counts the records read.
    std::vector<std::vector<CdxEntry>> EntriesFrom(const CdxRecordSource& in_Source,
                                                   std::uint32_t& io_lRecords,
                                                   std::size_t in_lRecordHint = 0) const;
    void FoldInPlace(std::size_t in_lTag, std::string& io_Key) const;
    // Runs a change of the tags under the index lock, taken once by the outermost change.
    Status Locked(const std::function<Status()>& in_Change);
    Status ListRecord(std::uint32_t in_lRecord, std::span<const std::uint8_t> in_Record,
                      bool& io_bTakenBack);
    Status RelistRecord(std::uint32_t in_lRecord, std::span<const std::uint8_t> in_OldRecord,
                        std::span<const std::uint8_t> in_NewRecord);
    Status RebuildTags(const CdxRecordSource& in_Source, std::size_t in_lRecordHint);
    Result<bool> Holds(const CdxTree& in_Tree, const std::string& in_Key) const;
    Status Insert(std::size_t in_lTag, const std::string& in_Key, std::uint32_t in_lRecord);

    mutable CdxFile m_File;
    CdxCollation m_Collation;
    std::vector<TagState> m_Tags;
    std::vector<SetAsideTag> m_SetAside;
    int m_lChangeDepth = 0;  // changes under way that hold the index lock (Locked)
    // The room the tags' page caches share.
    std::shared_ptr<CdxPageCache::Budget> m_pPageBudget =
        std::make_shared<CdxPageCache::Budget>(CdxPageCache::kDefaultBudget);
};

}  // namespace plat::xbase
