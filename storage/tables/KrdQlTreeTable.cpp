/*
 * Reads a book source in the product's own format, a text file with one tree item per line, and
 * fills the tree table and the viewdata table from it. BeginBuild opens that file and the list of
 * master articles. IsAtEnd moves to the next line, ReadItem takes its tokens in column order into
 * m_Item, and StartRecords and AppendRecords enclose the writing of the two records. The readers
 * share the input file's position and m_Item, so their order is the file format.
 * ReportCategoryCounts and UpdateFromSource go through the tree file by themselves, outside a
 * build.
 */
#include "storage/tables/KrdQlTreeTable.h"

#include <algorithm>
#include <array>
#include <vector>

#include "foundation/KruNormalise.h"
#include "foundation/KruText.h"
#include "foundation/files/KrdInputFile.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruPathText.h"
#include "foundation/files/KruWholeFile.h"
#include "storage/KrdTable.h"
#include "storage/tables/KrdNativeBookSource.h"

namespace {

// The native reader's messages (besides those of the build).
constexpr std::int32_t kFileUnreadableMessage = 3;
constexpr std::int32_t kNotEnglishMessage = 4;
constexpr std::int32_t kNoNameMessage = 5;
constexpr std::int32_t kTreeRecordMessage = 6;
constexpr std::int32_t kViewdataRecordMessage = 7;
constexpr std::int32_t kFirstLineMessage = 8;
constexpr std::int32_t kLaterRootMessage = 9;
constexpr std::int32_t kBadIdMessage = 10;
constexpr std::int32_t kTableOpenedMessage = 21;
constexpr std::int32_t kDuplicateIdMessage = 22;
constexpr std::int32_t kBadPlacementMessage = 24;
constexpr std::int32_t kBadCategoryMessage = 25;
constexpr std::int32_t kBadMediumKindMessage = 26;
constexpr std::int32_t kNoFormatMessage = 27;
constexpr std::int32_t kBadMediaNumberMessage = 28;
constexpr std::int32_t kBadUpdateActionMessage = 49;
constexpr std::int32_t kCategoryCountMessage = 50;
constexpr std::int32_t kSoundWithoutSecondMessage = 52;
constexpr std::int32_t kFileMissingMessage = 133;
constexpr std::int32_t kArticleOutOfOrderMessage = 140;
constexpr std::int32_t kNoArticleFileMessage = 141;
constexpr std::int32_t kNoTreeFileMessage = 142;

// Progress phase of the category count.
constexpr std::int32_t kCountPhase = 10;
// A "book" medium larger than this is copied into the media folders; a smaller one is kept in
// the viewdata record.
constexpr std::uint32_t kLargestTableMedium = 200000;
// The level of an item whose level token is empty: outside the tree.
constexpr std::uint16_t kNoLevel = 65535;

// The four kinds are compared with a token already turned to lower case, so they must be written
// in lower case here.
const wstring kKindBook = u"book";
const wstring kKindMediaDB = u"mediadb";
const wstring kKindInternet = u"internet";
const wstring kKindNone = u"na";
// Compared with the value token as it stands, so letter case counts here, unlike in the kinds
// above.
const wstring kMasterHtml = u"MasterHTML";
const wstring kCaptionFilePrefix = u"..\\";
// Why an "EndLines.txt" of one line, or of more than two, is refused.
const char16_t kNotTwoClosingLines[] =
    u"it does not hold two lines; the tree's two closing lines are wanted";

// The content as a source in the product's own format; null for any other content.
const KrdNativeBookSource* NativeSource(const KrdTreeContent* in_pContent) {
    // The cast gives null for a null content as well, so callers need one test for both cases.
    return dynamic_cast<const KrdNativeBookSource*>(in_pContent);
}

// The whole text of the file in_Path, a path below in_Folder (which ends with a backslash),
// opened below the folder (OpenEntryInsideFolder): a link swapped in after its name was checked
// cannot take the read outside. The open's or the read's failure.
plat::Status ReadTextInside(const wstring& in_Folder, const wstring& in_Path, wstring& io_Text) {
    // The open wants the name relative to the folder, so the folder's characters are cut off the
    // front: "C:\src\" has 7, and "C:\src\a.htm" becomes "a.htm". A path that does not begin with
    // in_Folder would be cut in the wrong place.
    plat::Result<plat::fs::File> file =
        OpenEntryInsideFolder(in_Folder, in_Path.substr(in_Folder.size()));
    if (!file) {
        return file.GetStatus();
    }
    if (!ReadTextFile(*file, io_Text)) {
        return plat::Status::Failure(plat::ErrorCode::Io, "cannot read " + file->HostPath());
    }
    return {};
}

}  // namespace

KrdQlTreeTable::KrdQlTreeTable() = default;

KrdQlTreeTable::~KrdQlTreeTable() = default;

// Takes the next column of the current line, so a call added or left out shifts the meaning of the
// tokens after it. Without an input file the token is empty.
wstring KrdQlTreeTable::NextToken() {
    wstring token;
    if (KrdInputFile* pInput = GetInputFile()) {
        pInput->NextToken(token);
    }
    return token;
}

// Content of another kind fails silently, while a tree file that leads outside or is missing is
// reported. io_Path may already be filled when the answer is false, so callers must go by the
// answer.
bool KrdQlTreeTable::FindTreeFile(wstring& io_Path) {
    const KrdNativeBookSource* pContent = NativeSource(GetBookContent());
    if (pContent == nullptr) {
        return false;
    }
    pContent->GetTreeFilePath(io_Path);
    if (!SourceFileInside(io_Path)) {
        return false;
    }
    if (!FileExists(io_Path, false)) {
        ReportMessage(kNoTreeFileMessage, &io_Path);
        return false;
    }
    return true;
}

// Splits the path into its folder and the entry's name and tests one against the other. The name
// is what remains after the folder's length, which works because FolderOfPath keeps the closing
// backslash.
bool KrdQlTreeTable::SourceFileInside(const wstring& in_Path) {
    wstring folder;
    FolderOfPath(in_Path, folder);
    if (IsEntryInsideFolder(folder, in_Path.substr(folder.size()))) {
        return true;
    }
    ReportMessage(KrdCompiler::kOutsideSourceMessage, &in_Path);
    return false;
}

bool KrdQlTreeTable::BeginBuild() {
    wstring path;
    if (!FindTreeFile(path) || !OpenImportFile(path)) {
        return false;
    }
    m_pMasterHtml = NativeSource(GetBookContent())->MakeMasterArticleList();
    // A failed load does not stop the build, and a message is given here just for a refused path.
    // The list matters first when an item names "MasterHTML", and ResolveMedium then reports that
    // no article file is open.
    if (!m_pMasterHtml->Load(m_SourceFolder) && !m_pMasterHtml->GetRefusedPath().empty()) {
        const wstring refused = m_pMasterHtml->GetRefusedPath();
        ReportMessage(KrdCompiler::kOutsideSourceMessage, &refused);
    }
    // Cleared before reading starts, as an error kept from an earlier build would turn a harmless
    // false from ReadMedia into a stop.
    m_bError = 0;
    if (!KrdTreeTable::BeginBuild()) {
        // When the base cannot begin, what was opened above is given up again, so a failed start
        // leaves neither the list nor the input file attached.
        m_pMasterHtml.reset();
        m_pInputFile.reset();
        return false;
    }
    return true;
}

void KrdQlTreeTable::EndBuild() {
    m_pMasterHtml.reset();
    m_pInputFile.reset();
    KrdTreeTable::EndBuild();
}

// A record that cannot be started or appended is reported with the item, and the build stops
// with the table's cause (a step never reports success over a write it could not make).
void KrdQlTreeTable::StartRecords() {
    KrdTable* pTree = GetTable();
    if (pTree == nullptr || pTree->AppendStart() != 0 || pTree->Blank() != 0) {
        ReportItem(kTreeRecordMessage);
        // The cause is taken from the table, so without a tree table the message is the sole
        // report.
        if (pTree != nullptr) {
            TableWriteFailed(*pTree);
        }
    }
    if (m_pViewdataTable->AppendStart() != 0 || m_pViewdataTable->Blank() != 0) {
        ReportItem(kViewdataRecordMessage);
        TableWriteFailed(*m_pViewdataTable);
    }
}

// Completes the two records begun by StartRecords, so the fields must have been assigned between
// the two calls.
void KrdQlTreeTable::AppendRecords() {
    KrdTable* pTree = GetTable();
    if (pTree == nullptr || pTree->Append() != 0) {
        ReportItem(kTreeRecordMessage);
        if (pTree != nullptr) {
            TableWriteFailed(*pTree);
        }
    }
    if (m_pViewdataTable->Append() != 0) {
        ReportItem(kViewdataRecordMessage);
        TableWriteFailed(*m_pViewdataTable);
    }
}

// The test itself reads the next line, so it must be called once per item: a second call before
// ReadItem would skip a line.
bool KrdQlTreeTable::IsAtEnd() {
    KrdInputFile* pInput = GetInputFile();
    return pInput == nullptr || !pInput->ReadLine();
}

void KrdQlTreeTable::ResetLineValues() {
    // Copies the defaults field by field instead of replacing m_Item, because ReadUpdatePrefix has
    // already stored this line's update values there. Level, ID, placement and category are left
    // alone, as their readers set them on every line.
    const KrdTreeItem fresh;
    m_Item.m_ParagraphNumber = fresh.m_ParagraphNumber;
    m_Item.m_HtmlLevel = fresh.m_HtmlLevel;
    m_Item.m_lLanguage = fresh.m_lLanguage;
    m_Item.m_wVersion = fresh.m_wVersion;
    m_Item.m_Name.clear();
    m_Item.m_Caption.clear();
    m_Item.m_HotspotPath.clear();
    m_Item.m_First = fresh.m_First;
    m_Item.m_Second = fresh.m_Second;
}

int KrdQlTreeTable::ReadItem() {
    if (m_bUpdate) {
        ReadUpdatePrefix();
    }
    // A line that ends early must not carry the values of the line before it.
    ResetLineValues();
    ReadLevel();
    ReadId();
    ReadPlacement();
    ReadCategory();
    // A first medium of kind "na" or of an unknown kind ends the reading of the line, and the item
    // is still written, with its caption, language and name at the reset values. If m_bError was
    // set, reading stops instead.
    if (!ReadMedia()) {
        return m_bError ? kStopReading : kWriteItem;
    }
    m_Item.m_ParagraphNumber = static_cast<std::uint8_t>(TextToInt(NextToken()));
    m_Item.m_HtmlLevel = static_cast<std::uint8_t>(TextToInt(NextToken()));
    m_Item.m_lLanguage = LanguageFromName(NextToken());
    // An unknown language is reported but does not hold the item back.
    if (m_Item.m_lLanguage == kLanguageOther) {
        ReportItem(kNotEnglishMessage);
    }
    m_Item.m_wVersion = static_cast<std::uint16_t>(TextToLong(NextToken()));
    // Must stay last, since the name is whatever remains of the line after the other columns.
    ReadName();
    return kWriteItem;
}

// Takes the three columns that stand before the level in an update file. An unknown action is
// reported and the other two are still read, which keeps the following columns in step.
void KrdQlTreeTable::ReadUpdatePrefix() {
    m_Item.m_lUpdateAction = UpdateActionFromName(NextToken());
    if (m_Item.m_lUpdateAction == kUpdateActionNone) {
        // The ID is still the previous line's: this line's comes later.
        ReportItem(kBadUpdateActionMessage);
    }
    m_Item.m_lUpdateParentId = static_cast<std::uint32_t>(ParseDecimal(NextToken()));
    m_Item.m_lUpdateChildNumber = static_cast<std::uint32_t>(ParseDecimal(NextToken()));
}

void KrdQlTreeTable::ReadLevel() {
    const wstring token = NextToken();
    // An empty token must be told apart from "0", which is the root's level. 65535 is the highest
    // value 16 bits hold, which puts the item outside the tree for the check in ReadPlacement.
    m_Item.m_wLevel = token.empty() ? kNoLevel : static_cast<std::uint16_t>(TextToLong(token));
}

void KrdQlTreeTable::ReadId() {
    const wstring token = NextToken();
    m_Item.m_lId = static_cast<std::uint32_t>(ParseDecimal(token));
    if (m_Item.m_lId == 0) {
        ReportItem(kBadIdMessage, &token);
    } else if (Counter() == 1 && !m_bUpdate) {
        if (m_Item.m_lId != 1 || m_Item.m_wLevel != 0) {
            ReportItem(kFirstLineMessage);
        }
    } else if (Counter() > 1 && m_Item.m_wLevel == 0) {
        ReportItem(kLaterRootMessage);
    }
    // The search sees records already stored, so of two lines with the same ID the later one is
    // reported.
    if (FindRecordOfId(m_Item.m_lId)) {
        ReportItem(kDuplicateIdMessage);
    }
}

void KrdQlTreeTable::ReadPlacement() {
    m_Item.m_lPlacement = MediaPlacementFromName(NextToken());
    if (m_Item.m_lPlacement == kMediaPlacementUndefined) {
        ReportItem(kBadPlacementMessage);
    }
    // Items outside the tree may be embedded or MB, and a different placement there is reported. A
    // line with an empty level and another placement therefore gets this message.
    if (m_Item.m_lPlacement != kMediaPlacementEmbedded &&
        m_Item.m_lPlacement != kMediaPlacementMB && m_Item.m_wLevel >= kOutsideTreeLevel) {
        ReportItem(kBadPlacementMessage);
    }
}

void KrdQlTreeTable::ReadCategory() {
    m_Item.m_Category = MediaCategoryFromName(NextToken());
    if (m_Item.m_Category == KrdMediaType::kUndefined) {
        ReportItem(kBadCategoryMessage);
    }
}

void KrdQlTreeTable::ReadName() {
    wstring name;
    if (KrdInputFile* pInput = GetInputFile()) {
        pInput->RestOfLine(name);
    }
    // A line end of CR LF read without the text mode's help leaves its CR: no part of the name.
    while (!name.empty() && (name.back() == u'\r' || name.back() == u'\n')) {
        name.pop_back();
    }
    NormaliseText(name, 0x01 | 0x02);
    m_Item.m_Name = std::move(name);
    // Tested after line ends are cut off and the text is normalised, so a name made of a lone CR
    // counts as missing. Embedded items may go without a name.
    if (m_Item.m_Name.empty() && m_Item.m_lPlacement != kMediaPlacementEmbedded) {
        ReportItem(kNoNameMessage);
    }
}

// Takes kind, format and value twice, for the first and the second medium. If the first is not
// accepted the method leaves at once, with the second's tokens unread. A second that is not
// accepted changes nothing in the answer, and is reported just for sound, music and speech.
bool KrdQlTreeTable::ReadMedia() {
    for (const bool bFirst : {true, false}) {
        const wstring kindToken = NextToken();
        const wstring formatToken = NextToken();
        const wstring value = NextToken();
        const wstring kind = ToLowerText(kindToken);
        const MediaFormat format = MediaFormatFromName(formatToken);
        if (bFirst) {
            m_Item.m_First.m_Path = value;
        }
        if (!ResolveMedium(value, kind, format, bFirst)) {
            if (bFirst) {
                return false;
            }
            if (m_Item.m_Category == KrdMediaType::kSound ||
                m_Item.m_Category == KrdMediaType::kMusic ||
                m_Item.m_Category == KrdMediaType::kSpeech) {
                ReportItem(kSoundWithoutSecondMessage);
            }
        }
    }
    ReadCaption();
    ReadHotspot();
    return true;
}

// io_Path is filled even when the answer is false, so that a caller can name the refused path in
// its message.
bool KrdQlTreeTable::BookFilePath(const wstring& in_Folder, const wstring& in_Name,
                                  wstring& io_Path) const {
    io_Path = in_Folder + in_Name;
    return IsEntryInsideFolder(in_Folder, in_Name);
}

bool KrdQlTreeTable::MediaFilePath(const wstring& in_Value, wstring& io_Path) const {
    // A source may name its media by their full path; only one inside the source folder is
    // taken.
    const wstring lowerValue = ToLowerText(in_Value);
    // The prefix is compared in lower case but cut from the original text: with the folder
    // "C:\Src\", the value "c:\src\Pic.gif" gives "Pic.gif". The value must be longer than the
    // folder, so the folder's own path does not count as a file in it. A value without the prefix
    // is joined to the folder as it is and must pass the same inside test.
    const wstring lowerFolder = ToLowerText(m_SourceFolder);
    if (lowerValue.size() > lowerFolder.size() &&
        lowerValue.compare(0, lowerFolder.size(), lowerFolder) == 0) {
        return BookFilePath(m_SourceFolder, in_Value.substr(lowerFolder.size()), io_Path);
    }
    return BookFilePath(m_SourceFolder, in_Value, io_Path);
}

// False means that no medium was accepted: an unknown kind, "na", or a master article that could
// not be taken. A book file that is missing or lies outside is reported but answers true, with the
// medium's location left at its default, so the rest of the line is still read.
bool KrdQlTreeTable::ResolveMedium(const wstring& in_Value, const wstring& in_Kind,
                                   MediaFormat in_Format, bool in_bFirst) {
    KrdTreeMedium medium;
    medium.m_Format = in_Format;
    bool bAnswer = true;
    // Each way out goes through this lambda, which replaces the whole first or second medium. It
    // sees medium and bAnswer as they are when called, so both must be set beforehand.
    auto store = [&] {
        (in_bFirst ? m_Item.m_First : m_Item.m_Second) = medium;
        return bAnswer;
    };
    if (in_Kind != kKindBook && in_Kind != kKindMediaDB && in_Kind != kKindInternet &&
        in_Kind != kKindNone) {
        ReportItem(kBadMediumKindMessage);
        bAnswer = false;
        return store();
    }
    // A mediadb entry is found by its number and may lack a format. Elsewhere the missing format
    // is reported and the work goes on.
    if (in_Format == kMediaFormatUndefined && in_Kind != kKindMediaDB) {
        ReportItem(kNoFormatMessage);
    }
    const bool bMasterHtml = in_Value == kMasterHtml;
    if (bMasterHtml) {
        // The next article file is opened only when none is open, so the items draw their articles
        // from the files one after another.
        if (m_pMasterHtml->IsNoFileOpen() && !m_pMasterHtml->OpenNextFile()) {
            const wstring refused = m_pMasterHtml->GetRefusedPath();
            if (!refused.empty()) {
                ReportItem(KrdCompiler::kOutsideSourceMessage, &refused);
            }
            ReportItem(kNoArticleFileMessage);
            m_bError = 1;
            bAnswer = false;
            return store();
        }
        // The current article must carry the item's own ID, so item 12 takes article 12. A
        // mismatch means that tree and articles have lost step. The error flag then makes ReadItem
        // answer kStopReading when this is the first medium.
        if (!m_pMasterHtml->IsArticleNumber(m_Item.m_lId)) {
            ReportItem(kArticleOutOfOrderMessage);
            m_bError = 1;
            bAnswer = false;
            return store();
        }
        m_pMasterHtml->ReadArticleText(medium.m_Text);
        if (in_Kind == kKindBook) {
            NormaliseMarkerValues(medium.m_Text);
        }
    }
    if (in_Kind == kKindMediaDB) {
        medium.m_Location = kMediaLocationMediaDB;
        medium.m_lNumber = static_cast<std::uint32_t>(ParseDecimal(in_Value));
        // Zero counts as no number. It is reported, but the medium keeps its mediadb location.
        if (medium.m_lNumber == 0) {
            ReportItem(kBadMediaNumberMessage);
        }
    } else if (in_Kind == kKindInternet) {
        medium.m_Location = kMediaLocationInternet;
    } else if (in_Kind == kKindBook) {
        if (bMasterHtml) {
            // The article's text is already in the medium, so there is no file to look for.
            medium.m_Location = kMediaLocationTable;
            return store();
        }
        wstring path;
        if (!MediaFilePath(in_Value, path)) {
            ReportItem(KrdCompiler::kOutsideSourceMessage, &in_Value);
            return store();
        }
        if (!FileExists(path, true)) {
            ReportItem(kFileMissingMessage, &path);
            return store();
        }
        medium.m_Path = path;
        const std::uint32_t lSize = GetFileSizeOf(path);
        // The limit itself still fits: 200000 bytes stay in the record and 200001 go to the media
        // folders.
        if (lSize > kLargestTableMedium) {
            medium.m_Location = kMediaLocationFile;
            medium.m_bFromFile = true;
        } else {
            medium.m_Location = kMediaLocationTable;
            if (in_Format == kMediaFormatHtml) {
                // Tested before the read so that an empty page gets its own message instead of
                // passing as a text successfully read.
                if (lSize == 0) {
                    ReportItem(KrdCompiler::kEmptyHtmlMediumMessage, &path);
                } else if (const plat::Status read =
                               ReadTextInside(m_SourceFolder, path, medium.m_Text);
                           !read) {
                    ReportItem(plat::fs::LeadsOutside(read) ? KrdCompiler::kOutsideSourceMessage
                                                            : kFileUnreadableMessage,
                               &path);
                }
            } else {
                // Formats other than HTML are not read here: the flag and m_Path say where the
                // bytes are to come from.
                medium.m_bFromFile = true;
            }
        }
    } else {
        // "na": no medium.
        bAnswer = false;
    }
    return store();
}

void KrdQlTreeTable::ReadCaption() {
    const wstring token = NextToken();
    m_Item.m_Caption.clear();
    // Without the "..\" at its start, the token is the caption itself and no file is touched.
    if (token.compare(0, kCaptionFilePrefix.size(), kCaptionFilePrefix) != 0) {
        m_Item.m_Caption = token;
        return;
    }
    // "..\" + name: a file in the folder above the source folder (or below that), no further.
    const wstring path = m_SourceFolder + token;
    // The folder tested is the one above the source, so the token goes in without its first step
    // up: "..\cap.txt" is tested as "cap.txt". A second step up would remain in the name and lead
    // out of that folder.
    if (!IsEntryInsideFolder(m_SourceFolder + kCaptionFilePrefix,
                             token.substr(kCaptionFilePrefix.size()))) {
        ReportItem(KrdCompiler::kOutsideSourceMessage, &path);
        return;
    }
    wstring text;
    const plat::Status read = ReadTextInside(m_SourceFolder + kCaptionFilePrefix, path, text);
    if (plat::fs::LeadsOutside(read)) {
        ReportItem(KrdCompiler::kOutsideSourceMessage, &path);
        return;
    }
    // An empty file counts as a failed read. FileExists merely chooses between the messages for
    // unreadable and missing, and the caption stays empty in both cases.
    if (!read || text.empty()) {
        ReportItem(FileExists(path, false) ? kFileUnreadableMessage : kFileMissingMessage, &path);
        return;
    }
    NormaliseMarkerValues(text);
    m_Item.m_Caption = std::move(text);
}

void KrdQlTreeTable::ReadHotspot() {
    const wstring token = NextToken();
    m_Item.m_HotspotPath.clear();
    if (token.empty()) {
        return;
    }
    wstring path;
    if (!BookFilePath(m_SourceFolder, token, path)) {
        ReportItem(KrdCompiler::kOutsideSourceMessage, &path);
        return;
    }
    if (!FileExists(path, false)) {
        // A missing file is reported, yet its path is kept below, whereas a path leading outside
        // has already been dropped.
        ReportItem(kFileMissingMessage, &path);
    }
    m_Item.m_HotspotPath = std::move(path);
}

// Reads the tree file through an input of its own, so a build's position is not disturbed, and
// writes no records. The first four columns are expected to be level, ID, placement and category,
// without an update prefix.
bool KrdQlTreeTable::ReportCategoryCounts() {
    wstring path;
    if (!FindTreeFile(path)) {
        return false;
    }
    const wstring base = GetBasePath();
    NotifyMessage(kTableOpenedMessage, &base);
    KrdInputFile input;
    input.Open(path);
    std::array<std::uint32_t, 256> counts{};
    std::int32_t lLine = 1;
    ReportProgress(0, 0, kCountPhase);
    while (input.ReadLine()) {
        // A cancel leaves before the counts are reported, so no partial totals appear.
        if (!ReportProgress(lLine, 0, 0)) {
            return false;
        }
        wstring token;
        input.NextToken(token);  // level
        input.NextToken(token);
        const std::uint32_t lId = static_cast<std::uint32_t>(ParseDecimal(token));
        input.NextToken(token);  // placement
        input.NextToken(token);
        const MediaCategory category = MediaCategoryFromName(token);
        // The line is reported by number and ID but still counted. The number counts the lines
        // handed out, which leave out empty ones, so it can be lower than the place in the file.
        if (category == KrdMediaType::kUndefined) {
            ReportTwoNumbers(kBadCategoryMessage, static_cast<std::uint32_t>(lLine), lId);
        }
        // Counts by the type as stored, so categories that StoredMediaType maps to the same code
        // share one total.
        ++counts[StoredMediaType(category).GetValue()];
        ++lLine;
    }
    // lLine has moved past the last line: three lines end with (4, 4, 0).
    ReportProgress(lLine, lLine, 0);
    for (std::size_t code = 0; code < counts.size(); ++code) {
        if (counts[code] == 0) {
            continue;
        }
        wstring word;
        MediaCategoryText(static_cast<MediaCategory>(code), word);
        wstring count;
        FormatULong(count, counts[code], false);
        ReportMessage(kCategoryCountMessage, &word, &count);
    }
    return true;
}

namespace {

// The lines of a text file as KrdInputFile hands them out (empty lines left out); none when
// the file cannot be read.
std::vector<wstring> ReadSourceLines(const wstring& in_Path) {
    // An unreadable file and an empty one look alike here. For "line1.txt" and "EndLines.txt" both
    // mean that the tree keeps its own lines.
    std::vector<wstring> lines;
    KrdInputFile file;
    if (file.Open(in_Path)) {
        while (file.ReadLine()) {
            lines.push_back(file.GetLine());
        }
    }
    return lines;
}

}  // namespace

// Rewrites the tree file in place: its first line is taken from "line1.txt" and its last two from
// "EndLines.txt". The three files are read and checked before the write, so a refusal leaves the
// tree file as it was.
bool KrdQlTreeTable::UpdateFromSource() {
    wstring treePath;
    if (!FindTreeFile(treePath)) {
        return false;
    }
    wstring folder;
    FolderOfPath(treePath, folder);  // with its "\"
    const wstring lineOnePath = folder + u"line1.txt";
    const wstring endLinesPath = folder + u"EndLines.txt";
    if (!SourceFileInside(lineOnePath) || !SourceFileInside(endLinesPath)) {
        return false;
    }
    std::vector<wstring> tree = ReadSourceLines(treePath);
    const std::vector<wstring> lineOne = ReadSourceLines(lineOnePath);
    const std::vector<wstring> endLines = ReadSourceLines(endLinesPath);
    // The closing lines are the tree's last two: one line alone would take the place of two
    // and drop an item of the tree; a third would be added to the tree on every update.
    if (endLines.size() == 1 || endLines.size() > 2) {
        const wstring cause = kNotTwoClosingLines;
        ReportMessage(kNoTreeFileMessage, &endLinesPath, &cause);
        return false;
    }
    // Just the first line of "line1.txt" is used. It goes in before the closing lines, so that an
    // empty tree has its opening line when the kept part is counted.
    if (!lineOne.empty()) {
        if (tree.empty()) {
            tree.push_back(lineOne.front());
        } else {
            tree.front() = lineOne.front();
        }
    }
    if (!endLines.empty()) {
        // The first line is the book's own item and is never taken for a closing line.
        const std::size_t lKeep =
            tree.size() > 2 ? tree.size() - 2 : std::min<std::size_t>(tree.size(), 1);
        // Five lines keep three and get two, so the length stays five. A tree of two lines keeps
        // its first and grows to three.
        tree.resize(lKeep);
        tree.insert(tree.end(), endLines.begin(), endLines.end());
    }
    wstring text;
    // Empty lines were dropped on reading, so the new file has none, and its last line also ends
    // in CR LF.
    for (const wstring& line : tree) {
        text += line;
        text += u"\r\n";
    }
    plat::Status cause;
    if (!WriteTextToFile(treePath, text, cause)) {
        NoteFailure(std::move(cause));
        return false;
    }
    return true;
}
