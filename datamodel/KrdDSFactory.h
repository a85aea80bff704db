// KrdDSFactory: the owner of data sources and of the data objects they build. The library, a
// book, the bookcase and the briefcase are such factories: each creates data sources by a
// data-source type number and gives every source its owner and table (and, for a book's
// sources, the book's identifier); every data object a source builds is handed the factory
// through KrdDO::SetOwner.
//
// A source that a factory creates goes back to it through ReleaseDS, never by delete: a
// factory may cache one source and hand it out several times (counting the hand-outs in the
// source's share count), and deletes it when the last user gives it back.
//
// Every factory carries its kind, fixed by its constructor: callers that need the book or the
// library behind an object's owner (once for every object a navigator shows) ask the kind and
// cast statically instead of searching the class hierarchy at run time. KrdBook and KrdLibrary
// set theirs in their only constructors; every other factory is kOther.
#pragma once

#include <cstdint>

class KrdDO;
class KrdDS;

enum class KrdDSFactoryKind : std::uint8_t {
    kOther = 0,
    kBook = 1,     // a KrdBook (any of its subclasses)
    kLibrary = 2,  // a KrdLibrary (any of its subclasses)
};

class KrdDSFactory {
public:
    // The virtual operations keep this order in every factory: the destructor, CreateDS
    // (type, value, parent), CreateChildDS, CreateDS (type, parent), ReleaseDS.
    virtual ~KrdDSFactory();

    // The source of that type listing what belongs to one data object (in_pValue: a media
    // database record, an article) within the parent's book, or null.
    virtual KrdDS* CreateDS(int in_lDSType, KrdDO* in_pValue, KrdDO* in_pParent) = 0;
    // The source listing the children of the data object (the type its child-list type names)
    // within the parent's book, or null.
    virtual KrdDS* CreateChildDS(KrdDO* in_pObject, KrdDO* in_pParent) = 0;
    // A source of that type for the parent's book (null: the library level), or null.
    virtual KrdDS* CreateDS(int in_lDSType, KrdDO* in_pParent) = 0;
    // Takes back a source the factory made: a shared one loses one use, others are deleted.
    // False for null.
    virtual bool ReleaseDS(KrdDS* in_pSource) = 0;

    KrdDSFactoryKind GetFactoryKind() const { return m_Kind; }

protected:
    KrdDSFactory() = default;
    explicit KrdDSFactory(KrdDSFactoryKind in_Kind) : m_Kind(in_Kind) {}
    KrdDSFactory(const KrdDSFactory&) = default;
    KrdDSFactory& operator=(const KrdDSFactory&) = default;

    // The common release: one use less, and the source is deleted when none is left (a source
    // never shared counts no uses). False for null.
    static bool ReleaseSharedDS(KrdDS* in_pSource);

private:
    KrdDSFactoryKind m_Kind = KrdDSFactoryKind::kOther;
};
