// KrdQLMediaPageBuilder: the pages of one KrdQLMediaDO. It generates the article page and the
// full-screen and media pages from the book's templates: the page text (heading, table texts,
// paragraph markers, annotations, child list, embedded objects), the media markup and players,
// pictures and captions, the merged pages of articles shown inside an ancestor's page and the
// speech page, the page frame and its completion, the footer and the hyperlink rewriting, and
// the article text for export, printing and the search index. Its passes are spread over the
// files KrdQLMediaPageBuilder*.cpp by what they build.
//
// Ownership: owned by its media object, made in the object's constructor and never shared. It
// holds no state of its own: the page state it reads and writes (page folder, object counter,
// anchor, scripts, the articles in progress) is the object's; it asks the object's locator for
// records and disks and its exporter for files and links.
//
// Invariants: every entry point leaves the object's cached tables closed; the page text is
// assembled in time proportional to its length; the articles whose texts are being built are
// tracked so that a damaged tree that leads back to one of them ends there.
//
// Failure: a book whose attributes cannot be loaded, a refused disk, an object without an id,
// a failed media lookup or a page file that cannot be written answers false, as each
// operation says; nothing is thrown.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "pages/KrdQLMediaDO.h"

class KrdQLMediaPageBuilder {
public:
    // Works for io_Media, which owns it and outlives it.
    explicit KrdQLMediaPageBuilder(KrdQLMediaDO& io_Media);
    ~KrdQLMediaPageBuilder();
    KrdQLMediaPageBuilder(const KrdQLMediaPageBuilder&) = delete;
    KrdQLMediaPageBuilder& operator=(const KrdQLMediaPageBuilder&) = delete;

    // As KrdQLMediaDO::InsertAnnotations (the contract stands there).
    bool InsertAnnotations(wstring& io_Text, unsigned long in_ulID);
    // As KrdQLMediaDO::BuildChildLinkList (the contract stands there).
    wstring& BuildChildLinkList(wstring& io_Out, std::uint32_t in_lParentID,
                                bool in_bHtmlShowsText);
    // "NUMCHILD" of article in_lID; 0 without a tree table or such an article.
    std::uint32_t GetChildCountOf(std::uint32_t in_lID) const;
    // As KrdQLMediaDO::CompletePageFrame (the contract stands there).
    void CompletePageFrame(wstring& io_Page);
    // As KrdQLMediaDO::CompleteArticlePage (the contract stands there).
    void CompleteArticlePage(wstring& io_Page);
    // As KrdQLMediaDO::CompleteArticleText (the contract stands there).
    void CompleteArticleText(wstring& io_Text);
    // As KrdQLMediaDO::MarkSuperscripts (the contract stands there).
    static void MarkSuperscripts(wstring& io_Text);
    // The presentation kind of a media format (MediaPresentationKind).
    int GetPresentationKind(std::uint16_t in_wFormat);
    // The image placeholder with "**aidee**", "**rochav**" and "**gova**".
    wstring GetImagePlaceholder() const;
    // As KrdQLMediaDO::GetObjectName (the contract stands there).
    wstring GetObjectName() const;
    // As KrdQLMediaDO::BuildEmbeddedObject (the contract stands there).
    wstring BuildEmbeddedObject(const wstring& in_Attributes, std::uint32_t in_lID,
                                bool in_bRightAligned);
    // Places the article's paragraph children at their paragraph markers of io_Text. True.
    bool InsertParagraphMedia(wstring& io_Text, std::uint32_t in_lArticleID);
    // As KrdQLMediaDO::AppendPageFooter (the contract stands there).
    void AppendPageFooter(wstring& io_Page, bool in_bSkipRewrite);
    // As KrdQLMediaDO::RewriteHyperlinks (the contract stands there).
    bool RewriteHyperlinks(wstring& io_Page);
    // As KrdQLMediaDO::GeneratePage (the contract stands there).
    bool GeneratePage(const wstring& in_Folder, wstring& io_Result, int in_lOption,
                      bool in_bAllowFilter, bool* out_pbDiskRequested);
    // The page of an article whose records cannot be read (KrdQLMediaDO::GetReadFailure): it
    // says that the article cannot be shown, inline or as a page file of in_Folder as
    // GeneratePage gives pages, and the book is noted as unreadable with the cause. False when the
    // file cannot be written.
    bool GiveUnreadablePage(const wstring& in_Folder, wstring& io_Result);
    // As KrdQLMediaDO::WriteFullScreenPage (the contract stands there).
    bool WriteFullScreenPage(const wstring& in_Folder, wstring& io_Path, bool in_bOption,
                             bool* out_pbDiskRequested);
    // As KrdQLMediaDO::ExtractArticleText (the contract stands there).
    bool ExtractArticleText(const wstring& in_Folder, wstring& io_Text, int* io_plSpanOffset);
    // As KrdQLMediaDO::BuildArticleText (the contract stands there).
    bool BuildArticleText(std::uint32_t in_lID, int in_lPlacement, wstring& io_Text,
                          bool in_bTopLevel);
    // As KrdQLMediaDO::AppendMergedChildren (the contract stands there).
    bool AppendMergedChildren(std::uint32_t in_lID, wstring& io_Text);
    // Whether the article has a text child of placement 2.
    bool HasMergeableChild(std::uint32_t in_lID) const;
    // As KrdQLMediaDO::StoreTextSpan (the contract stands there).
    void StoreTextSpan(const wstring& in_Text, int* io_plOffset);
    // The stored span: its length (0 without a record), its offset through *out_plOffset.
    int GetTextSpan(int* out_plOffset);
    // As KrdQLMediaDO::BuildMediaMarkup (the contract stands there).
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
    // As KrdQLMediaDO::ReadCommentSize (the contract stands there).
    static bool ReadCommentSize(const wstring& in_Text, std::size_t in_lFrom,
                                std::int32_t* out_plWidth, std::int32_t* out_plHeight);
    // The library's "Icons" folder with a trailing backslash.
    wstring& GetIconsFolder(wstring& io_Out);
    wstring& GetCategoryIconPath(wstring& io_Out);
    wstring& GetIconsModeFolder(wstring& io_Out, const wstring& in_Mode);
    // The finishing steps of a player: "**icon**", "**shvil**" by the mode's icon folder (or
    // its pictures exported), "**shem**" by the name when there is one.
    void FinishPlayerMarkup(wstring& io_Html, const wstring& in_Mode, const wstring* in_pName);
    // As KrdQLMediaDO::BuildFlexiblePlayerMarkup (the contract stands there).
    bool BuildFlexiblePlayerMarkup(std::uint16_t in_wFormat, const wstring& in_Path,
                                   const wstring& in_WidthIn, const wstring& in_HeightIn,
                                   wstring& io_WidthOut, wstring& io_HeightOut, wstring& io_Html,
                                   const wstring* in_pName);
    bool BuildPlayerMarkup(std::uint16_t in_wFormat, const wstring& in_Path,
                           const wstring& in_WidthIn, const wstring& in_HeightIn,
                           wstring& io_WidthOut, wstring& io_HeightOut, wstring& io_Html,
                           const wstring* in_pName);
    // As KrdQLMediaDO::GetPageAncestor (the contract stands there).
    std::unique_ptr<KrdQLMediaDO> GetPageAncestor(bool in_bStopAtFirst, bool in_bSameLevel);
    // The slot of the page ancestor: GetPageAncestor.
    std::unique_ptr<KrdMediaDO> GetContainingPage(bool in_bStopAtFirst, bool in_bSameLevel);
    // As KrdQLMediaDO::IsMergedIntoParent (the contract stands there).
    bool IsMergedIntoParent() const;
    // As KrdQLMediaDO::ResolveMergedPage (the contract stands there).
    bool ResolveMergedPage(bool& out_bHandled, wstring& io_PageLink, int in_lOption,
                           bool& out_bMerge, bool in_bAllowFilter);
    // io_Other's page generated with this object's media flags, extra text and page folder.
    bool GenerateAncestorPage(KrdQLMediaDO& io_Other, bool in_bAllowFilter, wstring& io_Text,
                              int in_lOption);
    // As KrdQLMediaDO::BuildSpeechPage (the contract stands there).
    bool BuildSpeechPage(KrdQLMediaDO& io_Ancestor, bool in_bAllowFilter, const wstring& in_Anchor,
                         wstring& io_Path, int in_lOption);
    // As KrdQLMediaDO::GetParentLink (the contract stands there).
    void GetParentLink(wstring& io_ID, wstring& io_Title);
    // As KrdQLMediaDO::GetPageOwner (the contract stands there).
    std::unique_ptr<KrdQLMediaDO> GetPageOwner();
    // As KrdQLMediaDO::MakeRedirectScript (the contract stands there).
    wstring& MakeRedirectScript(wstring& io_Out) const;
    // As KrdQLMediaDO::BuildPageText (the contract stands there).
    wstring BuildPageText(wstring in_Body, bool in_bTopLevel, std::uint32_t in_lID,
                          std::uint8_t in_Level, const wstring& in_Title);
    // As KrdQLMediaDO::ExpandEmbeddedMarkers (the contract stands there).
    void ExpandEmbeddedMarkers(wstring& io_Text);
    // As KrdQLMediaDO::WantsChildList (the contract stands there).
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
    // As KrdQLMediaDO::BuildMediaPageBody (the contract stands there).
    wstring& BuildMediaPageBody(wstring& io_Out, const wstring& in_FirstPath,
                                const wstring& in_SecondPath, const wstring& in_Caption);
    // As KrdQLMediaDO::SizeEmbeddedPicture (the contract stands there).
    void SizeEmbeddedPicture(const wstring& in_Path, wstring& io_Width, wstring& io_Height,
                             std::uint16_t in_wFormat);
    // A JPEG's width in ten digits (empty when unreadable), "406" for a GIF, else empty.
    wstring& GetNaturalPictureWidth(wstring& io_Out, const wstring& in_Path,
                                    std::uint16_t in_wFormat);
    // As KrdQLMediaDO::GetBeforeEmbeddedText (the contract stands there).
    wstring GetBeforeEmbeddedText(const wstring& in_Text, TextPosition in_lPos) const;
    // The "After Embedded" text.
    wstring GetAfterEmbeddedText() const;
    // As KrdQLMediaDO::PlaceAtMarker (the contract stands there).
    bool PlaceAtMarker(wstring& io_Text, const wstring& in_Marker, const wstring& in_Value) const;
    // As KrdQLMediaDO::DecorateCaption (the contract stands there).
    bool DecorateCaption(const wstring& in_Caption, wstring& io_Out, wstring& io_Colour) const;
    // As KrdQLMediaDO::RemoveFirstImageTag (the contract stands there).
    static bool RemoveFirstImageTag(wstring& io_Text);
    bool SetOverridePlayable(std::uint16_t in_wFormat, bool in_bPlayable);
    // As KrdQLMediaDO::LocalisePlayerTips (the contract stands there).
    void LocalisePlayerTips(wstring& io_Text);
    // Whether a media format can be played: the user's flag of the format in the
    // template set of the object's book, else the set's own answer. False without a book or
    // template set.
    bool IsFormatPlayable(std::uint16_t in_wFormat);
    // Sets the user's flag of the format in the book's template set; false without a
    // book or template set, else the set's answer.
    bool SetFormatPlayable(std::uint16_t in_wFormat, bool in_bPlayable);
    // As KrdQLMediaDO::RunPageFilter (the contract stands there).
    bool RunPageFilter(std::uint32_t in_lID, wstring& io_Page, int in_lOption);
    wstring& GetOnLoadScript(wstring& io_Out) const;
    // As KrdQLMediaDO::GetPageText (the contract stands there).
    wstring& GetPageText(wstring& io_Text, const wstring& in_Folder, wstring& io_FileName,
                         int in_lIgnored, bool& io_bOwnPage, int in_lFilterAllowed);
    // As KrdQLMediaDO::EscapeURLValue (the contract stands there).
    static wstring EscapeURLValue(const wstring& in_Value);
    // As KrdQLMediaDO::ApplyTableAttributes (the contract stands there).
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
    KrdQLMediaDO& m_Media;
};
