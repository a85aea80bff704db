#include "platform/xbase/CdxCursor.h"

#include <algorithm>
#include <cmath>

namespace plat::xbase {

namespace {

bool BeginsWith(const CdxEntry& in_Entry, const std::string& in_Key) {
    return in_Entry.m_Key.compare(0, in_Key.size(), in_Key) == 0;
}

}  // namespace

std::optional<CdxEntry> CdxCursor::FirstInOrder(const CdxTree& in_Tree) const {
    return Ascending() ? in_Tree.First() : in_Tree.Last();
}

std::optional<CdxEntry> CdxCursor::LastInOrder(const CdxTree& in_Tree) const {
    return Ascending() ? in_Tree.Last() : in_Tree.First();
}

std::optional<CdxEntry> CdxCursor::NextInOrder(const CdxTree& in_Tree,
                                               const CdxEntry& in_From) const {
    return Ascending() ? in_Tree.LowerBound(in_From, true) : in_Tree.Before(in_From);
}

std::optional<CdxEntry> CdxCursor::PreviousInOrder(const CdxTree& in_Tree,
                                                   const CdxEntry& in_From) const {
    return Ascending() ? in_Tree.Before(in_From) : in_Tree.LowerBound(in_From, true);
}

std::uint32_t CdxCursor::Land(std::optional<CdxEntry> in_Entry) {
    m_Current = std::move(in_Entry);
    m_bBof = !m_Current;
    m_bEof = !m_Current;
    return Record();
}

std::uint32_t CdxCursor::Top() {
    return Land(FirstInOrder(m_Index.Tree(m_lTag)));
}

std::uint32_t CdxCursor::Bottom() {
    return Land(LastInOrder(m_Index.Tree(m_lTag)));
}

std::uint32_t CdxCursor::Skip(long in_lCount) {
    CdxTree tree = m_Index.Tree(m_lTag);
    long lCount = in_lCount;
    if (!m_Current) {
        if (lCount >= 0) {
            m_bEof = true;
            return 0;
        }
        // Backwards from the end of file: the first step lands on the last entry.
        std::optional<CdxEntry> last = LastInOrder(tree);
        if (!last) {
            return Land(std::nullopt);
        }
        m_Current = std::move(last);
        ++lCount;
    }
    m_bBof = false;
    m_bEof = false;
    for (; lCount > 0; --lCount) {
        std::optional<CdxEntry> next = NextInOrder(tree, *m_Current);
        if (!next) {
            m_Current.reset();
            m_bEof = true;
            return 0;
        }
        m_Current = std::move(next);
    }
    for (; lCount < 0; ++lCount) {
        std::optional<CdxEntry> previous = PreviousInOrder(tree, *m_Current);
        if (!previous) {
            // Before the first entry: stay on the first one (it may have been another entry
            // when ours was removed meanwhile).
            m_Current = FirstInOrder(tree);
            m_bBof = true;
            m_bEof = !m_Current;
            return 0;
        }
        m_Current = std::move(previous);
    }
    return Record();
}

double CdxCursor::Position() const {
    if (!m_Current) {
        return m_bEof && !m_bBof ? 1.0 : 0.0;
    }
    CdxTree tree = m_Index.Tree(m_lTag);
    std::uint64_t lCount = tree.Count();
    if (lCount <= 1) {
        return 0.0;
    }
    std::uint64_t lRank = std::min(tree.Rank(*m_Current), lCount - 1);
    if (!Ascending()) {
        lRank = lCount - 1 - lRank;
    }
    return static_cast<double>(lRank) / static_cast<double>(lCount - 1);
}

std::uint32_t CdxCursor::SetPosition(double in_Fraction) {
    CdxTree tree = m_Index.Tree(m_lTag);
    std::uint64_t lCount = tree.Count();
    if (lCount == 0) {
        return Land(std::nullopt);
    }
    double fraction = std::isnan(in_Fraction) ? 0.0 : std::clamp(in_Fraction, 0.0, 1.0);
    auto lRank =
        static_cast<std::uint64_t>(std::llround(fraction * static_cast<double>(lCount - 1)));
    if (!Ascending()) {
        lRank = lCount - 1 - lRank;
    }
    return Land(tree.AtRank(lRank));
}

CdxSeekResult CdxCursor::Seek(std::string_view in_Key, bool in_bFromStart) {
    CdxTree tree = m_Index.Tree(m_lTag);
    std::string key = m_Index.SeekKey(m_lTag, in_Key);
    std::optional<CdxEntry> found;
    if (!in_bFromStart && m_Current && BeginsWith(*m_Current, key)) {
        found = NextInOrder(tree, *m_Current);
    } else if (Ascending()) {
        found = tree.LowerBound({key, 0}, false);
    } else {
        // Backwards order: the last stored entry not above the highest key that begins
        // with the sought one.
        std::string highest = key;
        highest.resize(m_Index.KeyLength(m_lTag), '\xFF');
        found = tree.Before(CdxEntry{highest, 0xFFFFFFFFu});
        std::optional<CdxEntry> exact = tree.LowerBound({highest, 0xFFFFFFFFu}, false);
        if (exact && exact->m_Key == highest && exact->m_lRecord == 0xFFFFFFFFu) {
            found = exact;
        }
    }
    Land(found);
    if (!found) {
        m_bBof = false;
        return CdxSeekResult::kEnd;
    }
    return BeginsWith(*found, key) ? CdxSeekResult::kExact : CdxSeekResult::kAfter;
}

void CdxCursor::StandOn(std::uint32_t in_lRecord, std::span<const std::uint8_t> in_Record) {
    m_Current = CdxEntry{m_Index.KeyOf(m_lTag, in_Record), in_lRecord};
    m_bBof = false;
    m_bEof = false;
}

}  // namespace plat::xbase
