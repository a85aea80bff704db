// The book compiler's authoring steps: the import of a book source into the compile folder's
// tree and viewdata tables, the library entry, the fonts, tools, external files and template
// sets gathered beside them, and the book's archives.
//
// Every name that comes from a book source or its library entry (a font name of "fonts.txt",
// a file name of "tree.txt", the template name, the book's ISBN) is joined to a folder that
// is then read or written, so each must stay inside that folder: a font or template name and
// the ISBN that names an archive must be one plain name (IsSingleName), a view-data file name
// a relative name inside the source folder; a file read or copied must not lead outside its
// folder through a symbolic link either (IsEntryInsideFolder). A name that is not is reported
// and nothing is read or written for it.
#include <memory>
#include <string>
#include <vector>

#include "attributes/KrdTemplatePrefs.h"
#include "compiler/KrdAnchorTranslator.h"
#include "compiler/KrdBookCompiler.h"
#include "compiler/KrdBookContent.h"
#include "compiler/KrdCompilerSettings.h"
#include "compiler/KrdFilesImport.h"
#include "compiler/KrdMetaData.h"
#include "compiler/KrdSourceRecordFiles.h"
#include "datamodel/KrdFactory.h"
#include "foundation/KruText.h"
#include "foundation/config/KruSettings.h"
#include "foundation/files/KrdInputFile.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruFolderTree.h"
#include "foundation/files/KruPathText.h"
#include "library/KrdBookDO.h"
#include "library/KrdLibrary.h"
#include "library/KrdQLBook.h"
#include "storage/KrdTable.h"
#include "storage/KrdThreadTableState.h"
#include "storage/compress/KrdCompress.h"
#include "storage/tables/KrdLibEntryTable.h"
#include "storage/tables/KrdQlTreeTable.h"
#include "storage/tables/KrdTreeTable.h"
#include "storage/tables/KrdViewdataTable.h"

namespace {

// Numbered messages of these steps.
constexpr std::int32_t kBuildingLibraryEntryMessage = 12;
constexpr std::int32_t kImportingSourceMessage = 16;
constexpr std::int32_t kRecordNotImportedMessage = 30;
constexpr std::int32_t kInternetMediaMessage = 35;
constexpr std::int32_t kUpdatingTreeMessage = 51;
constexpr std::int32_t kLibraryEntryBuiltMessage = 145;
constexpr std::int32_t kSourceImportedMessage = 148;
constexpr std::int32_t kCopyingFontsMessage = 149;
constexpr std::int32_t kFontNotCopiedMessage = 158;
constexpr std::int32_t kMacTemplateMissingMessage = 218;
constexpr std::int32_t kCopyingToolsMessage = 233;
constexpr std::int32_t kCopyingExternalFilesMessage = 234;

// Per-book kinds of the library's paths.
constexpr std::int32_t kTemplateFolderKind = 6;
constexpr std::int32_t kAttributesTableKind = 26;
constexpr std::int32_t kInternetMediaKind = 33;
constexpr std::int32_t kExternalFilesKind = 49;
constexpr std::int32_t kToolsFolderKind = 53;

const char16_t kMacMarker[] = u"(mac)";

// Makes the target folder anew (an existing one removed with its contents) and copies the
// source tree into it. The tree is the source's: what it holds that leads outside it through
// a symbolic link is not copied but reported with the refused-path message.
// in_sBoundary: the folder the source belongs to, which nothing copied may leave.
bool ReplaceFolderByCopy(KrdCompiler& io_Compiler, const wstring& in_sBoundary,
                         const wstring& in_sSource, wstring in_sTarget) {
    if (FolderExists(in_sTarget, true)) {
        RemoveFolderTree(in_sTarget);
        StripTrailingBackslash(in_sTarget);
    }
    if (!CreateFolder(in_sTarget)) {
        return false;
    }
    std::vector<wstring> outside;
    const bool bCopied = CopyFolderTreeInside(in_sBoundary, in_sSource, in_sTarget, outside);
    for (const wstring& path : outside) {
        io_Compiler.AskMessage(KrdCompiler::kOutsideSourceMessage, &path);
    }
    return bCopied;
}

// The book's template set: its name (the book record's TEMPNAME) and its folder. False
// without a book record, and with the refused-name message for a name that is not one plain
// folder name (an empty one would make the compile folder itself the target).
bool FindTemplateSource(KrdCompiler& io_Compiler, KrdQLBook* in_pBook, wstring& io_sSource,
                        wstring& io_sName) {
    KrdBookDO* pBookDO = in_pBook != nullptr ? in_pBook->GetBookDO() : nullptr;
    if (pBookDO == nullptr) {
        return false;
    }
    io_sName = pBookDO->GetTempName();
    if (!IsSingleName(io_sName)) {
        io_Compiler.AskMessage(KrdBookCompiler::kRefusedNameMessage, &io_sName);
        return false;
    }
    return in_pBook->GetKindPath(io_sSource, kTemplateFolderKind, 1, true);
}

// The text with every occurrence of the marker removed, letter case ignored.
wstring RemoveMarker(const wstring& in_sText, const wstring& in_sLowerMarker) {
    const wstring lower = ToLowerText(in_sText);
    wstring result;
    std::size_t lAt = 0;
    while (lAt < in_sText.size()) {
        if (lower.compare(lAt, in_sLowerMarker.size(), in_sLowerMarker) == 0) {
            lAt += in_sLowerMarker.size();
        } else {
            result.push_back(in_sText[lAt]);
            ++lAt;
        }
    }
    return result;
}

}  // namespace

// ---- the import of a book source

void KrdBookCompiler::ClearImportedTables() {
    DeleteFilesWithBaseName(u"viewdata", m_Folder2);
    DeleteFilesWithBaseName(u"tree", m_Folder2);
    for (std::uint16_t wNumber = 1; wNumber <= 9; ++wNumber) {
        wstring number;
        FormatUShort4(number, wNumber, true);
        wstring folder = CompilePath(u"data" + number);
        if (FolderExists(folder, true)) {
            RemoveFolderTree(folder);
        }
    }
}

std::unique_ptr<KrdViewdataTable> KrdBookCompiler::OpenViewdataTable() {
    auto pTable = std::make_unique<KrdViewdataTable>();
    pTable->Attach(CompilePath(u"viewdata"), kTableType, this);
    return pTable;
}

std::unique_ptr<KrdTreeTable> KrdBookCompiler::CreateTreeTable() {
    if (m_lSourceKind == KrdBookContent::kNativeContent) {
        return std::make_unique<KrdQlTreeTable>();
    }
    return std::make_unique<KrdTreeTable>();
}

bool KrdBookCompiler::ImportBookSource(const wstring& in_sImportFolder,
                                       bool in_bOpenInternetMedia) {
    AskMessage(kImportingSourceMessage);
    ClearImportedTables();
    // Each import collects its own anchors: a table left by an earlier import must not
    // translate this book's links.
    if (!m_sTempFolder.empty()) {
        DeleteFilesWithBaseName(u"anchors", m_sTempFolder);
    }
    {
        std::unique_ptr<KrdViewdataTable> pViewdata = OpenViewdataTable();
        if (!pViewdata->CreateTable()) {
            TableNotMade(*pViewdata);
            return false;
        }
    }
    std::unique_ptr<KrdTreeTable> pTree = CreateTreeTable();
    pTree->Attach(CompilePath(u"tree"), kTableType, this);
    std::unique_ptr<KrdBookContent> pContent = KrdFactory().CreateBookContent(m_lSourceKind);
    if (pContent == nullptr) {
        wstring path = pTree->GetBasePath();
        AskMessage(kTableNotMadeMessage, &path);
        return false;
    }
    pContent->SetSourceFolder(m_Folder1);
    pContent->SetWorkingFolder(m_sTempFolder);
    pTree->SetBookContent(pContent.get());
    if (!pTree->CreateTable()) {
        TableNotMade(*pTree);
        return false;
    }
    if (in_bOpenInternetMedia && m_pLibrary != nullptr) {
        wstring path;
        m_pLibrary->GetBookKindPath(path, kInternetMediaKind, wstring(), 1, true);
        if (!pTree->OpenSecondTable(path)) {
            AskMessage(kInternetMediaMessage, &path);
        }
    }
    const bool bBuilt = pTree->Build(in_sImportFolder, m_Folder2);
    for (const KrdSourceMessage& message : pContent->GetMessages()) {
        AskMessage(message.m_lNumber, &message.m_Text,
                   message.m_Text2.empty() ? nullptr : &message.m_Text2);
    }
    if (!bBuilt || !pContent->HasSourceArticles()) {
        if (!pTree->GetLastFailure().IsOk()) {
            TableStepFailed(pTree->GetBasePath(), CauseOf(pTree->GetLastFailure()));
        }
        pTree.reset();  // before the content it reads
        if (bBuilt) {
            AskMessage(kNothingImportedMessage, &m_Folder1);
        }
        return false;
    }
    const bool bTreeIndexed = ReindexTable(*pTree, true);
    pTree.reset();
    if (!bTreeIndexed || !ReindexTable(*OpenViewdataTable(), true)) {
        return false;
    }
    KrdFilesImport files;
    files.Init(pContent.get(), m_Folder1, m_Folder2);
    files.Import();
    for (const wstring& path : files.GetRefusedFiles()) {
        AskMessage(kOutsideSourceMessage, &path);
    }
    pContent.reset();
    KrdAnchorTranslator translator;
    if (translator.InitForRewrite(m_sTempFolder, m_Folder2)) {
        const bool bRewritten = translator.RewriteLinks();
        for (const KrdAnchorTranslator::UnresolvedLink& link : translator.GetUnresolvedLinks()) {
            const wstring id = MessageNumberText(link.m_lID);
            AskMessage(kLinkLeadsNowhereMessage, &id, &link.m_Link);
        }
        if (!bRewritten) {
            return TableStepFailed(translator.GetFailedPath(), CauseOf(translator.GetFailure()));
        }
    }
    AskMessage(kSourceImportedMessage);
    return true;
}

bool KrdBookCompiler::UpdateTreeFromSource() {
    AskMessage(kUpdatingTreeMessage);
    std::unique_ptr<KrdTreeTable> pTree = CreateTreeTable();
    pTree->Attach(wstring(), kTableType, this);
    std::unique_ptr<KrdBookContent> pContent = KrdFactory().CreateBookContent(m_lSourceKind);
    if (pContent == nullptr) {
        return false;
    }
    pContent->SetSourceFolder(m_Folder1);
    pContent->SetWorkingFolder(m_sTempFolder);
    pTree->SetBookContent(pContent.get());
    const bool bUpdated = pTree->UpdateFromSource();
    if (!bUpdated && !pTree->GetLastFailure().IsOk()) {
        TableStepFailed(m_Folder1, CauseOf(pTree->GetLastFailure()));
    }
    pTree.reset();
    return bUpdated;
}

// ---- the view data of one item

wstring KrdBookCompiler::FindTreeTxtFileName(std::int32_t in_lItemId) {
    const wstring list = SourceFilePath(m_Folder1, u"tree.txt");
    KrdInputFile file;
    if (!file.Open(OpenSourceFile(list))) {
        if (plat::fs::LeadsOutside(file.GetLastStatus())) {
            AskMessage(kOutsideSourceMessage, &list);
        }
        return wstring();
    }
    while (file.ReadLine()) {
        wstring token;
        file.NextToken(token);
        if (!file.NextToken(token) || token.empty() || ParseDecimal(token) != in_lItemId) {
            continue;
        }
        for (int i = 0; i < 4; ++i) {
            file.NextToken(token);
        }
        wstring name;
        file.NextToken(name);
        return name;
    }
    return wstring();
}

bool KrdBookCompiler::ImportItemViewdata(std::int32_t in_lItemId) {
    const wstring name = FindTreeTxtFileName(in_lItemId);
    const wstring path = SourceFilePath(m_Folder1, name);
    // An id that "tree.txt" does not hold names no file of the source.
    if (!name.empty() && !IsEntryInsideFolder(m_Folder1, name)) {
        AskMessage(kOutsideSourceMessage, &path);
        return false;
    }
    if (name.empty() || !FileExists(path, false)) {
        AskMessage(kFileMissingMessage, &path);
        return false;
    }
    std::unique_ptr<KrdViewdataTable> pViewdata = OpenViewdataTable();
    return pViewdata->StoreViewdata(static_cast<std::uint32_t>(in_lItemId), path);
}

// ---- the library entry and metadata

bool KrdBookCompiler::BuildLibraryEntry() {
    AskMessage(kBuildingLibraryEntryMessage);
    const wstring path = LibEntryPath();
    if (FileExists(path, false)) {
        if (KrdBookDO* pBookDO = m_pBook ? m_pBook->GetBookDO() : nullptr) {
            ReconcileTempName(pBookDO);
        }
        DeleteTableFiles(m_Folder2, u"libentry", false);
    }
    if (m_pMetaData == nullptr) {
        CreateMetaData();
    }
    if (m_pMetaData != nullptr) {
        OpenMetaData();
    }
    KrdLibEntryTable table;
    table.Attach(path, kTableType, this);
    table.SetSource(m_pMetaData.get());
    if (table.CreateTable()) {
        if (!table.ImportRecord()) {
            AskMessage(kRecordNotImportedMessage, &path);
        }
        AskMessage(kLibraryEntryBuiltMessage);
    } else {
        TableNotMade(table);
    }
    return true;
}

// ---- fonts, tools, external files and templates

bool KrdBookCompiler::MakeCompileSubfolder(wstring& io_sPath, const wstring& in_sName) {
    io_sPath = CompilePath(in_sName);
    if (FolderExists(io_sPath, true)) {
        RemoveFolderTree(io_sPath);
        StripTrailingBackslash(io_sPath);
    }
    if (!CreateFolder(io_sPath)) {
        return false;
    }
    AppendBackslash(io_sPath);
    return true;
}

wstring KrdBookCompiler::GetMacFontName(const wstring& in_sName) {
    const std::size_t lDot = in_sName.find(u'.');
    return (lDot == wstring::npos ? wstring() : in_sName.substr(0, lDot + 1)) + u"suit";
}

bool KrdBookCompiler::CopyFontFile(const wstring& in_sStore, const wstring& in_sName,
                                   const wstring& in_sTarget) {
    // A font of the store that is a link to a file outside the store is not taken.
    plat::Result<plat::fs::File> font = OpenEntryInsideFolder(in_sStore, in_sName);
    if (!font && plat::fs::LeadsOutside(font.GetStatus())) {
        const wstring path = in_sStore + in_sName;
        AskMessage(kOutsideSourceMessage, &path);
        return false;
    }
    if (!font || !CopyFileTo(*font, in_sTarget + in_sName, false)) {
        AskMessage(kFontNotCopiedMessage, &in_sName);
    }
    return true;
}

bool KrdBookCompiler::CopyFonts() {
    AskMessage(kCopyingFontsMessage);
    wstring fonts;
    wstring macFonts;
    MakeCompileSubfolder(fonts, u"Fonts");
    MakeCompileSubfolder(macFonts, u"MAC FONTS");
    AppendBackslash(fonts);
    AppendBackslash(macFonts);
    std::string storeSetting;
    ReadSetting("Directories", GetFontsSettingName(), storeSetting, kCompilerSettingsFile,
                kDriveKindAny);
    wstring store = WidenText(storeSetting);
    AppendBackslash(store);
    const wstring macStore = store + u"MAC FONTS\\";
    const wstring listPath = SourceFilePath(m_Folder1, u"fonts.txt");
    KrdInputFile list;
    if (!list.Open(OpenSourceFile(listPath))) {
        if (plat::fs::LeadsOutside(list.GetLastStatus())) {
            AskMessage(kOutsideSourceMessage, &listPath);
            return false;
        }
        return true;
    }
    while (list.ReadLine()) {
        wstring name;
        list.NextToken(name);
        // A name that is no plain file name would reach outside the fonts store or the
        // "Fonts" folder; without a fonts store there is nothing to copy from.
        if (!IsSingleName(name)) {
            AskMessage(kRefusedNameMessage, &name);
            continue;
        }
        if (storeSetting.empty()) {
            AskMessage(kFontNotCopiedMessage, &name);
            continue;
        }
        if (CopyFontFile(store, name, fonts)) {
            CopyFontFile(macStore, GetMacFontName(name), macFonts);
        }
    }
    return true;
}

bool KrdBookCompiler::CopyTools() {
    AskMessage(kCopyingToolsMessage);
    KrdMetaData* pMetaData = OpenSourceMetaData();
    if (pMetaData == nullptr) {
        return false;
    }
    const wstring source = pMetaData->GetToolsFolder();
    if (!FolderExists(source, true)) {
        return true;
    }
    wstring target;
    return m_pBook && m_pBook->GetKindPath(target, kToolsFolderKind, 1, true) &&
           ReplaceFolderByCopy(*this, pMetaData->GetDevelopmentRoot(), source, target);
}

bool KrdBookCompiler::CopyExternalFiles() {
    AskMessage(kCopyingExternalFilesMessage);
    KrdMetaData* pMetaData = OpenSourceMetaData();
    if (pMetaData == nullptr) {
        return false;
    }
    const wstring source = pMetaData->GetExternalFilesFolder();
    if (!FolderExists(source, true)) {
        return true;
    }
    wstring target;
    return m_pBook && m_pBook->GetKindPath(target, kExternalFilesKind, 1, true) &&
           ReplaceFolderByCopy(*this, pMetaData->GetDevelopmentRoot(), source, target);
}

bool KrdBookCompiler::CopyTemplateFolder() {
    wstring source;
    wstring name;
    if (!FindTemplateSource(*this, m_pBook.get(), source, name)) {
        return false;
    }
    const wstring target = CompilePath(name);
    CreateFolder(target);
    return CopyFolderTree(source, target, 0, nullptr, 0, nullptr);
}

bool KrdBookCompiler::PrepareMacTemplate() {
    wstring source;
    wstring name;
    if (!FindTemplateSource(*this, m_pBook.get(), source, name)) {
        return false;
    }
    wstring macSource = source;
    const std::size_t lAt = macSource.find(u"Template");
    if (lAt != wstring::npos) {
        macSource.replace(lAt, 8, u"MAC TEMPLATE");
    }
    wstring target = CompilePath(u"MAC TEMPLATE");
    CreateFolder(target);
    target = SourceFilePath(target, name);
    CreateFolder(target);
    KrdTemplatePrefs sourceSet;
    if (m_pLibrary != nullptr && sourceSet.Init(m_pLibrary, name, nullptr, true) &&
        sourceSet.IsCompileForMac()) {
        if (!CopyFolderTree(source, target, 0, nullptr, 0, nullptr)) {
            return false;
        }
        KrdTemplatePrefs macSet;
        if (macSet.Init(m_pLibrary, name, &target, true) && macSet.Open()) {
            const wstring marker = kMacMarker;
            std::vector<wstring> keys;
            macSet.GetAllKeyNames(keys);
            for (const wstring& key : keys) {
                if (ToLowerText(key).find(marker) == wstring::npos) {
                    continue;
                }
                wstring value;
                macSet.GetString(key, value);
                macSet.SetString(RemoveMarker(key, marker), value);
            }
            macSet.Close();
        }
        return true;
    }
    if (!FolderHasContent(macSource)) {
        AskMessage(kMacTemplateMissingMessage, &macSource);
        return false;
    }
    return CopyFolderTree(macSource, target, 0, nullptr, 0, nullptr);
}

bool KrdBookCompiler::FolderHasContent(const wstring& in_sFolder) {
    return FolderExists(in_sFolder, true) && FolderTreeSize(in_sFolder) != 0;
}

// ---- archives

bool KrdBookCompiler::PackBookArchive(const wstring& in_sFolderToPack,
                                      const wstring& in_sDestinationFolder, bool in_bSlim) {
    if (m_pLibrary == nullptr || !m_pBook) {
        return false;
    }
    wstring attributes;
    m_pLibrary->GetBookKindPath(attributes, kAttributesTableKind, in_sFolderToPack, 1, true);
    NotifyFileReplaced(attributes);
    return PackArchives(in_sFolderToPack, in_sDestinationFolder, in_bSlim,
                        &m_pLibrary->GetCompress(), m_pBook->GetBookDO());
}

bool KrdBookCompiler::PackArchives(const wstring& in_sFolderToPack,
                                   const wstring& in_sDestinationFolder, bool in_bSlim,
                                   KrdCompress* in_pCompress, KrdBookDO* in_pBookDO) {
    if (in_pBookDO == nullptr) {
        return false;
    }
    // The book's identifier text names the archive, so it must be one plain file name.
    const wstring id = in_pBookDO->GetISBN();
    if (!IsSingleName(id)) {
        AskMessage(kRefusedNameMessage, &id);
        return false;
    }
    std::unique_ptr<KrdCompress> pOwn;
    if (in_pCompress == nullptr) {
        try {
            pOwn = std::make_unique<KrdCompress>();
        } catch (const KrdCompressError& error) {
            return TableStepFailed(in_sDestinationFolder, error.what());
        }
        in_pCompress = pOwn.get();
    }
    const wstring archive =
        SourceFilePath(in_sDestinationFolder, id + (in_bSlim ? u"-Slim.qxb" : u".qxb"));
    return PackFolderToArchive(in_sFolderToPack, archive, *in_pCompress);
}

bool KrdBookCompiler::PackFolderToArchive(const wstring& in_sFolder, const wstring& in_sArchive,
                                          KrdCompress& io_Compress) {
    // The archive is packed under a name of its own and takes the older archive's place only
    // once it is complete, so a failed pack leaves the older one.
    const wstring partial = in_sArchive + u".part";
    m_lDocumentTotal = FolderTreeSize(in_sFolder);
    bool bPacked = io_Compress.PackFile(in_sFolder, partial);
    m_lDocumentTotal = 0;
    if (bPacked) {
        bPacked = MoveFileReplacing(partial, in_sArchive);
    }
    if (!bPacked && FileExists(partial, true)) {
        DeleteFileAt(partial);
    }
    return bPacked;
}
