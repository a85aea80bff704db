/*
 * Builds search queries out of typed text, dates, chosen values or a topic's keywords and hands
 * them to the display navigator. A handler keeps a single m_pQuery across its searches, so a
 * search first clears the old conditions, then adds its own through AddConditionTo, and calls
 * ApplyToDisplay last. That order matters: a condition added after the apply step would miss the
 * search it belongs to. The query is built even when there is no display navigator, and only the
 * apply step then answers false. Two of the handlers also make a navigator over the criterion's
 * values when constructed, which ContainsValue uses for its lookup.
 */
#include "engines/KreSearchHandlers.h"

#include <algorithm>
#include <vector>

#include "Navigator/Source/KrnDONav.h"
#include "Navigator/Source/KrnNavigatorType.h"
#include "datamodel/KrdQryCriteria.h"
#include "engines/KrGuiEngine.h"
#include "engines/KreReadingContext.h"
#include "engines/KreTreeCtrlNav.h"
#include "foundation/KruNormalise.h"
#include "library/KrdBook.h"
#include "library/KrdLibrary.h"
#include "library/KrdSearchControl.h"
#include "pages/KrdMediaDO.h"
#include "search/KrdQuery.h"

namespace {

// Letter case and markup aside, for comparing a typed value with a listed one.
constexpr std::uint16_t kValueCompareOptions = 0x48;

// The field of a media item that holds its keywords.
const wstring& KeywordField() {
    // A function-local static is built on first use, so the returned reference stays valid between
    // calls and does not depend on the start-up order of other globals.
    static const wstring s_Field = u"KEYWORD";
    return s_Field;
}

void AddConditionTo(KrdQuery& io_Query, const KrdDO* in_pValue, const KrdQryTypeDO& in_Type,
                    char in_cConnector) {
    // This local ends on return, before ApplyToDisplay runs. In SearchKeywords the value behind
    // in_pValue also ends with its loop pass, so later steps must not rely on either address.
    const KrdQueryCondition condition(in_pValue, in_Type, in_cConnector, false);
    io_Query.AddCondition(&condition);
}

}  // namespace

// ---- KreSearchHandler ------------------------------------------------------------------------

KreSearchHandler::KreSearchHandler(const KrdQryTypeDO& in_Criterion, int in_lNavType)
    : KreHandlerBase(in_lNavType), m_pCriterion(std::make_unique<KrdQryTypeDO>(in_Criterion)) {}

// Defined here because the header only forward-declares KrdQryTypeDO, and unique_ptr needs the
// complete type to delete it.
KreSearchHandler::~KreSearchHandler() = default;

void KreSearchHandler::SetSingleCondition(const KrdDO* in_pValue) {
    // Clears conditions only; a search that cares about the free-text option sets it itself, as
    // RunStringSearch does.
    m_pQuery->ClearConditions();
    AddConditionTo(*m_pQuery, in_pValue, *m_pCriterion, KrdQueryCondition::kNoConnector);
}

bool KreSearchHandler::ApplyToDisplay(KrdQuery* in_pQuery) {
    if (m_pDisplayNav == nullptr) {
        return false;
    }
    return m_pDisplayNav->ApplyQuery(in_pQuery, &m_lFirstCount, &m_lSecondCount);
}

void KreSearchHandler::MakeValueList() {
    // Without a tower m_pListNav is left as it was, so its users have to test it for null.
    if (KrnControlTower* pTower = Tower()) {
        m_pListNav = std::make_unique<KreTreeCtrlNav>(pTower, KrnNavigatorType::kQueryFieldValues,
                                                      nullptr, m_pCriterion.get(), std::int16_t{0});
    }
}

bool KreSearchHandler::RunStringSearch(const wstring& in_Text, bool in_bFreeText) {
    m_pQuery->SetFreeText(in_bFreeText);
    const KrdQryStringDO value(in_Text);
    SetSingleCondition(&value);
    return ApplyToDisplay(m_pQuery.get());
}

// The base version leaves the query untouched, so false here means that nothing was built or
// applied.
bool KreSearchHandler::RunFixedSearch() {
    return false;
}

bool KreSearchHandler::RunDateSearch(std::int32_t, KruDate*, KruDate*) {
    return false;
}

// ---- KreSrchTextHandler ----------------------------------------------------------------------

KreSrchTextHandler::KreSrchTextHandler(const KrdQryTypeDO& in_Criterion, int in_lNavType)
    : KreSearchHandler(in_Criterion, in_lNavType) {}

KreSrchTextHandler::~KreSrchTextHandler() = default;

bool KreSrchTextHandler::IsReady() {
    KrGuiEngine* pEngine = GetGuiEngine();
    KrdLibrary* pLibrary = pEngine != nullptr ? pEngine->GetLibrary() : nullptr;
    KrdSearchControl* pControl = pLibrary != nullptr ? pLibrary->GetQryControl() : nullptr;
    // Testing pControl covers the engine and the library too: a null at either step makes it null,
    // so pLibrary can be used below.
    if (m_pDisplayNav == nullptr || pControl == nullptr) {
        return false;
    }
    for (std::uint32_t lID = 1; lID < pLibrary->GetBookCount(); ++lID) {
        KrdBook* pBook = pLibrary->GetBookOfID(lID);
        // The order counts: && stops at the first failure, so a collection is opened only for a
        // loaded book whose search language is available. The first one that opens settles the
        // answer.
        if (pBook != nullptr && pBook->IsLoaded() &&
            pControl->IsLanguageAvailable(pBook->GetSearchLanguage()) &&
            pControl->OpenBookCollection(pBook)) {
            return true;
        }
    }
    return false;
}

bool KreSrchTextHandler::RunTextSearch(const wstring& in_Text, bool in_bFreeText,
                                       bool in_bAllMedia) {
    // Repeats the steps of RunStringSearch instead of calling it, because that method applies the
    // query at once, before the media condition could be added.
    m_pQuery->SetFreeText(in_bFreeText);
    const KrdQryStringDO value(in_Text);
    SetSingleCondition(&value);
    // Must follow SetSingleCondition, which would clear it. A search for "cats" with the flag
    // gives the text condition first, then the media one joined by '&'.
    if (in_bAllMedia) {
        AddAllMediaCondition();
    }
    return ApplyToDisplay(m_pQuery.get());
}

void KreSrchTextHandler::AddAllMediaCondition() {
    const KrdQryTypeDO media(KrdQueryKind::kMedia);
    AddConditionTo(*m_pQuery, nullptr, media, KrdQueryCondition::kAnd);
}

bool KreSrchTextHandler::ClearResults() {
    // The null goes to the navigator only; m_pQuery keeps the conditions of the last search.
    return ApplyToDisplay(nullptr);
}

// ---- KreSrchDateHandler ----------------------------------------------------------------------

KreSrchDateHandler::KreSrchDateHandler(const KrdQryTypeDO& in_Criterion, int in_lNavType)
    : KreSearchHandler(in_Criterion, in_lNavType) {}

KreSrchDateHandler::~KreSrchDateHandler() = default;

bool KreSrchDateHandler::RunDateSearch(std::int32_t in_lKind, KruDate* in_pFrom, KruDate* in_pTo) {
    KrdQryDateDO value;
    // Without a from-date the value stays as constructed, but it is still added as the condition
    // and applied.
    if (in_pFrom != nullptr) {
        value.SetRange(in_lKind, *in_pFrom, in_lKind == KrdQryDateKind::kRange ? in_pTo : nullptr);
    }
    SetSingleCondition(&value);
    return ApplyToDisplay(m_pQuery.get());
}

// ---- KreSrchFixedHandler ---------------------------------------------------------------------

KreSrchFixedHandler::KreSrchFixedHandler(const KrdQryTypeDO& in_Criterion, int in_lNavType)
    : KreSearchHandler(in_Criterion, in_lNavType) {}

KreSrchFixedHandler::~KreSrchFixedHandler() = default;

bool KreSrchFixedHandler::RunFixedSearch() {
    const KrdQryFixedDO value;
    SetSingleCondition(&value);
    return ApplyToDisplay(m_pQuery.get());
}

// ---- KreSrchHrchyHandler ---------------------------------------------------------------------

KreSrchHrchyHandler::KreSrchHrchyHandler(const KrdQryTypeDO& in_Criterion)
    : KreSearchHandler(in_Criterion) {
    MakeValueList();
    // Set even if MakeValueList could make no navigator, so the flag does not prove that
    // m_pListNav exists.
    SetValueListFlag(1);
}

KreSrchHrchyHandler::~KreSrchHrchyHandler() = default;

bool KreSrchHrchyHandler::SearchForValue(KrdDO* in_pValue) {
    SetSingleCondition(in_pValue);
    return ApplyToDisplay(m_pQuery.get());
}

// ---- KreSrchStringHandler --------------------------------------------------------------------

KreSrchStringHandler::KreSrchStringHandler(const KrdQryTypeDO& in_Criterion)
    : KreSearchHandler(in_Criterion) {
    MakeValueList();
    SetValueListFlag(1);
}

KreSrchStringHandler::~KreSrchStringHandler() = default;

bool KreSrchStringHandler::SearchKeywords(wstring& io_First, wstring& io_Display) {
    m_pQuery->ClearConditions();
    std::vector<wstring> keywords;
    KrGuiEngine* pEngine = GetGuiEngine();
    KreReadingContext* pContext = pEngine != nullptr ? pEngine->GetReadingContext() : nullptr;
    KrnDONav* pTopic = pContext != nullptr ? pContext->GetTopicNav() : nullptr;
    // dynamic_cast of a null pointer gives null, so a missing engine, context, topic or current
    // object ends like an object that is not a media item: keywords stays empty.
    if (auto* pMedia =
            dynamic_cast<KrdMediaDO*>(pTopic != nullptr ? pTopic->GetCurrentDO() : nullptr)) {
        pMedia->GetIndexFieldText(KeywordField(), keywords);
    }
    io_First.clear();
    io_Display.clear();
    // With keywords cats, dogs and birds, lUsed is 2 and birds is ignored. The first pass makes
    // io_Display "cats OR ", the second "cats OR dogs ", and the query holds cats, then dogs
    // joined by '|'.
    const std::size_t lUsed = std::min<std::size_t>(keywords.size(), 2);
    for (std::size_t i = 0; i < lUsed; ++i) {
        if (i == 0) {
            io_First = keywords[i];
        }
        io_Display += keywords[i];
        io_Display += u" ";
        if (i + 1 < lUsed) {
            io_Display += u"OR ";
        }
        const KrdQryStringDO value(keywords[i]);
        AddConditionTo(*m_pQuery, &value, *GetCriterion(),
                       i == 0 ? KrdQueryCondition::kNoConnector : KrdQueryCondition::kOr);
    }
    return ApplyToDisplay(m_pQuery.get());
}

bool KreSrchStringHandler::ContainsValue(const wstring& in_Text) {
    if (!m_pListNav) {
        return false;
    }
    wstring text = in_Text;
    // Both sides need the same options, here and for the name below, or equal values could compare
    // as different.
    NormaliseText(text, kValueCompareOptions);
    KrnDONav walk(*m_pListNav, true);
    walk.GoToLocation(text);
    KrdDO* pDO = walk.GetCurrentDO();
    if (pDO == nullptr) {
        return false;
    }
    // Landing on an object is not taken as a match; only equality of the whole normalised name
    // counts.
    wstring name;
    pDO->GetDisplayName(name, 0);
    NormaliseText(name, kValueCompareOptions);
    return name == text;
}
