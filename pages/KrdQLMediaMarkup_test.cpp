// The markup of one medium from the fixture book's templates: the player sizes of every format
// (built-in and flexible sets), the picture branch's size and border attributes, the medium's
// placeholders, and the size comment of a player file.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "attributes/KrdTemplatePrefs.h"
#include "foundation/KruText.h"
#include "library/KrdLibrary.h"
#include "pages/KrdMediaFlags.h"
#include "pages/KrdQLMediaDO.h"
#include "pages/MediaPageTestSupport.h"

namespace quillora::testing {
namespace {

// ---- presentation kinds

TEST_F(MediaPageTest, PresentationKindByFormat) {
    // Both objects stand for article 5 and differ only in their template set, so each format is
    // put to the built-in and the flexible rules side by side.
    std::unique_ptr<KrdQLMediaDO> pObject = Object(5);
    std::unique_ptr<KrdQLMediaDO> pFlexible = Object(5);
    pFlexible->AttachTemplatePrefs(m_Library.GetTemplatePrefs(kFixtureFlexibleSet));
    struct Case {
        std::uint16_t m_wFormat;
        int m_lBuiltIn;
        int m_lFlexible;
    };
    // The flexible set's kinds are its "SpecialFormat #" list: 1 GIF 5, 2 JPEG 4, 4 and 10
    // players, 8 HTML, 24 its own player file; every other format 0.
    const Case cases[] = {
        {0, 0, 0}, {1, 5, 5}, {2, 4, 4},  {3, 2, 0},  {4, 2, 2},  {7, 2, 0},
        {8, 3, 3}, {9, 1, 0}, {10, 2, 2}, {23, 2, 0}, {24, 2, 6}, {200, 2, 0},
    };
    // The two columns part where a format is not in the flexible list: format 3 gives 2 and 0.
    // Format 200, far above the other formats here, still gives 2 with the built-in set, and
    // format 24 gives 2 and 6.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_wFormat);
        EXPECT_EQ(test.m_lBuiltIn, pObject->GetPresentationKind(test.m_wFormat));
        EXPECT_EQ(test.m_lFlexible, pFlexible->GetPresentationKind(test.m_wFormat));
    }
}

// The placeholder tag comes back with its tokens unfilled; filling them is a separate step.
// NoTemplateGivesTheImagePlaceholder below expects the same tag after that step, with the id and
// empty sizes in place.
TEST_F(MediaPageTest, ImagePlaceholderKeepsItsPlaceholders) {
    EXPECT_EQ(u"<IMG BORDER=0 QP_MEDIA_ID=**aidee** WIDTH=**rochav** HEIGHT=**gova**>",
              Object(5)->GetImagePlaceholder());
}

// ---- player sizes

struct PlayerSizeCase {
    // Also becomes the test's name suffix through the lambda at the end of the instantiation, so
    // it must be unique and hold only letters, digits and underscores, as GoogleTest requires.
    const char* m_pName;
    std::uint16_t m_wFormat;
    bool m_bEmbedded;
    bool m_bFullScreenPage;
    // Asked sizes are text, and each one counts on its own. Empty text, "0" and text that is not a
    // whole number, such as "12x" or "wide", are treated as not asked, and the template set's
    // default is expected instead.
    const char16_t* m_pWidthIn;
    const char16_t* m_pHeightIn;
    // When false, the two output texts below are not compared, so their empty values in the table
    // state no expectation.
    bool m_bHasMarkup;
    // Defaults taken from numbers are expected padded to ten digits, as in "0000000180", while an
    // accepted asked size keeps its own spelling, as in "400".
    const char16_t* m_pWidthOut;
    const char16_t* m_pHeightOut;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of PlayerSizeCase. Without it a failure would print the struct's raw bytes instead of the case
// name.
void PrintTo(const PlayerSizeCase& in_Case, std::ostream* io_pOut) {
    *io_pOut << in_Case.m_pName;
}

// The fixture already brings in the GoogleTest base class, so only the parameter interface is
// added here; deriving from TestWithParam as well would bring in that base a second time.
class PlayerSizeTest : public MediaPageTest,
                       public ::testing::WithParamInterface<PlayerSizeCase> {};

// The fixture's built-in set: video 320 x 240 (embedded 160 x 120), QuickTime 480 x 360
// (embedded 240 x 180), sound 200 x 16, Flash 550 x 400 (embedded 275 x 200, "Flash SFr"
// 100% x 90%), DVD film and RealAudio sizes absent.
TEST_P(PlayerSizeTest, SizesEachFormatAsItsTemplateSays) {
    const PlayerSizeCase& test = GetParam();
    std::unique_ptr<KrdQLMediaDO> pObject = Object(5);
    pObject->SetEmbedded(test.m_bEmbedded);
    pObject->GetExporter().SetFullScreenPage(test.m_bFullScreenPage);
    const wstring name = u"ObjID01";
    // Kept as a constant beside the working copy, so that the full-screen cases can compare the
    // whole text afterwards.
    const wstring templateHtml = u"<EMBED SRC=\"**Kovetz**\" WIDTH=**rochav** HEIGHT=**gova**>";
    wstring html = templateHtml;
    // A start value that no size can equal shows whether the call wrote the output. The Ipix case
    // relies on it: markup is reported, yet both texts are expected to remain "stale".
    wstring width = u"stale";
    wstring height = u"stale";
    // On a full-screen page the formats other than 10 are expected to leave the sizes alone, so
    // they start empty and must end empty. Format 10 is still sized there and keeps the stale
    // start, which proves that it was overwritten.
    if (test.m_bFullScreenPage && test.m_wFormat != 10) {
        width.clear();
        height.clear();
    }
    EXPECT_EQ(test.m_bHasMarkup,
              pObject->BuildPlayerMarkup(test.m_wFormat, u"C:\\m\\clip", test.m_pWidthIn,
                                         test.m_pHeightIn, width, height, html, &name));
    // A format without a player promises nothing about the size texts, so they are checked only
    // when markup is reported.
    if (test.m_bHasMarkup) {
        EXPECT_EQ(wstring(test.m_pWidthOut), width);
        EXPECT_EQ(wstring(test.m_pHeightOut), height);
    }
    // Untouched means the entire template, with its path and size tokens still in place, not
    // merely the sizes.
    if (test.m_bFullScreenPage && test.m_wFormat != 10) {
        EXPECT_EQ(templateHtml, html);
    }
}

// Width and height are settled separately. QuickTime embedded with only 400 asked keeps "400" and
// takes the embedded default height 180; on its own page the asked 400 x 300 gives way to 480 x
// 360. Sound differs, keeping an asked 300 x 20 on its own page too. Sizes absent from the set
// come out as ten zeros, as for RealAudio.
INSTANTIATE_TEST_SUITE_P(
    BuiltInFormats, PlayerSizeTest,
    ::testing::Values(
        PlayerSizeCase{"QuickEmbeddedAskedWidth", 4, true, false, u"400", u"", true, u"400",
                       u"0000000180"},
        PlayerSizeCase{"QuickOwnPageIgnoresAsked", 4, false, false, u"400", u"300", true,
                       u"0000000480", u"0000000360"},
        PlayerSizeCase{"QuickVREmbeddedWithoutSizes", 21, true, false, u"", u"", true,
                       u"0000000000", u"0000000000"},
        PlayerSizeCase{"AviEmbedded", 3, true, false, u"", u"", true, u"0000000160", u"0000000120"},
        PlayerSizeCase{"Mpeg1OwnPage", 5, false, false, u"", u"", true, u"0000000320",
                       u"0000000240"},
        PlayerSizeCase{"Mpeg2EmbeddedAskedZeroIsNotAsked", 6, true, false, u"0", u"12x", true,
                       u"0000000000", u"0000000000"},
        PlayerSizeCase{"SoundKeepsAskedOnOwnPage", 7, false, false, u"300", u"20", true, u"300",
                       u"20"},
        PlayerSizeCase{"MidiEmbeddedDefault", 13, true, false, u"", u"", true, u"0000000200",
                       u"0000000016"},
        PlayerSizeCase{"MoleculeEmbedded", 19, true, false, u"", u"150", true, u"0000000275",
                       u"150"},
        PlayerSizeCase{"MoleculeOwnPage", 20, false, false, u"", u"", true, u"0000000550",
                       u"0000000400"},
        PlayerSizeCase{"RealAudioOwnPage", 22, false, false, u"", u"", true, u"0000000000",
                       u"0000000000"},
        PlayerSizeCase{"ShockwaveEmbedded", 23, true, false, u"64", u"48", true, u"64", u"48"},
        PlayerSizeCase{"FlashOwnPage", 10, false, false, u"100", u"", true, u"0000000550",
                       u"0000000400"},
        PlayerSizeCase{"FlashEmbeddedNotANumber", 10, true, false, u"wide", u"", true,
                       u"0000000275", u"0000000200"},
        PlayerSizeCase{"FlashSFOwnPageTakesTextsUnchanged", 16, false, false, u"", u"", true,
                       u"100%", u"90%"},
        PlayerSizeCase{"FlashHLEmbedded", 18, true, false, u"", u"", true, u"0000000275",
                       u"0000000200"},
        PlayerSizeCase{"FlashPixOwnPage", 14, false, false, u"", u"", true, u"0000000550",
                       u"0000000400"},
        PlayerSizeCase{"IpixHasNoSizes", 15, false, false, u"", u"", true, u"stale", u"stale"},
        PlayerSizeCase{"FlashOnFullScreenPageIsSized", 10, false, true, u"", u"", true,
                       u"0000000550", u"0000000400"},
        PlayerSizeCase{"AviOnFullScreenPageUntouched", 3, false, true, u"", u"", true, u"", u""},
        PlayerSizeCase{"QuickOnFullScreenPageUntouched", 4, true, true, u"", u"", true, u"", u""},
        PlayerSizeCase{"GifHasNoPlayer", 1, false, false, u"", u"", false, u"", u""},
        PlayerSizeCase{"JpgHasNoPlayer", 2, false, false, u"", u"", false, u"", u""},
        PlayerSizeCase{"HtmlHasNoPlayer", 8, false, false, u"", u"", false, u"", u""},
        PlayerSizeCase{"NoneHasNoPlayer", 9, false, false, u"", u"", false, u"", u""},
        PlayerSizeCase{"SwaHasNoPlayer", 11, true, false, u"", u"", false, u"", u""},
        PlayerSizeCase{"UndefinedHasNoPlayer", 0, true, false, u"", u"", false, u"", u""},
        PlayerSizeCase{"FormatAboveTheBuiltInOnes", 24, true, false, u"", u"", false, u"", u""}),
    [](const ::testing::TestParamInfo<PlayerSizeCase>& in_Info) { return in_Info.param.m_pName; });

// The flexible set: format 4 has no embedded sizes (480 x 360), format 10 has them (275 x 200
// embedded, 550 x 400 on its own page), format 24 is its own player file.
class FlexiblePlayerTest : public MediaPageTest {
protected:
    // Each call makes a new object that the caller owns, so embedding and full-screen settings of
    // one case cannot reach the next.
    std::unique_ptr<KrdQLMediaDO> FlexibleObject() {
        std::unique_ptr<KrdQLMediaDO> pObject = Object(5);
        pObject->AttachTemplatePrefs(m_Library.GetTemplatePrefs(kFixtureFlexibleSet));
        return pObject;
    }
};

// Whether the set lists embedded sizes decides if an asked width counts on the medium's own page.
// Format 4 has none and keeps "400" in both modes, with 360 as the height. Format 10 has them, so
// on its own page the asked 400 is dropped for 550 x 400.
TEST_F(FlexiblePlayerTest, SizesByTheSetsLists) {
    struct Case {
        const char* m_pName;
        std::uint16_t m_wFormat;
        bool m_bEmbedded;
        const char16_t* m_pWidthIn;
        bool m_bHasMarkup;
        const char16_t* m_pWidthOut;
        const char16_t* m_pHeightOut;
    };
    const Case cases[] = {
        {"without embedded sizes, embedded", 4, true, u"400", true, u"400", u"0000000360"},
        {"without embedded sizes, own page", 4, false, u"400", true, u"400", u"0000000360"},
        {"with embedded sizes, embedded", 10, true, u"", true, u"0000000275", u"0000000200"},
        {"with embedded sizes, own page", 10, false, u"400", true, u"0000000550", u"0000000400"},
        {"format 0", 0, true, u"", false, u"", u""},
        {"above the set's maximum", 25, true, u"", false, u"", u""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pName);
        std::unique_ptr<KrdQLMediaDO> pObject = FlexibleObject();
        pObject->SetEmbedded(test.m_bEmbedded);
        wstring html = u"<EMBED WIDTH=**rochav**>";
        // Both outputs start empty because a refused format, 0 or 25 here, is expected to return
        // false and leave them so.
        wstring width;
        wstring height;
        EXPECT_EQ(test.m_bHasMarkup, pObject->BuildFlexiblePlayerMarkup(
                                         test.m_wFormat, u"C:\\m\\clip", test.m_pWidthIn, u"",
                                         width, height, html, nullptr));
        EXPECT_EQ(wstring(test.m_pWidthOut), width);
        EXPECT_EQ(wstring(test.m_pHeightOut), height);
    }
}

// For format 24 the path argument names the player file itself, and the markup comes from that
// file's content. This is why the cases write a real file instead of passing an invented path.
TEST_F(FlexiblePlayerTest, OwnPlayerFileTakesItsSizeComment) {
    struct Case {
        const char* m_pName;
        // Narrow text, since it is written to disk byte for byte; the expected texts are UTF-16
        // like the markup.
        std::string m_File;
        const char16_t* m_pWidthIn;
        const char16_t* m_pWidthOut;
        const char16_t* m_pHeightOut;
        // The file's comment markers stay when the comment gave the size.
        bool m_bCommentStays;
    };
    // Each size is looked for in three places in turn: the asked value, the file's comment, then
    // the set's 300 x 200. Asking for width 100 with a 640 x 480 comment therefore gives "100" and
    // "0000000480". A comment without sizes stays in the markup as well.
    const Case cases[] = {
        {"comment size", "<!-- width=640;height=480 --><OBJECT ID=**shem**></OBJECT>", u"",
         u"0000000640", u"0000000480", true},
        {"asked width wins", "<!-- width=640;height=480 --><OBJECT ID=**shem**></OBJECT>", u"100",
         u"100", u"0000000480", true},
        {"comment without size: the set's sizes", "<!-- a player --><OBJECT ID=**shem**></OBJECT>",
         u"", u"0000000300", u"0000000200", true},
        {"no comment at all", "<OBJECT ID=**shem**></OBJECT>", u"", u"0000000300", u"0000000200",
         false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pName);
        // All cases share one path and the file is rewritten for each, so the write has to come
        // before the build call.
        const std::filesystem::path file = TempPath("player.htm");
        WriteFileBytes(file, test.m_File);
        std::unique_ptr<KrdQLMediaDO> pObject = FlexibleObject();
        pObject->SetEmbedded(true);
        const wstring name = u"ObjID01";
        // This text must vanish completely: the file's content takes its place instead of being
        // added to it.
        wstring html = u"the set's template is not used";
        wstring width;
        wstring height;
        // A failed build would make the checks below meaningless, so the test stops here instead
        // of going on.
        ASSERT_TRUE(pObject->BuildFlexiblePlayerMarkup(24, WinPath(file), test.m_pWidthIn, u"",
                                                       width, height, html, &name));
        EXPECT_EQ(wstring(test.m_pWidthOut), width);
        EXPECT_EQ(wstring(test.m_pHeightOut), height);
        // The object name is expected in place of the token inside the file's own markup, so name
        // substitution also covers text that was read from disk. The narrowed markup is printed on
        // failure.
        EXPECT_NE(wstring::npos, html.find(u"<OBJECT ID=ObjID01>")) << NarrowText(html);
        EXPECT_EQ(test.m_bCommentStays, html.find(u"<!--") != wstring::npos) << NarrowText(html);
    }
}

// Both formats run on the same object and the same html. The second half depends on the first
// having changed nothing, because it starts from the text that format 8 left behind.
TEST_F(FlexiblePlayerTest, FullScreenPageLeavesAFormatThatCannotFillIt) {
    std::unique_ptr<KrdQLMediaDO> pObject = FlexibleObject();
    pObject->GetExporter().SetFullScreenPage(true);
    wstring html = u"<!-- x --><EMBED WIDTH=**rochav**>";
    wstring width;
    wstring height;
    // Format 8 is not "FSCapable" in the flexible set; format 10 is.
    EXPECT_TRUE(pObject->BuildFlexiblePlayerMarkup(8, u"", u"", u"", width, height, html, nullptr));
    EXPECT_EQ(u"<!-- x --><EMBED WIDTH=**rochav**>", html);
    EXPECT_EQ(u"", width);
    EXPECT_TRUE(
        pObject->BuildFlexiblePlayerMarkup(10, u"", u"", u"", width, height, html, nullptr));
    // For format 10 the comment marks are removed while the text between them stays, which turns
    // "<!-- x -->" into " x ". The width token remains in the markup even though the width output
    // now holds 550.
    EXPECT_EQ(u" x <EMBED WIDTH=**rochav**>", html);
    EXPECT_EQ(u"0000000550", width);
}

// ---- player markup beyond the sizes

TEST_F(MediaPageTest, FlashPixMediaAddOneScriptBlockEach) {
    // One object serves both media on purpose: the script blocks collect in it, and a new object
    // per medium would lose the first block.
    std::unique_ptr<KrdQLMediaDO> pObject = Object(5);
    for (const char16_t* pName : {u"ObjID01", u"ObjID02"}) {
        const wstring name = pName;
        // The name token occurs twice so that replacing one occurrence can be told from replacing
        // all of them.
        wstring html = u"<OBJECT ID=**shem** NAME=**shem**>";
        wstring width;
        wstring height;
        ASSERT_TRUE(pObject->BuildPlayerMarkup(14, wstring(u"C:\\m\\") + pName, u"", u"", width,
                                               height, html, &name));
        // The first "**shem**" only.
        EXPECT_EQ(u"<OBJECT ID=" + name + u" NAME=**shem**>", html);
    }
    // The page's load function ("Sub window_onLoad()" CR LF "'**goof**" CR LF "End Sub" in the
    // fixture's set) receives both blocks in the order the page built them.
    wstring script;
    // Each block ends with its own CR LF, and the line break that followed the token in the
    // template comes after that, hence the empty line before "End Sub".
    EXPECT_EQ(
        u"Sub window_onLoad()\r\nObjID01.Load \"C:\\m\\ObjID01\"\r\nObjID02.Load "
        u"\"C:\\m\\ObjID02\"\r\n\r\nEnd Sub",
        pObject->GetOnLoadScript(script));
}

// A null name is allowed. The markup is still built, and the token is left standing instead of
// being replaced by empty text.
TEST_F(MediaPageTest, PlayerWithoutNameKeepsItsNamePlaceholder) {
    std::unique_ptr<KrdQLMediaDO> pObject = Object(5);
    for (std::uint16_t wFormat : {10, 14, 22, 23}) {
        SCOPED_TRACE(wFormat);
        wstring html = u"<OBJECT ID=**shem**>";
        wstring width;
        wstring height;
        ASSERT_TRUE(
            pObject->BuildPlayerMarkup(wFormat, u"", u"", u"", width, height, html, nullptr));
        EXPECT_NE(wstring::npos, html.find(u"**shem**"));
    }
}

// ---- the size comment of a player file

TEST(ReadCommentSizeTest, ReadsTheFirstCommentThatHoldsAWidth) {
    struct Case {
        const char* m_pName;
        const char16_t* m_pText;
        // The search begins at this character position. Starting at 3 in "<!-- width=1 --><!--
        // width=2 -->" is already past the first opening mark, so the second comment answers with
        // 2.
        std::size_t m_lFrom;
        bool m_bFound;
        std::int32_t m_lWidth;
        std::int32_t m_lHeight;
    };
    // Found means that a closed comment holds the width key, not that its value is a number:
    // "width=wide;height=9" is found with 0 and 9. A missing height gives 0, and a comment that
    // never closes does not count.
    const Case cases[] = {
        {"width and height", u"<!-- width=320;height=240 -->", 0, true, 320, 240},
        {"any case, no height", u"<!-- x --><!-- WIDTH=5 -->", 0, true, 5, 0},
        {"later comment after one without width", u"<!-- a --><!--width=7;height=8-->", 0, true, 7,
         8},
        {"search starts at the position", u"<!-- width=1 --><!-- width=2 -->", 3, true, 2, 0},
        {"value not a number", u"<!-- width=wide;height=9 -->", 0, true, 0, 9},
        {"no comment", u"<OBJECT>", 0, false, 0, 0},
        {"comment without end", u"<!-- width=3", 0, false, 0, 0},
        {"no comment with a width", u"<!-- a --><!-- b -->", 0, false, 0, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pName);
        // Starting at -1 separates "set to 0" from "not written": when nothing is found, both
        // outputs must still become 0.
        std::int32_t lWidth = -1;
        std::int32_t lHeight = -1;
        EXPECT_EQ(test.m_bFound,
                  KrdQLMediaDO::ReadCommentSize(test.m_pText, test.m_lFrom, &lWidth, &lHeight));
        EXPECT_EQ(test.m_lWidth, lWidth);
        EXPECT_EQ(test.m_lHeight, lHeight);
    }
}

// A player file with a hundred thousand comments before its size is read in one pass; one
// step per comment would need that many stack frames.
TEST(ReadCommentSizeTest, ManyCommentsBeforeTheSize) {
    wstring text;
    // Ten characters per comment make a text of one million characters.
    for (int i = 0; i < 100000; ++i) {
        text += u"<!-- c -->";
    }
    std::int32_t lWidth = 0;
    std::int32_t lHeight = 0;
    // With no width anywhere the search has to pass every comment before it can answer false, so
    // this call covers the full length on its own.
    EXPECT_FALSE(KrdQLMediaDO::ReadCommentSize(text, 0, &lWidth, &lHeight));
    // The size is appended last, so the second call must again get past all the earlier comments
    // before it finds 640 x 480.
    text += u"<!-- width=640;height=480 -->";
    EXPECT_TRUE(KrdQLMediaDO::ReadCommentSize(text, 0, &lWidth, &lHeight));
    EXPECT_EQ(640, lWidth);
    EXPECT_EQ(480, lHeight);
}

// ---- pictures

TEST_F(MediaPageTest, MoveBorderAttributeTakesTheArticlesBorder) {
    // Both strings are changed in place: the border leaves the article's attributes and enters the
    // tag, so each case states what remains of either one.
    struct Case {
        const char* m_pName;
        const char16_t* m_pExtra;
        const char16_t* m_pHtml;
        const char16_t* m_pExtraAfter;
        const char16_t* m_pHtmlAfter;
    };
    // The attribute name matches in any case, and the template's spelling is kept: "Border=2"
    // turns BORDER=0 into BORDER=2. The cut leaves neighbouring spaces behind, as in " HSPACE=4".
    // A value may end at the tag's ">" as well as at a space, and text after the tag is kept. A
    // tag without a border receives one just before its end.
    const Case cases[] = {
        {"replaces the template's value", u"Border=2 HSPACE=4", u"<IMG BORDER=0 SRC=x>",
         u" HSPACE=4", u"<IMG BORDER=2 SRC=x>"},
        {"value that ends the tag", u"HSPACE=4 border=12", u"<IMG SRC=x BORDER=0> and more",
         u"HSPACE=4 ", u"<IMG SRC=x BORDER=12> and more"},
        {"template without border", u"BORDER=3", u"<IMG SRC=x>", u"", u"<IMG SRC=x BORDER=3>"},
        {"article without border", u"HSPACE=4", u"<IMG BORDER=0>", u"HSPACE=4", u"<IMG BORDER=0>"},
    };
    std::unique_ptr<KrdQLMediaDO> pObject = Object(5);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pName);
        wstring extra = test.m_pExtra;
        wstring html = test.m_pHtml;
        // True is expected even for an article without a border, where both strings stay as they
        // were, so the result does not tell whether something was moved.
        EXPECT_TRUE(pObject->MoveBorderAttribute(extra, html, u" "));
        EXPECT_EQ(wstring(test.m_pExtraAfter), extra);
        EXPECT_EQ(wstring(test.m_pHtmlAfter), html);
    }
}

// The GIF template "<IMG SRC=... WIDTH=**rochav** HEIGHT=**gova** BORDER=0 ALT=...>": an
// embedded picture with sizes keeps them, one without loses the attributes, the article's
// attributes go in before the tag's end.
TEST_F(MediaPageTest, PictureSizeAndArticleAttributes) {
    struct Case {
        const char* m_pName;
        bool m_bEmbedded;
        bool m_bElsewhere;
        const char16_t* m_pWidthIn;
        const char16_t* m_pHeightIn;
        const char16_t* m_pExtra;
        const char16_t* m_pExpected;
        const char16_t* m_pWidthOut;
    };
    // Two asked sizes go in as written, 120 and 90. With the width alone the height is worked out,
    // 406 giving 306, and both are written with ten digits. A height of "0" counts as missing, so
    // the third case has no size at all. Removing the two attributes leaves their surrounding
    // spaces, hence three spaces before BORDER.
    const Case cases[] = {
        {"embedded with both sizes", true, false, u"120", u"90", u"HSPACE=4 BORDER=2",
         u"<IMG SRC=\"{file}\" WIDTH=120 HEIGHT=90 BORDER=2 ALT=\"picture\" HSPACE=4 >", u"120"},
        {"embedded with width only: GIF proportions", true, false, u"406", u"", u"",
         u"<IMG SRC=\"{file}\" WIDTH=0000000406 HEIGHT=0000000306 BORDER=0 ALT=\"picture\" >",
         u"0000000406"},
        {"embedded without sizes", true, false, u"", u"0", u"",
         u"<IMG SRC=\"{file}\"   BORDER=0 ALT=\"picture\" >", u"406"},
        {"elsewhere: sizes removed", true, true, u"120", u"90", u"",
         u"<IMG SRC=\"{file}\"   BORDER=0 ALT=\"picture\" >", u"406"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pName);
        std::unique_ptr<KrdQLMediaDO> pObject = Object(5);
        pObject->SetMediaFormat(1);
        pObject->SetMediaType(KrdMediaType::kMap);
        pObject->SetEmbedded(test.m_bEmbedded);
        // The second argument alone varies, and it outweighs the asked sizes: 120 x 90 is dropped
        // in the last case although the picture is embedded.
        pObject->SetMediumElsewhere(false, test.m_bElsewhere);
        pObject->SetConnected(false);
        wstring html;
        wstring width;
        const wstring path = u"C:\\m\\pic.gif";
        pObject->BuildMediaMarkup(html, path, false, test.m_pWidthIn, test.m_pHeightIn,
                                  test.m_pExtra, &width, nullptr);
        wstring link;
        // The link is made by the object's own exporter, because its text depends on how the
        // exporter maps paths; the table only marks its place with "{file}".
        pObject->GetExporter().MakePageLinkPath(link, path);
        wstring expected = test.m_pExpected;
        ReplaceAll(expected, u"{file}", link, false);
        EXPECT_EQ(expected, html);
        // The width is reported even when the tag carries none: the cases whose attributes were
        // removed still expect "406".
        EXPECT_EQ(wstring(test.m_pWidthOut), width);
    }
}

TEST_F(MediaPageTest, JpegElsewhereTakesTheDefaultPortraitWidth) {
    for (const bool bEmbedded : {true, false}) {
        std::unique_ptr<KrdQLMediaDO> pObject = Object(5);
        pObject->SetMediaFormat(2);
        pObject->SetEmbedded(bEmbedded);
        // With the medium elsewhere and no size asked, the width has to come from the template
        // set's default for the embedding mode.
        pObject->SetMediumElsewhere(false, true);
        wstring html;
        wstring width;
        pObject->BuildMediaMarkup(html, u"http://server/pic", false, u"", u"", u"", &width,
                                  nullptr);
        // "Prtrt  Def Wid Emb" 250, "Prtrt  Def Wid Ami" 350, in plain decimal.
        EXPECT_EQ(bEmbedded ? u"250" : u"350", width);
    }
}

// ---- placeholders of the medium

TEST_F(MediaPageTest, FormatAndCategoryAsNumbersOrNames) {
    struct Case {
        const char* m_pName;
        MediaFlags m_lFlags;
        bool m_bSecond;
        const char16_t* m_pExpected;
    };
    // The first token stands for the format and the second for the category. Only numbers for a
    // second medium leave the category token unfilled; with the export flag both names are written
    // for either medium.
    const Case cases[] = {
        {"numbers", MediaFlagsDefault, false, u"0000000003 0000000003"},
        {"names for an export", MediaFlagsDefault | kMediaFlagExport, false, u"AVI PHOTO"},
        {"second medium keeps the category", MediaFlagsDefault, true, u"0000000003 **SugIcon**"},
        {"second medium in an export", MediaFlagsDefault | kMediaFlagExport, true, u"AVI PHOTO"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pName);
        // The category is stored as photo before ReadCategoryOf fetches it below; in the opposite
        // order the object would not see it.
        SetArticle(5, std::nullopt, std::nullopt, KrdMediaType::kPhoto);
        std::unique_ptr<KrdQLMediaDO> pObject = Object(5);
        pObject->SetMediaFlags(test.m_lFlags);
        // Deliberately different from the article's category. The expected "PHOTO" shows that the
        // category token follows ReadCategoryOf and not the media type.
        pObject->SetMediaType(KrdMediaType::kMap);
        pObject->ReadCategoryOf(5);
        pObject->SetMediaFormat(3);
        // Both media get format 3, so the format token reads the same whichever of them is
        // substituted, and only the category varies between the cases.
        pObject->SetSecondMediumFormat(3);
        wstring html = u"**Sug** **SugIcon**";
        pObject->SubstituteMediaTokens(html, u"", test.m_bSecond, u"", u"", false);
        EXPECT_EQ(wstring(test.m_pExpected), html);
    }
}

TEST_F(MediaPageTest, NoTemplateGivesTheImagePlaceholder) {
    std::unique_ptr<KrdQLMediaDO> pObject = Object(5);
    pObject->SetMediaFlags(MediaFlagsDefault | kMediaFlagBarePage);
    pObject->SetMediaFormat(10);
    wstring html;
    // Both pointers are null here: a caller may ask for markup without wanting the width and
    // without giving the object a name.
    pObject->BuildMediaMarkup(html, u"C:\\m\\movie.swf", false, u"", u"", u"", nullptr, nullptr);
    // No medium was looked up: the id is the object's own.
    EXPECT_EQ(u"<IMG BORDER=0 QP_MEDIA_ID=000000005 WIDTH= HEIGHT=>", html);
}

TEST_F(MediaPageTest, LanguageProgramFolderAndProductRoot) {
    std::unique_ptr<KrdQLMediaDO> pObject = Object(5);
    // The language token appears twice because every occurrence is to be replaced, unlike the
    // player's name token, where only the first one is.
    wstring html = u"**Lashon**|**Lashon**|**ExePath**";
    pObject->SubstituteMediaTokens(html, u"", false, u"", u"", true);
    // The folder is taken from the library and not written out, since it depends on where the
    // fixture is set up.
    EXPECT_EQ(u"English|English|" + m_Library.GetProgramFolder(), html);
}

TEST_F(MediaPageTest, FormatWithoutTemplateHasNoMarkup) {
    std::unique_ptr<KrdQLMediaDO> pObject = Object(5);
    pObject->SetConnected(false);
    // The fixture's set has a template for AVI, none for MPEG-1, and HTML has no player.
    for (std::uint16_t wFormat : {3, 5, 8}) {
        pObject->SetMediaFormat(wFormat);
        // Old text in the output must not survive: formats 5 and 8 are expected to give an empty
        // string, not an unchanged one.
        wstring html = u"stale";
        pObject->BuildMediaMarkup(html, u"C:\\m\\x", false, u"", u"", u"", nullptr, nullptr);
        wstring link;
        pObject->GetExporter().MakePageLinkPath(link, u"C:\\m\\x");
        // No sizes are asked, and the AVI tag carries the own-page pair 320 x 240 instead of the
        // embedded 160 x 120.
        EXPECT_EQ(wFormat == 3 ? u"<EMBED SRC=\"" + link +
                                     u"\" WIDTH=0000000320 HEIGHT=0000000240 AUTOSTART=FALSE>"
                               : u"",
                  html);
    }
}

}  // namespace
}  // namespace quillora::testing
