/*
 * Maps a navigator type number to its fixed traits: a data source type and a set of behaviour
 * flags. The rows are built as compile-time constants, checked to stand in type order, and then
 * copied to the table that other code can use. Because the order is proven during the build, the
 * lookup is a range check and an index, with no search.
 */
#include "Navigator/Source/KrnNavigatorTraits.h"

#include <cstddef>

#include "Navigator/Source/KrnNavigatorType.h"
#include "datamodel/KrdDOType.h"

namespace {

using T = KrnNavigatorType;
using DS = KrdDSType;
using F = KrnNavigatorTraits;

constexpr std::uint32_t kBooks = F::kHasBooksAsRootNodes;
// Shared by several rows, so a flag added here reaches each of them. Rows that need only part of
// the set spell out their flags instead: kSearchCriteria leaves out kTrimsNodes, and kLinkedMedia
// leaves out kSkipsDuplicates.
constexpr std::uint32_t kSuppliers = F::kUsesListOfSuppliers | F::kTrimsNodes | F::kSkipsDuplicates;
constexpr std::uint32_t kBookRecords = F::kHasBooksAsRootNodes | F::kIsSorted | F::kWritesToSource;
// Brings kWritesToSource along with the annotation list; a row that wants the list alone, such as
// kMediaItems, names kUsesAnnotationList itself.
constexpr std::uint32_t kNotes = F::kUsesAnnotationList | F::kWritesToSource;
constexpr std::uint32_t kBinderTree = F::kUsesBinderList | F::kWritesToSource;

// A row's index must equal its type's value, so a new type needs its row at exactly that place and
// kLast has to cover it. Flags are combined with a bitwise or, and 0 means that none is set.
constexpr std::array<KrnNavigatorTraits, T::kLast + 1> kRows = {{
    {T::kBookContentsExpanding, DS::kBookRoots,
     kBooks | F::kTrimsNodes | F::kAutoExpand | F::kTakesBookRoot},
    {T::kBookContents, DS::kBookRoots, kBooks | F::kTrimsNodes | F::kTakesBookRoot},
    {T::kBookUpdates, DS::kBookRoots, kBooks | F::kTrimsNodes | F::kTakesBookRoot},
    {T::kQueryResults, DS::kQuery, kBooks | kSuppliers},
    {T::kMergedResults, DS::kQuery, kSuppliers},
    {T::kBookResults, DS::kBookRoots, F::kTrimsNodes | F::kSkipsDuplicates},
    {T::kAllBookResults, DS::kQuery, kSuppliers},
    {T::kQueryTypeResults, DS::kQueryResult, kBooks | kSuppliers},
    {T::kShelves, DS::kBookcase,
     F::kUsesBookshelfList | F::kWritesToSource | F::kExpandsSecondLevelWithoutRoot},
    {T::kUserShelves, DS::kBookcase,
     F::kUsesBookshelfList | F::kWritesToSource | F::kExpandsSecondLevelWithoutRoot},
    {T::kBinders, DS::kBriefcase, kBinderTree | F::kExpandsSecondLevelWithoutRoot},
    {T::kBinderAnnotations, DS::kBriefcase,
     kBinderTree | F::kUsesAnnotationList | F::kExpandsSecondLevelWithoutRoot},
    {T::kSearchCriteria, DS::kQueryFields, kBooks | F::kUsesListOfSuppliers | F::kSkipsDuplicates},
    {T::kQueryFieldValues, DS::kNoChildren, kBooks | kSuppliers},
    {T::kActiveBooks, DS::kBookList, kBookRecords},
    {T::kHistoryList, DS::kNoChildren, F::kMovesDuplicates},
    {T::kLibraryBooks, DS::kBookList, kBookRecords},
    {T::kAnnotatedBooks, DS::kBookList, kBookRecords | F::kUsesAnnotationList},
    {T::kPacketBooks, DS::kBookList, kBookRecords | F::kUsesAnnotationList},
    {T::kUnlistedBooks, DS::kBookList, kBooks | F::kIsSorted},
    {T::kLinkedMedia, DS::kMediaUses, F::kUsesListOfSuppliers | F::kTrimsNodes},
    {T::kRelatedMedia, DS::kMediaUses, F::kUsesListOfSuppliers | F::kTrimsNodes},
    {T::kMediaChain, DS::kBookTree, 0},
    {T::kPurchaseRecords, DS::kPurchaseRecords, F::kWritesToSource | F::kNoDuplicateCheck},
    {T::kBookAnnotations, DS::kAnnotations, kNotes},
    {T::kBookPackets, DS::kAnnotationPackets, kNotes | F::kExpandsSecondLevel},
    {T::kObjectChildren, DS::kNoChildren, kNotes},
    {T::kArticleAnnotations, DS::kArticleAnnotations, kNotes},
    {T::kDefaultPacketNotes, DS::kArticleAnnotations, kNotes},
    {T::kAnnotationPackets, DS::kAnnotationPackets, kNotes},
    {T::kPacketInfo, DS::kPacketInfo, kNotes},
    {T::kBookContentsWithAnnotations, DS::kBookRoots,
     kBooks | F::kTrimsNodes | kNotes | F::kExpandsToBookLevel | F::kTakesBookRoot},
    {T::kMediaItems, DS::kBookRoots,
     kBooks | F::kTrimsNodes | F::kAutoExpand | F::kUsesAnnotationList | F::kTakesBookRoot},
    {T::kBriefcaseHits, DS::kBriefcaseHits, F::kUsesBinderList},
    {T::kBinderImports, DS::kBinderImports, kBinderTree},
    {T::kBinderUrls, DS::kBinderUrls, kBinderTree},
    {T::kNetworkUsers, DS::kNetworkUsers, F::kWritesToSource},
}};

constexpr bool RowsInTypeOrder() {
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        // If the row for type 3 were left out, index 3 would hold the row of type 4 and the build
        // would stop here, rather than the lookup returning another type's traits.
        if (kRows[i].m_lType != static_cast<int>(i)) {
            return false;
        }
    }
    return true;
}
static_assert(RowsInTypeOrder(), "one row per navigator type, in type order");

}  // namespace

// Copied from a compile-time constant, so the table is filled before any dynamic initializer runs.
const std::array<KrnNavigatorTraits, KrnNavigatorType::kLast + 1> kKrnNavigatorTraits = kRows;

const KrnNavigatorTraits* KrnNavigatorTraitsOf(int in_lType) {
    // Both ends are tested while the number is still signed; a cast of -1 to size_t would give a
    // huge index. kLast itself is valid, as the table has kLast + 1 rows.
    if (in_lType < 0 || in_lType > KrnNavigatorType::kLast) {
        return nullptr;
    }
    // The pointer leads into the static table, so callers must not delete it.
    return &kKrnNavigatorTraits[static_cast<std::size_t>(in_lType)];
}
