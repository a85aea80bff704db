/*
 * Joins the reader's lists to what it displays: a base class keeps a list navigator, a display
 * navigator, a query and a pair of supplier counts, and two handlers fill the display from a
 * chosen book or from a media-type query. The navigators are built on the control tower of the GUI
 * engine; without one the constructors leave them null, so methods test for null before use. A
 * book is checked for a readable tree, then gets one navigator per mode, with the display pointer
 * borrowing the current mode's. The media-type handler turns file-wide filter records into OR
 * conditions, applies them to the display and leaves the counts for polling.
 */
#include "engines/KreHandlerBase.h"

#include <vector>

#include "Navigator/Source/KrnDONav.h"
#include "Navigator/Source/KrnNavigatorType.h"
#include "datamodel/KrdHierarchicalDO.h"
#include "datamodel/KrdQryCriteria.h"
#include "datamodel/KrdRootDO.h"
#include "engines/KrGuiEngine.h"
#include "engines/KreTreeCtrlNav.h"
#include "library/KrdBook.h"
#include "library/KrdBookDO.h"
#include "library/KrdLibrary.h"
#include "pages/KrdMediaDO.h"
#include "preferences/KrdUserPreferences.h"
#include "search/KrdQuery.h"
#include "storage/KrdTable.h"

namespace {

// The tree table's tag of a record's place (parent ID, child number).
constexpr char kTreeTag[] = "TREE";

// A record of the media-type filter.
struct MediaTypeFilterRecord {
    std::uint8_t m_bEnabled;
    std::uint16_t m_wCode;
};
// One filter for the whole process, shared by all media-type handlers, so a type switched off
// through one handler is off for the others too. It outlives the handlers and is emptied only by
// ClearFilter.
std::vector<MediaTypeFilterRecord> s_MediaTypeFilter;

// The first record with the code wins, so a later duplicate has no effect. The pointer goes into
// the vector: it must not be kept across an append or a clear.
MediaTypeFilterRecord* FindFilterRecord(std::uint32_t in_lCode) {
    for (MediaTypeFilterRecord& record : s_MediaTypeFilter) {
        if (record.m_wCode == in_lCode) {
            return &record;
        }
    }
    return nullptr;
}

// The walk's first media type (objects before it passed over); null when there is none.
KrdQryIDDO* FirstMediaType(KrnDONav& io_Walk) {
    KrdDO* pDO = io_Walk.GoToFirst();
    while (pDO != nullptr && dynamic_cast<KrdQryIDDO*>(pDO) == nullptr) {
        pDO = io_Walk.GoToNext();
    }
    // A cast of null gives null, so an empty walk and one without any media type end the same way.
    return dynamic_cast<KrdQryIDDO*>(pDO);
}

void AppendEnabledRecord(std::uint32_t in_lCode) {
    s_MediaTypeFilter.push_back({1, static_cast<std::uint16_t>(in_lCode)});
}

// The count is written in both cases, 0 when the object is null or not hierarchical; the result
// tells that 0 apart from a real parent without children.
bool CountChildren(KrdDO* in_pRoot, std::int32_t& io_lCount) {
    auto* pRoot = dynamic_cast<KrdHierarchicalDO*>(in_pRoot);
    io_lCount = pRoot != nullptr ? static_cast<std::int32_t>(pRoot->GetNumChildren()) : 0;
    return pRoot != nullptr;
}

}  // namespace

// ---- KreHandlerBase --------------------------------------------------------------------------

KreHandlerBase::KreHandlerBase(int in_lNavType) : m_pQuery(std::make_unique<KrdQuery>()) {
    if (KrnControlTower* pTower = Tower()) {
        m_pOwnDisplayNav = std::make_unique<KreTreeCtrlNav>(pTower, in_lNavType, nullptr, nullptr,
                                                            std::int16_t{0});
        // The display pointer only borrows. Ownership stays in m_pOwnDisplayNav until a derived
        // handler moves it elsewhere, and moving the unique_ptr leaves this address valid.
        m_pDisplayNav = m_pOwnDisplayNav.get();
    }
}

KreHandlerBase::~KreHandlerBase() = default;

KrnControlTower* KreHandlerBase::Tower() {
    KrGuiEngine* pEngine = GetGuiEngine();
    return pEngine != nullptr ? pEngine->GetControlTower() : nullptr;
}

// Changes the root visibility and the position of the navigator it is given, so callers pass a
// copy and leave the one on screen alone. With the root visible, the first object is the root
// itself.
KrdDO* KreHandlerBase::ShowRoot(KrnDONav& io_Copy) {
    io_Copy.SetRootVisible(true);
    return io_Copy.GoToFirst();
}

void KreHandlerBase::HideDisplayRoot() {
    if (m_pDisplayNav != nullptr) {
        m_pDisplayNav->SetRootVisible(false);
    }
}

// Works only for a list that is a KreTreeCtrlNav. The media-type handler's list is a plain
// KrnDONav, so the cast fails there and the result is null, as it is for a missing list or
// selection.
KrdDO* KreHandlerBase::GetSelectedListDO() {
    auto* pList = dynamic_cast<KreTreeCtrlNav*>(m_pListNav.get());
    KrnDONav* pSelection = pList != nullptr ? pList->GetSelection() : nullptr;
    return pSelection != nullptr ? pSelection->GetCurrentDO() : nullptr;
}

bool KreHandlerBase::SelectFirstListItem() {
    auto* pList = dynamic_cast<KreTreeCtrlNav*>(m_pListNav.get());
    if (pList == nullptr) {
        return false;
    }
    pList->GoToFirst();
    // The list is passed as its own selection, so the move to the first item has to come before
    // this.
    return pList->SetSelection(pList);
}

bool KreHandlerBase::GetListCount(std::int32_t& io_lCount) {
    io_lCount = 0;
    if (!m_pListNav) {
        return false;
    }
    KrnDONav copy(*m_pListNav, true);
    KrdDO* pRoot = ShowRoot(copy);
    if (dynamic_cast<KrdRootDO*>(pRoot) != nullptr) {
        // The navigator gives a root of its own a placeholder child count: its sons are counted.
        io_lCount = copy.GoToLeftSon() != nullptr ? copy.GetNumberOfBrothers() : 0;
        return true;
    }
    return CountChildren(pRoot, io_lCount);
}

bool KreHandlerBase::RenameListRoot(const wstring& in_Name) {
    if (!m_pListNav) {
        return false;
    }
    KrnDONav copy(*m_pListNav, true);
    KrdDO* pRoot = ShowRoot(copy);
    if (pRoot == nullptr) {
        return false;
    }
    pRoot->SetName(in_Name);
    return true;
}

// The supplier is asked only while the two counts differ; the result is true once they agree.
// Example: from 40 and 100, a supplier answering 100 and 100 sets the settle flag, marks the count
// as changed and returns true. The next poll asks nothing and reports no change. Counts of 0 and 0
// also return true, but do not set the settle flag.
bool KreHandlerBase::PollCounts() {
    const std::uint32_t lFirstBefore = m_lFirstCount;
    if (m_lFirstCount != m_lSecondCount && m_pDisplayNav != nullptr) {
        m_pDisplayNav->GetSupplierCounts(&m_lFirstCount, &m_lSecondCount);
    }
    if (!m_bSettle && m_lSecondCount != 0 && m_lSecondCount == m_lFirstCount) {
        m_bSettle = true;
    }
    m_bCountChanged = m_lFirstCount != lFirstBefore;
    return m_lFirstCount == m_lSecondCount;
}

void KreHandlerBase::PrimeDisplay() {
    if (m_pDisplayNav != nullptr) {
        KrnDONav copy(*m_pDisplayNav, true);
        copy.SetRootVisible(false);
        copy.GoToFirst();
    }
}

bool KreHandlerBase::RenameDisplayRoot(const wstring& in_Name) {
    if (m_pDisplayNav == nullptr) {
        return false;
    }
    KrnDONav copy(*m_pDisplayNav, true);
    KrdDO* pRoot = ShowRoot(copy);
    if (pRoot == nullptr) {
        return false;
    }
    pRoot->SetName(in_Name);
    return true;
}

// A null navigator means the display's. With neither, the result is false and io_lCount keeps its
// old value, unlike in GetListCount, which zeroes it first.
bool KreHandlerBase::GetChildCount(std::int32_t& io_lCount, KrnDONav* io_pNav) {
    KrnDONav* pNav = io_pNav != nullptr ? io_pNav : m_pDisplayNav;
    if (pNav == nullptr) {
        return false;
    }
    KrnDONav copy(*pNav, true);
    const bool bRootVisible = copy.IsRootVisible();
    const bool bResult = CountChildren(ShowRoot(copy), io_lCount);
    copy.SetRootVisible(bRootVisible);
    return bResult;
}

// The pointer is borrowed. In a book handler, SetBook, ShowFirstBook and GoToMedia can destroy the
// navigator behind it, so it has to be fetched again after them.
KrnDONav* KreHandlerBase::GetDisplayNav() {
    return m_pDisplayNav;
}

// Can only lower the flag, when the display's current node is no longer approximate; PollCounts is
// what raises it. While the flag is down the display is not asked.
bool KreHandlerBase::RefreshSettleFlag() {
    if (m_bSettle && m_pDisplayNav != nullptr) {
        m_bSettle = m_pDisplayNav->IsCurrentNodeApproximate();
    }
    return m_bSettle;
}

bool KreHandlerBase::HasSelection() {
    auto* pDisplay = dynamic_cast<KreTreeCtrlNav*>(m_pDisplayNav);
    if (pDisplay == nullptr) {
        return false;
    }
    const NavSet& set = pDisplay->GetRangeSet();
    // Any one of the three is enough: everything marked, at least one marked range, or a single
    // selection.
    return set.IsAll() || set.RangeCount() > 0 || pDisplay->GetSelection() != nullptr;
}

// ---- KreBookHandler --------------------------------------------------------------------------

KreBookHandler::KreBookHandler() : KreHandlerBase(kNavTypes[kContents]) {
    m_lMode = AnnotationsInTree() ? kContentsWithAnnotations : kContents;
    if (m_pOwnDisplayNav) {
        m_pOwnDisplayNav->Disconnect();
        // The navigator made by the base constructor moves into the slot of the current mode.
        // m_pDisplayNav still points at the same object, now owned by m_BookNavs.
        m_BookNavs[static_cast<std::size_t>(m_lMode)] = std::move(m_pOwnDisplayNav);
    }
    if (KrnControlTower* pTower = Tower()) {
        m_pListNav = std::make_unique<KreTreeCtrlNav>(pTower, KrnNavigatorType::kActiveBooks,
                                                      nullptr, nullptr, std::int16_t{0});
    }
}

KreBookHandler::~KreBookHandler() {
    // The display pointer refers to one of the navigators destroyed below, so it is cleared first
    // and never dangles while they go.
    m_pDisplayNav = nullptr;
    for (std::unique_ptr<KreTreeCtrlNav>& pNav : m_BookNavs) {
        pNav.reset();
    }
}

bool KreBookHandler::AnnotationsInTree() {
    KrdUserPreferences* pPreferences = KreUserPreferences::GetLibraryPreferences();
    return pPreferences != nullptr && pPreferences->GetAnnotatDisplayInTree();
}

// Null both for a mode out of range and for a slot not filled yet.
KrnDONav* KreBookHandler::GetBookNav(int in_lMode) const {
    return in_lMode >= 0 && in_lMode < kModeCount
               ? m_BookNavs[static_cast<std::size_t>(in_lMode)].get()
               : nullptr;
}

// A mode out of range leaves the display pointer as it was, yet is still returned, so the result
// does not show that a navigator was picked.
int KreBookHandler::PickDisplayNav() {
    if (m_lMode >= 0 && m_lMode < kModeCount) {
        m_pDisplayNav = m_BookNavs[static_cast<std::size_t>(m_lMode)].get();
    }
    return m_lMode;
}

int KreBookHandler::SetMode(int in_lMode) {
    // The preference is read at the time of the call and stored as a concrete mode; a later change
    // of the preference takes effect only when the mode is set by preference again.
    m_lMode = in_lMode == kModeByPreference
                  ? (AnnotationsInTree() ? kContentsWithAnnotations : kContents)
                  : in_lMode;
    return PickDisplayNav();
}

// The result comes from the last filled slot alone; what the earlier navigators found is dropped.
// SetBook takes a non-null result as success.
KrdDO* KreBookHandler::MoveAllToFirst() {
    KrdDO* pLast = nullptr;
    for (const std::unique_ptr<KreTreeCtrlNav>& pNav : m_BookNavs) {
        if (pNav) {
            pLast = pNav->GoToFirst();
        }
    }
    return pLast;
}

bool KreBookHandler::SetListRootVisible(bool in_bVisible) {
    if (!m_pListNav) {
        return false;
    }
    m_pListNav->SetRootVisible(in_bVisible);
    return true;
}

bool KreBookHandler::BuildBookNavs(KrdDO* in_pBook) {
    KrnControlTower* pTower = Tower();
    if (pTower == nullptr) {
        return false;
    }
    m_pDisplayNav = nullptr;  // it is one of the navigators replaced here
    for (std::size_t i = 0; i < m_BookNavs.size(); ++i) {
        // The old navigator is destroyed before its successor is built, so the two never exist
        // side by side.
        m_BookNavs[i].reset();
        m_BookNavs[i] = std::make_unique<KreTreeCtrlNav>(pTower, kNavTypes[i], in_pBook, nullptr,
                                                         std::int16_t{0});
        m_BookNavs[i]->SetSelection(nullptr);
        m_BookNavs[i]->SetRootVisible(true);
    }
    // The display pointer was nulled above, so it must be picked again before the expansion below,
    // which acts on the current mode's navigator only.
    PickDisplayNav();
    MoveAllToFirst();
    if (m_pDisplayNav != nullptr) {
        auto* pBook = dynamic_cast<KrdBookDO*>(in_pBook);
        // A book record sets how many levels open at the start; anything else, null included,
        // opens to level 1.
        const std::uint16_t wLevel = pBook != nullptr ? pBook->GetBookLevel() : 1;
        m_pDisplayNav->ExpandToLevel(static_cast<std::int16_t>(wLevel));
    }
    return true;
}

// Decides by trying what the navigators will need: open the tree table, then seek the root record
// through the index. Example: if every child number is raised by 2, the root's 1 becomes 3, the
// seek for (0, 1) finds nothing, and the book is noted with the index as the cause.
bool KreBookHandler::IsReadableBook(KrdDO& io_Book) {
    auto* pRecord = dynamic_cast<KrdBookDO*>(&io_Book);
    if (pRecord == nullptr) {
        return true;  // not a book's record: the navigators make of it what they can
    }
    KrdBook* pBook = pRecord->GetBook();
    std::unique_ptr<KrdTable> pTree = pBook != nullptr ? pBook->OpenMediaTable() : nullptr;
    // The navigators root the book at its tree's first record (parent 0, child 1), which its
    // index must find.
    if (pTree != nullptr && pTree->SeekInt32Pair(0, 1, kTreeTag, true) == 0) {
        return true;
    }
    KrdLibrary* pLibrary = pBook != nullptr ? pBook->GetLibrary() : nullptr;
    // A record without a book, or a book without a library, is still noted, through the library
    // the engine has open.
    if (pLibrary == nullptr && GetGuiEngine() != nullptr) {
        pLibrary = GetGuiEngine()->GetLibrary();
    }
    if (pLibrary != nullptr) {
        wstring name;
        pRecord->GetDisplayName(name, 0);
        pLibrary->NoteUnreadableBook(pRecord->GetIDValue(), name,
                                     pTree == nullptr
                                         ? u"its tree table cannot be found or read"
                                         : u"its tree's first record is not found in its index");
    }
    return false;
}

bool KreBookHandler::SetBook(KrdDO* in_pBook) {
    if (in_pBook != nullptr && !IsReadableBook(*in_pBook)) {
        // An unreadable book (its folder gone, its tree damaged) shows nothing, rather than a
        // root of the library's own with other books' items under it.
        SetBook(nullptr);
        return false;
    }
    if (in_pBook == nullptr) {
        // Clearing the book still leaves a navigator in each slot when there is a tower, but a
        // disconnected one, so the display pointer is not null just because no book is shown.
        KrnControlTower* pTower = Tower();
        m_pDisplayNav = nullptr;
        for (std::size_t i = 0; i < m_BookNavs.size(); ++i) {
            m_BookNavs[i].reset();
            if (pTower != nullptr) {
                m_BookNavs[i] = std::make_unique<KreTreeCtrlNav>(pTower, kNavTypes[i], nullptr,
                                                                 nullptr, std::int16_t{0});
                m_BookNavs[i]->Disconnect();
            }
        }
        PickDisplayNav();
        return true;
    }
    if (auto* pList = dynamic_cast<KreTreeCtrlNav*>(m_pListNav.get())) {
        KrnDONav* pSelection = pList->GetSelection();
        // This looks at the list's selection, not at in_pBook: when the selected item is already
        // displayed, the navigators and their positions are kept. A caller that uses the list's
        // selection therefore moves it to the book before calling.
        if (pSelection != nullptr && m_pDisplayNav != nullptr &&
            m_pDisplayNav->ContainsDOOf(pSelection)) {
            return true;
        }
        BuildBookNavs(in_pBook);
        return MoveAllToFirst() != nullptr;
    }
    BuildBookNavs(in_pBook);
    PickDisplayNav();
    return MoveAllToFirst() != nullptr;
}

bool KreBookHandler::ShowFirstBook() {
    // With the root hidden, the list's first item is a book instead of the root. Both ways out of
    // the method make the root visible again.
    SetListRootVisible(false);
    if (m_pDisplayNav != nullptr && m_pListNav) {
        auto* pList = dynamic_cast<KreTreeCtrlNav*>(m_pListNav.get());
        KrnDONav* pSelection = pList != nullptr ? pList->GetSelection() : nullptr;
        // The selected book is already on display, or the list cannot hold a selection: nothing is
        // changed and the result is false.
        if (pList == nullptr ||
            (pSelection != nullptr && m_pDisplayNav->ContainsDOOf(pSelection))) {
            SetListRootVisible(true);
            return false;
        }
    }
    SelectFirstListItem();
    // An empty list gives a null selection here, which clears the display; the method still
    // returns true.
    SetBook(GetSelectedListDO());
    SetListRootVisible(true);
    if (m_pListNav) {
        m_pListNav->GoToFirst();
    }
    return true;
}

// Walks down in order: mode, the book in the list, the book's navigators, then the medium inside
// them. A failure on the way returns false but does not undo the earlier steps, so the mode and
// the list's selection may already have moved.
bool KreBookHandler::GoToMedia(KrdMediaDO* in_pMedia) {
    SetMode(kModeByPreference);
    if (in_pMedia == nullptr) {
        return false;
    }
    KrdBookDO* pBook = in_pMedia->GetBookDO();
    auto* pList = dynamic_cast<KreTreeCtrlNav*>(m_pListNav.get());
    if (pList == nullptr || pBook == nullptr) {
        return false;
    }
    // A list without a selection first selects its own position, so that there is a selection
    // navigator to move to the book.
    if (pList->GetSelection() == nullptr) {
        pList->SetSelection(pList);
    }
    KrnDONav* pSelection = pList->GetSelection();
    if (pSelection == nullptr || !pSelection->GoToDO(pBook)) {
        return false;
    }
    // The navigators are rebuilt only when the display does not hold the book yet, which keeps its
    // expanded nodes for a jump within the same book.
    if (m_pDisplayNav == nullptr || !m_pDisplayNav->ContainsDO(pBook)) {
        BuildBookNavs(pBook);
    }
    if (m_pDisplayNav == nullptr || !m_pDisplayNav->GoToMediaDO(in_pMedia, pBook)) {
        return false;
    }
    auto* pDisplay = dynamic_cast<KreTreeCtrlNav*>(m_pDisplayNav);
    return pDisplay != nullptr && pDisplay->SetSelection(pDisplay);
}

// ---- KreMediaTypesHandler --------------------------------------------------------------------

KreMediaTypesHandler::KreMediaTypesHandler(std::int32_t)
    : KreHandlerBase(KrnNavigatorType::kQueryResults) {
    if (KrnControlTower* pTower = Tower()) {
        const KrdQryTypeDO mediaField(KrdQueryKind::kMedia);
        m_pListNav = std::make_unique<KrnDONav>(pTower, KrnNavigatorType::kQueryFieldValues,
                                                nullptr, &mediaField, std::int16_t{0});
    }
}

KreMediaTypesHandler::~KreMediaTypesHandler() = default;

// The first test relies on the order of the enumerators: a type declared between kAnimation and
// kVideo becomes filterable by its place alone.
bool KreMediaTypesHandler::IsFilterable(KrdMediaType in_lCode) {
    return (in_lCode >= KrdMediaType::kAnimation && in_lCode <= KrdMediaType::kVideo) ||
           IsListedMediaType(in_lCode);
}

std::int16_t KreMediaTypesHandler::CountFilterableTypes() {
    std::int16_t sCount = 0;
    if (!m_pListNav) {
        return sCount;
    }
    KrnDONav walk(*m_pListNav, true);
    // Objects before the first media type are passed over, but the walk stops at the first other
    // object after it, because the cast then gives null. RegisterListedTypes instead skips such
    // objects and goes on.
    for (KrdQryIDDO* pType = FirstMediaType(walk); pType != nullptr;
         pType = dynamic_cast<KrdQryIDDO*>(walk.GoToNext())) {
        if (IsFilterable(pType->GetMediaTypeValue())) {
            ++sCount;
        }
    }
    return sCount;
}

bool KreMediaTypesHandler::RegisterListedTypes() {
    if (!m_pListNav) {
        return true;
    }
    KrnDONav walk(*m_pListNav, true);
    for (KrdDO* pDO = walk.GoToFirst(); pDO != nullptr; pDO = walk.GoToNext()) {
        auto* pType = dynamic_cast<KrdQryIDDO*>(pDO);
        if (pType != nullptr && IsFilterable(pType->GetMediaTypeValue())) {
            // Appended without looking for an existing record. A second call lengthens the filter,
            // but lookups stop at the first record, so a type switched off earlier stays off.
            AppendEnabledRecord(KindNumber(pType->GetMediaTypeValue()));
        }
    }
    return true;
}

bool KreMediaTypesHandler::SetTypeEnabled(KrdMediaType in_lCode, bool in_bEnabled) {
    if (MediaTypeFilterRecord* pRecord = FindFilterRecord(KindNumber(in_lCode))) {
        pRecord->m_bEnabled = in_bEnabled ? 1 : 0;
        return true;
    }
    if (IsFilterable(in_lCode)) {
        AppendEnabledRecord(KindNumber(in_lCode));
    }
    return false;
}

// Asking can also write: a filterable type without a record gets an enabled one. A type that is
// not filterable is reported as enabled and leaves no record.
bool KreMediaTypesHandler::IsTypeEnabled(KrdMediaType in_lCode) {
    if (const MediaTypeFilterRecord* pRecord = FindFilterRecord(KindNumber(in_lCode))) {
        return pRecord->m_bEnabled != 0;
    }
    if (IsFilterable(in_lCode)) {
        AppendEnabledRecord(KindNumber(in_lCode));
    }
    return true;
}

std::size_t KreMediaTypesHandler::GetFilterRecordCount() {
    return s_MediaTypeFilter.size();
}

// Afterwards every type counts as enabled, since IsTypeEnabled answers true for a type without a
// record.
void KreMediaTypesHandler::ClearFilter() {
    s_MediaTypeFilter.clear();
}

// Builds the query anew from the listed types that are filterable and enabled, joined by OR. The
// query is rebuilt even when there is no display to apply it to, in which case the result is
// false.
bool KreMediaTypesHandler::ApplyFilter() {
    m_pQuery->ClearConditions();
    if (m_pListNav) {
        const KrdQryTypeDO mediaField(KrdQueryKind::kMedia);
        KrnDONav walk(*m_pListNav, true);
        for (KrdQryIDDO* pType = FirstMediaType(walk); pType != nullptr;
             pType = dynamic_cast<KrdQryIDDO*>(walk.GoToNext())) {
            const KrdMediaType lCode = pType->GetMediaTypeValue();
            if (!IsFilterable(lCode) || !IsTypeEnabled(lCode)) {
                continue;
            }
            const KrdQueryCondition condition(pType, mediaField,
                                              m_pQuery->GetConditionCount() == 0
                                                  ? KrdQueryCondition::kNoConnector
                                                  : KrdQueryCondition::kOr,
                                              false);
            m_pQuery->AddCondition(&condition);
        }
    }
    m_pQuery->SetMediaSearch(true);
    if (m_pDisplayNav == nullptr) {
        return false;
    }
    // With no type enabled, a null query is passed instead of one without conditions. The count
    // members are handed over by address, and PollCounts goes on from their values.
    return m_pDisplayNav->ApplyQuery(m_pQuery->GetConditionCount() > 0 ? m_pQuery.get() : nullptr,
                                     &m_lFirstCount, &m_lSecondCount);
}

// Moves the display itself to the object and selects it there; ContainsMediaDO asks the same of a
// copy, so the display's position stays put.
bool KreMediaTypesHandler::ShowMediaDO(const KrdDO* in_pDO) {
    if (in_pDO == nullptr || m_pDisplayNav == nullptr || !m_pDisplayNav->GoToDO(in_pDO)) {
        return false;
    }
    auto* pDisplay = dynamic_cast<KreTreeCtrlNav*>(m_pDisplayNav);
    return pDisplay != nullptr && pDisplay->SetSelection(pDisplay);
}

bool KreMediaTypesHandler::ContainsMediaDO(const KrdDO* in_pDO) {
    if (in_pDO == nullptr || m_pDisplayNav == nullptr) {
        return false;
    }
    KrnDONav copy(*m_pDisplayNav, true);
    return copy.GoToDO(in_pDO);
}
