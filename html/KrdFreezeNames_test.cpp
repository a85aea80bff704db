#include "html/KrdFreezeNames.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
    KrdFreezeKind m_Kind;
    int m_lNumber;
    const char* m_pUrl;
    const char* m_pName;
};

TEST(KrdFreezeNamesTest, NamesByKindNumberAndExtension) {
    const NameCase cases[] = {
        {KrdFreezeKind::Image, 3, "http://a.test/x/pic.JPG", "Image3.JPG"},
        {KrdFreezeKind::Image, 1, "http://a.test/img/logo", "Image1.gif"},
        {KrdFreezeKind::Image, 1, "http://a.test/pic.php?id=3", "Image1.php"},
        {KrdFreezeKind::Image, 1, "http://a.test/pic?id=3.png", "Image1.gif"},
        {KrdFreezeKind::Image, 2, "http://a.test/a.b/logo", "Image2.gif"},
        {KrdFreezeKind::Image, 1, "http://host.test", "Image1.gif"},
        {KrdFreezeKind::Image, 1, "http://a.test/x.gif#frag", "Image1.gif"},
        {KrdFreezeKind::Image, 1, "http://a.test/x.", "Image1.gif"},
        {KrdFreezeKind::Stylesheet, 2, "http://a.test/s.css", "Stylesheet2.css"},
        {KrdFreezeKind::Stylesheet, 1, "http://a.test/style", "Stylesheet1.css"},
        {KrdFreezeKind::Link, 1, "http://a.test/next.htm", "Link1.htm"},
        {KrdFreezeKind::Link, 4, "http://a.test/next", "Link4.html"},
        {KrdFreezeKind::Frame, 1, "http://a.test/sub/inner.html", "Frame1.html"},
        // Only plain extensions are kept: nothing that leaves the folder or changes the name's
        // meaning.
        {KrdFreezeKind::Image, 1, "http://a.test/x.g%2Fif", "Image1.gif"},
        {KrdFreezeKind::Image, 1, "http://a.test/x.a..b", "Image1.b"},
        {KrdFreezeKind::Image, 1, "http://a.test/x.gif ", "Image1.gif"},
        {KrdFreezeKind::Image, 1, "http://a.test/x.abcdefghijk", "Image1.gif"},
        {KrdFreezeKind::Image, 1, "x.\\..\\..\\evil", "Image1.gif"},
        // A file kept as it is never gets the extension of a page or a script.
        {KrdFreezeKind::Image, 1, "http://a.test/evil.html", "Image1.gif"},
        {KrdFreezeKind::Image, 1, "http://a.test/evil.SVG", "Image1.gif"},
        {KrdFreezeKind::Stylesheet, 1, "http://a.test/evil.js", "Stylesheet1.css"},
    };
    for (const NameCase& test : cases) {
        SCOPED_TRACE(test.m_pUrl);
        EXPECT_EQ(MakeFreezeName(test.m_Kind, test.m_lNumber, test.m_pUrl), test.m_pName);
    }
}

}  // namespace
