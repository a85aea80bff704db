// Handlers: the model behind one tab of the reader. A handler owns the navigators of its tab
// (the display navigator the tab's pane shows, and the navigator of the tab's list) and a
// query with which it fills them.
//
// KreHandlerBase holds what every handler shares; KreBookHandler is the book tab: the open
// books (its list) and the contents of the current book in one of four display modes, each
// with a navigator of its own; KreMediaTypesHandler is the media tab: the library's media
// types (its list) and the media items of the types its process-wide filter lets through.
//
// Handlers are made on the control tower of the engine layer's singleton (GetGuiEngine);
// without one they hold no navigators and every operation answers false, null or 0. Nothing
// is thrown or reported. One thread (the GUI thread).
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "Navigator/Source/KrnNavigatorType.h"
#include "foundation/WideString.h"
#include "storage/KrdMediaType.h"

class KrdDO;
class KrdMediaDO;
class KrdQuery;
class KrnControlTower;
class KrnDONav;
class KreTreeCtrlNav;

class KreHandlerBase {
public:
    // The display navigator: a tree control navigator of the type on the singleton's tower,
    // without root; no list navigator; an empty query.
    explicit KreHandlerBase(int in_lNavType);
    virtual ~KreHandlerBase();
    KreHandlerBase(const KreHandlerBase&) = delete;
    KreHandlerBase& operator=(const KreHandlerBase&) = delete;

    // The display navigator's root hidden.
    virtual void HideDisplayRoot();
    // The object at the list's selection; null without a list, a tree control list or a
    // selection.
    virtual KrdDO* GetSelectedListDO();
    // The list stands on its first item and selects it; the selection's result.
    virtual bool SelectFirstListItem();
    // The number of children of the list's root (shown from now on): the sons counted when the
    // root is the navigator's own (whose stored count is a placeholder); false, 0, when the
    // root is no hierarchical object.
    virtual bool GetListCount(std::int32_t& io_lCount);
    // The list's root (shown from now on) takes the name; false without list or root.
    virtual bool RenameListRoot(const wstring& in_Name);
    // Refreshes the two counts of the display navigator's result list while they differ;
    // notes whether the first count changed and sets the settle flag once both agree on a
    // number other than 0. True when the two counts are equal.
    virtual bool PollCounts();
    // Moves the display to its first item with the root hidden.
    virtual void PrimeDisplay();
    // The display navigator's root (shown from now on) takes the name.
    virtual bool RenameDisplayRoot(const wstring& in_Name);
    // The number of children of the root of io_pNav (null: the display navigator), its root
    // visibility left as it was; false, 0, when the root is no hierarchical object.
    virtual bool GetChildCount(std::int32_t& io_lCount, KrnDONav* io_pNav);
    virtual KrnDONav* GetDisplayNav();

    // While the settle flag is set, it follows whether the display's current node is an
    // approximate one; the flag.
    bool RefreshSettleFlag();
    bool HasCountChanged() const { return m_bCountChanged; }
    // The display navigator is a tree control navigator with picked items or a selection.
    bool HasSelection();
    KrnDONav* GetListNav() const { return m_pListNav.get(); }
    KrdQuery* GetQuery() const { return m_pQuery.get(); }

protected:
    // The singleton's control tower; null without a singleton.
    static KrnControlTower* Tower();
    // Shows io_Copy's root and moves it there; the root object (null when none).
    static KrdDO* ShowRoot(KrnDONav& io_Copy);

    // The navigator the base made for the display, until a derived class takes it over.
    std::unique_ptr<KreTreeCtrlNav> m_pOwnDisplayNav;
    // The display navigator: the base's own, or one that a derived class owns.
    KrnDONav* m_pDisplayNav = nullptr;
    std::unique_ptr<KrdQuery> m_pQuery;
    std::unique_ptr<KrnDONav> m_pListNav;
    bool m_bSettle = false;
    std::uint32_t m_lFirstCount = 0;
    std::uint32_t m_lSecondCount = 0;
    bool m_bCountChanged = false;
};

class KreBookHandler : public KreHandlerBase {
public:
    // Display modes: the book's contents (navigator type 1), with its annotations (31), and
    // the forms of types 24 and 25; kModeByPreference chooses 1 or 0 by the user's
    // "AnnotatDisplayInTree".
    static constexpr int kContents = 0;
    static constexpr int kContentsWithAnnotations = 1;
    static constexpr int kModeCount = 4;
    static constexpr int kModeByPreference = 4;
    static constexpr std::array<int, kModeCount> kNavTypes = {
        KrnNavigatorType::kBookContents, KrnNavigatorType::kBookContentsWithAnnotations,
        KrnNavigatorType::kBookAnnotations, KrnNavigatorType::kBookPackets};

    // The mode by preference; its navigator is the base's display navigator, emptied
    // (disconnected) so that the tab lists nothing until a book is shown. The list is a tree
    // control navigator of the open books.
    KreBookHandler();
    ~KreBookHandler() override;

    // Shows the book (null: nothing, every mode's navigator empty). With a tree control list
    // a book already shown at the list's selection is left as it is (true). Otherwise the
    // book's navigators are built; true when the display stands on an item. A book whose tree
    // cannot be read (its folder gone, its tree table damaged) is noted on the library as
    // unreadable and shows nothing (false).
    bool SetBook(KrdDO* in_pBook);
    // A navigator per mode rooted at the book, each selecting its position with its root
    // shown; the display is the current mode's, expanded to the book's level. False without
    // a tower.
    bool BuildBookNavs(KrdDO* in_pBook);
    // The display becomes the current mode's navigator (null when it has none); a mode
    // outside 0 to 3 changes nothing. The mode.
    int PickDisplayNav();
    // Stores the mode (kModeByPreference: by the preference) and picks its navigator.
    int SetMode(int in_lMode);
    void StoreMode(int in_lMode) { m_lMode = in_lMode; }
    int GetMode() const { return m_lMode; }
    KrnDONav* GetBookNav(int in_lMode) const;
    // Every mode's navigator goes to its first item; the object of the last one (null when
    // none has a navigator).
    KrdDO* MoveAllToFirst();
    // The list's root shown or hidden; false without a list.
    bool SetListRootVisible(bool in_bVisible);
    bool RenameBookListRoot(const wstring& in_Name) { return RenameListRoot(in_Name); }
    // After a book left the open books: unless the display still shows the list's selected
    // book (false), the list's first book is selected and shown (true).
    bool ShowFirstBook();
    // Selects the media object's book in the list, shows it (built anew unless the display
    // holds it) and selects the media object's item in the display. False when any step
    // fails.
    bool GoToMedia(KrdMediaDO* in_pMedia);

private:
    // Whether the book's tree can be read; when not, the book is noted on the library as
    // unreadable. Objects that are no book's record answer true.
    static bool IsReadableBook(KrdDO& io_Book);
    static bool AnnotationsInTree();

    std::array<std::unique_ptr<KreTreeCtrlNav>, kModeCount> m_BookNavs;
    int m_lMode = kContents;
};

class KreMediaTypesHandler : public KreHandlerBase {
public:
    // The argument is not used. The list: the library's media types (KrdQryIDDO objects).
    explicit KreMediaTypesHandler(std::int32_t in_lUnused);
    ~KreMediaTypesHandler() override;

    // Media type codes 1 to 8 and from 100 on can be filtered; the others always pass.
    static bool IsFilterable(KrdMediaType in_lCode);
    // The number of filterable types the list holds (walked from its first media type for as
    // long as the objects are media types).
    std::int16_t CountFilterableTypes();
    // Appends an enabled filter record for every filterable listed type. True.
    bool RegisterListedTypes();
    // The record of the code takes the flag (true). A code without a record: false; a
    // filterable one gets an enabled record (the flag is not applied).
    static bool SetTypeEnabled(KrdMediaType in_lCode, bool in_bEnabled);
    // The record's flag; a filterable code without a record gets an enabled one (true); a
    // code that cannot be filtered is always enabled.
    static bool IsTypeEnabled(KrdMediaType in_lCode);
    // The number of filter records, and their removal (a new library, tests).
    static std::size_t GetFilterRecordCount();
    static void ClearFilter();
    // A query for the listed types that are filterable and enabled, joined by "or", applied to
    // the display as a media search (no query when none is); the display's answer.
    bool ApplyFilter();
    // The display moves to the object and selects it; false when it does not list it.
    bool ShowMediaDO(const KrdDO* in_pDO);
    // Whether the display lists the object.
    bool ContainsMediaDO(const KrdDO* in_pDO);
};
