/*
 * Checks the bounding pass from the outside. Ordinary pages must come back as the very view that
 * went in, and pages beyond the limits must come back within them with their text whole. For the
 * second check both the given page and the bounded one go through the HTML parser, and the two
 * trees are compared, so the pass is measured by what the parser builds and not by its own count
 * of open elements.
 */
#include "html/KrdFreezeBounds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/html/HtmlTree.h"

namespace {

namespace html = plat::html;

std::string Repeat(const std::string& in_Piece, int in_lTimes) {
    std::string text;
    for (int i = 0; i < in_lTimes; ++i) {
        text += in_Piece;
    }
    return text;
}

// The depth of the deepest element of a page as the parser builds it, and its text.
struct Built {
    std::size_t m_lDepth = 0;
    std::string m_Text;
};

// Walks the tree with its own stack of node index and depth, from node 0 at depth 0, so a page
// thousands of levels deep does not use up the call stack here. A text node counts as one level
// below its element.
Built Build(std::string_view in_Page) {
    const plat::Result<html::Tree> tree = html::Parse(in_Page);
    EXPECT_TRUE(tree);
    Built built;
    std::vector<std::pair<std::uint32_t, std::size_t>> stack = {{0, 0}};
    while (!stack.empty()) {
        const auto [lIndex, lDepth] = stack.back();
        stack.pop_back();
        const html::Node& node = tree->m_Nodes[lIndex];
        built.m_lDepth = std::max(built.m_lDepth, lDepth);
        if (node.m_Kind == html::NodeKind::Text) {
            built.m_Text += node.m_Text;
        }
        std::vector<std::uint32_t> children;
        for (std::uint32_t lChild = node.m_lFirstChild; lChild != html::kNoNode;
             lChild = tree->m_Nodes[lChild].m_lNextSibling) {
            children.push_back(lChild);
        }
        // The stack gives back the last entry first, so the children go in reversed and m_Text
        // gathers in document order.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            stack.emplace_back(*it, lDepth + 1);
        }
    }
    return built;
}

// Pages a person writes, however long, sloppy or deep within reason, pass unchanged.
TEST(KrdFreezeBoundsTest, LeavesOrdinaryPagesAsTheyAre) {
    // Two of these stay just under a limit: 500 nested divs against 512, and 200 attributes
    // against 256. Others repeat an unclosed tag thousands of times and pass only because the pass
    // closes elements as the parser does; 3000 paragraphs counted as nested would exceed the
    // depth.
    const std::string pages[] = {
        "<!DOCTYPE html><html><head><title>t</title></head><body><p>a<p>b</body></html>",
        Repeat("<p>paragraph never closed", 3000),
        "<ul>" + Repeat("<li><b>item with an open bold", 3000) + "</ul>",
        "<dl>" + Repeat("<dt>term<dd><i>definition", 2000) + "</dl>",
        "<table>" + Repeat("<tr><td>one<td><span>two", 2000) + "</table>",
        "<table>" + Repeat("<tbody><tr><th>x", 1000) + "</table>",
        Repeat("<div><p>text<div>inner</div></div>", 2000),
        Repeat("<h1>one<h2>two", 1000),
        Repeat("<a href=x>a<a href=y>b", 1000),
        Repeat("<select><option>a<option>b</select>", 1000),
        "<script>" + Repeat("<div>", 3000) + "</script><style>" + Repeat("<div>", 3000) +
            "</style><textarea>" + Repeat("<div>", 3000) + "</textarea>",
        "<!--" + Repeat("<div>", 3000) + "-->" + Repeat("<!-- x --><br><img src=a>", 1000),
        Repeat("<div>", 500) + "deep" + Repeat("</div>", 500),
        "<p " + Repeat("a=b ", 200) + ">two hundred attributes",
    };
    for (const std::string& page : pages) {
        std::string storage;
        const std::string_view bounded = BoundFrozenPage(page, storage);
        // Compares addresses, not contents: they are equal only when the pass returned its input
        // and not a copy in storage.
        EXPECT_EQ(bounded.data(), page.data()) << page.substr(0, 80);
    }
}

// Hostile shapes come out within the bounds, their text whole.
TEST(KrdFreezeBoundsTest, CapsDepthAndAttributes) {
    const std::string pages[] = {
        Repeat("<div>", 20000) + "bottom",
        Repeat("<div>a", 3000) + Repeat("</div>", 3000) + "after",
        Repeat("<span><div>s</span>", 3000),
        Repeat("<p><div>p", 3000),
        Repeat("<b id=x>", 3000) + "bold",
        Repeat("<table><td>", 3000) + "cell",
        Repeat("<x-a/>", 3000) + "custom",
        Repeat("<li><ul>", 3000) + "list",
    };
    for (const std::string& page : pages) {
        std::string storage;
        const std::string_view bounded = BoundFrozenPage(page, storage);
        const Built original = Build(page);
        const Built built = Build(bounded);
        // The pass does not count html and body, but Build counts them and the text node: with 512
        // divs kept, the innermost lies at depth 514 and its text at 515, within 516.
        EXPECT_LE(built.m_lDepth, kMaxNestingDepth + 4) << page.substr(0, 40);
        EXPECT_EQ(built.m_Text, original.m_Text) << page.substr(0, 40);
    }

    // One tag keeps its first attributes and its end.
    std::string tag = "<p";
    // Each value holds a ">" inside its quotes, so a pass that took the first ">" for the tag's
    // end would spill the rest into the text.
    for (int i = 0; i < 1000; ++i) {
        tag += " a" + std::to_string(i) + "='v>" + std::to_string(i) + "'";
    }
    tag += ">text";
    std::string storage;
    const plat::Result<html::Tree> tree = html::Parse(BoundFrozenPage(tag, storage));
    ASSERT_TRUE(tree);
    const html::Node* pParagraph = nullptr;
    for (const html::Node& node : tree->m_Nodes) {
        pParagraph = node.m_Name == "p" ? &node : pParagraph;
    }
    ASSERT_NE(pParagraph, nullptr);
    ASSERT_EQ(pParagraph->m_Attributes.size(), kMaxAttributesPerTag);
    // The names start at a0, so the 256 kept ones end at a255.
    EXPECT_EQ(pParagraph->m_Attributes.back().m_Name, "a255");
    EXPECT_EQ(tree->m_Nodes[pParagraph->m_lFirstChild].m_Text, "text");
}

}  // namespace
