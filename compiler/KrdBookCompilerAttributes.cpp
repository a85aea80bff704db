// The book compiler's attribute steps: the compile folder's "attributes" table with the
// compiler's own entries, and the re-attribution of a source folder's book archives from an
// attribute source file.
//
// An attribute source file comes from the book's author like the rest of the source, so a
// "file" line may name only a file inside the source folder, its links resolved
// (IsEntryInsideFolder). Archives are expanded through the compression library, which refuses
// entry names that would leave the folder they are expanded into.
#include <memory>
#include <string>
#include <vector>

#include "compiler/KrdBookCompiler.h"
#include "compiler/KrdCompilerSettings.h"
#include "compiler/KrdMetaData.h"
#include "compiler/KrdSourceRecordFiles.h"
#include "foundation/KruException.h"
#include "foundation/KruFileVersion.h"
#include "foundation/KruText.h"
#include "foundation/config/KruLocations.h"
#include "foundation/config/KruSettings.h"
#include "foundation/files/KrdInputFile.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruFolderSearch.h"
#include "foundation/files/KruFolderTree.h"
#include "foundation/files/KruPathText.h"
#include "preferences/KrdPreferences.h"
#include "storage/KrdThreadTableState.h"
#include "storage/compress/KrdCompress.h"
#include "storage/tables/KrdAttributesTable.h"

namespace {

// Numbered messages of these steps.
constexpr std::int32_t kNameMissingMessage = 29;
constexpr std::int32_t kRowsNotWrittenMessage = 30;
constexpr std::int32_t kValueMissingMessage = 45;
constexpr std::int32_t kAttributesStartMessage = 143;
constexpr std::int32_t kAttributesEndMessage = 144;
constexpr std::int32_t kNoWorkFolderMessage = 213;
constexpr std::int32_t kNoArchiveMessage = 214;
constexpr std::int32_t kExpandingArchiveMessage = 215;
constexpr std::int32_t kPackingArchiveMessage = 216;

const char16_t kAttributesTableName[] = u"attributes";
const char16_t kCompilerVersionName[] = u"BookCompiler Version";
const char16_t kUnknownVersion[] = u"Unknown";
// The version text: the token "**" + letter + "**" stands for part n of the file version
// "a.b.c.d", the letters from "A" up; the third part has no token.
const char16_t kVersionTemplate[] = u"Version **A**.**B** (Build **D**)";
const char16_t kWorkFolderName[] = u"Temp";
// The folders made for one archive each inside the work folder: this prefix and a number.
const char16_t kArchiveFolderPrefix[] = u"Repack";

// The version text of a file version "a.b.c.d".
wstring VersionText(const wstring& in_sFileVersion) {
    wstring text = kVersionTemplate;
    std::size_t lStart = 0;
    for (char16_t cLetter = u'A';; ++cLetter) {
        const std::size_t lDot = in_sFileVersion.find(u'.', lStart);
        const wstring part = in_sFileVersion.substr(lStart, lDot - lStart);
        ReplaceAll(text, wstring(u"**") + cLetter + u"**", part, false);
        if (lDot == wstring::npos) {
            break;
        }
        lStart = lDot + 1;
    }
    return text;
}

// Adds the book archives of the folder, then those of its subfolders, depth first. Links to
// folders are not followed, so a link back up the tree cannot make the walk endless.
void FindArchives(const wstring& in_sFolder, std::vector<wstring>& io_Archives) {
    static const wstring kExtension = u"qxb";
    std::vector<wstring> found;
    if (FindFilesByExtension(in_sFolder, found, &kExtension)) {
        io_Archives.insert(io_Archives.end(), found.begin(), found.end());
    }
    std::string pattern;
    std::vector<plat::fs::DirEntry> entries;
    if (!NarrowPath(SourceFilePath(in_sFolder, u"*"), pattern) ||
        !SearchFolderEntries(pattern, entries)) {
        return;
    }
    for (const plat::fs::DirEntry& entry : entries) {
        if (entry.m_Info.IsFolder() && !entry.m_Info.IsLink()) {
            FindArchives(SourceFilePath(in_sFolder, WidenText(entry.m_Name)), io_Archives);
        }
    }
}

// Makes a folder inside the work folder that did not exist before; empty when none can be
// made.
wstring MakeArchiveFolder(const wstring& in_sWorkFolder) {
    for (std::uint32_t lNumber = 1; lNumber <= 9999; ++lNumber) {
        wstring number;
        FormatULong(number, lNumber, false);
        const wstring folder = SourceFilePath(in_sWorkFolder, kArchiveFolderPrefix + number);
        if (CreateFolder(folder)) {
            return folder;
        }
        if (!FileExists(folder, true)) {
            break;  // not taken, yet it cannot be made
        }
    }
    return wstring();
}

// Opens the NAME/VALUE table at the path; false when it is missing or cannot be opened, with
// io_Cause the table layer's cause (the host file and why) when it gave one.
bool OpenAttributes(KrdPreferences& io_Attributes, const wstring& in_sPath, std::string& io_Cause) {
    try {
        return io_Attributes.Open(in_sPath);
    } catch (const KruException& error) {
        io_Cause = KrdCompiler::CauseOf(error);
        return false;
    }
}

// The causes of message 142 where no layer below gives one: a table that answered that it did
// not open, and a file that a line names but that is not there.
const char kNoTableCause[] = "the table does not open";
const char kNoFileCause[] = "no such file";

// Asks message 142 (text 1 the path, text 2 the cause) and answers false, the step's answer.
bool ReportFileMissing(KrdCompiler& io_Compiler, const wstring& in_Path,
                       const std::string& in_Cause) {
    const wstring cause = WidenText(in_Cause);
    io_Compiler.AskMessage(KrdBookCompiler::kFileMissingMessage, &in_Path, &cause);
    return false;
}

}  // namespace

bool KrdBookCompiler::BuildAttributesTable() {
    AskMessage(kAttributesStartMessage);
    DeleteTableFiles(m_Folder2, kAttributesTableName, false);
    wstring path = CompilePath(kAttributesTableName);
    if (m_pMetaData == nullptr) {
        CreateMetaData();
    }
    if (m_pMetaData != nullptr) {
        OpenMetaData();
    }
    {
        KrdAttributesTable table;
        table.Attach(path, kTableType, this);
        table.SetSource(m_pMetaData.get());
        if (!table.CreateTable()) {
            TableNotMade(table);
            return true;
        }
        if (!table.FillFromSource()) {
            AskTableMessage(kRowsNotWrittenMessage, table);
        }
    }
    // The table is closed before the entries are appended through a store of their own.
    WriteCompilerEntries();
    AskMessage(kAttributesEndMessage);
    return true;
}

void KrdBookCompiler::WriteCompilerEntries() {
    KrdPreferences attributes;
    const wstring path = CompilePath(kAttributesTableName);
    std::string cause;
    if (!OpenAttributes(attributes, path, cause)) {
        if (!cause.empty()) {
            TableStepFailed(path, cause);
        }
        return;
    }
    const std::string namesSection = GetProductVersionSettingName();
    const std::string valuesSection = GetProductVersionValuesSettingName();
    for (std::uint16_t wKey = 1; wKey != 0; ++wKey) {
        const std::string key = std::to_string(wKey);
        std::string name;
        if (!ReadSetting(namesSection, key, name, kCompilerEtcSettingsFile, kDriveKindAny)) {
            break;
        }
        std::string value;
        ReadSetting(valuesSection, key, value, kCompilerEtcSettingsFile, kDriveKindAny);
        attributes.AppendEntry(WidenText(name), WidenText(value));
    }
    wstring version = kUnknownVersion;
    wstring enginePath;
    wstring fileVersion;
    if (GetEnginePath(enginePath) && FileVersionTextW(enginePath, fileVersion, 0)) {
        version = VersionText(fileVersion);
    }
    attributes.AppendEntry(kCompilerVersionName, version);
}

bool KrdBookCompiler::PackBook(const wstring& in_sAttributeFile) {
    // The compile folder's "Temp" may hold files of others (the library CreateBook makes
    // lives there), so it is neither emptied nor removed: each archive gets a folder of its own
    // inside it.
    const wstring workFolder = CompilePath(kWorkFolderName);
    const bool bWorkFolderMade = !m_Folder2.empty() && CreateFolder(workFolder);
    if (m_Folder2.empty() || !FolderExists(workFolder, true)) {
        AskMessage(kNoWorkFolderMessage);
        return false;
    }
    std::vector<wstring> archives;
    if (!m_Folder1.empty()) {
        FindArchives(m_Folder1, archives);
    }
    if (archives.empty()) {
        AskMessage(kNoArchiveMessage);
        if (bWorkFolderMade) {
            RemoveEmptyFolder(workFolder);
        }
        return false;
    }
    std::unique_ptr<KrdCompress> pCompress;
    try {
        pCompress = std::make_unique<KrdCompress>();
    } catch (const KrdCompressError& error) {
        // Each archive is then reported as not packed; the cause is said once, here.
        TableStepFailed(workFolder, error.what());
        pCompress.reset();
    }
    bool bAllPacked = true;
    for (const wstring& archive : archives) {
        AskMessage(kExpandingArchiveMessage, &archive);
        bool bPacked = false;
        wstring folder = pCompress ? MakeArchiveFolder(workFolder) : wstring();
        if (!folder.empty()) {
            std::uint32_t lSize = 0;
            pCompress->GetArchiveSize(archive, lSize);
            CallStepCallback(static_cast<std::int32_t>(lSize));
            const wstring table = SourceFilePath(folder, kAttributesTableName);
            // An archive whose attributes could not be applied is not packed again: it would
            // only take the place of an older archive without the new attributes.
            if (pCompress->ExpandArchive(archive, folder) &&
                ApplyAttributeFile(in_sAttributeFile, table)) {
                CallStepCallback(static_cast<std::int32_t>(FolderTreeSize(folder)));
                AskMessage(kPackingArchiveMessage, &archive);
                // A table manager may still keep the table's files open.
                NotifyFileReplaced(table);
                wstring name;
                SplitPath(archive, name);
                bPacked = PackFolderToArchive(folder, CompilePath(name), *pCompress);
            }
            RemoveFolderTree(folder);
        }
        if (!bPacked) {
            AskMessage(kArchiveNotRepackedMessage, &archive);
            bAllPacked = false;
        }
    }
    if (bWorkFolderMade) {
        RemoveEmptyFolder(workFolder);
    }
    return bAllPacked;
}

bool KrdBookCompiler::ApplyAttributeFile(const wstring& in_sAttributeFile,
                                         const wstring& in_sTablePath) {
    AskMessage(kAttributesStartMessage);
    // The attribute file is a source's file: a link from its folder to a file outside is not
    // read.
    KrdInputFile source;
    const bool bOpened = source.Open(OpenSourceFile(in_sAttributeFile));
    if (!bOpened && plat::fs::LeadsOutside(source.GetLastStatus())) {
        AskMessage(kOutsideSourceMessage, &in_sAttributeFile);
        return false;
    }
    KrdPreferences attributes;
    std::string cause;
    if (!OpenAttributes(attributes, in_sTablePath, cause)) {
        return ReportFileMissing(*this, in_sTablePath, cause.empty() ? kNoTableCause : cause);
    }
    if (!bOpened) {
        return ReportFileMissing(*this, in_sAttributeFile, CauseOf(source.GetLastStatus()));
    }
    while (source.ReadLine()) {
        wstring name;
        wstring kind;
        wstring value;
        source.NextToken(name);
        source.NextToken(kind);
        source.NextToken(value);
        if (ToLowerText(kind) == u"file") {
            wstring path = SourceFilePath(m_Folder1, value);
            wstring text;
            plat::Result<plat::fs::File> file = OpenEntryInsideFolder(m_Folder1, value);
            if (!file && plat::fs::LeadsOutside(file.GetStatus())) {
                AskMessage(kOutsideSourceMessage, &path);
            } else if (!file) {
                ReportFileMissing(*this, path, kNoFileCause);
            } else if (!ReadTextFile(*file, text)) {
                text.clear();
            }
            attributes.SetString(name, text);
            continue;
        }
        attributes.SetString(name, value);
        if (name.empty()) {
            AskMessage(kNameMissingMessage, &name, &value);
        }
        if (value.empty()) {
            AskMessage(kValueMissingMessage, &name);
        }
    }
    source.Close();
    AskMessage(kAttributesEndMessage);
    return true;
}
