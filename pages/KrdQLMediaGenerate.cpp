// Article page generation: the entry points through which an article of a book becomes a
// page file, a page text, a full-screen page or an exported text. Each brackets the work with
// the loading of the book's attributes and the closing of the cached tables.
#include <algorithm>
#include <utility>

#include "foundation/KruTextBuffers.h"
#include "foundation/PackedCounterText.h"
#include "foundation/files/KruPathText.h"
#include "html/KrdMediaTokens.h"
#include "library/KrdBook.h"
#include "pages/KrdPageFields.h"
#include "pages/KrdPageTextCleanup.h"
#include "pages/KrdQLMediaDO.h"
#include "pages/KrdQLMediaLocator.h"
#include "pages/KrdRecordByte.h"
#include "pages/TreeChildWalker.h"
#include "preferences/KrdUserPreferences.h"
#include "storage/KrdTable.h"

namespace {

// The media type that marks a tree record as a text article. Child records with any other code are
// left out of merged pages and of the mergeable-child check.
constexpr std::uint8_t kTextMediaTypeCode = 9;

// This field holds the packed offset and length of an article's exported text; StoreTextSpan
// writes the pair and GetTextSpan reads it back.
const char* const kSpanField = "USERNOTE";

// The leading space separates the first attribute from the tag start it is inserted after.
constexpr wstring_view kFullScreenMargins = u" LEFTMARGIN=0 TOPMARGIN=0";

// Sets a media flag for the life of the object, and clears it again afterwards when it was
// clear before.
class ScopedMediaFlag {
public:
    ScopedMediaFlag(KrdMediaDO& io_Object, MediaFlags in_lFlag)
        : m_Object(io_Object),
          m_lFlag(in_lFlag),
          m_bWasSet(HasFlag(io_Object.GetMediaFlags(), in_lFlag)) {
        m_Object.SetMediaFlags(m_Object.GetMediaFlags() | m_lFlag);
    }
    ~ScopedMediaFlag() {
        if (!m_bWasSet) {
            m_Object.SetMediaFlags(m_Object.GetMediaFlags() & ~m_lFlag);
        }
    }
    ScopedMediaFlag(const ScopedMediaFlag&) = delete;
    ScopedMediaFlag& operator=(const ScopedMediaFlag&) = delete;

private:
    KrdMediaDO& m_Object;
    MediaFlags m_lFlag;
    // Captured before the constructor sets the flag. With nested guards for the same flag the
    // inner ones find it set and leave it alone, so only the outermost one clears it.
    bool m_bWasSet;
};

}  // namespace

// On success io_Result holds one of three things: a link into another page that already contains
// the article, the page text itself when the inline flag is set, or the path or link of the page
// file. Each exit after the ResolveMedia call closes the cached tables first.
bool KrdQLMediaDO::GeneratePage(const wstring& in_Folder, wstring& io_Result, int in_lOption,
                                bool in_bAllowFilter, bool* out_pbDiskRequested) {
    if (!Locator().LoadBookAttributes() || !Locator().WaitForDisk()) {
        return false;
    }
    // This has to happen before lFlags is copied below, because the footer decision for plain-text
    // pages reads that copy.
    if (!GetShowCopyright()) {
        SetMediaFlags(GetMediaFlags() & ~kMediaFlagCopyrightFooter);
    }
    EnsureTemplatePrefs();
    m_PageCounterText.clear();
    m_PageFolder = in_Folder;
    AppendBackslash(m_PageFolder);
    m_bPageFilterAllowed = in_bAllowFilter;
    if (GetLocalID() == nullptr) {
        return false;
    }
    wstring name;
    FormatObjectID(name, 0);

    const MediaFlags lFlags = GetMediaFlags();
    bool bMerge = true;
    // The article may belong inside another article's page. If ResolveMergedPage handles it, its
    // result is final and nothing is generated here; with file URLs the article's name is added as
    // an anchor, so link P and name N give P#N.
    if (!HasFlag(lFlags, kMediaFlagNoMerging | kMediaFlagNoAncestorPage | kMediaFlagExport)) {
        bool bHandled = false;
        wstring link;
        const bool bResult = ResolveMergedPage(bHandled, link, in_lOption, bMerge, in_bAllowFilter);
        if (bHandled) {
            if (bResult) {
                io_Result = link;
                if (HasFlag(lFlags, kMediaFlagFileUrls)) {
                    io_Result += u"#" + name;
                }
            }
            return bResult;
        }
    }
    GetTreeLevel();

    bool bReused = false;
    wstring pagePath;
    wstring mediaPath;
    wstring body;
    const bool bFound = ResolveMedia(name, &bReused, pagePath, mediaPath, body, nullptr);
    if (out_pbDiskRequested != nullptr) {
        *out_pbDiskRequested = m_bDiskRequested;
    }
    if (!bFound) {
        CloseCachedTables();
        return false;
    }
    // With file URLs a page file that can be reused is returned by its path, without building or
    // writing anything.
    if (HasFlag(lFlags, kMediaFlagFileUrls) && bReused) {
        CloseCachedTables();
        io_Result = pagePath;
        return true;
    }

    wstring title;
    GetText(title, 0);
    wstring page = BuildPageText(std::move(body), true, GetIDValue(), m_HtmlLevel, title);
    KrdBook* pBook = GetOwnerBook();
    // Children are merged only from the book's merging level downwards: with a merging level of 3,
    // an article at level 3 or 4 takes in its children, while one at level 2 does not.
    if (!HasFlag(lFlags, kMediaFlagNoMerging) && bMerge && GetPlacement() == kPlacementME &&
        GetTreeLevel() >= pBook->GetMergingLevel()) {
        AppendMergedChildren(GetIDValue(), page);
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
    CloseCachedTables();

    // Inline callers get the text in io_Result and no file is written.
    if (HasFlag(lFlags, kMediaFlagInlinePage)) {
        ReplaceText(io_Result, std::move(page));
        return true;
    }
    io_Result = pagePath;
    if (pagePath.empty() || !WriteTextFile(pagePath, page)) {
        return false;
    }
    // Replaces the plain path with the link form, which callers see only after the file was
    // written.
    MakeLinkPath(io_Result, pagePath, false);
    return true;
}

// Writes the body from ResolveMedia directly, without BuildPageText, merged children or a frame.
// io_Path first receives the file path and, after a successful write, the link made from it.
bool KrdQLMediaDO::WriteFullScreenPage(const wstring& in_Folder, wstring& io_Path, bool in_bOption,
                                       bool* out_pbDiskRequested) {
    if (!Locator().LoadBookAttributes()) {
        return false;
    }
    m_PageFolder = in_Folder;
    m_bFullScreenPage = true;
    m_bPageFilterAllowed = false;
    m_FullScreenOption = in_bOption ? 1 : 0;
    wstring name;
    FormatObjectID(name, 0);
    EnsureTemplatePrefs();

    bool bReused = false;
    wstring mediaPath;
    wstring html;
    const bool bFound = ResolveMedia(name, &bReused, io_Path, mediaPath, html, nullptr);
    CloseCachedTables();
    if (out_pbDiskRequested != nullptr) {
        *out_pbDiskRequested = m_bDiskRequested;
    }
    // A page that was found but has no text counts as a failure too, so no empty file is written.
    if (!bFound || html.empty()) {
        return false;
    }
    // A page without a body tag (the full-screen templates all have one) is written as it is.
    const std::size_t body = html.find(BodyTagStart);
    if (body != wstring::npos) {
        // The margins go directly behind the tag start, ahead of the attributes already there: a
        // tag start of 5 characters found at 20 puts them at 25.
        html.insert(body + BodyTagStart.size(), kFullScreenMargins);
    }
    if (io_Path.empty() || !WriteTextFile(io_Path, html)) {
        return false;
    }
    wstring link;
    io_Path = MakeLinkPath(link, io_Path, false);
    m_bFullScreenPage = false;
    m_FullScreenOption = 1;
    return true;
}

// A non-null io_plSpanOffset selects the export run: the flags are replaced by the export set, and
// the text's position is recorded in the tree record. With null the current flags apply and the
// links are rewritten instead.
bool KrdQLMediaDO::ExtractArticleText(const wstring& in_Folder, wstring& io_Text,
                                      int* io_plSpanOffset) {
    io_Text.clear();
    if ((m_bMayLoad && !Locator().LoadBookAttributes()) || !Locator().WaitForDisk()) {
        return false;
    }
    // Replaces all current flags, and must come before lFlags is read below.
    if (io_plSpanOffset != nullptr) {
        SetMediaFlags(kMediaFlagsArticleExport);
    }
    m_PageFolder = in_Folder;
    EnsureTemplatePrefs();

    const MediaFlags lFlags = GetMediaFlags();
    std::unique_ptr<KrdTable> pTree = OpenTreeAt(GetIDValue());
    if (!pTree) {
        CloseCachedTables();
        return false;
    }
    // With file URLs only text articles can be extracted; other media types fail before anything
    // is built.
    if (ReadByteField(*pTree, kMediaTypeField) != kTextMediaTypeCode &&
        HasFlag(lFlags, kMediaFlagFileUrls)) {
        pTree.reset();
        CloseCachedTables();
        return false;
    }
    // The placement is read while the record is still open, since BuildArticleText needs it and
    // the table is released on the next line.
    const int lPlacement = ReadByteField(*pTree, kPlacementField);
    pTree.reset();
    const bool bBuilt = BuildArticleText(GetIDValue(), lPlacement, io_Text, true);
    CloseCachedTables();

    if (HasFlag(lFlags, kMediaFlagPrintedPage)) {
        EnsureUserPreferences();
        if (m_pUserPreferences != nullptr && m_pUserPreferences->GetPrintHighlights()) {
            ConvertHighlightSpansToMarkup(io_Text);
        }
    }
    if (io_plSpanOffset == nullptr) {
        RewriteHyperlinks(io_Text);
    } else if (bBuilt) {
        // The text is completed first, so that the stored length covers everything the caller
        // receives. A failed build records no span and leaves the offset unchanged.
        CompleteArticleText(io_Text);
        StoreTextSpan(io_Text, io_plSpanOffset);
    }
    return bBuilt;
}

// Builds one article and, through AppendMergedChildren, which calls back into this method, its
// whole subtree. io_Text is cleared on entry and stays empty on failure, for a reused page with
// file URLs, and for an article already in progress; the last two still return true.
bool KrdQLMediaDO::BuildArticleText(std::uint32_t in_lID, int in_lPlacement, wstring& io_Text,
                                    bool in_bTopLevel) {
    io_Text.clear();
    if (GetOwnerBook() == nullptr || !Locator().LoadBookAttributes()) {
        return false;
    }
    // A damaged tree whose children lead back to an article being built would never end.
    if (std::find(m_ArticlesInProgress.begin(), m_ArticlesInProgress.end(), in_lID) !=
        m_ArticlesInProgress.end()) {
        return true;
    }
    wstring name;
    FormatObjectID(name, in_lID);
    // Level 1 and an empty title apply when the tree record can't be opened.
    std::uint8_t level = 1;
    wstring title;
    if (std::unique_ptr<KrdTable> pTree = OpenTreeAt(in_lID)) {
        level = static_cast<std::uint8_t>(ReadByteField(*pTree, kHtmlLevelField));
        pTree->GetString(kNameField, title);
        if (!title.empty() && title.back() == u'\0') {
            title.pop_back();
        }
    }

    // The article's own placement steers its page text and its media lookup.
    const std::uint8_t ownPlacement = GetPlacement();
    // Placement and the in-progress list are shared by the recursion. Both are undone at the end,
    // so a return added in between would leave the parent with its child's placement and block
    // this article from being built again.
    SetPlacement(static_cast<std::uint8_t>(in_lPlacement));
    m_ArticlesInProgress.push_back(in_lID);
    bool bReused = false;
    wstring pagePath;
    wstring mediaPath;
    wstring body;
    bool bResult = true;
    if (!ResolveMedia(name, &bReused, pagePath, mediaPath, body, nullptr)) {
        if (m_bConnected) {
            bResult = false;
        } else {
            wstring html;
            WriteNotConnectedPage(html, pagePath, name);
            m_bConnected = false;
        }
    } else if (!HasFlag(GetMediaFlags(), kMediaFlagFileUrls) || !bReused) {
        io_Text = BuildPageText(std::move(body), in_bTopLevel, in_lID, level, title);
        // Children are collected separately because they belong after this article's end heading:
        // the order is own text, end heading, children.
        wstring children;
        if (!HasFlag(GetMediaFlags(), kMediaFlagNoMerging)) {
            AppendMergedChildren(in_lID, children);
        }
        if (!HasFlag(GetMediaFlags(), kMediaFlagBarePage)) {
            wstring end;
            io_Text += GetEndHeading(end, level, false);
        }
        io_Text += children;
    }
    m_ArticlesInProgress.pop_back();
    SetPlacement(ownPlacement);
    return bResult;
}

// Takes in every text child whatever its placement, unlike HasMergeableChild, which also requires
// kPlacementME. It returns true even when there is no book or no child.
bool KrdQLMediaDO::AppendMergedChildren(std::uint32_t in_lID, wstring& io_Text) {
    KrdBook* pBook = GetOwnerBook();
    if (pBook == nullptr) {
        return true;
    }
    // Keeps the inline flag set while the children are built, and restores its former state on
    // return.
    ScopedMediaFlag inlinePage(*this, kMediaFlagInlinePage);
    TreeChildWalker walker;
    walker.Start(*pBook, in_lID);
    while (KrdTable* pChild = walker.Next()) {
        std::uint32_t lChild = 0;
        // A non-zero result from GetUInt32 means the ID could not be read, so the child is
        // skipped.
        if (ReadByteField(*pChild, kMediaTypeField) != kTextMediaTypeCode ||
            pChild->GetUInt32(kIDField, lChild) != 0) {
            continue;
        }
        const int lPlacement = ReadByteField(*pChild, kPlacementField);
        wstring text;
        // The result is ignored on purpose of the loop: a child that fails yields empty text, and
        // its siblings still follow.
        BuildArticleText(lChild, lPlacement, text, false);
        io_Text += text;
    }
    return true;
}

bool KrdQLMediaDO::HasMergeableChild(std::uint32_t in_lID) const {
    KrdBook* pBook = GetOwnerBook();
    if (pBook == nullptr) {
        return false;
    }
    TreeChildWalker walker;
    walker.Start(*pBook, in_lID);
    while (KrdTable* pChild = walker.Next()) {
        if (ReadByteField(*pChild, kMediaTypeField) == kTextMediaTypeCode &&
            ReadByteField(*pChild, kPlacementField) == kPlacementME) {
            // The walk ends early here, so the walker is released before returning.
            walker.Release();
            return true;
        }
    }
    return false;
}

// Records where the text lies in the export and moves the offset past it: offset 100 and a text of
// 40 characters store the pair 100 and 40 and leave 140 for the next article. Without a tree
// record the offset does not move.
void KrdQLMediaDO::StoreTextSpan(const wstring& in_Text, int* io_plOffset) {
    std::unique_ptr<KrdTable> pTree = OpenTreeAt(GetIDValue());
    if (!pTree || io_plOffset == nullptr) {
        return;
    }
    wstring packed;
    pTree->GetString(kSpanField, packed);
    PackedCounterText span;
    span.InitFromText(packed);
    const auto lLength = static_cast<std::int32_t>(in_Text.size());
    span.SetValues(*io_plOffset, lLength);
    if (pTree->AssignString(kSpanField, span.GetText()) == 0) {
        pTree->WriteRecord();
    }
    *io_plOffset += lLength;
}

// Returns the stored length and puts the offset in out_plOffset, which may be null. If the record
// or field can't be read, both are 0.
int KrdQLMediaDO::GetTextSpan(int* out_plOffset) {
    if (out_plOffset != nullptr) {
        *out_plOffset = 0;
    }
    std::unique_ptr<KrdTable> pTree = OpenTreeAt(GetIDValue());
    if (!pTree) {
        return 0;
    }
    wstring packed;
    if (pTree->GetString(kSpanField, packed) != 0) {
        return 0;
    }
    PackedCounterText span;
    span.InitFromText(packed);
    std::int32_t lLength = 0;
    const std::int32_t lOffset = span.GetValues(&lLength);
    if (out_plOffset != nullptr) {
        *out_plOffset = lOffset;
    }
    return lLength;
}
