// Helpers shared by the files that implement KrnImpDONav's editing, order and expansion
// operations (KrnImpDONavEdit.cpp, KrnImpDONavSort.cpp, KrnImpDONavExpand.cpp). Not for other
// callers: they go through KrnImpDONav.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/WideString.h"

class KrdDO;
class KrnContainer;
class KrnImpDONav;
class KrnNode;

namespace krn::editing {

// How an insertion ended: a list that refuses duplicates may pass an object over without
// anything having failed.
enum class InsertOutcome { kInserted, kDuplicate, kFailed };

// InsertDO with the reason of a false answer.
InsertOutcome Insert(KrnImpDONav& io_Navigator, const KrdDO* in_pDO, bool in_bAfter,
                     bool in_bNotify);

// The node that becomes current when in_pNode goes: the previous one in walk order, else the
// first one after its subtree; null when there is neither.
KrnNode* NodeAfterRemoval(KrnContainer& io_Container, KrnNode* in_pNode);

// Stores the node's number among its brothers as its record's child position (number + 1)
// in its parent's hierarchical data source. A record already in that place counts as
// stored; false when the write fails or there is no such source.
bool StorePosition(KrnNode* in_pNode);

// Whether a orders before b in a navigator of that type under the sort mode: in type 14 the
// product's primary book (lower-cased identifier in_PrimaryBook, empty for none) first, then
// KrdDO::Compare with the deep flag. Both objects take the sort mode.
class Ordering {
public:
    Ordering(int in_lType, std::int32_t in_lSortMode);
    bool IsBefore(KrdDO& io_First, KrdDO& io_Second) const;
    // Whether the object is the primary book of a type-14 list.
    bool IsPrimary(KrdDO& io_DO) const;

private:
    bool m_bPrimaryFirst = false;
    std::int32_t m_lSortMode = 1;
    wstring m_PrimaryBook;
};

// The indexes 0..count-1 in a stable order under the comparison: a merge sort that makes
// O(n log n) comparisons and stays within its arrays whatever the comparison answers.
template <typename Less>
std::vector<std::size_t> StableOrder(std::size_t in_lCount, Less in_IsBefore) {
    std::vector<std::size_t> order(in_lCount);
    for (std::size_t i = 0; i < in_lCount; ++i) {
        order[i] = i;
    }
    std::vector<std::size_t> merged(in_lCount);
    for (std::size_t width = 1; width < in_lCount; width *= 2) {
        for (std::size_t left = 0; left < in_lCount; left += 2 * width) {
            const std::size_t middle = std::min(left + width, in_lCount);
            const std::size_t right = std::min(left + 2 * width, in_lCount);
            std::size_t i = left;
            std::size_t j = middle;
            std::size_t k = left;
            while (i < middle && j < right) {
                // The right run's item goes first only when it orders strictly before.
                merged[k++] = in_IsBefore(order[j], order[i]) ? order[j++] : order[i++];
            }
            while (i < middle) {
                merged[k++] = order[i++];
            }
            while (j < right) {
                merged[k++] = order[j++];
            }
        }
        order.swap(merged);
    }
    return order;
}

}  // namespace krn::editing
