// KrdFactory: the one place that turns a number into an object of the data layer: data
// objects by their DO type (the "DOTYPE" byte of the records), identifiers by their kind,
// tables by their table kind, books, the controls and handlers of the full-text search, and
// the readers of book metadata and content. The numbers are in KrdDOType.h.
//
// The factory has no state: make one on the stack where it is needed. Every operation answers
// a new object that belongs to the caller, or null for a key it cannot make.
//
// The factory only declares what it makes: it answers from the table of makers that each
// subsystem fills for its own classes (KrdFactoryMakers.h; tables and query tables from
// storage's own table, storage/KrdTableMakers.h). A program registers them all once at start-up
// (RegisterAllTypes); a key whose subsystem did not register answers null, as an unknown key
// does. The operations whose classes belong to folders above the data model are templates
// over their result, so that the result's class needs to be complete only where they are
// called: always call them without template arguments.
//
// DO type 13 is not used and gives null for good.
#pragma once

#include <cstdint>
#include <memory>

#include "datamodel/KrdFactoryMakers.h"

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
    std::unique_ptr<KrdDO> CreateDO(KrdDOType in_lType) const;
    // By identifier kind: 1 book, 2 binder, 3 bookshelf, 4 local media object, 5 plain.
    std::unique_ptr<KrdDOID> CreateDOID(unsigned in_lKind, std::uint32_t in_lValue) const;
    // 1: a new, unopened table over the xBase engine.
    std::unique_ptr<KrdTable> CreateTable(int in_lKind) const;
    // A new, unattached query table: 1 string, 2 hierarchical, 3 id, 4 fast id results.
    std::unique_ptr<KrdQryTable> CreateQryTable(unsigned in_lKind) const;
    // 1: a book of the product's own format.
    template <class TBook = KrdBook>
    std::unique_ptr<TBook> CreateBook(int in_lKind) const {
        KrdFactoryMakers::BookMaker maker = KrdFactoryMakers::FindBookMaker(in_lKind);
        return std::unique_ptr<TBook>(maker != nullptr ? maker() : nullptr);
    }
    // 1: the full-text control.
    template <class TControl = KrdQryControl>
    std::unique_ptr<TControl> CreateQryControl(int in_lKind) const {
        KrdFactoryMakers::QryControlMaker maker = KrdFactoryMakers::FindQryControlMaker(in_lKind);
        return std::unique_ptr<TControl>(maker != nullptr ? maker() : nullptr);
    }
    // 1: the full-text handler over the control, 2: the media handler, each a KrdQryHandler
    // of the book (none when the book is not a KrdBook). The data model takes it as the
    // KrdQryHitSource it is; the search and the folders above it may ask for the KrdQryHandler.
    template <class THandler = KrdQryHitSource>
    std::unique_ptr<THandler> CreateQryHandler(int in_lKind, KrdSearchedBook* in_pBook,
                                               KrdQryControl* in_pControl) const {
        KrdFactoryMakers::QryHandlerMaker maker = KrdFactoryMakers::FindQryHandlerMaker(in_lKind);
        return std::unique_ptr<THandler>(
            maker != nullptr ? static_cast<THandler*>(maker(in_pBook, in_pControl)) : nullptr);
    }
    // 0: the product's own book format, 1: Open eBook.
    template <class TMetaData = KrdMetaData>
    std::unique_ptr<TMetaData> CreateMetaData(int in_lFormat) const {
        KrdFactoryMakers::MetaDataMaker maker = KrdFactoryMakers::FindMetaDataMaker(in_lFormat);
        return std::unique_ptr<TMetaData>(maker != nullptr ? maker() : nullptr);
    }
    template <class TContent = KrdBookContent>
    std::unique_ptr<TContent> CreateBookContent(int in_lFormat) const {
        KrdFactoryMakers::BookContentMaker maker =
            KrdFactoryMakers::FindBookContentMaker(in_lFormat);
        return std::unique_ptr<TContent>(maker != nullptr ? maker() : nullptr);
    }
    // A media update object for a book's media object (DO type 4): a copy of the object, owned
    // by the book and filled from the object's record in the book's media table, the update
    // action included ("UPDTACTION", 0 where the table has none). in_bDiskFallback lets the
    // object take its view data from the book's distribution disk. Without in_pBook the
    // object's own book is used. Null for another DO type, without a book, when the media
    // table cannot be opened or holds no such record.
    template <class TUpdate = KrdQLMediaUpdateDO>
    std::unique_ptr<TUpdate> CreateMediaUpdateDO(KrdDO& io_Media, bool in_bDiskFallback,
                                                 KrdBook* in_pBook) const {
        KrdFactoryMakers::MediaUpdateMaker maker = FindMediaUpdateMaker(io_Media);
        return std::unique_ptr<TUpdate>(
            maker != nullptr ? maker(io_Media, in_bDiskFallback, in_pBook) : nullptr);
    }

private:
    // The registered maker of media update objects for an object of DO type 4; null for
    // another type (no table is opened for it) or when nobody registered one.
    static KrdFactoryMakers::MediaUpdateMaker FindMediaUpdateMaker(const KrdDO& in_Media);
};
