// The engines over the user's books:
// - KreBookEngine keeps the library's list of books and the lists of loaded books with
//   annotations or annotation packets; it reads and requests which books are active (their
//   status in the library), lists books for the reader's dialogs, and puts books on or off
//   the bookcase through the singleton's bookshelf engine.
// - KreBookCaseEngine shows the bookcase: the shelves with their books.
// - KreBookTree shows the open books (the book handler's list) and opens the book the user
//   activates.
// Status 2 is never requested: a book stored with it keeps it, and a 2 given for a book means
// "leave it". Lists handed in are read only as far as the caller's arrays reach. Nothing is
// thrown or reported. One thread (the GUI thread).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engines/KreTreeEngine.h"
#include "foundation/WideString.h"

class KrnControlTower;
class KreTreeCtrlNav;

class KreBookEngine : public KreTopicEngine {
public:
    explicit KreBookEngine(KrnControlTower* in_pControlTower);
    ~KreBookEngine() override;

    // The book list.
    KrnDONav* GetNavigator() override;
    std::int32_t Activate(KrnDONav*) override { return KreActivation::kNothing; }

    // The book at the book list's selection; null when nothing is selected.
    KrdDO* GetSelectedBook();
    // The books with annotation packets (in_bPackets), else those with annotations.
    KrnDONav* GetAnnotatedBooksNav(bool in_bPackets);
    // For every book of the list, in order: its display name, stored status and whether it is
    // loaded. True.
    bool ListBooks(std::vector<wstring>& io_Names, std::vector<std::int32_t>& io_Statuses,
                   std::vector<std::uint8_t>& io_Loaded);
    // For every book of the list: its display name and 0 when the shelf that io_pShelfNav
    // stands on holds a book of that name, else 1. False when io_pShelfNav stands on no
    // shelf or there is no bookshelf engine.
    bool ListBooksForShelf(std::vector<wstring>& io_Names, std::vector<std::uint8_t>& io_Flags,
                           KrnDONav* io_pShelfNav);
    // The k-th identifier (ISBN) found in the list takes the k-th status.
    bool ApplyStatusesByID(const std::vector<std::int32_t>& in_Statuses,
                           const std::vector<wstring>& in_Identifiers);
    // The n-th book of the list takes the n-th status; 0 only when the book's search language
    // can be used here (else 1). True.
    bool ApplyStatuses(const std::vector<std::int32_t>& in_Statuses);
    // Drops every request, requests the status for the book and commits: the commit's result;
    // false (nothing committed) when the list does not hold the book.
    bool SetBookStatus(KrdDO* in_pBook, std::int32_t in_lStatus);
    // Requests status 1 for every book (not committed). True.
    bool RequestAllInactive();
    bool CommitBooks();
    // The list's root (shown from now on) takes the name.
    bool RenameListRoot(const wstring& in_Name);
    // The book list standing on the object; null when it does not hold it.
    KrnDONav* FindDO(const KrdDO* in_pDO);
    std::int32_t GetCount();
    // Whether a book of the list has search language 2.
    bool UsesSearchLanguageTwo();

private:
    std::unique_ptr<KreTreeCtrlNav> m_pBookList;
    std::unique_ptr<KreTreeCtrlNav> m_pAnnotatedBooks;
    std::unique_ptr<KreTreeCtrlNav> m_pPacketBooks;
};

// ---- The singleton's bookshelf engine --------------------------------------------------------
// The number of books on the list of active books; 0 without one.
std::int32_t GetShelfHelperCount();
// Walks every book of the library: the n-th decision 0 puts the book on the bookcase unless it
// is there, 1 takes it off the current shelf, any other value leaves it. False at an object
// that is no book, or when a book could not be put on the bookcase.
bool PlaceBooks(const std::vector<std::int32_t>& in_Decisions);
// The bookshelf engine's bookcase navigator at the shelf of that display name (at its first
// shelf when none has it); null without a bookshelf engine.
KrnDONav* FindShelfByName(const wstring& in_Name);

class KreBookCaseEngine : public KreTreeEngine {
public:
    explicit KreBookCaseEngine(KrnControlTower* in_pControlTower);
    ~KreBookCaseEngine() override;

    KrnDONav* GetNavigator() override;
    std::int32_t Activate(KrnDONav*) override { return KreActivation::kNothing; }
    // The root (0, 0); a shelf (17, 17) below the bookcase's first level, (18, 18) on it; a
    // book (0, 1); anything else unregistered.
    KreImagePair ClassifyDO(KrdDO* in_pDO) override;

    KrnDONav* GetSelectionNav();
    KrdDO* GetSelectedDO();
    bool RenameRoot(const wstring& in_Name);

private:
    std::unique_ptr<KreTreeCtrlNav> m_pBookcase;
};

class KreBookTree : public KreTopicEngine {
public:
    // The singleton's book handler's list (the open books).
    KrnDONav* GetNavigator() override;
    // An item below the root opens its book in the book handler (kBookOpened).
    std::int32_t Activate(KrnDONav* io_pNav) override;
    // The root (19, 19); anything else by the topic rule.
    KreImagePair ClassifyDO(KrdDO* in_pDO) override;
};
