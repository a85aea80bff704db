#include "engines/KreShelfEngine.h"

#include <vector>

#include "Navigator/Source/KrnControlTower.h"
#include "datamodel/KrdBookShelfDO.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdHierarchicalDS.h"
#include "engines/KrGuiEngine.h"
#include "library/KrdBookDO.h"
#include "library/KrdLibrary.h"

namespace {

// The shelves stand by the rank of their types, then by name.
constexpr int kShelfSortMode = 3;

// A data source of the library, handed back when the holder goes.
template <class Source>
class HeldSource {
public:
    HeldSource(KrdLibrary* in_pLibrary, int in_lDSType)
        : m_pLibrary(in_pLibrary),
          m_pSource(in_pLibrary != nullptr
                        ? dynamic_cast<Source*>(in_pLibrary->CreateDS(in_lDSType, nullptr))
                        : nullptr) {}
    ~HeldSource() {
        if (m_pSource != nullptr) {
            m_pLibrary->ReleaseDS(m_pSource);
        }
    }
    HeldSource(const HeldSource&) = delete;
    HeldSource& operator=(const HeldSource&) = delete;
    Source* operator->() const { return m_pSource; }
    explicit operator bool() const { return m_pSource != nullptr; }

private:
    KrdLibrary* m_pLibrary;
    Source* m_pSource;
};

// The children of a node of the bookcase, in their order.
std::vector<std::unique_ptr<KrdDO>> Children(KrdHierarchicalDS& io_Bookcase, KrdDO& io_Parent) {
    std::vector<std::unique_ptr<KrdDO>> children;
    for (std::uint32_t n = 1;; ++n) {
        std::unique_ptr<KrdDO> pChild = io_Bookcase.GetChild(io_Parent, n);
        if (!pChild) {
            return children;
        }
        children.push_back(std::move(pChild));
    }
}

// The 1-based place among the children at which in_Object keeps them sorted: after the last
// child after which it sorts, else first.
std::uint32_t SortedPlace(const KrdDO& in_Object,
                          const std::vector<std::unique_ptr<KrdDO>>& in_Children) {
    for (std::size_t i = in_Children.size(); i > 0; --i) {
        if (in_Object.Compare(*in_Children[i - 1], true) == kDOAfter) {
            return static_cast<std::uint32_t>(i + 1);
        }
    }
    return 1;
}

// The index of the first child that is the same as in_Object; -1 when none is.
long FindSame(const KrdDO& in_Object, const std::vector<std::unique_ptr<KrdDO>>& in_Children) {
    for (std::size_t i = 0; i < in_Children.size(); ++i) {
        if (in_Object.IsSame(*in_Children[i])) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

}  // namespace

KreShelfEngine::KreShelfEngine(KrnControlTower* in_pControlTower)
    : m_pControlTower(in_pControlTower) {}

KreShelfEngine::KreShelfEngine() {
    if (KrGuiEngine* pEngine = GetGuiEngine()) {
        m_pControlTower = pEngine->GetControlTower();
    }
}

KreShelfEngine::~KreShelfEngine() = default;

KrdLibrary* KreShelfEngine::GetLibrary() const {
    return m_pControlTower != nullptr ? dynamic_cast<KrdLibrary*>(m_pControlTower->GetDSFactory())
                                      : nullptr;
}

int KreShelfEngine::AddShelf(const KrdBookShelfDO& in_Shelf,
                             std::unique_ptr<KrdBookShelfDO>* io_pAdded) {
    if (io_pAdded != nullptr) {
        io_pAdded->reset();
    }
    HeldSource<KrdHierarchicalDS> bookcase(GetLibrary(), KrdDSType::kBookcase);
    std::unique_ptr<KrdDO> pRoot = bookcase ? bookcase->GetRoot() : nullptr;
    if (!pRoot) {
        return kShelfNotAdded;
    }
    const std::vector<std::unique_ptr<KrdDO>> shelves = Children(*bookcase.operator->(), *pRoot);
    if (FindSame(in_Shelf, shelves) >= 0) {
        return kShelfExists;
    }
    std::unique_ptr<KrdDO> pShelf = in_Shelf.Clone();
    pShelf->SetSortMode(kShelfSortMode);
    const std::uint32_t lPlace = SortedPlace(*pShelf, shelves);
    if (!bookcase->InsertChild(*pRoot, *pShelf, lPlace)) {
        return kShelfNotAdded;
    }
    if (io_pAdded != nullptr) {
        std::unique_ptr<KrdDO> pAdded = bookcase->GetChild(*pRoot, lPlace);
        if (auto* pAddedShelf = dynamic_cast<KrdBookShelfDO*>(pAdded.get())) {
            pAdded.release();
            io_pAdded->reset(pAddedShelf);
        }
    }
    return kShelfAdded;
}

bool KreShelfEngine::PlaceBook(KrdBookDO& io_Book, std::unique_ptr<KrdBookShelfDO>* io_pNewShelf) {
    if (io_pNewShelf != nullptr) {
        io_pNewShelf->reset();
    }
    const KrdBookShelfDO* pShelf = io_Book.GetBookShelf();
    if (pShelf == nullptr) {
        return false;
    }
    std::unique_ptr<KrdBookShelfDO> pAdded;
    const int lShelfCode = AddShelf(*pShelf, &pAdded);
    if (lShelfCode == kShelfNotAdded) {
        return false;
    }
    HeldSource<KrdHierarchicalDS> bookcase(GetLibrary(), KrdDSType::kBookcase);
    std::unique_ptr<KrdDO> pRoot = bookcase ? bookcase->GetRoot() : nullptr;
    if (!pRoot) {
        return false;
    }
    const std::vector<std::unique_ptr<KrdDO>> shelves = Children(*bookcase.operator->(), *pRoot);
    const long lShelf = FindSame(*pShelf, shelves);
    if (lShelf < 0) {
        return false;
    }
    KrdDO& shelf = *shelves[static_cast<std::size_t>(lShelf)];
    const std::vector<std::unique_ptr<KrdDO>> books = Children(*bookcase.operator->(), shelf);
    if (FindSame(io_Book, books) < 0) {
        // The bookcase gives the entry an identifier of its own: the library's record keeps
        // none of it.
        std::unique_ptr<KrdDO> pEntry = io_Book.Clone();
        if (!bookcase->InsertChild(shelf, *pEntry, SortedPlace(*pEntry, books)) ||
            !MarkBookSeen(io_Book)) {
            return false;
        }
    }
    if (io_pNewShelf != nullptr) {
        *io_pNewShelf = std::move(pAdded);
    }
    return true;
}

bool KreShelfEngine::IsOnAnyShelf(const KrdBookDO& in_Book) {
    HeldSource<KrdHierarchicalDS> bookcase(GetLibrary(), KrdDSType::kBookcase);
    std::unique_ptr<KrdDO> pRoot = bookcase ? bookcase->GetRoot() : nullptr;
    if (!pRoot) {
        return false;
    }
    for (const std::unique_ptr<KrdDO>& pShelf : Children(*bookcase.operator->(), *pRoot)) {
        if (FindSame(in_Book, Children(*bookcase.operator->(), *pShelf)) >= 0) {
            return true;
        }
    }
    return false;
}

bool KreShelfEngine::MarkBookSeen(KrdBookDO& io_Book) {
    if (!io_Book.IsNew()) {
        return true;
    }
    HeldSource<KrdDS> books(GetLibrary(), KrdDSType::kBookList);
    if (!books) {
        return false;
    }
    io_Book.ClearBookFlag();
    return books->UpdateDO(io_Book);
}
