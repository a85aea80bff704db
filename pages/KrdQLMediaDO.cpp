/*
 * Gives one book article its state and passes the work on it to two collaborators. Construction
 * sets the object and child data source kinds and, when a book is given, also reads the article's
 * row from the book's tree table. The locator answers for media format, full screen and disks,
 * while the page builder produces text and markup. Both are built around the article itself, and
 * the builder also gets the locator and the exporter, so a change to the article's fields can
 * affect later calls on either. The forwarding methods hand over their arguments unchanged and add
 * no checks of their own.
 */
#include "pages/KrdQLMediaDO.h"

#include <string>

#include "attributes/KrdTemplatePrefs.h"
#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "library/KrdBook.h"
#include "pages/KrdMediaDBDO.h"
#include "pages/KrdPageFields.h"
#include "pages/KrdQLMediaExporter.h"
#include "pages/KrdQLMediaLocator.h"
#include "pages/KrdQLMediaPageBuilder.h"
#include "storage/KrdTable.h"

namespace {

// A copy of an owned text, or none.
std::unique_ptr<wstring> CopyText(const std::unique_ptr<wstring>& in_pText) {
    // A missing text stays missing and does not become an empty one, so a copy keeps the
    // difference between "no text" and "empty text".
    return in_pText ? std::make_unique<wstring>(*in_pText) : nullptr;
}

}  // namespace

// The other constructors depend on these two values: the book constructor gets them by delegating
// here, and the link constructor repeats them.
KrdQLMediaDO::KrdQLMediaDO() {
    m_lDOType = KrdDOType::kQLMedia;
    m_lChildDSType = KrdDSType::kBookTree;
}

// Delegating first matters for failure too: once the default constructor has returned, the object
// counts as constructed, so an exception while the record is read still runs the destructor.
KrdQLMediaDO::KrdQLMediaDO(KrdBook* in_pBook, const KrdLocalMOID& in_ID) : KrdQLMediaDO() {
    m_pOwner = in_pBook;
    // The article takes a clone, so the caller's ID need not outlive this call.
    SetLocalID(in_ID.Clone());
    // Without a book there is no tree to read. The article then has its ID, but its record fields
    // keep their default values.
    if (in_pBook == nullptr) {
        return;
    }
    // The table is open only for this constructor and is released when pTree goes out of scope.
    std::unique_ptr<KrdTable> pTree = in_pBook->OpenTreeTable(1);
    // A seek result of 0 means the row was found, and the null test has to come first because the
    // table may not open. If either step fails, the article is left with owner and ID but no
    // record, and nothing is noted in m_ReadFailure here.
    if (pTree && pTree->SeekUInt32(in_ID.GetValue(), kIDTag, true) == 0) {
        // The article keeps the cause of a record it cannot read (GetReadFailure).
        static_cast<void>(ReadRecord(*pTree));
    }
}

// The link has to reach the base constructor, so this one cannot delegate to the default
// constructor as well. The two kinds are therefore set again and must be kept in step with it. No
// tree row is looked up in this body.
KrdQLMediaDO::KrdQLMediaDO(const wstring& in_Link) : KrdMediaDO(in_Link) {
    m_lDOType = KrdDOType::kQLMedia;
    m_lChildDSType = KrdDSType::kBookTree;
}

// Texts and the book ID are duplicated, so either article can change or die without touching the
// other's. The template preferences are only pointed to, so both articles share one object. The
// locator and the page builder are built with the new *this; bound to in_Other they would work on
// the wrong article. The exporter is not taken from in_Other and starts afresh. A field added to
// the class must be added to this list too, or copies silently get its default.
KrdQLMediaDO::KrdQLMediaDO(const KrdQLMediaDO& in_Other)
    : KrdMediaDO(in_Other),
      m_wVersion(in_Other.m_wVersion),
      m_HtmlLevel(in_Other.m_HtmlLevel),
      m_pBookID(in_Other.m_pBookID ? in_Other.m_pBookID->Clone() : nullptr),
      m_wFormat(in_Other.m_wFormat),
      m_sSecondFormat(in_Other.m_sSecondFormat),
      m_lMediaDBID(in_Other.m_lMediaDBID),
      m_pAuthor(CopyText(in_Other.m_pAuthor)),
      m_pCopyDate(CopyText(in_Other.m_pCopyDate)),
      m_pCopyOwner(CopyText(in_Other.m_pCopyOwner)),
      m_lLanguage(in_Other.m_lLanguage),
      m_bFirstMediumElsewhere(in_Other.m_bFirstMediumElsewhere),
      m_bSecondMediumElsewhere(in_Other.m_bSecondMediumElsewhere),
      m_pTemplatePrefs(in_Other.m_pTemplatePrefs),
      m_wTreeLevel(in_Other.m_wTreeLevel),
      m_pSecondaryText(CopyText(in_Other.m_pSecondaryText)),
      m_pSectionText(CopyText(in_Other.m_pSectionText)),
      m_ReadFailure(in_Other.m_ReadFailure),
      m_Locator(*this, in_Other.m_Locator),
      m_PageBuilder(*this, m_Locator, m_Exporter, in_Other.m_PageBuilder) {}

// The first failure wins: after the calls OK, A, B the article holds A, because B arrives when
// m_ReadFailure is no longer OK. This keeps the original cause from being hidden by errors that
// follow from it. An OK status never clears a noted failure.
void KrdQLMediaDO::NoteReadFailure(const plat::Status& in_Cause) {
    if (m_ReadFailure.IsOk() && !in_Cause.IsOk()) {
        m_ReadFailure = in_Cause;
    }
}

// The collaborators go with the object; the locator closes its cached tables.
KrdQLMediaDO::~KrdQLMediaDO() = default;

int KrdQLMediaDO::GetReserved() const {
    return 0;
}

// Goes through the copy constructor, so the clone has its own collaborators but shares the
// template preferences. The caller owns the result.
std::unique_ptr<KrdDO> KrdQLMediaDO::Clone() const {
    return std::make_unique<KrdQLMediaDO>(*this);
}

// An article has no query value. The string is cleared so that a caller reusing it does not read
// an earlier object's value.
wstring& KrdQLMediaDO::GetQueryValue(wstring& io_Out) const {
    io_Out.clear();
    return io_Out;
}

// Preferences set on the article itself take precedence over those of its book. The result is null
// when the article has none and there is no owner book, so callers must check it. The caller does
// not own the pointer.
KrdTemplatePrefs* KrdQLMediaDO::GetTemplatePrefs() const {
    if (m_pTemplatePrefs != nullptr) {
        return m_pTemplatePrefs;
    }
    KrdBook* pBook = GetOwnerBook();
    return pBook != nullptr ? pBook->GetTemplatePrefs() : nullptr;
}

// ---- KrdReadingPlace

KrdReadingPlaceKind KrdQLMediaDO::GetReadingPlace(const KrdDO*& /*io_pArticle*/,
                                                  wstring& /*io_URL*/,
                                                  wstring& /*io_Title*/) const {
    // The three output arguments are left as they were, so a caller must act on the returned kind
    // and not read them as filled in.
    return KrdReadingPlaceKind::kArticle;
}

// ---- delegated to the locator

std::uint16_t KrdQLMediaDO::GetMediaFormat() const {
    // The stored m_wFormat is not returned directly; the locator decides the answer, so code that
    // needs the raw field must not rely on this call.
    return m_Locator.GetMediaFormat();
}

bool KrdQLMediaDO::CanShowFullScreen() {
    return m_Locator.CanShowFullScreen();
}

int KrdQLMediaDO::CheckDiskNeeded() {
    return m_Locator.CheckDiskNeeded();
}

wstring& KrdQLMediaDO::GetInsertDiskText(wstring& io_Out) {
    return m_Locator.GetInsertDiskText(io_Out);
}

// ---- delegated to the page builder

bool KrdQLMediaDO::InsertAnnotations(wstring& io_Text, unsigned long in_ulID) {
    return m_PageBuilder.InsertAnnotations(io_Text, in_ulID);
}

wstring& KrdQLMediaDO::BuildChildLinkList(wstring& io_Out, std::uint32_t in_lParentID,
                                          bool in_bHtmlShowsText) {
    return m_PageBuilder.BuildChildLinkList(io_Out, in_lParentID, in_bHtmlShowsText);
}

std::uint32_t KrdQLMediaDO::GetChildCountOf(std::uint32_t in_lID) const {
    return m_PageBuilder.GetChildCountOf(in_lID);
}

// Changes the page in place according to the media flags. The completion tests set flags and
// placement and call EnsureTemplatePrefs first. They expect a full page to run from <HTML><HEAD>
// to </BODY></HTML>, while a fragment only gets the book's texts in front. A book text before the
// heading takes the heading at its marker, so "<DIV><!HeadingTag></DIV>" gives "<DIV><H2", and
// without a marker "<HR>" gives "<HR><H2".
void KrdQLMediaDO::CompletePageFrame(wstring& io_Page) {
    m_PageBuilder.CompletePageFrame(io_Page);
}

// A second entry point that must give the same page as CompletePageFrame for the same flags; a
// test compares the two, so a change to one has to hold for the other.
void KrdQLMediaDO::CompleteArticlePage(wstring& io_Page) {
    m_PageBuilder.CompleteArticlePage(io_Page);
}

// Completes bare article text, with no page frame around it. In the export test the heading
// replaces its marker, **aidee** becomes the nine-digit ID 000000002, "mc{2}" becomes
// "mc<SUP>2</SUP>" and the **gif2** placeholder disappears.
void KrdQLMediaDO::CompleteArticleText(wstring& io_Text) {
    m_PageBuilder.CompleteArticleText(io_Text);
}

// Needs no article, so it can be called on the class alone. The tests fix the edge cases: only
// digits between braces count, so "{12}{3}" gives two superscripts and "x{1a}" stays as it is.
// "{}" gives an empty <SUP></SUP>, "{{1}}" keeps its outer braces, and an unclosed "{12" is left
// alone.
void KrdQLMediaDO::MarkSuperscripts(wstring& io_Text) {
    KrdQLMediaPageBuilder::MarkSuperscripts(io_Text);
}

// Answered by the locator, unlike its neighbours here, which go to the page builder.
int KrdQLMediaDO::GetPresentationKind(std::uint16_t in_wFormat) {
    return m_Locator.GetPresentationKind(in_wFormat);
}

wstring KrdQLMediaDO::GetImagePlaceholder() const {
    return m_PageBuilder.GetImagePlaceholder();
}

wstring KrdQLMediaDO::BuildEmbeddedObject(const wstring& in_Attributes, std::uint32_t in_lID,
                                          bool in_bRightAligned) {
    return m_PageBuilder.BuildEmbeddedObject(in_Attributes, in_lID, in_bRightAligned);
}

bool KrdQLMediaDO::InsertParagraphMedia(wstring& io_Text, std::uint32_t in_lArticleID) {
    return m_PageBuilder.InsertParagraphMedia(io_Text, in_lArticleID);
}

void KrdQLMediaDO::AppendPageFooter(wstring& io_Page, bool in_bSkipRewrite) {
    m_PageBuilder.AppendPageFooter(io_Page, in_bSkipRewrite);
}

bool KrdQLMediaDO::RewriteHyperlinks(wstring& io_Page) {
    return m_PageBuilder.RewriteHyperlinks(io_Page);
}

// The disk pointer is passed on without a null check or a default value, so what the caller's flag
// holds afterwards depends on the builder alone. WriteFullScreenPage treats its pointer the same
// way.
bool KrdQLMediaDO::GeneratePage(const wstring& in_Folder, wstring& io_Result, int in_lOption,
                                bool in_bAllowFilter, bool* out_pbDiskRequested) {
    return m_PageBuilder.GeneratePage(in_Folder, io_Result, in_lOption, in_bAllowFilter,
                                      out_pbDiskRequested);
}

bool KrdQLMediaDO::WriteFullScreenPage(const wstring& in_Folder, wstring& io_Path, bool in_bOption,
                                       bool* out_pbDiskRequested) {
    return m_PageBuilder.WriteFullScreenPage(in_Folder, io_Path, in_bOption, out_pbDiskRequested);
}

bool KrdQLMediaDO::ExtractArticleText(const wstring& in_Folder, wstring& io_Text,
                                      int* io_plSpanOffset) {
    return m_PageBuilder.ExtractArticleText(in_Folder, io_Text, io_plSpanOffset);
}

bool KrdQLMediaDO::BuildArticleText(std::uint32_t in_lID, int in_lPlacement, wstring& io_Text,
                                    bool in_bTopLevel) {
    return m_PageBuilder.BuildArticleText(in_lID, in_lPlacement, io_Text, in_bTopLevel);
}

bool KrdQLMediaDO::AppendMergedChildren(std::uint32_t in_lID, wstring& io_Text) {
    return m_PageBuilder.AppendMergedChildren(in_lID, io_Text);
}

// Being const, this can only reach const methods of m_PageBuilder, which is a member. If the
// builder's method has to change state, const must go on both sides.
bool KrdQLMediaDO::HasMergeableChild(std::uint32_t in_lID) const {
    return m_PageBuilder.HasMergeableChild(in_lID);
}

// The span goes to the same builder that GetTextSpan asks, so store and fetch it through the same
// article object.
void KrdQLMediaDO::StoreTextSpan(const wstring& in_Text, int* io_plOffset) {
    m_PageBuilder.StoreTextSpan(in_Text, io_plOffset);
}

int KrdQLMediaDO::GetTextSpan(int* out_plOffset) {
    return m_PageBuilder.GetTextSpan(out_plOffset);
}

bool KrdQLMediaDO::RunPageFilter(std::uint32_t in_lID, wstring& io_Page, int in_lOption) {
    return m_PageBuilder.RunPageFilter(in_lID, io_Page, in_lOption);
}

wstring& KrdQLMediaDO::GetOnLoadScript(wstring& io_Out) const {
    return m_PageBuilder.GetOnLoadScript(io_Out);
}

// The file name and the own-page flag are references that the call may change, so the caller must
// supply variables for them. The filter argument is an int here but a bool in GeneratePage; a bool
// passed in arrives as 0 or 1.
wstring& KrdQLMediaDO::GetPageText(wstring& io_Text, const wstring& in_Folder, wstring& io_FileName,
                                   int in_Unnamed3, bool& io_bOwnPage, int in_lFilterAllowed) {
    return m_PageBuilder.GetPageText(io_Text, in_Folder, io_FileName, in_Unnamed3, io_bOwnPage,
                                     in_lFilterAllowed);
}

wstring& KrdQLMediaDO::BuildMediaMarkup(wstring& io_Out, const wstring& in_Path, bool in_bSecond,
                                        const wstring& in_WidthIn, const wstring& in_HeightIn,
                                        const wstring& in_ExtraAttributes, wstring* out_pWidth,
                                        const wstring* in_pName) {
    return m_PageBuilder.BuildMediaMarkup(io_Out, in_Path, in_bSecond, in_WidthIn, in_HeightIn,
                                          in_ExtraAttributes, out_pWidth, in_pName);
}

bool KrdQLMediaDO::MoveBorderAttribute(wstring& io_Extra, wstring& io_Html,
                                       const wstring& in_Separators) {
    return m_PageBuilder.MoveBorderAttribute(io_Extra, io_Html, in_Separators);
}

void KrdQLMediaDO::SubstituteMediaTokens(wstring& io_Html, const wstring& in_Path, bool in_bSecond,
                                         const wstring& in_Width, const wstring& in_Height,
                                         bool in_bSizeDone) {
    m_PageBuilder.SubstituteMediaTokens(io_Html, in_Path, in_bSecond, in_Width, in_Height,
                                        in_bSizeDone);
}

// Works from the text and start position alone, without any state of the article. Both size
// pointers are passed on unchecked.
bool KrdQLMediaDO::ReadCommentSize(const wstring& in_Text, std::size_t in_lFrom,
                                   std::int32_t* out_plWidth, std::int32_t* out_plHeight) {
    return KrdQLMediaPageBuilder::ReadCommentSize(in_Text, in_lFrom, out_plWidth, out_plHeight);
}

wstring& KrdQLMediaDO::GetCategoryIconPath(wstring& io_Out) {
    return m_PageBuilder.GetCategoryIconPath(io_Out);
}

wstring& KrdQLMediaDO::GetIconsModeFolder(wstring& io_Out, const wstring& in_Mode) {
    return m_PageBuilder.GetIconsModeFolder(io_Out, in_Mode);
}

// Takes the same parameter list as BuildPlayerMarkup, so calling one for the other compiles
// without complaint. The two width and two height strings are also easy to mix up: the "In" pair
// is read-only and the "Out" pair can be changed.
bool KrdQLMediaDO::BuildFlexiblePlayerMarkup(std::uint16_t in_wFormat, const wstring& in_Path,
                                             const wstring& in_WidthIn, const wstring& in_HeightIn,
                                             wstring& io_WidthOut, wstring& io_HeightOut,
                                             wstring& io_Html, const wstring* in_pName) {
    return m_PageBuilder.BuildFlexiblePlayerMarkup(in_wFormat, in_Path, in_WidthIn, in_HeightIn,
                                                   io_WidthOut, io_HeightOut, io_Html, in_pName);
}

bool KrdQLMediaDO::BuildPlayerMarkup(std::uint16_t in_wFormat, const wstring& in_Path,
                                     const wstring& in_WidthIn, const wstring& in_HeightIn,
                                     wstring& io_WidthOut, wstring& io_HeightOut, wstring& io_Html,
                                     const wstring* in_pName) {
    return m_PageBuilder.BuildPlayerMarkup(in_wFormat, in_Path, in_WidthIn, in_HeightIn,
                                           io_WidthOut, io_HeightOut, io_Html, in_pName);
}

// The caller owns the returned article, which is a separate object from this one.
std::unique_ptr<KrdQLMediaDO> KrdQLMediaDO::GetPageAncestor(bool in_bStopAtFirst,
                                                            bool in_bSameLevel) {
    return m_PageBuilder.GetPageAncestor(in_bStopAtFirst, in_bSameLevel);
}

// Takes the same switches as GetPageAncestor but returns the base type, so the caller sees only
// the KrdMediaDO interface unless it casts.
std::unique_ptr<KrdMediaDO> KrdQLMediaDO::GetContainingPage(bool in_bStopAtFirst,
                                                            bool in_bSameLevel) {
    return m_PageBuilder.GetContainingPage(in_bStopAtFirst, in_bSameLevel);
}

bool KrdQLMediaDO::IsMergedIntoParent() const {
    return m_PageBuilder.IsMergedIntoParent();
}

// Two bool outputs sit among the inputs: out_bHandled comes first and out_bMerge fourth. They are
// separate answers from the return value, so callers have three results to look at.
bool KrdQLMediaDO::ResolveMergedPage(bool& out_bHandled, wstring& io_PageLink, int in_lOption,
                                     bool& out_bMerge, bool in_bAllowFilter) {
    return m_PageBuilder.ResolveMergedPage(out_bHandled, io_PageLink, in_lOption, out_bMerge,
                                           in_bAllowFilter);
}

// The filter switch comes before the option here and in BuildSpeechPage, but after it in
// GeneratePage. As bool and int convert to each other silently, arguments in the wrong order still
// compile: option 2 and filter false, swapped, would arrive as filter true and option 0.
bool KrdQLMediaDO::GenerateAncestorPage(KrdQLMediaDO& io_Other, bool in_bAllowFilter,
                                        wstring& io_Text, int in_lOption) {
    return m_PageBuilder.GenerateAncestorPage(io_Other, in_bAllowFilter, io_Text, in_lOption);
}

bool KrdQLMediaDO::BuildSpeechPage(KrdQLMediaDO& io_Ancestor, bool in_bAllowFilter,
                                   const wstring& in_Anchor, wstring& io_Path, int in_lOption) {
    return m_PageBuilder.BuildSpeechPage(io_Ancestor, in_bAllowFilter, in_Anchor, io_Path,
                                         in_lOption);
}

// There is no return value, so a caller can judge the outcome only from the two strings.
void KrdQLMediaDO::GetParentLink(wstring& io_ID, wstring& io_Title) {
    m_PageBuilder.GetParentLink(io_ID, io_Title);
}

std::unique_ptr<KrdQLMediaDO> KrdQLMediaDO::GetPageOwner() {
    return m_PageBuilder.GetPageOwner();
}

wstring& KrdQLMediaDO::MakeRedirectScript(wstring& io_Out) const {
    return m_PageBuilder.MakeRedirectScript(io_Out);
}

wstring KrdQLMediaDO::BuildPageText(wstring in_Body, bool in_bTopLevel, std::uint32_t in_lID,
                                    std::uint8_t in_Level, const wstring& in_Title) {
    // The body was taken by value, so moving it on saves a second copy of the page text. in_Body
    // must not be read after this call.
    return m_PageBuilder.BuildPageText(std::move(in_Body), in_bTopLevel, in_lID, in_Level,
                                       in_Title);
}

bool KrdQLMediaDO::WantsChildList(std::uint32_t in_lID) {
    return m_PageBuilder.WantsChildList(in_lID);
}

wstring& KrdQLMediaDO::BuildFullScreenPage(wstring& io_Out, const wstring& in_Path) {
    return m_PageBuilder.BuildFullScreenPage(io_Out, in_Path);
}

wstring& KrdQLMediaDO::BuildFullScreenMarkup(wstring& io_Out, const wstring& in_Path,
                                             const wstring& in_WidthIn, wstring* out_pWidth,
                                             const wstring* in_pName) {
    return m_PageBuilder.BuildFullScreenMarkup(io_Out, in_Path, in_WidthIn, out_pWidth, in_pName);
}

// Shares its signature with SizeFullScreen, so the compiler will not notice if the two are
// confused. The markup and both sizes are passed as changeable strings.
bool KrdQLMediaDO::SizeFlexibleFullScreen(wstring& io_Html, wstring& io_Width, wstring& io_Height,
                                          const wstring* in_pName) {
    return m_PageBuilder.SizeFlexibleFullScreen(io_Html, io_Width, io_Height, in_pName);
}

bool KrdQLMediaDO::SizeFullScreen(wstring& io_Html, wstring& io_Width, wstring& io_Height,
                                  const wstring* in_pName) {
    return m_PageBuilder.SizeFullScreen(io_Html, io_Width, io_Height, in_pName);
}

wstring& KrdQLMediaDO::BuildMediaPageBody(wstring& io_Out, const wstring& in_FirstPath,
                                          const wstring& in_SecondPath, const wstring& in_Caption) {
    return m_PageBuilder.BuildMediaPageBody(io_Out, in_FirstPath, in_SecondPath, in_Caption);
}

void KrdQLMediaDO::SizeEmbeddedPicture(const wstring& in_Path, wstring& io_Width,
                                       wstring& io_Height, std::uint16_t in_wFormat) {
    m_PageBuilder.SizeEmbeddedPicture(in_Path, io_Width, io_Height, in_wFormat);
}

wstring& KrdQLMediaDO::GetNaturalPictureWidth(wstring& io_Out, const wstring& in_Path,
                                              std::uint16_t in_wFormat) {
    return m_PageBuilder.GetNaturalPictureWidth(io_Out, in_Path, in_wFormat);
}

wstring KrdQLMediaDO::GetBeforeEmbeddedText(const wstring& in_Text, TextPosition in_lPos) const {
    return m_PageBuilder.GetBeforeEmbeddedText(in_Text, in_lPos);
}

wstring KrdQLMediaDO::GetAfterEmbeddedText() const {
    return m_PageBuilder.GetAfterEmbeddedText();
}

bool KrdQLMediaDO::PlaceAtMarker(wstring& io_Text, const wstring& in_Marker,
                                 const wstring& in_Value) const {
    return m_PageBuilder.PlaceAtMarker(io_Text, in_Marker, in_Value);
}

bool KrdQLMediaDO::DecorateCaption(const wstring& in_Caption, wstring& io_Out,
                                   wstring& io_Colour) const {
    return m_PageBuilder.DecorateCaption(in_Caption, io_Out, io_Colour);
}

// Static like MarkSuperscripts: it depends on the given text only, not on the article's flags or
// format.
bool KrdQLMediaDO::RemoveFirstImageTag(wstring& io_Text) {
    return KrdQLMediaPageBuilder::RemoveFirstImageTag(io_Text);
}

// Separate from SetFormatPlayable although both take a format and a switch; the compiler cannot
// tell a call to the wrong one.
bool KrdQLMediaDO::SetOverridePlayable(std::uint16_t in_wFormat, bool in_bPlayable) {
    return m_PageBuilder.SetOverridePlayable(in_wFormat, in_bPlayable);
}

void KrdQLMediaDO::LocalisePlayerTips(wstring& io_Text) {
    m_PageBuilder.LocalisePlayerTips(io_Text);
}

bool KrdQLMediaDO::IsFormatPlayable(std::uint16_t in_wFormat) {
    return m_PageBuilder.IsFormatPlayable(in_wFormat);
}

bool KrdQLMediaDO::SetFormatPlayable(std::uint16_t in_wFormat, bool in_bPlayable) {
    return m_PageBuilder.SetFormatPlayable(in_wFormat, in_bPlayable);
}

void KrdQLMediaDO::ApplyTableAttributes(wstring& io_Text) const {
    m_PageBuilder.ApplyTableAttributes(io_Text);
}

void KrdQLMediaDO::InsertBeforeParagraphText(wstring& io_Text) const {
    m_PageBuilder.InsertBeforeParagraphText(io_Text);
}

// Like the heading methods after it, this returns a reference from the builder, not a new string.
// Given the usual pattern of handing back io_Out, keep that string alive while the result is in
// use, and do not reuse one string for two parts of a heading in the same expression.
wstring& KrdQLMediaDO::MakeHeadingTag(wstring& io_Out, std::uint8_t in_Level,
                                      bool in_bClosing) const {
    return m_PageBuilder.MakeHeadingTag(io_Out, in_Level, in_bClosing);
}

wstring& KrdQLMediaDO::GetHeadingAttributes(wstring& io_Out, std::uint8_t in_Level) const {
    return m_PageBuilder.GetHeadingAttributes(io_Out, in_Level);
}

wstring& KrdQLMediaDO::GetBeforeHeading(wstring& io_Out, std::uint8_t in_Level,
                                        bool in_bTopHeading) const {
    return m_PageBuilder.GetBeforeHeading(io_Out, in_Level, in_bTopHeading);
}

wstring& KrdQLMediaDO::GetAfterHeading(wstring& io_Out, std::uint8_t in_Level,
                                       bool in_bTopHeading) const {
    return m_PageBuilder.GetAfterHeading(io_Out, in_Level, in_bTopHeading);
}

wstring& KrdQLMediaDO::GetEndHeading(wstring& io_Out, std::uint8_t in_Level,
                                     bool in_bTopHeading) const {
    return m_PageBuilder.GetEndHeading(io_Out, in_Level, in_bTopHeading);
}

wstring& KrdQLMediaDO::MakeAnchor(wstring& io_Out, std::uint32_t in_lID) const {
    return m_PageBuilder.MakeAnchor(io_Out, in_lID);
}
