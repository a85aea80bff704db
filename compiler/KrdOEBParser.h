// KrdOEBParser: turns the documents of an Open eBook package into the articles of a book, one
// article per NextArticle, in the package's reading order (KrdOebPackageSpine).
//
// Each document (a manifest item named by the spine) is read from the package folder as a
// browser reads it (KrdOebDocument: comments, tag case, scripts, attribute values and the body
// as the HTML standard has them); its body is written again without comments, and its images
// ("img", attribute "src") and embedded objects ("object", attribute "data") replaced by
// embedded-media markers:
//     <img src="pics/cat.gif" width="10" alt="Cat">
//  -> <!EMBEDDED=000000005 FRAME=off WIDTH=10  alt="Cat">
// (the nine-digit ID of the manifest item that the source names). An element whose source
// leads out of the package folder, names no manifest item or names an empty file gives no
// marker: it is reported (GetMessages, once per source) and its "alt" text takes its place.
// A document of 0 bytes gives no article and is reported; each document is decoded from its
// character set into code page 1252 (KrdSourceText.h), and one that cannot be is reported.
// The output text is built in one pass: nothing is erased in place.
//
// The document is then cut into text articles at its headings (the h1 to h6 elements of its
// body, in any case, with or without attributes; a heading whose content is a hyperlink cuts
// nothing). A document's
// first article takes the ID of its manifest item (its index + 2) and is named by its first
// heading, or by its "<title>" when it has none ("NO TITLE" without one); later articles take
// consecutive IDs from the number of manifest items + 2 and are named by their heading. Names
// are trimmed and each run of blanks and line breaks in them becomes one blank. Each marker
// of a text article then gives an embedded-media article (its item's ID, named by the
// marker's "alt", else "Figure n", numbered across the book; its view the medium's file).
//
// A heading names its article and is no part of its view, with one exception: the text
// of the body before the first heading opens the document's first article, so that no
// text of a document is left out (its links, anchors and media are that article's). When that
// text holds words or a hyperlink (not only tags and blanks), the first heading stays in the
// view after it, in the document's order, and its id or named anchor is an anchor of the view
// like any other; a link there to the heading then finds it.
//
// One medium embedded several times gives one embedded-media article, at its first marker:
// the others refer to the same ID, which the tree table keeps unique. A marker naming no
// manifest item, or an item already taken (a document, a medium embedded before), gives none.
//
// Levels: the first articles of documents lie at level 1, below the book's title article; a
// heading opens a level one deeper than the nearest earlier heading of a higher rank
// (h1, h6, h5 give 1, 2, 2), so a child is never two levels below its parent.
//
// Safety: every href and src is resolved inside the package folder; a document or medium whose
// href would lead out of it (a "..", a drive, a rooted path, a symbolic link to a file outside)
// is not read and is reported (GetMessages). Links relative to a document are rewritten
// relative to the package folder ("#x" becomes the document's href + "#x"), so that the
// translation pass (KrdAnchorTranslator) finds them; links that would leave the folder and links
// with a scheme stay as written.
//
// Every document and every anchor is registered with the anchors table in the working folder
// for that pass, which the converter creates afresh when it starts: a named anchor ("<a
// name=...>") or an element's "id" in a heading (which names the article the heading starts)
// or in the text (the article and the anchor as its target).
//
// The reading order takes each document once: a spine entry whose item names a place inside
// a document taken already ("a.xhtml#o8") adds nothing; one that names the same document again
// is reported. Every entry that gives nothing is one numbered message of the book compiler
// (GetMessages): an idref without a manifest item, a document refused or unreadable, a missing
// document, a document named twice.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "compiler/KrdBookContent.h"
#include "compiler/KrdOEBPackage.h"
#include "compiler/KrdOebDocument.h"
#include "compiler/KrdOebHtmlParser.h"
#include "foundation/WideString.h"
#include "platform/Status.h"
#include "platform/fs/File.h"
#include "storage/KrdMediaType.h"

class KrdAnchorTranslator;
class KruEntryCheck;

// The media codes of a manifest item from its media type ("class/subtype"): class "image"
// gives media type 6 and the format code of the subtype ("object" when an object element
// refers to the item; 1 when the code is 0); any other gives media type 9 and format 8.
class KrdMediaFmtUtils {
public:
    static void GetMediaCodes(const KrdOebPackageManifestItem& in_Item, KrdMediaType& io_lMediaType,
                              std::uint8_t& io_Format);
};

class KrdOEBParser {
public:
    // Text articles larger than this are kept outside the view-data record.
    static constexpr std::size_t kLargestViewInRecord = 204800;

    KrdOEBParser();
    KrdOEBParser(const KrdOEBParser&) = delete;
    KrdOEBParser& operator=(const KrdOEBParser&) = delete;
    ~KrdOEBParser();

    // Loads the manifest and the spine from the package's sections and keeps both folders.
    bool Init(KrdOEBPackage& in_Package, const wstring& in_SourceFolder,
              const wstring& in_WorkingFolder);
    // The next article into the values below; false when the documents are exhausted.
    bool NextArticle();
    // The next manifest file not taken as a document or a medium (its href), each once.
    bool GetNextFile(wstring& io_Href);

    std::uint16_t GetLevel() const { return m_wLevel; }
    std::uint32_t GetArticleID() const { return m_lArticleID; }
    // 2 text article, 3 embedded-media article.
    std::int32_t GetMOType() const { return m_lMOType; }
    KrdMediaType GetMediaType() const { return m_lMediaType; }
    std::uint8_t GetFormat() const { return m_Format; }
    std::uint8_t GetHeadingLevel() const { return m_HeadingLevel; }
    const wstring& GetName() const { return m_Name; }
    const wstring& GetCaption() const { return m_Caption; }
    // The article's HTML (text article) or its medium's path (embedded-media article).
    const wstring& GetView() const { return m_View; }
    bool IsViewInFile() const { return m_bViewInFile != 0; }
    // 3 (in the view-data record) up to kLargestViewInRecord characters (text) or bytes
    // (file), else 2.
    std::int32_t GetLocation() const;
    // What was refused or skipped, one numbered message of the book compiler each.
    const std::vector<KrdSourceMessage>& GetMessages() const { return m_Messages; }
    // How many text articles the documents gave.
    std::size_t GetTextArticleCount() const { return m_lTextArticles; }
    // The text trimmed of blanks, tabs and line breaks, each inner run of them one blank.
    static wstring CollapseBlanks(wstring_view in_Text);

    // A link of the document at in_DocumentHref as the path of its file in the package folder
    // (ResolveOebAddress); false when it would lead out of the folder.
    static bool ResolveHref(const wstring& in_DocumentHref, const wstring& in_Link,
                            wstring& io_Resolved);

private:
    bool NextDocument();
    bool NextEmbeddedArticle();
    // The marker of an image or object element (its text without the closing ">"); for one
    // left out (io_bLeftOut set) the text of its "alt".
    wstring ConvertElement(wstring in_Tag, wstring_view in_Attribute, std::size_t in_lLength,
                           bool in_bObject, bool& io_bLeftOut);
    // Reads the heading of that index (KrdOebDocument::GetHeadings): names the article and
    // answers where the article's text after the heading begins. in_bNamesArticle: the heading is
    // no part of the view, so its id and named anchor are registered as the article itself (when it
    // stays in the view, the view's anchors are registered as any others).
    std::size_t ReadHeading(std::size_t in_lHeading, bool in_bNamesArticle);
    // Where the current text article ends: at the first heading from the position on that
    // holds no hyperlink (its index kept), else at the end of the document.
    std::size_t FindArticleEnd(std::size_t in_lFrom);
    void UpdateLevel();
    // The current text article's HTML: its range without its own heading, its named anchors
    // and ids registered, its links made relative to the package folder.
    wstring MakeView();
    // The first embedded-media marker of the current text article at or after the position
    // (none inside its heading).
    std::size_t FindMarker(std::size_t in_lFrom) const;
    wstring ProcessNamedAnchors(const wstring& in_View);
    wstring ResolveLinks(const wstring& in_View) const;
    void SetMediaCodesOfDocument();
    // Registers every "id" of the text as an anchor of the current article.
    void RegisterIds(const KrdOebHtmlParser& in_Scanner);
    void RegisterAnchor(const wstring& in_Name, const wstring& in_Link);
    void Refuse(std::int32_t in_lMessage, const wstring& in_Text, const wstring& in_Cause = {});
    // Refuse, once per text: a picture embedded many times is reported once.
    void RefuseOnce(std::int32_t in_lMessage, const wstring& in_Text);
    // Reads a document and decodes it into the book's code page (KrdSourceText.h). False,
    // with its message, when it cannot be read, is empty or cannot be decoded; a document
    // read otherwise than declared is reported and taken.
    // io_File: the document opened below the source folder (in_Path its path, for messages); a
    // document that cannot be opened is missing when the open found no file, else refused.
    bool ReadDocument(plat::Result<plat::fs::File>& io_File, const wstring& in_Path,
                      wstring& io_Text);
    wstring PathOf(const wstring& in_Href) const;

    KrdOebPackageSpine m_Spine;
    KrdOebPackageManifest m_Manifest;
    wstring m_SourceFolder;
    // Whether the files the package names lie inside the source folder, its folders resolved
    // once for the import.
    std::unique_ptr<KruEntryCheck> m_pSourceCheck;
    wstring m_WorkingFolder;
    std::unique_ptr<KrdAnchorTranslator> m_pTranslator;
    wstring m_DocumentHref;
    std::size_t m_lDocumentIndex = 0;
    std::uint32_t m_lDocumentID = 0;
    // The current document's body as KrdOebDocument writes it, markers made; the scanner holds
    // it during the article walk. Its headings, the one that ends the current text article, and
    // its title.
    KrdOebHtmlParser m_Scanner;
    std::vector<KrdOebDocument::Heading> m_Headings;
    std::size_t m_lEndHeading = 0;
    bool m_bHasTitle = false;
    wstring m_Title;
    // The current text article's range in the document, and the heading inside it that
    // names it (empty when none does): the view is the range without the heading.
    std::size_t m_lArticleStart = 0;
    std::size_t m_lArticleEnd = 0;
    std::size_t m_lHeadingStart = 0;
    std::size_t m_lHeadingEnd = 0;
    std::size_t m_lScanPosition = 0;
    bool m_bMarkerFound = false;
    bool m_bHaveTextArticle = false;
    bool m_bFirstOfDocument = false;
    wstring m_View;
    std::uint32_t m_lArticleID = 0;
    std::uint16_t m_wLevel = 1;
    std::int32_t m_lMOType = 0;
    wstring m_Caption;
    std::uint8_t m_bViewInFile = 0;
    wstring m_Name;
    KrdMediaType m_lMediaType = KrdMediaType::kUndefined;
    std::uint8_t m_Format = 0;
    std::uint8_t m_HeadingLevel = 1;
    std::uint8_t m_bNeedDocument = 1;
    std::uint8_t m_bFirstFile = 1;
    std::size_t m_lNextFile = 0;
    std::uint32_t m_lNextArticleID = 0;
    std::uint16_t m_wFigureNumber = 1;
    // Heading levels of the open headings with the tree level of each, outermost first.
    std::vector<std::pair<std::uint8_t, std::uint16_t>> m_OpenHeadings;
    std::vector<KrdSourceMessage> m_Messages;
    std::size_t m_lTextArticles = 0;
    // The documents read, by href (without a "#" part).
    std::unordered_set<wstring> m_TakenDocuments;
    // The pictures reported, by the text their message names.
    std::unordered_set<wstring> m_RefusedPictures;
    // The character set the package declares (its label), for documents that declare none.
    std::string m_PackageCharset;
};
