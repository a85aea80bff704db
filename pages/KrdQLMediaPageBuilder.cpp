// Article page generation: the entry points through which an article of a book becomes a
// page file, a page text, a full-screen page or an exported text. Each brackets the work with
// the loading of the book's attributes and the closing of the cached tables.
#include <algorithm>
#include <optional>
#include <utility>

#include "foundation/KruTextBuffers.h"
#include "foundation/PackedCounterText.h"
#include "foundation/files/KruPathText.h"
#include "html/KrdMediaTokens.h"
#include "library/KrdBook.h"
#include "library/KrdHostObject.h"
#include "pages/KrdPageFields.h"
#include "pages/KrdPageTextCleanup.h"
#include "pages/KrdQLMediaDO.h"
#include "pages/KrdQLMediaExporter.h"
#include "pages/KrdQLMediaLocator.h"
#include "pages/KrdQLMediaPageBuilder.h"
#include "pages/KrdRecordByte.h"
#include "pages/TreeChildWalker.h"
#include "preferences/KrdUserPreferences.h"
#include "storage/KrdMediaType.h"
#include "storage/KrdTable.h"

namespace {

// The field holds offset and length packed into one text; StoreTextSpan writes it and GetTextSpan
// reads it, so both must use the same name.
const char* const kSpanField = "USERNOTE";

// The leading blank keeps these attributes apart from the tag text that WriteFullScreenPage
// inserts them behind.
constexpr wstring_view kFullScreenMargins = u" LEFTMARGIN=0 TOPMARGIN=0";

// What the page of an article says when the book's records cannot give it, and the name its
// page file starts with (never that of an article page, which a later page would reuse).
constexpr wstring_view kUnreadableArticleText =
    u"This article cannot be shown: its book's files are damaged.";
// GiveUnreadablePage puts the sentence between this start and the end below. The plain-text form
// uses the sentence alone, so the sentence itself must stay free of markup.
constexpr wstring_view kUnreadablePageStart =
    u"<HTML><HEAD><meta http-equiv=\"Content-Type\" content=\"text/html; "
    u"charset=windows-1252\"></HEAD>\r\n<BODY>\r\n<P>";
constexpr wstring_view kUnreadablePageEnd = u"</P>\r\n</BODY></HTML>";
constexpr wstring_view kUnreadablePagePrefix = u"unreadable";
constexpr wstring_view kUnreadablePageExtension = u".htm";

// Sets a media flag for the life of the object, and clears it again afterwards when it was
// clear before.
class ScopedMediaFlag {
public:
    // The old state is read in the initialiser list, before the body sets the flag; read
    // afterwards, it would always look set and the destructor would never clear it.
    ScopedMediaFlag(KrdMediaDO& io_Object, MediaFlags in_lFlag)
        : m_Object(io_Object),
          m_lFlag(in_lFlag),
          m_bWasSet(HasFlag(io_Object.GetMediaFlags(), in_lFlag)) {
        m_Object.SetMediaFlags(m_Object.GetMediaFlags() | m_lFlag);
    }
    ~ScopedMediaFlag() {
        // Guards may nest, as when AppendMergedChildren reaches itself through BuildArticleText.
        // The inner guard finds the flag set and leaves it alone, so only the outermost one clears
        // it.
        if (!m_bWasSet) {
            m_Object.SetMediaFlags(m_Object.GetMediaFlags() & ~m_lFlag);
        }
    }
    // A copy would run the destructor a second time and could clear the flag while the first guard
    // still needs it.
    ScopedMediaFlag(const ScopedMediaFlag&) = delete;
    ScopedMediaFlag& operator=(const ScopedMediaFlag&) = delete;

private:
    // Held by reference, so the object must outlive the guard.
    KrdMediaDO& m_Object;
    MediaFlags m_lFlag;
    bool m_bWasSet;
};

}  // namespace

// The order matters: book attributes, disk, page state, then the ancestor's page, and only when
// there is none the object's own medium. The page is assembled while the tables are still open and
// delivered after they are closed.
bool KrdQLMediaPageBuilder::GeneratePage(const wstring& in_Folder, wstring& io_Result,
                                         int in_lOption, bool in_bAllowFilter,
                                         bool* out_pbDiskRequested) {
    if (!m_Locator.LoadBookAttributes()) {
        return false;
    }
    if (!m_Locator.WaitForDisk()) {
        // The disk was asked for because the book's own copy could not be read: the damage is
        // said rather than nothing shown.
        return !m_Media.GetReadFailure().IsOk() && GiveUnreadablePage(in_Folder, io_Result);
    }
    StartPage(in_Folder, in_bAllowFilter);
    if (m_Media.GetLocalID() == nullptr) {
        return false;
    }
    wstring name;
    m_Media.FormatObjectID(name, 0);
    // Stays true when the media flags make TakeAncestorPage return early; otherwise the
    // merged-page resolution fills it in. AssemblePage checks the no-merging flag again for
    // itself.
    bool bMerge = true;
    // An empty answer means the object has a page of its own and the work goes on. An answer
    // holding false is a failed ancestor page and ends here too, without falling back to an own
    // page.
    if (std::optional<bool> bMerged =
            TakeAncestorPage(name, in_lOption, in_bAllowFilter, bMerge, io_Result)) {
        return *bMerged;
    }
    m_Media.GetTreeLevel();

    bool bReused = false;
    wstring pagePath;
    wstring mediaPath;
    wstring body;
    const bool bFound = ResolveMedia(name, &bReused, pagePath, mediaPath, body, nullptr);
    if (out_pbDiskRequested != nullptr) {
        *out_pbDiskRequested = m_Locator.IsDiskRequested();
    }
    // Damage is tested before bFound: a lookup can fail because of unreadable records, and the
    // plain false below would then hide the reason from the reader.
    if (!m_Media.GetReadFailure().IsOk()) {
        m_Locator.CloseCachedTables();
        return GiveUnreadablePage(in_Folder, io_Result);
    }
    if (!bFound) {
        m_Locator.CloseCachedTables();
        return false;
    }
    // The existing file is already complete, so its path is handed out as it is, with no assembly,
    // writing or link making.
    if (HasFlag(m_Media.GetMediaFlags(), kMediaFlagFileUrls) && bReused) {
        m_Locator.CloseCachedTables();
        io_Result = pagePath;
        return true;
    }
    // Must come before the tables are closed, since merging children walks the tree and reads
    // their records. Delivery needs only the finished text.
    wstring page = AssemblePage(std::move(body), bMerge);
    m_Locator.CloseCachedTables();
    return DeliverPage(std::move(page), pagePath, io_Result);
}

void KrdQLMediaPageBuilder::StartPage(const wstring& in_Folder, bool in_bAllowFilter) {
    // The flag is cleared on the object itself, so AssemblePage, which reads the flags afresh,
    // sees no footer wanted.
    if (!m_Media.GetShowCopyright()) {
        m_Media.SetMediaFlags(m_Media.GetMediaFlags() & ~kMediaFlagCopyrightFooter);
    }
    m_Exporter.EnsureTemplatePrefs();
    m_Exporter.SetPageCounterText({});
    m_Exporter.SetPageFolder(in_Folder);
    m_Exporter.EndPageFolder();
    // Set before the medium is resolved, because RunPageFilter consults this member rather than a
    // parameter.
    m_bPageFilterAllowed = in_bAllowFilter;
}

std::optional<bool> KrdQLMediaPageBuilder::TakeAncestorPage(const wstring& in_Name, int in_lOption,
                                                            bool in_bAllowFilter, bool& out_bMerge,
                                                            wstring& io_Result) {
    const MediaFlags lFlags = m_Media.GetMediaFlags();
    if (HasFlag(lFlags, kMediaFlagNoMerging | kMediaFlagNoAncestorPage | kMediaFlagExport)) {
        return std::nullopt;
    }
    bool bHandled = false;
    wstring link;
    const bool bResult = ResolveMergedPage(bHandled, link, in_lOption, out_bMerge, in_bAllowFilter);
    if (!bHandled) {
        return std::nullopt;
    }
    // io_Result is touched only on success. With file links the object's name becomes the
    // fragment: a link page.htm and the name 12 give page.htm#12, which opens the ancestor's page
    // at this article.
    if (bResult) {
        io_Result = link;
        if (HasFlag(lFlags, kMediaFlagFileUrls)) {
            io_Result += u"#" + in_Name;
        }
    }
    return bResult;
}

wstring KrdQLMediaPageBuilder::AssemblePage(wstring in_Body, bool in_bMerge) {
    const MediaFlags lFlags = m_Media.GetMediaFlags();
    wstring title;
    m_Media.GetText(title, 0);
    // The body is moved through to avoid copying a long text. Passing true for the top level
    // leaves the heading to the page frame or the caller.
    wstring page = BuildPageText(std::move(in_Body), true, m_Media.GetIDValue(),
                                 m_Media.GetHtmlLevel(), title);
    KrdBook* pBook = m_Media.GetOwnerBook();
    // Children are merged from the book's merging level downwards: with a level of 3, an article
    // at tree level 3 or 4 takes its children in, while one at level 2 does not.
    if (!HasFlag(lFlags, kMediaFlagNoMerging) && in_bMerge &&
        m_Media.GetPlacement() == kPlacementME &&
        m_Media.GetTreeLevel() >= pBook->GetMergingLevel()) {
        AppendMergedChildren(m_Media.GetIDValue(), page);
    }
    if (MediaFlagsHasAll(lFlags, kMediaFlagsPlainText)) {
        if (HasFlag(lFlags, kMediaFlagCopyrightFooter)) {
            page += pBook->GetBeforeCopyright();
            AppendPageFooter(page, true);
            page += pBook->GetAfterCopyright();
        }
    } else if (!MediaFlagsHasAll(lFlags, kMediaFlagsNoFrameB)) {
        CompletePageFrame(page);
    }
    return page;
}

bool KrdQLMediaPageBuilder::DeliverPage(wstring in_Page, const wstring& in_PagePath,
                                        wstring& io_Result) {
    if (HasFlag(m_Media.GetMediaFlags(), kMediaFlagInlinePage)) {
        ReplaceText(io_Result, std::move(in_Page));
        return true;
    }
    // The path is set before the write, so a caller still learns which file was meant when the
    // answer is false. On success the link takes its place.
    io_Result = in_PagePath;
    if (in_PagePath.empty() || !m_Media.WriteTextFile(in_PagePath, in_Page)) {
        return false;
    }
    m_Exporter.MakeLinkPath(io_Result, in_PagePath, false);
    return true;
}

bool KrdQLMediaPageBuilder::GiveUnreadablePage(const wstring& in_Folder, wstring& io_Result) {
    if (KrdBook* pBook = m_Media.GetOwnerBook()) {
        // Noted before any page is made, so the damage is on record even when the page file cannot
        // be written.
        pBook->NoteUnreadable(m_Media.GetReadFailure());
    }
    const MediaFlags lFlags = m_Media.GetMediaFlags();
    wstring page;
    if (MediaFlagsHasAll(lFlags, kMediaFlagsPlainText)) {
        page = kUnreadableArticleText;
    } else {
        page.append(kUnreadablePageStart).append(kUnreadableArticleText).append(kUnreadablePageEnd);
    }
    // The inline form needs neither a folder nor a file name and cannot fail.
    if (HasFlag(lFlags, kMediaFlagInlinePage)) {
        ReplaceText(io_Result, std::move(page));
        return true;
    }
    wstring name;
    m_Media.FormatObjectID(name, 0);
    wstring pagePath = in_Folder;
    AppendBackslash(pagePath);
    pagePath.append(kUnreadablePagePrefix).append(name).append(kUnreadablePageExtension);
    if (!m_Media.WriteTextFile(pagePath, page)) {
        return false;
    }
    m_Exporter.MakeLinkPath(io_Result, pagePath, false);
    return true;
}

bool KrdQLMediaPageBuilder::WriteFullScreenPage(const wstring& in_Folder, wstring& io_Path,
                                                bool in_bOption, bool* out_pbDiskRequested) {
    if (!m_Locator.LoadBookAttributes()) {
        return false;
    }
    m_Exporter.SetPageFolder(in_Folder);
    m_Exporter.SetFullScreenPage(true);
    // The host's filter is kept off for full-screen pages, whatever an earlier GeneratePage
    // allowed.
    m_bPageFilterAllowed = false;
    m_FullScreenOption = in_bOption ? 1 : 0;
    wstring name;
    m_Media.FormatObjectID(name, 0);
    m_Exporter.EnsureTemplatePrefs();

    bool bReused = false;
    wstring mediaPath;
    wstring html;
    const bool bFound = ResolveMedia(name, &bReused, io_Path, mediaPath, html, nullptr);
    m_Locator.CloseCachedTables();
    if (out_pbDiskRequested != nullptr) {
        *out_pbDiskRequested = m_Locator.IsDiskRequested();
    }
    // A medium can be found without a page being made for it, so empty markup counts as failure
    // too and no empty file is written.
    if (!bFound || html.empty()) {
        return false;
    }
    // A page without a body tag (the full-screen templates all have one) is written as it is.
    const std::size_t body = html.find(BodyTagStart);
    if (body != wstring::npos) {
        // The margins go directly behind the start of the tag, ahead of any attributes it already
        // has, so the rest of the tag stays intact.
        html.insert(body + BodyTagStart.size(), kFullScreenMargins);
    }
    if (io_Path.empty() || !m_Media.WriteTextFile(io_Path, html)) {
        return false;
    }
    wstring link;
    io_Path = m_Exporter.MakeLinkPath(link, io_Path, false);
    m_Exporter.SetFullScreenPage(false);
    m_FullScreenOption = 1;
    return true;
}

bool KrdQLMediaPageBuilder::ExtractArticleText(const wstring& in_Folder, wstring& io_Text,
                                               int* io_plSpanOffset) {
    io_Text.clear();
    // Attributes are loaded here only when the locator may load; when it may not, the call goes on
    // to the disk check without failing at this point.
    if ((m_Locator.IsMayLoad() && !m_Locator.LoadBookAttributes()) || !m_Locator.WaitForDisk()) {
        return false;
    }
    if (io_plSpanOffset != nullptr) {
        // This replaces the whole flag set instead of adding to it, and nothing here puts the
        // former flags back. The copy in lFlags is taken afterwards so that the checks below see
        // the export flags.
        m_Media.SetMediaFlags(kMediaFlagsArticleExport);
    }
    m_Exporter.SetPageFolder(in_Folder);
    m_Exporter.EnsureTemplatePrefs();

    const MediaFlags lFlags = m_Media.GetMediaFlags();
    std::unique_ptr<KrdTable> pTree = m_Media.OpenTreeAt(m_Media.GetIDValue());
    if (!pTree) {
        m_Locator.CloseCachedTables();
        return false;
    }
    if (ReadMediaTypeField(*pTree) != KrdMediaType::kText && HasFlag(lFlags, kMediaFlagFileUrls)) {
        // The record handle is released before the cached tables are closed, here as on the normal
        // path below.
        pTree.reset();
        m_Locator.CloseCachedTables();
        return false;
    }
    const int lPlacement = ReadByteField(*pTree, kPlacementField);
    pTree.reset();
    const bool bBuilt = BuildArticleText(m_Media.GetIDValue(), lPlacement, io_Text, true);
    m_Locator.CloseCachedTables();

    if (HasFlag(lFlags, kMediaFlagPrintedPage)) {
        m_Media.EnsureUserPreferences();
        if (UserPrefs() != nullptr && UserPrefs()->GetPrintHighlights()) {
            ConvertHighlightSpansToMarkup(io_Text);
        }
    }
    // Completion comes before the span is stored because it changes the text, and the stored
    // length must be that of the final text. A text that was not built is neither completed nor
    // recorded, so the running offset stays put.
    if (io_plSpanOffset == nullptr) {
        RewriteHyperlinks(io_Text);
    } else if (bBuilt) {
        CompleteArticleText(io_Text);
        StoreTextSpan(io_Text, io_plSpanOffset);
    }
    return bBuilt;
}

// Recursive: it calls AppendMergedChildren, which calls it again for each text child. All levels
// work through the same media object, so what is changed on it for one article must be put back
// before returning.
bool KrdQLMediaPageBuilder::BuildArticleText(std::uint32_t in_lID, int in_lPlacement,
                                             wstring& io_Text, bool in_bTopLevel) {
    io_Text.clear();
    if (m_Media.GetOwnerBook() == nullptr || !m_Locator.LoadBookAttributes()) {
        return false;
    }
    // A damaged tree whose children lead back to an article being built would never end.
    if (std::find(m_ArticlesInProgress.begin(), m_ArticlesInProgress.end(), in_lID) !=
        m_ArticlesInProgress.end()) {
        // Counts as success with an empty text, so the outer article is still finished. If 5 has
        // child 7 and 7 leads back to 5, the inner 5 adds nothing.
        return true;
    }
    wstring name;
    m_Media.FormatObjectID(name, in_lID);
    // Without a tree record the article is built as an untitled one of level 1.
    std::uint8_t level = 1;
    wstring title;
    if (std::unique_ptr<KrdTable> pTree = m_Media.OpenTreeAt(in_lID)) {
        level = static_cast<std::uint8_t>(ReadByteField(*pTree, kHtmlLevelField));
        // A failed read leaves the default: an untitled article.
        static_cast<void>(pTree->GetString(kNameField, title));
        // The field's text may carry its terminator as a last character, which would otherwise end
        // up inside the page; one is removed.
        if (!title.empty() && title.back() == u'\0') {
            title.pop_back();
        }
    }

    // The article's own placement steers its page text and its media lookup.
    const std::uint8_t ownPlacement = m_Media.GetPlacement();
    m_Media.SetPlacement(static_cast<std::uint8_t>(in_lPlacement));
    // Pushed only after the early returns. No return stands between here and the pop below, so the
    // list keeps matching the nesting; a new exit in between would have to pop and restore the
    // placement.
    m_ArticlesInProgress.push_back(in_lID);
    bool bReused = false;
    wstring pagePath;
    wstring mediaPath;
    wstring body;
    bool bResult = true;
    // While connected, a missing medium is an error. Otherwise a substitute page is written to
    // pagePath and the answer stays true with io_Text empty.
    if (!ResolveMedia(name, &bReused, pagePath, mediaPath, body, nullptr)) {
        if (m_Media.IsConnected()) {
            bResult = false;
        } else {
            wstring html;
            m_Exporter.WriteNotConnectedPage(html, pagePath, name);
            m_Media.SetConnected(false);
        }
    } else if (!HasFlag(m_Media.GetMediaFlags(), kMediaFlagFileUrls) || !bReused) {
        // The final order is page text, end-of-heading text, then children. The children are
        // collected separately so that the article's own section is ended before theirs begin.
        io_Text = BuildPageText(std::move(body), in_bTopLevel, in_lID, level, title);
        wstring children;
        if (!HasFlag(m_Media.GetMediaFlags(), kMediaFlagNoMerging)) {
            AppendMergedChildren(in_lID, children);
        }
        if (!HasFlag(m_Media.GetMediaFlags(), kMediaFlagBarePage)) {
            wstring end;
            io_Text += GetEndHeading(end, level, false);
        }
        io_Text += children;
    }
    m_ArticlesInProgress.pop_back();
    m_Media.SetPlacement(ownPlacement);
    return bResult;
}

bool KrdQLMediaPageBuilder::AppendMergedChildren(std::uint32_t in_lID, wstring& io_Text) {
    KrdBook* pBook = m_Media.GetOwnerBook();
    if (pBook == nullptr) {
        return true;
    }
    // Children are needed as text to append, not as page files of their own, so the flag holds for
    // the whole walk.
    ScopedMediaFlag inlinePage(m_Media, kMediaFlagInlinePage);
    TreeChildWalker walker;
    walker.Start(*pBook, in_lID);
    while (KrdTable* pChild = walker.Next()) {
        std::uint32_t lChild = 0;
        // A child that is not a text, or whose id cannot be read (a result other than 0), is
        // passed over and the walk continues with its siblings.
        if (ReadMediaTypeField(*pChild) != KrdMediaType::kText ||
            pChild->GetUInt32(kIDField, lChild) != 0) {
            continue;
        }
        // Read out before BuildArticleText runs, since that opens tree records and walks further
        // children itself.
        const int lPlacement = ReadByteField(*pChild, kPlacementField);
        wstring text;
        // The answer is not used: a child that fails leaves its text empty, and the remaining
        // children are still appended.
        BuildArticleText(lChild, lPlacement, text, false);
        io_Text += text;
    }
    return true;
}

bool KrdQLMediaPageBuilder::HasMergeableChild(std::uint32_t in_lID) const {
    KrdBook* pBook = m_Media.GetOwnerBook();
    if (pBook == nullptr) {
        return false;
    }
    TreeChildWalker walker;
    walker.Start(*pBook, in_lID);
    while (KrdTable* pChild = walker.Next()) {
        // Stricter than AppendMergedChildren, which takes text children of whatever placement:
        // here one with placement kPlacementME must exist. The first match decides, and the walker
        // is released early.
        if (ReadMediaTypeField(*pChild) == KrdMediaType::kText &&
            ReadByteField(*pChild, kPlacementField) == kPlacementME) {
            walker.Release();
            return true;
        }
    }
    return false;
}

void KrdQLMediaPageBuilder::StoreTextSpan(const wstring& in_Text, int* io_plOffset) {
    std::unique_ptr<KrdTable> pTree = m_Media.OpenTreeAt(m_Media.GetIDValue());
    if (!pTree || io_plOffset == nullptr) {
        return;
    }
    wstring packed;
    // A failed read leaves the default: a packed text that cannot be read (a damaged memo)
    // starts again from an empty one, and the write below mends the record.
    static_cast<void>(pTree->GetString(kSpanField, packed));
    PackedCounterText span;
    span.InitFromText(packed);
    const auto lLength = static_cast<std::int32_t>(in_Text.size());
    // With an offset of 100 and a text of 40 characters, the pair 100 and 40 is stored and the
    // caller's offset moves to 140, where the next article starts.
    span.SetValues(*io_plOffset, lLength);
    // The span only marks where the article lies in an export; one that cannot be written
    // leaves the record's old span, as a record not found leaves none, and the text is whole.
    if (pTree->AssignString(kSpanField, span.GetText()) == 0) {
        static_cast<void>(pTree->WriteRecord());
    }
    *io_plOffset += lLength;
}

int KrdQLMediaPageBuilder::GetTextSpan(int* out_plOffset) {
    // Cleared first, so a missing record or unreadable field leaves the caller with offset 0 and
    // length 0.
    if (out_plOffset != nullptr) {
        *out_plOffset = 0;
    }
    std::unique_ptr<KrdTable> pTree = m_Media.OpenTreeAt(m_Media.GetIDValue());
    if (!pTree) {
        return 0;
    }
    wstring packed;
    // Here an unreadable field ends the call, unlike in StoreTextSpan, which has a new span to
    // write over it.
    if (pTree->GetString(kSpanField, packed) != 0) {
        return 0;
    }
    PackedCounterText span;
    span.InitFromText(packed);
    std::int32_t lLength = 0;
    // One call gives both halves: the offset is returned and the length comes through the pointer.
    const std::int32_t lOffset = span.GetValues(&lLength);
    if (out_plOffset != nullptr) {
        *out_plOffset = lOffset;
    }
    return lLength;
}

bool KrdQLMediaPageBuilder::RunPageFilter(std::uint32_t in_lID, wstring& io_Page, int in_lOption) {
    // Kept as an untyped pointer because it serves only as a key for the library's lookup; it is
    // never dereferenced here.
    const void* pLent = m_Media.GetAssociatedObject();
    // When the filter is merely not allowed for this page, the lent object is kept for a later
    // one; it is forgotten only when the lookup fails.
    if (!m_bPageFilterAllowed || pLent == nullptr) {
        return false;
    }
    // The object may be gone since it was lent: only one the library still knows is called,
    // and one it does not know is forgotten.
    KrdLibrary* pLibrary = m_Media.GetLibrary();
    KrdHostObject* pHost = pLibrary != nullptr ? pLibrary->GetHostObjects().Find(pLent) : nullptr;
    if (pHost == nullptr) {
        m_Media.SetAssociatedObject(nullptr);
        return false;
    }
    return pHost->FilterPage(in_lID, io_Page, in_lOption, m_Media.IsArticleType());
}

wstring& KrdQLMediaPageBuilder::GetOnLoadScript(wstring& io_Out) const {
    // Without a template set the text is empty, and the replacement below then finds no marker to
    // fill.
    io_Out = Templates() != nullptr ? Templates()->GetOnLoadFunction() : wstring();
    // The leading apostrophe belongs to the marker and disappears with it; only the first
    // occurrence is replaced.
    ReplaceFirst(io_Out, u"'**goof**", m_ScriptText);
    return io_Out;
}

wstring& KrdQLMediaPageBuilder::GetPageText(wstring& io_Text, const wstring& in_Folder,
                                            wstring& io_FileName, int, bool& io_bOwnPage,
                                            int in_lFilterAllowed) {
    io_Text.clear();
    KrdBook* pBook = m_Media.GetOwnerBook();
    if (pBook == nullptr) {
        return io_Text;
    }
    // A book that is not loaded yet: the host loads it, and the object reads itself again.
    if (!pBook->IsAttributesLoaded() &&
        (!m_Locator.NotifyHost(0) || !m_Media.ReloadFromBriefcase())) {
        return io_Text;
    }
    m_Exporter.EnsureTemplatePrefs();
    m_bPageFilterAllowed = in_lFilterAllowed != 0;
    m_Exporter.SetPageFolder(in_Folder);
    m_Exporter.EndPageFolder();
    m_Media.SetGenerating(true);

    wstring idText;
    wstring mediaPath;
    wstring body;
    if (!ResolveMedia(m_Media.FormatObjectID(idText, 0), &io_bOwnPage, io_FileName, mediaPath, body,
                      nullptr)) {
        m_Locator.CloseCachedTables();
        return io_Text;
    }
    // A page the medium already has is returned as found: neither the host's filter nor the page
    // frame is applied to it.
    if ((m_Media.GetMediaFlags() & kMediaFlagFileUrls) != 0 && io_bOwnPage) {
        m_Locator.CloseCachedTables();
        io_Text = body;
        return io_Text;
    }
    // The filter runs before the frame is added, so the host sees only the body. Its answer is not
    // used; whatever it left in the body is what gets framed.
    if ((m_Media.GetMediaFlags() & kMediaFlagPageFilter) != 0) {
        RunPageFilter(m_Media.GetIDValue(), body, 0);
    }
    CompletePageFrame(body);
    m_Locator.CloseCachedTables();
    // Without a page path the caller gets an empty text, even though a body was built.
    if (!io_FileName.empty()) {
        m_Media.SetGenerating(false);
        io_Text = body;
    }
    return io_Text;
}

// Only binds the references and calls nothing on them, which matters because the builder is made
// together with the media object that owns it.
KrdQLMediaPageBuilder::KrdQLMediaPageBuilder(KrdQLMediaDO& io_Media, KrdQLMediaLocator& io_Locator,
                                             KrdQLMediaExporter& io_Exporter)
    : m_Media(io_Media), m_Locator(io_Locator), m_Exporter(io_Exporter) {}

// The three references are those of the new object; taking them from in_Other would make the copy
// work on the original's records and files. The anchor, the collected scripts and the list of
// articles in progress start empty.
KrdQLMediaPageBuilder::KrdQLMediaPageBuilder(KrdQLMediaDO& io_Media, KrdQLMediaLocator& io_Locator,
                                             KrdQLMediaExporter& io_Exporter,
                                             const KrdQLMediaPageBuilder& in_Other)
    : m_Media(io_Media),
      m_Locator(io_Locator),
      m_Exporter(io_Exporter),
      m_bPageFilterAllowed(in_Other.m_bPageFilterAllowed),
      m_ObjectCounter(in_Other.m_ObjectCounter) {}

// Asked from the media object each time instead of being stored, so a set attached later by
// EnsureTemplatePrefs is seen at once. Callers must allow for null.
KrdTemplatePrefs* KrdQLMediaPageBuilder::Templates() const {
    return m_Media.GetAttachedTemplatePrefs();
}

// Null until EnsureUserPreferences has run, which is why ExtractArticleText calls that first and
// still tests the pointer.
KrdUserPreferences* KrdQLMediaPageBuilder::UserPrefs() const {
    return m_Media.GetAttachedUserPreferences();
}

KrdQLMediaPageBuilder::~KrdQLMediaPageBuilder() = default;
