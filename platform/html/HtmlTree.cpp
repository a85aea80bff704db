#include "platform/html/HtmlTree.h"

#include <gumbo.h>
#include <malloc.h>

#include <chrono>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace plat::html {

namespace {

// Every how many of the parser's allocations the clock is read, and how long the parser may
// work between two questions to the caller.
constexpr std::uint32_t kClockEvery = 64;
constexpr auto kAskEvery = std::chrono::milliseconds(10);

// Why the pool stopped the parser.
enum class Stop : int { None, Asked, Memory };

// The parser's memory. Gumbo frees its tree node by node, recursively, which a deeply nested
// page would turn into a stack overflow; here every block it allocates is linked into one
// list, so that the whole output is released at once without walking the tree, while blocks
// Gumbo frees as it goes are given back at once (and reused).
//
// The pool is also where the parse is kept in hand: Gumbo allocates at every token, so the
// pool counts the bytes it holds and, every few milliseconds, asks the caller whether to go
// on. Either limit ends the parse by a jump back to RunParser (Gumbo is C, holds nothing but
// this pool's memory and keeps no state of its own between calls).
class Pool {
public:
    Pool(const std::function<bool()>& in_Continue, std::uint64_t in_lMaxBytes)
        : m_Continue(in_Continue), m_lMaxBytes(in_lMaxBytes), m_LastAsked(Clock::now()) {
        m_Head.m_pPrev = m_Head.m_pNext = &m_Head;
    }
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;
    ~Pool() {
        for (Header* pAt = m_Head.m_pNext; pAt != &m_Head;) {
            Header* pNext = pAt->m_pNext;
            std::free(pAt);
            pAt = pNext;
        }
    }

    static void* AllocateFor(void* io_pPool, std::size_t in_lSize) {
        auto* pPool = static_cast<Pool*>(io_pPool);
        pPool->Check(sizeof(Header) + in_lSize + kChunkBytes);
        auto* pHeader = static_cast<Header*>(std::malloc(sizeof(Header) + in_lSize));
        if (pHeader == nullptr) {
            std::abort();  // Gumbo has no way to report a failed allocation
        }
        Header& head = pPool->m_Head;
        pHeader->m_pPrev = &head;
        pHeader->m_pNext = head.m_pNext;
        head.m_pNext->m_pPrev = pHeader;
        head.m_pNext = pHeader;
        pPool->m_lHeld += Cost(pHeader);
        return pHeader + 1;
    }
    static void Release(void* io_pPool, void* in_pAt) {
        if (in_pAt == nullptr) {
            return;
        }
        Header* pHeader = static_cast<Header*>(in_pAt) - 1;
        pHeader->m_pPrev->m_pNext = pHeader->m_pNext;
        pHeader->m_pNext->m_pPrev = pHeader->m_pPrev;
        static_cast<Pool*>(io_pPool)->m_lHeld -= Cost(pHeader);
        std::free(pHeader);
    }
    // The memory the pool holds, as the allocator holds it.
    std::uint64_t Held() const { return m_lHeld; }

    // Where a stopped parse lands (set by RunParser), and why it stopped.
    std::jmp_buf m_Landing{};
    Stop m_Stop = Stop::None;

private:
    using Clock = std::chrono::steady_clock;
    struct alignas(16) Header {
        Header* m_pPrev;
        Header* m_pNext;
    };
    // The allocator's own bytes beside each block it hands out.
    static constexpr std::size_t kChunkBytes = sizeof(void*);

    // What a block really takes: Gumbo makes millions of small allocations, whose bookkeeping
    // weighs as much as what they hold.
    static std::size_t Cost(Header* in_pHeader) {
        return malloc_usable_size(in_pHeader) + kChunkBytes;
    }

    // Leaves the parser when it would hold too much, or when the caller says stop.
    void Check(std::size_t in_lSize) {
        if (m_lMaxBytes != 0 && m_lHeld + in_lSize > m_lMaxBytes) {
            m_Stop = Stop::Memory;
            std::longjmp(m_Landing, 1);
        }
        if (!m_Continue || ++m_lSinceClock < kClockEvery) {
            return;
        }
        m_lSinceClock = 0;
        const Clock::time_point now = Clock::now();
        if (now - m_LastAsked < kAskEvery) {
            return;
        }
        m_LastAsked = now;
        if (!m_Continue()) {
            m_Stop = Stop::Asked;
            std::longjmp(m_Landing, 1);
        }
    }

    Header m_Head{};
    const std::function<bool()>& m_Continue;
    std::uint64_t m_lMaxBytes;
    std::uint64_t m_lHeld = 0;
    std::uint32_t m_lSinceClock = 0;
    Clock::time_point m_LastAsked;
};

// Runs the parser over the text; null when the pool stopped it. Nothing here has a
// destructor to run: the jump from the pool lands on the setjmp below.
const GumboOutput* RunParser(Pool& io_Pool, const GumboOptions& in_Options,
                             std::string_view in_Utf8) {
    if (setjmp(io_Pool.m_Landing) != 0) {
        return nullptr;
    }
    return gumbo_parse_with_options(&in_Options, in_Utf8.data(), in_Utf8.size());
}

Status Stopped() {
    return Status::Failure(ErrorCode::Cancelled, "the reading of an HTML page was stopped");
}

std::string LowerCase(std::string_view in_Text) {
    std::string lower(in_Text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

std::string TagName(const GumboElement& in_Element) {
    if (in_Element.tag != GUMBO_TAG_UNKNOWN) {
        return gumbo_normalized_tagname(in_Element.tag);
    }
    GumboStringPiece name = in_Element.original_tag;
    if (name.data == nullptr || name.length == 0) {
        return {};
    }
    gumbo_tag_from_original_text(&name);
    return LowerCase(std::string_view(name.data, name.length));
}

Space SpaceOf(GumboNamespaceEnum in_Space) {
    switch (in_Space) {
        case GUMBO_NAMESPACE_SVG:
            return Space::Svg;
        case GUMBO_NAMESPACE_MATHML:
            return Space::MathMl;
        case GUMBO_NAMESPACE_HTML:
            break;
    }
    return Space::Html;
}

// Where a piece of the parser's input stands in the text given to Parse.
void SetSource(Node& io_Node, const GumboStringPiece& in_Piece, std::string_view in_Text) {
    if (in_Piece.data == nullptr || in_Piece.length == 0 || in_Piece.data < in_Text.data() ||
        in_Piece.data + in_Piece.length > in_Text.data() + in_Text.size()) {
        return;
    }
    io_Node.m_lSourceStart = static_cast<std::uint32_t>(in_Piece.data - in_Text.data());
    io_Node.m_lSourceLength = static_cast<std::uint32_t>(in_Piece.length);
}

std::string Text(const char* in_pText) {
    return in_pText != nullptr ? std::string(in_pText) : std::string();
}

// One open parent while the tree is copied: its children still to copy.
struct Frame {
    const GumboVector* m_pChildren;
    unsigned m_lNext;
    std::uint32_t m_lParent;
    std::uint32_t m_lLastChild;
};

// The nodes under a document's children, counted without recursion, and their attributes.
std::size_t CountNodes(const GumboVector& in_Children, std::size_t& io_lAttributes) {
    std::size_t lCount = 0;
    io_lAttributes = 0;
    std::vector<const GumboVector*> pending = {&in_Children};
    while (!pending.empty()) {
        const GumboVector* pChildren = pending.back();
        pending.pop_back();
        lCount += pChildren->length;
        for (unsigned i = 0; i < pChildren->length; ++i) {
            const auto* pNode = static_cast<const GumboNode*>(pChildren->data[i]);
            if (pNode->type != GUMBO_NODE_ELEMENT && pNode->type != GUMBO_NODE_TEMPLATE) {
                continue;
            }
            io_lAttributes += pNode->v.element.attributes.length;
            if (pNode->v.element.children.length > 0) {
                pending.push_back(&pNode->v.element.children);
            }
        }
    }
    return lCount;
}

Status NeedsMoreMemory() {
    return Status::Failure(ErrorCode::TooLong,
                           "an HTML page needs more memory to read than it is allowed");
}

}  // namespace

Result<Tree> Parse(std::string_view in_Utf8, const std::function<bool()>& in_Continue,
                   std::uint64_t in_lMaxParserBytes) {
    if (in_Continue && !in_Continue()) {
        return Stopped();
    }
    Pool pool(in_Continue, in_lMaxParserBytes);
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &Pool::AllocateFor;
    options.deallocator = &Pool::Release;
    options.userdata = &pool;
    options.max_errors = 0;  // errors are not wanted: the tree is what a browser builds
    // The output lives in the pool, which frees it: gumbo_destroy_output is never called.
    const GumboOutput* pOutput = RunParser(pool, options, in_Utf8);
    if (pOutput == nullptr) {
        return pool.m_Stop == Stop::Memory ? NeedsMoreMemory() : Stopped();
    }
    // The tree is copied while the parser still holds its own: both count.
    std::size_t lAttributes = 0;
    const std::size_t lNodes = CountNodes(pOutput->document->v.document.children, lAttributes) + 1;
    if (in_lMaxParserBytes != 0 &&
        pool.Held() + lNodes * sizeof(Node) + lAttributes * sizeof(Attribute) >
            in_lMaxParserBytes) {
        return NeedsMoreMemory();
    }

    Tree tree;
    const GumboDocument& document = pOutput->document->v.document;
    tree.m_Doctype.m_bPresent = document.has_doctype;
    tree.m_Doctype.m_Name = Text(document.name);
    tree.m_Doctype.m_PublicId = Text(document.public_identifier);
    tree.m_Doctype.m_SystemId = Text(document.system_identifier);
    tree.m_Nodes.reserve(lNodes);
    tree.m_Nodes.emplace_back().m_Kind = NodeKind::Document;

    std::vector<Frame> stack;
    stack.push_back({&document.children, 0, 0, kNoNode});
    std::uint32_t lSinceAsked = 0;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.m_lNext >= frame.m_pChildren->length) {
            stack.pop_back();
            continue;
        }
        const auto* pSource =
            static_cast<const GumboNode*>(frame.m_pChildren->data[frame.m_lNext++]);
        if (++lSinceAsked == kContinueEvery) {
            lSinceAsked = 0;
            if (in_Continue && !in_Continue()) {
                return Stopped();
            }
        }
        const auto lIndex = static_cast<std::uint32_t>(tree.m_Nodes.size());
        Node& node = tree.m_Nodes.emplace_back();
        const GumboVector* pChildren = nullptr;
        switch (pSource->type) {
            case GUMBO_NODE_ELEMENT:
            case GUMBO_NODE_TEMPLATE: {
                const GumboElement& element = pSource->v.element;
                node.m_Kind = NodeKind::Element;
                node.m_Space = SpaceOf(element.tag_namespace);
                node.m_Name = TagName(element);
                node.m_Attributes.reserve(element.attributes.length);
                for (unsigned i = 0; i < element.attributes.length; ++i) {
                    const auto* pAttribute =
                        static_cast<const GumboAttribute*>(element.attributes.data[i]);
                    node.m_Attributes.push_back({Text(pAttribute->name), Text(pAttribute->value)});
                }
                pChildren = &element.children;
                SetSource(node, element.original_tag, in_Utf8);
                break;
            }
            case GUMBO_NODE_COMMENT:
                node.m_Kind = NodeKind::Comment;
                node.m_Text = Text(pSource->v.text.text);
                SetSource(node, pSource->v.text.original_text, in_Utf8);
                break;
            case GUMBO_NODE_TEXT:
            case GUMBO_NODE_CDATA:
            case GUMBO_NODE_WHITESPACE:
            case GUMBO_NODE_DOCUMENT:
                node.m_Kind = NodeKind::Text;
                node.m_Text = Text(pSource->v.text.text);
                SetSource(node, pSource->v.text.original_text, in_Utf8);
                break;
        }
        // Linked into its parent (the frame may have moved with the vector: use the index).
        Frame& parent = stack.back();
        if (parent.m_lLastChild == kNoNode) {
            tree.m_Nodes[parent.m_lParent].m_lFirstChild = lIndex;
        } else {
            tree.m_Nodes[parent.m_lLastChild].m_lNextSibling = lIndex;
        }
        parent.m_lLastChild = lIndex;
        if (pChildren != nullptr && pChildren->length > 0) {
            stack.push_back({pChildren, 0, lIndex, kNoNode});
        }
    }
    return tree;
}

}  // namespace plat::html
