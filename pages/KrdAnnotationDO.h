// KrdAnnotationDO: a note of the user on an article of a book (DO type 14, table kind 10), a
// record of the book's annotation table ("annotation"). It belongs to an annotation packet
// (packet 1 is the default packet, the user's own notes; a greater id is a packet imported from
// someone else) and may also stand in the user's briefcase as an entry of a binder.
//
// The note is a media object, so that lists, the navigator and the page generator treat it like
// an article: its title is the record's NAME, its page is either its article's page (where the
// page assembly places the rendered note) or a page of its own, and its parent is the article.
//
// The HTML of a note (RenderHTML and the pages made from it) is built from a style template of
// the annotation settings file "Annotation.ini": the section named by the style holds the
// template's pieces under "Attribute1", "Attribute2", ... (decimal, read whole, up to the first
// missing or empty key). Every value put into a template - the note, its title, the packet's
// name, description and author, the dates and labels - goes in as text (escaped), in one pass
// over the template, so that no value is ever read as markup or as a placeholder.
//
// Counting: each article's record in the book's tree keeps the number of its notes in its
// "USERNOTE" packed counter (at most 256). A fresh note is counted by its first WriteRecord;
// PrepareRemoval takes it off again and deletes an imported packet that loses its last note.
//
// Ownership: the note owns its own id, its book id, its binder id and (through the media base)
// its article id; the library and the owning book are borrowed.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/KruDate.h"
#include "pages/KrdMediaDO.h"
#include "preferences/KrdReadingPlace.h"

class KrdAnnotationPacketDO;
class KrdBook;
class KrdLocalMOID;
class KrdQLMediaDO;
class KrdTable;
class KrdTagValueListDS;

// The answers of RenderHTML's display types (the user's "AnnotationDisplayType").
inline constexpr std::int32_t kAnnotationShownInFull = 1;
inline constexpr std::int32_t kAnnotationShownAsLink = 2;
inline constexpr std::int32_t kAnnotationHidden = 3;
// The places of a note in its article (GetPlace).
inline constexpr std::uint32_t kAnnotationAtStart = 1;
inline constexpr std::uint32_t kAnnotationAtEnd = 2;
inline constexpr std::uint32_t kAnnotationAtParagraph = 3;

class KrdAnnotationDO : public KrdMediaDO, public KrdReadingPlace {
public:
    // An empty, fresh note (the new flag set): no ids, no owner, packet 0, paragraph 0, dates
    // cleared.
    KrdAnnotationDO();
    // A new note on the article in the packet: the article's book becomes the owner (and gives
    // the book id), the article's own id (a KrdLocalMOID) the article id, the packet's id the
    // packet id. The library comes with SetOwner. A null article or packet leaves those parts
    // empty.
    KrdAnnotationDO(KrdMediaDO* in_pArticle, KrdAnnotationPacketDO* in_pPacket);
    // The note of that id in the book's annotation table (the table is made when missing), read
    // from its record. The object keeps the id and the owner even when no record is found
    // (then it stays fresh, with the new flag set).
    KrdAnnotationDO(KrdBook* in_pBook, const KrdDOID& in_ID);
    // The note whose own id is the decimal text (a text that is not all digits gives 0).
    explicit KrdAnnotationDO(const wstring& in_IDText);
    // Copies the base, clones the ids and copies every own member (the new flag too).
    KrdAnnotationDO(const KrdAnnotationDO& in_Other);
    ~KrdAnnotationDO() override;

    // ---- the slots of KrdDO and KrdHierarchicalDO
    std::unique_ptr<KrdDO> Clone() const override;
    // Only another note with an own id, of the same (non-null) owning book, with the same id
    // value.
    bool IsSame(const KrdDO& in_Other) const override;
    // A library becomes the library; a book becomes the owning book, its library the library.
    void SetOwner(KrdDSFactory* in_pOwner) override;
    // A record of a note (any table but "briefcase"): "ID", "MOID", the dates, "CONTENT",
    // "PARAGRPHNO", "NAME" (with the tree fields where the table has them), and "PACKETID"
    // from the table "annotation"; the book id is the
    // owning book's. A briefcase entry: "BOOKID", "ID" (the binder id) and "MOID" (the note's
    // id in its book) name the note, which is then read from its book's annotation table
    // (false when the library has no such book, the table does not open or holds no such
    // note), and the entry's "CHILDNUM". Clears the new flag.
    [[nodiscard]] bool ReadRecord(KrdTable& io_Table) override;
    // The briefcase: "BOOKID" and "MOID" (the own id), false without either id. Any other
    // table: "PACKETID" (table "annotation" only), "MOID", the dates as "MM/DD/YYYY",
    // "CONTENT", "PARAGRPHNO", then "NAME" (with "NAMESORT" and "DOTYPE" where the table has
    // them); false, writing nothing, without an article id. "ID" is never written here. The
    // first successful write of a fresh note counts it on its article.
    [[nodiscard]] bool WriteRecord(KrdTable& io_Table) override;
    // No name: the own id, never made here. "briefcase": the binder id, made as
    // KrdBinderID(kNoDOID) with in_bCreate when there is none. Any other name: the own id, made
    // as KrdDOID(kNoDOID) alike.
    KrdDOID* GetID(const wstring* in_pWhich, bool in_bCreate) override;
    // Takes a copy of the value as the own id; true.
    bool SetID(const KrdDOID& in_ID) override;
    KrdDOID* GetBookID() override;
    // Runs just before the note's record is deleted: takes the note off its article's count
    // (the answer), then, for a note of an imported packet, deletes the packet when this note
    // is its last one.
    bool PrepareRemoval() override;

    // ---- the media slots
    // The note's page (see KrdAnnotationHtml.cpp): shown in full in its article (display type
    // 1: the article's page or text, with the anchor of the note), or a page of its own in
    // in_Folder. io_Result gets the page's reference, or its HTML under media flag 0x2000000.
    bool GeneratePage(const wstring& in_Folder, wstring& io_Result, int in_lOption,
                      bool in_bAllowFilter, bool* out_pbDiskRequested) override;
    // The note's text for export and printing: sets media flag 0x100000 (it stays set) and
    // answers GeneratePage; the span counter is not used.
    bool ExtractArticleText(const wstring& in_Folder, wstring& io_Text,
                            int* io_plSpanOffset) override;
    // 14; for a book that is not loaded and whose record's location kind is 2 or 4, 105 or 18.
    KrdMediaType GetMediaType() const override;
    // 8, the HTML format.
    std::uint16_t GetMediaFormat() const override;
    // 3, a page of its own.
    std::uint8_t GetPlacement() const override;
    KrdBookDO* GetBookDO() override;
    // The annotated article read from the book's tree, a KrdQLMediaDO owned by the caller. A
    // note without article id looks its stored record up first. Null without a book, when the
    // book is not loaded or the tree does not hold the article.
    std::unique_ptr<KrdDO> GetParent() const override;
    // Both have book ids of one value, and this note's parent id is the other's own id.
    bool IsSameInBook(const KrdDO& in_Other) const override;
    // The note's title followed by " - " and its article's display name; with in_bSectionOnly
    // the article's name alone (the note's title when it has no article). The article's name
    // is looked up once and kept.
    wstring& GetNumberedTitle(wstring& io_Out, bool in_bSectionOnly) const override;
    // Display type 1 with an article of the book's own format: the article's page file name;
    // otherwise "an" + the nine-digit id + the book's identifier + ".htm".
    wstring& GetPageFileName(wstring& io_Out) const override;

    // ---- the note
    const wstring& GetContent() const { return m_Content; }
    void SetContent(const wstring& in_Content) { m_Content = in_Content; }
    const KruDate& GetCreationDate() const { return m_CreationDate; }
    void SetCreationDate(const KruDate& in_Date) { m_CreationDate = in_Date; }
    const KruDate& GetModificationDate() const { return m_ModificationDate; }
    void SetModificationDate(const KruDate& in_Date) { m_ModificationDate = in_Date; }
    std::uint32_t GetPacketID() const { return m_lPacketID; }
    void SetPacketID(std::uint32_t in_lPacketID) { m_lPacketID = in_lPacketID; }
    std::uint8_t GetParagraph() const { return m_Paragraph; }
    void SetParagraph(std::uint8_t in_Paragraph) { m_Paragraph = in_Paragraph; }
    bool IsNew() const { return m_bNew; }
    // The byte that the navigator carries from an old object to its updated copy.
    std::uint8_t GetViewState() const { return m_ViewState; }
    void SetViewState(std::uint8_t in_State) { m_ViewState = in_State; }

    // The article id's value; 0 without one.
    std::uint32_t GetArticleIDValue() const;
    // Sets the article id's value, making the id when there is none.
    void SetArticleID(std::uint32_t in_lValue);
    // Packet id 1: the user's own notes. Packet 0 (never written with a packet) is neither
    // the default packet nor an imported one.
    bool IsInDefaultPacket() const;
    // Where the note goes in its article: kAnnotationAtParagraph with a paragraph number,
    // otherwise the user's "AnnotationPlace" (1 without a library).
    std::uint32_t GetPlace();

    // The owning book's annotation table, made when missing, opened without create with
    // in_lOpenArgument as the open's third argument; owned by the caller, null without a book
    // or when it cannot be made or opened.
    std::unique_ptr<KrdTable> OpenAnnotationsTable(int in_lOpenArgument, bool in_bShareable);
    // The list of the book's packets whose id is the note's packet id (its first element is the
    // packet); null without a book or packet table.
    std::unique_ptr<KrdTagValueListDS> GetPacketList();
    // The note's packet, or null.
    std::unique_ptr<KrdAnnotationPacketDO> GetPacket();
    // Adds one to (in_bIncrement) or takes one from the article's note counter in the book's
    // tree. The counter stops at 256; a decrement from 256 counts the article's notes in the
    // annotation table instead (this note left out), so that the count never claims no notes
    // while notes remain. False without a book, tree, article id or article record.
    [[nodiscard]] bool UpdateArticleNoteCount(bool in_bIncrement);
    // Deletes the note's packet when the note is the last one the packet lists. True once
    // the packet's lists could be read; false when the packet or its list is missing.
    bool RemovePacketIfEmpty();

    // ---- the HTML of the note (KrdAnnotationHtml.cpp)
    // The note's piece of HTML in the user's display type (1 in full from the style template,
    // 2 a one-line link, 3 nothing); in_bForce renders in full whatever the display type. Empty
    // without packet or template, and for the compact form under media flag 0x800000.
    wstring& RenderHTML(wstring& io_Out, bool in_bForce);
    // The note icon of the library's Icons folder as an image element.
    wstring& MakeIconMarkup(wstring& io_Out);
    // The template of the style: the values of "Attribute1", "Attribute2", ... of its section of
    // "Annotation.ini", joined, up to the first missing or empty key. Empty without the file.
    static wstring& LoadStyleTemplate(wstring& io_Out, const wstring& in_StyleName);
    // A button link "ql:" + in_Command + "=" + in_ID9 with the user's icon tooltip and the label.
    wstring& MakeButton(wstring& io_Out, wstring_view in_Command, const wstring& in_ID9,
                        const wstring& in_Label);
    wstring& MakeEditButton(wstring& io_Out, const wstring& in_ID9);
    wstring& MakeDeleteButton(wstring& io_Out, const wstring& in_ID9);
    // Writes in_Folder\AnnotationSample.htm: the style's template filled with the given texts
    // and today's date, without buttons; io_URL gets its reference. False (io_URL empty) when
    // the style has no template or the file cannot be written.
    bool WriteSamplePage(const wstring& in_Folder, const wstring& in_StyleName, wstring& io_URL,
                         const wstring& in_Title, const wstring& in_Content,
                         const wstring& in_PacketName, const wstring& in_PacketDescription,
                         const wstring& in_PacketAuthor);

    // ---- KrdReadingPlace
    KrdReadingPlaceKind GetReadingPlace(const KrdDO*& io_pArticle, wstring& io_URL,
                                        wstring& io_Title) const override;

private:
    // The article as a media object of the book's own format, or null.
    std::unique_ptr<KrdQLMediaDO> GetArticle() const;
    // The user's display type; 1 without a library.
    std::int32_t GetDisplayType();
    // The own id as nine digits ("000000000" without one).
    wstring GetID9() const;
    // The number of notes on the article in the annotation table, this note left out.
    std::uint32_t CountArticleNotes();

    std::unique_ptr<KrdDOID> m_pOwnID;
    std::unique_ptr<KrdDOID> m_pBookID;
    std::unique_ptr<KrdDOID> m_pBinderID;
    wstring m_Content;
    KruDate m_CreationDate{false};
    KruDate m_ModificationDate{false};
    std::uint32_t m_lPacketID = 0;
    std::uint8_t m_Paragraph = 0;
    bool m_bNew = true;
    mutable wstring m_ArticleTitle;
    std::uint8_t m_ViewState = 0;
};
