/*
 * Turns the bytes of a page into a UTF-8 page that loads saved files only as far as its
 * allow-lists let it. Decoding comes first: a byte order mark, a declared label, the page's own
 * meta or a default picks the decoder. Cleaning then takes the UTF-8 text, bounds its shape,
 * parses it into a tree and writes a new page from that tree, so markup reaches the output only
 * through the writer and its allow-lists. The caller's context answers which addresses are saved
 * files or pages, and can stop the work. A page can also be shown as plain text without being
 * decoded or parsed.
 */
#include "html/KrdFreezeClean.h"

#include <algorithm>
#include <array>
#include <unordered_set>
#include <vector>

#include "html/KrdFreezeAscii.h"
#include "html/KrdFreezeBounds.h"
#include "html/KrdFreezeStyle.h"
#include "platform/html/Charset.h"
#include "platform/html/HtmlTree.h"

namespace html = plat::html;

// Goes unescaped into a double-quoted attribute, both in WriteHead and in FrozenPageAsText, so it
// must hold no double quote; the keywords use single ones.
const char* const kFreezeContentPolicy =
    "default-src 'self'; script-src 'none'; object-src 'none'; frame-src 'self'; "
    "style-src 'self' 'unsafe-inline'";

namespace {

using html::kNoNode;
using html::Node;
using html::NodeKind;

// Compares exactly, so callers pass names that are already lower-case.
bool IsIn(std::string_view in_Name, std::initializer_list<std::string_view> in_List) {
    return std::find(in_List.begin(), in_List.end(), in_Name) != in_List.end();
}

// A URL as a browser takes it from an attribute: C0 controls and blanks around it gone.
std::string_view TrimUrl(std::string_view in_Value) {
    while (!in_Value.empty() && static_cast<unsigned char>(in_Value.front()) <= 0x20) {
        in_Value.remove_prefix(1);
    }
    while (!in_Value.empty() && static_cast<unsigned char>(in_Value.back()) <= 0x20) {
        in_Value.remove_suffix(1);
    }
    return in_Value;
}

// The start of a URL as a browser reads its scheme: controls and blanks anywhere left out,
// lower-case.
std::string SchemeText(std::string_view in_Value) {
    std::string text;
    for (const char c : in_Value.substr(0, 64)) {
        if (static_cast<unsigned char>(c) > 0x20) {
            text.push_back(FreezeLowerChar(c));
        }
    }
    return text;
}

// A name that can only stand for a file directly inside the folder.
bool IsPlainLocalName(std::string_view in_Value) {
    // The characters allowed leave out "/", "\\", ":" and "%", so the name can hold no path,
    // scheme or escape. The test for a leading "." also refuses "." and "..".
    if (in_Value.empty() || in_Value.size() > 255 || in_Value.front() == '.') {
        return false;
    }
    return std::all_of(in_Value.begin(), in_Value.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '_' || c == '-';
    });
}

// Elements left out with everything they hold.
bool IsDroppedWithContent(std::string_view in_Name) {
    // Decide asks this before the list of kept elements, so a name added to both lists would be
    // dropped. A <base> has to go because it would change what the relative addresses of the whole
    // page point to.
    static const std::unordered_set<std::string_view> kNames = {
        "script", "template", "object", "embed",   "applet", "noembed", "noframes", "base",
        "param",  "bgsound",  "audio",  "video",   "source", "track",   "canvas",   "portal",
        "math",   "svg",      "keygen", "isindex", "dialog", "slot",    "search"};
    return kNames.count(in_Name) > 0;
}

// Elements written as they are (with their allowed attributes).
bool IsKeptElement(std::string_view in_Name) {
    // A name in neither this list nor the one above is unwrapped: its tags go and its content is
    // still walked. An element added here gets its attributes through KeepAttribute, so one with
    // an address of its own needs a rule there too.
    static const std::unordered_set<std::string_view> kNames = {
        "a",        "abbr",     "acronym",  "address", "area",   "article",  "aside",
        "b",        "basefont", "bdi",      "bdo",     "big",    "blink",    "blockquote",
        "body",     "br",       "button",   "caption", "center", "cite",     "code",
        "col",      "colgroup", "data",     "dd",      "del",    "details",  "dfn",
        "dir",      "div",      "dl",       "dt",      "em",     "fieldset", "figcaption",
        "figure",   "font",     "footer",   "form",    "frame",  "frameset", "h1",
        "h2",       "h3",       "h4",       "h5",      "h6",     "head",     "header",
        "hgroup",   "hr",       "html",     "i",       "iframe", "img",      "input",
        "ins",      "kbd",      "label",    "legend",  "li",     "link",     "main",
        "map",      "mark",     "marquee",  "menu",    "meta",   "meter",    "nav",
        "nobr",     "ol",       "optgroup", "option",  "output", "p",        "pre",
        "progress", "q",        "rb",       "rp",      "rt",     "rtc",      "ruby",
        "s",        "samp",     "section",  "select",  "small",  "span",     "strike",
        "strong",   "style",    "sub",      "summary", "sup",    "table",    "tbody",
        "td",       "textarea", "tfoot",    "th",      "thead",  "time",     "title",
        "tr",       "tt",       "u",        "ul",      "var",    "wbr"};
    return kNames.count(in_Name) > 0;
}

bool IsVoid(std::string_view in_Name) {
    // For these Run writes no end tag and walks no children. The names must be in step with the
    // HTML rules: an end tag written for a <br>, for instance, would be read as a second line
    // break.
    static const std::unordered_set<std::string_view> kNames = {
        "area", "base",  "basefont", "br",   "col",   "embed",  "frame", "hr",
        "img",  "input", "link",     "meta", "param", "source", "track", "wbr"};
    return kNames.count(in_Name) > 0;
}

// Attributes that carry no address and no script, on whatever element they stand.
bool IsPlainAttribute(std::string_view in_Name) {
    // Both prefixes are five characters long, so the size test asks for at least one more after
    // the hyphen. The characters are restricted because WriteAttribute writes names without
    // escaping them; a quote or "<" in a name would break the tag.
    if ((in_Name.starts_with("data-") || in_Name.starts_with("aria-")) && in_Name.size() > 5) {
        return std::all_of(in_Name.begin(), in_Name.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        });
    }
    // Whatever is not listed goes, such as "onclick", "action" or "srcset". Attributes that hold
    // an address do not belong here: KeepAttribute tests those by name before it comes to this
    // list.
    static const std::unordered_set<std::string_view> kNames = {
        "abbr",     "align",       "alink",       "alt",          "axis",         "bgcolor",
        "border",   "bordercolor", "cellpadding", "cellspacing",  "char",         "charoff",
        "checked",  "class",       "clear",       "color",        "cols",         "colspan",
        "compact",  "coords",      "datetime",    "dir",          "disabled",     "face",
        "for",      "frame",       "frameborder", "framespacing", "headers",      "height",
        "hidden",   "high",        "hspace",      "id",           "ismap",        "label",
        "lang",     "leftmargin",  "link",        "low",          "marginheight", "marginwidth",
        "max",      "maxlength",   "media",       "method",       "min",          "multiple",
        "name",     "nohref",      "noresize",    "noshade",      "nowrap",       "open",
        "optimum",  "placeholder", "readonly",    "rel",          "reversed",     "role",
        "rows",     "rowspan",     "rules",       "scope",        "scrolling",    "selected",
        "shape",    "size",        "span",        "start",        "step",         "summary",
        "tabindex", "target",      "text",        "title",        "topmargin",    "translate",
        "type",     "valign",      "value",       "vlink",        "vspace",       "width",
        "wrap"};
    return kNames.count(in_Name) > 0;
}

bool IsSafeStyle(std::string_view in_Css, const KrdFreezeCleanContext& in_Context) {
    return IsSafeFrozenStyle(in_Css, in_Context.m_IsSavedFile);
}

// The refresh of a <meta>: a delay, and a target that is a saved page (or none).
bool IsLocalRefresh(std::string_view in_Content, const KrdFreezeCleanContext& in_Context) {
    // Peels the value step by step. "0; url='a.html'" loses the delay, then ";", then "url" and
    // "=", then the matching quotes, and "a.html" is asked about. With "5" nothing is left, so the
    // page just reloads itself and the refresh is allowed.
    std::string_view rest = TrimUrl(in_Content);
    while (!rest.empty() && ((rest.front() >= '0' && rest.front() <= '9') || rest.front() == '.')) {
        rest.remove_prefix(1);
    }
    rest = TrimUrl(rest);
    if (!rest.empty() && (rest.front() == ';' || rest.front() == ',')) {
        rest = TrimUrl(rest.substr(1));
    }
    if (rest.size() >= 3 && FreezeLowerText(rest.substr(0, 3)) == "url") {
        // "url" counts as a keyword only with "=" after it. In "0;urls.html" there is none, so
        // rest stays "urls.html" and is asked about as a whole.
        std::string_view after = TrimUrl(rest.substr(3));
        if (!after.empty() && after.front() == '=') {
            rest = TrimUrl(after.substr(1));
        }
    }
    if (rest.size() >= 2 && (rest.front() == '"' || rest.front() == '\'') &&
        rest.back() == rest.front()) {
        rest = rest.substr(1, rest.size() - 2);
    }
    return rest.empty() || in_Context.m_IsSavedPage(rest);
}

bool IsNavigable(std::string_view in_Value, const KrdFreezeCleanContext& in_Context) {
    // The scheme is compared in its folded form, but the saved-page question gets the trimmed
    // value, with its case and inner characters as they are. Any scheme not named here,
    // "javascript:" among them, passes only if the context knows the value as a saved page.
    const std::string scheme = SchemeText(in_Value);
    return scheme.starts_with("#") || scheme.starts_with("http://") ||
           scheme.starts_with("https://") || scheme.starts_with("mailto:") ||
           in_Context.m_IsSavedPage(TrimUrl(in_Value));
}

bool HasToken(std::string_view in_List, std::string_view in_Token) {
    // Only the list is folded, so in_Token must be given in lower case. Whole tokens are compared:
    // "stylesheets" does not match "stylesheet".
    const std::string list = FreezeLowerText(in_List);
    std::size_t i = 0;
    while (i < list.size()) {
        while (i < list.size() && IsFreezeBlank(list[i])) {
            ++i;
        }
        std::size_t lEnd = i;
        while (lEnd < list.size() && !IsFreezeBlank(list[lEnd])) {
            ++lEnd;
        }
        if (std::string_view(list).substr(i, lEnd - i) == in_Token) {
            return true;
        }
        i = lEnd;
    }
    return false;
}

// Null means the attribute is absent, which Decide and WriteStartTag treat differently from a
// present but empty value. The pointer leads into the tree and lives as long as it does.
const std::string* FindAttribute(const Node& in_Node, std::string_view in_Name) {
    for (const html::Attribute& attribute : in_Node.m_Attributes) {
        if (attribute.m_Name == in_Name) {
            return &attribute.m_Value;
        }
    }
    return nullptr;
}

// The tree holds decoded text, so each "&" is a real character and has to be escaped: text that
// reads "&lt;" goes out as "&amp;lt;" and shows the same again. Single quotes can stay, because
// WriteAttribute always delimits values with double ones.
void AppendEscaped(std::string& io_Out, std::string_view in_Text, bool in_bAttribute) {
    for (const char c : in_Text) {
        switch (c) {
            case '&':
                io_Out += "&amp;";
                break;
            case '<':
                io_Out += "&lt;";
                break;
            case '>':
                io_Out += "&gt;";
                break;
            case '"':
                io_Out += in_bAttribute ? "&quot;" : "\"";
                break;
            default:
                io_Out.push_back(c);
        }
    }
}

// Meant for one Run over one tree. It holds references, so the tree, the context and the output
// string must outlive it, and it appends to the output without clearing it first.
class Cleaner {
public:
    Cleaner(const html::Tree& in_Tree, const KrdFreezeCleanContext& in_Context, std::string& io_Out)
        : m_Tree(in_Tree), m_Context(in_Context), m_Out(io_Out) {}

    bool Run();

private:
    // What to do with an element.
    enum class Action { Keep, Unwrap, Drop };
    Action Decide(const Node& in_Node) const;
    // Writes the start tag with the attributes the allow-list keeps.
    void WriteStartTag(const Node& in_Node, std::string_view in_Name);
    void WriteAttribute(std::string_view in_Name, std::string_view in_Value);
    // The text of a <style> element.
    std::string StyleText(const Node& in_Node) const;
    // Writes a <style> element when its text, its "@import" rules left out, is safe (its
    // addresses are the page's: they stay as they are, and are checked). False when m_Continue
    // stopped the rewrite.
    bool WriteStyle(const Node& in_Node, std::uint64_t in_lDone, std::uint64_t in_lTotal);
    // The value the attribute keeps, or false when it goes.
    bool KeepAttribute(const Node& in_Node, const html::Attribute& in_Attribute) const;
    void WriteHead();
    void WriteDoctype();

    const html::Tree& m_Tree;
    const KrdFreezeCleanContext& m_Context;
    std::string& m_Out;
};

// Runs before any element is written, since a doctype counts only at the start. The identifiers
// are kept because browsers choose between quirks and standards mode by them.
void Cleaner::WriteDoctype() {
    const html::Doctype& doctype = m_Tree.m_Doctype;
    if (!doctype.m_bPresent) {
        return;  // quirks mode stays as the page had it
    }
    // The identifiers go between double quotes; without these three characters they can end
    // neither the quoted part nor the declaration.
    auto plain = [](std::string_view in_Text) {
        std::string text;
        for (const char c : in_Text) {
            if (c != '"' && c != '<' && c != '>') {
                text.push_back(c);
            }
        }
        return text;
    };
    std::string name;
    // The name is cut down to lower-case letters and digits; if nothing is left, "html" stands in,
    // so a doctype the page had never comes out without a name.
    for (const char c : doctype.m_Name) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            name.push_back(c);
        }
    }
    m_Out += "<!DOCTYPE " + (name.empty() ? std::string("html") : name);
    if (!doctype.m_PublicId.empty()) {
        m_Out += " PUBLIC \"" + plain(doctype.m_PublicId) + "\"";
        if (!doctype.m_SystemId.empty()) {
            m_Out += " \"" + plain(doctype.m_SystemId) + "\"";
        }
    } else if (!doctype.m_SystemId.empty()) {
        m_Out += " SYSTEM \"" + plain(doctype.m_SystemId) + "\"";
    }
    m_Out += ">";
}

// Run calls this straight after the <head> start tag, before any of the head's own content. A
// policy given in a <meta> governs only what follows it, and browsers look for the charset in the
// first 1024 bytes. The charset is fixed because the page handed to the cleaning is UTF-8 whatever
// it was before.
void Cleaner::WriteHead() {
    m_Out += "<meta http-equiv=\"Content-Security-Policy\" content=\"";
    m_Out += kFreezeContentPolicy;
    m_Out += "\"><meta charset=\"utf-8\">";
}

// Settles whether an element may stand at all; KeepAttribute later settles its attributes one by
// one. Some attribute checks rely on this one: the href of a <link> and the content of a <meta>
// are judged here and pass there unconditionally.
Cleaner::Action Cleaner::Decide(const Node& in_Node) const {
    // Comes before the tests by name, since an SVG element may share a name with an HTML one, such
    // as "a", "title" or "style", and would otherwise be judged by the HTML rules.
    if (in_Node.m_Space != html::Space::Html) {
        return Action::Drop;
    }
    const std::string& name = in_Node.m_Name;
    if (IsDroppedWithContent(name)) {
        return Action::Drop;
    }
    if (!IsKeptElement(name)) {
        return Action::Unwrap;  // noscript, xmp, custom and unknown elements: their content
    }
    if (name == "style") {
        // A style block of text only (checked as a whole when written); anything else goes.
        for (std::uint32_t lChild = in_Node.m_lFirstChild; lChild != kNoNode;
             lChild = m_Tree.m_Nodes[lChild].m_lNextSibling) {
            if (m_Tree.m_Nodes[lChild].m_Kind != NodeKind::Text) {
                return Action::Drop;
            }
        }
        return Action::Keep;
    }
    if (name == "meta") {
        // The presence of http-equiv alone decides which rule applies. A <meta> with both a name
        // and an http-equiv is judged as a refresh, so a content type or a policy of the page's
        // own goes even if it is also named.
        const std::string* pEquiv = FindAttribute(in_Node, "http-equiv");
        const std::string* pContent = FindAttribute(in_Node, "content");
        if (pEquiv != nullptr) {
            return FreezeLowerText(TrimUrl(*pEquiv)) == "refresh" && pContent != nullptr &&
                           IsLocalRefresh(*pContent, m_Context)
                       ? Action::Keep
                       : Action::Drop;
        }
        // Only a name and its content; a declared character set gives way to ours.
        return FindAttribute(in_Node, "name") != nullptr && pContent != nullptr ? Action::Keep
                                                                                : Action::Drop;
    }
    if (name == "link") {
        const std::string* pHref = FindAttribute(in_Node, "href");
        const std::string* pRel = FindAttribute(in_Node, "rel");
        // Without an address there is nothing to fetch, so the element does no more than carry its
        // plain attributes.
        if (pHref == nullptr) {
            return Action::Keep;
        }
        const std::string_view href = TrimUrl(*pHref);
        // Links a browser follows on its own, or that open the file as something else.
        for (const char* pFetched :
             {"prerender", "prefetch", "next", "alternate", "modulepreload", "preload"}) {
            // Runs before the stylesheet test and token by token, so rel="alternate stylesheet" is
            // dropped although it names a style sheet.
            if (pRel != nullptr && HasToken(*pRel, pFetched)) {
                return Action::Drop;
            }
        }
        const bool bSheet = pRel != nullptr && HasToken(*pRel, "stylesheet");
        // A style sheet must be a file the context knows as saved. Another kind, such as an icon,
        // needs only a name without a path, whether the context knows it or not.
        return (bSheet ? m_Context.m_IsSavedFile(href) : IsPlainLocalName(href)) ? Action::Keep
                                                                                 : Action::Drop;
    }
    return Action::Keep;
}

// Judges one attribute on its element, by name first: those that carry an address or a style have
// their own test, and the rest must be in the plain list. A false answer removes only the
// attribute; the element stays, so an <img> whose file was not saved is still written, without a
// src.
bool Cleaner::KeepAttribute(const Node& in_Node, const html::Attribute& in_Attribute) const {
    const std::string& name = in_Attribute.m_Name;
    const std::string& element = in_Node.m_Name;
    const std::string& value = in_Attribute.m_Value;
    if (name == "style") {
        return IsSafeStyle(value, m_Context);
    }
    if (name == "href") {
        if (element == "a" || element == "area") {
            return IsNavigable(value, m_Context);
        }
        // Decide has already dropped a <link> with an unacceptable address. On any element but a,
        // area and link, href has no meaning here and goes.
        return element == "link";  // checked with the element
    }
    if (name == "src") {
        // A frame shows a page, so its source must be a saved page; being some saved file is not
        // enough. For img and input, any saved file will do.
        if (element == "frame" || element == "iframe") {
            return m_Context.m_IsSavedPage(TrimUrl(value));
        }
        return (element == "img" || element == "input") && m_Context.m_IsSavedFile(TrimUrl(value));
    }
    if (name == "background") {
        return IsIn(element, {"body", "table", "tr", "td", "th"}) &&
               m_Context.m_IsSavedFile(TrimUrl(value));
    }
    if (name == "usemap") {
        // Only a map in the same page, such as "#menu", is accepted.
        return SchemeText(value).starts_with("#");
    }
    if (name == "content" || name == "http-equiv") {
        return element == "meta";  // checked with the element
    }
    // On a <link> or <meta> this would name the encoding of the page as it was, while the text
    // written is UTF-8.
    if (name == "charset") {
        return false;
    }
    return IsPlainAttribute(name);
}

// Decide keeps a <style> only when all its children are text, so joining their m_Text loses
// nothing.
std::string Cleaner::StyleText(const Node& in_Node) const {
    std::string css;
    for (std::uint32_t lChild = in_Node.m_lFirstChild; lChild != kNoNode;
         lChild = m_Tree.m_Nodes[lChild].m_lNextSibling) {
        css += m_Tree.m_Nodes[lChild].m_Text;
    }
    return css;
}

// The result says whether to go on, not whether anything was written: a style that fails the check
// is left out without a trace and the walk continues with true.
bool Cleaner::WriteStyle(const Node& in_Node, std::uint64_t in_lDone, std::uint64_t in_lTotal) {
    std::string css;
    const bool bWhole = RewriteFrozenStyle(
        StyleText(in_Node), [](std::string_view in_Url) { return std::string(in_Url); },
        [this, in_lDone, in_lTotal](std::uint64_t, std::uint64_t) {
            // The rewrite's own counts are ignored and the page's are passed on, so the progress
            // the caller sees does not jump to the scale of a single style block.
            return !m_Context.m_Continue || m_Context.m_Continue(in_lDone, in_lTotal);
        },
        css);
    if (!bWhole) {
        return false;
    }
    // Checks the rewritten text, not the original, so a block is not refused for an "@import" that
    // has already been left out.
    if (IsSafeStyle(css, m_Context)) {
        WriteStartTag(in_Node, in_Node.m_Name);
        // Written unescaped: a browser reads the content of <style> as raw text and decodes no
        // entities there, so "&gt;" would break a selector such as "ul > li".
        m_Out += css;
        m_Out += "</style>";
    }
    return true;
}

// The name is written as it stands. The lists in KeepAttribute see to it that it holds no
// character that could end the name or the tag.
void Cleaner::WriteAttribute(std::string_view in_Name, std::string_view in_Value) {
    m_Out += " ";
    m_Out += in_Name;
    m_Out += "=\"";
    AppendEscaped(m_Out, in_Value, true);
    m_Out += "\"";
}

// Writes attributes in the order of the tree and skips the refused ones. The caller adds whatever
// follows the start tag: content, WriteHead or an end tag.
void Cleaner::WriteStartTag(const Node& in_Node, std::string_view in_Name) {
    m_Out += "<";
    m_Out += in_Name;
    for (const html::Attribute& attribute : in_Node.m_Attributes) {
        if (!KeepAttribute(in_Node, attribute)) {
            continue;
        }
        // Whatever stands before WriteHead's output delays the charset declaration, so <html>
        // keeps just lang and dir, each up to 64 bytes, and <head> keeps none.
        if ((in_Node.m_Name == "html" &&
             (attribute.m_Value.size() > 64 || !IsIn(attribute.m_Name, {"lang", "dir"}))) ||
            in_Node.m_Name == "head") {
            continue;  // keeps the charset within the first 1024 bytes
        }
        WriteAttribute(attribute.m_Name, attribute.m_Value);
    }
    // A picture given only by "srcset" was saved as one file: it becomes the picture's source.
    const std::string* pSourceSet = FindAttribute(in_Node, "srcset");
    // Applies only if the page gave no src at all. A src that was present but refused above is not
    // replaced from srcset. The whole srcset value is asked about as one name.
    if (in_Node.m_Name == "img" && FindAttribute(in_Node, "src") == nullptr &&
        pSourceSet != nullptr && m_Context.m_IsSavedFile(TrimUrl(*pSourceSet))) {
        WriteAttribute("src", TrimUrl(*pSourceSet));
    }
    m_Out += ">";
}

// Walks the tree in document order with its own stack, so the depth of the page does not weigh on
// the call stack. False means the context stopped the work, and the output then ends in the middle
// of the page.
bool Cleaner::Run() {
    const std::uint64_t lTotal = m_Tree.m_Nodes.size();
    WriteDoctype();
    // The walk: an entry per open element, with the end tag to write when it closes.
    struct Open {
        std::uint32_t m_lNext;
        const std::string* m_pName;  // the element to close, or none
    };
    std::vector<Open> stack;
    // Node 0 is the document itself. It has no tag, hence no name to close; an unwrapped element
    // gets the same kind of entry.
    stack.push_back({m_Tree.m_Nodes[0].m_lFirstChild, nullptr});
    std::uint64_t lDone = 0;
    std::uint32_t lSinceAsked = 0;
    while (!stack.empty()) {
        Open& open = stack.back();
        // All children are done. An entry with a name owes an end tag, which is written here and
        // nowhere else, so tags always close in the reverse order of their opening.
        if (open.m_lNext == kNoNode) {
            if (open.m_pName != nullptr) {
                m_Out += "</";
                m_Out += *open.m_pName;
                m_Out += ">";
            }
            stack.pop_back();
            continue;
        }
        const std::uint32_t lIndex = open.m_lNext;
        const Node& node = m_Tree.m_Nodes[lIndex];
        // Must move on before any push_back below. A push may move the vector's storage, after
        // which "open" refers to nothing; and when the child's entry is popped, the walk has to
        // resume at the next sibling.
        open.m_lNext = node.m_lNextSibling;
        ++lDone;
        // Asks once per kContinueEvery nodes to keep the callback cheap. lDone counts the nodes
        // the walk has reached; those inside a dropped element are never reached, so it can end
        // well below lTotal.
        if (++lSinceAsked == html::kContinueEvery) {
            lSinceAsked = 0;
            if (m_Context.m_Continue && !m_Context.m_Continue(lDone, lTotal)) {
                return false;
            }
        }
        if (node.m_Kind == NodeKind::Text) {
            AppendEscaped(m_Out, node.m_Text, false);
            continue;
        }
        if (node.m_Kind != NodeKind::Element) {
            continue;  // comments
        }
        const Action action = Decide(node);
        if (action == Action::Drop) {
            continue;  // the subtree is skipped whole
        }
        if (action == Action::Unwrap) {
            // The children are written in place of the element: "<x-a>hi</x-a>" gives "hi".
            if (node.m_lFirstChild != kNoNode) {
                stack.push_back({node.m_lFirstChild, nullptr});
            }
            continue;
        }
        if (node.m_Name == "style") {
            // Styles take their own path, as their text must not go through AppendEscaped and may
            // be left out along with the tag.
            if (!WriteStyle(node, lDone, lTotal)) {
                return false;
            }
            continue;
        }
        WriteStartTag(node, node.m_Name);
        if (node.m_Name == "head") {
            WriteHead();
        }
        if (IsVoid(node.m_Name)) {
            continue;
        }
        if (node.m_Name == "iframe") {
            m_Out += "</iframe>";  // its content is no markup
            continue;
        }
        // An element without children is pushed too, with kNoNode as its next node, so the
        // following turn writes its end tag at once: "<p></p>".
        stack.push_back({node.m_lFirstChild, &node.m_Name});
    }
    return true;
}

// Cuts one label out of a longer text: blanks and quotes in front are skipped, and the label ends
// at the next blank, quote, ";", ">" or "/". Given "\"UTF-8\"/>" it returns "utf-8". The result is
// empty when no label is there, which callers take as none declared.
std::string Trimmed(std::string_view in_Text) {
    while (!in_Text.empty() &&
           (IsFreezeBlank(in_Text.front()) || in_Text.front() == '"' || in_Text.front() == '\'')) {
        in_Text.remove_prefix(1);
    }
    std::size_t lEnd = 0;
    while (lEnd < in_Text.size() && !IsFreezeBlank(in_Text[lEnd]) && in_Text[lEnd] != '"' &&
           in_Text[lEnd] != '\'' && in_Text[lEnd] != ';' && in_Text[lEnd] != '>' &&
           in_Text[lEnd] != '/') {
        ++lEnd;
    }
    return FreezeLowerText(in_Text.substr(0, lEnd));
}

// Two decoders of the browsers' list that no character set library has: the one of the labels
// of encodings too dangerous to decode (a page reads as one U+FFFD), and the one that maps the
// bytes from 0x80 up to U+F780 and on.
constexpr char kReplacementDecoder[] = "replacement";
// Both names can be the result of FrozenPageCharset. DecodeFrozenPage must catch them before it
// turns to html::DecodeToUtf8.
constexpr char kUserDefinedDecoder[] = "x-user-defined";

// U+FFFD in UTF-8.
constexpr char kReplacementCharacter[] = "\xEF\xBF\xBD";

// Bytes of x-user-defined in UTF-8: ASCII as it is, 0x80 to 0xFF as U+F780 to U+F7FF.
std::string DecodeUserDefined(std::string_view in_Bytes) {
    std::string text;
    // Three bytes is the most a single input byte can become, so the text never has to grow.
    text.reserve(in_Bytes.size() * 3);
    for (const char c : in_Bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            text.push_back(c);
            continue;
        }
        // Code points from U+0800 to U+FFFF take three bytes in UTF-8. Byte 0x80 becomes U+F780,
        // written EF 9E 80; byte 0xFF becomes U+F7FF, written EF 9F BF.
        const unsigned lCode = 0xF780u + (byte - 0x80u);
        text.push_back(static_cast<char>(0xE0u | (lCode >> 12)));
        text.push_back(static_cast<char>(0x80u | ((lCode >> 6) & 0x3Fu)));
        text.push_back(static_cast<char>(0x80u | (lCode & 0x3Fu)));
    }
    return text;
}

// A label as a browser knows it, mapped to the decoder's name; "" for none.
std::string DecoderFor(std::string_view in_Label) {
    // Normalised first, so the labels in the table must be lower-case and hold none of the
    // characters Trimmed stops at. "Latin1" finds "WINDOWS-1252". An unknown label and an empty
    // one both give "".
    const std::string label = Trimmed(in_Label);
    if (label.empty()) {
        return {};
    }
    struct Name {
        std::initializer_list<std::string_view> m_Labels;
        const char* m_pDecoder;
    };
    // Every label of the browsers' encoding list, by the decoder that reads it.
    static const Name kNames[] = {
        {{"unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "utf-8", "utf8",
          "x-unicode20utf8"},
         "UTF-8"},
        {{"866", "cp866", "csibm866", "ibm866"}, "IBM866"},
        {{"csisolatin2", "iso-8859-2", "iso-ir-101", "iso8859-2", "iso88592", "iso_8859-2",
          "iso_8859-2:1987", "l2", "latin2"},
         "ISO-8859-2"},
        {{"csisolatin3", "iso-8859-3", "iso-ir-109", "iso8859-3", "iso88593", "iso_8859-3",
          "iso_8859-3:1988", "l3", "latin3"},
         "ISO-8859-3"},
        {{"csisolatin4", "iso-8859-4", "iso-ir-110", "iso8859-4", "iso88594", "iso_8859-4",
          "iso_8859-4:1988", "l4", "latin4"},
         "ISO-8859-4"},
        {{"csisolatincyrillic", "cyrillic", "iso-8859-5", "iso-ir-144", "iso8859-5", "iso88595",
          "iso_8859-5", "iso_8859-5:1988"},
         "ISO-8859-5"},
        {{"arabic", "asmo-708", "csiso88596e", "csiso88596i", "csisolatinarabic", "ecma-114",
          "iso-8859-6", "iso-8859-6-e", "iso-8859-6-i", "iso-ir-127", "iso8859-6", "iso88596",
          "iso_8859-6", "iso_8859-6:1987"},
         "ISO-8859-6"},
        {{"csisolatingreek", "ecma-118", "elot_928", "greek", "greek8", "iso-8859-7", "iso-ir-126",
          "iso8859-7", "iso88597", "iso_8859-7", "iso_8859-7:1987", "sun_eu_greek"},
         "ISO-8859-7"},
        {{"csiso88598e", "csisolatinhebrew", "hebrew", "iso-8859-8", "iso-8859-8-e", "iso-ir-138",
          "iso8859-8", "iso88598", "iso_8859-8", "iso_8859-8:1988", "visual", "csiso88598i",
          "iso-8859-8-i", "logical"},
         "ISO-8859-8"},
        {{"csisolatin6", "iso-8859-10", "iso-ir-157", "iso8859-10", "iso885910", "l6", "latin6"},
         "ISO-8859-10"},
        {{"iso-8859-13", "iso8859-13", "iso885913"}, "ISO-8859-13"},
        {{"iso-8859-14", "iso8859-14", "iso885914"}, "ISO-8859-14"},
        {{"csisolatin9", "iso-8859-15", "iso8859-15", "iso885915", "iso_8859-15", "l9"},
         "ISO-8859-15"},
        {{"iso-8859-16"}, "ISO-8859-16"},
        {{"cskoi8r", "koi", "koi8", "koi8-r", "koi8_r"}, "KOI8-R"},
        {{"koi8-ru", "koi8-u"}, "KOI8-U"},
        {{"csmacintosh", "mac", "macintosh", "x-mac-roman"}, "MACINTOSH"},
        {{"dos-874", "iso-8859-11", "iso8859-11", "iso885911", "tis-620", "windows-874"}, "CP874"},
        {{"cp1250", "windows-1250", "x-cp1250"}, "WINDOWS-1250"},
        {{"cp1251", "windows-1251", "x-cp1251"}, "WINDOWS-1251"},
        {{"ansi_x3.4-1968", "ascii", "cp1252", "cp819", "csisolatin1", "ibm819", "iso-8859-1",
          "iso-ir-100", "iso8859-1", "iso88591", "iso_8859-1", "iso_8859-1:1987", "l1", "latin1",
          "us-ascii", "windows-1252", "x-cp1252"},
         "WINDOWS-1252"},
        {{"cp1253", "windows-1253", "x-cp1253"}, "WINDOWS-1253"},
        {{"cp1254", "csisolatin5", "iso-8859-9", "iso-ir-148", "iso8859-9", "iso88599",
          "iso_8859-9", "iso_8859-9:1989", "l5", "latin5", "windows-1254", "x-cp1254"},
         "WINDOWS-1254"},
        {{"cp1255", "windows-1255", "x-cp1255"}, "WINDOWS-1255"},
        {{"cp1256", "windows-1256", "x-cp1256"}, "WINDOWS-1256"},
        {{"cp1257", "windows-1257", "x-cp1257"}, "WINDOWS-1257"},
        {{"cp1258", "windows-1258", "x-cp1258"}, "WINDOWS-1258"},
        {{"x-mac-cyrillic", "x-mac-ukrainian"}, "MAC-UK"},
        {{"chinese", "csgb2312", "csiso58gb231280", "gb2312", "gb_2312", "gb_2312-80", "gbk",
          "iso-ir-58", "x-gbk"},
         "GBK"},
        {{"gb18030"}, "GB18030"},
        {{"big5", "big5-hkscs", "cn-big5", "csbig5", "x-x-big5"}, "BIG5-HKSCS"},
        {{"cseucpkdfmtjapanese", "euc-jp", "x-euc-jp"}, "EUC-JP"},
        {{"csiso2022jp", "iso-2022-jp"}, "ISO-2022-JP"},
        {{"csshiftjis", "ms932", "ms_kanji", "shift-jis", "shift_jis", "sjis", "windows-31j",
          "x-sjis"},
         "CP932"},
        {{"cseuckr", "csksc56011987", "euc-kr", "iso-ir-149", "korean", "ks_c_5601-1987",
          "ks_c_5601-1989", "ksc5601", "ksc_5601", "windows-949"},
         "CP949"},
        {{"csiso2022kr", "hz-gb-2312", "iso-2022-cn", "iso-2022-cn-ext", "iso-2022-kr",
          "replacement"},
         kReplacementDecoder},
        {{"unicodefffe", "utf-16be"}, "UTF-16BE"},
        {{"csunicode", "iso-10646-ucs-2", "ucs-2", "unicode", "unicodefeff", "utf-16", "utf-16le"},
         "UTF-16LE"},
        {{"x-user-defined"}, kUserDefinedDecoder},
    };
    for (const Name& name : kNames) {
        if (IsIn(label, name.m_Labels)) {
            return name.m_pDecoder;
        }
    }
    return {};
}

// The bytes browsers look through for a <meta> charset before they parse a page.
constexpr std::size_t kPrescanBytes = 1024;

// The browsers' look through the first bytes of a page (the prescan of the HTML standard):
// comments are passed over, and so is every other tag with its attributes, read as that look
// reads them; text is passed over byte by byte, the text of a <script> too, so a <meta> written
// inside a script counts. Reads no further than its end.
class Prescan {
public:
    // The cut falls wherever byte 1024 is, even inside a tag. NextAttribute reports an attribute
    // that runs into the end as none, so half a label is never used.
    explicit Prescan(std::string_view in_Bytes)
        : m_Bytes(in_Bytes.substr(0, std::min(in_Bytes.size(), kPrescanBytes))) {}

    // The label of the first <meta> that declares a character set a browser knows; "" when
    // none does.
    std::string Label();

private:
    // Both are stored in lower case as they are read, so they can be compared with lower-case
    // names directly.
    struct Attribute {
        std::string m_Name;
        std::string m_Value;
    };
    // To be asked only while More() holds: the subtraction is unsigned and would wrap if m_lAt
    // were past the end.
    bool At(std::string_view in_Lower) const {
        return m_Bytes.size() - m_lAt >= in_Lower.size() &&
               FreezeLowerText(m_Bytes.substr(m_lAt, in_Lower.size())) == in_Lower;
    }
    bool More() const { return m_lAt < m_Bytes.size(); }
    char Byte() const { return m_Bytes[m_lAt]; }
    // Reads the next attribute of a tag; false at the tag's end (or the bytes' end).
    bool NextAttribute(Attribute& io_Attribute);
    void SkipBlanksAndSlashes();
    // The label a <meta> declares, by the attributes from m_lAt on; "" when it declares none.
    std::string MetaLabel();

    std::string_view m_Bytes;
    std::size_t m_lAt = 0;
};

void Prescan::SkipBlanksAndSlashes() {
    while (More() && (IsFreezeBlank(Byte()) || Byte() == '/')) {
        ++m_lAt;
    }
}

// Leaves m_lAt behind the attribute, ready for the next call. On false, m_lAt stands at the tag's
// ">" or at the end of the bytes, and the callers step over that ">" themselves.
bool Prescan::NextAttribute(Attribute& io_Attribute) {
    io_Attribute = {};
    SkipBlanksAndSlashes();
    if (!More() || Byte() == '>') {
        return false;
    }
    // The name: up to "=" (not its first byte), a blank, "/" or ">".
    while (More()) {
        const char c = Byte();
        // A leading "=" is taken as part of the name, so each call uses up at least one byte and
        // the loops over attributes come to an end.
        if (c == '=' && !io_Attribute.m_Name.empty()) {
            break;
        }
        if (IsFreezeBlank(c) || c == '/' || c == '>') {
            break;
        }
        io_Attribute.m_Name.push_back(FreezeLowerChar(c));
        ++m_lAt;
    }
    while (More() && IsFreezeBlank(Byte())) {
        ++m_lAt;
    }
    // For "nowrap x=1" the blanks are passed and "x" is found instead of "=", so "nowrap" comes
    // back with an empty value and the next call starts at "x".
    if (!More() || Byte() != '=') {
        return More();  // an attribute without a value
    }
    ++m_lAt;
    while (More() && IsFreezeBlank(Byte())) {
        ++m_lAt;
    }
    if (More() && (Byte() == '"' || Byte() == '\'')) {
        const char quote = Byte();
        // Inside quotes, ">" and blanks belong to the value. If the closing quote is not found,
        // the attribute may have been cut short and is not reported.
        for (++m_lAt; More() && Byte() != quote; ++m_lAt) {
            io_Attribute.m_Value.push_back(FreezeLowerChar(Byte()));
        }
        if (!More()) {
            return false;
        }
        ++m_lAt;
        return true;
    }
    while (More() && !IsFreezeBlank(Byte()) && Byte() != '>') {
        io_Attribute.m_Value.push_back(FreezeLowerChar(Byte()));
        ++m_lAt;
    }
    // A value that ends with the bytes may have been cut, for instance "utf-8" down to "utf", so
    // it does not count.
    return More();
}

// The charset a "content" value names ("text/html; charset=utf-8"), as browsers extract it.
std::string ContentCharset(std::string_view in_Lower) {
    // Looks for "charset" followed by "=", blanks allowed between. In "charset; charset=koi8-r"
    // the first occurrence has no "=", so the search goes on and finds "koi8-r". The value must
    // already be lower-case.
    for (std::size_t lAt = in_Lower.find("charset"); lAt != std::string_view::npos;
         lAt = in_Lower.find("charset", lAt)) {
        // Steps over the word before anything else, so that the next search does not find the same
        // occurrence again.
        lAt += 7;
        std::size_t i = lAt;
        while (i < in_Lower.size() && IsFreezeBlank(in_Lower[i])) {
            ++i;
        }
        if (i == in_Lower.size() || in_Lower[i] != '=') {
            continue;
        }
        ++i;
        while (i < in_Lower.size() && IsFreezeBlank(in_Lower[i])) {
            ++i;
        }
        if (i == in_Lower.size()) {
            return {};
        }
        if (in_Lower[i] == '"' || in_Lower[i] == '\'') {
            // A quote that is opened but never closed gives no label; the rest of the text is not
            // guessed at.
            const std::size_t lClose = in_Lower.find(in_Lower[i], i + 1);
            return lClose == std::string_view::npos
                       ? std::string()
                       : std::string(in_Lower.substr(i + 1, lClose - i - 1));
        }
        std::size_t lEnd = i;
        while (lEnd < in_Lower.size() && !IsFreezeBlank(in_Lower[lEnd]) && in_Lower[lEnd] != ';') {
            ++lEnd;
        }
        return std::string(in_Lower.substr(i, lEnd - i));
    }
    return {};
}

// Reads all attributes before deciding, since their order is free. A charset found in "content"
// counts only if http-equiv="content-type" stands in the same tag; a charset attribute needs no
// such company.
std::string Prescan::MetaLabel() {
    std::unordered_set<std::string> names;
    bool bPragma = false;
    bool bNeedPragma = false;
    std::string label;
    Attribute attribute;
    while (NextAttribute(attribute)) {
        if (!names.insert(attribute.m_Name).second) {
            continue;  // only the first of a name counts
        }
        if (attribute.m_Name == "http-equiv") {
            bPragma = bPragma || attribute.m_Value == "content-type";
        } else if (attribute.m_Name == "content" && label.empty()) {
            label = ContentCharset(attribute.m_Value);
            bNeedPragma = !label.empty();
        } else if (attribute.m_Name == "charset") {
            label = attribute.m_Value;
            bNeedPragma = false;
        }
    }
    // A label without a decoder counts as no declaration, so Label goes on to the next <meta>.
    if (label.empty() || (bNeedPragma && !bPragma) || DecoderFor(label).empty()) {
        return {};
    }
    return label;
}

std::string Prescan::Label() {
    while (More()) {
        if (At("<!--")) {
            // Starts two bytes in, at the hyphens of the opening, so "<!-->" is a whole comment by
            // itself.
            const std::size_t lEnd = m_Bytes.find("-->", m_lAt + 2);
            if (lEnd == std::string_view::npos) {
                return {};
            }
            m_lAt = lEnd + 3;
            continue;
        }
        // Needs a blank or "/" after the name, so "<metadata>" is read as another tag, and a
        // "<meta" that ends the bytes declares nothing.
        if (At("<meta") && m_Bytes.size() - m_lAt > 5 &&
            (IsFreezeBlank(m_Bytes[m_lAt + 5]) || m_Bytes[m_lAt + 5] == '/')) {
            m_lAt += 5;
            const std::string label = MetaLabel();
            if (!label.empty()) {
                return label;
            }
            // MetaLabel has stopped at the tag's ">"; this steps over it.
            ++m_lAt;
            continue;
        }
        const bool bEndTag = At("</");
        const std::size_t lName = m_lAt + (bEndTag ? 2 : 1);
        const bool bLetter = lName < m_Bytes.size() && FreezeLowerChar(m_Bytes[lName]) >= 'a' &&
                             FreezeLowerChar(m_Bytes[lName]) <= 'z';
        if (Byte() == '<' && bLetter) {
            // Another tag: its name, then its attributes, are passed over.
            while (More() && !IsFreezeBlank(Byte()) && Byte() != '>') {
                ++m_lAt;
            }
            Attribute attribute;
            // The attributes are read, not searched for the next ">", so that a ">" or "<meta"
            // inside a quoted value is not taken for markup.
            while (NextAttribute(attribute)) {
            }
        } else if (At("<!") || At("</") || At("<?")) {
            const std::size_t lEnd = m_Bytes.find('>', m_lAt);
            if (lEnd == std::string_view::npos) {
                return {};
            }
            // Stops on the ">" itself; the step at the end of the loop passes it, as it does for a
            // tag and for a byte of text.
            m_lAt = lEnd;
        }
        ++m_lAt;
    }
    return {};
}

}  // namespace

// The charset of the first <meta> that declares one, as a label. Browsers look in the first
// 1024 bytes before they parse (Prescan), and their parser honours a later one too (reading
// the page again): so the whole page counts, but for comments and scripts, which hold no
// element.
std::string MetaCharset(std::string_view in_Bytes) {
    // The prescan has the first word, as in browsers: a label it accepts is returned even if a
    // later <meta> names another.
    const std::string prescanned = Prescan(in_Bytes).Label();
    if (!prescanned.empty()) {
        return prescanned;
    }
    const std::string start = FreezeLowerText(in_Bytes);
    for (std::size_t lMeta = start.find('<'); lMeta != std::string::npos;
         lMeta = start.find('<', lMeta + 1)) {
        const std::string_view at = std::string_view(start).substr(lMeta);
        for (const auto& [pOpen, pClose] : {std::pair{"<!--", "-->"}, {"<script", "</script"}}) {
            if (at.starts_with(pOpen)) {
                // Jumps to the closing mark, while "at" still shows the opening one. The test for
                // "<meta" below therefore fails, and the search resumes behind the comment or
                // script.
                lMeta = start.find(pClose, lMeta + 4);
                if (lMeta == std::string::npos) {
                    return {};
                }
            }
        }
        if (!at.starts_with("<meta")) {
            continue;
        }
        const std::size_t lEnd = start.find('>', lMeta);
        const std::string_view tag =
            std::string_view(start).substr(lMeta, lEnd == std::string::npos ? lEnd : lEnd - lMeta);
        // Finds both forms, since "charset=" stands in the tag either as an attribute or within
        // "content". For content="text/html; charset=koi8-r" the rest after "=" is cut at the
        // quote by Trimmed, giving "koi8-r". The label is not checked against the decoders here.
        const std::size_t lCharset = tag.find("charset");
        if (lCharset == std::string_view::npos) {
            continue;
        }
        std::string_view rest = tag.substr(lCharset + 7);
        while (!rest.empty() && IsFreezeBlank(rest.front())) {
            rest.remove_prefix(1);
        }
        if (rest.empty() || rest.front() != '=') {
            continue;
        }
        return Trimmed(rest.substr(1));
    }
    return {};
}

// Bounds, parses, then writes, each step on the result of the one before. The input must already
// be UTF-8, as DecodeFrozenPage gives it. If the context stops the writing, io_Out holds the part
// written up to then, so it counts only when the status is a success.
plat::Status CleanFrozenPage(std::string_view in_Utf8, const KrdFreezeCleanContext& in_Context,
                             std::string& io_Out) {
    io_Out.clear();
    std::function<bool()> proceed;
    if (in_Context.m_Continue) {
        // The parser's question takes no counts, and the number of nodes is not known before the
        // tree exists, so the caller sees 0 of 1 for as long as the parse lasts.
        proceed = [&in_Context] { return in_Context.m_Continue(0, 1); };
    }
    // Must live as long as page is read, which may be a view of it.
    std::string bounded;
    const std::string_view page = BoundFrozenPage(in_Utf8, bounded);
    // A limit set by the caller replaces the computed one. Otherwise the parser's memory allowance
    // grows with the page as bounded, plus a fixed base so that a tiny page has room too.
    const std::uint64_t lAllowance = in_Context.m_lMaxParserBytes != 0
                                         ? in_Context.m_lMaxParserBytes
                                         : kParserBytesPerPageByte * page.size() + kParserBytesBase;
    const plat::Result<html::Tree> tree = html::Parse(page, proceed, lAllowance);
    if (!tree) {
        return tree.GetStatus();  // nothing of the page is written
    }
    // Frees the bounded copy before the output is built, so the two do not take memory together.
    // From here on, page may point at released text: its size can still be used, its characters
    // cannot.
    bounded.clear();
    bounded.shrink_to_fit();
    io_Out.reserve(page.size() + 256);
    if (!Cleaner(*tree, in_Context, io_Out).Run()) {
        return plat::Status::Failure(plat::ErrorCode::Cancelled,
                                     "the cleaning of a frozen page was stopped");
    }
    return {};
}

// Gives the label, not a decoder, in the form FrozenPageCharset takes as declared: "text/html;
// Charset=\"UTF-8\"" gives "utf-8". It looks at the first "charset" only and returns "" if no "="
// follows.
std::string CharsetOfContentType(std::string_view in_ContentType) {
    const std::string lower = FreezeLowerText(in_ContentType);
    const std::size_t lAt = lower.find("charset");
    if (lAt == std::string::npos) {
        return {};
    }
    std::string_view rest = std::string_view(lower).substr(lAt + 7);
    while (!rest.empty() && IsFreezeBlank(rest.front())) {
        rest.remove_prefix(1);
    }
    return !rest.empty() && rest.front() == '=' ? Trimmed(rest.substr(1)) : std::string();
}

// The order is the rule: a byte order mark outranks a declared label, which outranks the page's
// own <meta>, and windows-1252 is what remains. An empty result means a label was given but no
// decoder reads it.
std::string FrozenPageCharset(std::string_view in_Bytes, std::string_view in_Declared) {
    if (in_Bytes.starts_with("\xEF\xBB\xBF")) {
        return "UTF-8";
    }
    if (in_Bytes.starts_with("\xFF\xFE")) {
        return "UTF-16LE";
    }
    if (in_Bytes.starts_with("\xFE\xFF")) {
        return "UTF-16BE";
    }
    // A declared label decides by itself. If it is unknown the result is "", and the page's own
    // <meta> is not asked.
    if (!Trimmed(in_Declared).empty()) {
        return DecoderFor(in_Declared);
    }
    const std::string meta = MetaCharset(in_Bytes);
    if (meta.empty()) {
        return "WINDOWS-1252";
    }
    const std::string decoder = DecoderFor(meta);
    // A page that declares UTF-16 in its own bytes cannot be UTF-16: browsers read UTF-8; and
    // one declaring x-user-defined there is read as windows-1252.
    if (decoder == kUserDefinedDecoder) {
        return "WINDOWS-1252";
    }
    // The <meta> was found by reading the bytes as ASCII, which would not have worked on UTF-16,
    // where each of those letters takes two bytes.
    return decoder.starts_with("UTF-16") ? "UTF-8" : decoder;
}

// On false io_Utf8 is empty, either because the charset has no decoder or because the decoding
// failed.
bool DecodeFrozenPage(std::string_view in_Bytes, std::string_view in_Declared,
                      std::string& io_Utf8) {
    io_Utf8.clear();
    const std::string charset = FrozenPageCharset(in_Bytes, in_Declared);
    if (charset.empty()) {
        return false;
    }
    std::string_view bytes = in_Bytes;
    // A mark here is also what chose the charset above, so the bytes removed always belong to the
    // decoder used. Left in, the mark would become a character at the start of the page.
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    } else if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
        bytes.remove_prefix(2);
    }
    // This name and the next are handled here because they are names of this code's own table, not
    // of a character set library.
    if (charset == kReplacementDecoder) {
        // The whole page reads as one replacement character.
        io_Utf8 = bytes.empty() ? std::string() : std::string(kReplacementCharacter);
        return true;
    }
    if (charset == kUserDefinedDecoder) {
        io_Utf8 = DecodeUserDefined(bytes);
        return true;
    }
    plat::Result<std::string> decoded = html::DecodeToUtf8(bytes, charset);
    if (!decoded) {
        return false;
    }
    io_Utf8 = std::move(decoded).Value();
    return true;
}

// Shows the bytes without choosing a charset and without parsing: the page around them is fixed
// and the text is escaped, so no markup in them takes effect. The same policy and charset are
// written as in a cleaned page.
std::string FrozenPageAsText(std::string_view in_Bytes) {
    std::string page = "<html><head><meta http-equiv=\"Content-Security-Policy\" content=\"";
    page += kFreezeContentPolicy;
    page += "\"><meta charset=\"utf-8\"></head><body><pre>";
    std::string text;
    text.reserve(in_Bytes.size());
    for (const char c : in_Bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // Without a charset a byte from 0x80 up has no certain meaning, so each one becomes its
        // own U+FFFD; a letter stored in two such bytes shows as two marks. The result is valid
        // UTF-8 whatever the input. Tabs and line ends stay, as <pre> shows them.
        if (byte >= 0x80 || (byte < 0x20 && !IsFreezeBlank(c))) {
            text += "\xEF\xBF\xBD";
        } else {
            text.push_back(c);
        }
    }
    AppendEscaped(page, text, false);
    page += "</pre></body></html>";
    return page;
}
