// A position in one tag of a compound index, in the tag's order (descending tags backwards):
// top, bottom, skips with begin-of-file and end-of-file flags, position as a fraction, seeks.
//
// The cursor remembers its entry (key and record number) and where that entry lies in the
// tree. A skip steps to the neighbouring entry from there while the tag's change counter is
// the one the place was found under (every step reads it); once the counter moved (a change
// through this or another handle or process) it searches afresh from its entry, so it stays
// right even when its own entry was removed meanwhile. A step within a leaf copies no key:
// the entry's key is read from the place's (immutable) leaf when it is needed.
//
// Skips move strictly in (key, record number) order: forwards to a greater entry, backwards
// to a smaller one. An index whose pages answer otherwise (damaged) makes the skip fail
// (ErrorCode::Corrupt) instead of repeating or circling, so every walk ends.
//
// Flags follow the xBase engines: after Top or Bottom of an empty tag both flags are set;
// a skip past the last entry sets end-of-file and leaves no current entry; a skip before the
// first entry sets begin-of-file and stays on the first entry. Operations that move return
// the record number reached, or 0 when they reach no entry; a failure of the index file is
// answered as its status (CdxTree.h), the cursor then on no entry or where it stood.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "platform/xbase/CdxIndex.h"

namespace plat::xbase {

// What a seek found: an entry whose key begins with the sought key; the first entry after
// where the key would be (now current); or nothing after it (end of file).
enum class CdxSeekResult { kExact, kAfter, kEnd };

class CdxCursor {
public:
    CdxCursor(const CdxIndex& in_Index, std::size_t in_lTag) : m_Index(in_Index), m_lTag(in_lTag) {}

    std::size_t TagNumber() const { return m_lTag; }

    Result<std::uint32_t> Top();
    Result<std::uint32_t> Bottom();
    // Moves in_lCount entries (negative: backwards) and returns the record reached.
    Result<std::uint32_t> Skip(long in_lCount);

    bool IsBof() const { return m_bBof; }
    bool IsEof() const { return m_bEof; }
    // The current record, 0 when there is none.
    std::uint32_t Record() const { return m_bOnEntry ? m_Current.m_lRecord : 0; }
    // The record in_lSteps skips (in_bForward, else backwards) would reach when it lies in
    // the current entry's leaf or the leaf beside it (CdxTree::Upcoming), else 0: a hint for
    // reading ahead (RecordOrder::Upcoming), from pages that may be out of date.
    std::uint32_t Upcoming(bool in_bForward, std::size_t in_lSteps) const {
        if (!m_bOnEntry) {
            return 0;
        }
        const bool bUp = in_bForward == Ascending();
        // Within the leaf without the tree (nearly every call).
        if (std::uint32_t lRecord = m_Place.LeafNeighbour(bUp, in_lSteps); lRecord != 0) {
            return lRecord;
        }
        return UpcomingBeyondLeaf(bUp, in_lSteps);
    }

    // The current entry's place in tag order, 0.0 (first) to 1.0 (last; also at end of file).
    Result<double> Position() const;
    // Goes to the entry at that fraction of the tag order.
    Result<std::uint32_t> SetPosition(double in_Fraction);

    // Seeks the key (text or bytes; shorter than the tag's key matches the keys that begin
    // with it). From the start: the first entry in tag order that matches. Otherwise: the next
    // matching entry after the current one when the current entry matches, else as from
    // the start.
    Result<CdxSeekResult> Seek(std::string_view in_Key, bool in_bFromStart);
    // Given to every seek from now on (CdxTree::FoundHint): the owner of the records starts
    // loading the one a seek found while the seek still checks its answer.
    void HintFound(CdxTree::FoundHint in_Hint) { m_FoundHint = std::move(in_Hint); }

    // Stands on a record's own entry (for skipping in tag order from a record reached
    // otherwise); a record the tag does not hold stands where its key would be.
    void StandOn(std::uint32_t in_lRecord, std::span<const std::uint8_t> in_Record);

private:
    bool Ascending() const { return !m_Index.Tag(m_lTag).m_bDescending; }
    // Upcoming past the place's leaf (in stored order: in_bUp), from the neighbouring leaf.
    std::uint32_t UpcomingBeyondLeaf(bool in_bUp, std::size_t in_lSteps) const;
    Result<const CdxEntry*> FirstInOrder(const CdxTree& in_Tree);
    Result<const CdxEntry*> LastInOrder(const CdxTree& in_Tree);
    // One step in tag order (in_bForward) from the current entry; null at the end. Corrupt
    // when the entry reached does not lie beyond the current one.
    Result<const CdxEntry*> Step(const CdxTree& in_Tree, bool in_bForward);
    // The step nearly every step of a walk is: to the neighbouring entry of the place's leaf
    // in stored order (in_bUp: the next one), the counter read and no key copied
    // (CdxTree::StepInLeaf). True when it was taken; false when the full step is needed.
    bool StepWithinLeaf(const CdxTree& in_Tree, bool in_bUp);
    // Makes the entry current; null: none. The place's own entry is not copied: its key is
    // taken from the place when it is needed (Current), before the place moves otherwise
    // than by a step within its leaf.
    void Take(const CdxEntry* in_pEntry);
    // The current entry, its key copied from the place when the cursor took it from there.
    const CdxEntry& Current() const;
    std::uint32_t Land(const CdxEntry* in_pEntry);
    Result<std::uint32_t> Land(const Result<const CdxEntry*>& in_Found);

    const CdxIndex& m_Index;
    std::size_t m_lTag;
    // Meaningful while m_bOnEntry; its key is the place's entry's while m_bKeyInPlace (the
    // record number is always kept here).
    mutable CdxEntry m_Current;
    mutable bool m_bKeyInPlace = false;
    bool m_bOnEntry = false;
    CdxTree::Place m_Place;  // where m_Current lies, when known
    // The key of the last seek (record 0: before every entry of the key), kept so that a
    // seek reuses its room.
    CdxEntry m_Sought;
    bool m_bBof = false;
    bool m_bEof = false;
    // Counts under the tag's interior pages for positioning by fraction, kept while the
    // tag's change counter stays (CdxTree::RankSums).
    mutable CdxTree::RankSums m_RankSums;
    // The neighbouring leaf's page the look ahead last read (Upcoming).
    mutable CdxTree::LeafHint m_Hint;
    CdxTree::FoundHint m_FoundHint;  // none: seeks give no hint
};

}  // namespace plat::xbase
