// KrnNavigatorTraits: what each navigator type (KrnNavigatorType, 0 to 36) fixes for its node
// creator: the data-source type asked of the library's factory and the behaviour flags the
// creator starts with. One row per type, in type order; KrnNavigatorTraitsOf answers null for a
// number outside 0 to 36, which a creator reports and builds nothing for.
//
// The flags mean for the creator (KrnNodeCreator.h): the objects come from the suppliers list
// (kUsesListOfSuppliers), the root's sons are the library's books (kHasBooksAsRootNodes), the
// tree follows the bookshelf, annotation or binder change lists (kUses...List), nodes are
// freed above the high-water mark (kTrimsNodes), sons are matched by identity (kIsSorted), new
// objects go to the root of a history list (kMovesDuplicates), edits are written to the data
// source (kWritesToSource), walking into a collapsed node expands it (kAutoExpand), the
// suppliers list skips duplicates (kSkipsDuplicates), new nodes above the book's level are
// expanded (kExpandsToBookLevel), and the container stops checking duplicates
// (kNoDuplicateCheck). The second level of the tree is merged too always
// (kExpandsSecondLevel) or only for a navigator without a root object
// (kExpandsSecondLevelWithoutRoot). A book given as root object stands for its root media
// object (kTakesBookRoot).
#pragma once

#include <array>
#include <cstdint>

#include "Navigator/Source/KrnNavigatorType.h"

struct KrnNavigatorTraits {
    enum Flag : std::uint32_t {
        kHasBooksAsRootNodes = 1u << 0,
        kTrimsNodes = 1u << 1,
        kAutoExpand = 1u << 2,
        kUsesListOfSuppliers = 1u << 3,
        kSkipsDuplicates = 1u << 4,
        kUsesBookshelfList = 1u << 5,
        kUsesAnnotationList = 1u << 6,
        kUsesBinderList = 1u << 7,
        kWritesToSource = 1u << 8,
        kIsSorted = 1u << 9,
        kMovesDuplicates = 1u << 10,
        kExpandsSecondLevel = 1u << 11,
        kExpandsSecondLevelWithoutRoot = 1u << 12,
        kExpandsToBookLevel = 1u << 13,
        kNoDuplicateCheck = 1u << 14,
        kTakesBookRoot = 1u << 15,
    };

    int m_lType;
    int m_lDSType;  // the KrdDSType asked of the factory for the root or the suppliers list
    std::uint32_t m_lFlags;

    constexpr bool Has(Flag in_Flag) const { return (m_lFlags & in_Flag) != 0; }
};

// The rows, indexed by navigator type.
extern const std::array<KrnNavigatorTraits, KrnNavigatorType::kLast + 1> kKrnNavigatorTraits;

// The row of the type, or null outside 0 to KrnNavigatorType::kLast.
const KrnNavigatorTraits* KrnNavigatorTraitsOf(int in_lType);
