// KrdBookListDS: the library's books seen as the roots of their trees, one item per book
// whose attributes are loaded, in the order of the library's book list.
//
// The list walks the library's book list (the library's DS type 1 source, a list of
// KrdBookDO objects) and turns each book into the root of its tree: the library makes the
// book's tree source (DS type 5), this list's DO type, when it has one, is set on it, and its
// root is the answer. First, Last, Next and Previous pass over books whose attributes are not
// loaded; GoTo does not. Next and Previous refuse an object that names a book the library
// does not hold (its book identifier past the library's book vector, whose slot n holds the
// book of ID n). Nothing is updated or
// removed through this list.
//
// The library is borrowed: its data-source factory makes the sources, and the size of its book
// vector (KrdBookListOwner) bounds the books named. The book list is the library's and goes
// back to it (ReleaseDS) on destruction. Without a library or a book list every walk answers
// none and the count is 0.
#pragma once

#include <cstdint>
#include <memory>

#include "datamodel/KrdListDS.h"

class KrdBookListOwner;
class KrdDSFactory;

class KrdBookListDS : public KrdListDS {
public:
    explicit KrdBookListDS(int in_lDSType);
    ~KrdBookListDS() override;

    bool UpdateDO(KrdDO& io_Object) override;
    std::unique_ptr<KrdDO> Next(KrdDO* in_pCurrent) override;
    std::unique_ptr<KrdDO> Previous(KrdDO* in_pCurrent) override;
    using KrdListDS::Next;
    using KrdListDS::Previous;
    // The root of the book list's n-th book, loaded or not.
    std::unique_ptr<KrdDO> GoTo(std::uint32_t in_lPosition) override;
    // The book list's count (books not loaded included) and further counts.
    std::uint32_t GetCount(int* io_pFirst, int* io_pSecond) override;
    using KrdListDS::GetCount;
    std::unique_ptr<KrdDO> First() override;
    std::unique_ptr<KrdDO> Last() override;
    bool RemoveCurrent(KrdDO& io_Object) override;
    // The book list's position.
    std::uint32_t GetPosition() override;

    // Remembers the library and takes its book list (the library's DS type 1 source); a book
    // list taken before goes back first. true.
    bool SetLibrary(KrdDSFactory* in_pLibrary);
    // The root of the book's tree (the book object is used up), or none when the library
    // makes no tree source for the book or the source is not a tree.
    std::unique_ptr<KrdDO> GetBookRoot(std::unique_ptr<KrdDO> in_pBookDO);

private:
    // From in_pBook on, the first book whose attributes are loaded, stepping forward
    // (in_bForward) or back through the book list whose tree has a root; that root, or none.
    std::unique_ptr<KrdDO> FirstLoadedRoot(std::unique_ptr<KrdDO> in_pBook, KrdDO* in_pCurrent,
                                           bool in_bForward);
    // Whether the object names a book past the library's book vector.
    bool NamesUnknownBook(KrdDO* in_pObject) const;
    void ReleaseBookList();

    KrdDSFactory* m_pLibrary = nullptr;
    // The library's book vector; null when the library keeps none.
    const KrdBookListOwner* m_pBookVector = nullptr;
    KrdListDS* m_pBookList = nullptr;
};
