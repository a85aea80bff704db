// KrdDSFactory: the owner of data sources and of the data objects they build. The library, a
// book, the bookcase and the briefcase are such factories: each creates data sources by a
// data-source type number and gives every source its owner and table (and, for a book's
// sources, the book's identifier); every data object a source builds is handed the factory
// through KrdDO::SetOwner.
//
// A source that a factory creates goes back to it through ReleaseDS, never by delete: a
// factory may cache one source and hand it out several times (counting the hand-outs in the
// source's share count), and deletes it when the last user gives it back.
#pragma once

class KrdDO;
class KrdDS;

class KrdDSFactory {
public:
    virtual ~KrdDSFactory();

    // A source of that type for the book (null: the library level), or null.
    virtual KrdDS* CreateDS(int in_lDSType, KrdDO* in_pBookDO) = 0;
    // The source of that type listing the parent's children in the book, or null.
    virtual KrdDS* CreateDSForParent(int in_lDSType, KrdDO* in_pParent, KrdDO* in_pBookDO) = 0;
    // The source over the results of a query-type filter object, or null.
    virtual KrdDS* CreateDSForFilter(KrdDO* in_pFilter, KrdDO* in_pBookDO) = 0;
    // Takes back a source the factory made: a shared one loses one use, others are deleted.
    virtual void ReleaseDS(KrdDS* in_pSource) = 0;

protected:
    // The common release: one use less, and the source is deleted when none is left (a source
    // never shared counts no uses). Null is ignored.
    static void ReleaseSharedDS(KrdDS* in_pSource);
};
