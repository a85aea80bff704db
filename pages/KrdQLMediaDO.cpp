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
    return in_pText ? std::make_unique<wstring>(*in_pText) : nullptr;
}

}  // namespace

KrdQLMediaDO::KrdQLMediaDO() {
    m_lDOType = KrdDOType::kQLMedia;
    m_lChildDSType = KrdDSType::kBookTree;
}

KrdQLMediaDO::KrdQLMediaDO(KrdBook* in_pBook, const KrdLocalMOID& in_ID) : KrdQLMediaDO() {
    m_pOwner = in_pBook;
    SetLocalID(in_ID.Clone());
    if (in_pBook == nullptr) {
        return;
    }
    std::unique_ptr<KrdTable> pTree = in_pBook->OpenTreeTable(1);
    if (pTree && pTree->SeekUInt32(in_ID.GetValue(), kIDTag, true) == 0) {
        ReadRecord(*pTree);
    }
}

KrdQLMediaDO::KrdQLMediaDO(const wstring& in_Link) : KrdMediaDO(in_Link) {
    m_lDOType = KrdDOType::kQLMedia;
    m_lChildDSType = KrdDSType::kBookTree;
}

KrdQLMediaDO::KrdQLMediaDO(const KrdQLMediaDO& in_Other)
    : KrdMediaDO(in_Other),
      m_wVersion(in_Other.m_wVersion),
      m_HtmlLevel(in_Other.m_HtmlLevel),
      m_pBookID(in_Other.m_pBookID ? in_Other.m_pBookID->Clone() : nullptr),
      m_lCategory(in_Other.m_lCategory),
      m_wFormat(in_Other.m_wFormat),
      m_sSecondFormat(in_Other.m_sSecondFormat),
      m_lLookedUpID(in_Other.m_lLookedUpID),
      m_lMediaDBID(in_Other.m_lMediaDBID),
      m_pAuthor(CopyText(in_Other.m_pAuthor)),
      m_pCopyDate(CopyText(in_Other.m_pCopyDate)),
      m_pCopyOwner(CopyText(in_Other.m_pCopyOwner)),
      m_lLanguage(in_Other.m_lLanguage),
      m_bPageFilterAllowed(in_Other.m_bPageFilterAllowed),
      m_bFirstMediumElsewhere(in_Other.m_bFirstMediumElsewhere),
      m_bSecondMediumElsewhere(in_Other.m_bSecondMediumElsewhere),
      m_pTemplatePrefs(in_Other.m_pTemplatePrefs),
      m_bUseViewDataSuffix(in_Other.m_bUseViewDataSuffix),
      m_wTreeLevel(in_Other.m_wTreeLevel),
      m_ObjectCounter(in_Other.m_ObjectCounter),
      m_pSecondaryText(CopyText(in_Other.m_pSecondaryText)),
      m_pSectionText(CopyText(in_Other.m_pSectionText)),
      m_ReadFailure(in_Other.m_ReadFailure) {
    // The collaborators are not copied: the copy makes its own on first use, its locator with
    // an empty table cache.
    for (std::size_t i = 0; i < m_MediaRecords.size(); ++i) {
        if (in_Other.m_MediaRecords[i]) {
            m_MediaRecords[i] = std::make_unique<KrdMediaDBDO>(*in_Other.m_MediaRecords[i]);
        }
    }
}

void KrdQLMediaDO::NoteReadFailure(const plat::Status& in_Cause) {
    if (m_ReadFailure.IsOk() && !in_Cause.IsOk()) {
        m_ReadFailure = in_Cause;
    }
}

// The collaborators go with the object; the locator closes its cached tables.
KrdQLMediaDO::~KrdQLMediaDO() = default;

KrdQLMediaLocator& KrdQLMediaDO::MakeLocator() const {
    m_pLocator = std::make_unique<KrdQLMediaLocator>(const_cast<KrdQLMediaDO&>(*this));
    return *m_pLocator;
}

KrdQLMediaExporter& KrdQLMediaDO::MakeExporter() const {
    m_pExporter = std::make_unique<KrdQLMediaExporter>(const_cast<KrdQLMediaDO&>(*this));
    return *m_pExporter;
}

KrdQLMediaPageBuilder& KrdQLMediaDO::MakePageBuilder() const {
    m_pPageBuilder = std::make_unique<KrdQLMediaPageBuilder>(const_cast<KrdQLMediaDO&>(*this));
    return *m_pPageBuilder;
}

int KrdQLMediaDO::GetReserved() const {
    return 0;
}

std::unique_ptr<KrdDO> KrdQLMediaDO::Clone() const {
    return std::make_unique<KrdQLMediaDO>(*this);
}

wstring& KrdQLMediaDO::GetQueryValue(wstring& io_Out) const {
    io_Out.clear();
    return io_Out;
}

const KrdMediaDBDO* KrdQLMediaDO::GetMediaRecord(bool in_bSecond) const {
    return m_MediaRecords[in_bSecond ? 1 : 0].get();
}

KrdTable* KrdQLMediaDO::GetCachedTable(CachedTable in_Which) const {
    return Locator().GetCachedTable(in_Which);
}

void KrdQLMediaDO::SetViewDataSuffix(const wstring& in_Suffix, bool in_bUse) {
    m_ViewDataSuffix = in_Suffix;
    m_bUseViewDataSuffix = in_bUse;
}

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
    return KrdReadingPlaceKind::kArticle;
}

// ---- delegated to the locator

KrdTable* KrdQLMediaDO::OpenBookTable(int in_lKind, int in_lLocation) {
    return Locator().OpenBookTable(in_lKind, in_lLocation);
}

KrdTable* KrdQLMediaDO::OpenViewDataTable(const wstring& in_Path, int in_lLocation) {
    return Locator().OpenViewDataTable(in_Path, in_lLocation);
}

KrdTable* KrdQLMediaDO::FindRecordInKind(int in_lKind, std::uint32_t in_lID, int* out_plWhere) {
    return Locator().FindRecordInKind(in_lKind, in_lID, out_plWhere);
}

KrdTable* KrdQLMediaDO::FindViewDataRecord(std::uint32_t in_lID, int* out_plWhere) {
    return Locator().FindViewDataRecord(in_lID, out_plWhere);
}

KrdTable* KrdQLMediaDO::FindMediaTableRecord(std::uint32_t in_lID, int* out_plWhere) {
    return Locator().FindMediaTableRecord(in_lID, out_plWhere);
}

KrdTable* KrdQLMediaDO::OpenDiskMediaTable(std::uint32_t in_Unnamed0) {
    return Locator().OpenDiskMediaTable(in_Unnamed0);
}

KrdTable* KrdQLMediaDO::LoadMediaRecord(std::uint32_t in_lMediaRecordID, bool in_bSecond,
                                        int* out_plLocation, int* out_plWhere) {
    return Locator().LoadMediaRecord(in_lMediaRecordID, in_bSecond, out_plLocation, out_plWhere);
}

KrdTable* KrdQLMediaDO::LocateViewData(std::uint32_t in_lID, int* out_plLocation,
                                       int* out_plWhere) {
    return Locator().LocateViewData(in_lID, out_plLocation, out_plWhere);
}

bool KrdQLMediaDO::RequestDisk(int in_lRequestKind, int in_lValue) {
    return Locator().RequestDisk(in_lRequestKind, in_lValue);
}

bool KrdQLMediaDO::NotifyHost(int in_lKind) {
    return Locator().NotifyHost(in_lKind);
}

bool KrdQLMediaDO::LoadViewData(KrdTable& io_Table, int in_lLocationCode, const wstring& in_Folder,
                                wstring& io_Text) {
    return Locator().LoadViewData(io_Table, in_lLocationCode, in_Folder, io_Text);
}

bool KrdQLMediaDO::ReadIndexText(wstring& io_Text) {
    return Locator().ReadIndexText(io_Text);
}

bool KrdQLMediaDO::OpenIndexText() {
    return Locator().OpenIndexText();
}

bool KrdQLMediaDO::CloseIndexText() {
    return Locator().CloseIndexText();
}

std::uint16_t KrdQLMediaDO::GetMediaFormat() const {
    return Locator().GetMediaFormat();
}

bool KrdQLMediaDO::CanShowFullScreen() {
    return Locator().CanShowFullScreen();
}

void KrdQLMediaDO::CloseCachedTables() {
    Locator().CloseCachedTables();
}

void KrdQLMediaDO::CloseMediaDBTable() {
    Locator().CloseMediaDBTable();
}

bool KrdQLMediaDO::SelectSecondMedium(KrdTable*& io_pTable, int& io_lLocation, bool in_bRequest) {
    return Locator().SelectSecondMedium(io_pTable, io_lLocation, in_bRequest);
}

int KrdQLMediaDO::CheckDiskNeeded() {
    return Locator().CheckDiskNeeded();
}

wstring& KrdQLMediaDO::GetInsertDiskText(wstring& io_Out) {
    return Locator().GetInsertDiskText(io_Out);
}

// ---- delegated to the page builder

bool KrdQLMediaDO::InsertAnnotations(wstring& io_Text, unsigned long in_ulID) {
    return PageBuilder().InsertAnnotations(io_Text, in_ulID);
}

wstring& KrdQLMediaDO::BuildChildLinkList(wstring& io_Out, std::uint32_t in_lParentID,
                                          bool in_bHtmlShowsText) {
    return PageBuilder().BuildChildLinkList(io_Out, in_lParentID, in_bHtmlShowsText);
}

std::uint32_t KrdQLMediaDO::GetChildCountOf(std::uint32_t in_lID) const {
    return PageBuilder().GetChildCountOf(in_lID);
}

void KrdQLMediaDO::CompletePageFrame(wstring& io_Page) {
    PageBuilder().CompletePageFrame(io_Page);
}

void KrdQLMediaDO::CompleteArticlePage(wstring& io_Page) {
    PageBuilder().CompleteArticlePage(io_Page);
}

void KrdQLMediaDO::CompleteArticleText(wstring& io_Text) {
    PageBuilder().CompleteArticleText(io_Text);
}

void KrdQLMediaDO::MarkSuperscripts(wstring& io_Text) {
    KrdQLMediaPageBuilder::MarkSuperscripts(io_Text);
}

int KrdQLMediaDO::GetPresentationKind(std::uint16_t in_wFormat) {
    return PageBuilder().GetPresentationKind(in_wFormat);
}

wstring KrdQLMediaDO::GetImagePlaceholder() const {
    return PageBuilder().GetImagePlaceholder();
}

wstring KrdQLMediaDO::GetObjectName() const {
    return PageBuilder().GetObjectName();
}

wstring KrdQLMediaDO::BuildEmbeddedObject(const wstring& in_Attributes, std::uint32_t in_lID,
                                          bool in_bRightAligned) {
    return PageBuilder().BuildEmbeddedObject(in_Attributes, in_lID, in_bRightAligned);
}

bool KrdQLMediaDO::InsertParagraphMedia(wstring& io_Text, std::uint32_t in_lArticleID) {
    return PageBuilder().InsertParagraphMedia(io_Text, in_lArticleID);
}

void KrdQLMediaDO::AppendPageFooter(wstring& io_Page, bool in_bSkipRewrite) {
    PageBuilder().AppendPageFooter(io_Page, in_bSkipRewrite);
}

bool KrdQLMediaDO::RewriteHyperlinks(wstring& io_Page) {
    return PageBuilder().RewriteHyperlinks(io_Page);
}

bool KrdQLMediaDO::GeneratePage(const wstring& in_Folder, wstring& io_Result, int in_lOption,
                                bool in_bAllowFilter, bool* out_pbDiskRequested) {
    return PageBuilder().GeneratePage(in_Folder, io_Result, in_lOption, in_bAllowFilter,
                                      out_pbDiskRequested);
}

bool KrdQLMediaDO::WriteFullScreenPage(const wstring& in_Folder, wstring& io_Path, bool in_bOption,
                                       bool* out_pbDiskRequested) {
    return PageBuilder().WriteFullScreenPage(in_Folder, io_Path, in_bOption, out_pbDiskRequested);
}

bool KrdQLMediaDO::ExtractArticleText(const wstring& in_Folder, wstring& io_Text,
                                      int* io_plSpanOffset) {
    return PageBuilder().ExtractArticleText(in_Folder, io_Text, io_plSpanOffset);
}

bool KrdQLMediaDO::BuildArticleText(std::uint32_t in_lID, int in_lPlacement, wstring& io_Text,
                                    bool in_bTopLevel) {
    return PageBuilder().BuildArticleText(in_lID, in_lPlacement, io_Text, in_bTopLevel);
}

bool KrdQLMediaDO::AppendMergedChildren(std::uint32_t in_lID, wstring& io_Text) {
    return PageBuilder().AppendMergedChildren(in_lID, io_Text);
}

bool KrdQLMediaDO::HasMergeableChild(std::uint32_t in_lID) const {
    return PageBuilder().HasMergeableChild(in_lID);
}

void KrdQLMediaDO::StoreTextSpan(const wstring& in_Text, int* io_plOffset) {
    PageBuilder().StoreTextSpan(in_Text, io_plOffset);
}

int KrdQLMediaDO::GetTextSpan(int* out_plOffset) {
    return PageBuilder().GetTextSpan(out_plOffset);
}

bool KrdQLMediaDO::RunPageFilter(std::uint32_t in_lID, wstring& io_Page, int in_lOption) {
    return PageBuilder().RunPageFilter(in_lID, io_Page, in_lOption);
}

wstring& KrdQLMediaDO::GetOnLoadScript(wstring& io_Out) const {
    return PageBuilder().GetOnLoadScript(io_Out);
}

wstring& KrdQLMediaDO::GetPageText(wstring& io_Text, const wstring& in_Folder, wstring& io_FileName,
                                   int in_Unnamed3, bool& io_bOwnPage, int in_lFilterAllowed) {
    return PageBuilder().GetPageText(io_Text, in_Folder, io_FileName, in_Unnamed3, io_bOwnPage,
                                     in_lFilterAllowed);
}

wstring& KrdQLMediaDO::BuildMediaMarkup(wstring& io_Out, const wstring& in_Path, bool in_bSecond,
                                        const wstring& in_WidthIn, const wstring& in_HeightIn,
                                        const wstring& in_ExtraAttributes, wstring* out_pWidth,
                                        const wstring* in_pName) {
    return PageBuilder().BuildMediaMarkup(io_Out, in_Path, in_bSecond, in_WidthIn, in_HeightIn,
                                          in_ExtraAttributes, out_pWidth, in_pName);
}

bool KrdQLMediaDO::MoveBorderAttribute(wstring& io_Extra, wstring& io_Html,
                                       const wstring& in_Separators) {
    return PageBuilder().MoveBorderAttribute(io_Extra, io_Html, in_Separators);
}

void KrdQLMediaDO::SubstituteMediaTokens(wstring& io_Html, const wstring& in_Path, bool in_bSecond,
                                         const wstring& in_Width, const wstring& in_Height,
                                         bool in_bSizeDone) {
    PageBuilder().SubstituteMediaTokens(io_Html, in_Path, in_bSecond, in_Width, in_Height,
                                        in_bSizeDone);
}

bool KrdQLMediaDO::ReadCommentSize(const wstring& in_Text, std::size_t in_lFrom,
                                   std::int32_t* out_plWidth, std::int32_t* out_plHeight) {
    return KrdQLMediaPageBuilder::ReadCommentSize(in_Text, in_lFrom, out_plWidth, out_plHeight);
}

wstring& KrdQLMediaDO::GetCategoryIconPath(wstring& io_Out) {
    return PageBuilder().GetCategoryIconPath(io_Out);
}

wstring& KrdQLMediaDO::GetIconsModeFolder(wstring& io_Out, const wstring& in_Mode) {
    return PageBuilder().GetIconsModeFolder(io_Out, in_Mode);
}

bool KrdQLMediaDO::BuildFlexiblePlayerMarkup(std::uint16_t in_wFormat, const wstring& in_Path,
                                             const wstring& in_WidthIn, const wstring& in_HeightIn,
                                             wstring& io_WidthOut, wstring& io_HeightOut,
                                             wstring& io_Html, const wstring* in_pName) {
    return PageBuilder().BuildFlexiblePlayerMarkup(in_wFormat, in_Path, in_WidthIn, in_HeightIn,
                                                   io_WidthOut, io_HeightOut, io_Html, in_pName);
}

bool KrdQLMediaDO::BuildPlayerMarkup(std::uint16_t in_wFormat, const wstring& in_Path,
                                     const wstring& in_WidthIn, const wstring& in_HeightIn,
                                     wstring& io_WidthOut, wstring& io_HeightOut, wstring& io_Html,
                                     const wstring* in_pName) {
    return PageBuilder().BuildPlayerMarkup(in_wFormat, in_Path, in_WidthIn, in_HeightIn,
                                           io_WidthOut, io_HeightOut, io_Html, in_pName);
}

std::unique_ptr<KrdQLMediaDO> KrdQLMediaDO::GetPageAncestor(bool in_bStopAtFirst,
                                                            bool in_bSameLevel) {
    return PageBuilder().GetPageAncestor(in_bStopAtFirst, in_bSameLevel);
}

std::unique_ptr<KrdMediaDO> KrdQLMediaDO::GetContainingPage(bool in_bStopAtFirst,
                                                            bool in_bSameLevel) {
    return PageBuilder().GetContainingPage(in_bStopAtFirst, in_bSameLevel);
}

bool KrdQLMediaDO::IsMergedIntoParent() const {
    return PageBuilder().IsMergedIntoParent();
}

bool KrdQLMediaDO::ResolveMergedPage(bool& out_bHandled, wstring& io_PageLink, int in_lOption,
                                     bool& out_bMerge, bool in_bAllowFilter) {
    return PageBuilder().ResolveMergedPage(out_bHandled, io_PageLink, in_lOption, out_bMerge,
                                           in_bAllowFilter);
}

bool KrdQLMediaDO::GenerateAncestorPage(KrdQLMediaDO& io_Other, bool in_bAllowFilter,
                                        wstring& io_Text, int in_lOption) {
    return PageBuilder().GenerateAncestorPage(io_Other, in_bAllowFilter, io_Text, in_lOption);
}

bool KrdQLMediaDO::BuildSpeechPage(KrdQLMediaDO& io_Ancestor, bool in_bAllowFilter,
                                   const wstring& in_Anchor, wstring& io_Path, int in_lOption) {
    return PageBuilder().BuildSpeechPage(io_Ancestor, in_bAllowFilter, in_Anchor, io_Path,
                                         in_lOption);
}

void KrdQLMediaDO::GetParentLink(wstring& io_ID, wstring& io_Title) {
    PageBuilder().GetParentLink(io_ID, io_Title);
}

std::unique_ptr<KrdQLMediaDO> KrdQLMediaDO::GetPageOwner() {
    return PageBuilder().GetPageOwner();
}

wstring& KrdQLMediaDO::MakeRedirectScript(wstring& io_Out) const {
    return PageBuilder().MakeRedirectScript(io_Out);
}

wstring KrdQLMediaDO::BuildPageText(wstring in_Body, bool in_bTopLevel, std::uint32_t in_lID,
                                    std::uint8_t in_Level, const wstring& in_Title) {
    return PageBuilder().BuildPageText(std::move(in_Body), in_bTopLevel, in_lID, in_Level,
                                       in_Title);
}

void KrdQLMediaDO::ExpandEmbeddedMarkers(wstring& io_Text) {
    PageBuilder().ExpandEmbeddedMarkers(io_Text);
}

bool KrdQLMediaDO::WantsChildList(std::uint32_t in_lID) {
    return PageBuilder().WantsChildList(in_lID);
}

wstring& KrdQLMediaDO::BuildFullScreenPage(wstring& io_Out, const wstring& in_Path) {
    return PageBuilder().BuildFullScreenPage(io_Out, in_Path);
}

wstring& KrdQLMediaDO::BuildFullScreenMarkup(wstring& io_Out, const wstring& in_Path,
                                             const wstring& in_WidthIn, wstring* out_pWidth,
                                             const wstring* in_pName) {
    return PageBuilder().BuildFullScreenMarkup(io_Out, in_Path, in_WidthIn, out_pWidth, in_pName);
}

bool KrdQLMediaDO::SizeFlexibleFullScreen(wstring& io_Html, wstring& io_Width, wstring& io_Height,
                                          const wstring* in_pName) {
    return PageBuilder().SizeFlexibleFullScreen(io_Html, io_Width, io_Height, in_pName);
}

bool KrdQLMediaDO::SizeFullScreen(wstring& io_Html, wstring& io_Width, wstring& io_Height,
                                  const wstring* in_pName) {
    return PageBuilder().SizeFullScreen(io_Html, io_Width, io_Height, in_pName);
}

wstring& KrdQLMediaDO::BuildMediaPageBody(wstring& io_Out, const wstring& in_FirstPath,
                                          const wstring& in_SecondPath, const wstring& in_Caption) {
    return PageBuilder().BuildMediaPageBody(io_Out, in_FirstPath, in_SecondPath, in_Caption);
}

wstring KrdQLMediaDO::EscapeURLValue(const wstring& in_Value) {
    return KrdQLMediaPageBuilder::EscapeURLValue(in_Value);
}

void KrdQLMediaDO::SizeEmbeddedPicture(const wstring& in_Path, wstring& io_Width,
                                       wstring& io_Height, std::uint16_t in_wFormat) {
    PageBuilder().SizeEmbeddedPicture(in_Path, io_Width, io_Height, in_wFormat);
}

wstring& KrdQLMediaDO::GetNaturalPictureWidth(wstring& io_Out, const wstring& in_Path,
                                              std::uint16_t in_wFormat) {
    return PageBuilder().GetNaturalPictureWidth(io_Out, in_Path, in_wFormat);
}

wstring KrdQLMediaDO::GetBeforeEmbeddedText(const wstring& in_Text, TextPosition in_lPos) const {
    return PageBuilder().GetBeforeEmbeddedText(in_Text, in_lPos);
}

wstring KrdQLMediaDO::GetAfterEmbeddedText() const {
    return PageBuilder().GetAfterEmbeddedText();
}

bool KrdQLMediaDO::PlaceAtMarker(wstring& io_Text, const wstring& in_Marker,
                                 const wstring& in_Value) const {
    return PageBuilder().PlaceAtMarker(io_Text, in_Marker, in_Value);
}

bool KrdQLMediaDO::DecorateCaption(const wstring& in_Caption, wstring& io_Out,
                                   wstring& io_Colour) const {
    return PageBuilder().DecorateCaption(in_Caption, io_Out, io_Colour);
}

bool KrdQLMediaDO::RemoveFirstImageTag(wstring& io_Text) {
    return KrdQLMediaPageBuilder::RemoveFirstImageTag(io_Text);
}

bool KrdQLMediaDO::SetOverridePlayable(std::uint16_t in_wFormat, bool in_bPlayable) {
    return PageBuilder().SetOverridePlayable(in_wFormat, in_bPlayable);
}

void KrdQLMediaDO::LocalisePlayerTips(wstring& io_Text) {
    PageBuilder().LocalisePlayerTips(io_Text);
}

bool KrdQLMediaDO::IsFormatPlayable(std::uint16_t in_wFormat) {
    return PageBuilder().IsFormatPlayable(in_wFormat);
}

bool KrdQLMediaDO::SetFormatPlayable(std::uint16_t in_wFormat, bool in_bPlayable) {
    return PageBuilder().SetFormatPlayable(in_wFormat, in_bPlayable);
}

void KrdQLMediaDO::ApplyTableAttributes(wstring& io_Text) const {
    PageBuilder().ApplyTableAttributes(io_Text);
}

void KrdQLMediaDO::InsertBeforeParagraphText(wstring& io_Text) const {
    PageBuilder().InsertBeforeParagraphText(io_Text);
}

wstring& KrdQLMediaDO::MakeHeadingTag(wstring& io_Out, std::uint8_t in_Level,
                                      bool in_bClosing) const {
    return PageBuilder().MakeHeadingTag(io_Out, in_Level, in_bClosing);
}

wstring& KrdQLMediaDO::GetHeadingAttributes(wstring& io_Out, std::uint8_t in_Level) const {
    return PageBuilder().GetHeadingAttributes(io_Out, in_Level);
}

wstring& KrdQLMediaDO::GetBeforeHeading(wstring& io_Out, std::uint8_t in_Level,
                                        bool in_bTopHeading) const {
    return PageBuilder().GetBeforeHeading(io_Out, in_Level, in_bTopHeading);
}

wstring& KrdQLMediaDO::GetAfterHeading(wstring& io_Out, std::uint8_t in_Level,
                                       bool in_bTopHeading) const {
    return PageBuilder().GetAfterHeading(io_Out, in_Level, in_bTopHeading);
}

wstring& KrdQLMediaDO::GetEndHeading(wstring& io_Out, std::uint8_t in_Level,
                                     bool in_bTopHeading) const {
    return PageBuilder().GetEndHeading(io_Out, in_Level, in_bTopHeading);
}

wstring& KrdQLMediaDO::MakeAnchor(wstring& io_Out, std::uint32_t in_lID) const {
    return PageBuilder().MakeAnchor(io_Out, in_lID);
}

// ---- delegated to the exporter

bool KrdQLMediaDO::ResolveMedia(const wstring& in_Name, bool* out_pbReused, wstring& io_PagePath,
                                wstring& io_MediaPath, wstring& io_Html, wstring* io_pSecondPath) {
    return Exporter().ResolveMedia(in_Name, out_pbReused, io_PagePath, io_MediaPath, io_Html,
                                   io_pSecondPath);
}

bool KrdQLMediaDO::LocateMediaFile(KrdTable& io_Table, int in_lLocation,
                                   const wstring& in_PrimaryFolder,
                                   const wstring& in_SecondaryFolder, const wstring& in_NameText,
                                   wstring& io_Path, bool in_bSecond) {
    return Exporter().LocateMediaFile(io_Table, in_lLocation, in_PrimaryFolder, in_SecondaryFolder,
                                      in_NameText, io_Path, in_bSecond);
}

bool KrdQLMediaDO::GetMediaFilePath(const wstring& in_Folder, wstring& io_Path,
                                    std::int16_t* out_psFormat) {
    return Exporter().GetMediaFilePath(in_Folder, io_Path, out_psFormat);
}

wstring& KrdQLMediaDO::GetMediaFileExtension(wstring& io_Out, std::uint16_t in_wFormat) {
    return Exporter().GetMediaFileExtension(io_Out, in_wFormat);
}

wstring& KrdQLMediaDO::GetPageFolderName(wstring& io_Out) const {
    return Exporter().GetPageFolderName(io_Out);
}

wstring& KrdQLMediaDO::GetPageFileName(wstring& io_Out) const {
    return Exporter().GetPageFileName(io_Out);
}

bool KrdQLMediaDO::GenerateFullScreenPage(const wstring& in_Prefix, wstring& io_FoundName,
                                          const wstring* in_pIDText) {
    return Exporter().GenerateFullScreenPage(in_Prefix, io_FoundName, in_pIDText);
}

bool KrdQLMediaDO::FindPageFile(const wstring& in_Prefix, wstring& io_FoundName,
                                const wstring* in_pIDText) {
    return Exporter().FindPageFile(in_Prefix, io_FoundName, in_pIDText);
}

bool KrdQLMediaDO::MakePageFilePath(const wstring& in_IDText, KrdTable* io_pTable, int in_lLocation,
                                    bool* out_pbReused, wstring& io_FullScreenHtml,
                                    wstring& io_PagePath, wstring& io_MediaPath) {
    return Exporter().MakePageFilePath(in_IDText, io_pTable, in_lLocation, out_pbReused,
                                       io_FullScreenHtml, io_PagePath, io_MediaPath);
}

bool KrdQLMediaDO::ExportImage(wstring& io_Path) {
    return Exporter().ExportImage(io_Path);
}

void KrdQLMediaDO::ExportPathImages(wstring& io_Text, const wstring& in_FolderPrefix) {
    Exporter().ExportPathImages(io_Text, in_FolderPrefix);
}

wstring KrdQLMediaDO::MakeRelativeImagePath(const wstring& in_Path) const {
    return Exporter().MakeRelativeImagePath(in_Path);
}

wstring& KrdQLMediaDO::MakeLinkPath(wstring& io_Out, const wstring& in_Path,
                                    bool in_bBarForColon) const {
    return Exporter().MakeLinkPath(io_Out, in_Path, in_bBarForColon);
}

wstring& KrdQLMediaDO::MakePageLinkPath(wstring& io_Out, const wstring& in_Path) const {
    return Exporter().MakePageLinkPath(io_Out, in_Path);
}

wstring KrdQLMediaDO::MakeAspPath(const wstring& in_Path) {
    return Exporter().MakeAspPath(in_Path);
}

wstring& KrdQLMediaDO::GetLinePageFileName(wstring& io_Out) const {
    return Exporter().GetLinePageFileName(io_Out);
}

wstring& KrdQLMediaDO::GetLibraryFolderLink(wstring& io_Out) const {
    return Exporter().GetLibraryFolderLink(io_Out);
}

bool KrdQLMediaDO::ReplaceGifTokens(wstring& io_Text) {
    return Exporter().ReplaceGifTokens(io_Text);
}

bool KrdQLMediaDO::WriteNotConnectedPage(wstring& io_Html, wstring& io_PagePath,
                                         const wstring& in_IDText) {
    return Exporter().WriteNotConnectedPage(io_Html, io_PagePath, in_IDText);
}

wstring& KrdQLMediaDO::GetMediaFolderPath(wstring& io_Out, bool in_bMediaDB, int in_lLocation) {
    return Exporter().GetMediaFolderPath(io_Out, in_bMediaDB, in_lLocation);
}

bool KrdQLMediaDO::CheckViewDataLocations() {
    return Exporter().CheckViewDataLocations();
}

wstring& KrdQLMediaDO::BuildBookMediaURL(bool in_bSecond, const wstring& in_IDText,
                                         wstring& io_URL) {
    return Exporter().BuildBookMediaURL(in_bSecond, in_IDText, io_URL);
}
