// Test support of the notes: the media fixture book with the annotation settings file, the
// book's annotation and packet tables made by the table layer, an imported packet, notes added
// through the book's own lists, and the article counters read back from the book's tree.
//
// "Annotation.ini" (found through [graphics] "LeafviewPath" of the program's "Engine.ini"):
//   [Card]    a card of four pieces: title, dates, packet, buttons and the note;
//   [Ledger]  a table row of eleven pieces ("Attribute1" to "Attribute11");
//   [Mini]    "[" title "]" alone, for the placement cases;
//   [Gap]     "Attribute1" and "Attribute3" without "Attribute2";
//   [Blank]   an empty "Attribute1";
//   [Article] a placeholder that notes never fill ("**MaamarShem**");
//   [Long]    a first piece of more than 300 characters;
//   [Default] Style=Card; [English] and [French] a tooltip and the user's title each.
// Packets: 1 the user's own (made with the table, given fixed dates), 2 an imported packet whose
// name, author and description hold markup and a placeholder.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "datamodel/KrdDOID.h"
#include "datamodel/KrdLibraryKind.h"
#include "datamodel/KrdTagListDS.h"
#include "foundation/KruDate.h"
#include "foundation/KruRCString.h"
#include "foundation/KruText.h"
#include "foundation/PackedCounterText.h"
#include "library/KrdBook.h"
#include "library/KrdOpenTable.h"
#include "pages/KrdAnnotationDO.h"
#include "pages/KrdAnnotationPacketDO.h"
#include "pages/MediaPageTestSupport.h"
#include "preferences/KrdUserPreferences.h"
#include "storage/KrdTable.h"

namespace quillora::testing {

// The imported packet's texts: markup, and a placeholder that must not grow a button. Names
// are shown in their display form, with markup taken out and references decoded, so the
// stored name writes its markup as references.
inline const wstring kImportedPacketName =
    u"&lt;b onmouseover=alert(2)&gt;Shared&lt;/b&gt; **ButtonDelete**";
inline const wstring kImportedPacketShownName =
    u"<b onmouseover=alert(2)>Shared</b> **ButtonDelete**";
inline const wstring kImportedPacketAuthor = u"<script>alert(3)</script> **ChavilaShem**";
inline const wstring kImportedPacketDescription = u"From a friend & <i>co</i>";
inline constexpr std::uint32_t kImportedPacketID = 2;
// The note and title of a user who writes markup (the title as stored, and as its display form
// shows it).
inline const wstring kHostileNoteContent = u"<script>alert(1)</script>\tafter a tab\nnext line";
inline const wstring kHostileNoteTitle = u"&lt;img src=x onerror=alert(1)&gt;";
inline const wstring kHostileNoteTitleShown = u"<img src=x onerror=alert(1)>";

// How often in_Part stands in the text.
inline std::size_t CountOf(const wstring& in_Text, wstring_view in_Part) {
    std::size_t lCount = 0;
    for (std::size_t lAt = in_Text.find(in_Part); lAt != wstring::npos;
         lAt = in_Text.find(in_Part, lAt + 1)) {
        ++lCount;
    }
    return lCount;
}

class AnnotationTest : public MediaPageTest {
protected:
    void BeforeLibraryOpens() override {
        WriteIni(ProgramFolder() / "Engine.ini", "[graphics]\nLeafviewPath=leaf\n");
        WriteIni(ProgramFolder() / "leaf" / "Annotation.ini", AnnotationIni());
    }

    void SetUp() override {
        MediaPageTest::SetUp();
        KruRCString::SetLoader(&Texts);
        Prefs().SetAnnotationDisplayType(kAnnotationShownInFull);
        Prefs().SetAnnotationPlace(kAnnotationAtStart);
        // The book's packet table, made with the user's own packet by the book's list.
        KrdDS* pPackets = Book()->CreateDS(18, nullptr);
        ASSERT_NE(nullptr, pPackets);
        auto* pList = dynamic_cast<KrdTagListDS*>(pPackets);
        ASSERT_NE(nullptr, pList);
        KrdAnnotationPacketDO imported(Book()->GetBookDO());
        imported.SetID(KrdDOID(kImportedPacketID));
        imported.SetName(kImportedPacketName);
        imported.SetAuthor(kImportedPacketAuthor);
        imported.SetDescription(kImportedPacketDescription);
        imported.SetCreationDate(KruDate(3, 1, 2020, 0, 0, 0));
        imported.SetModificationDate(KruDate(4, 2, 2021, 0, 0, 0));
        ASSERT_TRUE(pList->Append(imported));
        // The user's own packet was made today: fixed dates keep the pages the same every day.
        std::unique_ptr<KrdDO> pOwn = pList->GetDOByID(KrdDOID(1));
        auto* pOwnPacket = dynamic_cast<KrdAnnotationPacketDO*>(pOwn.get());
        ASSERT_NE(nullptr, pOwnPacket);
        pOwnPacket->SetCreationDate(KruDate(1, 2, 2001, 0, 0, 0));
        pOwnPacket->SetModificationDate(KruDate(5, 6, 2002, 0, 0, 0));
        pOwnPacket->SetDescription(u"My notes on the handbook");
        ASSERT_TRUE(pList->UpdateDO(*pOwnPacket));
        Book()->ReleaseDS(pPackets);
    }

    void TearDown() override {
        KruRCString::SetLoader(nullptr);
        MediaPageTest::TearDown();
    }

    KrdUserPreferences& Prefs() { return m_Library.GetUserPreferences(); }

    // The markup of the hostile texts appears nowhere as markup, the page has no script
    // element (html5lib) and holds exactly in_lDeleteButtons delete buttons.
    void ExpectOnlyText(const std::string& in_Name, const wstring& in_Html,
                        std::size_t in_lDeleteButtons) {
        SCOPED_TRACE(in_Name);
        std::string html = NarrowText(in_Html);
        for (char& c : html) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        // The page frame's load function in the head is the one script the page may hold.
        const std::string loadFunction = "<script language=\"vbscript\">";
        const std::size_t lHeadEnd = html.find("</head>");
        const std::size_t lLoad = html.find(loadFunction);
        if (lLoad != std::string::npos && lHeadEnd != std::string::npos && lLoad < lHeadEnd) {
            html.erase(lLoad, loadFunction.size());
        }
        for (const char* pMarkup : {"<script", "<img src=x", "<b onmouseover", "<i>co</i>"}) {
            EXPECT_EQ(std::string::npos, html.find(pMarkup)) << pMarkup << " in " << html;
        }
        EXPECT_EQ(in_lDeleteButtons, CountOf(in_Html, u"ql:annotationdelete"));
        // The placeholders that the packet's texts hold stay in the page as their text; the
        // page checker, which reports any placeholder left, reads the page without them.
        wstring checked = in_Html;
        ReplaceAll(checked, u"**ButtonDelete**", u"ButtonDelete", false);
        ReplaceAll(checked, u"**ChavilaShem**", u"ChavilaShem", false);
        EXPECT_TRUE(
            PageTextIsWellFormed(TempPath(in_Name + ".htm"), NarrowText(checked), {}, true));
    }

    // A note on the article in the packet, written through the book's list of notes; its id.
    std::uint32_t AddNote(std::uint32_t in_lArticle, std::uint32_t in_lPacket,
                          const wstring& in_Title, const wstring& in_Content = u"",
                          std::uint8_t in_Paragraph = 0) {
        KrdAnnotationDO note = NewNote(in_lArticle, in_lPacket, in_Title, in_Content, in_Paragraph);
        KrdDS* pNotes = Book()->CreateDS(15, nullptr);
        auto* pList = dynamic_cast<KrdTagListDS*>(pNotes);
        EXPECT_NE(nullptr, pList);
        if (pList == nullptr) {
            return 0;
        }
        EXPECT_TRUE(pList->Append(note));
        Book()->ReleaseDS(pNotes);
        const KrdDOID* pID = note.GetID(nullptr, false);
        return pID != nullptr ? pID->GetValue() : 0;
    }

    // A fresh note (not written) of the fixture book.
    KrdAnnotationDO NewNote(std::uint32_t in_lArticle, std::uint32_t in_lPacket,
                            const wstring& in_Title, const wstring& in_Content = u"",
                            std::uint8_t in_Paragraph = 0) {
        KrdQLMediaDO article(Book(), KrdLocalMOID(in_lArticle));
        KrdAnnotationPacketDO packet;
        packet.SetID(KrdDOID(in_lPacket));
        KrdAnnotationDO note(&article, &packet);
        note.SetOwner(Book());
        note.SetName(in_Title);
        note.SetContent(in_Content);
        note.SetParagraph(in_Paragraph);
        note.SetCreationDate(KruDate(7, 4, 2002, 0, 0, 0));
        note.SetModificationDate(KruDate(12, 25, 2003, 0, 0, 0));
        return note;
    }

    // The stored note of that id, as the book's table gives it.
    std::unique_ptr<KrdAnnotationDO> StoredNote(std::uint32_t in_lID) {
        return std::make_unique<KrdAnnotationDO>(Book(), KrdDOID(in_lID));
    }

    // The note counter of the article in the book's tree.
    int NoteCounter(std::uint32_t in_lArticle) {
        std::unique_ptr<KrdTable> pTree = Book()->OpenTreeTable(1);
        EXPECT_NE(nullptr, pTree);
        if (!pTree || pTree->SeekUInt32(in_lArticle, "ID", true) != 0) {
            return -1;
        }
        wstring text;
        EXPECT_EQ(0, pTree->GetString("USERNOTE", text));
        PackedCounterText counter;
        counter.InitFromText(text);
        return counter.GetCounter();
    }

    // Sets the article's note counter in the book's tree.
    void SetNoteCounter(std::uint32_t in_lArticle, int in_lCount) {
        std::unique_ptr<KrdTable> pTree = Book()->OpenTreeTable(1);
        ASSERT_NE(nullptr, pTree);
        ASSERT_EQ(0, pTree->SeekUInt32(in_lArticle, "ID", true));
        PackedCounterText counter;
        counter.InitFromText(u"");
        for (int i = 0; i < in_lCount; ++i) {
            ASSERT_TRUE(counter.Increment());
        }
        ASSERT_EQ(0, pTree->AssignString("USERNOTE", counter.GetText()));
        ASSERT_EQ(0, pTree->Flush());
    }

    // Whether the book's packet table holds the packet.
    bool HasPacket(std::uint32_t in_lPacket) {
        wstring path;
        if (!Book()->GetKindPath(path, KrdLibraryKind::kAnnotationPacketsTable, 1, false)) {
            return false;
        }
        std::unique_ptr<KrdTable> pTable = OpenExistingTable(1, path);
        return pTable && pTable->SeekUInt32(in_lPacket, "ID", true) == 0;
    }

private:
    static std::string AnnotationIni() {
        std::string ini =
            "[Default]\nStyle=Card\n"
            "[English]\ndefault=My own notes\nIconToolTip=Note \"tools\"\n"
            "[French]\ndefault=Mes notes\nIconToolTip=Outils\n"
            "[Card]\n"
            "Attribute1=<DIV CLASS=note>**icon** <B>**HearaShem**</B> "
            "(**HearaYetziraTavit** **HearaYetzira**, **HearaShinui**)\n"
            "Attribute2=<P>**ChavilaShem** - **ChavilaTeur** (**ChavilaYetzira**, "
            "**ChavilaShinui**) **ChavilaMechaberTavit** **ChavilaMechaber**</P>\n"
            "Attribute3=<P>**ButtonEdit** **ButtonDelete**</P>\n"
            "Attribute4=<P>**HearaTochen**</P></DIV>\n"
            "[Mini]\nAttribute1=[**HearaShem**]\n"
            "[Gap]\nAttribute1=<I>one</I>\nAttribute3=<I>three</I>\n"
            "[Blank]\nAttribute1=\nAttribute2=<I>two</I>\n"
            "[Article]\nAttribute1=<P>**MaamarShem** **HearaShem**</P>\n"
            "[Long]\nAttribute1=<P>" +
            std::string(300, 'x') + "</P>\nAttribute2=<P>end</P>\n";
        // Eleven pieces that together make one table row.
        const char* const kLedger[] = {"<TABLE CLASS=ledger><TR>",
                                       "<TD>**icon**</TD>",
                                       "<TD>**HearaShem**</TD>",
                                       "<TD>**HearaYetzira**</TD>",
                                       "<TD>**HearaShinui**</TD>",
                                       "<TD>**ChavilaShem**</TD>",
                                       "<TD>**ChavilaMechaber**</TD>",
                                       "<TD>**ButtonEdit**</TD>",
                                       "<TD>**ButtonDelete**</TD>",
                                       "<TD>**HearaTochen**</TD>",
                                       "</TR></TABLE>"};
        ini += "[Ledger]\n";
        int lNumber = 1;
        for (const char* pPiece : kLedger) {
            ini += "Attribute" + std::to_string(lNumber++) + "=" + pPiece + "\n";
        }
        return ini;
    }

    // The host's texts: the labels of the notes and the month names.
    static void Texts(int in_lNumber, char* io_pBuffer, int in_lCapacity) {
        static const char* const kMonths[] = {"January",   "February", "March",    "April",
                                              "May",       "June",     "July",     "August",
                                              "September", "October",  "November", "December"};
        const char* pText = "";
        switch (in_lNumber) {
            case 177:
                pText = "Written";
                break;
            case 178:
                pText = "By";
                break;
            case 179:
                pText = "Edit";
                break;
            case 180:
                pText = "Delete";
                break;
            default:
                if (in_lNumber >= 197 && in_lNumber <= 208) {
                    pText = kMonths[in_lNumber - 197];
                }
        }
        std::strncpy(io_pBuffer, pText, static_cast<std::size_t>(in_lCapacity) - 1);
        io_pBuffer[in_lCapacity - 1] = '\0';
    }
};

}  // namespace quillora::testing
