// KrdFactoryMakers: the table from which KrdFactory answers. The factory's keys name classes of
// every subsystem, most of them built on the data model; so the data model keeps only the table,
// and each subsystem that owns made classes fills its own entries in its Register...Types
// function (RegisterDataModelTypes, RegisterTableTypes, RegisterLibraryTypes, ...). One place
// above them all, RegisterAllTypes (installer/KrdRegisterAllTypes.h), calls every one of them; a
// program calls it once at start-up, before it makes any object.
//
// A maker answers a new object owned by the caller. A key that nobody registered finds no maker,
// and the factory answers null, as it does for a key it does not know. The tables and query
// tables are storage's own (storage/KrdTableMakers.h).
//
// Registration may run more than once and from several threads: every entry is one atomic
// pointer, setting a key again with the same maker changes nothing, and the factory reads an
// entry while another thread sets another one.
#pragma once

#include <cstdint>

#include "datamodel/KrdDOType.h"

class KrdBook;
class KrdBookContent;
class KrdDO;
class KrdDOID;
class KrdMetaData;
class KrdQLMediaUpdateDO;
class KrdQryControl;
class KrdQryHitSource;
class KrdSearchedBook;

class KrdFactoryMakers {
public:
    using DOMaker = KrdDO* (*)();
    using DOIDMaker = KrdDOID* (*)(std::uint32_t in_lValue);
    using BookMaker = KrdBook* (*)();
    using QryControlMaker = KrdQryControl* (*)();
    using QryHandlerMaker = KrdQryHitSource* (*)(KrdSearchedBook* in_pBook,
                                                 KrdQryControl* in_pControl);
    using MetaDataMaker = KrdMetaData* (*)();
    using BookContentMaker = KrdBookContent* (*)();
    // The whole of KrdFactory::CreateMediaUpdateDO for a media object of DO type 4.
    using MediaUpdateMaker = KrdQLMediaUpdateDO* (*)(KrdDO& io_Media, bool in_bDiskFallback,
                                                     KrdBook* in_pBook);

    // The highest key plus one of each kind: DO types are the one-byte "DOTYPE" of the records,
    // the other kinds are small numbers.
    static constexpr unsigned kDOTypes = 256;
    static constexpr unsigned kKinds = 16;

    // Sets the maker of a key (null: the key makes nothing again). The key must be below the
    // kind's bound: a key beyond it throws plat::UsageError.
    static void SetDOMaker(KrdDOType in_lType, DOMaker in_Maker);
    static void SetDOIDMaker(unsigned in_lKind, DOIDMaker in_Maker);
    static void SetBookMaker(int in_lKind, BookMaker in_Maker);
    static void SetQryControlMaker(int in_lKind, QryControlMaker in_Maker);
    static void SetQryHandlerMaker(int in_lKind, QryHandlerMaker in_Maker);
    static void SetMetaDataMaker(int in_lFormat, MetaDataMaker in_Maker);
    static void SetBookContentMaker(int in_lFormat, BookContentMaker in_Maker);
    static void SetMediaUpdateMaker(MediaUpdateMaker in_Maker);

    // The maker of a key, or null for a key that nobody registered or out of bounds.
    static DOMaker FindDOMaker(KrdDOType in_lType);
    static DOIDMaker FindDOIDMaker(unsigned in_lKind);
    static BookMaker FindBookMaker(int in_lKind);
    static QryControlMaker FindQryControlMaker(int in_lKind);
    static QryHandlerMaker FindQryHandlerMaker(int in_lKind);
    static MetaDataMaker FindMetaDataMaker(int in_lFormat);
    static BookContentMaker FindBookContentMaker(int in_lFormat);
    static MediaUpdateMaker FindMediaUpdateMaker();

    // The maker of a class made with its default constructor, as its base: for example
    // Make<KrdDO, KrdBinderDO> for SetDOMaker.
    template <class TBase, class TClass>
    static TBase* Make() {
        return new TClass();
    }
};
