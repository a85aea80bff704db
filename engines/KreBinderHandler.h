// KreBinderHandler: the model of the reader's binder tab. Binders are the user's own
// collections of media items kept in the library's briefcase (KrdBinderDO). The handler keeps
// the list of all binders (its list navigator, type 10 without root), the current binder with
// its name, the navigators that show the current binder's contents (A, type 10, the items; B,
// type 11, the items with their annotations; the user preference "AnnotatDisplayInTree"
// chooses B when on, A when off), two mode navigators (types 34 and 35, without root), and the
// operations that create, rename, copy and delete binders and add, move, delete and take back
// items.
//
// Names. Binders are found by their display name, compared exactly; an empty name finds none.
// No two binders share a name: creating, renaming or copying into a name in use is refused,
// so that a name always finds the one binder it was given to.
//
// Taking back an add. A successful add remembers the briefcase id of the item it inserted;
// UndoLastAdd deletes that item, wherever it now stands in the binder (a sort may have moved
// it), and then forgets it: a second UndoLastAdd without a new add in between deletes nothing
// and answers true. A failed add, or an add into a named binder that failed, forgets too.
//
// History lists. Deleting an imported local copy (a frozen web page) takes it out of both
// history lists of the reading context first, through the KreHistoryLists the engine layer
// gives the handler (SetHistoryLists; none: nothing to take out).
//
// Made on the control tower of the engine layer's singleton; without one the handler holds no
// navigators and every operation answers false or null. Nothing is thrown. GUI thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "engines/KreHandlerBase.h"
#include "foundation/WideString.h"

class KrdDO;
class KrdMediaDO;
class KrnDONav;
class KreTreeCtrlNav;

// What the binder handler needs of the reading context: an item taken out of its two history
// lists (false when the list did not hold it).
class KreHistoryLists {
public:
    virtual ~KreHistoryLists() = default;
    virtual bool RemoveFromHistoryA(KrdDO* in_pObject) = 0;
    virtual bool RemoveFromHistoryB(KrdDO* in_pObject) = 0;
};

class KreBinderHandler : public KreHandlerBase {
public:
    // Display modes: the contents navigator, or one of the mode navigators.
    static constexpr int kContentsMode = 0;
    static constexpr int kModeOne = 1;
    static constexpr int kModeTwo = 2;

    // The contents navigators list nothing until a binder is shown; the list navigator, the
    // mode navigators are made; the display is the contents navigator.
    KreBinderHandler();
    ~KreBinderHandler() override;

    // The reading context's history lists (borrowed; null: none).
    void SetHistoryLists(KreHistoryLists* in_pLists) { m_pHistoryLists = in_pLists; }

    // Mode 1 and 2: the mode navigators; any other mode: the contents navigator. The choice is
    // the display navigator and the shown navigator.
    void PickDisplayNav();
    void SetMode(std::int32_t in_lMode);
    std::int32_t GetMode() const { return m_lMode; }
    // A and B become navigators over the binder's items (nothing for null).
    void ShowBinder(KrdDO* in_pBinder);
    // Empties the display navigator.
    void ClearDisplay();
    // B when "AnnotatDisplayInTree" is on, else A.
    KreTreeCtrlNav* GetContentsNav() const;
    KrnDONav* GetShownNav() const { return m_pShownNav; }

    // ---- binders
    // The first binder of exactly that display name (the list's object); null for none or an
    // empty name.
    KrdDO* FindBinder(const wstring& in_Name);
    // Shows the binder of the name, makes it current and stores it as "LastBinder". False when
    // there is none.
    bool SelectBinder(const wstring& in_Name);
    // Null when no binder was selected and the name is empty; else the binder of the name, or
    // of the current binder's name for an empty one.
    KrdDO* ResolveBinder(const wstring& in_Name);
    wstring GetCurrentBinderName() const { return m_CurrentBinderName; }
    // The second name form of ResolveBinder(name); empty when there is none.
    void GetBinderKey(wstring& io_Key, const wstring& in_Name);
    // Whether a binder can bear the name: a binder without a visible name could never be
    // selected, so an empty or blank name is refused as a name in use is.
    static bool IsBinderName(const wstring& in_Name);
    // A new binder of that name in the list (sorted, renumbered). False when the name is empty
    // or blank, a binder of that name exists already, or the insert fails.
    bool CreateBinder(const wstring& in_Name);
    // True, nothing done, for equal names. False when the new name is empty or blank or in use,
    // or no binder has the old one. A renamed current binder stays current under its new name.
    bool RenameBinder(const wstring& in_OldName, const wstring& in_NewName);
    // True, nothing done, for equal names. False when the new name is in use or the new binder
    // cannot be made; a source that is not found leaves the new binder empty (false).
    // Otherwise every item of the source is added to the new binder (frozen pages with copies
    // of their own); true.
    bool CopyBinder(const wstring& in_SourceName, const wstring& in_NewName);
    // Deletes the binder of the name with its items (frozen pages first leave the history
    // lists); false when there is none.
    bool DeleteBinder(const wstring& in_Name);
    bool HasBinders();
    bool AnyBinderHasItems();
    bool IsContentsEmpty();
    bool HasModeOneItems();

    // ---- items
    // Adds a clone of the object to the navigator's binder (null: the current binder's contents
    // navigator); a frozen web page also gets a local copy of its own. False for an object
    // that is no media object or when the add (or the copy) fails.
    bool AddToBinder(KrdDO* in_pObject, KrnDONav* in_pBinderNav, bool in_bNotify);
    // Adds a copy of the media object after the last item of the current binder, then the
    // contents navigator goes to its first item.
    bool AddToCurrentBinder(KrdMediaDO* in_pMedia, bool in_bShared, bool in_bNotify);
    bool AddToNamedBinder(KrdMediaDO* in_pMedia, const wstring& in_BinderName, bool in_bShared,
                          bool in_bNotify);
    // A new navigator over the binder of that name (null when none), owned by the caller: type
    // 10 when "AnnotatDisplayInTree" is on, 11 when off.
    std::unique_ptr<KreTreeCtrlNav> NewBinderNav(const wstring& in_Name);
    // Inserts a copy of the media object after the last item of the navigator's binder; the
    // media object takes the briefcase id the new item got, which the handler remembers for
    // UndoLastAdd.
    bool AddMediaToBinder(KrdMediaDO* in_pMedia, KrnDONav* in_pBinderNav, bool in_bShared,
                          bool in_bNotify);
    // Deletes the item the last add inserted (see above) from the navigator's binder (null:
    // the contents navigator). True when there is nothing to take back; false without a
    // navigator or when the item is no longer found or cannot be deleted.
    bool UndoLastAdd(KrnDONav* in_pBinderNav);
    bool HasAddToUndo() const { return m_bLastAdd; }
    // The contents navigator's sort key, then a sort with renumbering.
    bool SortContents(std::int32_t in_lSortKey);

    // ---- the item selected in the shown navigator
    KrdDO* GetSelectedItem();
    bool HasSelectedItem();
    bool IsTopLevelItemSelected();
    bool CanMoveSelectedUp();
    bool CanMoveSelectedDown();
    bool MoveSelectedItem(bool in_bUp);
    // A frozen web page leaves the history lists first.
    bool DeleteSelectedItem();
    bool NotifyShownChanged();

private:
    static bool AnnotationsInTree();
    // A walk over the binders from the first; the first whose display name equals the name.
    static KrdDO* FindByName(KrnDONav& io_Walk, const wstring& in_Name);
    // The selection navigator of the shown navigator; null without one.
    KrnDONav* GetSelectionNav() const;
    // A frozen web page (by its location) leaves both history lists.
    void LeaveHistories(KrdDO* in_pObject);

    wstring m_CurrentBinderName;
    bool m_bBinderSelected = false;
    KrnDONav* m_pShownNav = nullptr;
    std::unique_ptr<KreTreeCtrlNav> m_pContentsA;
    std::unique_ptr<KreTreeCtrlNav> m_pContentsB;
    std::unique_ptr<KreTreeCtrlNav> m_pModeOneNav;
    std::unique_ptr<KreTreeCtrlNav> m_pModeTwoNav;
    std::int32_t m_lMode = kContentsMode;
    bool m_bLastAdd = false;
    std::uint32_t m_lLastAddID = 0;
    KreHistoryLists* m_pHistoryLists = nullptr;
};
