// The texts around embedded objects, captions, the first picture tag and the player tips of
// the media object.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/KrdDOID.h"
#include "foundation/KruText.h"
#include "foundation/config/KruRegistery.h"
#include "library/KrdBook.h"
#include "library/testsupport/MediaFixtureBook.h"
#include "pages/KrdQLMediaDO.h"

namespace {

using quillora::testing::MediaFixtureBookTest;

// Checks the texts that a media object puts around embedded objects, the pieces placed at markers,
// captions, image tag removal and player labels. Tests on the fixture book write their template or
// book values first, then build the object through Media and compare the resulting text exactly.
// Player labels are run under two library languages, because the language has to be in place
// before the library opens. The image tag test calls a static method and needs no book.
constexpr std::uint16_t kQuickFormat = 4;
constexpr std::uint16_t kFlash = 10;
constexpr std::uint16_t kFlashSFr = 16;

class MediaPicturesTest : public MediaFixtureBookTest {
protected:
    // The two values are different tags, so a result shows which of the two texts was returned.
    void SetUp() override {
        MediaFixtureBookTest::SetUp();
        WriteTemplateValues(false, {{u"Before Embedded", u"<BR>"}, {u"After Embedded", u"<HR>"}});
    }

    // The flags are always set, even to 0, so a test runs with just the flags it names and not
    // with those a new object starts with.
    std::unique_ptr<KrdQLMediaDO> Media(std::uint32_t in_lID, MediaFlags in_lFlags = 0) {
        auto pMedia = std::make_unique<KrdQLMediaDO>(Book(), KrdLocalMOID(in_lID));
        pMedia->EnsureTemplatePrefs();
        pMedia->SetMediaFlags(in_lFlags);
        return pMedia;
    }
};

// The text before an embedded object: none right after a heading closed since the last
// paragraph began; the text after it always.
TEST_F(MediaPicturesTest, TextsAroundEmbeddedObjects) {
    struct Case {
        const char16_t* m_pText;  // "@" marks the object's place
        const char16_t* m_pBefore;
    };
    // What counts is whether a heading end tag lies between the last paragraph start and the mark.
    // In the last row </H4> comes before the second <p>, so <BR> is expected; a heading after the
    // mark, as in the row with "Later", has no say. Tag case and a space before the mark make no
    // difference.
    const Case cases[] = {
        {u"<P>Intro</P><H2>Title</H2>@", u""},
        {u"<H2>Title</H2><P>Text @", u"<BR>"},
        {u"<p>Text</p><h3>Low</h3> @", u""},
        {u"<h6>Title</h6>@", u""},
        {u"Plain text @", u"<BR>"},
        {u"<P>Text @ <H1>Later</H1>", u"<BR>"},
        {u"<P ALIGN=left>Text</H4> more<p>again @", u"<BR>"},
    };
    std::unique_ptr<KrdQLMediaDO> pMedia = Media(13);
    for (const Case& test : cases) {
        const wstring text = test.m_pText;
        SCOPED_TRACE(NarrowText(text));
        // The mark stays in the text that is passed, and its index is the object's position: 26 in
        // the first row.
        const auto lPos = static_cast<TextPosition>(text.find(u'@'));
        EXPECT_EQ(test.m_pBefore, pMedia->GetBeforeEmbeddedText(text, lPos));
    }
    EXPECT_EQ(u"<HR>", pMedia->GetAfterEmbeddedText());
}

// A piece goes before a marker that stays (0x40), or in its place.
TEST_F(MediaPicturesTest, PiecesArePlacedAtTheirMarker) {
    std::unique_ptr<KrdQLMediaDO> pMedia = Media(13);
    // Two equal markers show that one call uses up the first and leaves the second.
    wstring text = u"a<!p2>b<!p2>";
    EXPECT_TRUE(pMedia->PlaceAtMarker(text, u"<!p2>", u"X"));
    EXPECT_EQ(u"aXb<!p2>", text);
    // The text carries over from the step above, so the one marker left is the second: Y lands
    // before it and the marker remains.
    pMedia->SetMediaFlags(0x40);
    EXPECT_TRUE(pMedia->PlaceAtMarker(text, u"<!p2>", u"Y"));
    EXPECT_EQ(u"aXbY<!p2>", text);
    // A marker that does not occur gives false and must leave the text as it was.
    EXPECT_FALSE(pMedia->PlaceAtMarker(text, u"<!p9>", u"Z"));
    EXPECT_EQ(u"aXbY<!p2>", text);
}

// A caption between the book's caption texts, or alone with the caption colour.
TEST_F(MediaPicturesTest, CaptionsAndTheirColour) {
    WriteBookAttribute(false, u"Caption Color", u"\"navy\"");
    WriteBookAttribute(false, u"After Caption", u"</I>");
    // The cache is freed after the writes and before an object is built, so that no attribute
    // value cached earlier decides the result.
    Book()->FreeAttributeCache();
    struct Case {
        const char16_t* m_pBefore;
        MediaFlags m_lFlags;
        const char16_t* m_pText;
        const char16_t* m_pColour;
    };
    // With an empty text before the caption, the text after it is left out too, although "</I>" is
    // stored, and the colour is handed back separately. With "<I>" both texts wrap the caption and
    // the colour argument stays untouched. Under 0x400000 the colour is black; in the wrapped form
    // </FONT> first closes the font tag around the caption, and the trailing <FONT> gives that
    // tag's own end something to close.
    const Case cases[] = {
        {u"", 0, u"A <B>map</B>", u"\"navy\""},
        {u"", 0x400000, u"A <B>map</B>", u"\"black\""},
        {u"<I>", 0, u"<I>A <B>map</B></I>", u"kept"},
        {u"<I>", 0x400000, u"<I></FONT><FONT color=\"black\">A <B>map</B></FONT><FONT></I>",
         u"kept"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << NarrowText(test.m_pBefore) << " " << test.m_lFlags);
        WriteBookAttribute(false, u"Before Caption", test.m_pBefore);
        Book()->FreeAttributeCache();
        std::unique_ptr<KrdQLMediaDO> pMedia = Media(13, test.m_lFlags);
        wstring text;
        // A starting value that no colour uses shows whether the call wrote to the argument.
        wstring colour = u"kept";
        EXPECT_TRUE(pMedia->DecorateCaption(u"A <B>map</B>", text, colour));
        EXPECT_EQ(test.m_pText, text);
        EXPECT_EQ(test.m_pColour, colour);
    }
}

// The first picture tag goes, whatever else holds the letters IMG.
TEST(MediaFirstImageTagTest, RemovesTheFirstImgTagOnly) {
    struct Case {
        const char16_t* m_pText;
        bool m_bRemoved;
        const char16_t* m_pAfter;
    };
    // A tag counts only if "<img", in either case, is followed by a character that ends the name,
    // such as a space, tab, slash or ">". So <imgx and <IMGS> stay, as does IMG inside a link
    // address. A tag that is never closed is removed up to the end of the text.
    const Case cases[] = {
        {u"<A HREF=\"IMG_01.htm\">Plate</A><IMG SRC=\"a.gif\">", true,
         u"<A HREF=\"IMG_01.htm\">Plate</A>"},
        {u"The IMG word <img src=\"b.gif\" alt=\"c\"> ends", true, u"The IMG word  ends"},
        {u"<P>No picture, only the word IMG.</P>", false, u"<P>No picture, only the word IMG.</P>"},
        {u"<imgx src=a><IMGS>", false, u"<imgx src=a><IMGS>"},
        {u"a<Img\tSRC=x.gif>b<IMG SRC=y.gif>", true, u"ab<IMG SRC=y.gif>"},
        {u"<img/>after", true, u"after"},
        {u"<img>", true, u""},
        {u"before<IMG SRC=cut", true, u"before"},
        {u"", false, u""},
    };
    for (const Case& test : cases) {
        wstring text = test.m_pText;
        SCOPED_TRACE(NarrowText(text));
        EXPECT_EQ(test.m_bRemoved, KrdQLMediaDO::RemoveFirstImageTag(text));
        EXPECT_EQ(test.m_pAfter, text);
    }
}

// The library speaks English: every player label stays.
TEST_F(MediaPicturesTest, EnglishKeepsThePlayerLabels) {
    // Tips are stored for labels that occur in the text, so labels that stay cannot be put down to
    // missing tips.
    WriteTemplateValues(true, {{u"Play TT", u"\"Jouer\""}, {u"FullScreen TT", u"\"Plein\""}});
    std::unique_ptr<KrdQLMediaDO> pMedia = Media(13);
    pMedia->SetMediaFormat(kFlash);
    const wstring labels = u"TITLE=\"Play\" TITLE=\"Full Screen\"";
    wstring text = labels;
    pMedia->LocalisePlayerTips(text);
    EXPECT_EQ(labels, text);
}

// A library in another language: the player labels of Flash formats take the set's tips.
class LocalisedPlayerTest : public MediaPicturesTest {
protected:
    // The language goes into the registry before the library opens, under the value name that
    // KruRegistery gives for number 9.
    void BeforeLibraryOpens() override {
        std::string name;
        KruRegistery::GetValueName(9, name);
        SetRegistryText(plat::registry::Root::LocalMachine, quillora::testing::kAlphaProductKey,
                        name, "French");
    }
};

TEST_F(LocalisedPlayerTest, FlashLabelsTakeTheSetsTips) {
    // Play and Stop occur twice, so the result shows which occurrence was replaced: B for Play, C
    // for Stop. The tips carry their own quotes and replace the label together with its quotes.
    const wstring labels =
        u"A=\"Play\" B=\"Play\" C=\"Stop\" D=\"Stop\" E=\"Rewind\" F=\"Zoom In\" G=\"Zoom Out\" "
        u"H=\"Full Screen\" I=\"Original Size\"";
    // Without a Full Screen label, this text leads to the Original Size tip instead.
    const wstring noFullScreen = u"A=\"Play\" I=\"Original Size\"";
    struct Case {
        const char* m_pWhat;
        std::uint16_t m_wFormat;
        std::vector<std::pair<const char16_t*, const char16_t*>> m_Tips;
        wstring m_Text;
        wstring m_Expected;
    };
    const Case cases[] = {
        {"Flash: the last Play, the first Stop and Rewind, Full Screen",
         kFlash,
         {{u"Play TT", u"\"Jouer\""},
          {u"Stop TT", u"\"Arret\""},
          {u"Rewind TT", u"\"Retour\""},
          {u"FullScreen TT", u"\"Plein\""}},
         labels,
         u"A=\"Play\" B=\"Jouer\" C=\"Arret\" D=\"Stop\" E=\"Retour\" F=\"Zoom In\" "
         u"G=\"Zoom Out\" H=\"Plein\" I=\"Original Size\""},
        {"an empty tip keeps its label",
         kFlash,
         {{u"Play TT", u""}, {u"Stop TT", u"\"Arret\""}, {u"FullScreen TT", u""}},
         labels,
         u"A=\"Play\" B=\"Play\" C=\"Arret\" D=\"Stop\" E=\"Rewind\" F=\"Zoom In\" "
         u"G=\"Zoom Out\" H=\"Full Screen\" I=\"Original Size\""},
        {"FLASF: the zoom labels",
         kFlashSFr,
         {{u"ZoomIn TT", u"\"Plus\""}, {u"ZoomOut TT", u"\"Moins\""}, {u"FullScreen TT", u""}},
         labels,
         u"A=\"Play\" B=\"Play\" C=\"Stop\" D=\"Stop\" E=\"Rewind\" F=\"Plus\" G=\"Moins\" "
         u"H=\"Full Screen\" I=\"Original Size\""},
        {"no Full Screen label: Original Size takes its tip",
         kFlash,
         {{u"FullScreen TT", u"\"Plein\""}, {u"OrigSize TT", u"\"Taille\""}},
         noFullScreen,
         u"A=\"Play\" I=\"Taille\""},
        {"an empty Original Size tip keeps the label",
         kFlash,
         {{u"FullScreen TT", u"\"Plein\""}, {u"OrigSize TT", u""}},
         noFullScreen,
         noFullScreen},
        {"other formats keep their labels",
         kQuickFormat,
         {{u"Play TT", u"\"Jouer\""}, {u"FullScreen TT", u"\"Plein\""}},
         labels,
         labels},
    };
    // Stops here if the language did not take effect, since the rows below would then fail for a
    // reason unrelated to their tips.
    ASSERT_EQ(u"French", m_Library.GetLanguage());
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pWhat);
        // Stored tips outlast a row, so all seven are emptied before the row's own are written.
        // Otherwise "Retour" from the first row would still replace Rewind in the second, which
        // expects the label to stay.
        WriteTemplateValues(true, {{u"Play TT", u""},
                                   {u"Stop TT", u""},
                                   {u"Rewind TT", u""},
                                   {u"ZoomIn TT", u""},
                                   {u"ZoomOut TT", u""},
                                   {u"FullScreen TT", u""},
                                   {u"OrigSize TT", u""}});
        WriteTemplateValues(true, test.m_Tips);
        // A new object is built after the tips are written, so its template set is requested with
        // this row's values in place.
        std::unique_ptr<KrdQLMediaDO> pMedia = Media(13);
        pMedia->SetMediaFormat(test.m_wFormat);
        wstring text = test.m_Text;
        pMedia->LocalisePlayerTips(text);
        EXPECT_EQ(test.m_Expected, text);
    }
}

}  // namespace
