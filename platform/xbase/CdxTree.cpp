#include "platform/xbase/CdxTree.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <cstring>
#include <thread>
#include <unordered_set>

#include "platform/xbase/EngineStatus.h"

namespace plat::xbase {

namespace {

constexpr std::uint16_t kRootLeaf = CdxNode::kRoot | CdxNode::kLeaf;

CdxNode Slice(const CdxNode& in_Node, std::size_t in_lFrom, std::size_t in_lTo) {
    CdxNode piece;
    piece.m_wAttributes = in_Node.m_wAttributes & CdxNode::kLeaf;
    piece.m_Entries.assign(in_Node.m_Entries.begin() + in_lFrom,
                           in_Node.m_Entries.begin() + in_lTo);
    if (!in_Node.IsLeaf()) {
        piece.m_Children.assign(in_Node.m_Children.begin() + in_lFrom,
                                in_Node.m_Children.begin() + in_lTo);
    }
    return piece;
}

// The invariants of a node the writer stores (CdxTree.h): entries ascending by (key, record
// number), one child per entry in an interior node, and no empty page but the root.
[[maybe_unused]] bool IsSoundNode(const CdxNode& in_Node) {
    for (std::size_t i = 1; i < in_Node.m_Entries.size(); ++i) {
        if (in_Node.m_Entries[i] < in_Node.m_Entries[i - 1]) {
            return false;
        }
    }
    return (in_Node.IsLeaf() || in_Node.m_Children.size() == in_Node.m_Entries.size()) &&
           (in_Node.IsRoot() || !in_Node.m_Entries.empty());
}

// The order of keys CompareEntries gives (bytes unsigned, a key before the longer ones it
// begins), compared here in line: a search compares a few dozen keys, and the call into the
// string's comparison cost more than the comparing itself. Equal runs of eight bytes are
// passed over whole; the first differing byte decides.
inline int CompareKeys(std::string_view in_A, std::string_view in_B) {
    const auto* pA = reinterpret_cast<const unsigned char*>(in_A.data());
    const auto* pB = reinterpret_cast<const unsigned char*>(in_B.data());
    std::size_t lCommon = std::min(in_A.size(), in_B.size());
    std::size_t i = 0;
    while (i + 8 <= lCommon && std::memcmp(pA + i, pB + i, 8) == 0) {
        i += 8;
    }
    for (; i < lCommon; ++i) {
        if (pA[i] != pB[i]) {
            return pA[i] < pB[i] ? -1 : 1;
        }
    }
    return in_A.size() < in_B.size() ? -1 : (in_A.size() > in_B.size() ? 1 : 0);
}

// Entry in_lIndex of a node against an entry, as CompareEntries orders them.
int CompareInLine(const CdxPackedNode& in_Node, std::size_t in_lIndex, const CdxEntry& in_B) {
    if (int c = CompareKeys(in_Node.Key(in_lIndex), in_B.m_Key); c != 0) {
        return c;
    }
    std::uint32_t lRecord = in_Node.Record(in_lIndex);
    return lRecord < in_B.m_lRecord ? -1 : (lRecord > in_B.m_lRecord ? 1 : 0);
}

Status Corrupt(const std::string& in_Where, const std::string& in_Why) {
    return CorruptFile("corrupt index " + in_Where + ": " + in_Why);
}

}  // namespace

CdxNode& CdxTree::Step::Edit() {
    if (!m_pEdited) {
        m_pEdited = std::make_shared<CdxNode>(m_pNode->Unpack());
        m_pNode = nullptr;  // the edited copy is the node from now on
    }
    return *m_pEdited;
}

namespace {

// The page's name goes into a failure's text only: it is made when the reading fails.
const std::string kUnnamed;

bool IsLeafPage(const CdxPage& in_Page) {
    return (LoadLe16(in_Page.data()) & CdxNode::kLeaf) != 0;
}

}  // namespace

Result<CdxTree::NodePtr> CdxTree::DecodePage(const CdxPage& in_Page, std::uint32_t in_lPage) const {
    Result<NodePtr> pNode = CdxPackedNode::DecodeShared(in_Page, m_lKeyLength, kUnnamed);
    if (!pNode) {
        return CdxPackedNode::DecodeShared(in_Page, m_lKeyLength, m_File.Where(in_lPage));
    }
    return pNode;
}

Result<CdxTree::NodePtr> CdxTree::ReadNode(std::uint32_t in_lPage) const {
    CdxPage page{};
    if (Status read = m_File.ReadPage(in_lPage, page); !read) {
        return read;
    }
    return DecodePage(page, in_lPage);
}

void CdxTree::CacheRead(std::uint32_t in_lPage, const NodePtr& in_pNode) const {
    if (m_pCache == nullptr) {
        return;
    }
    if (in_pNode->IsLeaf()) {
        m_pCache->Offer(in_lPage, in_pNode);
    } else {
        m_pCache->Put(in_lPage, in_pNode);
    }
}

Result<CdxTree::NodePtr> CdxTree::NodeAt(std::uint32_t in_lPage) const {
    if (m_pCache != nullptr) {
        if (NodePtr pCached = m_pCache->Find(in_lPage)) {
            return pCached;
        }
    }
    Result<NodePtr> pNode = ReadNode(in_lPage);
    if (pNode) {
        CacheRead(in_lPage, *pNode);
    }
    return pNode;
}

Result<CdxTree::NodePtr> CdxTree::ReachNode(const Step* in_pParent, std::uint32_t in_lPage,
                                            CdxPage* io_pLeaf) const {
    if (m_pCache != nullptr) {
        NodePtr pCached =
            in_pParent == nullptr
                ? m_pCache->Find(in_lPage)
                : m_pCache->FindChild(in_pParent->Node(), in_pParent->m_lIndex, in_lPage);
        if (pCached != nullptr) {
            return pCached;
        }
    }
    if (io_pLeaf == nullptr) {
        return NodeAt(in_lPage);
    }
    if (Status read = m_File.ReadPage(in_lPage, *io_pLeaf); !read) {
        return read;
    }
    if (IsLeafPage(*io_pLeaf)) {
        return NodePtr();
    }
    Result<NodePtr> pNode = DecodePage(*io_pLeaf, in_lPage);
    if (pNode) {
        CacheRead(in_lPage, *pNode);
    }
    return pNode;
}

Result<CdxTree::Step> CdxTree::SearchEncodedLeaf(const Path& in_Path, std::uint32_t in_lPage,
                                                 const CdxPage& in_Page, const CdxEntry& in_Target,
                                                 bool in_bAfter,
                                                 const LeafAnswer& in_Answer) const {
    CdxLeafSearch search;
    search.m_pTarget = &in_Target;
    search.m_bAfter = in_bAfter;
    search.m_bBefore = in_Answer.m_bBefore;
    if (!in_Path.empty()) {
        // The range the parent's entries give the leaf's keys (CheckUnder).
        const Step& parent = in_Path.back();
        search.m_High = parent.Node().Key(parent.m_lIndex);
        if (parent.m_lIndex > 0) {
            search.m_Low = parent.Node().Key(parent.m_lIndex - 1);
        }
    }
    auto step = [&](const CdxLeafFound& in_Found) -> Result<Step> {
        if (in_Path.empty() && (LoadLe16(in_Page.data()) & CdxNode::kRoot) == 0) {
            return NotMarkedRoot(in_lPage);
        }
        if (in_Found.m_bOutside) {
            return OutsideParent(in_lPage);
        }
        Step leaf;
        leaf.m_lPage = in_lPage;
        leaf.m_lIndex = in_Found.m_lIndex;
        leaf.m_lEncodedSize = in_Found.m_lSize;
        return leaf;
    };
    // A leaf checked whole under this counter is searched without the checks again.
    const bool bChecked = m_pCache != nullptr && m_pCache->IsCheckedLeaf(in_lPage);
    if (bChecked && !in_Answer.m_bBefore) {
        if (std::optional<CdxLeafFound> found = CdxPackedNode::SearchCheckedLeaf(
                in_Page, m_lKeyLength, search, *in_Answer.m_pEntry)) {
            return step(*found);
        }
    }
    Result<CdxLeafFound> found =
        CdxPackedNode::SearchLeaf(in_Page, m_lKeyLength, search, *in_Answer.m_pEntry, kUnnamed);
    if (!found) {
        found = CdxPackedNode::SearchLeaf(in_Page, m_lKeyLength, search, *in_Answer.m_pEntry,
                                          m_File.Where(in_lPage));
        if (!found) {
            return found.GetStatus();
        }
    }
    Result<Step> leaf = step(*found);
    if (leaf && m_pCache != nullptr && !bChecked) {
        m_pCache->SetCheckedLeaf(in_lPage);
    }
    return leaf;
}

Result<bool> CdxTree::DecodePlaceLeaf(Place& io_Place) const {
    Step& leaf = io_Place.m_Path.back();
    Result<NodePtr> pNode = NodeAt(leaf.m_lPage);
    if (!pNode) {
        return pNode.GetStatus();
    }
    const CdxPackedNode& node = **pNode;
    if (!node.IsLeaf() || node.Size() != leaf.m_lEncodedSize || leaf.m_lIndex >= node.Size() ||
        !node.Holds(leaf.m_lIndex, io_Place.m_Entry)) {
        return false;
    }
    leaf.m_pNode = std::move(*pNode);
    return true;
}

Status CdxTree::WriteNode(std::uint32_t in_lPage, const CdxNode& in_Node) {
    assert(IsSoundNode(in_Node));
    CdxPage page{};
    if (!EncodeNode(in_Node, m_lKeyLength, page)) {
        return Status::Failure(ErrorCode::TooLong,
                               "index " + m_File.Where(in_lPage) + ": node does not fit its page");
    }
    ForgetPage(in_lPage);
    if (Status written = m_File.WritePage(in_lPage, page); !written) {
        return written;
    }
    CacheWritten(in_lPage, in_Node);
    return {};
}

void CdxTree::CacheWritten(std::uint32_t in_lPage, const CdxNode& in_Node) const {
    if (m_pCache != nullptr) {
        m_pCache->Put(in_lPage, CdxPackedNode::Share(CdxPackedNode::Pack(in_Node, m_lKeyLength)));
    }
}

void CdxTree::ForgetPage(std::uint32_t in_lPage) {
    if (m_pCache != nullptr) {
        m_pCache->Forget(in_lPage);
        m_pCache->ForgetCounts();
    }
}

bool CdxTree::Fits(const CdxNode& in_Node) const {
    CdxPage scratch{};
    return EncodeNode(in_Node, m_lKeyLength, scratch);
}

Result<std::uint32_t> CdxTree::Root() const {
    if (m_pCache == nullptr) {
        Result<CdxHeader> header = m_File.ReadHeader(m_lHeader);
        if (!header) {
            return header.GetStatus();
        }
        m_lCounter = header->m_lCounter;
        m_bCounterFresh = false;
        m_bCounterRead = true;
        return header->m_lRoot;
    }
    // The counter first: pages read after it are at least as new as it says.
    if (Status taken = TakeCounter(); !taken) {
        return taken;
    }
    if (std::optional<std::uint32_t> root = m_pCache->Root()) {
        return *root;
    }
    Result<CdxHeader> header = m_File.ReadHeader(m_lHeader);
    if (!header) {
        return header.GetStatus();
    }
    m_pCache->SetRoot(header->m_lRoot);
    return header->m_lRoot;
}

Status CdxTree::TakeCounter() const {
    if (!m_bCounterFresh && !m_File.ReadCounterMapped(m_lHeader, m_lCounter)) {
        Result<std::uint32_t> lCounter = m_File.ReadCounter(m_lHeader);
        if (!lCounter) {
            return lCounter.GetStatus();
        }
        m_lCounter = *lCounter;
    }
    BelongToCounter();
    return {};
}

void CdxTree::BelongToCounter() const {
    m_bCounterFresh = false;
    m_bCounterRead = true;
    if (m_pCache != nullptr) {
        // Other programs that change a tag raise the file header's counter only (under the
        // index lock): the cache is the tag's while that counter stands still too.
        std::uint32_t lFileCounter = 0;
        if (!m_File.ReadCounterMapped(0, lFileCounter)) {
            Result<std::uint32_t> lRead = m_File.ReadCounter(0);
            if (!lRead) {
                m_pCache->Clear();  // nothing read vouches for it; the reads that follow fail
            }
            lFileCounter = lRead ? *lRead : 0;
        }
        m_pCache->Validate(m_lCounter, lFileCounter);
    }
}

Status CdxTree::SetRoot(std::uint32_t in_lRoot) {
    // The counter is raised when the change ends.
    if (Status written = m_File.WriteRoot(m_lHeader, in_lRoot); !written) {
        return written;
    }
    if (m_pCache != nullptr) {
        m_pCache->SetRoot(in_lRoot);
    }
    return {};
}

Status CdxTree::RaiseCounter() {
    if (Status written = m_File.WriteCounter(m_lHeader, m_lCounter + 1); !written) {
        return written;
    }
    ++m_lCounter;
    if (m_pCache != nullptr) {
        m_pCache->Restamp(m_lCounter);
    }
    return {};
}

template <typename Change>
auto CdxTree::Changing(Change in_Change) -> decltype(in_Change()) {
    m_bCounterRead = false;
    // The mark goes up before the first page is written: readers that see it wait.
    if (Status marked = m_File.WriteChangeMark(m_lHeader, true); !marked) {
        return marked;
    }
    m_bChanging = true;
    auto result = in_Change();
    m_bChanging = false;
    Status raised = result ? RaiseCounter() : Status();
    // The mark comes down after the counter is raised, so that a reader that finds it down
    // and the counter as it was at its start read no page of this change.
    Status unmarked;
    auto clearMark = [&] { unmarked = m_File.WriteChangeMark(m_lHeader, false); };
    if (result && raised) {
        clearMark();
        if (!unmarked) {
            return unmarked;
        }
        return result;
    }
    // Pages may be written half-way: nothing cached is trusted any more, here or in other
    // handles (whose counter is raised if it can be). The first failure is the one reported.
    if (m_pCache != nullptr) {
        m_pCache->Clear();
    }
    if (!result) {
        if (m_bCounterRead) {
            RaiseCounter().IgnoreError();  // best effort, as below
        }
        clearMark();
        return result;
    }
    RaiseCounter().IgnoreError();  // best effort: the first failure is the one reported
    clearMark();
    return raised;
}

Result<CdxTree::Stamp> CdxTree::ReadStamp(bool in_bMarkFirst) const {
    Stamp stamp;
    // The fences keep the compiler and the processor from moving the page reads of the
    // call across the stamp's reads.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (Status read = m_File.ReadCounterAndMark(m_lHeader, in_bMarkFirst, stamp.m_lCounter,
                                                stamp.m_bChanging);
        !read) {
        return read;
    }
    std::atomic_thread_fence(std::memory_order_seq_cst);
    // A mark this handle already gave up on counts as none.
    if (stamp.m_bChanging && m_pCache != nullptr && m_pCache->IsAbandonedChange(stamp.m_lCounter)) {
        stamp.m_bChanging = false;
    }
    return stamp;
}

template <typename Read>
auto CdxTree::Reading(Read in_Read) const -> decltype(in_Read()) {
    if (m_bChanging) {
        return in_Read();
    }
    using Clock = std::chrono::steady_clock;
    // A change mark that stays on one counter this long is given up on even while a writer
    // is open (one that died left it, and another handle of the file is open for writing).
    constexpr auto kGiveUp = std::chrono::seconds(10);
    // The clock is read only once a mark is seen: a read that meets none (nearly every one)
    // costs no look at it.
    Clock::time_point markSince{};
    bool bMarkSeen = false;  // on lMarkedCounter, since markSince
    std::uint32_t lMarkedCounter = 0;
    while (true) {
        Result<Stamp> before = ReadStamp(false);
        if (!before) {
            return before.GetStatus();
        }
        // The read's first look at the counter (Root) is this one.
        m_lCounter = before->m_lCounter;
        m_bCounterFresh = true;
        auto result = in_Read();
        m_bCounterFresh = false;
        Result<Stamp> after = ReadStamp(true);
        if (!after) {
            return after.GetStatus();
        }
        if (!before->m_bChanging && !after->m_bChanging &&
            before->m_lCounter == after->m_lCounter) {
            return result;
        }
        if (!after->m_bChanging) {
            bMarkSeen = false;  // the change ended: read again at once
            continue;
        }
        Clock::time_point now = Clock::now();
        if (!bMarkSeen || lMarkedCounter != after->m_lCounter) {
            bMarkSeen = true;
            lMarkedCounter = after->m_lCounter;
            markSince = now;
        }
        // A mark no writer can clear any more is left alone from now on.
        Result<bool> bWriterOpen = m_File.IsWriterOpenElsewhere();
        if (!bWriterOpen || !*bWriterOpen || now - markSince >= kGiveUp) {
            if (m_pCache != nullptr) {
                m_pCache->SetAbandonedChange(after->m_lCounter);
            }
            return result;
        }
        // Another handle is in its change: let it run. Changes are short (an insertion
        // writes a few pages), so the first two milliseconds only yield, to read again as
        // soon as it ends; a longer one (a rebuild) is polled less often.
        if (now - markSince < std::chrono::milliseconds(2)) {
            std::this_thread::yield();
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }
}

Status CdxTree::InitEmpty() {
    return Changing([&]() -> Status {
        if (Result<std::uint32_t> lRoot = Root(); !lRoot) {  // reads the counter to raise
            return lRoot.GetStatus();
        }
        return MakeEmptyRoot();
    });
}

Status CdxTree::MakeEmptyRoot() {
    Result<std::uint32_t> lPage = m_File.AllocatePage();
    if (!lPage) {
        return lPage.GetStatus();
    }
    CdxNode root;
    root.m_wAttributes = kRootLeaf;
    if (Status written = WriteNode(*lPage, root); !written) {
        return written;
    }
    return SetRoot(*lPage);
}

Status CdxTree::NotMarkedRoot(std::uint32_t in_lPage) const {
    // A page of zeros, as the last free page on the free list reads, is no empty tree.
    return Corrupt(m_File.Where(in_lPage), "the root is not marked as one");
}

Status CdxTree::CheckDepth(std::size_t in_lDepth, std::uint32_t in_lPage) const {
    if (in_lDepth >= kMaxDepth) {
        return Corrupt(m_File.Where(in_lPage), "tree deeper than " + std::to_string(kMaxDepth) +
                                                   " levels (a loop between pages?)");
    }
    return {};
}

Status CdxTree::OutsideParent(std::uint32_t in_lPage) const {
    return Corrupt(m_File.Where(in_lPage), "keys outside the range its parent gives it");
}

Status CdxTree::CheckUnder(const Path& in_Path, const Step& in_Child) const {
    if (in_Path.empty() && !in_Child.Node().IsRoot()) {
        return NotMarkedRoot(in_Child.m_lPage);
    }
    if (in_Path.empty() || in_Child.Node().Empty()) {
        return {};
    }
    // The parent's entry for a child covers the child's last key, and the entry before it
    // lies at or below the child's first: keys compared alone, as writers differ on record
    // numbers of equal keys.
    const Step& parent = in_Path.back();
    const CdxPackedNode& covers = parent.Node();
    const CdxPackedNode& entries = in_Child.Node();
    if (CompareKeys(entries.Key(entries.Size() - 1), covers.Key(parent.m_lIndex)) > 0 ||
        (parent.m_lIndex > 0 && CompareKeys(entries.Key(0), covers.Key(parent.m_lIndex - 1)) < 0)) {
        return OutsideParent(in_Child.m_lPage);
    }
    return {};
}

Status CdxTree::DescendFrom(Path& io_Path, std::uint32_t in_lPage, bool in_bLast,
                            bool in_bPassing) const {
    std::uint32_t lPage = in_lPage;
    while (true) {
        if (Status deep = CheckDepth(io_Path.size(), lPage); !deep) {
            return deep;
        }
        Step step;
        step.m_lPage = lPage;
        Result<NodePtr> pNode = NodeAt(lPage);
        if (!pNode) {
            return pNode.GetStatus();
        }
        step.m_pNode = *pNode;
        if (Status under = CheckUnder(io_Path, step); !under) {
            return under;
        }
        std::size_t lSize = step.Node().Size();
        if (lSize == 0 && (!io_Path.empty() || !step.Node().IsLeaf())) {
            if (io_Path.empty()) {
                return {};  // an empty interior root: an empty tree
            }
            return Corrupt(m_File.Where(lPage), "empty node below the root");
        }
        step.m_lIndex = (in_bLast && lSize > 0) ? lSize - 1 : 0;
        bool bLeaf = step.Node().IsLeaf();
        if (bLeaf && in_bPassing) {
            // The walk goes on to the leaf's neighbour once it has passed this leaf's entries:
            // its page is on its way meanwhile.
            std::uint32_t lNext = in_bLast ? step.Node().Left() : step.Node().Right();
            if (lNext != kNoPage) {
                m_File.PrefetchPage(lNext);
            }
        }
        std::uint32_t lChild = bLeaf ? kNoPage : step.Node().Child(step.m_lIndex);
        io_Path.push_back(std::move(step));
        if (bLeaf) {
            return {};
        }
        lPage = lChild;
    }
}

Result<CdxTree::Path> CdxTree::DescendEdge(bool in_bLast) const {
    Result<std::uint32_t> lRoot = Root();
    if (!lRoot) {
        return lRoot.GetStatus();
    }
    Path path;
    if (Status descended = DescendFrom(path, *lRoot, in_bLast, false); !descended) {
        return descended;
    }
    return path;
}

Result<CdxTree::Path> CdxTree::Descend(const CdxEntry& in_Target, bool in_bAfter) const {
    Path path;
    if (Status descended = DescendInto(path, in_Target, in_bAfter); !descended) {
        return descended;
    }
    return path;
}

Status CdxTree::DescendInto(Path& io_Path, const CdxEntry& in_Target, bool in_bAfter,
                            const LeafAnswer* in_pAnswer) const {
    // The depth the last search through this path found its leaf at: the leaves of a tree lie
    // at one depth, so a child taken at the level above is most likely a leaf (below).
    const std::size_t lLeafDepth = !io_Path.empty() && io_Path.back().IsLeaf() ? io_Path.size() : 0;
    io_Path.clear();
    Result<std::uint32_t> lRoot = Root();
    if (!lRoot) {
        return lRoot.GetStatus();
    }
    Path& path = io_Path;
    std::uint32_t lPage = *lRoot;
    // Entries ascend in every node, so the first one that reaches the target is found by
    // bisection (on a corrupt node it is still some index in range).
    auto fallsShort = [&](const CdxPackedNode& in_Node, std::size_t in_lIndex) {
        int c = CompareInLine(in_Node, in_lIndex, in_Target);
        return in_bAfter ? c <= 0 : c < 0;
    };
    CdxPage leafPage;  // a leaf read to be searched encoded
    while (true) {
        if (Status deep = CheckDepth(path.size(), lPage); !deep) {
            return deep;
        }
        Step step;
        step.m_lPage = lPage;
        Result<NodePtr> pNode = ReachNode(path.empty() ? nullptr : &path.back(), lPage,
                                          in_pAnswer != nullptr ? &leafPage : nullptr);
        if (!pNode) {
            return pNode.GetStatus();
        }
        if (*pNode == nullptr) {
            Result<Step> leaf =
                SearchEncodedLeaf(path, lPage, leafPage, in_Target, in_bAfter, *in_pAnswer);
            if (!leaf) {
                return leaf.GetStatus();
            }
            path.push_back(std::move(*leaf));
            return {};
        }
        step.m_pNode = std::move(*pNode);
        if (Status under = CheckUnder(path, step); !under) {
            return under;
        }
        const CdxPackedNode& entries = step.Node();
        std::size_t lIndex = 0;
        for (std::size_t lCount = entries.Size(); lCount > 0;) {
            std::size_t lHalf = lCount / 2;
            if (fallsShort(entries, lIndex + lHalf)) {
                lIndex += lHalf + 1;
                lCount -= lHalf + 1;
            } else {
                lCount = lHalf;
            }
        }
        if (entries.IsLeaf()) {
            step.m_lIndex = lIndex;
            path.push_back(std::move(step));
            return {};
        }
        if (entries.Empty()) {
            if (path.empty()) {
                return {};
            }
            return Corrupt(m_File.Where(lPage), "empty node below the root");
        }
        step.m_lIndex = std::min(lIndex, entries.Size() - 1);
        lPage = entries.Child(step.m_lIndex);
        if (in_pAnswer != nullptr && path.size() + 2 == lLeafDepth) {
            // Most likely a leaf, which the cache does not hold (searches do not place their
            // leaves): its page is read from the mapping next. It starts loading now, while
            // the cache is asked for it, which takes loads of its own from memory.
            m_File.PrefetchPage(lPage);
        }
        path.push_back(std::move(step));
    }
}

Result<bool> CdxTree::Settle(Path& io_Path) const {
    while (!io_Path.empty()) {
        const Step& leaf = io_Path.back();
        if (leaf.IsLeaf() && leaf.m_lIndex < leaf.Size()) {
            return true;
        }
        // Climb to the nearest level with a further child and go down its left edge.
        std::size_t lLevel = io_Path.size() - 1;
        while (true) {
            if (lLevel == 0) {
                return false;
            }
            --lLevel;
            Step& up = io_Path[lLevel];
            if (up.m_lIndex + 1 < up.Node().Size()) {
                ++up.m_lIndex;
                std::uint32_t lChild = up.Node().Child(up.m_lIndex);
                io_Path.resize(lLevel + 1);
                if (Status descended = DescendFrom(io_Path, lChild, false, true); !descended) {
                    return descended;
                }
                break;
            }
        }
    }
    return false;
}

Result<bool> CdxTree::StepBack(Path& io_Path) const {
    if (io_Path.empty() || !io_Path.back().IsLeaf()) {
        return false;
    }
    if (io_Path.back().m_lIndex > 0) {
        --io_Path.back().m_lIndex;
        return true;
    }
    std::size_t lLevel = io_Path.size() - 1;
    while (lLevel > 0) {
        --lLevel;
        Step& up = io_Path[lLevel];
        if (up.m_lIndex > 0) {
            --up.m_lIndex;
            std::uint32_t lChild = up.Node().Child(up.m_lIndex);
            io_Path.resize(lLevel + 1);
            if (Status descended = DescendFrom(io_Path, lChild, true, true); !descended) {
                return descended;
            }
            return true;
        }
    }
    return false;
}

const CdxTree::Step* CdxTree::Current(const Path& in_Path) {
    if (in_Path.empty()) {
        return nullptr;
    }
    const Step& leaf = in_Path.back();
    if (!leaf.IsLeaf() || leaf.m_lIndex >= leaf.Size()) {
        return nullptr;
    }
    return &leaf;
}

Result<std::optional<CdxEntry>> CdxTree::Copy(const Result<const CdxEntry*>& in_Found) {
    if (!in_Found) {
        return in_Found.GetStatus();
    }
    return *in_Found != nullptr ? std::optional<CdxEntry>(**in_Found) : std::nullopt;
}

const CdxEntry* CdxTree::Keep(Path& io_Path, bool in_bOnEntry, Place& io_Place) const {
    const Step* pLeaf = in_bOnEntry ? Current(io_Path) : nullptr;
    if (pLeaf == nullptr) {
        io_Place.Reset();
        return nullptr;
    }
    // The key is copied into the place's own storage: no allocation once it has held a key.
    // (A leaf searched encoded copied it there already.)
    if (!pLeaf->IsEncodedLeaf()) {
        pLeaf->Node().CopyEntry(pLeaf->m_lIndex, io_Place.m_Entry);
    }
    io_Place.m_bEntryStale = false;
    if (&io_Path != &io_Place.m_Path) {
        io_Place.m_Path = std::move(io_Path);
    }
    io_Place.m_lCounter = m_lCounter;
    io_Place.m_bSet = true;
    return &io_Place.m_Entry;
}

Result<const CdxEntry*> CdxTree::KeepFound(Result<Path> io_Path,
                                           Result<bool> (CdxTree::*in_pMove)(Path&) const,
                                           Place& io_Place) const {
    if (!io_Path) {
        return io_Path.GetStatus();
    }
    Result<bool> bOn = (this->*in_pMove)(*io_Path);
    if (!bOn) {
        return bOn.GetStatus();
    }
    return Keep(*io_Path, *bOn, io_Place);
}

Result<const CdxEntry*> CdxTree::First(Place& io_Place) const {
    return Reading([&] { return KeepFound(DescendEdge(false), &CdxTree::Settle, io_Place); });
}

Result<const CdxEntry*> CdxTree::Last(Place& io_Place) const {
    return Reading([&]() -> Result<const CdxEntry*> {
        Result<Path> path = DescendEdge(true);
        if (!path) {
            return path.GetStatus();
        }
        return Keep(*path, true, io_Place);
    });
}

Result<const CdxEntry*> CdxTree::SearchInto(const CdxEntry& in_Target, bool in_bAfter,
                                            Result<bool> (CdxTree::*in_pMove)(Path&) const,
                                            Place& io_Place, const FoundHint* in_pHint) const {
    // The place's way down is searched in its own storage, kept from search to search (the
    // target does not live in the place's nodes: callers hold their own copy or node).
    io_Place.m_bSet = false;
    // Its leaf is searched in encoded form unless the cache holds it: the entry found (or the
    // one before it, for StepBack) goes straight to the place.
    const LeafAnswer answer{&io_Place.m_Entry, in_pMove == &CdxTree::StepBack};
    Status descended = DescendInto(io_Place.m_Path, in_Target, in_bAfter, &answer);
    if (!descended) {
        io_Place.Reset();
        return descended;
    }
    Result<bool> bOn = (this->*in_pMove)(io_Place.m_Path);
    if (!bOn) {
        io_Place.Reset();
        return bOn.GetStatus();
    }
    const CdxEntry* pFound = Keep(io_Place.m_Path, *bOn, io_Place);
    if (pFound != nullptr && in_pHint != nullptr) {
        (*in_pHint)(pFound->m_lRecord);
    }
    return pFound;
}

Result<const CdxEntry*> CdxTree::LowerBound(const CdxEntry& in_Target, bool in_bAfter,
                                            Place& io_Place, const FoundHint* in_pHint) const {
    return Reading(
        [&] { return SearchInto(in_Target, in_bAfter, &CdxTree::Settle, io_Place, in_pHint); });
}

Result<const CdxEntry*> CdxTree::Before(const CdxEntry& in_Target, Place& io_Place) const {
    return Reading(
        [&] { return SearchInto(in_Target, false, &CdxTree::StepBack, io_Place, nullptr); });
}

Result<bool> CdxTree::Resume(const Place& in_Place) const {
    // Reads the counter and drops a cache it no longer vouches for.
    if (Result<std::uint32_t> lRoot = Root(); !lRoot) {
        return lRoot.GetStatus();
    }
    return in_Place.m_bSet && in_Place.m_lCounter == m_lCounter;
}

Result<const CdxEntry*> CdxTree::StepFrom(Place& io_Place, bool in_bForward) const {
    if (io_Place.m_Path.back().IsEncodedLeaf()) {
        // The step needs the leaf's neighbouring entries: the leaf is decoded now, once for
        // the walk that goes on from the entry a search found.
        Result<bool> bHolds = DecodePlaceLeaf(io_Place);
        if (!bHolds) {
            io_Place.Reset();
            return bHolds.GetStatus();
        }
        if (!*bHolds) {
            const CdxEntry from = io_Place.m_Entry;
            return in_bForward ? SearchInto(from, true, &CdxTree::Settle, io_Place, nullptr)
                               : SearchInto(from, false, &CdxTree::StepBack, io_Place, nullptr);
        }
    }
    Result<bool> bOn = true;
    if (in_bForward) {
        ++io_Place.m_Path.back().m_lIndex;
        bOn = Settle(io_Place.m_Path);
    } else {
        bOn = StepBack(io_Place.m_Path);
    }
    if (!bOn) {
        io_Place.Reset();
        return bOn.GetStatus();
    }
    return Keep(io_Place.m_Path, *bOn, io_Place);
}

Result<const CdxEntry*> CdxTree::Next(Place& io_Place) const {
    assert(io_Place.IsSet() && io_Place.m_lCounter == m_lCounter);
    // Within the leaf the step reads no page: it answers an entry of the tree the place was
    // found in, whose counter Resume found unchanged (a change begun since ends later).
    const Step& leaf = io_Place.m_Path.back();
    if (m_bChanging || (!leaf.IsEncodedLeaf() && leaf.m_lIndex + 1 < leaf.Node().Size())) {
        return StepFrom(io_Place, true);
    }
    return StepAcrossLeaves(io_Place, true);
}

Result<const CdxEntry*> CdxTree::Previous(Place& io_Place) const {
    assert(io_Place.IsSet() && io_Place.m_lCounter == m_lCounter);
    // Within the leaf the step reads no page: it answers an entry of the tree the place was
    // found in, whose counter Resume found unchanged (a change begun since ends later).
    const Step& leaf = io_Place.m_Path.back();
    if (m_bChanging || (!leaf.IsEncodedLeaf() && leaf.m_lIndex > 0)) {
        return StepFrom(io_Place, false);
    }
    return StepAcrossLeaves(io_Place, false);
}

bool CdxTree::StepInLeaf(Place& io_Place, bool in_bForward) const {
    if (!io_Place.m_bSet || m_bChanging || io_Place.m_Path.back().IsEncodedLeaf()) {
        return false;
    }
    Step& leaf = io_Place.m_Path.back();
    const CdxPackedNode& node = leaf.Node();
    std::size_t lFrom = leaf.m_lIndex;
    if (in_bForward ? lFrom + 1 >= node.Size() : lFrom == 0) {
        return false;
    }
    std::size_t lTo = in_bForward ? lFrom + 1 : lFrom - 1;
    // A decoded leaf's entries never descend (CdxPackedNode), but one may repeat its
    // neighbour: the full step reports that as damage.
    if (node.Record(lTo) == node.Record(lFrom) && node.Key(lTo) == node.Key(lFrom)) {
        return false;
    }
    // The counter first, as Root reads it: the leaf is the tree's as long as it is unchanged
    // (a change begun since raises it only when it ends). Only the mapping's copy is read
    // here; a counter the mapping cannot give (or one a read under way took) is left to the
    // full step, whose TakeCounter reads the file and answers a failure.
    if (m_bCounterFresh || !m_File.ReadCounterMapped(m_lHeader, m_lCounter)) {
        return false;
    }
    BelongToCounter();
    if (m_lCounter != io_Place.m_lCounter) {
        return false;
    }
    leaf.m_lIndex = lTo;
    io_Place.m_bEntryStale = true;
    return true;
}

std::uint32_t CdxTree::Upcoming(const Place& in_Place, bool in_bUp, std::size_t in_lSteps,
                                LeafHint& io_Hint) const {
    if (!in_Place.m_bSet || in_Place.m_Path.empty() || in_Place.m_Path.back().m_pNode == nullptr) {
        return 0;
    }
    const CdxPackedNode& leaf = in_Place.m_Path.back().Node();
    const std::size_t lIndex = in_Place.m_Path.back().m_lIndex;
    if (!leaf.IsLeaf() || lIndex >= leaf.Size()) {
        return 0;
    }
    // How far into the neighbouring leaf the steps go (from its first entry upwards, from its
    // last downwards).
    std::size_t lBeyond = 0;
    if (in_bUp) {
        if (lIndex + in_lSteps < leaf.Size()) {
            return leaf.Record(lIndex + in_lSteps);
        }
        lBeyond = lIndex + in_lSteps - leaf.Size();
    } else {
        if (in_lSteps <= lIndex) {
            return leaf.Record(lIndex - in_lSteps);
        }
        lBeyond = in_lSteps - lIndex - 1;
    }
    const std::uint32_t lNeighbour = in_bUp ? leaf.Right() : leaf.Left();
    if (lNeighbour == kNoPage) {
        return 0;
    }
    if (io_Hint.m_lPage != lNeighbour || io_Hint.m_lCounter != in_Place.m_lCounter) {
        io_Hint.m_lPage = kNoPage;
        if (Status read = m_File.ReadPage(lNeighbour, io_Hint.m_Page); !read) {
            return 0;
        }
        io_Hint.m_lPage = lNeighbour;
        io_Hint.m_lCounter = in_Place.m_lCounter;
    }
    return LeafRecordAt(io_Hint.m_Page, lBeyond, !in_bUp);
}

Result<const CdxEntry*> CdxTree::StepAcrossLeaves(Place& io_Place, bool in_bForward) const {
    // The step may read pages on the way to the neighbouring leaf (and the place's own leaf,
    // searched encoded): when a change overlapped it, the entry beside the place's one is
    // searched afresh (Reading).
    // The place's entry stays readable in its node (nodes never change) after the step; a
    // leaf searched encoded has only the place's copy of it.
    NodePtr pFromLeaf = io_Place.m_Path.back().m_pNode;
    std::size_t lFrom = io_Place.m_Path.back().m_lIndex;
    std::optional<CdxEntry> fromEncoded;
    if (pFromLeaf == nullptr) {
        fromEncoded = io_Place.m_Entry;
    }
    std::uint32_t lFoundUnder = io_Place.m_lCounter;
    Result<Stamp> before = ReadStamp(false);
    if (!before) {
        return before.GetStatus();
    }
    Result<const CdxEntry*> pStepped = StepFrom(io_Place, in_bForward);
    Result<Stamp> after = ReadStamp(true);
    if (!after) {
        return after.GetStatus();
    }
    if (!before->m_bChanging && !after->m_bChanging && before->m_lCounter == lFoundUnder &&
        after->m_lCounter == lFoundUnder) {
        return pStepped;
    }
    CdxEntry from = fromEncoded ? std::move(*fromEncoded) : pFromLeaf->Entry(lFrom);
    return in_bForward ? LowerBound(from, true, io_Place) : Before(from, io_Place);
}

Result<std::optional<CdxEntry>> CdxTree::First() const {
    Place place;
    return Copy(First(place));
}

Result<std::optional<CdxEntry>> CdxTree::Last() const {
    Place place;
    return Copy(Last(place));
}

Result<std::optional<CdxEntry>> CdxTree::LowerBound(const CdxEntry& in_Target,
                                                    bool in_bAfter) const {
    Place place;
    return Copy(LowerBound(in_Target, in_bAfter, place));
}

Result<std::optional<CdxEntry>> CdxTree::Before(const CdxEntry& in_Target) const {
    Place place;
    return Copy(Before(in_Target, place));
}

Status CdxTree::Insert(const CdxEntry& in_Entry) {
    assert(in_Entry.m_Key.size() == m_lKeyLength);
    return Changing([&]() -> Status {
        Result<Path> path = Descend(in_Entry, false);
        if (!path) {
            return path.GetStatus();
        }
        if (path->empty()) {  // an empty interior root: start again from a leaf
            if (Status made = MakeEmptyRoot(); !made) {
                return made;
            }
            path = Descend(in_Entry, false);
            if (!path) {
                return path.GetStatus();
            }
        }
        Step& leaf = path->back();
        std::vector<CdxEntry>& entries = leaf.Edit().m_Entries;
        entries.insert(entries.begin() + static_cast<long>(leaf.m_lIndex), in_Entry);
        return Store(*path);
    });
}

Result<bool> CdxTree::Remove(const CdxEntry& in_Entry) {
    return Changing([&]() -> Result<bool> {
        Result<Path> path = Descend(in_Entry, false);
        if (!path) {
            return path.GetStatus();
        }
        if (path->empty()) {
            return false;
        }
        Step& leaf = path->back();
        const CdxPackedNode& held = leaf.Node();
        if (leaf.m_lIndex >= held.Size() || !held.Holds(leaf.m_lIndex, in_Entry)) {
            return false;
        }
        std::vector<CdxEntry>& entries = leaf.Edit().m_Entries;
        entries.erase(entries.begin() + static_cast<long>(leaf.m_lIndex));
        if (Status stored = Store(*path); !stored) {
            return stored;
        }
        return true;
    });
}

Status CdxTree::RelinkNeighbour(std::uint32_t in_lPage, bool in_bSetLeft, std::uint32_t in_lValue) {
    if (in_lPage == kNoPage) {
        return {};
    }
    CdxPage page{};
    if (Status read = m_File.ReadPage(in_lPage, page); !read) {
        return read;
    }
    StoreLe32(&page[in_bSetLeft ? 4 : 8], in_lValue);
    ForgetPage(in_lPage);
    return m_File.WritePage(in_lPage, page);
}

Result<std::vector<CdxNode>> CdxTree::SplitToFit(const CdxNode& in_Node) const {
    if (Fits(in_Node)) {
        return std::vector<CdxNode>{in_Node};
    }
    std::size_t lCount = in_Node.m_Entries.size();
    if (lCount >= 2) {
        // The rightmost node of a level grows by appends: keep it full and start a new one.
        std::size_t lSplit = in_Node.m_lRight == kNoPage ? lCount - 1 : lCount / 2;
        CdxNode left = Slice(in_Node, 0, lSplit);
        CdxNode right = Slice(in_Node, lSplit, lCount);
        if (Fits(left) && Fits(right)) {
            return std::vector<CdxNode>{left, right};
        }
        left = Slice(in_Node, 0, lCount / 2);
        right = Slice(in_Node, lCount / 2, lCount);
        if (Fits(left) && Fits(right)) {
            return std::vector<CdxNode>{left, right};
        }
    }
    std::vector<CdxNode> pieces;
    std::size_t lStart = 0;
    while (lStart < lCount) {
        std::size_t lEnd = lStart + 1;
        if (!Fits(Slice(in_Node, lStart, lEnd))) {
            return Status::Failure(ErrorCode::TooLong,
                                   "index " + m_File.Path() + ": a single key does not fit a page");
        }
        while (lEnd < lCount && Fits(Slice(in_Node, lStart, lEnd + 1))) {
            ++lEnd;
        }
        pieces.push_back(Slice(in_Node, lStart, lEnd));
        lStart = lEnd;
    }
    return pieces;
}

Status CdxTree::Store(Path& io_Path) {
    // Nothing is written until the change holds every new page it needs: taking a page is
    // what fails on a full disk (the file grows), and a change stopped between its writes
    // would leave the tree damaged (a split page's right half that no parent names, a root
    // split without its new root). Pages taken before such a failure go back to the free list.
    struct Write {
        enum class Kind { kPage, kLeftLink, kRightLink, kFree, kRoot };
        Kind m_Kind;
        std::uint32_t m_lPage;
        std::uint32_t m_lValue = 0;   // a link's new neighbour
        CdxPage m_Bytes{};            // kPage: the page as encoded
        NodePtr m_pCached = nullptr;  // kPage: the node as the cache keeps it (null: no cache)
    };
    std::vector<Write> writes;
    std::vector<std::uint32_t> taken;
    auto writeNode = [&](std::uint32_t in_lPage, const CdxNode& in_Node) -> Status {
        assert(IsSoundNode(in_Node));
        Write write{Write::Kind::kPage, in_lPage};
        if (!EncodeNode(in_Node, m_lKeyLength, write.m_Bytes)) {
            return Status::Failure(ErrorCode::TooLong, "index " + m_File.Where(in_lPage) +
                                                           ": node does not fit its page");
        }
        if (m_pCache != nullptr) {
            write.m_pCached = CdxPackedNode::Share(CdxPackedNode::Pack(in_Node, m_lKeyLength));
        }
        writes.push_back(std::move(write));
        return {};
    };
    auto giveBack = [&](const Status& in_Failure) {
        // In the reverse order of taking, so a free list the pages came from is as it was.
        for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
            m_File.FreePage(*it).IgnoreError();  // the failure is the one reported
        }
        return in_Failure;
    };
    std::size_t lLevel = io_Path.size() - 1;
    while (true) {
        bool bRootLevel = lLevel == 0;
        CdxNode& node = io_Path[lLevel].Edit();
        std::uint32_t lPage = io_Path[lLevel].m_lPage;
        if (node.m_Entries.empty()) {
            if (bRootLevel) {
                CdxNode empty;
                empty.m_wAttributes = kRootLeaf;
                if (Status planned = writeNode(lPage, empty); !planned) {
                    return giveBack(planned);
                }
                break;
            }
            writes.push_back({Write::Kind::kRightLink, node.m_lLeft, node.m_lRight});
            writes.push_back({Write::Kind::kLeftLink, node.m_lRight, node.m_lLeft});
            writes.push_back({Write::Kind::kFree, lPage});
            Step& parent = io_Path[lLevel - 1];
            CdxNode& parentNode = parent.Edit();
            parentNode.m_Entries.erase(parentNode.m_Entries.begin() +
                                       static_cast<long>(parent.m_lIndex));
            parentNode.m_Children.erase(parentNode.m_Children.begin() +
                                        static_cast<long>(parent.m_lIndex));
            --lLevel;
            continue;
        }
        // A node that fits its page (as nearly every one does) is encoded once, and the edited
        // copy, packed, goes into the cache.
        Write write{Write::Kind::kPage, lPage};
        if (EncodeNode(node, m_lKeyLength, write.m_Bytes)) {
            assert(IsSoundNode(node));
            if (m_pCache != nullptr) {
                write.m_pCached = CdxPackedNode::Share(CdxPackedNode::Pack(node, m_lKeyLength));
            }
            writes.push_back(std::move(write));
            if (bRootLevel) {
                break;
            }
            Step& parent = io_Path[lLevel - 1];
            bool bCovered =
                parent.m_pEdited
                    ? parent.m_pEdited->m_Entries[parent.m_lIndex] == node.m_Entries.back()
                    : parent.Node().Holds(parent.m_lIndex, node.m_Entries.back());
            if (bCovered) {
                break;
            }
            // An interior entry carries the last entry under its child.
            parent.Edit().m_Entries[parent.m_lIndex] = node.m_Entries.back();
            --lLevel;
            continue;
        }
        Result<std::vector<CdxNode>> split = SplitToFit(node);
        if (!split) {
            return giveBack(split.GetStatus());
        }
        std::vector<CdxNode>& pieces = *split;
        std::vector<std::uint32_t> pages{lPage};
        for (std::size_t i = 1; i < pieces.size(); ++i) {
            Result<std::uint32_t> lNew = m_File.AllocatePage();
            if (!lNew) {
                return giveBack(lNew.GetStatus());
            }
            taken.push_back(*lNew);
            pages.push_back(*lNew);
        }
        std::uint32_t lOldRight = node.m_lRight;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            pieces[i].m_lLeft = i == 0 ? node.m_lLeft : pages[i - 1];
            pieces[i].m_lRight = i + 1 < pieces.size() ? pages[i + 1] : lOldRight;
            if (Status planned = writeNode(pages[i], pieces[i]); !planned) {
                return giveBack(planned);
            }
        }
        writes.push_back({Write::Kind::kLeftLink, lOldRight, pages.back()});
        std::vector<CdxEntry> coverings;
        for (const CdxNode& piece : pieces) {
            coverings.push_back(piece.m_Entries.back());
        }
        if (bRootLevel) {
            // The old root splits: a new interior root above the pieces, stored like any node.
            Result<std::uint32_t> lRootPage = m_File.AllocatePage();
            if (!lRootPage) {
                return giveBack(lRootPage.GetStatus());
            }
            taken.push_back(*lRootPage);
            Step root;
            root.m_lPage = *lRootPage;
            root.m_pEdited = std::make_shared<CdxNode>();
            root.m_pEdited->m_wAttributes = CdxNode::kRoot;
            root.m_pEdited->m_Entries = coverings;
            root.m_pEdited->m_Children = pages;
            io_Path.insert(io_Path.begin(), std::move(root));
            writes.push_back({Write::Kind::kRoot, *lRootPage});
            lLevel = 0;
            continue;
        }
        Step& parent = io_Path[lLevel - 1];
        CdxNode& parentNode = parent.Edit();
        auto at = static_cast<long>(parent.m_lIndex);
        parentNode.m_Entries.erase(parentNode.m_Entries.begin() + at);
        parentNode.m_Children.erase(parentNode.m_Children.begin() + at);
        parentNode.m_Entries.insert(parentNode.m_Entries.begin() + at, coverings.begin(),
                                    coverings.end());
        parentNode.m_Children.insert(parentNode.m_Children.begin() + at, pages.begin(),
                                     pages.end());
        --lLevel;
    }
    for (const Write& write : writes) {
        Status written;
        switch (write.m_Kind) {
            case Write::Kind::kPage:
                ForgetPage(write.m_lPage);
                written = m_File.WritePage(write.m_lPage, write.m_Bytes);
                if (written && write.m_pCached != nullptr) {
                    m_pCache->Put(write.m_lPage, write.m_pCached);
                }
                break;
            case Write::Kind::kLeftLink:
            case Write::Kind::kRightLink:
                written = RelinkNeighbour(write.m_lPage, write.m_Kind == Write::Kind::kLeftLink,
                                          write.m_lValue);
                break;
            case Write::Kind::kFree:
                ForgetPage(write.m_lPage);
                written = m_File.FreePage(write.m_lPage);
                break;
            case Write::Kind::kRoot:
                written = SetRoot(write.m_lPage);
                break;
        }
        if (!written) {
            return written;
        }
    }
    return {};
}

Result<std::uint64_t> CdxTree::CountUnder(std::uint32_t in_lPage, std::size_t in_lDepth) const {
    std::unordered_set<std::uint32_t> visited;
    return CountPage(in_lPage, in_lDepth, visited);
}

Result<std::uint64_t> CdxTree::CountPage(std::uint32_t in_lPage, std::size_t in_lDepth,
                                         std::unordered_set<std::uint32_t>& io_Visited) const {
    if (m_pCache != nullptr) {
        if (std::optional<std::uint64_t> lKnown = m_pCache->FindCount(in_lPage)) {
            return *lKnown;
        }
    }
    // A page met twice in one count is a loop (or a page shared by two parents).
    if (in_lDepth >= kMaxDepth || !io_Visited.insert(in_lPage).second) {
        return Corrupt(m_File.Where(in_lPage), "pages form a loop");
    }
    CdxPage page{};
    if (Status read = m_File.ReadPage(in_lPage, page); !read) {
        return read;
    }
    std::uint64_t lCount = 0;
    if ((LoadLe16(&page[0]) & CdxNode::kLeaf) != 0) {
        lCount = NodeKeyCount(page);
    } else {
        Result<CdxPackedNode> node =
            CdxPackedNode::Decode(page, m_lKeyLength, m_File.Where(in_lPage));
        if (!node) {
            return node.GetStatus();
        }
        for (std::uint32_t lChild : node->Children()) {
            Result<std::uint64_t> lUnder = CountPage(lChild, in_lDepth + 1, io_Visited);
            if (!lUnder) {
                return lUnder;
            }
            lCount += *lUnder;
        }
    }
    if (m_pCache != nullptr) {
        m_pCache->PutCount(in_lPage, lCount);
    }
    return lCount;
}

Result<std::uint64_t> CdxTree::Count() const {
    return Reading([&]() -> Result<std::uint64_t> {
        Result<std::uint32_t> lRoot = Root();
        if (!lRoot) {
            return lRoot.GetStatus();
        }
        return CountUnder(*lRoot, 0);
    });
}

Result<std::uint64_t> CdxTree::Rank(const CdxEntry& in_Target) const {
    return Reading([&] { return RankOf(in_Target, nullptr); });
}

Result<std::uint64_t> CdxTree::Rank(const CdxEntry& in_Target, RankSums& io_Sums) const {
    return Reading([&] { return RankOf(in_Target, &io_Sums); });
}

Result<const std::vector<std::uint64_t>*> CdxTree::RunningCounts(
    std::uint32_t in_lPage, const CdxPackedNode& in_Node, std::size_t in_lDepth, RankSums* io_pSums,
    std::vector<std::uint64_t>& io_Own) const {
    if (io_pSums != nullptr) {
        // The counter of this call was read by Root: sums of another counter are dropped.
        if (!io_pSums->m_bSet || io_pSums->m_lCounter != m_lCounter) {
            io_pSums->m_Sums.clear();
            io_pSums->m_lCounter = m_lCounter;
            io_pSums->m_bSet = true;
        }
        auto found = io_pSums->m_Sums.find(in_lPage);
        if (found != io_pSums->m_Sums.end() && found->second.size() == in_Node.Size()) {
            return &found->second;
        }
    }
    io_Own.clear();
    io_Own.reserve(in_Node.Size());
    std::uint64_t lSum = 0;
    for (std::uint32_t lChild : in_Node.Children()) {
        Result<std::uint64_t> lUnder = CountUnder(lChild, in_lDepth + 1);
        if (!lUnder) {
            return lUnder.GetStatus();
        }
        lSum += *lUnder;
        io_Own.push_back(lSum);
    }
    if (io_pSums == nullptr) {
        return &io_Own;
    }
    std::vector<std::uint64_t>& kept = io_pSums->m_Sums[in_lPage];
    kept.swap(io_Own);
    return &kept;
}

Result<std::uint64_t> CdxTree::RankOf(const CdxEntry& in_Target, RankSums* io_pSums) const {
    Result<Path> path = Descend(in_Target, false);
    if (!path) {
        return path.GetStatus();
    }
    std::uint64_t lRank = 0;
    std::vector<std::uint64_t> own;
    for (std::size_t lLevel = 0; lLevel < path->size(); ++lLevel) {
        const Step& step = (*path)[lLevel];
        if (step.Node().IsLeaf()) {
            lRank += std::min(step.m_lIndex, step.Node().Size());
            continue;
        }
        if (step.m_lIndex == 0) {
            continue;
        }
        Result<const std::vector<std::uint64_t>*> pSums =
            RunningCounts(step.m_lPage, step.Node(), lLevel, io_pSums, own);
        if (!pSums) {
            return pSums.GetStatus();
        }
        // The entries under the children before the one the way goes down.
        const std::vector<std::uint64_t>& sums = **pSums;
        if (!sums.empty()) {
            lRank += sums[std::min(step.m_lIndex, sums.size()) - 1];
        }
    }
    return lRank;
}

Result<std::optional<CdxEntry>> CdxTree::AtRank(std::uint64_t in_lRank) const {
    return Reading([&] { return EntryAtRank(in_lRank, nullptr); });
}

Result<std::optional<CdxEntry>> CdxTree::AtRank(std::uint64_t in_lRank, RankSums& io_Sums) const {
    return Reading([&] { return EntryAtRank(in_lRank, &io_Sums); });
}

Result<std::optional<CdxEntry>> CdxTree::EntryAtRank(std::uint64_t in_lRank,
                                                     RankSums* io_pSums) const {
    Result<std::uint32_t> lRoot = Root();
    if (!lRoot) {
        return lRoot.GetStatus();
    }
    std::uint32_t lPage = *lRoot;
    std::uint64_t lRank = in_lRank;
    std::vector<std::uint64_t> own;
    for (std::size_t lDepth = 0; lDepth < kMaxDepth; ++lDepth) {
        Result<NodePtr> pNode = NodeAt(lPage);
        if (!pNode) {
            return pNode.GetStatus();
        }
        const CdxPackedNode& node = **pNode;
        if (node.IsLeaf()) {
            if (lRank < node.Size()) {
                return std::optional<CdxEntry>(node.Entry(static_cast<std::size_t>(lRank)));
            }
            return std::optional<CdxEntry>();
        }
        Result<const std::vector<std::uint64_t>*> pSums =
            RunningCounts(lPage, node, lDepth, io_pSums, own);
        if (!pSums) {
            return pSums.GetStatus();
        }
        // The first child whose running count passes the rank holds the entry.
        const std::vector<std::uint64_t>& sums = **pSums;
        auto at = std::upper_bound(sums.begin(), sums.end(), lRank);
        if (at == sums.end()) {
            return std::optional<CdxEntry>();
        }
        auto lChild = static_cast<std::size_t>(at - sums.begin());
        if (lChild > 0) {
            lRank -= sums[lChild - 1];
        }
        lPage = node.Child(lChild);
    }
    return Corrupt(m_File.Where(lPage), "tree too deep");
}

Status CdxTree::Walk(std::uint32_t in_lPage, std::size_t in_lDepth,
                     std::vector<std::uint32_t>& io_Seen,
                     std::vector<CdxEntry>* io_pEntries) const {
    if (in_lDepth >= kMaxDepth ||
        std::find(io_Seen.begin(), io_Seen.end(), in_lPage) != io_Seen.end()) {
        return Corrupt(m_File.Where(in_lPage), "pages form a loop");
    }
    io_Seen.push_back(in_lPage);
    Result<NodePtr> pNode = NodeAt(in_lPage);
    if (!pNode) {
        return pNode.GetStatus();
    }
    const CdxPackedNode& node = **pNode;
    if (in_lDepth == 0 && !node.IsRoot()) {
        return NotMarkedRoot(in_lPage);
    }
    if (node.IsLeaf()) {
        if (io_pEntries != nullptr) {
            for (std::size_t i = 0; i < node.Size(); ++i) {
                io_pEntries->push_back(node.Entry(i));
            }
        }
        return {};
    }
    for (std::uint32_t lChild : node.Children()) {
        if (Status walked = Walk(lChild, in_lDepth + 1, io_Seen, io_pEntries); !walked) {
            return walked;
        }
    }
    return {};
}

Result<std::vector<CdxEntry>> CdxTree::All() const {
    return Reading([&]() -> Result<std::vector<CdxEntry>> {
        Result<std::uint32_t> lRoot = Root();
        if (!lRoot) {
            return lRoot.GetStatus();
        }
        std::vector<std::uint32_t> seen;
        std::vector<CdxEntry> entries;
        if (Status walked = Walk(*lRoot, 0, seen, &entries); !walked) {
            return walked;
        }
        return entries;
    });
}

Result<std::vector<std::uint32_t>> CdxTree::Pages() const {
    return Reading([&]() -> Result<std::vector<std::uint32_t>> {
        Result<std::uint32_t> lRoot = Root();
        if (!lRoot) {
            return lRoot.GetStatus();
        }
        std::vector<std::uint32_t> seen;
        if (Status walked = Walk(*lRoot, 0, seen, nullptr); !walked) {
            return walked;
        }
        return seen;
    });
}

Status CdxTree::Load(std::vector<CdxEntry> in_Sorted) {
    assert(std::is_sorted(in_Sorted.begin(), in_Sorted.end()));
    return Changing([&] { return LoadPages(in_Sorted); });
}

Status CdxTree::LoadPages(std::vector<CdxEntry>& io_Sorted) {
    // Leaves packed full, then each interior level over the one below, up to a single root.
    std::vector<CdxNode> level;
    if (io_Sorted.empty()) {
        level.emplace_back().m_wAttributes = kRootLeaf;
    } else {
        CdxNode piece;
        piece.m_wAttributes = CdxNode::kLeaf;
        CdxLeafFill fill(m_lKeyLength);
        for (CdxEntry& entry : io_Sorted) {
            if (!fill.Take(entry)) {
                level.push_back(std::move(piece));
                piece = CdxNode();
                piece.m_wAttributes = CdxNode::kLeaf;
                fill.Clear();
                fill.Take(entry);  // a key always fits in an empty leaf
            }
            piece.m_Entries.push_back(std::move(entry));
        }
        level.push_back(std::move(piece));
    }
    const std::size_t lFanOut = (kCdxPageSize - 12) / (m_lKeyLength + 8);
    std::size_t lNeeded = 0;
    for (std::size_t lNodes = level.size();; lNodes = (lNodes + lFanOut - 1) / lFanOut) {
        lNeeded += lNodes;
        if (lNodes == 1) {
            break;
        }
    }
    // Every page the new tree takes is in hand before any page is written: the old tree's
    // own pages first, then free pages, then new ones at the end of the file. A failure to
    // find one (a full disk, a damaged free list) leaves the old tree as it was. (A tree that
    // cannot be walked gives no pages; the repair that rebuilds it leaves them unused.)
    Result<std::vector<std::uint32_t>> oldPages = Pages();
    std::vector<std::uint32_t> pages =
        oldPages ? std::move(oldPages).Value() : std::vector<std::uint32_t>();
    std::sort(pages.begin(), pages.end());
    std::vector<std::uint32_t> leftOver;
    if (pages.size() > lNeeded) {
        leftOver.assign(pages.begin() + static_cast<std::ptrdiff_t>(lNeeded), pages.end());
        pages.resize(lNeeded);
    }
    std::vector<std::uint32_t> taken;
    auto giveBack = [&](const Status& in_Failure) {
        // In the reverse order of taking, so the free list is as it was.
        for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
            m_File.FreePage(*it).IgnoreError();  // the failure is the one reported
        }
        return in_Failure;
    };
    while (pages.size() < lNeeded) {
        Result<CdxHeader> fileHeader = m_File.ReadHeader(0);
        if (!fileHeader) {
            return giveBack(fileHeader.GetStatus());
        }
        if (IsNoFreePage(fileHeader->m_lFreeList)) {
            break;
        }
        Result<std::uint32_t> lPage = m_File.AllocatePage();
        if (!lPage) {
            return giveBack(lPage.GetStatus());
        }
        taken.push_back(*lPage);
        pages.push_back(*lPage);
    }
    // Pages before this one are written one by one; from it on they lie one after another
    // at the end of the file, and each level's share of them is written in one piece.
    const std::size_t lFirstAppended = pages.size();
    if (pages.size() < lNeeded) {
        Result<std::uint32_t> lFirst =
            m_File.AppendSpace(static_cast<std::uint32_t>((lNeeded - pages.size()) * kCdxPageSize));
        if (!lFirst) {
            return giveBack(lFirst.GetStatus());
        }
        for (std::uint32_t lAt = *lFirst; pages.size() < lNeeded; lAt += kCdxPageSize) {
            pages.push_back(lAt);
        }
    }
    std::size_t lNext = 0;  // the first page of pages not yet given to a node
    while (true) {
        const std::size_t lBase = lNext;
        lNext += level.size();
        if (level.size() == 1) {
            level[0].m_wAttributes |= CdxNode::kRoot;
        }
        const std::size_t lRunFrom = std::max(lBase, lFirstAppended);
        std::vector<std::uint8_t> run((lNext - std::min(lNext, lRunFrom)) * kCdxPageSize);
        for (std::size_t i = 0; i < level.size(); ++i) {
            const std::size_t lAt = lBase + i;
            level[i].m_lLeft = i == 0 ? kNoPage : pages[lAt - 1];
            level[i].m_lRight = i + 1 < level.size() ? pages[lAt + 1] : kNoPage;
            if (lAt < lFirstAppended) {
                if (Status written = WriteNode(pages[lAt], level[i]); !written) {
                    return written;
                }
                continue;
            }
            assert(IsSoundNode(level[i]));
            CdxPage page{};
            if (!EncodeNode(level[i], m_lKeyLength, page)) {
                return Status::Failure(ErrorCode::TooLong, "index " + m_File.Where(pages[lAt]) +
                                                               ": node does not fit its page");
            }
            std::copy(page.begin(), page.end(),
                      run.begin() + static_cast<std::ptrdiff_t>((lAt - lRunFrom) * kCdxPageSize));
            ForgetPage(pages[lAt]);
        }
        if (!run.empty()) {
            if (Status written = m_File.WritePages(pages[lRunFrom], run); !written) {
                return written;
            }
            for (std::size_t lAt = lRunFrom; lAt < lNext; ++lAt) {
                CacheWritten(pages[lAt], level[lAt - lBase]);
            }
        }
        if (level.size() == 1) {
            break;
        }
        std::vector<CdxNode> upper;
        for (std::size_t i = 0; i < level.size(); ++i) {
            if (i % lFanOut == 0) {
                upper.emplace_back();
                upper.back().m_wAttributes = 0;
            }
            upper.back().m_Entries.push_back(level[i].m_Entries.back());
            upper.back().m_Children.push_back(pages[lBase + i]);
        }
        level = std::move(upper);
    }
    if (Status rooted = SetRoot(pages[lNext - 1]); !rooted) {
        return rooted;
    }
    for (std::uint32_t lPage : leftOver) {
        ForgetPage(lPage);
        if (Status freed = m_File.FreePage(lPage); !freed) {
            return freed;
        }
    }
    return {};
}

}  // namespace plat::xbase
