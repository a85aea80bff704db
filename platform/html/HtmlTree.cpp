#include "platform/html/HtmlTree.h"

#include <gumbo.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace plat::html {

namespace {

// The parser's memory. Gumbo frees its tree node by node, recursively, which a deeply nested
// page would turn into a stack overflow; here every block it allocates is linked into one
// list, so that the whole output is released at once without walking the tree, while blocks
// Gumbo frees as it goes are given back at once (and reused).
class Pool {
public:
    Pool() { m_Head.m_pPrev = m_Head.m_pNext = &m_Head; }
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
        auto* pHeader = static_cast<Header*>(std::malloc(sizeof(Header) + in_lSize));
        if (pHeader == nullptr) {
            std::abort();  // Gumbo has no way to report a failed allocation
        }
        Header& head = static_cast<Pool*>(io_pPool)->m_Head;
        pHeader->m_pPrev = &head;
        pHeader->m_pNext = head.m_pNext;
        head.m_pNext->m_pPrev = pHeader;
        head.m_pNext = pHeader;
        return pHeader + 1;
    }
    static void Release(void* /*io_pPool*/, void* in_pAt) {
        if (in_pAt == nullptr) {
            return;
        }
        Header* pHeader = static_cast<Header*>(in_pAt) - 1;
        pHeader->m_pPrev->m_pNext = pHeader->m_pNext;
        pHeader->m_pNext->m_pPrev = pHeader->m_pPrev;
        std::free(pHeader);
    }

private:
    struct alignas(16) Header {
        Header* m_pPrev;
        Header* m_pNext;
    };
    Header m_Head{};
};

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

// The nodes under a document's children, counted without recursion.
std::size_t CountNodes(const GumboVector& in_Children) {
    std::size_t lCount = 0;
    std::vector<const GumboVector*> pending = {&in_Children};
    while (!pending.empty()) {
        const GumboVector* pChildren = pending.back();
        pending.pop_back();
        lCount += pChildren->length;
        for (unsigned i = 0; i < pChildren->length; ++i) {
            const auto* pNode = static_cast<const GumboNode*>(pChildren->data[i]);
            if ((pNode->type == GUMBO_NODE_ELEMENT || pNode->type == GUMBO_NODE_TEMPLATE) &&
                pNode->v.element.children.length > 0) {
                pending.push_back(&pNode->v.element.children);
            }
        }
    }
    return lCount;
}

}  // namespace

Result<Tree> Parse(std::string_view in_Utf8, const std::function<bool()>& in_Continue) {
    if (in_Continue && !in_Continue()) {
        return Status::Failure(ErrorCode::Cancelled, "the reading of an HTML page was stopped");
    }
    Pool pool;
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &Pool::AllocateFor;
    options.deallocator = &Pool::Release;
    options.userdata = &pool;
    options.max_errors = 0;  // errors are not wanted: the tree is what a browser builds
    // The output lives in the pool, which frees it: gumbo_destroy_output is never called.
    const GumboOutput* pOutput = gumbo_parse_with_options(&options, in_Utf8.data(), in_Utf8.size());

    Tree tree;
    const GumboDocument& document = pOutput->document->v.document;
    tree.m_Doctype.m_bPresent = document.has_doctype;
    tree.m_Doctype.m_Name = Text(document.name);
    tree.m_Doctype.m_PublicId = Text(document.public_identifier);
    tree.m_Doctype.m_SystemId = Text(document.system_identifier);
    tree.m_Nodes.reserve(CountNodes(document.children) + 1);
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
                return Status::Failure(ErrorCode::Cancelled,
                                       "the reading of an HTML page was stopped");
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
                break;
            }
            case GUMBO_NODE_COMMENT:
                node.m_Kind = NodeKind::Comment;
                node.m_Text = Text(pSource->v.text.text);
                break;
            case GUMBO_NODE_TEXT:
            case GUMBO_NODE_CDATA:
            case GUMBO_NODE_WHITESPACE:
            case GUMBO_NODE_DOCUMENT:
                node.m_Kind = NodeKind::Text;
                node.m_Text = Text(pSource->v.text.text);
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
