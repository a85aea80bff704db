#include "platform/html/HtmlTree.h"

#include <gumbo.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace plat::html {

namespace {

// The parser's memory: one arena per parse, released at once. Gumbo frees each node of its
// tree recursively, which a deeply nested page would turn into a stack overflow; with the
// arena nothing is freed one by one, and a parse allocates in large blocks.
class Arena {
public:
    Arena() = default;
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;
    ~Arena() {
        for (void* pBlock : m_Blocks) {
            std::free(pBlock);
        }
    }

    void* Allocate(std::size_t in_lSize) {
        const std::size_t lSize = (in_lSize + kAlign - 1) & ~(kAlign - 1);
        if (lSize > kBlockBytes / 4) {
            return Keep(std::malloc(lSize));
        }
        if (m_lLeft < lSize) {
            m_pNext = static_cast<char*>(Keep(std::malloc(kBlockBytes)));
            m_lLeft = m_pNext != nullptr ? kBlockBytes : 0;
            if (m_pNext == nullptr) {
                return nullptr;
            }
        }
        void* pAt = m_pNext;
        m_pNext += lSize;
        m_lLeft -= lSize;
        return pAt;
    }

    static void* AllocateFor(void* io_pArena, std::size_t in_lSize) {
        void* pAt = static_cast<Arena*>(io_pArena)->Allocate(in_lSize);
        if (pAt == nullptr) {
            std::abort();  // Gumbo has no way to report a failed allocation
        }
        return pAt;
    }
    static void Release(void* /*io_pArena*/, void* /*in_pAt*/) {}

private:
    static constexpr std::size_t kAlign = 16;
    static constexpr std::size_t kBlockBytes = 1u << 20;

    void* Keep(void* in_pBlock) {
        if (in_pBlock != nullptr) {
            m_Blocks.push_back(in_pBlock);
        }
        return in_pBlock;
    }

    std::vector<void*> m_Blocks;
    char* m_pNext = nullptr;
    std::size_t m_lLeft = 0;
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

}  // namespace

Result<Tree> Parse(std::string_view in_Utf8, const std::function<bool()>& in_Continue) {
    if (in_Continue && !in_Continue()) {
        return Status::Failure(ErrorCode::Cancelled, "the reading of an HTML page was stopped");
    }
    Arena arena;
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &Arena::AllocateFor;
    options.deallocator = &Arena::Release;
    options.userdata = &arena;
    options.max_errors = 0;  // errors are not wanted: the tree is what a browser builds
    // The output lives in the arena, which frees it: gumbo_destroy_output is never called.
    const GumboOutput* pOutput = gumbo_parse_with_options(&options, in_Utf8.data(), in_Utf8.size());

    Tree tree;
    const GumboDocument& document = pOutput->document->v.document;
    tree.m_Doctype.m_bPresent = document.has_doctype;
    tree.m_Doctype.m_Name = Text(document.name);
    tree.m_Doctype.m_PublicId = Text(document.public_identifier);
    tree.m_Doctype.m_SystemId = Text(document.system_identifier);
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
