/*
 * Stores a query's options and an ordered list of conditions that it owns. Conditions go in as
 * deep copies, so callers keep their own objects, and come out as pointers that stay valid until
 * the conditions are cleared, assigned over or destroyed with the query. A walk starts with
 * FirstCondition and goes on with NextCondition until null; both move one cursor held in the
 * query, so two walks at once disturb each other.
 */
#include "search/KrdQuery.h"

#include "datamodel/KrdQryCriteria.h"

namespace {

// Null stays null, as a condition may have no criterion.
std::unique_ptr<KrdDO> CloneCriterion(const KrdDO* in_pCriterion) {
    return in_pCriterion != nullptr ? in_pCriterion->Clone() : nullptr;
}

}  // namespace

KrdQueryCondition::KrdQueryCondition(const KrdDO* in_pCriterion, const KrdQryTypeDO& in_FieldType,
                                     char in_cConnector, bool in_bNegated)
    : m_pCriterion(CloneCriterion(in_pCriterion)),
      m_pFieldType(std::make_unique<KrdQryTypeDO>(in_FieldType)),
      m_cConnector(in_cConnector),
      m_bNegated(in_bNegated ? 1 : 0) {}

KrdQueryCondition::KrdQueryCondition(const KrdQueryCondition& in_Other)
    : m_pCriterion(CloneCriterion(in_Other.m_pCriterion.get())),
      m_pFieldType(std::make_unique<KrdQryTypeDO>(*in_Other.m_pFieldType)),
      m_cConnector(in_Other.m_cConnector),
      m_bNegated(in_Other.m_bNegated),
      m_lGrouping(in_Other.m_lGrouping) {}

KrdQueryCondition& KrdQueryCondition::operator=(const KrdQueryCondition& in_Other) {
    if (this != &in_Other) {
        // Copying first means that an exception leaves this condition unchanged.
        KrdQueryCondition copy(in_Other);
        m_pCriterion = std::move(copy.m_pCriterion);
        m_pFieldType = std::move(copy.m_pFieldType);
        m_cConnector = copy.m_cConnector;
        m_bNegated = copy.m_bNegated;
        m_lGrouping = copy.m_lGrouping;
    }
    return *this;
}

KrdQueryCondition::~KrdQueryCondition() = default;

KrdQuery::KrdQuery() = default;

KrdQuery::~KrdQuery() = default;

void KrdQuery::Assign(const KrdQuery& in_Other) {
    if (this == &in_Other) {
        return;
    }
    // The copies are complete before the old list is replaced, so a failed copy leaves the query
    // as it was.
    std::vector<std::unique_ptr<KrdQueryCondition>> copies;
    copies.reserve(in_Other.m_Conditions.size());
    for (const auto& pCondition : in_Other.m_Conditions) {
        copies.push_back(std::make_unique<KrdQueryCondition>(*pCondition));
    }
    m_Conditions = std::move(copies);
    m_lCursor = in_Other.m_lCursor;
    m_bFreeText = in_Other.m_bFreeText;
    m_sMaxHits = in_Other.m_sMaxHits;
    m_lOrderMode = in_Other.m_lOrderMode;
    m_lWordFormMode = in_Other.m_lWordFormMode;
    m_lProximityMode = in_Other.m_lProximityMode;
    m_lScopeMode = in_Other.m_lScopeMode;
    m_bMediaSearch = in_Other.m_bMediaSearch;
    m_bTitlePrefix = in_Other.m_bTitlePrefix;
}

// Null is ignored.
void KrdQuery::AddCondition(const KrdQueryCondition* in_pCondition) {
    if (in_pCondition != nullptr) {
        m_Conditions.push_back(std::make_unique<KrdQueryCondition>(*in_pCondition));
    }
}

void KrdQuery::ClearConditions() {
    m_Conditions.clear();
    m_lCursor = 0;
}

const KrdQueryCondition* KrdQuery::FirstCondition() {
    m_lCursor = 0;
    return GetCondition(m_lCursor);
}

const KrdQueryCondition* KrdQuery::NextCondition() {
    // The cursor stops at the size: with two conditions it goes 0, 1, 2, and further calls keep
    // returning null.
    if (m_lCursor < m_Conditions.size()) {
        ++m_lCursor;
    }
    return GetCondition(m_lCursor);
}

const KrdQueryCondition* KrdQuery::GetCondition(std::size_t in_lIndex) const {
    return in_lIndex < m_Conditions.size() ? m_Conditions[in_lIndex].get() : nullptr;
}
