// The HTML of notes on the fixture book: style templates read from "Annotation.ini", the full
// and compact forms with and without buttons, the note's own page and the style's sample page
// (compared with the golden files of testdata/annotations and read by the page checker), and
// notes and packets whose texts are markup, which must reach every form as text.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/KruText.h"
#include "html/KruHTMLTextScan.h"
#include "library/KrdBook.h"
#include "library/KrdLibrary.h"
#include "pages/AnnotationTestSupport.h"
#include "pages/KrdAnnotationDO.h"
#include "pages/KrdMediaFlags.h"
#include "pages/KrdTemplateFill.h"

namespace {

using quillora::testing::AnnotationTest;
using quillora::testing::kImportedPacketID;
using quillora::testing::PageTextIsWellFormed;
using quillora::testing::WinPath;

using quillora::testing::CountOf;
using quillora::testing::kHostileNoteContent;
using quillora::testing::kHostileNoteTitle;
using quillora::testing::kHostileNoteTitleShown;

class AnnotationHtmlTest : public AnnotationTest {
protected:
    // A note of the fixture book with a fixed id (not stored: rendering reads only its packet).
    KrdAnnotationDO Note(std::uint32_t in_lPacket, const wstring& in_Title,
                         const wstring& in_Content, std::uint32_t in_lID = 1234) {
        KrdAnnotationDO note = NewNote(8, in_lPacket, in_Title, in_Content);
        note.SetID(KrdDOID(in_lID));
        return note;
    }
};

// The template is the style's pieces in decimal order up to the first missing or empty one,
// each read whole.
TEST_F(AnnotationHtmlTest, StyleTemplatesAreReadWholeInDecimalOrder) {
    const struct {
        const char16_t* m_pStyle;
        std::size_t m_lLength;  // 0: empty
        const char16_t* m_pEnd;
    } cases[] = {
        {u"Ledger", 1, u"<TD>**HearaTochen**</TD></TR></TABLE>"},
        {u"Card", 1, u"<P>**HearaTochen**</P></DIV>"},
        {u"Gap", 1, u"<I>one</I>"},
        {u"Long", 1, u"</P><P>end</P>"},
        {u"Blank", 0, u""},
        {u"Missing", 0, u""},
        {u"", 0, u""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(NarrowText(test.m_pStyle));
        wstring stencil = u"stale";
        KrdAnnotationDO::LoadStyleTemplate(stencil, test.m_pStyle);
        EXPECT_EQ(test.m_lLength == 0, stencil.empty());
        EXPECT_TRUE(stencil.ends_with(test.m_pEnd)) << NarrowText(stencil);
    }
    wstring ledger;
    KrdAnnotationDO::LoadStyleTemplate(ledger, u"Ledger");
    EXPECT_EQ(u"<TABLE CLASS=ledger><TR><TD>**icon**</TD>", ledger.substr(0, 41));
    wstring longStyle;
    KrdAnnotationDO::LoadStyleTemplate(longStyle, u"Long");
    EXPECT_EQ(3u + 300u + 4u + 10u, longStyle.size());
}

// The golden forms: in full with buttons, an imported note (no edit button), the compact
// form, the eleven-piece style, the note's own page and the sample page.
TEST_F(AnnotationHtmlTest, FormsMatchTheirGoldenFiles) {
    AddNote(8, 1, u"unused");  // the book's annotation table exists
    KrdAnnotationDO own = Note(1, u"Call numbers", u"Shelve by\tclass\nthen by author.");
    own.SetMediaFlags(kMediaFlagFileUrls);
    wstring html;
    ExpectGolden("full_buttons", own.RenderHTML(html, false));
    EXPECT_EQ(1u, CountOf(html, u"ql:annotationedit=000001234"));
    EXPECT_EQ(1u, CountOf(html, u"ql:annotationdelete=000001234"));

    KrdAnnotationDO imported = Note(kImportedPacketID, u"Shared hint", u"From the packet.");
    imported.SetMediaFlags(kMediaFlagFileUrls);
    // The packet's placeholders stay as text, which the page checker would take for ones left
    // unfilled: ExpectOnlyText reads the page without them.
    ExpectGolden("full_imported", imported.RenderHTML(html, false), {}, false);
    ExpectOnlyText("full_imported", html, 1);
    EXPECT_EQ(0u, CountOf(html, u"ql:annotationedit"));
    EXPECT_EQ(1u, CountOf(html, u"ql:annotationdelete"));

    ASSERT_TRUE(Prefs().SetAnnotationStyle(u"Ledger"));
    ExpectGolden("full_ledger", own.RenderHTML(html, false));

    ASSERT_TRUE(Prefs().SetAnnotationDisplayType(kAnnotationShownAsLink));
    ExpectGolden("compact_imported", imported.RenderHTML(html, false), {}, false);
    ExpectOnlyText("compact_imported", html, 0);
    EXPECT_EQ(0u, CountOf(own.RenderHTML(html, false), u" ("));  // the user's own: no packet name

    // Its own page: "an" + nine digits + the book's identifier + ".htm".
    ASSERT_TRUE(Prefs().SetAnnotationStyle(u"Card"));
    KrdAnnotationDO page = Note(1, u"Page note", u"A note with a page of its own.");
    page.SetMediaFlags(0);
    wstring reference;
    ASSERT_TRUE(page.GeneratePage(WinPath(PageFolder()), reference, 0, false, nullptr));
    const std::filesystem::path file = PageFolder() / "an0000012340-00-000001-X.htm";
    EXPECT_EQ(WinPath(file), reference);
    wstring name;
    EXPECT_EQ(u"an0000012340-00-000001-X.htm", page.GetPageFileName(name));
    wstring written;
    ASSERT_TRUE(KrdMediaDO::ReadTextFile(WinPath(file), written));
    ExpectGolden("own_page", written, "Shelf marks");

    // The sample page, with today's date written as "{TODAY}".
    wstring url;
    ASSERT_TRUE(page.WriteSamplePage(WinPath(PageFolder()), u"Card", url, u"Sample title",
                                     u"Sample note\ttext", u"Sample packet", u"A description",
                                     u"A. Author"));
    ASSERT_TRUE(KrdMediaDO::ReadTextFile(WinPath(PageFolder() / "AnnotationSample.htm"), written));
    wstring today;
    KruDate(true).FormatText(today, 1);
    ASSERT_FALSE(today.empty());
    ReplaceAll(written, today, u"{TODAY}", false);
    ExpectGolden("sample_page", written, "Sample title");
}

// Notes, titles and imported packets that hold markup and placeholders reach every form as
// text: no script element, no event attribute, no button that the texts ask for.
TEST_F(AnnotationHtmlTest, MarkupInNotesAndPacketsStaysText) {
    AddNote(8, 1, u"unused");
    KrdAnnotationDO own = Note(1, kHostileNoteTitle, kHostileNoteContent);
    KrdAnnotationDO imported = Note(kImportedPacketID, kHostileNoteTitle, kHostileNoteContent);
    wstring html;
    for (const MediaFlags lFlags : {MediaFlags{0}, kMediaFlagFileUrls}) {
        const std::size_t lButtons = lFlags != 0 ? 1 : 0;
        own.SetMediaFlags(lFlags);
        imported.SetMediaFlags(lFlags);
        for (const char16_t* pStyle : {u"Card", u"Ledger"}) {
            ASSERT_TRUE(Prefs().SetAnnotationStyle(pStyle));
            const std::string label = NarrowText(pStyle) + std::to_string(lFlags);
            ExpectOnlyText("own " + label, own.RenderHTML(html, false), lButtons);
            EXPECT_NE(wstring::npos,
                      html.find(u"&lt;script&gt;alert(1)&lt;/script&gt;&nbsp;&nbsp;&nbsp;"
                                u"&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;after a tab<BR>next line"));
            EXPECT_NE(wstring::npos, html.find(EscapeHTMLText(kHostileNoteTitleShown)));
            ExpectOnlyText("imported " + label, imported.RenderHTML(html, false), lButtons);
            if (std::u16string_view(pStyle) == u"Card") {
                EXPECT_NE(wstring::npos,
                          html.find(EscapeHTMLText(quillora::testing::kImportedPacketShownName)));
                EXPECT_NE(wstring::npos,
                          html.find(EscapeHTMLText(quillora::testing::kImportedPacketAuthor)));
            }
        }
    }
    ASSERT_TRUE(Prefs().SetAnnotationDisplayType(kAnnotationShownAsLink));
    ExpectOnlyText("compact", imported.RenderHTML(html, false), 0);
    EXPECT_NE(wstring::npos,
              html.find(u"(" + EscapeHTMLText(quillora::testing::kImportedPacketShownName) + u")"));

    // The note's own page and the sample page.
    imported.SetMediaFlags(kMediaFlagBit25);
    ASSERT_TRUE(imported.GeneratePage(WinPath(PageFolder()), html, 0, false, nullptr));
    ExpectOnlyText("own page", html, 0);
    wstring url;
    ASSERT_TRUE(imported.WriteSamplePage(
        WinPath(PageFolder()), u"Card", url, kHostileNoteTitleShown, kHostileNoteContent,
        quillora::testing::kImportedPacketShownName, quillora::testing::kImportedPacketDescription,
        quillora::testing::kImportedPacketAuthor));
    wstring sample;
    ASSERT_TRUE(KrdMediaDO::ReadTextFile(WinPath(PageFolder() / "AnnotationSample.htm"), sample));
    ExpectOnlyText("sample page", sample, 0);
    ReplaceAll(sample, u"**ButtonDelete**", u"ButtonDelete", false);
    ReplaceAll(sample, u"**ChavilaShem**", u"ChavilaShem", false);
    EXPECT_TRUE(PageTextIsWellFormed(TempPath("sample-title.htm"), NarrowText(sample),
                                     NarrowText(kHostileNoteTitleShown), true));
}

// The display types, the flags and the edge cases of the forms.
TEST_F(AnnotationHtmlTest, DisplayTypesFlagsAndEdges) {
    AddNote(8, 1, u"unused");
    KrdAnnotationDO note = Note(1, u"Tabs", u"a\tb\nc");
    note.SetMediaFlags(0);
    wstring html;
    note.RenderHTML(html, false);
    EXPECT_TRUE(html.starts_with(u"<A NAME= \"A000001234\"></A>"));
    EXPECT_NE(wstring::npos,
              html.find(u"a&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;b<BR>c"));
    EXPECT_EQ(0u, CountOf(html, u"ql:annotation"));  // no buttons without media flag 0x4
    EXPECT_TRUE(html.ends_with(u"</DIV>\r\n"));

    const struct {
        const char* m_pLabel;
        std::int32_t m_lType;
        MediaFlags m_lFlags;
        bool m_bForce;
        bool m_bEmpty;
    } cases[] = {
        {"hidden", kAnnotationHidden, 0, false, true},
        {"hidden but forced", kAnnotationHidden, 0, true, false},
        {"compact", kAnnotationShownAsLink, 0, false, false},
        {"compact where no compact form is wanted", kAnnotationShownAsLink, kMediaFlagBit23, false,
         true},
        {"in full under that flag", kAnnotationShownInFull, kMediaFlagBit23, false, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.m_pLabel);
        ASSERT_TRUE(Prefs().SetAnnotationDisplayType(test.m_lType));
        note.SetMediaFlags(test.m_lFlags);
        EXPECT_EQ(test.m_bEmpty, note.RenderHTML(html, test.m_bForce).empty());
    }
    ASSERT_TRUE(Prefs().SetAnnotationDisplayType(kAnnotationShownAsLink));
    note.SetMediaFlags(0);
    note.RenderHTML(html, false);
    EXPECT_NE(wstring::npos, html.find(u"<A HREF =\"ql:annotation=000001234\">Tabs</A><BR>"));
    EXPECT_EQ(0u, CountOf(html, u"("));

    // No packet, no template, a template with a placeholder that notes never fill.
    ASSERT_TRUE(Prefs().SetAnnotationDisplayType(kAnnotationShownInFull));
    KrdAnnotationDO orphan = Note(7, u"Orphan", u"");
    EXPECT_TRUE(orphan.RenderHTML(html, true).empty());
    for (const char16_t* pStyle : {u"Blank", u"Missing"}) {
        ASSERT_TRUE(Prefs().SetAnnotationStyle(pStyle));
        EXPECT_TRUE(note.RenderHTML(html, true).empty());
    }
    ASSERT_TRUE(Prefs().SetAnnotationStyle(u"Article"));
    EXPECT_NE(wstring::npos, note.RenderHTML(html, false).find(u"<P>**MaamarShem** Tabs</P>"));
}

// The note's own page: its text under 0x2000000, a new counter name under 0x4, a line naming the
// article (a link unless 0x800000); and the failures.
TEST_F(AnnotationHtmlTest, TheNotesOwnPage) {
    AddNote(8, 1, u"unused");
    ASSERT_TRUE(Prefs().SetAnnotationDisplayType(kAnnotationShownAsLink));
    KrdAnnotationDO note = Note(1, u"Own", u"Text");
    const wstring folder = WinPath(PageFolder());
    wstring html;
    note.SetMediaFlags(kMediaFlagBit25);
    ASSERT_TRUE(note.GeneratePage(folder, html, 0, false, nullptr));
    EXPECT_TRUE(html.ends_with(u"<P ALIGN = CENTER><A HREF =\"ql:000000008\">Shelf marks</A></P>"));
    note.SetMediaFlags(kMediaFlagBit25 | kMediaFlagBit23);
    ASSERT_TRUE(note.GeneratePage(folder, html, 0, false, nullptr));
    EXPECT_TRUE(html.ends_with(u"<P ALIGN = CENTER>Shelf marks</P>"));
    KrdAnnotationDO loose = Note(1, u"Loose", u"Text");
    loose.SetArticleID(0);
    loose.SetMediaFlags(kMediaFlagBit25);
    ASSERT_TRUE(loose.GeneratePage(folder, html, 0, false, nullptr));
    EXPECT_EQ(wstring::npos, html.find(u"ALIGN = CENTER"));

    // Under 0x4 the page is referred to by its URL.
    note.SetMediaFlags(kMediaFlagFileUrls);
    wstring reference;
    ASSERT_TRUE(note.GeneratePage(folder, reference, 0, false, nullptr));
    EXPECT_TRUE(reference.starts_with(u"file:///")) << NarrowText(reference);
    EXPECT_TRUE(reference.ends_with(u"/an0000012340-00-000001-X.htm")) << NarrowText(reference);

    // The text form for export sets 0x100000 and answers the same page.
    KrdAnnotationDO text = Note(1, u"Own", u"Text");
    text.SetMediaFlags(kMediaFlagBit25);
    ASSERT_TRUE(text.ExtractArticleText(folder, html, nullptr));
    EXPECT_NE(0u, text.GetMediaFlags() & kMediaFlagInlinePage);
    EXPECT_NE(wstring::npos, html.find(u"<A NAME= \"A000001234\"></A>"));

    // Failures: no id or book, a folder that cannot be written.
    KrdAnnotationDO bare;
    EXPECT_FALSE(bare.GeneratePage(folder, html, 0, false, nullptr));
    note.SetMediaFlags(0);
    EXPECT_FALSE(note.GeneratePage(WinPath(PageFolder() / "missing"), html, 0, false, nullptr));
    wstring url = u"stale";
    EXPECT_FALSE(note.WriteSamplePage(folder, u"Blank", url, u"t", u"c", u"n", u"d", u"a"));
    EXPECT_TRUE(url.empty());
    EXPECT_FALSE(note.WriteSamplePage(WinPath(PageFolder() / "missing"), u"Card", url, u"t", u"c",
                                      u"n", u"d", u"a"));
    EXPECT_TRUE(url.empty());
}

}  // namespace
