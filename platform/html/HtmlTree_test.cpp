#include "platform/html/HtmlTree.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using plat::html::kNoNode;
using plat::html::Node;
using plat::html::NodeKind;
using plat::html::Space;
using plat::html::Tree;

Tree ParseOk(std::string_view in_Html) {
    plat::Result<Tree> tree = plat::html::Parse(in_Html);
    EXPECT_TRUE(tree) << tree.Message();
    return tree ? std::move(tree).Value() : Tree();
}

// The tree in a short form: elements as "<name attr=value>", text as itself, comments as
// "<!--text-->", foreign elements with "svg:" or "math:", children after their parent.
std::string Outline(const Tree& in_Tree) {
    std::string out;
    std::vector<std::uint32_t> stack = {in_Tree.m_Nodes[0].m_lFirstChild};
    while (!stack.empty()) {
        const std::uint32_t lAt = stack.back();
        stack.pop_back();
        if (lAt == kNoNode) {
            out += ")";
            continue;
        }
        const Node& node = in_Tree.m_Nodes[lAt];
        stack.push_back(node.m_lNextSibling);
        if (node.m_Kind == NodeKind::Comment) {
            out += "<!--" + node.m_Text + "-->";
        } else if (node.m_Kind == NodeKind::Text) {
            out += node.m_Text;
        } else {
            out += "<";
            out += node.m_Space == Space::Svg      ? "svg:"
                   : node.m_Space == Space::MathMl ? "math:"
                                                   : "";
            out += node.m_Name;
            for (const plat::html::Attribute& attribute : node.m_Attributes) {
                out += " " + attribute.m_Name + "=" + attribute.m_Value;
            }
            out += ">(";
            stack.push_back(node.m_lFirstChild);
        }
    }
    return out;
}

// What a browser reads, where a scanner of bytes would read otherwise.
TEST(HtmlTreeTest, ReadsTagsCommentsAndAttributesAsABrowser) {
    struct Case {
        const char* m_pHtml;
        const char* m_pBody;  // the outline of <body>'s children
    };
    const Case cases[] = {
        {"<!--><img src=x>-->", "<img src=x>()-->)"},
        {"<!---><img src=x>-->", "<img src=x>()-->)"},
        {"<!--a--!><img src=x>", "<img src=x>())"},
        {"<details open\fontoggle=f()>", "<details open= ontoggle=f()>())"},
        {"<details open/ontoggle=f()>", "<details open= ontoggle=f()>())"},
        {"<a href=\"&#106;avascript:x\">", "<a href=javascript:x>())"},
        // An HTML tag inside foreign content leaves it.
        {"<svg><style><img src=x></style></svg>", "<svg:svg>(<svg:style>())<img src=x>())"},
        {"<body><noscript><p title=\"</noscript><img src=x>\">",
         "<noscript>(<p title=</noscript><img src=x>>()))"},
        {"<body><template><img src=x></template>", "<template>(<img src=x>()))"},
        {"<scr<script>x</script>ipt>", "<scr<script>(xipt>))"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pHtml);
        const std::string outline = Outline(ParseOk(test.m_pHtml));
        const std::size_t lBody = outline.find("<body>(");
        ASSERT_NE(lBody, std::string::npos) << outline;
        EXPECT_EQ(outline.substr(lBody + 7), std::string(test.m_pBody) + "))") << outline;
    }
}

TEST(HtmlTreeTest, KeepsTheDoctype) {
    const Tree tree = ParseOk("<!DOCTYPE html><p>x");
    EXPECT_TRUE(tree.m_Doctype.m_bPresent);
    EXPECT_EQ(tree.m_Doctype.m_Name, "html");
    EXPECT_FALSE(ParseOk("<p>x").m_Doctype.m_bPresent);
}

// Each node says where it was written: a start tag, a text with its references as written, a
// comment; a tag the parser implied has no place.
TEST(HtmlTreeTest, NodesKnowWhereTheyWereWritten) {
    const std::string html = "<P CLASS=x>caf&eacute; &amp; tea<!-- c --></p>";
    const Tree tree = ParseOk(html);
    std::string places;
    for (const Node& node : tree.m_Nodes) {
        places += "[" + html.substr(node.m_lSourceStart, node.m_lSourceLength) + "]";
    }
    // document, html, head, body (all implied), p, its text, the comment
    EXPECT_EQ(places, "[][][][][<P CLASS=x>][caf&eacute; &amp; tea][<!-- c -->]");
}

// A deep tree is read without recursion, and the parse can be stopped. (The standard's tree
// construction looks through the open elements at each tag, so depth costs time: kept modest.)
TEST(HtmlTreeTest, ReadsDeepTreesAndStops) {
    std::string deep;
    for (int i = 0; i < 20000; ++i) {
        deep += "<div>";
    }
    const Tree tree = ParseOk(deep);
    EXPECT_GT(tree.m_Nodes.size(), 20000u);

    int lAsked = 0;
    const plat::Result<Tree> stopped = plat::html::Parse(deep, [&lAsked] { return ++lAsked < 3; });
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.Code(), plat::ErrorCode::Cancelled);
    EXPECT_EQ(lAsked, 3);
}

}  // namespace

// The parser itself is kept in hand: a caller's stop reaches inside it (one tag of many
// attributes is a long parse with almost no nodes, so the question came from within), and a
// page needing more memory than allowed stops it.
TEST(HtmlTreeTest, StopsInsideTheParser) {
    std::string tag = "<p";
    for (int i = 0; i < 40000; ++i) {
        tag += " a" + std::to_string(i) + "=x";
    }
    tag += ">text";
    int lAsked = 0;
    const plat::Result<Tree> stopped = plat::html::Parse(tag, [&lAsked] { return ++lAsked < 2; });
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.Code(), plat::ErrorCode::Cancelled);
    EXPECT_EQ(lAsked, 2);

    std::string flat;
    for (int i = 0; i < 20000; ++i) {
        flat += "<p>paragraph</p>";
    }
    const plat::Result<Tree> tooLarge = plat::html::Parse(flat, {}, 1u << 20);
    ASSERT_FALSE(tooLarge);
    EXPECT_EQ(tooLarge.Code(), plat::ErrorCode::TooLong);
    EXPECT_TRUE(plat::html::Parse(flat, {}, 64u << 20));
}
