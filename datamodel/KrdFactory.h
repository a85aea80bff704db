// KrdFactory: the one place that turns a number into an object of the data layer: data
// objects by their DO type (the "DOTYPE" byte of the records), identifiers by their kind,
// tables by their table kind, books, the controls and handlers of the full-text search, and
// the readers of book metadata and content. The numbers are in KrdDOType.h.
//
// The factory has no state: make one on the stack where it is needed. Every operation answers
// a new object that belongs to the caller, or null for a key it cannot make.
//
// DO types whose classes are still to join the data layer give null for now, as unknown keys
// do: 5 to 8, 17 and 18 (query criteria). 13 is not used and gives null for good.
#pragma once

#include <cstdint>
#include <memory>

class KrdBook;
class KrdBookContent;
class KrdDO;
class KrdDOID;
class KrdMetaData;
class KrdQLMediaUpdateDO;
class KrdQryControl;
class KrdQryHitSource;
class KrdQryTable;
class KrdSearchedBook;
class KrdTable;

class KrdFactory {
public:
    KrdFactory();
    virtual ~KrdFactory();

    // By DO type, with the class's default constructor. Type 16 objects are made as type 9
    // objects (the URL media object changes its type itself).
    std::unique_ptr<KrdDO> CreateDO(unsigned in_lType) const;
    // By identifier kind: 1 book, 2 binder, 3 bookshelf, 4 local media object, 5 plain.
    std::unique_ptr<KrdDOID> CreateDOID(unsigned in_lKind, std::uint32_t in_lValue) const;
    // 1: a new, unopened table over the xBase engine.
    std::unique_ptr<KrdTable> CreateTable(int in_lKind) const;
    // A new, unattached query table: 1 string, 2 hierarchical, 3 id, 4 fast id results. Made
    // with the query tables themselves (storage/tables/KrdQryTableFactory.cpp), so that the
    // data model does not depend on the table classes: a caller links the table library.
    std::unique_ptr<KrdQryTable> CreateQryTable(unsigned in_lKind) const;
    // 1: a book of the product's own format.
    std::unique_ptr<KrdBook> CreateBook(int in_lKind) const;
    // 1: the full-text control.
    std::unique_ptr<KrdQryControl> CreateQryControl(int in_lKind) const;
    // 1: the full-text handler over the control, 2: the media handler, each a KrdQryHandler
    // of the book (none when the book is not a KrdBook), answered as the handler the layers
    // below the search use.
    std::unique_ptr<KrdQryHitSource> CreateQryHandler(int in_lKind, KrdSearchedBook* in_pBook,
                                                      KrdQryControl* in_pControl) const;
    // 0: the product's own book format, 1: Open eBook.
    std::unique_ptr<KrdMetaData> CreateMetaData(int in_lFormat) const;
    std::unique_ptr<KrdBookContent> CreateBookContent(int in_lFormat) const;
    // A media update object for a book's media object (DO type 4): a copy of the object with
    // its update action, owned by the book and filled from the object's record in the book's
    // media table. Without in_pBook the object's own book is used. Null for another DO type,
    // without a book, when the media table cannot be opened or holds no such record.
    std::unique_ptr<KrdQLMediaUpdateDO> CreateMediaUpdateDO(KrdDO& io_Media, std::uint8_t in_Action,
                                                            KrdBook* in_pBook) const;
};
