// KreShelfEngine: keeps the user's bookcase in order. It finds a book's shelf, adds the shelf
// in sorted place when it is missing, and puts the book on it in sorted place. The install
// engine builds one on its control tower and places every book it adds to the library; the
// reader's engine layer builds one with the constructor without arguments.
//
// The bookcase is the library's tree of shelves (the root's children) and their books (each
// shelf's children). This engine works on it through the library's bookcase data source, so
// that a placement is written to the bookcase at once; the navigators that show the bookcase
// learn of it through the library's control tower when they are built on it.
//
// Order: shelves stand by the rank of their types, then by name (KrdBookShelfDO with sort mode
// 3); the books of a shelf by their own order (KrdBookDO::Compare). An insertion goes after
// the last entry after which the new one sorts, so a sorted shelf stays sorted.
//
// Every failure is a result (false, a null object, code 1 or 2); nothing is thrown by the
// engine itself, and nothing is reported. One thread.
#pragma once

#include <cstdint>
#include <memory>

class KrdBookDO;
class KrdBookShelfDO;
class KrdLibrary;
class KrnControlTower;

class KreShelfEngine {
public:
    // Codes of AddShelf.
    static constexpr int kShelfAdded = 0;
    static constexpr int kShelfNotAdded = 1;
    static constexpr int kShelfExists = 2;

    // The tower's library (its data-source factory, a KrdLibrary) is the bookcase's. The tower
    // is not owned; it must outlive the engine.
    explicit KreShelfEngine(KrnControlTower* in_pControlTower);
    // The engine layer's: the control tower of its singleton (GetGuiEngine); without one the
    // engine has no tower and every operation answers false.
    KreShelfEngine();
    ~KreShelfEngine();
    KreShelfEngine(const KreShelfEngine&) = delete;
    KreShelfEngine& operator=(const KreShelfEngine&) = delete;

    KrnControlTower* GetControlTower() const { return m_pControlTower; }

    // Adds a copy of the shelf under the bookcase's root in sorted place, unless an equal shelf
    // (KrdBookShelfDO::IsSame) is there: kShelfExists, nothing changed. kShelfAdded, with the
    // added shelf as the bookcase holds it in io_pAdded when given; kShelfNotAdded otherwise.
    int AddShelf(const KrdBookShelfDO& in_Shelf, std::unique_ptr<KrdBookShelfDO>* io_pAdded);
    // Puts the book (its library record) on the shelf its record names (GetBookShelf): the
    // shelf is added when missing (io_pNewShelf then holds it; null when the shelf was there),
    // the book is inserted in sorted place unless it stands on that shelf already, and a book
    // inserted is marked seen. True when the book stands on its shelf; false when it has no
    // shelf, the bookcase cannot be reached, or an insertion or the new flag's write failed.
    bool PlaceBook(KrdBookDO& io_Book, std::unique_ptr<KrdBookShelfDO>* io_pNewShelf);
    // Whether the book stands on any shelf of the bookcase.
    bool IsOnAnyShelf(const KrdBookDO& in_Book);
    // A book whose new flag is set: the flag is cleared and written back to its library
    // record. True when nothing was to do or the write succeeded.
    bool MarkBookSeen(KrdBookDO& io_Book);

private:
    KrdLibrary* GetLibrary() const;

    KrnControlTower* m_pControlTower = nullptr;
};
