// The user's notes placed into an article's page text: at the start of the article's text, at
// its end, before a paragraph, separated by line breaks; the notes that have no place or
// render nothing are left out.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/KruText.h"
#include "html/KrdArticleMarkers.h"
#include "html/KrdMediaTokens.h"
#include "html/KrdNineDigitID.h"
#include "html/KruHTMLTextScan.h"
#include "pages/AnnotationTestSupport.h"
#include "pages/KrdMediaFlags.h"
#include "pages/KrdQLMediaDO.h"
#include "pages/KrdTemplateFill.h"

namespace {

using quillora::testing::AnnotationTest;

struct PlannedNote {
    const char16_t* m_pTitle;
    std::uint32_t m_lPacket;
    std::uint8_t m_Paragraph;
};

// A page text with its start and end marks and two numbered paragraphs.
const wstring kBody = u"{S}<!p1><P>First</P><!p2><P>Second</P>{E}";

class PlaceNotesTest : public AnnotationTest {
protected:
    void SetUp() override {
        AnnotationTest::SetUp();
        ASSERT_TRUE(Prefs().SetAnnotationStyle(u"Mini"));
    }

    // The text with "{S}" and "{E}" the article's marks, "[" and "]" the marks around a note,
    // "{H}" and "{/H}" the marks of added text, and "{n}" the rendered note n of in_IDs.
    static wstring Expand(const wstring& in_Text, const std::vector<std::uint32_t>& in_IDs,
                          const std::vector<PlannedNote>& in_Notes) {
        std::vector<wstring> tokens;
        std::vector<KrdTemplateValue> values = {
            {u"{S}", wstring(TextStartMark)}, {u"{E}", wstring(TextEndMark)},
            {u"[", wstring(AnnotationOpen)},  {u"]", wstring(AnnotationClose)},
            {u"{H}", wstring(AddedTextOpen)}, {u"{/H}", wstring(AddedTextClose)},
        };
        tokens.reserve(in_IDs.size());
        for (std::size_t i = 0; i < in_IDs.size(); ++i) {
            tokens.push_back(u"{" + WidenText(std::to_string(i)) + u"}");
        }
        for (std::size_t i = 0; i < in_IDs.size(); ++i) {
            values.push_back({tokens[i], u"<A NAME= \"A" + FormatNineDigitID(in_IDs[i]) +
                                             u"\"></A>[" + in_Notes[i].m_pTitle + u"]\r\n"});
        }
        return FillTemplate(in_Text, values);
    }
};

TEST_F(PlaceNotesTest, NotesGoToTheirPlacesInTheText) {
    struct Case {
        const char* m_pLabel;
        std::uint32_t m_lArticle;
        std::vector<PlannedNote> m_Notes;
        std::int32_t m_lPlace = kAnnotationAtStart;
        std::int32_t m_lDisplayType = kAnnotationShownInFull;
        MediaFlags m_lFlags = 0;
        bool m_bAnswer = true;
        const char16_t* m_pExpected = u"";
    };
    const Case cases[] = {
        {"two at the start, a break between them and one after",
         2,
         {{u"Alpha", 1, 0}, {u"Beta", 1, 0}},
         kAnnotationAtStart,
         kAnnotationShownInFull,
         0,
         true,
         u"[{0}][<BR>{1}]<BR>{S}<!p1><P>First</P><!p2><P>Second</P>{E}"},
        {"paragraph 1 without a break, paragraph 2 with one",
         3,
         {{u"On one", 1, 1}, {u"On two", 1, 2}},
         kAnnotationAtStart,
         kAnnotationShownInFull,
         0,
         true,
         u"{S}[{0}]<!p1><P>First</P>[<BR>{1}]<!p2><P>Second</P>{E}"},
        {"at the end",
         4,
         {{u"Last word", 1, 0}},
         kAnnotationAtEnd,
         kAnnotationShownInFull,
         0,
         true,
         u"{S}<!p1><P>First</P><!p2><P>Second</P>[<BR>{0}]{E}"},
        {"another place stands for the first paragraph",
         5,
         {{u"Somewhere", 1, 0}},
         7,
         kAnnotationShownInFull,
         0,
         true,
         u"{S}[{0}]<!p1><P>First</P><!p2><P>Second</P>{E}"},
        {"a paragraph the text lacks, and a note that renders nothing",
         6,
         {{u"Beyond", 1, 9}, {u"No packet", 7, 0}},
         kAnnotationAtStart,
         kAnnotationShownInFull,
         0,
         true,
         u"{S}<!p1><P>First</P><!p2><P>Second</P>{E}"},
        {"added text marked",
         7,
         {{u"Marked", 1, 0}},
         kAnnotationAtStart,
         kAnnotationShownInFull,
         kMediaFlagMarkAddedText,
         true,
         u"{H}[{0}]{/H}{H}<BR>{/H}{S}<!p1><P>First</P><!p2><P>Second</P>{E}"},
        {"hidden notes",
         8,
         {{u"Hidden", 1, 0}},
         kAnnotationAtStart,
         kAnnotationHidden,
         0,
         false,
         u"{S}<!p1><P>First</P><!p2><P>Second</P>{E}"},
        {"compact notes where no compact form is wanted",
         9,
         {{u"Compact", 1, 0}},
         kAnnotationAtStart,
         kAnnotationShownAsLink,
         kMediaFlagBit23,
         true,
         u"{S}<!p1><P>First</P><!p2><P>Second</P>{E}"},
        {"no notes",
         10,
         {},
         kAnnotationAtStart,
         kAnnotationShownInFull,
         0,
         true,
         u"{S}<!p1><P>First</P><!p2><P>Second</P>{E}"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pLabel);
        ASSERT_TRUE(Prefs().SetAnnotationPlace(test.m_lPlace));
        ASSERT_TRUE(Prefs().SetAnnotationDisplayType(test.m_lDisplayType));
        std::vector<std::uint32_t> ids;
        for (const PlannedNote& note : test.m_Notes) {
            ids.push_back(
                AddNote(test.m_lArticle, note.m_lPacket, note.m_pTitle, u"", note.m_Paragraph));
        }
        std::unique_ptr<KrdQLMediaDO> pArticle = Object(test.m_lArticle);
        pArticle->SetMediaFlags(test.m_lFlags);
        wstring text = Expand(kBody, ids, test.m_Notes);
        EXPECT_EQ(test.m_bAnswer, pArticle->InsertAnnotations(text, test.m_lArticle));
        EXPECT_EQ(NarrowText(Expand(test.m_pExpected, ids, test.m_Notes)), NarrowText(text));
    }
    // Without a book there is no list of notes.
    KrdQLMediaDO loose;
    wstring text = u"unchanged";
    EXPECT_FALSE(loose.InsertAnnotations(text, 2));
    EXPECT_EQ(u"unchanged", text);
}

// A note's own text cannot pose as a place: a note holding a paragraph marker is escaped, so
// the next note still goes before the real marker.
TEST_F(PlaceNotesTest, ANoteThatHoldsAMarkerDoesNotMoveTheNext) {
    ASSERT_TRUE(Prefs().SetAnnotationStyle(u"Card"));
    AddNote(11, 1, u"A <!p2> in the title", u"and <!p2> in the text", 1);
    AddNote(11, 1, u"B second", u"", 2);
    std::unique_ptr<KrdQLMediaDO> pArticle = Object(11);
    pArticle->SetMediaFlags(0);
    wstring text = Expand(kBody, {}, {});
    ASSERT_TRUE(pArticle->InsertAnnotations(text, 11));
    const std::size_t lSecond = text.find(u"B second");
    ASSERT_NE(wstring::npos, lSecond);
    EXPECT_EQ(lSecond, text.rfind(u"B second"));
    EXPECT_LT(lSecond, text.find(u"<!p2><P>Second"));
    EXPECT_GT(lSecond, text.find(u"<P>First</P>"));
    EXPECT_EQ(1u, [&] {
        std::size_t lCount = 0;
        for (std::size_t lAt = text.find(u"<!p2>"); lAt != wstring::npos;
             lAt = text.find(u"<!p2>", lAt + 1)) {
            ++lCount;
        }
        return lCount;
    }());
}

}  // namespace

namespace {

using quillora::testing::CountOf;
using quillora::testing::kHostileNoteContent;
using quillora::testing::kHostileNoteTitle;
using quillora::testing::kHostileNoteTitleShown;
using quillora::testing::kImportedPacketID;
using quillora::testing::WinPath;

// The reader's page of an article (media flag 0x200 of the default flags) holds its notes in
// their places, as text; a note shown in full gives its article's page.
TEST_F(PlaceNotesTest, TheArticlePageHoldsItsNotesAsText) {
    ASSERT_TRUE(Prefs().SetAnnotationStyle(u"Card"));
    const std::uint32_t lOwn = AddNote(2, 1, kHostileNoteTitle, kHostileNoteContent, 1);
    AddNote(2, kImportedPacketID, u"Imported hint", u"From the packet");
    std::unique_ptr<KrdQLMediaDO> pArticle = Object(2);
    pArticle->SetMediaFlags(MediaFlagsDefault | kMediaFlagInlinePage);
    wstring page;
    ASSERT_TRUE(pArticle->GeneratePage(WinPath(PageFolder()), page, 0, false, nullptr));
    EXPECT_EQ(2u, CountOf(page, AnnotationOpen)) << NarrowText(page);
    EXPECT_EQ(1u, CountOf(page, u"ql:annotationedit="));
    ExpectOnlyText("article page", page, 2);
    EXPECT_NE(wstring::npos, page.find(EscapeHTMLText(kHostileNoteTitleShown)));
    EXPECT_NE(wstring::npos, page.find(u"&lt;script&gt;alert(1)&lt;/script&gt;"));
    // Both come before the article's first paragraph: one at the start, one at paragraph 1.
    const std::size_t lText = page.find(u"Cataloguing, as installed.");
    ASSERT_NE(wstring::npos, lText);
    EXPECT_LT(page.find(u"Imported hint"), lText);
    EXPECT_LT(page.find(u"A" + FormatNineDigitID(lOwn)), lText);

    // A note shown in full: the text of its article, with the notes.
    std::unique_ptr<KrdAnnotationDO> pNote = StoredNote(lOwn);
    pNote->SetMediaFlags(MediaFlagsDefault | kMediaFlagInlinePage);
    wstring text;
    ASSERT_TRUE(pNote->GeneratePage(WinPath(PageFolder()), text, 0, false, nullptr));
    EXPECT_NE(wstring::npos, text.find(u"Cataloguing, as installed.")) << NarrowText(text);
}

}  // namespace
