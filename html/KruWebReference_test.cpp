/*
 * Checks the two functions of the web reference header against tables of inputs and expected
 * answers. One test resolves a reference against a page address and compares the result, or
 * expects none; the other asks whether an attribute value would run a script. Each row runs under
 * a trace of its inputs, so a failure names its row, and a new case needs only a new row.
 */
#include "html/KruWebReference.h"

#include <gtest/gtest.h>

namespace {

struct ResolveCase {
    const char* m_pBase;
    const char* m_pReference;
    const char* m_pResolved;  // null: no web address
};

TEST(KruWebReferenceTest, ResolvesAgainstThePageAsABrowserDoes) {
    // The port, two folders, file name and query each show whether the right parts survive:
    // "../x.css" drops "sub" and keeps ":8080", and "?y=2" keeps "page.html" but replaces "x=1".
    constexpr const char* kPage = "http://a.test:8080/dir/sub/page.html?x=1";
    // In "../../../../x.css" the first two ".." use up "sub" and "dir"; the other two find the
    // root and change nothing, which leaves "/x.css".
    const ResolveCase cases[] = {
        // Relative paths take the page's folder; "." and ".." go, never above the root.
        {kPage, "img/a.gif", "http://a.test:8080/dir/sub/img/a.gif"},
        {kPage, "./a.gif", "http://a.test:8080/dir/sub/a.gif"},
        {kPage, "../x.css", "http://a.test:8080/dir/x.css"},
        {kPage, "../../../../x.css", "http://a.test:8080/x.css"},
        {kPage, "a/./b/../c.gif", "http://a.test:8080/dir/sub/a/c.gif"},
        {kPage, "..", "http://a.test:8080/dir/"},
        {kPage, "pic.php?id=3", "http://a.test:8080/dir/sub/pic.php?id=3"},
        {kPage, "?y=2", "http://a.test:8080/dir/sub/page.html?y=2"},
        // Rooted paths take the server; "//" the scheme; absolute addresses stand alone.
        {kPage, "/top.gif", "http://a.test:8080/top.gif"},
        {kPage, "//b.test/x.gif", "http://b.test/x.gif"},
        {"https://a.test/p", "//b.test:81/x", "https://b.test:81/x"},
        {kPage, "HTTPS://c.test/y/../z.gif", "https://c.test/z.gif"},
        {kPage, "http://c.test", "http://c.test/"},
        // Fragments are left out; blanks around and line ends inside are ignored.
        {kPage, "b.gif#part", "http://a.test:8080/dir/sub/b.gif"},
        {kPage, "  b.gif\n ", "http://a.test:8080/dir/sub/b.gif"},
        {kPage, "b\n.g\tif", "http://a.test:8080/dir/sub/b.gif"},
        {"http://a.test", "x.gif", "http://a.test/x.gif"},
        {kPage, "a b.gif?x y", "http://a.test:8080/dir/sub/a%20b.gif?x%20y"},
        // Nothing for what is no web address.
        {kPage, "", nullptr},
        {kPage, "   ", nullptr},
        {kPage, "#top", nullptr},
        {kPage, "C:\\x.gif", nullptr},
        {kPage, "C:/x.gif", nullptr},
        {kPage, "\\x.gif", nullptr},
        {kPage, "\\\\server\\share\\x.gif", nullptr},
        {kPage, "img\\a.gif", nullptr},
        {kPage, "file:///etc/passwd", nullptr},
        {kPage, "ftp://a.test/x", nullptr},
        {kPage, "data:image/gif;base64,R0lG", nullptr},
        {kPage, "javascript:alert(1)", nullptr},
        {kPage, "mailto:x@a.test", nullptr},
        {kPage, "http:x.gif", nullptr},
        {kPage, "http://", nullptr},
        {kPage, "//", nullptr},
        {"file:///C:/page.html", "x.gif", nullptr},
        {"", "x.gif", nullptr},
        {"http://\\:81/", "x.gif", nullptr},
        {"http://a.test/d\\e/", "x.gif", nullptr},
        {"", "http://a.test/x.gif", "http://a.test/x.gif"},
    };
    for (const ResolveCase& test : cases) {
        SCOPED_TRACE(std::string(test.m_pBase) + " + " + test.m_pReference);
        const std::optional<std::string> resolved =
            ResolveWebReference(test.m_pBase, test.m_pReference);
        if (test.m_pResolved == nullptr) {
            // The streamed *resolved is evaluated only when the expectation fails, that is when
            // there is a value to print, so the empty optional of a passing row is never
            // dereferenced.
            EXPECT_FALSE(resolved) << *resolved;
        } else {
            // An ASSERT, since the next line dereferences the result: a missing value ends the
            // whole test here, and the rows after it are not run.
            ASSERT_TRUE(resolved);
            EXPECT_EQ(*resolved, test.m_pResolved);
        }
    }
}

TEST(KruWebReferenceTest, TellsScriptAddressesAsABrowserReadsThem) {
    // Decimal 106 and hexadecimal 6A are both "j". "&#0000106avascript" has leading zeros and no
    // semicolon, so the number must end at the first character that is no digit. "&#1130;" is
    // another character, so all its digits have to be read, and a bare "javascript" has no colon
    // and thus no scheme.
    const std::pair<const char*, bool> cases[] = {
        {"javascript:go()", true},      {"JavaScript:go()", true},
        {"  javascript:x", true},       {"java\tscript:x", true},
        {"java\nscript:x", true},       {"\x01javascript:x", true},
        {"&#106;avascript:x", true},    {"&#x6A;avascript:x", true},
        {"&#0000106avascript:x", true}, {"javascript&colon;x", true},
        {"jav&Tab;ascript:x", true},    {"vbscript:msgbox", true},
        {"VBScript:x", true},           {"http://a.test/javascript:x", false},
        {"page.html", false},           {"javascriptx:y", false},
        {"&#1130;avascript:x", false},  {"", false},
        {"javascript", false},
    };
    for (const auto& [pValue, bScript] : cases) {
        SCOPED_TRACE(pValue);
        EXPECT_EQ(IsScriptURL(pValue), bScript);
    }
}

}  // namespace
