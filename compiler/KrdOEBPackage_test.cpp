// The Open eBook package reader and the package's metadata, over packages written by the
// tests.
#include "compiler/KrdOEBPackage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "compiler/KrdOEBMetaData.h"
#include "compiler/KrdOebAddress.h"
#include "compiler/KrdSourceText.h"
#include "foundation/KruText.h"
#include "foundation/files/FilesTestSupport.h"
#include "testsupport/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using quillora::testing::WinPath;
using quillora::testing::WriteFileBytes;

std::string N(const wstring& in_Text) {
    return NarrowText(in_Text);
}

// Metadata in mixed case: the sections and single values are found in any case, the
// filtered scans only as written.
const char kMixedCasePackage[] = R"(<?xml version="1.0"?>
<package unique-identifier="id">
<Metadata xmlns:dc="http://purl.org/dc/elements/1.1/">
  <DC:Title>The <i>River</i> Book</DC:Title>
  <dc:creator>No Role Given</dc:creator>
  <dc:creator opf:role="aut" opf:file-as="Doe">Jane &amp; John Doe</dc:creator>
  <dc:creator role="ill">An Illustrator</dc:creator>
  <DC:CREATOR role="aut">Shouted Author</DC:CREATOR>
  <dc:creator role="AUT">Capital Role</dc:creator>
  <dc:creator role = "aut">Ann &lt;Second&gt; Author</dc:creator>
  <dc:identifier id="id" scheme="uuid">urn:uuid:1234</dc:identifier>
  <dc:identifier scheme="isbn">0-12-345678-9</dc:identifier>
  <dc:identifier scheme="ISBN">9-99-999999-9</dc:identifier>
  <dc:identifier scheme="isbn">978-0-12-345678-6</dc:identifier>
  <dc:language>FR-ca</dc:language>
  <dc:publisher>Books &amp; Co <!-- not shown --></dc:publisher>
  <dc:rights>&copy; 2001</dc:rights>
  <dc:date>2001-02-03</dc:date>
  <dc:description>A <b>book</b> of rivers.</dc:description>
</Metadata>
<manifest>
  <item id="a" href="a.html" media-type="application/xhtml+xml"/>
</manifest>
<spine><itemref idref="a"/></spine>
</package>
)";

class PackageTest : public quillora::testing::FileTest {
protected:
    wstring WritePackage(const std::string& in_Text, const std::string& in_Name = "book.opf") {
        fs::create_directories(TempPath("pkg"));
        WriteFileBytes(TempPath("pkg") / in_Name, in_Text);
        return WinPath(TempPath("pkg"));
    }
};

TEST_F(PackageTest, MetadataValuesFollowTheScannerRules) {
    KrdOEBPackage package;
    package.SetFolder(WritePackage(kMixedCasePackage));
    ASSERT_TRUE(package.Read());
    EXPECT_EQ(N(package.GetTitle()), "The <i>River</i> Book");
    // Role before or after other attributes, blanks around "="; no role, another role, the
    // element or the value in capitals: not an author.
    EXPECT_EQ(N(package.GetAuthors()), "Jane &amp; John Doe ; Ann &lt;Second&gt; Author");
    EXPECT_EQ(N(package.GetIdentifier()), "urn:uuid:1234");
    EXPECT_EQ(N(package.GetIsbn()), "0-12-345678-9 ; 978-0-12-345678-6");
    EXPECT_EQ(N(package.GetLanguageCode()), "3");
    EXPECT_EQ(N(package.GetDate()), "2001-02-03");
    EXPECT_EQ(N(package.GetDescription()), "A <b>book</b> of rivers.");
    EXPECT_EQ(N(package.GetTemplateName()), "OEB");

    KrdOEBMetaData meta;
    meta.SetSourceFolder(WinPath(TempPath("pkg")));
    ASSERT_TRUE(meta.Open());
    EXPECT_EQ(N(meta.GetAuthor()), "Jane & John Doe ; Ann <Second> Author");
    EXPECT_EQ(N(meta.GetPublisher()), "Books & Co ");
    EXPECT_EQ(N(meta.GetCopyright()), "\xA9 2001");
    EXPECT_EQ(N(meta.GetTitle()), "The <i>River</i> Book");
    // The identifier is no file name: the book is named by its hash.
    EXPECT_EQ(N(meta.GetIsbn()), N(KrdOEBMetaData::IdentifierName(u"urn:uuid:1234")));
    EXPECT_EQ(N(meta.GetRealIsbn()), "0-12-345678-9 ; 978-0-12-345678-6");
    EXPECT_EQ(N(meta.GetSearchLanguage()), "3");
    EXPECT_EQ(N(meta.GetOverviewPage()), "999999998");
    EXPECT_EQ(N(meta.GetOverviewText()), "A <b>book</b> of rivers.");
    EXPECT_EQ(N(meta.GetTemplateName()), "OEB");
    EXPECT_EQ(N(meta.GetBookVersion()), "1.0");
    EXPECT_EQ(N(meta.GetMergingLevel()), "2");
    EXPECT_EQ(N(meta.GetOpenLevel()), "1");
    EXPECT_EQ(N(meta.GetBodyAttributes()), "text=\"black\" bgcolor=\"white\" ");
    EXPECT_EQ(N(meta.GetTextDate()), "2001-02-03");
    EXPECT_EQ(meta.GetBookType(), 1);
    for (const wstring& value : {meta.GetDeweyDecimal(), meta.GetWebSiteUrl(), meta.GetCoverType(),
                                 meta.GetBackground()}) {
        EXPECT_TRUE(value.empty());
    }
    // Nothing is written back: setters change nothing, Close and RenameBook only say yes.
    meta.SetAuthor(u"Someone Else");
    meta.SetTitle(u"Other");
    EXPECT_EQ(N(meta.GetAuthor()), "Jane & John Doe ; Ann <Second> Author");
    EXPECT_EQ(N(meta.GetTitle()), "The <i>River</i> Book");
    EXPECT_TRUE(meta.Close());
    EXPECT_TRUE(meta.RenameBook(WinPath(TempPath("pkg")), u"New"));
    wstring extraName;
    wstring extraValue;
    EXPECT_FALSE(meta.PopExtraAttribute(extraName, extraValue));
    EXPECT_TRUE(meta.GetFileName(0, WinPath(TempPath("pkg"))).empty());
    EXPECT_EQ(N(meta.GetFileName(KrdOEBMetaData::kPackageFile, WinPath(TempPath("pkg")))),
              "book.opf");
}

// Author, publisher and rights keep the characters that the book's code page lacks as the
// title keeps them: as references, never as '?'.
TEST_F(PackageTest, PersonValuesKeepCharactersBeyondTheCodePage) {
    WritePackage(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><package><metadata>"
        "<dc:title>\xE3\x81\x93 Live</dc:title>"
        "<dc:creator role=\"aut\">Live \xE3\x81\x93\xE3\x81\xAE &amp; &#1046;</dc:creator>"
        "<dc:publisher>\xD0\x96 &#8212; Co</dc:publisher>"
        "<dc:rights>&#169; \xE7\xAB\xA0</dc:rights>"
        "</metadata><manifest></manifest><spine></spine></package>");
    KrdOEBMetaData meta;
    meta.SetSourceFolder(WinPath(TempPath("pkg")));
    ASSERT_TRUE(meta.Open());
    EXPECT_EQ(N(meta.GetTitle()), "&#12371; Live");
    EXPECT_EQ(N(meta.GetAuthor()), "Live &#12371;&#12398; & &#1046;");
    EXPECT_EQ(N(meta.GetPublisher()), "&#1046; \x97 Co");
    EXPECT_EQ(N(meta.GetCopyright()), "\xA9 &#31456;");
}

// An EPUB 2 package writes its elements with namespace prefixes; names are read with or
// without one, and the identifier names the book by one plain file name.
TEST_F(PackageTest, PrefixedElementsAndIdentifierNames) {
    KrdOEBPackage package;
    package.SetFolder(WritePackage(R"(<?xml version="1.0"?>
<opf:package xmlns:opf="http://www.idpf.org/2007/opf">
  <opf:metadata xmlns:dc="http://purl.org/dc/elements/1.1/" unique-identifier="x">
    <dc:title>
      Live   Manual
    </dc:title>
    <titles>not the title</titles>
    <dc:creator opf:file-as="P &lt;p@e.org&gt;" opf:role="aut">P &lt;p@e.org&gt;</dc:creator>
    <dc:language>de</dc:language>
    <dc:date opf:event="published">2015-09-22</dc:date>
    <!-- <dc:identifier>commented.out</dc:identifier> -->
    <dc:identifier opf:scheme="URI">debian-live.alioth.debian.org/manual/epub/x.epub</dc:identifier>
  </opf:metadata>
  <opf:manifest><opf:item id="a" href="a.html" media-type="text/html"/></opf:manifest>
  <opf:spine><opf:itemref idref="a"/></opf:spine>
</opf:package>)"));
    ASSERT_TRUE(package.Read());
    EXPECT_EQ(N(package.GetIdentifier()), "debian-live.alioth.debian.org/manual/epub/x.epub");
    EXPECT_EQ(N(package.GetAuthors()), "P &lt;p@e.org&gt;");
    EXPECT_EQ(N(package.GetLanguageCode()), "4");
    EXPECT_EQ(N(package.GetDate()), "2015-09-22");
    KrdOebPackageManifest manifest;
    manifest.Load(package.GetManifestSection());
    ASSERT_EQ(manifest.GetItemCount(), 1u);
    EXPECT_EQ(N(manifest.GetItem(0).GetHref()), "a.html");
    KrdOebPackageSpine spine;
    spine.Load(package.GetSpineSection());
    EXPECT_EQ(spine.GetIdrefs(), (std::vector<wstring>{u"a"}));

    KrdOEBMetaData meta;
    meta.SetSourceFolder(WinPath(TempPath("pkg")));
    ASSERT_TRUE(meta.Open());
    EXPECT_EQ(N(meta.GetTitle()), "Live Manual");
    EXPECT_EQ(N(meta.GetAuthor()), "P <p@e.org>");
    EXPECT_EQ(N(meta.GetSearchLanguage()), "4");
    EXPECT_EQ(
        N(meta.GetIsbn()),
        N(KrdOEBMetaData::IdentifierName(u"debian-live.alioth.debian.org/manual/epub/x.epub")));

    const std::pair<const char16_t*, const char*> names[] = {
        {u"0-12-345678-9", "0-12-345678-9"},
        {u" 978-0-12-345678-6 ", "978-0-12-345678-6"},
        {u"", ""},
        {u"a/b", "OEB-"},
        {u"urn:uuid:5946f730", "OEB-"},
        {u"..", "OEB-"},
        {u"123456789012345678901234567890", "123456789012345678901234567890"},
        {u"1234567890123456789012345678901", "OEB-"},
    };
    for (const auto& [pIdentifier, pName] : names) {
        const std::string name = N(KrdOEBMetaData::IdentifierName(pIdentifier));
        if (std::string(pName) == "OEB-") {
            EXPECT_EQ(name.size(), 20u) << N(pIdentifier);
            EXPECT_EQ(name.substr(0, 4), "OEB-") << N(pIdentifier);
        } else {
            EXPECT_EQ(name, pName) << N(pIdentifier);
        }
    }
    // One identifier, one name; two identifiers, two names.
    EXPECT_EQ(KrdOEBMetaData::IdentifierName(u"urn:uuid:1"),
              KrdOEBMetaData::IdentifierName(u"urn:uuid:1"));
    EXPECT_NE(KrdOEBMetaData::IdentifierName(u"urn:uuid:1"),
              KrdOEBMetaData::IdentifierName(u"urn:uuid:2"));
}

TEST_F(PackageTest, LanguageCodes) {
    const std::pair<const char16_t*, int> cases[] = {
        {u"en", 2},          {u"EN-gb", 2},       {u"fr", 3},      {u"Fr", 3},  {u"nl", 1},
        {u"de", 4},          {u"it", 5},          {u"pt-BR", 6},   {u"es", 7},  {u"da", 9},
        {u"fi", 10},         {u"sv", 12},         {u"tr", 13},     {u"pl", 14}, {u"cs", 15},
        {u"sk", 16},         {u"no", 11},         {u"nob", 11},    {u"no-", 8}, {u"no-bok", 8},
        {u"no-nynorsk", 11}, {u"NO-NYNORSK", 11}, {u"nynorsk", 2}, {u"", 2},    {u"x", 2},
        {u"ja", 2},          {u" en", 2},
    };
    for (const auto& [pLanguage, lCode] : cases) {
        EXPECT_EQ(KrdOEBPackage::LanguageCode(pLanguage), lCode) << N(pLanguage);
    }
    // Asked twice, the same code; an absent language gives English.
    KrdOEBPackage package;
    package.SetFolder(WritePackage("<metadata></metadata>"));
    ASSERT_TRUE(package.Read());
    EXPECT_EQ(N(package.GetLanguageCode()), "2");
    EXPECT_EQ(N(package.GetLanguageCode()), "2");
}

TEST_F(PackageTest, ManifestAndSpine) {
    const char kSections[] = R"(<package><manifest>
  <item href="a.html" media-type="text/x-oeb1-document" id="a"/>
  <item media-type="image/gif" id="pic" href="pics/cat.gif"/>
  <!-- <item id="hidden" href="hidden.html" media-type="text/html"/> -->
  <!-- a note --><item id="after" href="after.html" media-type="text/html"/>
  <item id="four" fallback="x" href="four.html" media-type="text/html"/>
  <item
     />
  <item id="noslash" href="n.html" media-type="text/html"></item>
</MANIFEST>
<spine toc="ncx">
  <itemref idref="a"/>
  <itemref linear="no" idref="after"/>
  <itemref idref="missing"/>
  <itemref linear="yes"/>
  <!-- <itemref idref="hidden"/> -->
  <itemref idref="four"/>
</spine></package>)";
    KrdOEBPackage package;
    package.SetFolder(WritePackage(kSections));
    ASSERT_TRUE(package.Read());

    KrdOebPackageManifest manifest;
    manifest.Load(package.GetManifestSection());
    struct Item {
        std::string m_Id, m_Href, m_Type;
    };
    const std::vector<Item> expected = {
        {"a", "a.html", "text/x-oeb1-document"},
        {"pic", "pics/cat.gif", "image/gif"},
        {"after", "after.html", "text/html"},
        // A fourth attribute pushes the media type out of the three pairs read.
        {"four", "four.html", ""},
        // An item without "/>" runs to the next one's: its own pairs are still the first.
        {"noslash", "n.html", "text/html"},
    };
    ASSERT_EQ(manifest.GetItemCount(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        KrdOebPackageManifestItem& item = manifest.GetItem(i);
        EXPECT_EQ(N(item.GetId()), expected[i].m_Id) << i;
        EXPECT_EQ(N(item.GetHref()), expected[i].m_Href) << i;
        EXPECT_EQ(N(item.GetMediaType()), expected[i].m_Type) << i;
    }
    EXPECT_TRUE(manifest.FindItem(u"pics/cat.gif", false));
    EXPECT_EQ(manifest.GetIndex(), 1u);
    EXPECT_TRUE(manifest.FindItem(u"after", true));
    EXPECT_EQ(manifest.GetIndex(), 2u);
    EXPECT_FALSE(manifest.FindItem(u"AFTER", true));
    EXPECT_FALSE(manifest.FindItem(u"hidden", true));
    EXPECT_TRUE(manifest.SelectIndex(4));
    EXPECT_FALSE(manifest.SelectIndex(5));

    KrdOebPackageSpine spine;
    spine.Load(package.GetSpineSection());
    EXPECT_EQ(spine.GetIdrefs(), (std::vector<wstring>{u"a", u"after", u"missing", u"four"}));
    for (const char16_t* pIdref : {u"a", u"after", u"missing", u"four", u"", u""}) {
        EXPECT_EQ(spine.Next(), pIdref);
    }
}

// A comment runs from "<!--" to the next "-->" (to the end of the text when none follows);
// tags inside it are no entries, and a tag right after its end is one.
// The addresses of a package are URL paths: escapes decoded, "." and ".." folded inside the
// package, the place after "#" kept; a reference of the book's code page is part of the name.
TEST(PackageAddresses, AddressesBecomeThePathsOfTheirFiles) {
    const struct {
        const char16_t* m_pDocument;
        const char16_t* m_pLink;
        const char* m_pResolved;  // empty: refused
    } cases[] = {
        {u"", u"sp%20ace.html", "sp ace.html"},
        {u"", u"sub/../docs/b.html", "docs/b.html"},
        {u"", u"./a%2Fb/%2e%2e/c.html#x%20y", "c.html#x%20y"},
        {u"", u"caf%C3%A9.html", "caf\xE9.html"},  // UTF-8
        {u"", u"caf%E9.html", "caf\xE9.html"},     // not UTF-8: Windows-1252
        {u"", u"%D0%B3.html", "&#1075;.html"},     // beyond the code page: a reference
        {u"", u"100%.html", "100%.html"},          // no escape
        {u"", u"&#1075;&#1083;.html#&#1075;", "&#1075;&#1083;.html#&#1075;"},
        {u"", u"a.html#top", "a.html#top"},
        {u"text/ch.html", u"../pics/c%20at.gif", "pics/c at.gif"},
        {u"text/ch.html", u"#n", "text/ch.html#n"},
        {u"text/ch.html", u"%2e%2e/%2e%2e/x.html", ""},  // out of the package
        {u"", u"../x.html", ""},
        {u"", u"/etc/passwd", ""},
        {u"", u"http://e.org/a.html", ""},
        {u"", u"a/..", ""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(N(test.m_pLink));
        wstring resolved;
        const bool bResolved = ResolveOebAddress(test.m_pDocument, test.m_pLink, resolved);
        EXPECT_EQ(bResolved ? N(resolved) : std::string(), test.m_pResolved);
    }
    // The manifest holds the files' paths; an href that leads out stays as written.
    KrdOebPackageManifest manifest;
    manifest.Load(
        u"<item id=\"a\" href=\"sp%20ace.html\" media-type=\"text/html\"/>"
        u"<item id=\"b\" href=\"sub/../docs/b.html\" media-type=\"text/html\"/>"
        u"<item id=\"c\" href=\"../out.html\" media-type=\"text/html\"/>");
    ASSERT_EQ(manifest.GetItemCount(), 3u);
    EXPECT_EQ(N(manifest.GetItem(0).GetHref()), "sp ace.html");
    EXPECT_EQ(N(manifest.GetItem(1).GetHref()), "docs/b.html");
    EXPECT_EQ(N(manifest.GetItem(2).GetHref()), "../out.html");
    EXPECT_TRUE(manifest.FindItem(u"docs/b.html", false));
}

// A path of the package, book text, names its file in Unicode: each reference its character
// (one beyond the basic plane too), each unit its code page character; what is no reference of
// a character stays as written.
TEST(PackageAddresses, PathsNameTheirFilesInUnicode) {
    const struct {
        const char16_t* m_pBookText;
        const char* m_pUtf8;
    } cases[] = {
        {u"&#1075;&#1083;.html", "\xD0\xB3\xD0\xBB.html"},
        {u"docs/&#31456;.html", "docs/\xE7\xAB\xA0.html"},
        {u"&#128512;", "\xF0\x9F\x98\x80"},
        {u"caf\u00E9 \u0080.html", "caf\xC3\xA9 \xE2\x82\xAC.html"},  // code page units
        {u"a&b&#;&#x433;&#12", "a&b&#;&#x433;&#12"},
        {u"&#0;&#55296;&#1114112;&#99999999999;", "&#0;&#55296;&#1114112;&#99999999999;"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(N(test.m_pBookText));
        EXPECT_EQ(BookTextToUtf8(test.m_pBookText), test.m_pUtf8);
    }
}

TEST(PackageComments, TagsInsideCommentsAreSkipped) {
    struct Case {
        const char16_t* m_pSection;
        std::vector<wstring> m_Ids;
    };
    const Case cases[] = {
        // A comment holding tags, an entry right after its end.
        {u"<!-- <item id=\"x\"/> <item id=\"y\"/> --><item id=\"a\"/>", {u"a"}},
        // An unclosed comment hides everything after it.
        {u"<item id=\"a\"/><!-- <item id=\"x\"/> <item id=\"y\"/>", {u"a"}},
        // Comments one after the other; entries between and after them.
        {u"<!-- 1 --><!-- 2 --><item id=\"a\"/><!-- <item id=\"x\"/> --><item id=\"b\"/>",
         {u"a", u"b"}},
        // The dashes that end the comment also end an opener inside it.
        {u"<!-- x <!--><item id=\"a\"/>", {u"a"}},
        // An opener inside a comment does not reach past the comment's end.
        {u"<!-- <!-- --><item id=\"a\"/><!-- <item id=\"x\"/> -->", {u"a"}},
        // "<!-->" opens a comment that its own dashes do not close.
        {u"<!--><item id=\"x\"/> --><item id=\"a\"/>", {u"a"}},
        // A tag that starts right at a comment's end, and dashes outside any comment.
        {u"--><item id=\"a\"/><!----><item id=\"b\"/>", {u"a", u"b"}},
    };
    for (const Case& test : cases) {
        KrdOebPackageManifest manifest;
        manifest.Load(test.m_pSection);
        std::vector<wstring> ids;
        for (std::size_t i = 0; i < manifest.GetItemCount(); ++i) {
            ids.push_back(manifest.GetItem(i).GetId());
        }
        EXPECT_EQ(ids, test.m_Ids) << N(test.m_pSection);
    }
    // The section's opening and closing tags are found outside comments too.
    EXPECT_EQ(N(KrdOEBPackage::FindElement(
                  u"<!-- <metadata>old</metadata> --><Metadata>new<!-- </metadata> --></metadata>",
                  u"metadata")),
              "new<!-- </metadata> -->");
    EXPECT_EQ(N(KrdOEBPackage::FindElement(u"<!-- x <!--><metadata>seen</metadata>", u"metadata")),
              "seen");
    EXPECT_EQ(N(KrdOEBPackage::FindFilteredElements(
                  u"<!-- <dc:creator role=\"aut\">Old</dc:creator> --><dc:creator "
                  u"role=\"aut\">New</dc:creator><!-- <dc:creator role=\"aut\">Late",
                  u"dc:creator", u"role", u"aut")),
              "New");
}

TEST_F(PackageTest, FindingThePackageFile) {
    // None in the folder, one only in a subfolder, a folder that does not exist.
    fs::create_directories(TempPath("empty/sub"));
    WriteFileBytes(TempPath("empty/sub/book.opf"), kMixedCasePackage);
    for (const fs::path& folder : {TempPath("empty"), TempPath("nowhere")}) {
        KrdOEBPackage package;
        package.SetFolder(WinPath(folder));
        EXPECT_TRUE(package.GetFilePath().empty());
        EXPECT_FALSE(package.Read());
        EXPECT_TRUE(package.GetTitle().empty());
        KrdOEBMetaData meta;
        meta.SetSourceFolder(WinPath(folder));
        EXPECT_FALSE(meta.Open());
        EXPECT_TRUE(meta.IsOpen());
        EXPECT_TRUE(meta.GetAuthor().empty());
        EXPECT_TRUE(meta.GetOverviewPage().empty());
        EXPECT_FALSE(meta.Open());  // open already
    }
    // Two package files: the first name in order; an empty description gives no overview.
    WritePackage("<metadata><dc:title>B</dc:title></metadata>", "b.opf");
    WritePackage("<metadata><dc:title>A</dc:title><dc:description></dc:description></metadata>",
                 "a.opf");
    KrdOEBMetaData meta;
    meta.SetSourceFolder(WinPath(TempPath("pkg")));
    ASSERT_TRUE(meta.Open());
    EXPECT_EQ(N(meta.GetTitle()), "A");
    EXPECT_TRUE(meta.GetOverviewPage().empty());
}

TEST_F(PackageTest, SourceFolderSetsEveryDerivedFolder) {
    KrdOEBMetaData meta;
    meta.SetSourceFolder(u"C:\\dev\\quillora\\articles\\BookCompiler\\River");
    EXPECT_EQ(N(meta.GetSourceFolder()), "C:\\dev");
    EXPECT_EQ(N(meta.GetDevelopmentRoot()), "C:\\dev");
    EXPECT_EQ(N(meta.GetExternalFilesFolder()), "C:\\dev");
    EXPECT_EQ(N(meta.GetToolsFolder()), "C:\\dev");
    meta.SetSourceFolder(u"C:\\books\\River");
    EXPECT_EQ(N(meta.GetSourceFolder()), "C:\\books\\River");
    EXPECT_EQ(N(meta.GetToolsFolder()), "C:\\books\\River");
}

}  // namespace
