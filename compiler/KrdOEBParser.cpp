/*
 * Cuts the documents of a package's spine into text articles at their headings and gives embedded
 * pictures and objects articles of their own. Init must run first; NextArticle is then called
 * until it returns false, and it pulls in the next spine document when the current one is used up.
 * While a document is read, its pictures become markers that carry an article ID, and these
 * markers are later turned into embedded articles. Article IDs are the manifest index plus 2, and
 * articles without an item of their own count on from there. GetNextFile shares the items' used
 * marks with the articles, so it belongs after them.
 */
#include "compiler/KrdOEBParser.h"

#include <algorithm>

#include "compiler/KrdAnchorTranslator.h"
#include "compiler/KrdBookCompiler.h"
#include "compiler/KrdOebAddress.h"
#include "compiler/KrdOebDocument.h"
#include "compiler/KrdOebHtmlParser.h"
#include "compiler/KrdSourceText.h"
#include "foundation/KruText.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruPathText.h"
#include "foundation/files/KruWholeFile.h"
#include "html/KrdNineDigitID.h"
#include "storage/KrdMediaCodes.h"
#include "storage/KrdMediaType.h"

namespace {

constexpr std::int32_t kTextArticle = 2;
constexpr std::int32_t kEmbeddedArticle = 3;
constexpr std::uint8_t kGifFormat = 1;
const char16_t kMarker[] = u"<!EMBEDDED=";
// Must equal the number of characters in the marker, 2 + 8 + 1 = 11, because the article ID is
// parsed from right behind it.
constexpr std::size_t kMarkerLength = 11;
// "<img " and "<object ": the part of the tag that the marker replaces.
constexpr std::size_t kImageTagLength = 5;
constexpr std::size_t kObjectTagLength = 8;

// Whether the HTML holds words (a character outside its tags that is not a blank or line
// break) or a hyperlink (an "<a " tag with an "href").
bool HoldsWordsOrLinks(wstring_view in_Html) {
    for (std::size_t i = 0; i < in_Html.size(); ++i) {
        if (in_Html[i] == u'<') {
            // A tag that is not closed runs to the end of the text, so its characters do not count
            // as words.
            const std::size_t lTagEnd = std::min(in_Html.find(u'>', i), in_Html.size());
            const wstring_view tag = in_Html.substr(i, lTagEnd - i);
            if (tag.starts_with(u"<a ") && tag.find(u"href") != wstring_view::npos) {
                return true;
            }
            // Lands on the closing bracket; the loop's own step then moves past it.
            i = lTagEnd;
        } else if (!IsSeparatorAt(in_Html, i)) {
            return true;
        }
    }
    return false;
}

// The value of the attribute in a small tag text, removed from it with its name.
wstring TakeAttribute(wstring& io_Tag, wstring_view in_Name) {
    const KrdOebHtmlParser scanner(io_Tag);
    const KrdOebHtmlParser::Attribute attribute = scanner.FindAttribute(in_Name, 0);
    if (!attribute.IsFound()) {
        return wstring();
    }
    // Copied before the erase, which shifts the offsets found above. Taking the attribute out
    // keeps it from turning up again in the rest of the tag that ConvertElement appends to the
    // marker.
    wstring value = io_Tag.substr(attribute.m_lValueStart, attribute.m_lValueLength);
    io_Tag.erase(attribute.m_lNameStart, attribute.m_lEnd - attribute.m_lNameStart);
    return value;
}

// The first occurrence of the text that begins at or after in_lFrom and before in_lLimit.
std::size_t FindBefore(wstring_view in_Text, wstring_view in_Find, std::size_t in_lFrom,
                       std::size_t in_lLimit) {
    if (in_lFrom >= in_lLimit || in_lFrom >= in_Text.size()) {
        return KrdOebHtmlParser::kNone;
    }
    // The search window reaches past the limit by one character less than the text sought, so that
    // a hit beginning just before the limit is still seen whole. With a limit of 20 and 11
    // characters sought, the window ends at 30, and a hit at 19 covers 19 to 29.
    const std::size_t lEnd = std::min(in_Text.size(), in_lLimit + in_Find.size() - 1);
    const std::size_t lHit = in_Text.substr(0, lEnd).find(in_Find, in_lFrom);
    return lHit != KrdOebHtmlParser::kNone && lHit < in_lLimit ? lHit : KrdOebHtmlParser::kNone;
}

// A colon anywhere in the link counts, so a "mailto:" link and "a.html#x:y" both qualify and
// ResolveLinks leaves them as written.
bool HasScheme(const wstring& in_Link) {
    return in_Link.find(u':') != KrdOebHtmlParser::kNone;
}

}  // namespace

// Splits the media type at its slash: "image/gif" gives the kind "image" and the subtype "gif",
// and a type without a slash serves as both. Whatever is not an image, an empty type included, is
// treated as HTML text.
void KrdMediaFmtUtils::GetMediaCodes(const KrdOebPackageManifestItem& in_Item,
                                     KrdMediaType& io_lMediaType, std::uint8_t& io_Format) {
    const wstring& type = in_Item.m_MediaType;
    const std::size_t lSlash = type.find(u'/');
    const wstring kind = lSlash == KrdOebHtmlParser::kNone ? type : type.substr(0, lSlash);
    const wstring subtype = lSlash == KrdOebHtmlParser::kNone ? type : type.substr(lSlash + 1);
    if (kind == u"image") {
        io_lMediaType = KrdMediaType::kPhoto;
        // An image that ConvertElement met in an object element is looked up as "object" instead
        // of by its subtype. A result of 0 means that no format was found, and GIF is taken.
        io_Format = MediaFormatFromName(in_Item.m_bObject != 0 ? wstring(u"object") : subtype);
        if (io_Format == 0) {
            io_Format = kGifFormat;
        }
        return;
    }
    io_lMediaType = KrdMediaType::kText;
    io_Format = kMediaFormatHtml;
}

KrdOEBParser::KrdOEBParser() = default;

KrdOEBParser::~KrdOEBParser() = default;

bool KrdOEBParser::Init(KrdOEBPackage& in_Package, const wstring& in_SourceFolder,
                        const wstring& in_WorkingFolder) {
    m_Manifest.Load(in_Package.GetManifestSection());
    m_Spine.Load(in_Package.GetSpineSection());
    m_SourceFolder = in_SourceFolder;
    m_pSourceCheck = std::make_unique<KruEntryCheck>(m_SourceFolder);
    m_WorkingFolder = in_WorkingFolder;
    m_PackageCharset = in_Package.GetDeclaredCharset();
    // Manifest items own the IDs from 2 to count + 1. With 5 items these are 2 to 6, so the first
    // article without an item gets 7 and cannot clash with them.
    m_lNextArticleID = static_cast<std::uint32_t>(m_Manifest.GetItemCount() + 2);
    // The anchors table starts empty with every import, documents or none.
    m_pTranslator = std::make_unique<KrdAnchorTranslator>();
    m_pTranslator->InitForCollect(m_WorkingFolder);
    return true;
}

// Only collects the message. The caller decides whether to skip the item or carry on, as
// ReadDocument does with a text that was not in its declared encoding.
void KrdOEBParser::Refuse(std::int32_t in_lMessage, const wstring& in_Text,
                          const wstring& in_Cause) {
    m_Messages.push_back({in_lMessage, in_Text, in_Cause});
}

// Keyed by the text alone, whatever the message: a picture used ten times in the book is reported
// once.
void KrdOEBParser::RefuseOnce(std::int32_t in_lMessage, const wstring& in_Text) {
    if (m_RefusedPictures.insert(in_Text).second) {
        Refuse(in_lMessage, in_Text);
    }
}

// Files the anchor under the current document, so m_DocumentHref must be set already. Once
// NextArticle has run out of documents and dropped the translator, this does nothing.
void KrdOEBParser::RegisterAnchor(const wstring& in_Name, const wstring& in_Link) {
    if (m_pTranslator != nullptr) {
        m_pTranslator->Register(in_Name, m_DocumentHref, in_Link);
    }
}

wstring KrdOEBParser::CollapseBlanks(wstring_view in_Text) {
    wstring out;
    out.reserve(in_Text.size());
    bool bBlank = false;
    for (std::size_t i = 0; i < in_Text.size(); ++i) {
        if (IsSeparatorAt(in_Text, i)) {
            // A blank is only noted here and written before the next visible character. Leading
            // blanks are dropped because the output is still empty, trailing ones because nothing
            // follows: "  Live   Manual " becomes "Live Manual".
            bBlank = !out.empty();
            continue;
        }
        if (bBlank) {
            out += u' ';
            bBlank = false;
        }
        out += in_Text[i];
    }
    return out;
}

wstring KrdOEBParser::PathOf(const wstring& in_Href) const {
    wstring path = m_SourceFolder;
    AppendBackslash(path);
    return path + in_Href;
}

bool KrdOEBParser::ResolveHref(const wstring& in_DocumentHref, const wstring& in_Link,
                               wstring& io_Resolved) {
    return ResolveOebAddress(in_DocumentHref, in_Link, io_Resolved);
}

// Goes through the spine until one document can be read. Entries that fail are reported and passed
// over, so false means the end of the spine, not an error. On true, the text, headings, title and
// document ID are in place for NextArticle.
bool KrdOEBParser::NextDocument() {
    for (;;) {
        const wstring idref = m_Spine.Next();
        if (idref.empty()) {
            return false;
        }
        if (!m_Manifest.FindItem(idref, true)) {
            Refuse(KrdBookCompiler::kSpineEntryWithoutItemMessage, idref);
            continue;
        }
        KrdOebPackageManifestItem& item = *m_Manifest.GetCurrentItem();
        // Marked before the file is opened, so a document that is then refused is not handed out
        // again by GetNextFile.
        item.m_bUsed = 1;
        // An entry may name a place inside a document ("a.xhtml#o8"): each document is read
        // once, at its first entry; the places inside it are its anchors.
        const std::size_t lHash = OebFragmentStart(item.m_Href);
        const wstring href = item.m_Href.substr(0, lHash);
        if (!m_TakenDocuments.insert(href).second) {
            // Only a repeated entry for the whole document is worth a message; a further entry
            // naming a place inside it is normal and passes silently. The set also holds documents
            // that failed, so they are not tried twice.
            if (lHash == item.m_Href.size()) {
                Refuse(KrdBookCompiler::kDocumentTwiceMessage, idref);
            }
            continue;
        }
        // The document by its name as Unicode text: a name beyond the code page is found on the
        // host as the package writes it, and messages name it so.
        const std::string name = BookTextToUtf8(href);
        plat::Result<plat::fs::File> file = m_pSourceCheck->OpenUnicode(name);
        // Only a name leading out of the folder is handled here. Other open errors go on to
        // ReadDocument, which tells a missing file from an unreadable one.
        if (!file && plat::fs::LeadsOutside(file.GetStatus())) {
            Refuse(KrdBookCompiler::kDocumentRefusedMessage,
                   m_pSourceCheck->ShownName(name, false));
            continue;
        }
        const wstring path = m_pSourceCheck->ShownName(name, true);
        wstring text;
        if (!ReadDocument(file, path, text)) {
            continue;
        }
        m_lDocumentIndex = m_Manifest.GetIndex();
        m_lDocumentID = static_cast<std::uint32_t>(m_lDocumentIndex + 2);
        m_lArticleID = m_lDocumentID;
        m_DocumentHref = href;
        // Registered without an anchor name, so a link to the document as a whole leads to its
        // first article, which takes the document's ID.
        if (m_pTranslator != nullptr) {
            m_pTranslator->Register(m_DocumentHref, wstring(),
                                    u"ql:" + FormatNineDigitID(m_lDocumentID));
        }
        // Read as a browser reads it; each image and embedded object becomes its marker.
        KrdOebDocument document;
        // The callback resolves picture addresses against m_DocumentHref, so that field must be
        // set before this call. It also moves the manifest's current item, which is why the
        // document's index was stored above.
        const plat::Status read =
            document.Read(text, [this](const wstring& in_Tag, bool in_bObject, bool& io_bLeftOut) {
                return in_bObject
                           ? ConvertElement(in_Tag, u"data", kObjectTagLength, true, io_bLeftOut)
                           : ConvertElement(in_Tag, u"src", kImageTagLength, false, io_bLeftOut);
            });
        if (!read) {
            Refuse(KrdBookCompiler::kUndecodableDocumentMessage, path, WidenText(read.Message()));
            continue;
        }
        // The headings hold offsets into the text given to the scanner below, so both must come
        // from the same document.
        m_Headings = document.GetHeadings();
        m_bHasTitle = document.GetTitle(m_Title);
        m_Scanner.SetText(document.TakeText());
        m_lArticleStart = 0;
        m_lArticleEnd = 0;
        m_bHaveTextArticle = false;
        m_bFirstOfDocument = true;
        return true;
    }
}

// False means that the document is to be skipped, and its reason has been reported by then. True
// can come with a message too, when the text was read as Windows-1252 instead of its declared
// encoding.
bool KrdOEBParser::ReadDocument(plat::Result<plat::fs::File>& io_File, const wstring& in_Path,
                                wstring& io_Text) {
    wstring bytes;
    // The file is dereferenced only if it was opened. A file that opens but cannot be read counts
    // as refused, not as missing.
    if (!io_File || !ReadTextFile(*io_File, bytes)) {
        const bool bMissing = !io_File && io_File.GetStatus().Code() == plat::ErrorCode::NotFound;
        Refuse(bMissing ? KrdBookCompiler::kFileMissingMessage
                        : KrdBookCompiler::kDocumentRefusedMessage,
               in_Path);
        return false;
    }
    // An empty document holds no article: it would give one without a name or a word.
    if (bytes.empty()) {
        Refuse(KrdBookCompiler::kEmptyDocumentMessage, in_Path);
        return false;
    }
    std::string problem;
    switch (DecodeSourceText(NarrowText(bytes), m_PackageCharset, io_Text, problem)) {
        case KrdSourceDecoding::kDecoded:
            return true;
        case KrdSourceDecoding::kReadAsWindows1252:
            Refuse(KrdBookCompiler::kNotAsDeclaredMessage, in_Path, WidenText(problem));
            return true;
        case KrdSourceDecoding::kUndecodable:
            break;
    }
    Refuse(KrdBookCompiler::kUndecodableDocumentMessage, in_Path, WidenText(problem));
    return false;
}

// Returns what stands in the text in place of the tag: a marker with the ID of the picture's
// manifest item, the alt text if the picture is refused, or the tag itself if it names no source.
// For the item at index 1 the marker carries ID 3, then the frame setting and the width and height
// where given.
wstring KrdOEBParser::ConvertElement(wstring in_Tag, wstring_view in_Attribute,
                                     std::size_t in_lLength, bool in_bObject, bool& io_bLeftOut) {
    const wstring source = TakeAttribute(in_Tag, in_Attribute);
    if (source.empty()) {
        return in_Tag;
    }
    wstring reference;
    wstring href;
    // A picture that leads out of the package, names none of its files or is empty is
    // reported and left out: its text ("alt") stands in its place.
    std::int32_t lRefusal = 0;
    wstring refused = source;
    if (!ResolveHref(m_DocumentHref, source, href) || !IsEntryInsideFolder(m_SourceFolder, href)) {
        lRefusal = KrdBookCompiler::kDocumentRefusedMessage;
    } else if (!m_Manifest.FindItem(href, false)) {
        lRefusal = KrdBookCompiler::kPictureWithoutFileMessage;
    } else if (GetFileSizeOf(PathOf(href)) == 0 && FileExists(PathOf(href), true)) {
        lRefusal = KrdBookCompiler::kEmptyPictureMessage;
        refused = PathOf(href);
    }
    if (lRefusal != 0) {
        RefuseOnce(lRefusal, refused);
        io_bLeftOut = true;
        return TakeAttribute(in_Tag, u"alt");
    }
    reference = FormatNineDigitID(static_cast<std::uint32_t>(m_Manifest.GetIndex() + 2));
    if (in_bObject) {
        // Set while the document is read, and used later when NextEmbeddedArticle asks
        // GetMediaCodes for the format.
        m_Manifest.GetCurrentItem()->m_bObject = 1;
    }
    const wstring width = TakeAttribute(in_Tag, u"width");
    const wstring height = TakeAttribute(in_Tag, u"height");
    wstring marker = kMarker + reference + u" FRAME=off";
    if (!width.empty()) {
        marker += u" WIDTH=" + width;
    }
    if (!height.empty()) {
        marker += u" HEIGHT=" + height;
    }
    // The tag may have become shorter than the part to be skipped once its attributes were taken
    // out; append throws on a start past the end, so the offset is capped.
    marker.append(in_Tag, std::min(in_lLength, in_Tag.size()), KrdOebHtmlParser::kNone);
    return marker;
}

// Goes by the stored index, since converting the document's pictures may have left another
// manifest item current.
void KrdOEBParser::SetMediaCodesOfDocument() {
    KrdMediaFmtUtils::GetMediaCodes(m_Manifest.GetItem(m_lDocumentIndex), m_lMediaType, m_Format);
}

// Sets the article's name from the heading's content and returns the offset just behind the
// heading; the document text is not changed. With in_bNamesArticle false the heading stays in the
// view, and its anchors are left to ProcessNamedAnchors, which registers them as places within the
// article.
std::size_t KrdOEBParser::ReadHeading(std::size_t in_lHeading, bool in_bNamesArticle) {
    const KrdOebDocument::Heading& heading = m_Headings[in_lHeading];
    const wstring& text = m_Scanner.GetText();
    // The heading's own id names the article that it starts.
    const wstring id =
        in_bNamesArticle ? m_Scanner.GetAttribute(u"id", heading.m_lStart) : wstring();
    if (!id.empty()) {
        RegisterAnchor(id, u"ql:" + FormatNineDigitID(m_lArticleID));
    }
    wstring content =
        text.substr(heading.m_lContentStart, heading.m_lContentEnd - heading.m_lContentStart);
    // A named anchor is taken out of the name but its content is kept, so an anchor around
    // "Rivers" leaves "Rivers". A link without a name stays in place.
    const std::size_t lAnchor = content.find(u"<a ");
    if (lAnchor != KrdOebHtmlParser::kNone) {
        const KrdOebHtmlParser scanner(content);
        const wstring name = scanner.GetAttribute(u"name", lAnchor);
        if (!name.empty()) {
            if (in_bNamesArticle) {
                RegisterAnchor(name, u"ql:" + FormatNineDigitID(m_lArticleID));
            }
            const std::size_t lTagEnd = scanner.FindTagEnd(lAnchor);
            content.erase(lAnchor, std::min(lTagEnd + 1, content.size()) - lAnchor);
            const std::size_t lEndTag = content.find(u"</a>");
            if (lEndTag != KrdOebHtmlParser::kNone) {
                content.erase(lEndTag, 4);
            }
        }
    }
    m_Name = CollapseBlanks(content);
    return heading.m_lEnd;
}

// Finds the first cutting heading at or after the given offset and keeps its index, from which
// NextArticle opens the following article. If there is none, the article runs to the end of the
// text and the next text article needs a new document.
std::size_t KrdOEBParser::FindArticleEnd(std::size_t in_lFrom) {
    // A heading whose content is a hyperlink cuts nothing.
    for (std::size_t i = 0; i < m_Headings.size(); ++i) {
        if (m_Headings[i].m_lStart >= in_lFrom && !m_Headings[i].m_bHoldsLink) {
            m_lEndHeading = i;
            return m_Headings[i].m_lStart;
        }
    }
    m_bNeedDocument = 1;
    return m_Scanner.GetText().size();
}

// Keeps a stack of open headings, each with its article level, so that levels do not skip where
// heading levels do. Headings 1, 3, 2 give levels 1, 2, 2: the 3 sits directly under the 1, then
// the 2 closes the 3 and takes its place. The stack carries over between documents, so a document
// starting with a 2 can fall under an earlier 1.
void KrdOEBParser::UpdateLevel() {
    while (!m_OpenHeadings.empty() && m_OpenHeadings.back().first >= m_HeadingLevel) {
        m_OpenHeadings.pop_back();
    }
    m_wLevel =
        m_OpenHeadings.empty() ? 1 : static_cast<std::uint16_t>(m_OpenHeadings.back().second + 1);
    m_OpenHeadings.emplace_back(m_HeadingLevel, m_wLevel);
}

bool KrdOEBParser::NextEmbeddedArticle() {
    const wstring& text = m_Scanner.GetText();
    for (;;) {
        // Before the first hit the scan position is the article's start, where a marker may stand;
        // after a hit it is that marker itself, which must be stepped over.
        const std::size_t lFrom = m_bMarkerFound ? m_lScanPosition + 1 : m_lScanPosition;
        const std::size_t lMarker = FindMarker(lFrom);
        if (lMarker == KrdOebHtmlParser::kNone) {
            return false;
        }
        m_lScanPosition = lMarker;
        m_bMarkerFound = true;
        const std::size_t lNumber = lMarker + kMarkerLength;
        std::size_t lNumberEnd = text.find(u' ', lNumber);
        if (lNumberEnd == KrdOebHtmlParser::kNone) {
            lNumberEnd = text.size();
        }
        const std::int32_t lID =
            ParseDecimal(wstring_view(text).substr(lNumber, lNumberEnd - lNumber));
        // Undoes the "index plus 2" of ConvertElement. IDs below 2 are turned away first, because
        // the subtraction would go negative and become a huge index.
        if (lID < 2 || !m_Manifest.SelectIndex(static_cast<std::size_t>(lID - 2))) {
            continue;
        }
        KrdOebPackageManifestItem& item = *m_Manifest.GetCurrentItem();
        // An item gets one embedded article, however often the book shows it.
        if (item.m_bUsed != 0) {
            continue;
        }
        // Set before the folder check, so a refused item is reported once and not offered again by
        // GetNextFile.
        item.m_bUsed = 1;
        if (!m_pSourceCheck->IsEntryInside(item.m_Href)) {
            Refuse(KrdBookCompiler::kDocumentRefusedMessage, item.m_Href);
            continue;
        }
        const wstring alt = m_Scanner.GetAttribute(u"alt", lMarker);
        if (!alt.empty()) {
            m_Name = alt;
        } else {
            wstring number;
            // The number advances only for pictures without alt text, so the "Figure" names run on
            // without gaps.
            FormatULong(number, m_wFigureNumber++, false);
            m_Name = u"Figure " + number;
        }
        m_Caption = m_Name;
        m_lMOType = kEmbeddedArticle;
        m_lArticleID = static_cast<std::uint32_t>(lID);
        KrdMediaFmtUtils::GetMediaCodes(item, m_lMediaType, m_Format);
        // The view is a file path here, not HTML; m_bViewInFile tells GetLocation to measure the
        // file instead of the string.
        m_View = PathOf(item.m_Href);
        m_bViewInFile = 1;
        return true;
    }
}

// Hands out the embedded articles of the last text article first, then the next text article, from
// the same document while headings remain and otherwise from the next one. The embedded ones must
// come first because the new article overwrites the bounds that the marker search uses.
bool KrdOEBParser::NextArticle() {
    m_Caption.clear();
    m_bViewInFile = 0;
    if (m_bHaveTextArticle && NextEmbeddedArticle()) {
        return true;
    }
    if (m_bNeedDocument != 0) {
        if (!NextDocument()) {
            m_pTranslator.reset();
            return false;
        }
        m_bNeedDocument = 0;
    }
    m_lMOType = kTextArticle;
    // Where the article's range begins, and where its text after its heading begins.
    std::size_t lStart = 0;
    std::size_t lTextStart = 0;
    if (m_bFirstOfDocument) {
        m_bFirstOfDocument = false;
        m_lArticleID = m_lDocumentID;
        const wstring& text = m_Scanner.GetText();
        if (m_Headings.empty()) {
            m_Name = m_bHasTitle ? CollapseBlanks(m_Title) : wstring(u"NO TITLE");
            m_HeadingLevel = 1;
            // An empty heading range at 0 cuts nothing, so the whole text up to the article's end
            // becomes the view.
            m_lHeadingStart = 0;
            m_lHeadingEnd = 0;
        } else {
            const KrdOebDocument::Heading& heading = m_Headings.front();
            m_HeadingLevel = heading.m_Level;
            // The text before the first heading opens the first article: no word or link of
            // a document is left out of the book. When words or links stand there, the
            // heading keeps its place after them, so that the article reads in the document's
            // order and a link to the heading finds its anchor in the text.
            const bool bHeadingInView =
                HoldsWordsOrLinks(wstring_view(text).substr(0, heading.m_lStart));
            lTextStart = ReadHeading(0, !bHeadingInView);
            // With words or links before the heading, the cut range is empty and the heading stays
            // in the view. Otherwise the heading is cut out and lives on only as the article's
            // name.
            m_lHeadingStart = bHeadingInView ? 0 : heading.m_lStart;
            m_lHeadingEnd = bHeadingInView ? 0 : lTextStart;
        }
        SetMediaCodesOfDocument();
    } else {
        // The previous article ended exactly where this heading starts, so the cut range begins at
        // the article's own start.
        lStart = m_lArticleEnd;
        m_HeadingLevel = m_Headings[m_lEndHeading].m_Level;
        // The manifest ID went to the document's first article, so later ones draw on the running
        // counter. They have no manifest item either, hence the fixed HTML codes below.
        m_lArticleID = m_lNextArticleID++;
        lTextStart = ReadHeading(m_lEndHeading, true);
        m_lHeadingStart = lStart;
        m_lHeadingEnd = lTextStart;
        m_lMediaType = KrdMediaType::kText;
        m_Format = kMediaFormatHtml;
    }
    UpdateLevel();
    ++m_lTextArticles;
    m_lArticleStart = lStart;
    m_lScanPosition = lStart;
    m_bMarkerFound = false;
    // The search starts behind the article's own heading, which would otherwise end it at once.
    // The maximum keeps the end from falling before the text start, where the length taken in
    // MakeView would wrap around.
    m_lArticleEnd = std::max(lTextStart, FindArticleEnd(lTextStart));
    m_View = MakeView();
    m_bHaveTextArticle = true;
    return true;
}

// Joins the text before and after the cut heading. For an article from 0 to 500 with a heading at
// 40 to 60, that is 0 to 40 plus 60 to 500. Anchors and links are changed in this copy only, so
// offsets into the scanner's text stay valid for markers and later articles.
wstring KrdOEBParser::MakeView() {
    const wstring& text = m_Scanner.GetText();
    wstring view = text.substr(m_lArticleStart, m_lHeadingStart - m_lArticleStart);
    view.append(text, m_lHeadingEnd, m_lArticleEnd - m_lHeadingEnd);
    return ResolveLinks(ProcessNamedAnchors(view));
}

// Searches the same two stretches that MakeView joins, so a marker inside a cut heading is not
// found.
std::size_t KrdOEBParser::FindMarker(std::size_t in_lFrom) const {
    const wstring& text = m_Scanner.GetText();
    const std::size_t lBeforeHeading = FindBefore(text, kMarker, in_lFrom, m_lHeadingStart);
    if (lBeforeHeading != KrdOebHtmlParser::kNone) {
        return lBeforeHeading;
    }
    return FindBefore(text, kMarker, std::max(in_lFrom, m_lHeadingEnd), m_lArticleEnd);
}

// Puts the article's ID and ";target=" in front of each anchor name, so "top" becomes the ID
// followed by ";target=top", and registers the same text as the anchor's link.
wstring KrdOEBParser::ProcessNamedAnchors(const wstring& in_View) {
    KrdOebHtmlParser scanner(in_View);
    RegisterIds(scanner);
    wstring out;
    std::size_t lCopied = 0;
    const wstring id = FormatNineDigitID(m_lArticleID);
    for (std::size_t lAnchor = scanner.FindAnchor(0); lAnchor != KrdOebHtmlParser::kNone;
         lAnchor = scanner.FindAnchor(lAnchor + 1)) {
        const KrdOebHtmlParser::Attribute name = scanner.FindAttribute(u"name", lAnchor);
        // A value before the copied part was handled already; taking it again would make the
        // length below wrap around.
        if (name.m_lValueLength == 0 || name.m_lValueStart < lCopied) {
            continue;
        }
        const wstring value = in_View.substr(name.m_lValueStart, name.m_lValueLength);
        RegisterAnchor(value, u"ql:" + id + u";target=" + value);
        out.append(in_View, lCopied, name.m_lValueStart - lCopied);
        out += id + u";target=";
        // Stops at the start of the value, not its end: the old name is copied with the next
        // stretch and so follows the prefix.
        lCopied = name.m_lValueStart;
    }
    if (lCopied == 0) {
        return in_View;
    }
    out.append(in_View, lCopied, KrdOebHtmlParser::kNone);
    return out;
}

void KrdOEBParser::RegisterIds(const KrdOebHtmlParser& in_Scanner) {
    const wstring& text = in_Scanner.GetText();
    const wstring id = FormatNineDigitID(m_lArticleID);
    for (std::size_t lTag = text.find(u'<'); lTag != KrdOebHtmlParser::kNone;
         lTag = text.find(u'<', lTag + 1)) {
        // End tags have no id of their own, and skipping tags that open with an exclamation mark
        // passes over the embedding markers too.
        if (lTag + 1 >= text.size() || text[lTag + 1] == u'/' || text[lTag + 1] == u'!') {
            continue;
        }
        const wstring value = in_Scanner.GetAttribute(u"id", lTag);
        if (!value.empty()) {
            RegisterAnchor(value, u"ql:" + id + u";target=" + value);
        }
    }
}

// Rewrites relative links as paths from the package's root, the form in which documents are
// registered: in "text/ch.html", "#n" becomes "text/ch.html#n". Links that have a scheme or cannot
// be resolved stay as written.
wstring KrdOEBParser::ResolveLinks(const wstring& in_View) const {
    KrdOebHtmlParser scanner(in_View);
    wstring out;
    std::size_t lCopied = 0;
    for (std::size_t lHref = scanner.FindHref(0); lHref != KrdOebHtmlParser::kNone;
         lHref = scanner.FindHref(lHref + 1)) {
        const KrdOebHtmlParser::Attribute href = scanner.FindAttribute(u"href", lHref);
        if (href.m_lValueLength == 0 || href.m_lValueStart < lCopied) {
            continue;
        }
        const wstring value = in_View.substr(href.m_lValueStart, href.m_lValueLength);
        wstring resolved;
        if (HasScheme(value) || !ResolveHref(m_DocumentHref, value, resolved) ||
            resolved == value) {
            continue;
        }
        out.append(in_View, lCopied, href.m_lValueStart - lCopied);
        out += resolved;
        // The whole value was replaced, so copying resumes behind it, unlike in
        // ProcessNamedAnchors.
        lCopied = href.m_lValueStart + href.m_lValueLength;
    }
    if (lCopied == 0) {
        return in_View;
    }
    out.append(in_View, lCopied, KrdOebHtmlParser::kNone);
    return out;
}

// The limit itself still gives 3; one more gives 2. The size is the file's for a view held in a
// file, otherwise the length of the text.
std::int32_t KrdOEBParser::GetLocation() const {
    const std::size_t lSize = m_bViewInFile != 0 ? GetFileSizeOf(m_View) : m_View.size();
    return lSize <= kLargestViewInRecord ? 3 : 2;
}

// Returns one manifest item per call that nothing has used yet and marks it used. The first call
// starts at index 0, later ones behind the last hit. On false the href is left untouched.
bool KrdOEBParser::GetNextFile(wstring& io_Href) {
    std::size_t i = m_bFirstFile != 0 ? 0 : m_lNextFile;
    m_bFirstFile = 0;
    for (; i < m_Manifest.GetItemCount(); ++i) {
        KrdOebPackageManifestItem& item = m_Manifest.GetItem(i);
        if (item.m_bUsed == 0) {
            item.m_bUsed = 1;
            m_lNextFile = i + 1;
            io_Href = item.m_Href;
            return true;
        }
    }
    // Parked at the item count, so further calls return false without searching again.
    m_lNextFile = i;
    return false;
}
