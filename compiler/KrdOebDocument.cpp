/*
 * Parses a document's book text into an HTML tree and writes the tree's body back as markup,
 * recording where each outermost heading lies in the result. Read converts the text to UTF-8 for
 * the parser, keeps the title and hands the body to BodyWriter, which walks the nodes in document
 * order and appends to one string. The caller's ElementWriter supplies the output for image and
 * object start tags during that walk. Heading positions are offsets into this output, not into the
 * source, so they hold only while the text stays unchanged.
 */
#include "compiler/KrdOebDocument.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "compiler/KrdSourceText.h"
#include "foundation/KruText.h"
#include "html/KruHTMLTextScan.h"
#include "platform/fs/CodePage.h"
#include "platform/html/HtmlTree.h"

namespace {

using plat::html::kNoNode;
using plat::html::Node;
using plat::html::NodeKind;
using plat::html::Space;

// These elements have no content, so the walk neither descends into them nor writes an end tag.
constexpr std::array<std::string_view, 18> kVoidElements = {
    "area", "base",  "basefont", "bgsound", "br",   "col",   "embed",  "frame", "hr",
    "img",  "input", "keygen",   "link",    "meta", "param", "source", "track", "wbr"};

// The elements whose text the tokenizer reads as it stands, without markup or references.
constexpr std::array<std::string_view, 7> kRawTextElements = {
    "script", "style", "xmp", "iframe", "noembed", "noframes", "plaintext"};

template <std::size_t N>
bool IsOneOf(const std::array<std::string_view, N>& in_Names, const Node& in_Node) {
    // The name must be in the HTML space: a "title" or "style" inside an SVG drawing has the same
    // name but is another element.
    return in_Node.m_Kind == NodeKind::Element && in_Node.m_Space == Space::Html &&
           std::find(in_Names.begin(), in_Names.end(), in_Node.m_Name) != in_Names.end();
}

bool IsHtmlElement(const Node& in_Node, std::string_view in_Name) {
    return in_Node.m_Kind == NodeKind::Element && in_Node.m_Space == Space::Html &&
           in_Node.m_Name == in_Name;
}

// The heading level of an element (1 to 6), 0 for any other.
std::uint8_t HeadingLevel(const Node& in_Node) {
    // The digit test also turns away other two-letter names that start with h: in "hr", 'r' lies
    // above '6'.
    if (in_Node.m_Kind != NodeKind::Element || in_Node.m_Space != Space::Html ||
        in_Node.m_Name.size() != 2 || in_Node.m_Name[0] != 'h' || in_Node.m_Name[1] < '1' ||
        in_Node.m_Name[1] > '6') {
        return 0;
    }
    return static_cast<std::uint8_t>(in_Node.m_Name[1] - '0');
}

bool HasAttribute(const Node& in_Node, std::string_view in_Name) {
    return std::any_of(
        in_Node.m_Attributes.begin(), in_Node.m_Attributes.end(),
        [&](const plat::html::Attribute& in_Attribute) { return in_Attribute.m_Name == in_Name; });
}

// UTF-8 text in the book's code page with '&', '<', '>' (and '"' in a value) escaped.
wstring Escaped(std::string_view in_Utf8, bool in_bValue) {
    // Escaping comes before the conversion to book text. The conversion writes a character the
    // code page lacks as a reference such as "&#1075;", and escaping afterwards would turn its "&"
    // into "&amp;".
    std::string escaped;
    escaped.reserve(in_Utf8.size());
    for (const char c : in_Utf8) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += in_bValue ? "&quot;" : "\"";
                break;
            default:
                escaped += c;
        }
    }
    return BytesToBookText(escaped);
}

// Whether an attribute name can be written as one ("a\"b" cannot).
bool IsWritableName(std::string_view in_Name) {
    return !in_Name.empty() && in_Name.find_first_of(" \t\r\n\f\"'<>/=") == std::string_view::npos;
}

// Writes a document's body, element by element, without recursion.
class BodyWriter {
public:
    // Keeps references and a view only, so the tree, the UTF-8 text, the callback and both outputs
    // must outlive the writer.
    BodyWriter(const plat::html::Tree& in_Tree, std::string_view in_Utf8,
               const KrdOebDocument::ElementWriter& in_Writer, wstring& io_Text,
               std::vector<KrdOebDocument::Heading>& io_Headings)
        : m_Nodes(in_Tree.m_Nodes),
          m_Utf8(in_Utf8),
          m_Writer(in_Writer),
          m_Text(io_Text),
          m_Headings(io_Headings) {}

    // Walks the tree with m_Open as the stack of elements still to be closed. For <p><b></b>x</p>,
    // p and b are pushed; b has no child, so it is popped and closed, the walk goes on to its
    // sibling x, and after x p is closed. The parent itself is never pushed, so its own tags are
    // not written.
    void WriteChildrenOf(std::uint32_t in_lParent) {
        std::uint32_t lNode = m_Nodes[in_lParent].m_lFirstChild;
        for (;;) {
            if (lNode == kNoNode) {
                if (m_Open.empty()) {
                    return;
                }
                const std::uint32_t lElement = m_Open.back();
                m_Open.pop_back();
                WriteEndTag(lElement);
                lNode = m_Nodes[lElement].m_lNextSibling;
                continue;
            }
            const Node& node = m_Nodes[lNode];
            if (node.m_Kind == NodeKind::Text) {
                WriteText(node);
            } else if (node.m_Kind == NodeKind::Element) {
                WriteStartTag(lNode);
                if (!IsOneOf(kVoidElements, node)) {
                    m_Open.push_back(lNode);
                    // An element without children gives kNoNode here, and the next turn then
                    // writes its end tag.
                    lNode = node.m_lFirstChild;
                    continue;
                }
            }
            lNode = node.m_lNextSibling;
        }
    }

private:
    void WriteStartTag(std::uint32_t in_lNode) {
        const Node& node = m_Nodes[in_lNode];
        // Taken before the tag is appended, so that a heading's range includes its own start tag.
        const std::size_t lStart = m_Text.size();
        wstring tag = u"<" + WidenText(node.m_Name);
        for (const plat::html::Attribute& attribute : node.m_Attributes) {
            if (!IsWritableName(attribute.m_Name)) {
                continue;
            }
            tag += u" " + WidenText(attribute.m_Name) + u"=\"" + Escaped(attribute.m_Value, true) +
                   u"\"";
        }
        const bool bImage = IsHtmlElement(node, "img");
        if (bImage || IsHtmlElement(node, "object")) {
            bool bLeftOut = false;
            // The callback gets the tag without its ">". When it leaves the element out it returns
            // plain text, which must not be given a ">".
            m_Text += m_Writer(tag, !bImage, bLeftOut);
            if (!bLeftOut) {
                m_Text += u'>';
            }
        } else {
            m_Text += tag;
            m_Text += u'>';
        }
        // Only the outermost heading is recorded: one nested in an open heading adds no entry, and
        // links inside it count for the outer one.
        if (m_lOpenHeading == kNoNode) {
            if (const std::uint8_t level = HeadingLevel(node); level != 0) {
                m_lOpenHeading = in_lNode;
                KrdOebDocument::Heading& heading = m_Headings.emplace_back();
                heading.m_lStart = lStart;
                heading.m_lContentStart = m_Text.size();
                heading.m_Level = level;
            }
        } else if (IsHtmlElement(node, "a") && HasAttribute(node, "href")) {
            m_Headings.back().m_bHoldsLink = true;
        }
    }

    // Completes the entry begun by the start tag. For <h1>Hi</h1> at offset 0 the start is 0, the
    // content runs from 4 to 6 and the end is 11.
    void WriteEndTag(std::uint32_t in_lNode) {
        if (in_lNode == m_lOpenHeading) {
            m_Headings.back().m_lContentEnd = m_Text.size();
        }
        m_Text += u"</" + WidenText(m_Nodes[in_lNode].m_Name) + u">";
        if (in_lNode == m_lOpenHeading) {
            m_Headings.back().m_lEnd = m_Text.size();
            m_lOpenHeading = kNoNode;
        }
    }

    void WriteText(const Node& in_Node) {
        // The innermost open element is the text's parent. Escaping here would change a script or
        // style, since references are not decoded inside it.
        if (!m_Open.empty() && IsOneOf(kRawTextElements, m_Nodes[m_Open.back()])) {
            m_Text += BytesToBookText(in_Node.m_Text);
            return;
        }
        // The text as the document wrote it, when it reads as the same characters: its
        // references stay as written.
        if (in_Node.m_lSourceLength != 0) {
            // The range refers to the UTF-8 text that was parsed, so m_Utf8 must be that same
            // string.
            const wstring written =
                BytesToBookText(m_Utf8.substr(in_Node.m_lSourceStart, in_Node.m_lSourceLength));
            // A "<" in the source range could be read as markup when written back, so such text
            // takes the escaped path.
            if (written.find(u'<') == wstring::npos) {
                wstring visible;
                AppendVisibleText(written, visible);
                // Both sides are brought to book text before comparing, so that a character
                // outside the code page has the same form in each.
                if (UnitsToBookText(visible) == BytesToBookText(in_Node.m_Text)) {
                    m_Text += written;
                    return;
                }
            }
        }
        m_Text += Escaped(in_Node.m_Text, false);
    }

    const std::vector<Node>& m_Nodes;
    std::string_view m_Utf8;
    const KrdOebDocument::ElementWriter& m_Writer;
    wstring& m_Text;
    std::vector<KrdOebDocument::Heading>& m_Headings;
    std::vector<std::uint32_t> m_Open;
    // The node of the heading being written, kNoNode between headings; while it is set, the last
    // entry of m_Headings is still incomplete.
    std::uint32_t m_lOpenHeading = kNoNode;
};

// The first element of the name in the HTML space, in the document's order; kNoNode for none.
std::uint32_t FindElement(const std::vector<Node>& in_Nodes, std::string_view in_Name) {
    // Nodes are numbered in the document's order.
    for (std::uint32_t i = 0; i < in_Nodes.size(); ++i) {
        if (IsHtmlElement(in_Nodes[i], in_Name)) {
            return i;
        }
    }
    return kNoNode;
}

}  // namespace

// Results of an earlier call are cleared first, so a failed parse leaves no text, headings or
// title behind. A document without a body succeeds with empty text.
plat::Status KrdOebDocument::Read(const wstring& in_Text, const ElementWriter& in_Writer) {
    m_Text.clear();
    m_Headings.clear();
    m_bHasTitle = false;
    m_Title.clear();
    const std::string utf8 = plat::fs::Cp1252ToUtf8(NarrowText(in_Text));
    plat::Result<plat::html::Tree> tree = plat::html::Parse(utf8);
    if (!tree) {
        return tree.GetStatus();
    }
    const std::vector<Node>& nodes = tree->m_Nodes;
    if (const std::uint32_t lTitle = FindElement(nodes, "title"); lTitle != kNoNode) {
        m_bHasTitle = true;
        std::string title;
        for (std::uint32_t lChild = nodes[lTitle].m_lFirstChild; lChild != kNoNode;
             lChild = nodes[lChild].m_lNextSibling) {
            title += nodes[lChild].m_Text;
        }
        // The title is kept as markup, escaped like body text: a "&" in it is stored as "&amp;".
        m_Title = Escaped(title, false);
    }
    const std::uint32_t lBody = FindElement(nodes, "body");
    if (lBody != kNoNode) {
        m_Text.reserve(in_Text.size());
        BodyWriter(*tree, utf8, in_Writer, m_Text, m_Headings).WriteChildrenOf(lBody);
    }
    return plat::Status();
}

// The result tells a missing title from an empty one; io_Title is overwritten in both cases.
bool KrdOebDocument::GetTitle(wstring& io_Title) const {
    io_Title = m_Title;
    return m_bHasTitle;
}
