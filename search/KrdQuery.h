// KrdQuery: a search request, an ordered list of conditions plus the options that shape the
// query text, the order of the hits and the scope of the search. The engine layer's search
// handlers and the book compiler build queries; the query handlers read them (the full-text
// handler turns them into the kit's query text, the media handler into id lists). The data
// layer reads the media-search flag (which search engine kind runs the query), the order mode,
// the scope and the maximum number of hits.
//
// KrdQueryCondition: one condition, a criterion (what is looked for: a data object of
// datamodel/KrdQryCriteria.h, or none) and a field type (KrdQryTypeDO: where it is looked
// for), a connector to the previous condition, a negation and a grouping mark.
//
// Ownership: a condition owns clones of its criterion and field type; a query owns its
// conditions. AddCondition and Assign copy, so the caller's conditions and queries stay the
// caller's and no condition is ever deleted twice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "datamodel/KrdQryRequest.h"
#include "datamodel/KrdQueryScope.h"

class KrdDO;
class KrdQryTypeDO;

// The order of the hits: ranked by relevance, by media type and then title; any other value
// orders by title.
struct KrdQueryOrder {
    static constexpr int kRanked = 2;
    static constexpr int kMediaThenTitle = 3;
};

// Which forms of a word match it; any other value: the exact word.
struct KrdQueryWordForm {
    static constexpr int kCase = 2;
    static constexpr int kSoundAlike = 3;
    static constexpr int kThesaurus = 4;
    static constexpr int kStem = 5;
};

// How close the words of a many-word value must stand; any other value: no constraint.
struct KrdQueryProximity {
    static constexpr int kPhrase = 1;
    static constexpr int kSentenceInOrder = 2;
    static constexpr int kSentence = 3;
    static constexpr int kParagraphInOrder = 4;
    static constexpr int kParagraph = 5;
    static constexpr int kAllWords = 6;
};

// A condition's place in a group of conditions written within one pair of brackets.
struct KrdQueryGrouping {
    static constexpr std::int32_t kPlain = 1;
    static constexpr std::int32_t kOpens = 2;
    static constexpr std::int32_t kCloses = 3;
};

class KrdQueryCondition {
public:
    // The connectors to the previous condition; any other character (the first condition
    // carries '0') connects nothing.
    static constexpr char kAnd = '&';
    static constexpr char kOr = '|';
    static constexpr char kNoConnector = '0';

    // Clones the criterion (none for null: a MEDIA condition without criterion means every
    // media item) and the field type; grouping kPlain.
    KrdQueryCondition(const KrdDO* in_pCriterion, const KrdQryTypeDO& in_FieldType,
                      char in_cConnector, bool in_bNegated);
    // Clones both data objects again; connector, negation and grouping are copied.
    KrdQueryCondition(const KrdQueryCondition& in_Other);
    KrdQueryCondition& operator=(const KrdQueryCondition& in_Other);
    ~KrdQueryCondition();

    // Null when the condition has no criterion.
    const KrdDO* GetCriterion() const { return m_pCriterion.get(); }
    const KrdQryTypeDO& GetFieldType() const { return *m_pFieldType; }
    char GetConnector() const { return m_cConnector; }
    bool IsNegated() const { return m_bNegated != 0; }
    std::int32_t GetGrouping() const { return m_lGrouping; }
    void SetGrouping(std::int32_t in_lGrouping) { m_lGrouping = in_lGrouping; }

private:
    std::unique_ptr<KrdDO> m_pCriterion;
    // Never null.
    std::unique_ptr<KrdQryTypeDO> m_pFieldType;
    char m_cConnector;
    std::uint8_t m_bNegated;
    std::int32_t m_lGrouping = KrdQueryGrouping::kPlain;
};

class KrdQuery : public KrdQryRequest {
public:
    // No conditions, cursor cleared, every option 0 but the scope (kBooks).
    KrdQuery();
    KrdQuery(const KrdQuery&) = delete;
    KrdQuery& operator=(const KrdQuery&) = delete;
    ~KrdQuery() override;

    // Replaces the conditions by copies of the other query's and takes its cursor and every
    // option.
    void Assign(const KrdQuery& in_Other);
    // Appends a copy of the condition (the caller keeps its own); null does nothing.
    void AddCondition(const KrdQueryCondition* in_pCondition);
    // Deletes every condition; the options stay.
    void ClearConditions();
    std::size_t GetConditionCount() const { return m_Conditions.size(); }
    // Moves the cursor to the first condition and answers it; null for no conditions.
    const KrdQueryCondition* FirstCondition();
    // Moves the cursor on and answers the condition there; null after the last (the cursor
    // then stays past the end).
    const KrdQueryCondition* NextCondition();
    // The condition at a 0-based index, null past the end; the cursor does not move.
    const KrdQueryCondition* GetCondition(std::size_t in_lIndex) const;

    // 1: the query is the free text of its single TEXT condition.
    bool IsFreeText() const { return m_bFreeText != 0; }
    void SetFreeText(bool in_bFreeText) { m_bFreeText = in_bFreeText ? 1 : 0; }
    // The largest number of hits the search may return; 0: no limit.
    void SetMaxHits(std::int16_t in_sMax) { m_sMaxHits = in_sMax; }
    // KrdQueryOrder.
    void SetOrderMode(std::int32_t in_lMode) { m_lOrderMode = in_lMode; }
    // KrdQueryWordForm.
    std::int32_t GetWordFormMode() const { return m_lWordFormMode; }
    void SetWordFormMode(std::int32_t in_lMode) { m_lWordFormMode = in_lMode; }
    // KrdQueryProximity.
    std::int32_t GetProximityMode() const { return m_lProximityMode; }
    void SetProximityMode(std::int32_t in_lMode) { m_lProximityMode = in_lMode; }
    // KrdQueryScope; read by the merged list cursor.
    void SetScopeMode(std::int32_t in_lMode) { m_lScopeMode = in_lMode; }
    // Set: the book's media search engine kind answers the query instead of its text search
    // engine kind.
    void SetMediaSearch(bool in_bMedia) { m_bMediaSearch = in_bMedia ? 1 : 0; }
    // Set: a TITLE condition matches the titles that start with its value.
    bool IsTitlePrefix() const { return m_bTitlePrefix != 0; }
    void SetTitlePrefix(bool in_bPrefix) { m_bTitlePrefix = in_bPrefix ? 1 : 0; }

    // KrdQryRequest: the options the data layer reads.
    bool IsMediaSearch() const override { return m_bMediaSearch != 0; }
    std::int32_t GetOrderMode() const override { return m_lOrderMode; }
    std::int32_t GetScopeMode() const override { return m_lScopeMode; }
    std::int16_t GetMaxHits() const override { return m_sMaxHits; }

private:
    std::vector<std::unique_ptr<KrdQueryCondition>> m_Conditions;
    // Index of the cursor's condition; the size of the list when it is past the end.
    std::size_t m_lCursor = 0;
    std::uint8_t m_bFreeText = 0;
    std::int16_t m_sMaxHits = 0;
    std::int32_t m_lOrderMode = 0;
    std::int32_t m_lWordFormMode = 0;
    std::int32_t m_lProximityMode = 0;
    std::int32_t m_lScopeMode = KrdQueryScope::kBooks;
    std::uint8_t m_bMediaSearch = 0;
    std::uint8_t m_bTitlePrefix = 0;
};
