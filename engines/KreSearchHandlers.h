// Search handlers: the model behind one criterion of the reader's search tab. A search handler
// turns the user's input for its criterion (a query field type: keywords, subjects, titles,
// full text, dates, a fixed test) into a query of the search subsystem, built from scratch for
// every search, and applies it to its display navigator, a tree control navigator that lists
// the hits; the handler's two counts receive the navigator's progress counters.
//
// The search tab engine makes one handler per criterion of the current search, chosen by the
// criterion's query type code:
//   1 keywords   KreSrchStringHandler  (list navigator: the criterion's values)
//   2 subjects   KreSrchHrchyHandler   (list navigator: the criterion's value tree)
//   5, 6 titles and full text  KreSrchTextHandler
//   7 dates      KreSrchDateHandler
//   8 fixed      KreSrchFixedHandler
// Codes 3 and 4 (identifier values) get none.
//
// Every condition a handler adds has connector '0' when it is the first, '|' for a further
// alternative and '&' for the all-media test; none is negated. Each search replaces the
// query's conditions; the options other than free text stay. Nothing is thrown: each search
// answers what the display navigator's ApplyQuery answers. One thread (the GUI thread).
#pragma once

#include <cstdint>
#include <memory>

#include "Navigator/Source/KrnNavigatorType.h"
#include "engines/KreHandlerBase.h"
#include "foundation/WideString.h"

class KrdDO;
class KrdQryTypeDO;
class KruDate;

class KreSearchHandler : public KreHandlerBase {
public:
    // Keeps a copy of the criterion; the display navigator is of the given type.
    explicit KreSearchHandler(const KrdQryTypeDO& in_Criterion,
                              int in_lNavType = KrnNavigatorType::kQueryResults);
    ~KreSearchHandler() override;

    KrdQryTypeDO* GetCriterion() const { return m_pCriterion.get(); }
    void SetValueListFlag(std::uint8_t in_bFlag) { m_bValueList = in_bFlag; }
    std::uint8_t GetValueListFlag() const { return m_bValueList; }

    // The query: one condition, the text in the handler's criterion, with the free-text option
    // set as given; applied to the display.
    bool RunStringSearch(const wstring& in_Text, bool in_bFreeText);
    // Overridden by the fixed handler; false here.
    virtual bool RunFixedSearch();
    // Overridden by the date handler; false here.
    virtual bool RunDateSearch(std::int32_t in_lKind, KruDate* in_pFrom, KruDate* in_pTo);

protected:
    // Replaces the query's conditions by one: the value in the handler's criterion, connector
    // '0' (a null value is added as none).
    void SetSingleCondition(const KrdDO* in_pValue);
    // The display navigator's ApplyQuery with the query and the two counts; false without a
    // display navigator.
    bool ApplyToDisplay(KrdQuery* in_pQuery);
    // The list navigator: the criterion's values (type KrnNavigatorType::kQueryFieldValues, the
    // criterion as creator argument); none without a control tower.
    void MakeValueList();

private:
    std::uint8_t m_bValueList = 0;
    std::unique_ptr<KrdQryTypeDO> m_pCriterion;
};

// Titles (code 5) and full text (code 6).
class KreSrchTextHandler : public KreSearchHandler {
public:
    explicit KreSrchTextHandler(const KrdQryTypeDO& in_Criterion,
                                int in_lNavType = KrnNavigatorType::kQueryResults);
    ~KreSrchTextHandler() override;

    // Whether a search can run at all: there is a display navigator, and the library has an
    // open book whose full-text collection opens for searching (through the query control of
    // the search subsystem). False when no open book's collection can be opened, so that the
    // search tab can tell the user instead of showing an empty list.
    bool IsReady();
    // RunStringSearch's query, with the all-media condition after it when asked for.
    bool RunTextSearch(const wstring& in_Text, bool in_bFreeText, bool in_bAllMedia);
    // Appends the all-media test: no criterion object, a MEDIA field type, connector '&'.
    void AddAllMediaCondition();
    // The display lists nothing: ApplyQuery without a query.
    bool ClearResults();
};

// Dates (code 7).
class KreSrchDateHandler : public KreSearchHandler {
public:
    explicit KreSrchDateHandler(const KrdQryTypeDO& in_Criterion,
                                int in_lNavType = KrnNavigatorType::kQueryResults);
    ~KreSrchDateHandler() override;

    // One condition: a date criterion of the range (the to-date only for kind
    // KrdQryDateKind::kRange).
    bool RunDateSearch(std::int32_t in_lKind, KruDate* in_pFrom, KruDate* in_pTo) override;
};

// The fixed test (code 8).
class KreSrchFixedHandler : public KreSearchHandler {
public:
    explicit KreSrchFixedHandler(const KrdQryTypeDO& in_Criterion,
                                 int in_lNavType = KrnNavigatorType::kQueryResults);
    ~KreSrchFixedHandler() override;

    // One condition: a fixed criterion object in the handler's criterion.
    bool RunFixedSearch() override;
};

// Subjects (code 2): the list navigator shows the criterion's value tree.
class KreSrchHrchyHandler : public KreSearchHandler {
public:
    explicit KreSrchHrchyHandler(const KrdQryTypeDO& in_Criterion);
    ~KreSrchHrchyHandler() override;

    // One condition: the chosen value object of the criterion's tree.
    bool SearchForValue(KrdDO* in_pValue);
};

// Keywords (code 1): the list navigator shows the criterion's values.
class KreSrchStringHandler : public KreSearchHandler {
public:
    explicit KreSrchStringHandler(const KrdQryTypeDO& in_Criterion);
    ~KreSrchStringHandler() override;

    // The keywords of the reading context's current topic object (at most the first two,
    // joined by "or"): io_First the first keyword, io_Display "k1 OR k2 " (or "k1 "). Both
    // empty, and a query without conditions applied, when the object has none.
    bool SearchKeywords(wstring& io_First, wstring& io_Display);
    // Whether the list holds a value whose display name equals the text, letter case aside.
    bool ContainsValue(const wstring& in_Text);
};
