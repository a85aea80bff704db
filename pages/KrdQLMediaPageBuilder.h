// KrdQLMediaPageBuilder: the pages of one KrdQLMediaDO. It generates the article page and the
// full-screen and media pages from the book's templates: the page text (heading, table texts,
// paragraph markers, annotations, child list, embedded objects), the media markup and players,
// pictures and captions, the merged pages of articles shown inside an ancestor's page and the
// speech page, the page frame and its completion, the footer and the hyperlink rewriting, and
// the article text for export, printing and the search index. Its passes are spread over the
// files KrdQLMediaPageBuilder*.cpp by what they build.
//
// State: the page builder owns what one page in the making needs: the page-filter flag and
// the full-screen option of the page, the anchor at which it opens, the counter of its
// embedded objects, the scripts it collects and the articles whose texts are being built. It
// stands above the object's locator (records, disks, table cache, formats) and exporter (page
// folder, full-screen flag, files, links), which it is given and calls directly, and reads the
// object's record, template set and user preferences through the object's public operations.
//
// Ownership: a member of its media object, made with it and never shared. The page builder of
// a copy takes the page-filter flag and the object counter of the original; the rest starts
// as a new object's.
//
// Invariants: every entry point leaves the object's cached tables closed; the page text is
// assembled in time proportional to its length; the articles whose texts are being built are
// tracked so that a damaged tree that leads back to one of them ends there.
//
// Failure: a book whose attributes cannot be loaded, a refused disk, an object without an id,
// a failed media lookup or a page file that cannot be written answers false, as each
// operation says; nothing is thrown.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/WideString.h"

class KrdMediaDO;
class KrdQLMediaDO;
class KrdQLMediaExporter;
class KrdQLMediaLocator;
class KrdTable;
class KrdTemplatePrefs;
class KrdUserPreferences;

class KrdQLMediaPageBuilder {
public:
    // Works for io_Media, which owns it and outlives it, with the object's own locator and
    // exporter; the page state of a new object.
    KrdQLMediaPageBuilder(KrdQLMediaDO& io_Media, KrdQLMediaLocator& io_Locator,
                          KrdQLMediaExporter& io_Exporter);
    // The page builder of a copy of in_Other's object: its page-filter flag and object counter
    // taken, the rest as a new object's.
    KrdQLMediaPageBuilder(KrdQLMediaDO& io_Media, KrdQLMediaLocator& io_Locator,
                          KrdQLMediaExporter& io_Exporter, const KrdQLMediaPageBuilder& in_Other);
    ~KrdQLMediaPageBuilder();
    KrdQLMediaPageBuilder(const KrdQLMediaPageBuilder&) = delete;
    KrdQLMediaPageBuilder& operator=(const KrdQLMediaPageBuilder&) = delete;

    // ---- the page state it keeps (the object's callers steer and read it through the object)
    // The anchor at which the page opens (a note shown in its article sets "A" + its id).
    const wstring& GetAnchorName() const { return m_AnchorName; }
    void SetAnchorName(const wstring& in_Name) { m_AnchorName = in_Name; }
    // The full-screen option: set, the full-screen player keeps room for its tool bar.
    void SetFullScreenOption(std::uint8_t in_Option) { m_FullScreenOption = in_Option; }
    // The number of the next embedded object of the page.
    std::uint8_t GetObjectCounter() const { return m_ObjectCounter; }

    // The user's notes of article in_ulID rendered and placed into its page text (flag 0x200,
    // after the paragraphs are numbered): at the start of the article's text, at its end or
    // before a paragraph's marker (KrdQLMediaPageBuilderAnnotations.cpp). False, the text
    // unchanged, when the user hides notes, without an owner book or when the book lists no notes
    // for it.
    bool InsertAnnotations(wstring& io_Text, unsigned long in_ulID);
    // The paragraph of links to the children of tree node in_lParentID, one per shown child,
    // each showing the child's name as text (escaped). Which children are shown follows the
    // object's media format, the user's "MediaHyperLinks" and "TextHyperLinks" and media flag
    // 0x1000; in_bHtmlShowsText makes an HTML object list its text children. Empty when no
    // kind of child is shown or a child record is missing (a gap in the child numbers).
    wstring& BuildChildLinkList(wstring& io_Out, std::uint32_t in_lParentID,
                                bool in_bHtmlShowsText);
    // "NUMCHILD" of article in_lID; 0 without a tree table or such an article.
    std::uint32_t GetChildCountOf(std::uint32_t in_lID) const;
    // Completes an article page in place: the page frame (or, for a fragment under
    // 0x40000000, only its two markers), scripts, the after-body text, the heading, the
    // footer, the navigation bar and the end of the document; then the links are rewritten.
    // The title written under 0x10000000 is escaped; the book's texts are HTML.
    void CompletePageFrame(wstring& io_Page);
    // The same completion under a second name, for callers that complete a page they did not
    // frame themselves: forwards to CompletePageFrame unchanged.
    void CompleteArticlePage(wstring& io_Page);
    // The smaller completion of an exported or indexed article text: heading tag, markers
    // filled, footer under 0x20, links rewritten, braced numbers made superscripts.
    void CompleteArticleText(wstring& io_Text);
    // Each "{" digits "}" (digits may be none) becomes "<SUP>" digits "</SUP>"; braces around
    // anything else stay.
    static void MarkSuperscripts(wstring& io_Text);
    // The image placeholder with "**aidee**", "**rochav**" and "**gova**".
    wstring GetImagePlaceholder() const;
    // The name of the next embedded object of a page: "ObjID" + the object counter in two
    // lower-case hexadecimal digits.
    wstring GetObjectName() const;
    // The HTML of one embedded object: described by in_Attributes (an "<!EMBEDDED=" marker's
    // text) when in_lID is 0, else by in_lID and in_bRightAligned. Empty when the object
    // cannot be resolved.
    wstring BuildEmbeddedObject(const wstring& in_Attributes, std::uint32_t in_lID,
                                bool in_bRightAligned);
    // Places the article's paragraph children at their paragraph markers of io_Text. True.
    bool InsertParagraphMedia(wstring& io_Text, std::uint32_t in_lArticleID);
    // Appends the copyright footer (a link to the book's "Copyrights Page #" and the book's
    // version) in the form the media flags ask for, then, unless in_bSkipRewrite, drops every
    // "ql:" link of the whole page (keeping its text). A book without a copyrights page gets
    // neither the footer nor the rewrite.
    void AppendPageFooter(wstring& io_Page, bool in_bSkipRewrite);
    // Runs the hyperlink rewriter over the page with the options that media flags 0x2 (drop
    // external links), 0x1 (drop "ql:" links), 0x10000000 (resolve "ql:" links) and 0x20000
    // (page-folder links) select; a page whose flags select none is left alone. True.
    bool RewriteHyperlinks(wstring& io_Page);
    // GeneratePage, WriteFullScreenPage and ExtractArticleText load the book's attributes when
    // they are not loaded (the host loads the book, the object reads itself again from its
    // briefcase entry), wait for the medium's disk, and leave the cached tables closed.
    // The article page: io_Result gets the page's link (with media flag 0x4 and a reused page
    // file, the file path as it is), or the page text itself under media flag 0x100000 (no
    // file is written). in_lOption goes to the merged-page resolution; in_bAllowFilter lets
    // the host's page filter run; *out_pbDiskRequested (when given) tells whether a disk was
    // asked for. False when the attributes cannot be loaded, a disk is refused, the object has
    // no id, the media lookup fails or the page file cannot be written. When the object's
    // records cannot be read (GetReadFailure), the page says that the article cannot be shown
    // and the book is noted as unreadable (KrdBook::NoteUnreadable).
    bool GeneratePage(const wstring& in_Folder, wstring& io_Result, int in_lOption,
                      bool in_bAllowFilter, bool* out_pbDiskRequested);
    // The page of an article whose records cannot be read (KrdQLMediaDO::GetReadFailure): it
    // says that the article cannot be shown, inline or as a page file of in_Folder as
    // GeneratePage gives pages, and the book is noted as unreadable with the cause. False when the
    // file cannot be written.
    bool GiveUnreadablePage(const wstring& in_Folder, wstring& io_Result);
    // The medium's files found by the exporter (KrdQLMediaExporter::ResolveMedia) and its page
    // built: io_Html gets the medium's page (media page body, full-screen page or the HTML
    // medium) when one is made. False when the exporter finds no medium or a format that must
    // play does not.
    bool ResolveMedia(const wstring& in_Name, bool* out_pbReused, wstring& io_PagePath,
                      wstring& io_MediaPath, wstring& io_Html, wstring* io_pSecondPath);
    // The page file path as the exporter makes it (KrdQLMediaExporter::MakePageFilePath);
    // io_FullScreenHtml gets the full-screen page of a reused full-screen page's medium.
    bool MakePageFilePath(const wstring& in_IDText, KrdTable* io_pTable, int in_lLocation,
                          bool* out_pbReused, wstring& io_FullScreenHtml, wstring& io_PagePath,
                          wstring& io_MediaPath);
    // The full-screen page of the object's medium, written into in_Folder (taken as given);
    // io_Path gets its link. in_bOption: the full-screen player keeps room for its tool bar.
    bool WriteFullScreenPage(const wstring& in_Folder, wstring& io_Path, bool in_bOption,
                             bool* out_pbDiskRequested);
    // The article's body text for export, printing and the search index. With
    // io_plSpanOffset the media flags become kMediaFlagsArticleExport, the text is completed
    // (CompleteArticleText) and its span (*io_plSpanOffset, length) is stored in the record's
    // "USERNOTE", the offset advancing by the length; without it the text's links are
    // rewritten. False when the article is not built (and, under media flag 0x4, for an
    // article that is not a text).
    bool ExtractArticleText(const wstring& in_Folder, wstring& io_Text, int* io_plSpanOffset);
    // The text of one article of the owner book (this one or another, by id): its page text,
    // its end-of-heading text and the texts of its merged children. in_bTopLevel: the caller
    // or the page frame supplies the heading; false builds it here (a merged child). True
    // with an empty text when the medium is missing and the object is not connected (the
    // page for that case is written instead).
    bool BuildArticleText(std::uint32_t in_lID, int in_lPlacement, wstring& io_Text,
                          bool in_bTopLevel);
    // Appends the texts of the article's text children (media type 9), in child order, each
    // with its own heading. True.
    bool AppendMergedChildren(std::uint32_t in_lID, wstring& io_Text);
    // Whether the article has a text child of placement 2.
    bool HasMergeableChild(std::uint32_t in_lID) const;
    // Stores (*io_plOffset, length of in_Text) as the span of the own record and advances
    // *io_plOffset by the length; nothing when the record is not found.
    void StoreTextSpan(const wstring& in_Text, int* io_plOffset);
    // The stored span: its length (0 without a record), its offset through *out_plOffset.
    int GetTextSpan(int* out_plOffset);
    // The markup of the first (or second) medium from the template set; io_Out empty when the
    // medium has none. *out_pWidth (when given) gets the width text used.
    wstring& BuildMediaMarkup(wstring& io_Out, const wstring& in_Path, bool in_bSecond,
                              const wstring& in_WidthIn, const wstring& in_HeightIn,
                              const wstring& in_ExtraAttributes, wstring* out_pWidth,
                              const wstring* in_pName);
    // Moves a "BORDER=" attribute of io_Extra into the first tag of io_Html. True.
    bool MoveBorderAttribute(wstring& io_Extra, wstring& io_Html, const wstring& in_Separators);
    // Fills the medium's placeholders of io_Html.
    void SubstituteMediaTokens(wstring& io_Html, const wstring& in_Path, bool in_bSecond,
                               const wstring& in_Width, const wstring& in_Height,
                               bool in_bSizeDone);
    // "**Kovetz**": the medium's link (a file link, the media server's address or the path).
    void SubstituteMediaFile(wstring& io_Html, const wstring& in_Path, bool in_bSecond);
    // The width and height of the first comment from in_lFrom on that holds "width=" (later
    // comments are tried in turn); false when no comment is complete.
    static bool ReadCommentSize(const wstring& in_Text, std::size_t in_lFrom,
                                std::int32_t* out_plWidth, std::int32_t* out_plHeight);
    // The library's "Icons" folder with a trailing backslash.
    wstring& GetIconsFolder(wstring& io_Out);
    wstring& GetCategoryIconPath(wstring& io_Out);
    wstring& GetIconsModeFolder(wstring& io_Out, const wstring& in_Mode);
    // The finishing steps of a player: "**icon**", "**shvil**" by the mode's icon folder (or
    // its pictures exported), "**shem**" by the name when there is one.
    void FinishPlayerMarkup(wstring& io_Html, const wstring& in_Mode, const wstring* in_pName);
    // The player markup of a medium (template sets with "FlexibleFormats" / the built-in
    // formats); false when the format has none.
    bool BuildFlexiblePlayerMarkup(std::uint16_t in_wFormat, const wstring& in_Path,
                                   const wstring& in_WidthIn, const wstring& in_HeightIn,
                                   wstring& io_WidthOut, wstring& io_HeightOut, wstring& io_Html,
                                   const wstring* in_pName);
    bool BuildPlayerMarkup(std::uint16_t in_wFormat, const wstring& in_Path,
                           const wstring& in_WidthIn, const wstring& in_HeightIn,
                           wstring& io_WidthOut, wstring& io_HeightOut, wstring& io_Html,
                           const wstring* in_pName);
    // The ancestor in whose page this object is shown: null for placement 1 or 6, without a
    // tree, or when no ancestor below the book's "Merging Level" qualifies. in_bStopAtFirst
    // takes the top entry of the ancestor list without skipping leading placements 1 and 6;
    // in_bSameLevel lets the object itself (at exactly that level) be the answer. The copy
    // returned carries the level it was found at and this object's host object.
    std::unique_ptr<KrdQLMediaDO> GetPageAncestor(bool in_bStopAtFirst, bool in_bSameLevel);
    // The slot of the page ancestor: GetPageAncestor.
    std::unique_ptr<KrdMediaDO> GetContainingPage(bool in_bStopAtFirst, bool in_bSameLevel);
    // Whether the object is shown inside an ancestor's page ("SubArticles" on, placement 2,
    // deep enough in the tree, with a mergeable child or a parent of placement 2).
    bool IsMergedIntoParent() const;
    // The page of an object shown inside its ancestor's page: out_bHandled is false when the
    // object has a page of its own (then the answer is true and io_PageLink unchanged);
    // otherwise io_PageLink is the ancestor's existing page file, its page generated now, or
    // (for the speech page kind) the speech page cut at the object's anchor. out_bMerge gets
    // the user's "SubArticles".
    bool ResolveMergedPage(bool& out_bHandled, wstring& io_PageLink, int in_lOption,
                           bool& out_bMerge, bool in_bAllowFilter);
    // io_Other's page generated with this object's media flags, extra text and page folder.
    bool GenerateAncestorPage(KrdQLMediaDO& io_Other, bool in_bAllowFilter, wstring& io_Text,
                              int in_lOption);
    // The ancestor's speech page, cut so that it starts at the anchor "<A NAME= \"" +
    // in_Anchor + "\">": io_Path gets the page folder's "speech.htm". False, the file left as
    // the ancestor's page wrote it, when the anchor is not in the page.
    bool BuildSpeechPage(KrdQLMediaDO& io_Ancestor, bool in_bAllowFilter, const wstring& in_Anchor,
                         wstring& io_Path, int in_lOption);
    // The link up from a media page: the id text of the page to go to and its title, as text
    // (the caller escapes it). Both empty without a parent.
    void GetParentLink(wstring& io_ID, wstring& io_Title);
    // The page ancestor when "SubArticles" is on, else a copy of the object itself (the caller
    // owns the answer); null when the ancestor rules give none.
    std::unique_ptr<KrdQLMediaDO> GetPageOwner();
    // A script that moves the page to the object's anchor: "<SCRIPT LANGUAGE=\"JavaScript\">",
    // "location.href=\"#" anchor "\"", "</SCRIPT>", each line ended by CR LF. The anchor is
    // escaped for a double-quoted script string inside a SCRIPT element (backslash, quotes,
    // line ends and "<" become escapes), so no anchor can end the string or the element.
    wstring& MakeRedirectScript(wstring& io_Out) const;
    // The page text of an article from its body HTML: heading, table texts, paragraph markers
    // and texts, annotations, child list and embedded objects, by the media flags; the plain
    // text under kMediaFlagsPlainText without 0x800. in_Title is the article's NAME as text
    // (it is escaped here); the book's heading texts are HTML. Runs in time proportional to
    // the length of the text. The body is taken by value: a caller that has no further use
    // for it moves it in, and its buffer becomes the page text's.
    wstring BuildPageText(wstring in_Body, bool in_bTopLevel, std::uint32_t in_lID,
                          std::uint8_t in_Level, const wstring& in_Title);
    // Places the object of every "<!EMBEDDED=" marker right behind the marker's ">" (the
    // marker stays), each between the template's texts before and after embedded objects,
    // and counts it. One forward pass: every marker is expanded, also one right behind a
    // short object.
    void ExpandEmbeddedMarkers(wstring& io_Text);
    // Whether the article's page lists its children: placement 2 or 6, children, and the media
    // flags and the user's "SubArticles" preference asking for them.
    bool WantsChildList(std::uint32_t in_lID);
    // The whole full-screen page of the first medium at in_Path.
    wstring& BuildFullScreenPage(wstring& io_Out, const wstring& in_Path);
    // The full-screen markup of the first medium; empty when it has none.
    wstring& BuildFullScreenMarkup(wstring& io_Out, const wstring& in_Path,
                                   const wstring& in_WidthIn, wstring* out_pWidth,
                                   const wstring* in_pName);
    // The full-screen player's tool bar made active and its pictures filled.
    void ShowFullScreenToolBar(wstring& io_Html);
    bool SizeFlexibleFullScreen(wstring& io_Html, wstring& io_Width, wstring& io_Height,
                                const wstring* in_pName);
    bool SizeFullScreen(wstring& io_Html, wstring& io_Width, wstring& io_Height,
                        const wstring* in_pName);
    // The media page of the object (its medium or two, name, caption, parent link, buttons).
    // The object's text and its parent's title go in as text (escaped); the caption of the
    // media record and the templates as HTML. Without a caption, the caption and its colour's
    // placeholders are taken out.
    wstring& BuildMediaPageBody(wstring& io_Out, const wstring& in_FirstPath,
                                const wstring& in_SecondPath, const wstring& in_Caption);
    // Completes the size texts (ten digits) of a picture shown in an article: a JPEG by its
    // file's proportions and the template's default widths, a GIF by fixed proportions. A
    // JPEG that cannot be read, or whose stored width or height is 0, leaves both texts alone.
    // Nothing under media flag 0x20000000.
    void SizeEmbeddedPicture(const wstring& in_Path, wstring& io_Width, wstring& io_Height,
                             std::uint16_t in_wFormat);
    // A JPEG's width in ten digits (empty when unreadable), "406" for a GIF, else empty.
    wstring& GetNaturalPictureWidth(wstring& io_Out, const wstring& in_Path,
                                    std::uint16_t in_wFormat);
    // The "Before Embedded" text for an object at in_lPos of the page text; empty when a
    // heading was closed after the last paragraph start before it.
    wstring GetBeforeEmbeddedText(const wstring& in_Text, TextPosition in_lPos) const;
    // The "After Embedded" text.
    wstring GetAfterEmbeddedText() const;
    // Under media flag 0x40 inserts in_Value before the first in_Marker (kept), else replaces
    // it; false when the marker is not there.
    bool PlaceAtMarker(wstring& io_Text, const wstring& in_Marker, const wstring& in_Value) const;
    // The caption between the book's "Before Caption" and "After Caption"; without a "Before
    // Caption" the caption alone and io_Colour the caption colour. True. in_Caption is HTML:
    // a caller with a plain-text caption (an article's NAME) escapes it first (EscapeHTMLText).
    bool DecorateCaption(const wstring& in_Caption, wstring& io_Out, wstring& io_Colour) const;
    // Removes the first img tag ("<img" followed by a blank, "/" or ">", any case) with its
    // brackets (to the end of the text when no ">" follows); false when there is none.
    static bool RemoveFirstImageTag(wstring& io_Text);
    bool SetOverridePlayable(std::uint16_t in_wFormat, bool in_bPlayable);
    // Puts the template's player tool tips in place of the English labels (formats 10, 16,
    // 18) when the library's language is not English.
    void LocalisePlayerTips(wstring& io_Text);
    // Whether a media format can be played: the user's flag of the format in the
    // template set of the object's book, else the set's own answer. False without a book or
    // template set.
    bool IsFormatPlayable(std::uint16_t in_wFormat);
    // Sets the user's flag of the format in the book's template set; false without a
    // book or template set, else the set's answer.
    bool SetFormatPlayable(std::uint16_t in_wFormat, bool in_bPlayable);
    // The host's page filter over the page text: runs only while the page filter is allowed
    // and the object was lent a host object (its associated object, KrdHostObject.h). When
    // the library no longer has that object registered, the object forgets it and the answer
    // is false; otherwise the host object's filter is called (with whether this object is an
    // article) and its answer returned.
    bool RunPageFilter(std::uint32_t in_lID, wstring& io_Page, int in_lOption);
    wstring& GetOnLoadScript(wstring& io_Out) const;
    // The object's page as text: io_Text gets the body (empty on failure), io_FileName the page
    // path, io_bOwnPage whether the medium has a page of its own; in_lIgnored is not read;
    // in_lFilterAllowed lets the host's page filter run.
    wstring& GetPageText(wstring& io_Text, const wstring& in_Folder, wstring& io_FileName,
                         int in_lIgnored, bool& io_bOwnPage, int in_lFilterAllowed);
    // A value put into an address: every byte but letters, digits and "-._~" as %XX, so that a
    // value cannot end the address part it stands in or add parameters of its own.
    static wstring EscapeURLValue(const wstring& in_Value);
    // that need neither are free functions of their own files).
    // Adds the book's "Before <table>", "After </table>", "Table attributes" and the attributes
    // of a table's type to every table of the text.
    void ApplyTableAttributes(wstring& io_Text) const;
    // Puts the book's "Before <p>" text before every paragraph tag.
    void InsertBeforeParagraphText(wstring& io_Text) const;
    // The opening or closing tag of a heading of the level.
    wstring& MakeHeadingTag(wstring& io_Out, std::uint8_t in_Level, bool in_bClosing) const;
    // The book's "<Hn> attributes" of the level; empty outside 1 to 6.
    wstring& GetHeadingAttributes(wstring& io_Out, std::uint8_t in_Level) const;
    // The book's texts before, after and at the end of a heading of the level.
    wstring& GetBeforeHeading(wstring& io_Out, std::uint8_t in_Level, bool in_bTopHeading) const;
    wstring& GetAfterHeading(wstring& io_Out, std::uint8_t in_Level, bool in_bTopHeading) const;
    wstring& GetEndHeading(wstring& io_Out, std::uint8_t in_Level, bool in_bTopHeading) const;
    // The anchor of an object in a page; in_lID 0: the object's own id.
    wstring& MakeAnchor(wstring& io_Out, std::uint32_t in_lID) const;

private:
    // The steps of GeneratePage.
    // The page's start: the copyright footer dropped when the book shows none, the template
    // set, an empty counter text, the page folder and whether the page filter may run.
    void StartPage(const wstring& in_Folder, bool in_bAllowFilter);
    // The answer of GeneratePage when the object is shown in an ancestor's page (io_Result its
    // link, with "#" and the object's name for file links); none when it has a page of its own
    // or the flags ask for no merging. out_bMerge gets the user's "SubArticles".
    std::optional<bool> TakeAncestorPage(const wstring& in_Name, int in_lOption,
                                         bool in_bAllowFilter, bool& out_bMerge,
                                         wstring& io_Result);
    // The article's page from its body: page text, merged children, then the footer of a
    // plain text or the page frame.
    wstring AssemblePage(wstring in_Body, bool in_bMerge);
    // The page handed out: inline in io_Result under kMediaFlagInlinePage, else written to
    // in_PagePath and linked; false when it cannot be written.
    bool DeliverPage(wstring in_Page, const wstring& in_PagePath, wstring& io_Result);

    // The steps of BuildEmbeddedObject.
    // An embedded object's attributes: from its marker's text, or for an object given by id
    // its id text, left or right alignment, a frame and sizes 0.
    struct EmbeddedAttributes {
        // The object's id text, its alignment and its frame ("off": none).
        wstring m_Name;
        wstring m_Align;
        wstring m_Frame;
        // The size asked for and the attributes passed on to the medium's markup.
        wstring m_Width;
        wstring m_Height;
        wstring m_Others;
    };
    EmbeddedAttributes ReadEmbeddedAttributes(const wstring& in_Attributes, std::uint32_t in_lID,
                                              bool in_bRightAligned) const;
    // The object without the template's frame: its markup, in an aligned table when aligned.
    wstring BuildUnframedObject(EmbeddedAttributes& io_Attributes, const wstring& in_MediaPath,
                                const wstring& in_ObjectName);
    // The object in the template's frame for one or two media (its media page's frame for
    // placement 3), between the left-wrap texts when aligned left.
    wstring BuildFramedObject(EmbeddedAttributes& io_Attributes, std::uint8_t in_Placement,
                              const wstring& in_MediaPath, const wstring& in_SecondPath,
                              const wstring& in_ObjectName);
    // The frame's tokens: category, width, alignment, caption background, medium, caption,
    // full caption, name, border, caption colour and cell spacing.
    void FillEmbeddedTemplate(wstring& io_Html, const wstring& in_Media,
                              const wstring& in_UsedWidth, const wstring& in_Align,
                              const wstring& in_Name);
    // The link to the medium's own page in its frame (none on a bare page).
    void FillMediaPageIcon(wstring& io_Html, const wstring& in_Name);

    // The medium's page once the exporter found its files: the full-screen page, for an
    // embedded medium whether it can be played (its caption kept for an export), else the
    // media page body.
    bool FinishMediumPage(std::uint32_t in_lID, const wstring& in_Caption,
                          const wstring& in_MediaPath, const wstring& in_SecondPath,
                          wstring& io_Html);

    // The steps of BuildMediaPageBody.
    // The markup of the first medium (named for the full-screen page, its id filled) and of
    // the second; io_Width the width the markup used.
    void BuildMediaPageMarkup(const wstring& in_FirstPath, const wstring& in_SecondPath,
                              bool in_bSecond, wstring& io_Media1, wstring& io_Media2,
                              wstring& io_Width);
    // The page's media tokens: the object's text, width, caption background, cell spacing and
    // each medium's markup (the template's not-playable text for a format that does not play);
    // in_wSecondFormat is the second medium's format, none without one.
    void FillMediaPageMedia(wstring& io_Page, wstring& io_Media1, wstring& io_Media2,
                            const wstring& in_Width, std::optional<std::uint16_t> in_wSecondFormat);
    // The full-screen button, for a format that has one and not on a bare page.
    void FillFullScreenButton(wstring& io_Page);
    // The link up (related articles, else the parent); taken out when it leads nowhere.
    void FillParentLink(wstring& io_Page);
    // The copyright marker, border, caption with its colour and the category.
    void FillMediaPageFrame(wstring& io_Page, const wstring& in_Caption);
    // The FlashPix viewer link of a picture from the media database while online.
    void FillFlashPixViewer(wstring& io_Page, int in_lFirstKind);
    // The page's link to the library's icon in_Name (copied beside the page for an export).
    wstring MakeIconLink(wstring_view in_Name);

    // The steps of BuildPageText.
    // The heading put before the article's text: anchor and text before the heading (a
    // merged child), the heading tag with the title, the text after it, the markers that end
    // the heading and start the text.
    wstring BuildHeading(bool in_bTopLevel, std::uint32_t in_lID, std::uint8_t in_Level,
                         const wstring& in_Title);
    // The heading's opening tag (a merged child), its title as text and its closing tag with
    // the book's text after the heading.
    void AppendHeadingTitle(wstring& io_Head, bool in_bTopLevel, std::uint32_t in_lID,
                            std::uint8_t in_Level, const wstring& in_Title);
    // The book's text after a heading (none on a bare page), closing an anchor that in_Head
    // and it leave open.
    wstring MakeTextAfterHeading(const wstring& in_Head, bool in_bTopLevel, std::uint32_t in_lID,
                                 std::uint8_t in_Level);
    // Paragraph numbers and texts, annotations, the child list and the plain-text form.
    void MarkUpParagraphs(wstring& io_Text, std::uint32_t in_lID, bool in_bEmptyBody);
    // Paragraph media and embedded objects, then the tag and image removal the flags ask for.
    void PlaceMediaAndClean(wstring& io_Text, std::uint32_t in_lID);

    // The object's template set and user preferences (attached by EnsureTemplatePrefs and
    // EnsureUserPreferences); null until attached.
    KrdTemplatePrefs* Templates() const;
    KrdUserPreferences* UserPrefs() const;

    KrdQLMediaDO& m_Media;
    KrdQLMediaLocator& m_Locator;
    KrdQLMediaExporter& m_Exporter;
    // The host's page filter runs only while this is set (GeneratePage's in_bAllowFilter).
    bool m_bPageFilterAllowed = false;
    std::uint8_t m_FullScreenOption = 1;
    std::uint8_t m_ObjectCounter = 1;
    wstring m_AnchorName;
    // The FlashPix script blocks of the page; they replace "'**goof**" in the "OnLoad Function".
    wstring m_ScriptText;
    // The articles whose texts are being built, outermost first: a damaged tree that leads
    // back to one of them ends there.
    std::vector<std::uint32_t> m_ArticlesInProgress;
};
