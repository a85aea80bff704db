// KrnNodeWeights: the counts that a navigator node keeps so that positions and counts come
// from arithmetic instead of walks (embedded in KrnNode, which keeps them up to date).
//
// - logical weight: the number of items the node stands for while it is expanded: itself,
//   plus the logical weight of each created son as that son shows it (1 while the son is
//   collapsed), plus 1 for every number a sequentially numbering node has not created a son
//   for yet. The node shows 1 while collapsed and this stored value while expanded.
// - allocated weight: the number of nodes created in the subtree, the node included.
// - number of children: the son count of a node that numbers its sons sequentially.
// - collapsed: a new node starts collapsed.
#pragma once

#include <cstdint>

struct KrnNodeWeights {
    std::int32_t m_lLogicalWeight = 1;
    std::int32_t m_lAllocatedWeight = 1;
    std::int32_t m_lNumberOfChildren = 0;
    std::uint8_t m_bCollapsed = 1;
};
