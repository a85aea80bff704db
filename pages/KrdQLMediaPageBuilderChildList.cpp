// The list of links to an article's children: one paragraph with a link per child that the
// object's format, the user's preferences and the media flags let through, each showing the
// child's name. The link's form follows the output: an icon and a reader link for file
// pages, a file name for exported pages, an in-page anchor otherwise.
//
// A child's name is a text of the book's tree, not HTML: it goes into the page escaped, so a
// name such as "<b>" or "a & b" shows as written and cannot add markup.
#include "foundation/KruText.h"
#include "html/KrdArticleMarkers.h"
#include "html/KruHTMLTextScan.h"
#include "html/KruHTMLUtils.h"
#include "library/KrdBook.h"
#include "pages/KrdMediaFlags.h"
#include "pages/KrdMediaFormatCodes.h"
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

// The link forms, in the order in which they take precedence.
constexpr MediaFlags kIconLinkFlags = kMediaFlagFileUrls | kMediaFlagExport;

constexpr wstring_view kListStart = u"<P ALIGN = LEFT>";
constexpr wstring_view kListEnd = u"</P>";
constexpr wstring_view kEntrySeparator = u"<BR> ";
constexpr wstring_view kLinkStart = u"<A HREF =\"";
constexpr wstring_view kLinkEnd = u"</A>";
constexpr wstring_view kReaderLink = u"ql:";

}  // namespace

wstring& KrdQLMediaPageBuilder::BuildChildLinkList(wstring& io_Out, std::uint32_t in_lParentID,
                                                   bool in_bHtmlShowsText) {
    io_Out.clear();
    const MediaFlags lFlags = m_Media.GetMediaFlags();
    bool bShowMedia = true;
    bool bShowText = true;
    const int lKind = m_Locator.GetPresentationKind(m_Media.GetFirstMediumFormat());
    if (lKind != kPresentationUndefined && lKind != kPresentationNone) {
        m_Media.EnsureUserPreferences();
        bShowMedia = UserPrefs() != nullptr && UserPrefs()->GetMediaHyperLinks();
        // The preference's default: text links are shown.
        bShowText = UserPrefs() == nullptr || UserPrefs()->GetTextHyperLinks();
    }
    if (lKind == kPresentationHtml && in_bHtmlShowsText) {
        bShowText = true;
    }
    if ((lFlags & kMediaFlagMediaChildren) == 0) {
        bShowMedia = false;
    }
    if (!bShowMedia && !bShowText) {
        return io_Out;
    }

    wstring iconFolder;
    if ((lFlags & kIconLinkFlags) != 0) {
        wstring folder;
        m_Exporter.MakePageLinkPath(iconFolder, GetIconsFolder(folder));
    }
    wstring bookID;
    if ((lFlags & kIconLinkFlags) == 0 && (lFlags & kMediaFlagNoMerging) != 0) {
        m_Media.GetBookIDText(bookID);
    }

    wstring list(kListStart);
    const std::uint32_t lCount = GetChildCountOf(in_lParentID);
    KrdBook* pBook = m_Media.GetOwnerBook();
    TreeChildWalker walker;
    if (pBook != nullptr && lCount != 0) {
        walker.Start(*pBook, in_lParentID);
    }
    for (std::uint32_t i = 1; i <= lCount; ++i) {
        KrdTable* pTable = walker.Next();
        if (pTable == nullptr) {
            // A gap in the child numbers: the list would name the wrong children.
            io_Out.clear();
            return io_Out;
        }
        const KrdMediaType lMediaType = ReadMediaTypeField(*pTable);
        const bool bText = lMediaType == KrdMediaType::kText;
        if (bText ? !bShowText : !bShowMedia) {
            continue;
        }
        std::uint32_t lID = 0;
        if (pTable->GetUInt32("ID", lID) != 0) {
            // A child whose identity cannot be read: the list would link the wrong article.
            io_Out.clear();
            return io_Out;
        }
        wstring name;
        // A failed read leaves the default: an empty link text.
        static_cast<void>(pTable->GetString("NAME", name));
        wstring idText;
        m_Media.FormatObjectID(idText, lID);
        const wstring linkText = EscapeBookText(name);

        // The separator counts every child, shown or not.
        if (i != 1) {
            list += kEntrySeparator;
        }
        if ((lFlags & kIconLinkFlags) != 0) {
            wstring icon = iconFolder;
            wstring digits;
            FormatHexByte(digits, static_cast<std::uint8_t>(lMediaType));
            icon += digits;
            if ((lFlags & kMediaFlagExport) != 0) {
                // The exported page carries the icon along.
                wstring iconPath;
                GetIconsFolder(iconPath);
                iconPath += digits;
                if (m_Exporter.ExportImage(iconPath)) {
                    icon = iconPath;
                }
            }
            list += u"<IMG SRC= \"" + icon + u"\">";
            list += kLinkStart;
            list += kReaderLink;
            list += idText + u"\">" + linkText;
        } else if ((lFlags & kMediaFlagNoMerging) != 0) {
            list += kLinkStart;
            list += idText + bookID;
            if (bText) {
                list += KruHTMLUtils::GetHtmExtension();
            }
            list += u"\">" + linkText;
        } else if ((lFlags & kMediaFlagPrintedPage) != 0) {
            list += kLinkStart;
            list += u"#ql" + idText + u"\">" + linkText;
        } else {
            list += kLinkStart;
            list += u"#" + idText + u"\">" + linkText;
        }
        list += kLinkEnd;
    }
    list += kListEnd;

    if ((lFlags & kMediaFlagFileUrls) != 0) {
        io_Out = wstring(ChildrenOpen) + list + wstring(ChildrenClose);
    } else {
        io_Out = std::move(list);
    }
    return io_Out;
}

std::uint32_t KrdQLMediaPageBuilder::GetChildCountOf(std::uint32_t in_lID) const {
    KrdTable* pTree = m_Locator.SeekCachedTree(in_lID);
    std::uint32_t lCount = 0;
    if (!pTree || pTree->GetUInt32("NUMCHILD", lCount) != 0) {
        return 0;
    }
    return lCount;
}
