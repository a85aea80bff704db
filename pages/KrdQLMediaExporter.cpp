// Media lookup and media file paths; page files, exported pictures and link paths of
// KrdQLMediaDO.
//
// Names that come from the book's tables ("VIEWDATA", "VIEWDATA2") and from the article text
// (an embedded object's name) are joined to folders of the book and of the page only when
// they stay inside that folder (IsNameInsideFolder): a name with a drive, a root or a ".."
// step reads, copies, writes and deletes nothing.
#include <optional>
#include <string>
#include <vector>

#include "attributes/KrdTemplatePrefs.h"
#include "datamodel/KrdLibraryKind.h"
#include "foundation/KruText.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruFolderTree.h"
#include "foundation/files/KruPathText.h"
#include "foundation/net/KruRegistration.h"
#include "html/KrdMediaTokens.h"
#include "html/KruHTMLTextScan.h"
#include "library/KrdBook.h"
#include "library/KrdBookDO.h"
#include "library/KrdLibrary.h"
#include "pages/KrdMediaFlags.h"
#include "pages/KrdPageFields.h"
#include "pages/KrdQLMediaDO.h"
#include "pages/KrdQLMediaExporter.h"
#include "pages/KrdQLMediaLocator.h"
#include "pages/KrdRecordByte.h"
#include "storage/KrdMediaCodes.h"
#include "storage/KrdMediaType.h"
#include "storage/KrdTable.h"
#include "storage/KrdTableCodebase.h"

namespace {

// "LOCATION" codes.
constexpr int kGeneratedFile = 1;

// Presentation kinds.
constexpr int kNoPresentation = 0;

// Media formats.
// The format that a medium whose file is missing is shown with (its stand-in picture).
constexpr std::uint16_t kStandInFormat = 2;

// Placements whose full-screen page is rebuilt from its medium when its page is reused.
constexpr std::uint8_t kPlacementEMB = 4;

constexpr char16_t kPageExtension[] = u".htm";
constexpr char16_t kFullScreenPrefix[] = u"fs";
constexpr char16_t kRelatedPagePrefix[] = u"ra";
constexpr char16_t kImagesFolder[] = u"images";
// What the page folder becomes in the link to a file exported next to the page: the folder the
// page itself lies in, so that the exported folder can be opened and moved as a whole.
constexpr char16_t kPageFolderLink[] = u".\\";

// Replaces the first occurrence of in_Find in io_Text, compared without regard to case.
void ReplaceFirstAnyCase(wstring& io_Text, const wstring& in_Find, wstring_view in_With) {
    if (in_Find.empty()) {
        return;
    }
    const std::size_t lAt = ToLowerText(io_Text).find(ToLowerText(in_Find));
    if (lAt != wstring::npos) {
        io_Text.replace(lAt, in_Find.size(), in_With);
    }
}

// The extension of a file name ("jpg" for "a\\reading.jpg"); empty when it has none.
wstring FileExtensionOf(const wstring& in_Name) {
    const std::size_t lDot = in_Name.rfind(u'.');
    const std::size_t lSlash = in_Name.find_last_of(u"\\/");
    if (lDot == wstring::npos || (lSlash != wstring::npos && lDot < lSlash) ||
        lDot + 1 == in_Name.size()) {
        return wstring();
    }
    return in_Name.substr(lDot + 1);
}
constexpr char16_t kMediaFolder[] = u"media";

// A caption as the page shows it: without its trailing line break.
wstring ReadCaption(KrdTable& io_Table) {
    wstring caption;
    // A failed read leaves the default: no caption.
    static_cast<void>(io_Table.GetString(kCaptionField, caption));
    if (caption.size() >= 2 && caption.compare(caption.size() - 2, 2, u"\r\n") == 0) {
        caption.erase(caption.size() - 2);
    }
    return caption;
}

// in_Folder + in_Name when the folder is known and the name stays inside it; empty otherwise.
wstring JoinInside(const wstring& in_Folder, const wstring& in_Name) {
    if (in_Folder.empty() || !IsNameInsideFolder(in_Name)) {
        return {};
    }
    return in_Folder + in_Name;
}

// The data file of a table: its path as opened, with ".dbf" when that names no file.
wstring TableDataFile(KrdTable& io_Table) {
    const auto* pTable = dynamic_cast<const KrdTableCodebase*>(&io_Table);
    if (pTable == nullptr) {
        return {};
    }
    const wstring& path = pTable->GetFileName();
    return FileExists(path, true) ? path : path + u".dbf";
}

// Whether the copy at in_Copy must be made (again) from in_Source: it is missing, or asked to
// be refreshed and older than its source.
bool NeedsCopy(const wstring& in_Copy, const wstring& in_Source, bool in_bRefresh) {
    return !FileExists(in_Copy, true) ||
           (in_bRefresh && !in_Source.empty() && CompareFileTimes(in_Copy, in_Source) >= 1);
}

// The name of a copy of a picture with a suffix: "map.gif" and 2 give "map_2.gif".
wstring SuffixedName(const wstring& in_Name, unsigned in_lNumber) {
    const std::size_t lDot = in_Name.rfind(u'.');
    const wstring suffix = u"_" + WidenText(std::to_string(in_lNumber));
    if (lDot == wstring::npos) {
        return in_Name + suffix;
    }
    return in_Name.substr(0, lDot) + suffix + in_Name.substr(lDot);
}

}  // namespace

// ---- media lookup and media file paths

bool KrdQLMediaExporter::ResolveMedia(const wstring& in_Name, bool* out_pbReused,
                                      wstring& io_PagePath, wstring& io_MediaPath, wstring& io_Html,
                                      wstring* io_pSecondPath, MediumPage& out_Page) {
    out_Page = MediumPage();
    m_Media.SetMediumElsewhere(false, false);
    m_Media.SetMediumElsewhere(true, false);
    if (out_pbReused != nullptr) {
        *out_pbReused = false;
    }
    // The name comes from the article text: only an id (decimal digits) names a medium, and
    // only such a name is joined into file names below.
    const auto lID = static_cast<std::uint32_t>(ParseDecimal(in_Name));
    if (lID == 0) {
        return false;
    }
    int lLocation = 0;
    int lWhere = 0;
    KrdTable* pTable = m_Locator.LocateViewData(lID, &lLocation, &lWhere);
    if (!MayShowMedium(lLocation)) {
        return false;
    }
    m_Locator.ReadCategoryOf(lID);
    if (lLocation == kElsewhere) {
        NoteMediumElsewhere(false);
    }
    if (pTable == nullptr) {
        return false;
    }
    wstring primary;
    wstring secondary;
    if (lLocation != kElsewhere) {
        GetMediaFolders(primary, secondary);
    }
    if (std::optional<bool> bEnded = MakeOwnPageFile(in_Name, *pTable, lLocation, out_pbReused,
                                                     out_Page, io_PagePath, io_MediaPath)) {
        return *bEnded;
    }
    const int lKind = m_Locator.GetPresentationKind(m_Media.GetFirstMediumFormat());
    if (m_Media.GetMediaType() == KrdMediaType::kNone || lKind == kNoPresentation) {
        return true;
    }
    if (lKind == kHtmlPresentation) {
        // The HTML medium's text is its page.
        out_Page.m_bToBuild = false;
        LoadHtmlMedium(*pTable, lLocation, primary, io_Html);
        return true;
    }
    if (!LocateMediaFile(*pTable, lLocation, primary, secondary, in_Name, io_MediaPath, false)) {
        if ((lLocation != kGeneratedFile && lLocation != kElsewhere) || m_Media.IsEmbedded()) {
            return false;
        }
        m_Media.SetFirstMediumFormat(kStandInFormat);
    }
    // The caption belongs to the object's own record, which the second medium's lookup may
    // leave: it is read first.
    const wstring caption = ReadCaption(*pTable);
    const wstring secondPath = ResolveSecondMedium(lID, in_Name, pTable, io_pSecondPath);
    out_Page = MediumPage{true, lID, caption, secondPath};
    return true;
}

bool KrdQLMediaExporter::MayShowMedium(int in_lLocation) {
    const MediaFlags lFlags = m_Media.GetMediaFlags();
    if (in_lLocation == kElsewhere && (lFlags & kMediaFlagBarePage) != 0) {
        return false;
    }
    return (lFlags & (kMediaFlagPrinting | kMediaFlagBarePage)) == 0 ||
           m_Media.IsPrintable(m_Media.GetFirstMediumFormat(), false) != 0;
}

void KrdQLMediaExporter::NoteMediumElsewhere(bool in_bSecond) {
    m_Media.SetMediumElsewhere(in_bSecond, true);
    KrdLibrary* pLibrary = m_Media.GetLibrary();
    if (pLibrary == nullptr || pLibrary->CallIdleCallback() == 0) {
        m_Media.SetConnected(false);
    }
}

void KrdQLMediaExporter::GetMediaFolders(wstring& io_Primary, wstring& io_Secondary) {
    GetMediaFolderPath(io_Primary, m_Media.IsSecondMediumLinked(), kLibrary);
    GetMediaFolderPath(io_Secondary, m_Media.IsSecondMediumLinked(), kDisk);
}

std::optional<bool> KrdQLMediaExporter::MakeOwnPageFile(const wstring& in_Name, KrdTable& io_Table,
                                                        int in_lLocation, bool* out_pbReused,
                                                        MediumPage& out_Page, wstring& io_PagePath,
                                                        wstring& io_MediaPath) {
    // A page shown inline and an embedded medium have no page file of their own.
    if ((m_Media.GetMediaFlags() & kMediaFlagInlinePage) != 0 || m_Media.IsEmbedded()) {
        return std::nullopt;
    }
    bool bReused = false;
    const bool bMade = MakePageFilePath(in_Name, &io_Table, in_lLocation, &bReused,
                                        out_Page.m_bToBuild, io_PagePath, io_MediaPath);
    if (out_pbReused != nullptr) {
        *out_pbReused = bReused;
    }
    if (!bMade || bReused) {
        return bMade;
    }
    return std::nullopt;
}

void KrdQLMediaExporter::LoadHtmlMedium(KrdTable& io_Table, int in_lLocation,
                                        const wstring& in_Folder, wstring& io_Html) {
    m_Locator.LoadViewData(io_Table, in_lLocation, in_Folder, io_Html);
    if (io_Html.empty()) {
        return;
    }
    // Room for the closing texts, so a long article is not copied to grow by them.
    io_Html.reserve(io_Html.size() + AddedTextOpen.size() + ClearLineBreak.size() +
                    AddedTextClose.size());
    const MediaFlags lFlags = m_Media.GetMediaFlags();
    if ((lFlags & kMediaFlagMarkAddedText) != 0) {
        io_Html += AddedTextOpen;
        io_Html += ClearLineBreak;
        io_Html += AddedTextClose;
    } else if ((lFlags & kMediaFlagExport) == 0) {
        io_Html += ClearLineBreak;
    }
}

wstring KrdQLMediaExporter::ResolveSecondMedium(std::uint32_t in_lID, const wstring& in_Name,
                                                KrdTable* io_pTable, wstring* io_pSecondPath) {
    KrdTable* pSecondTable = io_pTable;
    if (m_Media.IsSecondMediumLinked()) {
        int lSecondWhere = 0;
        pSecondTable =
            m_Locator.FindRecordInKind(KrdLibraryKind::kViewdataTable, in_lID, &lSecondWhere);
    }
    int lLocation2 = pSecondTable != nullptr ? ReadByteField(*pSecondTable, kLocation2Field) : 0;
    wstring secondPath;
    if (lLocation2 == 0) {
        m_Media.SetSecondMediumFormat(0);
        return secondPath;
    }
    if (!m_Locator.SelectSecondMedium(pSecondTable, lLocation2, true) || pSecondTable == nullptr) {
        return secondPath;
    }
    wstring primary2;
    wstring secondary2;
    if (lLocation2 == kElsewhere) {
        NoteMediumElsewhere(true);
    } else {
        GetMediaFolders(primary2, secondary2);
    }
    if (!m_Media.IsMediumElsewhere(false) &&
        !LocateMediaFile(*pSecondTable, lLocation2, primary2, secondary2, in_Name + u"b",
                         secondPath, true)) {
        m_Media.SetSecondMediumFormat(static_cast<std::int16_t>(kStandInFormat));
    }
    if (io_pSecondPath != nullptr) {
        *io_pSecondPath = secondPath;
    }
    return secondPath;
}

bool KrdQLMediaExporter::LocateMediaFile(KrdTable& io_Table, int in_lLocation,
                                         const wstring& in_PrimaryFolder,
                                         const wstring& in_SecondaryFolder,
                                         const wstring& in_NameText, wstring& io_Path,
                                         bool in_bSecond) {
    if ((m_Media.GetMediaFlags() & kMediaFlagBarePage) != 0) {
        return true;
    }
    // The name text becomes part of file names in the page folder.
    if (!IsSingleName(in_NameText)) {
        return false;
    }
    const MediumFile medium = DescribeMediumFile(in_NameText, in_bSecond);
    switch (in_lLocation) {
        case kGeneratedFile:
            return LocateGeneratedFile(medium, io_Path);
        case kInBookFile:
            return LocateBookFile(io_Table, medium, in_PrimaryFolder, in_SecondaryFolder, io_Path);
        case kInRecord:
            return ExportRecordData(io_Table, medium, io_Path);
        case kElsewhere:
            return LocateMediumElsewhere(medium, in_bSecond, in_NameText, io_Path);
        default:
            return false;
    }
}

KrdQLMediaExporter::MediumFile KrdQLMediaExporter::DescribeMediumFile(const wstring& in_NameText,
                                                                      bool in_bSecond) {
    MediumFile medium;
    medium.m_pField =
        in_bSecond && !m_Media.IsSecondMediumLinked() ? kViewData2Field : kViewDataField;
    medium.m_wFormat = in_bSecond ? static_cast<std::uint16_t>(m_Media.GetSecondMediumFormat())
                                  : m_Media.GetFirstMediumFormat();
    wstring bookID;
    m_Media.GetBookIDText(bookID);
    medium.m_GeneratedName = in_NameText + bookID + m_PageCounterText;
    return medium;
}

wstring KrdQLMediaExporter::MakeCopyPath(const MediumFile& in_Medium,
                                         const wstring& in_SourceExtension) {
    // The copy goes into the page folder (its media subfolder under kMediaFlagMediaSubfolder,
    // with a folder per format), named by the medium and with the format's extension. A format
    // that names no extension keeps the source file's own, so that the copy still says what
    // it holds.
    wstring sub;
    if ((m_Media.GetMediaFlags() & kMediaFlagMediaSubfolder) != 0 && !m_PageFolder.empty()) {
        sub = wstring(kMediaFolder) + u"\\";
        CreateFolder(m_PageFolder + sub);
        wstring formatName;
        MediaFormatName(formatName, in_Medium.m_wFormat);
        wstring trimmed;
        if (TrimSeparators(formatName, trimmed) && IsSingleName(trimmed)) {
            sub += trimmed + u"\\";
            CreateFolder(m_PageFolder + sub);
        }
    }
    wstring path = m_PageFolder + sub + in_Medium.m_GeneratedName;
    wstring extension;
    GetMediaFileExtension(extension, in_Medium.m_wFormat);
    if (extension.empty()) {
        extension = in_SourceExtension;
    }
    if (!extension.empty()) {
        path += u"." + extension;
    }
    return path;
}

bool KrdQLMediaExporter::LocateGeneratedFile(const MediumFile& in_Medium, wstring& io_Path) {
    io_Path = m_PageFolder + in_Medium.m_GeneratedName;
    if (FileExists(io_Path, true)) {
        return true;
    }
    if (!m_Media.IsEmbedded()) {
        EnsureTemplatePrefs();
        if (KrdTemplatePrefs* pTemplates = m_Media.GetAttachedTemplatePrefs()) {
            pTemplates->ExportNoSwapGif(io_Path);
        }
    }
    return false;
}

bool KrdQLMediaExporter::LocateBookFile(KrdTable& io_Table, const MediumFile& in_Medium,
                                        const wstring& in_PrimaryFolder,
                                        const wstring& in_SecondaryFolder, wstring& io_Path) {
    wstring name;
    // A failed read leaves the default: an empty name, which finds no file.
    static_cast<void>(io_Table.GetString(in_Medium.m_pField, name));
    wstring source;
    if (!FindBookFile(name, in_PrimaryFolder, in_SecondaryFolder, source)) {
        return false;
    }
    const MediaFlags lFlags = m_Media.GetMediaFlags();
    if ((lFlags & kMediaFlagExport) == 0) {
        io_Path = source;
        return true;
    }
    io_Path = MakeCopyPath(in_Medium, FileExtensionOf(name));
    if (NeedsCopy(io_Path, source, (lFlags & kMediaFlagRefreshCopies) != 0)) {
        return CopyFileTo(source, io_Path, false);
    }
    return true;
}

bool KrdQLMediaExporter::FindBookFile(const wstring& in_Name, const wstring& in_PrimaryFolder,
                                      const wstring& in_SecondaryFolder, wstring& io_Source) {
    io_Source = JoinInside(in_PrimaryFolder, in_Name);
    if (io_Source.empty() || !FileExists(io_Source, false)) {
        io_Source = JoinInside(in_SecondaryFolder, in_Name);
    }
    if (!IsNameInsideFolder(in_Name)) {
        return false;
    }
    const MediaFlags lFlags = m_Media.GetMediaFlags();
    while (io_Source.empty() || !FileExists(io_Source, false)) {
        if (!m_Locator.IsMayLoad()) {
            return false;
        }
        const int lRequest =
            (lFlags & kMediaFlagsMediaDisk) != 0 ? kRequestMediaDisk : kRequestBookDisk;
        if (!m_Locator.RequestDisk(lRequest, 0)) {
            return false;
        }
        m_Locator.CloseMediaDBTable();
        // The disk's folder may have come in with the disk.
        wstring disk = in_SecondaryFolder;
        if (disk.empty()) {
            GetMediaFolderPath(disk, m_Media.IsSecondMediumLinked(), kDisk);
        }
        io_Source = JoinInside(disk, in_Name);
    }
    return true;
}

bool KrdQLMediaExporter::ExportRecordData(KrdTable& io_Table, const MediumFile& in_Medium,
                                          wstring& io_Path) {
    io_Path = MakeCopyPath(in_Medium, wstring());
    if (NeedsCopy(io_Path, TableDataFile(io_Table),
                  (m_Media.GetMediaFlags() & kMediaFlagRefreshCopies) != 0)) {
        return io_Table.ExportFieldToFile(in_Medium.m_pField, io_Path) == 0;
    }
    return true;
}

bool KrdQLMediaExporter::LocateMediumElsewhere(const MediumFile& in_Medium, bool in_bSecond,
                                               const wstring& in_NameText, wstring& io_Path) {
    if (m_Media.IsSecondMediumLinked()) {
        io_Path.clear();
    }
    if (m_Media.IsConnected()) {
        BuildBookMediaURL(in_bSecond, in_NameText, io_Path);
        return true;
    }
    io_Path = m_PageFolder + in_Medium.m_GeneratedName;
    if (!FileExists(io_Path, true) && (m_Media.GetMediaFlags() & kMediaFlagExport) == 0) {
        EnsureTemplatePrefs();
        if (KrdTemplatePrefs* pTemplates = m_Media.GetAttachedTemplatePrefs()) {
            pTemplates->ExportNoConnectionGif(io_Path);
        }
    }
    return true;
}

bool KrdQLMediaExporter::GetMediaFilePath(const wstring& in_Folder, wstring& io_Path,
                                          std::int16_t* out_psFormat) {
    const std::uint32_t lID = m_Media.GetIDValue();
    if (lID == 0) {
        return false;
    }
    int lLocation = 0;
    int lWhere = 0;
    KrdTable* pTable = m_Locator.LocateViewData(lID, &lLocation, &lWhere);
    if (out_psFormat != nullptr) {
        *out_psFormat = static_cast<std::int16_t>(m_Media.GetFirstMediumFormat());
    }
    bool bResult = false;
    if (pTable != nullptr) {
        wstring idText;
        FormatULong(idText, lID, true);
        if (lLocation == kInRecord) {
            KrdBookDO* pBookDO = m_Media.GetBookDO();
            if (pBookDO != nullptr) {
                wstring folder = in_Folder;
                AppendBackslash(folder);
                io_Path = folder + idText + pBookDO->GetISBN();
                bResult = FileExists(io_Path, true) ||
                          pTable->ExportFieldToFile(kViewDataField, io_Path) == 0;
            }
        } else {
            wstring primary;
            wstring secondary;
            if (lLocation != kElsewhere) {
                GetMediaFolderPath(primary, m_Media.IsSecondMediumLinked(), kLibrary);
                GetMediaFolderPath(secondary, m_Media.IsSecondMediumLinked(), kDisk);
            }
            bResult =
                LocateMediaFile(*pTable, lLocation, primary, secondary, idText, io_Path, false);
        }
    }
    m_Locator.CloseCachedTables();
    return bResult;
}

wstring& KrdQLMediaExporter::GetMediaFileExtension(wstring& io_Out, std::uint16_t in_wFormat) {
    io_Out.clear();
    EnsureTemplatePrefs();
    if (m_Media.GetAttachedTemplatePrefs() != nullptr &&
        m_Media.GetAttachedTemplatePrefs()->IsFlexibleFormats()) {
        std::vector<wstring> extensions;
        if (m_Media.GetAttachedTemplatePrefs()->GetFormatExtensions(in_wFormat, extensions) &&
            !extensions.empty()) {
            io_Out = extensions.front();
        }
        return io_Out;
    }
    switch (in_wFormat) {
        case 4:
        case 21:
            io_Out = u"mov";
            break;
        case 19:
            io_Out = u"pdb";
            break;
        case 20:
            io_Out = u"mol";
            break;
        default:
            break;
    }
    return io_Out;
}

// ---- page files, pictures and link paths

wstring& KrdQLMediaExporter::GetPageFolderName(wstring& io_Out) const {
    const std::uint32_t lID = m_Media.GetLocalIDValue();
    std::string digits = std::to_string(lID % 1000000000u);
    digits.insert(0, 9 - digits.size(), '0');
    io_Out.assign(digits.begin(), digits.begin() + 6);
    io_Out += (lID % 1000u) < 500 ? u'a' : u'b';
    return io_Out;
}

wstring& KrdQLMediaExporter::GetPageFileName(wstring& io_Out) const {
    // The format comes from the view-data record, which the lookup reads into the object's
    // table cache; the cache is closed again before the answer.
    io_Out.clear();
    if (m_Media.GetIDValue() == 0) {
        // An object that names no article has no page.
        return io_Out;
    }
    wstring bookID;
    m_Media.FormatObjectID(io_Out, 0);
    io_Out += m_Media.GetBookIDText(bookID);
    if (m_Locator.GetMediaFormat() == kHtmlFormat) {
        io_Out += kPageExtension;
    }
    m_Locator.CloseCachedTables();
    return io_Out;
}

// The prefix of the object's page name: "fs" for its full-screen page, "ra" for its
// related-articles page, else nothing.
static const char16_t* PageKindPrefix(bool in_bFullScreen, bool in_bRelated) {
    if (in_bFullScreen) {
        return kFullScreenPrefix;
    }
    return in_bRelated ? kRelatedPagePrefix : u"";
}

bool KrdQLMediaExporter::FindPageFile(const wstring& in_Prefix, wstring& io_FoundName,
                                      const wstring* in_pIDText) {
    io_FoundName.clear();
    wstring idText;
    if (in_pIDText != nullptr) {
        idText = *in_pIDText;
    } else {
        m_Media.FormatObjectID(idText, 0);
    }
    if (!IsSingleName(idText)) {
        return false;
    }
    wstring bookID;
    m_Media.GetBookIDText(bookID);
    const wstring pattern = in_Prefix +
                            PageKindPrefix(m_bFullScreenPage, m_Media.IsAlternatePage()) + idText +
                            bookID + u"*" + kPageExtension;
    return FindFileAnyExtension(pattern, io_FoundName);
}

bool KrdQLMediaExporter::MakePageFilePath(const wstring& in_IDText, KrdTable* io_pTable,
                                          int in_lLocation, bool* out_pbReused,
                                          bool& out_bFullScreenMedium, wstring& io_PagePath,
                                          wstring& io_MediaPath) {
    if (out_pbReused != nullptr) {
        *out_pbReused = false;
    }
    out_bFullScreenMedium = false;
    const MediaFlags lFlags = m_Media.GetMediaFlags();
    if (lFlags == kMediaFlagsSpeechPage) {
        io_PagePath = m_PageFolder + u"speech" + kPageExtension;
        return true;
    }
    wstring bookID;
    m_Media.GetBookIDText(bookID);
    const wstring prefix = PageKindPrefix(m_bFullScreenPage, m_Media.IsAlternatePage());
    if ((lFlags & kMediaFlagExport) != 0) {
        // Exported pages link each other by the object's id alone ("000000010.htm", and
        // "000000020.htm#000000021" into a merged page): the page takes that name, so that the
        // links between the exported pages find it; a page exported again replaces it.
        io_PagePath = m_PageFolder + prefix + in_IDText + kPageExtension;
        return true;
    }
    wstring found;
    if (FindPageFile(m_PageFolder, found, &in_IDText)) {
        if ((lFlags & kMediaFlagFileUrls) == 0) {
            return true;
        }
        io_PagePath = m_PageFolder + found;
        // The counter text is what the found name holds between the book id and ".htm".
        const std::size_t lStart = prefix.size() + in_IDText.size() + bookID.size();
        const std::size_t lEnd = found.size() - (sizeof(kPageExtension) / sizeof(char16_t) - 1);
        m_PageCounterText = lEnd > lStart ? found.substr(lStart, lEnd - lStart) : wstring();
        const std::uint8_t placement = m_Media.GetPlacement();
        if (m_bFullScreenPage && (placement == kPlacementMC || placement == kPlacementAMI ||
                                  placement == kPlacementEMB)) {
            wstring primary;
            wstring secondary;
            GetMediaFolderPath(primary, m_Media.IsSecondMediumLinked(), kLibrary);
            GetMediaFolderPath(secondary, m_Media.IsSecondMediumLinked(), kDisk);
            if (io_pTable == nullptr ||
                !LocateMediaFile(*io_pTable, in_lLocation, primary, secondary, in_IDText,
                                 io_MediaPath, false)) {
                return false;
            }
            out_bFullScreenMedium = true;
        }
        if ((lFlags & kMediaFlagNewPage) == 0 && out_pbReused != nullptr) {
            *out_pbReused = true;
        }
        return true;
    }
    if ((lFlags & kMediaFlagNewPage) != 0) {
        m_Media.GetTextCounterPart(m_PageCounterText);
    }
    if (m_PageCounterText.empty() && (lFlags & kMediaFlagFileUrls) != 0) {
        if (KrdLibrary* pLibrary = m_Media.GetLibrary()) {
            pLibrary->GetNextCounterName(m_PageCounterText);
        }
    }
    io_PagePath = m_PageFolder + prefix + in_IDText + bookID + m_PageCounterText + kPageExtension;
    return true;
}

bool KrdQLMediaExporter::ExportImage(wstring& io_Path) {
    const wstring folder = m_PageFolder + kImagesFolder + u"\\";
    if (!FolderExists(folder, true)) {
        CreateFolder(folder);
    }
    wstring name;
    SplitPath(io_Path, name);
    if (name.empty()) {
        return false;
    }
    // The copy keeps the picture's name. A copy of that name that holds another picture (from
    // another folder, an earlier page) stays as it is: this picture takes the first free
    // suffixed name, or the one that already holds the same picture.
    // Only the name is lower-cased: the page folder stays as it is written, so that the copy
    // lands in it on a file system that tells cases apart.
    const wstring baseName = ToLowerText(name + u".gif");
    wstring target;
    for (unsigned lNumber = 1;; ++lNumber) {
        target = folder + (lNumber == 1 ? baseName : SuffixedName(baseName, lNumber));
        if (!FileExists(target, true)) {
            if (!CopyFileTo(io_Path, target, true)) {
                return false;
            }
            break;
        }
        if (FilesIdentical(io_Path, target)) {
            break;
        }
        if (!FileExists(io_Path, true)) {
            return false;
        }
    }
    wstring link;
    if ((m_Media.GetMediaFlags() & kMediaFlagRelativeLinks) != 0) {
        link = MakeRelativeImagePath(target);
    } else {
        link = target;
        ReplaceFirstAnyCase(link, m_PageFolder, kPageFolderLink);
    }
    m_Media.MakePageFileReference(io_Path, link);
    return true;
}

void KrdQLMediaExporter::ExportPathImages(wstring& io_Text, const wstring& in_FolderPrefix) {
    const wstring_view token = PathToken;
    std::size_t lPos = io_Text.find(token);
    while (lPos != wstring::npos) {
        const std::size_t lPathStart = lPos + token.size();
        std::size_t lPathEnd = io_Text.find(u'"', lPathStart);
        if (lPathEnd == wstring::npos) {
            lPathEnd = io_Text.size();
        }
        wstring path = in_FolderPrefix + io_Text.substr(lPathStart, lPathEnd - lPathStart);
        // A picture that cannot be copied keeps its link to where it is.
        ExportImage(path);
        io_Text.replace(lPos, lPathEnd - lPos, path);
        // The search goes on behind the link, so that it is neither searched again nor
        // skipped past.
        lPos = io_Text.find(token, lPos + path.size());
    }
}

wstring KrdQLMediaExporter::MakeRelativeImagePath(const wstring& in_Path) const {
    // The page folder is found in the path whichever case either is written in.
    wstring path = in_Path;
    ReplaceFirstAnyCase(
        path, m_PageFolder,
        (m_Media.GetMediaFlags() & kMediaFlagDeepRelativeLinks) != 0 ? u"..\\..\\" : u"..\\");
    return path;
}

wstring& KrdQLMediaExporter::MakeLinkPath(wstring& io_Out, const wstring& in_Path,
                                          bool in_bBarForColon) const {
    if ((m_Media.GetMediaFlags() & kMediaFlagExport) != 0) {
        io_Out = in_Path;
        return io_Out;
    }
    return m_Media.MakeFileReference(io_Out, in_Path, in_bBarForColon);
}

wstring& KrdQLMediaExporter::MakePageLinkPath(wstring& io_Out, const wstring& in_Path) const {
    if ((m_Media.GetMediaFlags() & kMediaFlagExport) != 0) {
        io_Out = in_Path;
        return io_Out;
    }
    return m_Media.MakePageFileReference(io_Out, in_Path);
}

wstring KrdQLMediaExporter::MakeAspPath(const wstring& in_Path) {
    wstring path = in_Path;
    KrdBook* pBook = m_Media.GetOwnerBook();
    ReplaceFirst(path, m_PageFolder, pBook != nullptr ? pBook->GetAspPrefix() : wstring());
    ReplaceAll(path, u"\\", u"/", false);
    return path;
}

wstring& KrdQLMediaExporter::GetLinePageFileName(wstring& io_Out) const {
    KrdBook* pBook = m_Media.GetOwnerBook();
    io_Out = pBook != nullptr ? pBook->GetLineBackgroundFile() : wstring();
    return io_Out;
}

wstring& KrdQLMediaExporter::GetLibraryFolderLink(wstring& io_Out) const {
    KrdBook* pBook = m_Media.GetOwnerBook();
    KrdLibrary* pLibrary = pBook != nullptr ? pBook->GetLibrary() : nullptr;
    if (pLibrary == nullptr) {
        io_Out.clear();
        return io_Out;
    }
    return MakePageLinkPath(io_Out, pLibrary->GetProgramFolder());
}

bool KrdQLMediaExporter::ReplaceGifTokens(wstring& io_Text) {
    KrdBook* pBook = m_Media.GetOwnerBook();
    wstring lineFile;
    wstring backgroundPrefix;
    GetLinePageFileName(lineFile);
    if (!lineFile.empty()) {
        const wstring path = lineFile;
        MakePageLinkPath(lineFile, path);
    }
    if (pBook != nullptr) {
        MakePageLinkPath(backgroundPrefix, pBook->GetBackgroundPrefix());
    }
    ReplaceFirst(io_Text, u"**gif2**", u"\"" + lineFile + u"\"");
    const wstring_view token = u"**ExtraGif#";
    std::size_t lPos = io_Text.find(token);
    while (lPos != wstring::npos) {
        io_Text.replace(lPos, token.size(), backgroundPrefix);
        const std::size_t lAfter = lPos + backgroundPrefix.size();
        const std::size_t lClose = io_Text.find(u"**", lAfter);
        if (lClose != wstring::npos) {
            io_Text.erase(lClose, 2);
        }
        lPos = io_Text.find(token, lAfter);
    }
    return true;
}

bool KrdQLMediaExporter::WriteNotConnectedPage(wstring& io_Html, wstring& io_PagePath,
                                               const wstring& in_IDText) {
    EnsureTemplatePrefs();
    io_Html = m_Media.GetAttachedTemplatePrefs() != nullptr
                  ? m_Media.GetAttachedTemplatePrefs()->GetNotConnectedHtml()
                  : wstring();
    ReplaceFirst(io_Html, IdToken, EscapeHTMLText(in_IDText));
    m_PageCounterText.clear();
    if (KrdLibrary* pLibrary = m_Media.GetLibrary()) {
        pLibrary->GetNextCounterName(m_PageCounterText);
    }
    io_PagePath = m_PageFolder + u"NoConnection" + m_PageCounterText + kPageExtension;
    return m_Media.WriteTextFile(io_PagePath, io_Html);
}

wstring& KrdQLMediaExporter::GetMediaFolderPath(wstring& io_Out, bool in_bMediaDB,
                                                int in_lLocation) {
    io_Out.clear();
    KrdBook* pBook = m_Media.GetOwnerBook();
    if (pBook == nullptr ||
        !pBook->GetKindPath(
            io_Out, in_bMediaDB ? KrdLibraryKind::kMediaDBFolder : KrdLibraryKind::kBookFolder,
            in_lLocation, false)) {
        io_Out.clear();
        return io_Out;
    }
    AppendBackslash(io_Out);
    return io_Out;
}

bool KrdQLMediaExporter::CheckViewDataLocations() {
    // Only the user's copy of the book's files is deleted: the lookup asks for no disk.
    const bool bMayLoad = m_Locator.IsMayLoad();
    m_Locator.SetMayLoad(false);
    int lWhere = 0;
    KrdTable* pTable = m_Locator.FindViewDataRecord(m_Media.GetIDValue(), &lWhere);
    m_Locator.SetMayLoad(bMayLoad);
    if (pTable == nullptr || lWhere == kDisk) {
        m_Locator.CloseCachedTables();
        return false;
    }
    wstring folder;
    GetMediaFolderPath(folder, false, kLibrary);
    const auto deleteNamed = [&](const char* in_pLocationField, const char* in_pNameField) {
        if (ReadByteField(*pTable, in_pLocationField) != kInBookFile) {
            return;
        }
        wstring name;
        // A failed read leaves the default: an empty name, which names no file to delete.
        static_cast<void>(pTable->GetString(in_pNameField, name));
        const wstring path = JoinInside(folder, name);
        if (!path.empty()) {
            DeleteFileAt(path);
        }
    };
    deleteNamed(kLocationField, kViewDataField);
    deleteNamed(kLocation2Field, kViewData2Field);
    m_Locator.CloseCachedTables();
    return true;
}

wstring& KrdQLMediaExporter::BuildBookMediaURL(bool in_bSecond, const wstring& in_IDText,
                                               wstring& io_URL) {
    KrdBook* pBook = m_Media.GetOwnerBook();
    io_URL = pBook != nullptr ? pBook->GetUrlBase() : wstring();
    wstring value;
    ReplaceFirst(io_URL, u"**isbn**",
                 KrdQLMediaPageBuilder::EscapeURLValue(m_Media.GetBookIDText(value)));
    if (m_Media.IsEmbedded()) {
        value = in_IDText;
    } else {
        m_Media.FormatObjectID(value, 0);
    }
    ReplaceFirst(io_URL, u"**bookmediaaidee**", KrdQLMediaPageBuilder::EscapeURLValue(value));
    // The registration number is escaped by the registration itself; without one the token
    // stays.
    KruRegistration().SubstituteId(io_URL);
    ReplaceFirst(io_URL, u"**kenOlo**", m_Media.IsEmbedded() ? u"true" : u"false");
    const unsigned lFormat = in_bSecond
                                 ? static_cast<std::uint16_t>(m_Media.GetSecondMediumFormat())
                                 : m_Media.GetFirstMediumFormat();
    ReplaceFirst(io_URL, u"**Sug**", WidenText(std::to_string(lFormat)));
    return io_URL;
}

KrdQLMediaExporter::KrdQLMediaExporter(KrdQLMediaDO& io_Media, KrdQLMediaLocator& io_Locator)
    : m_Media(io_Media), m_Locator(io_Locator) {}

void KrdQLMediaExporter::EndPageFolder() {
    AppendBackslash(m_PageFolder);
}

void KrdQLMediaExporter::EnsureTemplatePrefs() {
    m_Media.EnsurePreferences();
    EndPageFolder();
}

KrdQLMediaExporter::~KrdQLMediaExporter() = default;
