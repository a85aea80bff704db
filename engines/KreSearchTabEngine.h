// The reader's search tab. KreSearchTabEngine walks the library's search criteria (query field
// types), keeps one search handler per criterion of the current search (reusing the handlers
// of the previous search), selects the handler whose hits the tab shows by moving the
// process-wide current handler, runs the user's search through it, adds hits to a binder and
// stores the search settings in the user preferences. Two small engines show the value lists
// of the current criterion: KreSrchStringEngine the keyword list of a string criterion,
// KreSrchHrchyTree the subject tree of a hierarchical one; the search tab engine makes them and
// they ask it, their owner, for its current handler each time.
//
// A search runs in this order: StartSearch with the first criterion current, then for each
// further criterion NextCriterion and AddHandlerForCriterion; then SelectHandler for the
// criterion to show and RunSearch (or RunFixedSearch, the date handler's RunDateSearch, the
// hierarchy pane's SearchForValue), then PollCounts/AreHandlersSettled while hits come in.
// Handlers that the next search does not use again stay among the previous handlers until the
// search after it, and are deleted then.
//
// Nothing is thrown: operations without a current criterion or handler answer false, null or
// an empty text. One thread (the GUI thread).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "datamodel/KrdQueryType.h"
#include "engines/KreTreeEngine.h"
#include "foundation/WideString.h"

class KrdQryTypeDO;
class KrnDONav;
class KreBinderHandler;
class KreSearchHandler;
class KreSearchTabEngine;
class KreSrchHrchyTree;
class KreSrchStringEngine;
class KreSrchStringHandler;

// The keyword list of the current string criterion.
class KreSrchStringEngine : public KreTopicEngine {
public:
    explicit KreSrchStringEngine(KreSearchTabEngine& io_Owner);
    ~KreSrchStringEngine() override;

    // The list navigator of the search tab engine's current handler when it is a string
    // handler; else null.
    KrnDONav* GetNavigator() override;
    // KreActivation::kStringItem.
    std::int32_t Activate(KrnDONav* io_pNav) override;
    // No image.
    KreImagePair ClassifyDO(KrdDO* in_pDO) override;
    // False without a navigator or when it is no tree control navigator; else it selects its
    // current position.
    bool SelectCurrent() override;

private:
    KreSearchTabEngine& m_rOwner;
};

// The subject tree of the current hierarchical criterion.
class KreSrchHrchyTree : public KreTreeEngine {
public:
    explicit KreSrchHrchyTree(KreSearchTabEngine& io_Owner);
    ~KreSrchHrchyTree() override;

    // The list navigator of the search tab engine's current handler when it is a hierarchy
    // handler; else null.
    KrnDONav* GetNavigator() override;
    // An item with children: kNothing (the tree expands it). A leaf: kCriterionSearched, after
    // the current hierarchy handler (when it is one) searched for it.
    std::int32_t Activate(KrnDONav* io_pNav) override;
    // No image.
    KreImagePair ClassifyDO(KrdDO* in_pDO) override;
    // The navigator goes to its first item and selects it; that result.
    bool SelectFirstItem();

private:
    KreSearchTabEngine& m_rOwner;
};

class KreSearchTabEngine : public KreTopicEngine {
public:
    // The display name of the keyword criterion.
    static constexpr const char16_t* kKeywordCriterionName = u"Keyword";

    // The criteria navigator on the singleton's control tower (none without one), the two
    // criterion engines and the default handler (an empty criterion); no handlers.
    KreSearchTabEngine();
    // Deletes the handlers of the current and the previous search and the default handler;
    // a process-wide current handler that is one of them is cleared first.
    ~KreSearchTabEngine() override;

    // ---- Criteria --------------------------------------------------------------------------
    // The criteria navigator's first (next) criterion becomes the current one; null when none.
    // A criterion is given once in a walk, however many books' criteria tables hold it.
    KrdQryTypeDO* FirstCriterion();
    KrdQryTypeDO* NextCriterion();
    KrdQryTypeDO* GetCurrentCriterion() const { return m_pCurrentCriterion; }
    // The current criterion's display name; empty without one.
    void GetCriterionName(wstring& io_Name);
    // The first (next) criterion's display name, its handler selected; true when its query
    // name is "TITLE". Empty and false without a criterion.
    bool FirstCriterionName(wstring& io_Name);
    bool NextCriterionName(wstring& io_Name);
    // The first (next) criterion's query name, the handler of its display name selected;
    // true. Empty and false without a criterion.
    bool FirstCriterionQueryName(wstring& io_Name);
    bool NextCriterionQueryName(wstring& io_Name);
    // The current criterion's query name; empty and false without one.
    bool GetCurrentQueryName(wstring& io_Name);
    // The display name of the first "TEXT" criterion; empty when there is none.
    void GetTextCriterionName(wstring& io_Name);
    // The query type of the first criterion of the display name; KrdQueryType::kNone when none
    // has it.
    KrdQueryType GetCriterionType(const wstring& in_Name);

    // ---- Handlers --------------------------------------------------------------------------
    // Starts a search with the current criterion: the current and the process-wide current
    // handler move to the default handler, the previous search's handlers are deleted, the
    // current ones become the previous ones, and the current criterion gets its handler
    // (AddHandlerForCriterion's answer).
    bool StartSearch();
    // The current criterion gets a handler: the previous search's handler of the criterion
    // when there is one (then current), else a new one. False for a criterion the tab cannot
    // search (query type outside 1 to 8), for a string or hierarchy criterion without values,
    // and for a text criterion whose handler is not ready (asked again when it is reused);
    // the handler stays in the search then. True without a current criterion.
    bool AddHandlerForCriterion();
    // The new handler of the current criterion's query type (none for 3 and 4: true).
    bool CreateHandlerForCriterion();
    // The index among the previous handlers of the handler of the current criterion's display
    // name; false when there is none.
    bool FindPreviousHandler(std::size_t& io_lPosition);
    // The handler of the criterion (empty: the first handler) becomes the current and the
    // process-wide current handler. No handlers: true and nothing changes; no handler of the
    // name: false and nothing changes.
    bool SelectHandler(const wstring& in_CriterionName);
    // The default handler becomes the current and the process-wide current handler.
    void UseDefaultHandler();
    // The handler of the criterion "Keyword" (cached until the next StartSearch); null when
    // the search has none.
    KreSrchStringHandler* GetKeywordHandler();
    KreSearchHandler* GetCurrentHandler() const { return m_pCurrentHandler; }
    KreSearchHandler* GetDefaultHandler() const { return m_pDefaultHandler.get(); }
    std::size_t GetHandlerCount() const { return m_Handlers.size(); }
    KreSearchHandler* GetHandler(std::size_t in_lIndex) const;
    std::size_t GetPreviousHandlerCount() const { return m_PreviousHandlers.size(); }

    // ---- Searching -------------------------------------------------------------------------
    // The current handler's text search (a text handler) or string search; false without one.
    bool RunSearch(const wstring& in_Text, bool in_bFreeText, bool in_bAllMedia);
    // The current handler's fixed search; false without one.
    bool RunFixedSearch();
    // Rebuilds the current criterion's value pane and selects its first item; false when the
    // current handler has no value pane.
    bool RefreshCriterionPane();
    // False when the current handler's value list is empty; true otherwise.
    bool HasCurrentValues();
    // False when some handler's display or value-list navigator (each when there is one) has
    // a son that fails the navigator's validity test (KrnDONav::AreAllSonsValid).
    bool AreListsValid();
    // Every handler's settle flag refreshed (PollCounts sets it once the counts agree; it then
    // follows whether the display's current node is approximate); true when all are set.
    bool AreHandlersSettled();
    // What the GUI engine asks: whether the result position of every handler is approximate
    // (AreHandlersSettled).
    bool AreSearchResultsApproximate() { return AreHandlersSettled(); }

    // ---- Binder ----------------------------------------------------------------------------
    // Every hit of the current handler's list, each once, added to the binder handler's
    // current binder (without notification); false when the list is empty or there is no
    // binder handler.
    bool AddResultsToBinder(KreBinderHandler* io_pBinders);
    // The picked hits (or else the selected one) added to the binder handler's current binder;
    // false when there is none.
    bool AddSelectedToBinder(KreBinderHandler* io_pBinders);

    // ---- Settings --------------------------------------------------------------------------
    // The six search settings stored in the user preferences under the display name of each
    // text criterion of the search, each through the preference's own range check.
    void SaveSearchSettings(std::int32_t in_lMethod, std::int32_t in_lWithin,
                            std::int32_t in_lMultipleWords, std::int32_t in_lMaxHits,
                            std::int32_t in_lTopHits, std::int32_t in_lSortOrder);

    // ---- Engine ----------------------------------------------------------------------------
    // A root: (14, 14); a media item of type 9 or 10 at level 1 with a book: its book's image,
    // (4, 4) when that is 0; anything else by the topic rule.
    KreImagePair ClassifyDO(KrdDO* in_pDO) override;
    // Selects the navigator's current position with its root hidden (it does not move).
    void SelectFirst() override;

    KreSrchStringEngine* GetStringEngine() const { return m_pStringEngine.get(); }
    KreSrchHrchyTree* GetHierarchyTree() const { return m_pHierarchyTree.get(); }
    KrnDONav* GetCriteriaNav() const { return m_pCriteriaNav.get(); }

private:
    using HandlerList = std::vector<std::unique_ptr<KreSearchHandler>>;

    // Takes io_pHandler into the current search (appended) as the current handler.
    KreSearchHandler* Append(std::unique_ptr<KreSearchHandler> in_pHandler);
    KreSearchHandler* FindHandler(const wstring& in_CriterionName) const;
    KrdQryTypeDO* TakeCriterion(KrdDO* in_pDO);
    bool ReportCriterionName(KrdQryTypeDO* in_pCriterion, wstring& io_Name);
    bool ReportCriterionQueryName(KrdQryTypeDO* in_pCriterion, wstring& io_Name);

    std::unique_ptr<KrnDONav> m_pCriteriaNav;
    KrdQryTypeDO* m_pCurrentCriterion = nullptr;
    // The query names the walk from FirstCriterion has given.
    std::vector<wstring> m_ListedCriteria;
    HandlerList m_Handlers;
    KreSearchHandler* m_pCurrentHandler = nullptr;
    KreSrchStringHandler* m_pKeywordHandler = nullptr;
    std::unique_ptr<KreSrchStringEngine> m_pStringEngine;
    std::unique_ptr<KreSrchHrchyTree> m_pHierarchyTree;
    HandlerList m_PreviousHandlers;
    std::unique_ptr<KreSearchHandler> m_pDefaultHandler;
};
