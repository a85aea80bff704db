/*
 * Holds the reader's place: the topic navigator that feeds the media display, and the history
 * lists A and B. Going to an item usually positions m_pMediaNav first, or goes there after the
 * rebuild, and in both cases the topic is made afresh from that navigator and handed to the media
 * show by ShowTopic. The current entry of history A counts as the current media, and the queries
 * about title, book, placement or printing start from it, while B serves stepping back and forth.
 * Items reached through a navigator belong to its tree, so code that replaces a topic or edits a
 * list first clones what it still needs. The remaining code follows links, writes linked pages and
 * searches for maps through a query that is kept between calls.
 */
#include "engines/KreReadingContext.h"

#include <vector>

#include "Navigator/Source/KrnDONav.h"
#include "Navigator/Source/KrnNavigatorType.h"
#include "datamodel/KrdQryCriteria.h"
#include "engines/KrGuiEngine.h"
#include "engines/KreBookEngine.h"
#include "engines/KreHandlerBase.h"
#include "engines/KreMediaShow.h"
#include "engines/KreTreeCtrlNav.h"
#include "foundation/KruText.h"
#include "library/KrdBook.h"
#include "library/KrdBookDO.h"
#include "library/KrdLibrary.h"
#include "pages/KrdAnnotationDO.h"
#include "pages/KrdMediaDO.h"
#include "pages/KrdQLMediaDO.h"
#include "pages/KrdUrlMediaDO.h"
#include "preferences/KrdUserPreferences.h"
#include "search/KrdQuery.h"
#include "storage/KrdMediaType.h"

// Both pointers are kept as they are and not owned. The preferences may be null, in which case the
// lists get kDefaultHistorySize; the control tower is passed on to the navigators made here and
// later.
KreReadingContext::KreReadingContext(KrnControlTower* in_pControlTower,
                                     KrdUserPreferences* in_pPreferences)
    : m_pControlTower(in_pControlTower), m_pPreferences(in_pPreferences) {
    // Stays the source for RebuildTopic: it is moved to the wanted item, and the topic is then
    // made from it, at its position.
    m_pMediaNav = std::make_unique<KrnDONav>(m_pControlTower, KrnNavigatorType::kMediaItems,
                                             nullptr, nullptr, 0);
    m_pMediaNav->SetFilterKind(kMediaFilterKind);
    m_pHistoryA =
        std::make_unique<KrnDONav>(m_pControlTower, KrnDONav::HistoryList, nullptr, nullptr, 0);
    m_pHistoryB =
        std::make_unique<KrnDONav>(m_pControlTower, KrnDONav::HistoryList, nullptr, nullptr, 0);
    // B keeps every visit: an insert does not look for the object already listed.
    m_pHistoryB->SetCheckDuplicates(false);
    // Read once, here. A later change of the preference reaches the lists through SetHistorySizeA
    // and SetHistorySizeB.
    const std::int16_t sSize =
        m_pPreferences != nullptr ? m_pPreferences->GetHistListSize() : kDefaultHistorySize;
    m_pHistoryA->SetHistoryListSize(sSize);
    m_pHistoryB->SetHistoryListSize(sSize);
}

// The resets fix the order of release, whatever the order of the member declarations: the topic
// goes first, ahead of the history lists and of the media navigator it may have been made from.
KreReadingContext::~KreReadingContext() {
    m_pTopicNav.reset();
    m_pHistoryA.reset();
    m_pHistoryB.reset();
    m_pMediaNav.reset();
    m_pMapQuery.reset();
    m_pMapResultsNav.reset();
    m_pAnnotationNav.reset();
}

// ---- Topic and media ----------------------------------------------------------------------

void KreReadingContext::ShowTopic() {
    // The media show receives a plain pointer while the topic stays owned here. After a topic has
    // been replaced, this call is what points the display at the new one.
    if (m_pMediaShow != nullptr) {
        m_pMediaShow->SetFromNavigator(m_pTopicNav.get());
    }
}

// Item pointers taken from the former topic must not be used after this call, since its tree may
// go with it. The display is not told; callers that want the change to be seen call ShowTopic
// afterwards.
void KreReadingContext::ReplaceTopic(KrnDONav& io_On) {
    // The new topic is made before the old one goes: io_On may stand on the old one's tree.
    std::unique_ptr<KreTreeCtrlNav> pTopic = std::make_unique<KreTreeCtrlNav>(io_On, true);
    m_pTopicNav = std::move(pTopic);
}

// Takes over the place of a foreign navigator. If its current item is a media item that
// m_pMediaNav can reach, the topic is rebuilt to run over the media items instead of the caller's
// list. Otherwise the topic stays on the caller's list and the display is emptied. An empty list
// leaves the display as it was.
void KreReadingContext::OpenTopic(KrnDONav* in_pNavigator) {
    if (in_pNavigator == nullptr) {
        return;
    }
    ReplaceTopic(*in_pNavigator);
    KrdDO* pItem = m_pTopicNav->GetCurrentDO();
    if (pItem == nullptr) {
        return;
    }
    auto* pMedia = dynamic_cast<KrdMediaDO*>(pItem);
    KrdBookDO* pBook = pMedia != nullptr ? pMedia->GetBookDO() : nullptr;
    if (pBook != nullptr && m_pMediaNav->GoToMediaDO(pMedia, pBook)) {
        // pItem, pMedia and pBook came from the topic that is replaced here, so nothing below this
        // line may use them.
        RebuildTopic();
        ShowTopic();
        // The rebuilt topic is a new object, so the filter and the merging level have to be set on
        // it, after RebuildTopic.
        m_pTopicNav->SetFilterKind(kMediaFilterKind);
        ApplyMergingLevel();
        return;
    }
    if (m_pMediaShow != nullptr) {
        m_pMediaShow->SetFromNavigator(nullptr);
    }
}

// Needs a topic to be open already, though it is replaced on success. When the item is no media
// item or cannot be reached, the topic and the display stay as they are.
bool KreReadingContext::OpenMediaDO(KrdDO* in_pDO) {
    auto* pMedia = dynamic_cast<KrdMediaDO*>(in_pDO);
    if (!m_pTopicNav || pMedia == nullptr) {
        return false;
    }
    if (!m_pMediaNav->GoToMediaDO(pMedia, pMedia->GetBookDO())) {
        return false;
    }
    RebuildTopic();
    ShowTopic();
    return true;
}

// Resolves the link within the current book and shows its target. A true result means that the
// topic was rebuilt; out_pbAmi may be null and is written as soon as the target is found, even if
// the call then returns false.
bool KreReadingContext::FollowLink(const wstring& in_Link, bool* out_pbAmi, bool in_bAnnotation) {
    if (!m_pTopicNav) {
        return false;
    }
    KrdBookDO* pBook = GetCurrentBook();
    if (pBook == nullptr) {
        return false;
    }
    std::unique_ptr<KrdDO> pTarget;
    if (in_bAnnotation) {
        pTarget = std::make_unique<KrdAnnotationDO>(in_Link);
    } else {
        // The article a "ql:" link names; the media base itself cannot be copied, and the
        // navigator works on copies.
        pTarget = std::make_unique<KrdQLMediaDO>(in_Link);
    }
    const bool bFound = m_pMediaNav->GoToMediaDO(pTarget.get(), pBook);
    pTarget.reset();
    if (!bFound) {
        return false;
    }
    const bool bAmi = m_pMediaNav->IsCurrentAmiMedia();
    if (out_pbAmi != nullptr) {
        *out_pbAmi = bAmi;
    }
    // The target must be an ami item or a placed one to be shown. At this point m_pMediaNav has
    // already moved, but the topic and the display have not.
    if (!bAmi && !m_pMediaNav->IsCurrentPlacedMedia()) {
        return false;
    }
    RebuildTopic();
    ShowTopic();
    return true;
}

// m_pMediaNav has to stand on the wanted item beforehand, or the caller has to move the new topic
// itself, as SyncTopicWithHistory and ShowMediaItem do.
void KreReadingContext::RebuildTopic() {
    ReplaceTopic(*m_pMediaNav);
}

// The reverse of ShowTopic: the topic is made from the navigator the media show has in use. With
// no show, or nothing shown, the topic stays.
void KreReadingContext::AttachTopicToMediaEngine() {
    KrnDONav* pShown = m_pMediaShow != nullptr ? m_pMediaShow->GetNavigator() : nullptr;
    if (pShown != nullptr) {
        ReplaceTopic(*pShown);
    }
}

// Steps the topic itself and shows it once, at the end. Reaching the end of the list returns false
// without a call to ShowTopic.
bool KreReadingContext::MoveTopic(bool in_bNext) {
    if (!m_pTopicNav) {
        return false;
    }
    // Ami items are passed over just in a list of media items. With a plain item, an ami item and
    // a plain item in a row, Next from the first passes the second and shows the third; in another
    // type of list it would stop at the second.
    const bool bSkipAmi = m_pTopicNav->GetType() == KrnNavigatorType::kMediaItems;
    do {
        KrdDO* pItem = in_bNext ? m_pTopicNav->GoToNext() : m_pTopicNav->GoToPrevious();
        if (pItem == nullptr) {
            return false;
        }
    } while (bSkipAmi && m_pTopicNav->IsCurrentAmiMedia());
    ShowTopic();
    return true;
}

bool KreReadingContext::TopicNext() {
    return MoveTopic(true);
}

bool KreReadingContext::TopicPrevious() {
    return MoveTopic(false);
}

// Answers whether a step would find something, using a copy of the topic so that the reader's
// place does not move. The rules differ by list type: a list of media items has its ami items
// skipped and must stay in the same book, while in another list a media item below the top level
// is enough.
bool KreReadingContext::HasInBook(bool in_bNext) {
    if (!m_pTopicNav) {
        return false;
    }
    KrnDONav walk(*m_pTopicNav, true);
    auto* pCurrent = dynamic_cast<KrdMediaDO*>(walk.GetCurrentDO());
    if (pCurrent == nullptr) {
        return false;
    }
    // Taken before the first step, because the walk leaves the current item behind.
    KrdBookDO* pCurrentBook = pCurrent->GetBookDO();
    // One step: the item there must be a media item below a book's top.
    auto step = [&]() -> KrdMediaDO* {
        auto* pMedia = dynamic_cast<KrdMediaDO*>(in_bNext ? walk.GoToNext() : walk.GoToPrevious());
        return pMedia != nullptr && pMedia->GetLevel() > 0 ? pMedia : nullptr;
    };
    KrdMediaDO* pItem = step();
    if (pItem == nullptr) {
        return false;
    }
    if (m_pTopicNav->GetType() != KrnNavigatorType::kMediaItems) {
        return true;
    }
    while (walk.IsCurrentAmiMedia()) {
        pItem = step();
        if (pItem == nullptr) {
            return false;
        }
    }
    // Next to the last article of a book may stand the first article of another. That neighbour
    // passes the level test, so the books have to be compared; a missing book on either side
    // counts as no neighbour.
    KrdBookDO* pItemBook = pItem->GetBookDO();
    return pCurrentBook != nullptr && pItemBook != nullptr &&
           pItemBook->Compare(*pCurrentBook, true) == kDOEqual;
}

bool KreReadingContext::HasNextInBook() {
    return HasInBook(true);
}

bool KreReadingContext::HasPreviousInBook() {
    return HasInBook(false);
}

// A bit mask: 1 for a previous item, 2 for a next one. In the middle of a book this gives 1 | 2 =
// 3, on its first item 2, and with no topic 0.
int KreReadingContext::GetNavigationBarMode() {
    return (HasPreviousInBook() ? 1 : 0) | (HasNextInBook() ? 2 : 0);
}

// Brings the topic to the current entry of history A, for use after that list has moved. The media
// pointer comes from the history list, not from the topic, so replacing the topic does not take it
// away.
void KreReadingContext::SyncTopicWithHistory() {
    KrdMediaDO* pMedia = GetCurrentMedia();
    if (!m_pTopicNav || pMedia == nullptr) {
        return;
    }
    // A media table record is looked up in the topic as it stands; rebuilding from m_pMediaNav
    // would exchange its list for the one of media items.
    if (pMedia->IsMediaTableRecord()) {
        m_pTopicNav->GoToDO(pMedia);
        m_pTopicNav->SetSelection(m_pTopicNav.get());
        return;
    }
    RebuildTopic();
    // A topic that cannot stand on the current media stands on another item: showing it would
    // show a page that is not the current media's.
    if (!m_pTopicNav->GoToMediaDO(pMedia, pMedia->GetBookDO())) {
        return;
    }
    ShowTopic();
    m_pTopicNav->SetSelection(m_pTopicNav.get());
}

// Sets how deep the topic reaches below an article: the book's own merging level if the reader
// wants sub-articles, otherwise 0, which is also the value without preferences. Returns false,
// with the level untouched, when the topic's current item has no book.
bool KreReadingContext::ApplyMergingLevel() {
    if (!m_pTopicNav) {
        return false;
    }
    auto* pMedia = dynamic_cast<KrdMediaDO*>(m_pTopicNav->GetCurrentDO());
    KrdBookDO* pBook = pMedia != nullptr ? pMedia->GetBookDO() : nullptr;
    if (pBook == nullptr) {
        return false;
    }
    const bool bSubArticles = m_pPreferences != nullptr && m_pPreferences->GetSubArticles();
    m_pTopicNav->SetMaxLevel(bSubArticles ? static_cast<std::int16_t>(pBook->GetMergingLevel())
                                          : std::int16_t{0});
    return true;
}

// Writes the page of a linked item into the work folder without moving the topic or the history.
// The link object just names the target; the navigator makes from it the item for the current
// media's book, and that one is written.
bool KreReadingContext::WriteLinkedMediaPage(wstring& io_Path, const wstring& in_Link) {
    KrdMediaDO* pCurrent = GetCurrentMedia();
    KrGuiEngine* pEngine = GetGuiEngine();
    if (!m_pTopicNav || pCurrent == nullptr || pEngine == nullptr) {
        return false;
    }
    auto pLinked = std::make_unique<KrdQLMediaDO>(in_Link);
    // The new item is owned here and freed on return, so pMedia is valid just within this method.
    std::unique_ptr<KrdDO> pOwn =
        m_pTopicNav->CreateMediaDOForBook(pLinked.get(), pCurrent->GetBookDO());
    pLinked.reset();
    auto* pMedia = dynamic_cast<KrdMediaDO*>(pOwn.get());
    if (pMedia == nullptr) {
        return false;
    }
    return pMedia->WriteFullScreenPage(pEngine->GetWorkFolder(), io_Path, true, nullptr);
}

// ---- The current media and its book -------------------------------------------------------

KrdMediaDO* KreReadingContext::GetCurrentMedia() {
    return m_pHistoryA ? dynamic_cast<KrdMediaDO*>(m_pHistoryA->GetCurrentDO()) : nullptr;
}

// Falls back to the topic while the history has no current media: the first media item after the
// topic's position supplies the book. The result may still be null, and the caller does not own
// it.
KrdBookDO* KreReadingContext::GetCurrentBook() {
    if (KrdMediaDO* pMedia = GetCurrentMedia()) {
        return pMedia->GetBookDO();
    }
    if (!m_pTopicNav) {
        return nullptr;
    }
    // A copy is walked, so that looking for a book does not move the reader's topic.
    KrnDONav walk(*m_pTopicNav, true);
    for (KrdDO* pItem = walk.GoToNext(); pItem != nullptr; pItem = walk.GoToNext()) {
        if (auto* pMedia = dynamic_cast<KrdMediaDO*>(pItem)) {
            return pMedia->GetBookDO();
        }
    }
    return nullptr;
}

// Reads the topic's current item, whereas GetCurrentMediaTitle reads history A, so the two agree
// only while topic and history are in step. With no book the name comes back empty, not with its
// former content.
wstring& KreReadingContext::GetCurrentBookName(wstring& io_Name) {
    io_Name.clear();
    auto* pMedia = m_pTopicNav ? dynamic_cast<KrdMediaDO*>(m_pTopicNav->GetCurrentDO()) : nullptr;
    if (KrdBookDO* pBook = pMedia != nullptr ? pMedia->GetBookDO() : nullptr) {
        pBook->GetDisplayName(io_Name, 0);
    }
    return io_Name;
}

wstring& KreReadingContext::GetCurrentMediaTitle(wstring& io_Title) {
    io_Title.clear();
    KrdMediaDO* pMedia = GetCurrentMedia();
    if (m_pTopicNav && pMedia != nullptr) {
        pMedia->GetTitle(io_Title, 0, 0);
    }
    return io_Title;
}

// Counts the texts of the current media's KEYWORD index field. A book whose stored status is not 0
// gives 0 without its index being read.
std::int32_t KreReadingContext::GetKeywordCount() {
    KrdMediaDO* pMedia = GetCurrentMedia();
    KrdBookDO* pBook = pMedia != nullptr ? pMedia->GetBookDO() : nullptr;
    if (!m_pTopicNav || pBook == nullptr || pBook->GetStoredStatus() != 0) {
        return 0;
    }
    std::vector<wstring> keywords;
    pMedia->GetIndexFieldText(u"KEYWORD", keywords);
    return static_cast<std::int32_t>(keywords.size());
}

// The width belongs to the book; the default of 62 stands in when neither history A nor the topic
// leads to one.
std::int32_t KreReadingContext::GetFullScreenWidth() {
    constexpr std::int32_t kDefaultWidth = 62;
    KrdBookDO* pBook = GetCurrentBook();
    return pBook != nullptr ? pBook->GetFullScreenWidth() : kDefaultWidth;
}

bool KreReadingContext::HasCurrentBook() {
    KrdMediaDO* pMedia = GetCurrentMedia();
    return pMedia != nullptr && pMedia->GetBookDO() != nullptr;
}

// Stored status 0 is what counts as active, the same test that GetKeywordCount makes before it
// reads the index.
bool KreReadingContext::IsCurrentBookActive() {
    KrdMediaDO* pMedia = GetCurrentMedia();
    KrdBookDO* pBook = pMedia != nullptr ? pMedia->GetBookDO() : nullptr;
    return pBook != nullptr && pBook->GetStoredStatus() == 0;
}

// Answers true when there is no topic or no current media: nothing is refused until an item says
// that it is not printable. IsCurrentNotAnimation follows the same rule.
bool KreReadingContext::IsCurrentPrintable() {
    KrdMediaDO* pMedia = GetCurrentMedia();
    return !m_pTopicNav || pMedia == nullptr || pMedia->IsPrintable(0, true) != kNotPrintable;
}

bool KreReadingContext::IsCurrentAmiPlacement() {
    constexpr std::uint8_t kAmi = 3;
    KrdMediaDO* pMedia = GetCurrentMedia();
    return pMedia != nullptr && pMedia->GetPlacement() == kAmi;
}

// Unlike IsCurrentNotAnimation, this returns false when there is no current media, so false does
// not prove that the placement is kMc.
bool KreReadingContext::IsCurrentNotMcPlacement() {
    constexpr std::uint8_t kMc = 1;
    KrdMediaDO* pMedia = GetCurrentMedia();
    return pMedia != nullptr && pMedia->GetPlacement() != kMc;
}

bool KreReadingContext::IsCurrentNotAnimation() {
    KrdMediaDO* pMedia = GetCurrentMedia();
    return !m_pTopicNav || pMedia == nullptr || pMedia->GetMediaType() != KrdMediaType::kAnimation;
}

bool KreReadingContext::IsCurrentMediaTableRecord() {
    KrdMediaDO* pMedia = GetCurrentMedia();
    return m_pTopicNav && pMedia != nullptr && pMedia->IsMediaTableRecord();
}

// Asks the topic, not history A, and returns false when no topic is open.
bool KreReadingContext::IsCurrentInInactiveBook() {
    return m_pTopicNav && !m_pTopicNav->IsCurrentMediaInLoadedBook();
}

// Two sources decide: a media table record is unavailable when the media types handler does not
// hold it, other media when the topic's item lies in a book that is not loaded. With no handler to
// ask, a record counts as available.
bool KreReadingContext::IsCurrentUnavailable() {
    KrdMediaDO* pMedia = GetCurrentMedia();
    if (!m_pTopicNav || pMedia == nullptr) {
        return false;
    }
    if (pMedia->IsMediaTableRecord()) {
        KrGuiEngine* pEngine = GetGuiEngine();
        KreMediaTypesHandler* pHandler =
            pEngine != nullptr ? pEngine->GetMediaTypesHandler() : nullptr;
        return pHandler != nullptr && !pHandler->ContainsMediaDO(pMedia);
    }
    return IsCurrentInInactiveBook();
}

// Returns the current media itself unless that is an annotation. For an annotation the navigator
// is kept in m_pAnnotationNav, so that the list behind the returned pointer outlives the call; the
// next call for an annotation replaces it, and the pointer should not be kept beyond that.
KrdMediaDO* KreReadingContext::GetAnnotatedMedia() {
    KrdMediaDO* pMedia = GetCurrentMedia();
    auto* pAnnotation = dynamic_cast<KrdAnnotationDO*>(pMedia);
    if (pAnnotation == nullptr) {
        return pMedia;
    }
    // The annotation's list ends with the annotation itself; the item before it is the one
    // it annotates.
    m_pAnnotationNav.reset();
    m_pAnnotationNav = std::make_unique<KrnDONav>(m_pControlTower, KrnNavigatorType::kMediaChain,
                                                  pAnnotation, nullptr, 0);
    m_pAnnotationNav->GoToLast();
    return dynamic_cast<KrdMediaDO*>(m_pAnnotationNav->GoToPrevious());
}

// The topic's current item is the root of a temporary list of related media. Two entries are
// enough for true, so the list is not counted to its end.
bool KreReadingContext::CurrentHasSeveral() {
    KrdDO* pItem = m_pTopicNav ? m_pTopicNav->GetCurrentDO() : nullptr;
    if (pItem == nullptr) {
        return false;
    }
    KrnDONav subtree(m_pControlTower, KrnNavigatorType::kRelatedMedia, pItem, nullptr, 0);
    return subtree.GoToFirst() != nullptr && subtree.GoToNext() != nullptr;
}

// The caller owns the result in either case. A page already in history A is copied with what it
// holds, its name included; a new page has the address as its name. Addresses must match exactly,
// so a difference in case or a final slash makes a new page.
std::unique_ptr<KrdUrlMediaDO> KreReadingContext::FindOrCreateUrlMedia(const wstring& in_URL) {
    if (m_pHistoryA) {
        KrnDONav walk(*m_pHistoryA, true);
        for (KrdDO* pItem = walk.GoToFirst(); pItem != nullptr; pItem = walk.GoToNext()) {
            auto* pPage = dynamic_cast<KrdUrlMediaDO*>(pItem);
            if (pPage != nullptr && pPage->GetURL() == in_URL) {
                return std::make_unique<KrdUrlMediaDO>(*pPage);
            }
        }
    }
    auto pPage = std::make_unique<KrdUrlMediaDO>();
    pPage->SetURL(in_URL);
    pPage->SetName(in_URL);
    return pPage;
}

// ---- History lists --------------------------------------------------------------------------

bool KreReadingContext::IsEqualDO(const KrdDO* in_pA, const KrdDO* in_pB) {
    return in_pA != nullptr && in_pB != nullptr && in_pA->Compare(*in_pB, true) == kDOEqual;
}

// Entries count from 0: entry 2 is the first one plus two steps. A number beyond the end gives
// null. The list itself moves, so for history A this also sets the current media.
KrdDO* KreReadingContext::GoToHistoryEntry(KrnDONav* in_pList, std::uint32_t in_lEntry) {
    if (in_pList == nullptr) {
        return nullptr;
    }
    KrdDO* pItem = in_pList->GoToFirst();
    for (std::uint32_t l = 0; l < in_lEntry && pItem != nullptr; ++l) {
        pItem = in_pList->GoToNext();
    }
    return pItem;
}

KrdDO* KreReadingContext::GoToHistoryEntryA(std::uint32_t in_lEntry) {
    return GoToHistoryEntry(m_pHistoryA.get(), in_lEntry);
}

KrdDO* KreReadingContext::GoToHistoryEntryB(std::uint32_t in_lEntry) {
    if (!m_pHistoryB) {
        return nullptr;
    }
    // Stored before the entry is looked for, so the position is kept even when no such entry
    // exists. RecordInHistoryB goes back to it during a replay.
    m_lPositionB = in_lEntry;
    return GoToHistoryEntry(m_pHistoryB.get(), in_lEntry);
}

bool KreReadingContext::AddToHistoryA(const KrdDO* in_pDO) {
    return m_pHistoryA && in_pDO != nullptr && m_pHistoryA->InsertDO(in_pDO, true, true);
}

// Callers check that m_pHistoryB exists. Deletions may free the object a caller is about to
// insert, which is why AddToHistoryB and RecordInHistoryB clone it before they call this.
void KreReadingContext::DropEntriesBeforePositionB() {
    // Read before the loop, because GoToFirst and the deletions move the list. A weight of 3
    // allows three deletions at the front, fewer if the list runs empty or a deletion fails.
    const std::int32_t lCount = m_pHistoryB->GetAccumulatedWeight();
    for (std::int32_t l = 0; l < lCount; ++l) {
        if (m_pHistoryB->GoToFirst() == nullptr || !m_pHistoryB->DeleteCurrent(true)) {
            break;
        }
    }
}

// Needs m_pHistoryB, which the callers have checked. The list is put on its first entry before the
// insert, to fix the place, and again afterwards, so that the first entry is the current one
// whether or not the insert worked.
bool KreReadingContext::InsertFirstInB(const KrdDO* in_pDO, bool in_bAfter) {
    // The object may live in a node of B that an edit deletes.
    std::unique_ptr<KrdDO> pCopy = in_pDO != nullptr ? in_pDO->Clone() : nullptr;
    if (!pCopy) {
        return false;
    }
    m_pHistoryB->GoToFirst();
    const bool bInserted = m_pHistoryB->InsertDO(pCopy.get(), in_bAfter, true);
    m_pHistoryB->GoToFirst();
    return bInserted;
}

// Adding the object that is already current changes nothing and counts as success, so showing the
// same item again does not fill the list. After a real insert the stored position returns to 0.
bool KreReadingContext::AddToHistoryB(const KrdDO* in_pDO) {
    if (!m_pHistoryB || in_pDO == nullptr) {
        return false;
    }
    if (IsEqualDO(m_pHistoryB->GetCurrentDO(), in_pDO)) {
        return true;
    }
    std::unique_ptr<KrdDO> pCopy = in_pDO->Clone();
    if (!pCopy) {
        return false;
    }
    DropEntriesBeforePositionB();
    if (!InsertFirstInB(pCopy.get(), true)) {
        return false;
    }
    m_lPositionB = 0;
    return true;
}

// In a replay the entry comes from history B, where the reader is stepping, and not from the
// topic. Otherwise the topic's current item is recorded.
bool KreReadingContext::RecordInHistoryA() {
    if (!m_pHistoryA) {
        return false;
    }
    KrdDO* pItem = nullptr;
    if (m_bReplayA) {
        pItem = m_pHistoryB ? m_pHistoryB->GetCurrentDO() : nullptr;
    } else if (m_pTopicNav) {
        pItem = m_pTopicNav->GetCurrentDO();
    }
    return pItem != nullptr && m_pHistoryA->InsertDO(pItem, true, true);
}

bool KreReadingContext::RecordInHistoryB() {
    if (!m_pHistoryB) {
        return false;
    }
    // In a replay the topic is not consulted: an entry of B itself is put in again. InsertFirstInB
    // makes the copy that this needs.
    if (m_bReplayB) {
        DropEntriesBeforePositionB();
        m_pHistoryB->GoToFirst();
        KrdDO* pEntry = GoToHistoryEntryB(m_lPositionB);
        if (pEntry == nullptr) {
            m_pHistoryB->GoToFirst();
            return false;
        }
        return InsertFirstInB(pEntry, false);
    }
    KrdDO* pTopicItem = m_pTopicNav ? m_pTopicNav->GetCurrentDO() : nullptr;
    if (pTopicItem == nullptr) {
        return false;
    }
    KrdDO* pCurrent = m_pHistoryB->GetCurrentDO();
    // Both tests must hold before the visit is taken as already recorded. If Compare finds the two
    // equal but IsSame does not, a new entry is made.
    if (IsEqualDO(pCurrent, pTopicItem) && pCurrent->IsSame(*pTopicItem)) {
        return true;
    }
    std::unique_ptr<KrdDO> pCopy = pTopicItem->Clone();
    if (!pCopy) {
        return false;
    }
    DropEntriesBeforePositionB();
    return InsertFirstInB(pCopy.get(), false);
}

// Puts the current entry of A in again. The insert works on a clone, because the source is a node
// of the list that is being changed.
bool KreReadingContext::ReinsertInHistoryA() {
    if (!m_pHistoryA || (!m_bReplayA && !m_pTopicNav)) {
        return false;
    }
    KrdDO* pItem = m_pHistoryA->GetCurrentDO();
    if (pItem == nullptr) {
        return false;
    }
    std::unique_ptr<KrdDO> pCopy = pItem->Clone();
    return pCopy && m_pHistoryA->InsertDO(pCopy.get(), true, true);
}

bool KreReadingContext::ReinsertInHistoryB(std::uint32_t in_lPosition) {
    if (!m_pHistoryB || (!m_bReplayB && !m_pTopicNav)) {
        return false;
    }
    m_pHistoryB->GoToFirst();
    // in_lPosition has a meaning just in a replay, where it also becomes the stored position.
    // Otherwise the first entry is taken, as the list was moved there one line above.
    KrdDO* pItem = m_bReplayB ? GoToHistoryEntryB(in_lPosition) : m_pHistoryB->GetCurrentDO();
    if (pItem == nullptr) {
        m_pHistoryB->GoToFirst();
        return false;
    }
    return InsertFirstInB(pItem, true);
}

void KreReadingContext::SetHistorySizeA(std::int16_t in_sSize) {
    if (m_pHistoryA) {
        m_pHistoryA->SetHistoryListSize(in_sSize);
    }
}

void KreReadingContext::SetHistorySizeB(std::int16_t in_sSize) {
    if (m_pHistoryB) {
        m_pHistoryB->SetHistoryListSize(in_sSize);
    }
}

// Returns false when the object is not in the list. The search moves the list, whether it finds
// the object or not.
bool KreReadingContext::RemoveFromHistory(KrnDONav* in_pList, const KrdDO* in_pDO) {
    if (in_pList == nullptr || in_pDO == nullptr) {
        return false;
    }
    // The object may be the list's own, which the deletion frees.
    std::unique_ptr<KrdDO> pCopy = in_pDO->Clone();
    return pCopy && in_pList->GoToDO(pCopy.get()) && in_pList->DeleteCurrent(false);
}

// Removes the entries of one book from both lists; entries without a book stay. in_Book is read
// after entries have been deleted, so it must not belong to one of them. The lists themselves are
// walked, not copies, so their current entries move.
void KreReadingContext::ForgetBook(const KrdBookDO& in_Book) {
    for (KrnDONav* pList : {m_pHistoryA.get(), m_pHistoryB.get()}) {
        if (pList == nullptr) {
            continue;
        }
        // A deletion moves the list: each pass starts again from the first entry.
        bool bDeleted = true;
        // For entries of books X, Y, X with X to forget, the first pass deletes the first entry,
        // the second pass the last, and the third finds nothing and ends the loop. A deletion that
        // fails ends it as well, so it cannot run forever.
        while (bDeleted) {
            bDeleted = false;
            for (KrdDO* pDO = pList->GoToFirst(); pDO != nullptr; pDO = pList->GoToNext()) {
                auto* pMedia = dynamic_cast<KrdMediaDO*>(pDO);
                KrdBookDO* pBook = pMedia != nullptr ? pMedia->GetBookDO() : nullptr;
                if (pBook != nullptr && !in_Book.IsOtherBook(*pBook)) {
                    bDeleted = pList->DeleteCurrent(false);
                    break;
                }
            }
        }
    }
}

bool KreReadingContext::RemoveFromHistoryA(KrdDO* in_pDO) {
    return RemoveFromHistory(m_pHistoryA.get(), in_pDO);
}

bool KreReadingContext::RemoveFromHistoryB(KrdDO* in_pDO) {
    return RemoveFromHistory(m_pHistoryB.get(), in_pDO);
}

// Returns the list's own entry, not in_pDO, and leaves the list standing on it. In history A the
// entry found thus becomes the current media.
KrdDO* KreReadingContext::FindInHistory(KrnDONav* in_pList, const KrdDO* in_pDO) {
    if (in_pList == nullptr || in_pDO == nullptr || !in_pList->GoToDO(in_pDO)) {
        return nullptr;
    }
    return in_pList->GetCurrentDO();
}

KrdDO* KreReadingContext::FindInHistoryA(const KrdDO* in_pDO) {
    return FindInHistory(m_pHistoryA.get(), in_pDO);
}

KrdDO* KreReadingContext::FindInHistoryB(const KrdDO* in_pDO) {
    return FindInHistory(m_pHistoryB.get(), in_pDO);
}

// Both objects are cloned first, as either may be a node of this list. The new one goes in only if
// the old one was found and deleted, so a replacement never adds an entry for something that was
// not listed.
void KreReadingContext::ReplaceInHistory(KrnDONav* in_pList, const KrdDO* in_pOld,
                                         const KrdDO* in_pNew) {
    if (in_pList == nullptr || in_pOld == nullptr || in_pNew == nullptr) {
        return;
    }
    std::unique_ptr<KrdDO> pOld = in_pOld->Clone();
    std::unique_ptr<KrdDO> pNew = in_pNew->Clone();
    if (pOld && pNew && in_pList->GoToDO(pOld.get()) && in_pList->DeleteCurrent(true)) {
        in_pList->InsertDO(pNew.get(), true, true);
    }
}

void KreReadingContext::ReplaceInHistoryA(const KrdDO* in_pOld, const KrdDO* in_pNew) {
    ReplaceInHistory(m_pHistoryA.get(), in_pOld, in_pNew);
}

void KreReadingContext::ReplaceInHistoryB(const KrdDO* in_pOld, const KrdDO* in_pNew) {
    ReplaceInHistory(m_pHistoryB.get(), in_pOld, in_pNew);
}

bool KreReadingContext::RemoveCurrentMediaFromHistoryA() {
    return RemoveFromHistory(m_pHistoryA.get(), GetCurrentMedia());
}

// The media to remove comes from history A. A caller clearing both lists should do B first: once
// A's entry is gone, the current media is another one or none.
bool KreReadingContext::RemoveCurrentMediaFromHistoryB() {
    return RemoveFromHistory(m_pHistoryB.get(), GetCurrentMedia());
}

bool KreReadingContext::HistoryAHasSeveral() {
    if (!m_pHistoryA) {
        return false;
    }
    KrnDONav walk(*m_pHistoryA, true);
    return walk.GoToFirst() != nullptr && walk.GoToNext() != nullptr;
}

// Looks one step ahead or back without moving B. Null means that there is no neighbour or that it
// is not a media item.
KrdMediaDO* KreReadingContext::PeekInHistoryB(bool in_bNext) {
    if (!m_pHistoryB) {
        return nullptr;
    }
    KrnDONav walk(*m_pHistoryB, true);
    // The item belongs to B's tree, which the walk shares: it stays when the walk goes.
    return dynamic_cast<KrdMediaDO*>(in_bNext ? walk.GoToNext() : walk.GoToPrevious());
}

bool KreReadingContext::HasNextInHistoryB() {
    return PeekInHistoryB(true) != nullptr;
}

bool KreReadingContext::HasPreviousInHistoryB() {
    return PeekInHistoryB(false) != nullptr;
}

KrdMediaDO* KreReadingContext::PeekNextInHistoryB() {
    return PeekInHistoryB(true);
}

KrdMediaDO* KreReadingContext::PeekPreviousInHistoryB() {
    return PeekInHistoryB(false);
}

KrdMediaDO* KreReadingContext::GetCurrentOfHistoryB() {
    return m_pHistoryB ? dynamic_cast<KrdMediaDO*>(m_pHistoryB->GetCurrentDO()) : nullptr;
}

// The look ahead comes first, so B keeps its place when there is no media item to step to.
// StepPreviousInHistoryB works the same way.
KrdMediaDO* KreReadingContext::StepNextInHistoryB() {
    return HasNextInHistoryB() ? dynamic_cast<KrdMediaDO*>(m_pHistoryB->GoToNext()) : nullptr;
}

KrdMediaDO* KreReadingContext::StepPreviousInHistoryB() {
    return HasPreviousInHistoryB() ? dynamic_cast<KrdMediaDO*>(m_pHistoryB->GoToPrevious())
                                   : nullptr;
}

// ---- Through the singleton ---------------------------------------------------------------

bool KreReadingContext::ShowMedia(KrdMediaDO* in_pMedia) {
    KrGuiEngine* pEngine = GetGuiEngine();
    if (pEngine == nullptr || in_pMedia == nullptr) {
        return false;
    }
    if (in_pMedia->IsMediaTableRecord()) {
        KreMediaTypesHandler* pHandler = pEngine->GetMediaTypesHandler();
        return pHandler != nullptr && pHandler->ShowMediaDO(in_pMedia);
    }
    KreBookHandler* pHandler = pEngine->GetBookHandler();
    return pHandler != nullptr && pHandler->GoToMedia(in_pMedia);
}

// Selects the book in the tree and then makes it the handler's book. Tree and handler are checked
// before GoToDO, so the tree does not move when a part is absent.
bool KreReadingContext::ShowBookInBookTree(KrdDO* in_pDO) {
    KrGuiEngine* pEngine = GetGuiEngine();
    if (pEngine == nullptr || dynamic_cast<KrdBookDO*>(in_pDO) == nullptr) {
        return false;
    }
    KreBookTree* pTree = pEngine->GetBookTree();
    auto* pNav = pTree != nullptr ? dynamic_cast<KreTreeCtrlNav*>(pTree->GetNavigator()) : nullptr;
    KreBookHandler* pHandler = pEngine->GetBookHandler();
    if (pNav == nullptr || pHandler == nullptr || !pNav->GoToDO(in_pDO)) {
        return false;
    }
    pNav->SetSelection(pNav);
    // The handler gets the tree's own object, not the one passed in, whose lifetime is the
    // caller's affair.
    pHandler->SetBook(pNav->GetCurrentDO());
    return true;
}

// Searches the active books first and asks the book engine just when that fails. The list is built
// on the engine's control tower, not on the one kept in this object.
bool KreReadingContext::IsKnownBook(KrdDO* in_pDO) {
    KrGuiEngine* pEngine = GetGuiEngine();
    if (pEngine == nullptr || in_pDO == nullptr || pEngine->GetControlTower() == nullptr) {
        return false;
    }
    KrnDONav openBooks(pEngine->GetControlTower(), KrnNavigatorType::kActiveBooks, nullptr, nullptr,
                       0);
    if (openBooks.GoToDO(in_pDO)) {
        return true;
    }
    KreBookEngine* pBooks = pEngine->GetBookEngine();
    return pBooks != nullptr && pBooks->FindDO(in_pDO) != nullptr;
}

wstring& KreReadingContext::GetBookNameByIsbn(wstring& io_Name, const std::string& in_Isbn) {
    io_Name.clear();
    KrGuiEngine* pEngine = GetGuiEngine();
    KrdLibrary* pLibrary = pEngine != nullptr ? pEngine->GetLibrary() : nullptr;
    if (!in_Isbn.empty() && pLibrary != nullptr) {
        io_Name = pLibrary->FindBookByField(WidenText(in_Isbn));
    }
    return io_Name;
}

// ---- Going to an item -------------------------------------------------------------------

bool KreReadingContext::ShowMediaItem(KrdMediaDO* in_pMedia) {
    if (in_pMedia == nullptr) {
        return false;
    }
    // Pages with an address are not part of a topic: they are reported as done, with topic and
    // display unchanged.
    if (dynamic_cast<KrdUrlMediaDO*>(in_pMedia) != nullptr) {
        return true;
    }
    // The item may live in a tree that replacing the topic frees.
    std::unique_ptr<KrdDO> pItem = in_pMedia->Clone();
    if (!pItem) {
        return false;
    }
    // Clone keeps the dynamic type, so a copy of a media item can be cast without a test.
    auto& media = static_cast<KrdMediaDO&>(*pItem);
    if (media.IsMediaTableRecord()) {
        KrGuiEngine* pEngine = GetGuiEngine();
        KreMediaTypesHandler* pHandler =
            pEngine != nullptr ? pEngine->GetMediaTypesHandler() : nullptr;
        KrnDONav* pDisplay = pHandler != nullptr ? pHandler->GetDisplayNav() : nullptr;
        if (pDisplay == nullptr) {
            return false;
        }
        // Records come from the handler's display list and not from m_pMediaNav, so the topic is
        // made from that list. The result tells whether the record was found in it.
        ReplaceTopic(*pDisplay);
        return m_pTopicNav->GoToDO(&media);
    }
    KrdBookDO* pBook = media.GetBookDO();
    RebuildTopic();
    if (!m_pTopicNav->GoToMediaDO(&media, pBook)) {
        return false;
    }
    // An item that is neither ami nor placed is not shown. The topic has been replaced by now, but
    // the display still has to be told by ShowTopic below.
    if (!m_pTopicNav->IsCurrentAmiMedia() && !m_pTopicNav->IsCurrentPlacedMedia()) {
        return false;
    }
    ShowTopic();
    return true;
}

// Moves history A to the entry, which thereby becomes the current media even if showing it then
// fails.
bool KreReadingContext::GoToHistoryItemA(std::uint32_t in_lEntry) {
    auto* pMedia = dynamic_cast<KrdMediaDO*>(GoToHistoryEntryA(in_lEntry));
    return pMedia != nullptr && ShowMediaItem(pMedia);
}

// 1 stands for the next entry, 2 for the previous one, and other values for the current one. B is
// just looked into; moving it is left to the Step methods.
bool KreReadingContext::GoToHistoryItemB(std::uint32_t in_lWhich) {
    KrdMediaDO* pMedia = in_lWhich == 1   ? PeekNextInHistoryB()
                         : in_lWhich == 2 ? PeekPreviousInHistoryB()
                                          : GetCurrentOfHistoryB();
    return pMedia != nullptr && ShowMediaItem(pMedia);
}

// Opens an item by its ids. The checks come before the inserts, and the inserts before the
// display, so that the item is the newest entry by the time it is shown. pObject owns the item
// until the end; history B and ShowMediaItem work on clones.
bool KreReadingContext::OpenMediaObject(std::uint32_t in_lMediaId, std::uint32_t in_lBookId) {
    KrGuiEngine* pEngine = GetGuiEngine();
    KrdLibrary* pLibrary = pEngine != nullptr ? pEngine->GetLibrary() : nullptr;
    if (pLibrary == nullptr || !m_pHistoryA || !m_pHistoryB) {
        return false;
    }
    std::unique_ptr<KrdDO> pObject = pLibrary->CreateMediaDO(in_lMediaId, in_lBookId);
    auto* pMedia = dynamic_cast<KrdMediaDO*>(pObject.get());
    // An id the book's tree does not hold (a stale link, 0) opens nothing: no nameless entry
    // goes into the history lists, and the current media stays.
    const KrdBookID bookID(in_lBookId);
    KrdBook* pBook = pLibrary->GetBook(&bookID);
    if (pMedia == nullptr || pBook == nullptr || pBook->GetTreeDO(in_lMediaId) == nullptr) {
        return false;
    }
    if (!m_pHistoryA->InsertDO(pMedia, true, true) || !InsertFirstInB(pMedia, true)) {
        return false;
    }
    return ShowMediaItem(pMedia);
}

// ---- Links --------------------------------------------------------------------------------

bool KreReadingContext::ParseSelfLink(wstring& io_Link) {
    const std::size_t lSelf = io_Link.rfind(u"self");
    if (lSelf != wstring::npos && io_Link.size() >= 4 && lSelf == io_Link.size() - 4) {
        return false;
    }
    // Replaced before the positions are taken, because each replacement shortens the text by two
    // characters. The search can start from the front each time, as a space never forms a new
    // "%20".
    for (std::size_t lAt = io_Link.find(u"%20"); lAt != wstring::npos; lAt = io_Link.find(u"%20")) {
        io_Link.replace(lAt, 3, u" ");
    }
    const std::size_t lDot = io_Link.find(u'.');
    const std::size_t lStart = lDot == wstring::npos ? 0 : lDot + 1;
    const std::size_t lHash = io_Link.rfind(u'#');
    std::size_t lEnd = lHash == wstring::npos ? io_Link.size() : lHash;
    // A "#" in front of the first "." leaves nothing between them.
    if (lEnd < lStart) {
        lEnd = lStart;
    }
    io_Link = io_Link.substr(lStart, lEnd - lStart);
    return true;
}

// Expects m_pMapQuery to hold the map type condition already, since the first title is joined to
// it with "and". Changes io_Title: it is parsed, and for several alternatives cut down to the last
// one.
bool KreReadingContext::AddTitleConditions(wstring& io_Title) {
    if (!m_pMapQuery || !ParseSelfLink(io_Title)) {
        return false;
    }
    const KrdQryTypeDO title(KrdQueryKind::kTitle);
    std::size_t lCount = 1;
    for (std::size_t l = 1; l < io_Title.size(); ++l) {
        lCount += io_Title[l] == u'|' ? 1 : 0;
    }
    if (lCount == 1) {
        const KrdQryStringDO criterion(io_Title);
        const KrdQueryCondition condition(&criterion, title, KrdQueryCondition::kAnd, false);
        m_pMapQuery->AddCondition(&condition);
        return true;
    }
    // "Heart|Lung|Liver" gives three conditions: "Heart" joined with "and" and opening a group,
    // "Lung" with "or", and "Liver" with "or" and closing the group. Without the group, the
    // alternatives after the first would not be tied to the map type.
    for (std::size_t j = 1; j <= lCount; ++j) {
        const std::size_t lBar = io_Title.find(u'|');
        const KrdQryStringDO criterion(lBar == wstring::npos ? io_Title : io_Title.substr(0, lBar));
        const bool bFirst = j == 1;
        KrdQueryCondition condition(
            &criterion, title, bFirst ? KrdQueryCondition::kAnd : KrdQueryCondition::kOr, false);
        if (bFirst) {
            condition.SetGrouping(KrdQueryGrouping::kOpens);
        } else if (j == lCount) {
            condition.SetGrouping(KrdQueryGrouping::kCloses);
        }
        m_pMapQuery->AddCondition(&condition);
        if (lBar == wstring::npos) {
            break;
        }
        // The last alternative, with no "|" after it, stays in the title.
        io_Title.erase(0, lBar + 1);
    }
    return true;
}

// Searches the maps by title and picks one hit by rank. io_Title is changed on the way. The result
// belongs to m_pMapResultsNav, which the next call fills anew, so the pointer should not be kept.
KrdMediaDO* KreReadingContext::FindMap(wstring& io_Title) {
    if (!m_pMapQuery) {
        m_pMapQuery = std::make_unique<KrdQuery>();
        m_pMapQuery->SetFreeText(false);
        m_pMapQuery->SetMaxHits(1000);
        m_pMapQuery->SetOrderMode(1);
        m_pMapQuery->SetWordFormMode(1);
        m_pMapQuery->SetProximityMode(3);
        m_pMapQuery->SetScopeMode(1);
    } else {
        // The query is reused with its modes; the conditions of the last search have to go, or
        // they would narrow this one.
        m_pMapQuery->ClearConditions();
    }
    {
        // Must be the first condition, as it has no connector; the title conditions attach
        // themselves to it.
        const KrdQryIDDO mapType(KrdMediaType::kMap);
        const KrdQueryCondition condition(&mapType, KrdQryTypeDO(KrdQueryKind::kMedia),
                                          KrdQueryCondition::kNoConnector, false);
        m_pMapQuery->AddCondition(&condition);
    }
    if (!m_pMapResultsNav) {
        m_pMapResultsNav = std::make_unique<KrnDONav>(
            m_pControlTower, KrnNavigatorType::kAllBookResults, nullptr, nullptr, 0);
    }
    if (!AddTitleConditions(io_Title)) {
        return nullptr;
    }
    // Taken after AddTitleConditions, so it holds the parsed title, or the last alternative of
    // several. For "Heart" the accepted titles are "heart" and "heart: map", compared in lower
    // case.
    const wstring key = ToLowerText(io_Title);
    const wstring mapKey = key + u": map";
    std::uint32_t lFound = 0;
    std::uint32_t lTotal = 0;
    m_pMapResultsNav->ApplyQuery(m_pMapQuery.get(), &lFound, &lTotal);
    KrdBookDO* pReadingBook = GetCurrentBook();
    if (pReadingBook == nullptr) {
        return nullptr;
    }
    // Ranks, best first: right title in the reading book, right title elsewhere, another map of
    // the reading book, any map that has a book. The best one returns at once; for the others a
    // later hit replaces an earlier one. So "Heart" in another book wins over "Lung" in the
    // reading book.
    KrdMediaDO* pTitleMatch = nullptr;
    KrdMediaDO* pSameBook = nullptr;
    KrdMediaDO* pWithBook = nullptr;
    for (KrdDO* pItem = m_pMapResultsNav->GoToFirst(); pItem != nullptr;
         pItem = m_pMapResultsNav->GoToNext()) {
        auto* pMedia = dynamic_cast<KrdMediaDO*>(pItem);
        if (pMedia == nullptr) {
            break;
        }
        wstring title;
        pMedia->GetTitle(title, 0, 0);
        title = ToLowerText(title);
        const bool bTitleMatch = title == key || title == mapKey;
        KrdBookDO* pBook = pMedia->GetBookDO();
        if (pBook != nullptr && pBook->IsSame(*pReadingBook)) {
            if (bTitleMatch) {
                return pMedia;
            }
            pSameBook = pMedia;
        }
        if (pBook != nullptr) {
            pWithBook = pMedia;
        }
        if (bTitleMatch) {
            pTitleMatch = pMedia;
        }
    }
    if (pTitleMatch != nullptr) {
        return pTitleMatch;
    }
    return pSameBook != nullptr ? pSameBook : pWithBook;
}
