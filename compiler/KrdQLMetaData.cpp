/*
 * Keeps a book source's metadata in four readers, one for each small text file, and passes most
 * getters and setters straight to the reader that holds the value. Open builds and reads them,
 * Close writes them back and then merges the first line and the closing lines into the tree file
 * through RewriteTree. That order matters, because RewriteTree takes the new lines from the files
 * on disk and not from the readers. m_Status holds the last failure of a run, since later steps
 * still run after an earlier one failed.
 */
#include "compiler/KrdQLMetaData.h"

#include "compiler/KrdAttributesTxt.h"
#include "compiler/KrdOutputFile.h"
#include "compiler/KrdSourceRecordFiles.h"
#include "foundation/KruText.h"
#include "foundation/files/KrdInputFile.h"
#include "foundation/files/KruFolderTree.h"
#include "foundation/files/KruPathText.h"

namespace {

const char16_t* const kAttributesFileName = u"attributes.txt";
const char16_t* const kLibraryFileName = u"lib.txt";
// GetFileName hands out this spelling; RewriteTree opens the file under the capitalised one below.
const char16_t* const kTreeViewFileName = u"tree.txt";
const char16_t* const kTreeFileName = u"Tree.txt";
const char16_t* const kTreeTemporaryName = u"TreeTmp.txt";

}  // namespace

KrdQLMetaData::KrdQLMetaData() = default;

// Close is not called here: values set since the last Close are not written by this class.
KrdQLMetaData::~KrdQLMetaData() {
    ResetReaders();
}

void KrdQLMetaData::Fail(const std::string& in_Message) {
    m_Status = plat::Status::Failure(plat::ErrorCode::Io, in_Message);
}

void KrdQLMetaData::ResetReaders() {
    m_pAttributes.reset();
    m_pLib.reset();
    m_pLineOne.reset();
    m_pEndLines.reset();
    SetOpen(false);
}

// A folder equal to the development root changes nothing and the readers stay. Any other folder
// drops them, together with values that were set but not yet written by Close.
void KrdQLMetaData::SetSourceFolder(const wstring& in_Folder) {
    if (in_Folder == GetDevelopmentRoot()) {
        return;
    }
    KrdMetaData::SetSourceFolder(in_Folder);
    ResetReaders();
}

// False has two meanings. Without a folder, or when already open, nothing is read and m_Status
// keeps its old value; when a file could not be read, the object is open all the same and m_Status
// tells the last cause.
bool KrdQLMetaData::Open() {
    if (GetSourceFolder().empty() || IsOpen()) {
        return false;
    }
    m_Status = plat::Status();
    if (m_pAttributes == nullptr) {
        m_pAttributes = std::make_unique<KrdAttributesTxt>();
    }
    if (m_pLib == nullptr) {
        m_pLib = std::make_unique<KrdLibTxt>();
    }
    if (m_pLineOne == nullptr) {
        m_pLineOne = std::make_unique<KrdLineOneTxt>();
    }
    if (m_pEndLines == nullptr) {
        m_pEndLines = std::make_unique<KrdEndLinesTxt>();
    }
    const wstring& folder = GetSourceFolder();
    m_pAttributes->SetFolder(folder);
    m_pLib->SetFolder(folder);
    m_pLineOne->SetFolder(folder);
    m_pEndLines->SetFolder(folder);
    m_RefusedFiles.clear();
    // Only three paths are checked here because the attributes reader keeps its own list of
    // refused files, which GetRefusedFiles puts in front of this one.
    for (const wstring& path : {m_pLib->GetPath(), m_pLineOne->GetPath(), m_pEndLines->GetPath()}) {
        if (!IsSourceFileInside(path)) {
            m_RefusedFiles.push_back(path);
        }
    }
    // Every file is read, also after one failed; a refused one reads as missing.
    bool bRead = true;
    if (!m_pAttributes->Read()) {
        bRead = false;
        Fail("cannot read " + NarrowText(m_pAttributes->GetPath()));
    }
    if (!m_pLib->Read()) {
        bRead = false;
        Fail("cannot read " + NarrowText(m_pLib->GetPath()));
    }
    if (!m_pLineOne->Read()) {
        bRead = false;
        Fail("cannot read " + NarrowText(m_pLineOne->GetPath()));
    }
    if (!m_pEndLines->Read()) {
        bRead = false;
        Fail("cannot read exactly two lines of " + NarrowText(m_pEndLines->GetPath()));
    }
    // Set also after a failed read, so that the values which could be read are available and a
    // second Open is turned away.
    SetOpen(true);
    return bRead;
}

// Each step runs even when an earlier one failed, so one unwritable file does not keep the others
// from being saved. The readers stay in place afterwards and the getters go on answering.
bool KrdQLMetaData::Close() {
    m_Status = plat::Status();
    bool bDone = true;
    if (m_pAttributes != nullptr && !m_pAttributes->Write()) {
        bDone = false;
        m_Status = m_pAttributes->GetStatus();
    }
    if (m_pLib != nullptr && !m_pLib->Write()) {
        bDone = false;
        Fail("cannot write " + NarrowText(m_pLib->GetPath()));
    }
    if (m_pLineOne != nullptr && !m_pLineOne->Write()) {
        bDone = false;
        Fail("cannot write " + NarrowText(m_pLineOne->GetPath()));
    }
    if (m_pEndLines != nullptr && !m_pEndLines->Write()) {
        bDone = false;
        Fail("cannot write " + NarrowText(m_pEndLines->GetPath()));
    }
    // Must follow the writes above: the lines to merge are read from the files just written, and
    // the readers must still report IsChanged after their Write for the merge to happen.
    if (!RewriteTree()) {
        bDone = false;
    }
    return bDone;
}

// Copies "Tree.txt" into "TreeTmp.txt", its first line replaced by "line1.txt" when that line
// changed and its last two lines by "EndLines.txt" when those changed, and puts the copy over
// "Tree.txt" once it is whole. A folder without "Tree.txt" has nothing to rewrite.
bool KrdQLMetaData::RewriteTree() {
    const wstring& folder = GetSourceFolder();
    const wstring treePath = SourceFilePath(folder, kTreeFileName);
    const wstring temporaryPath = SourceFilePath(folder, kTreeTemporaryName);
    KrdOutputFile output;
    if (!output.Open(temporaryPath)) {
        m_Status = output.GetStatus();
        return false;
    }
    // A tree file that leads outside the folder is not read, nor put back in its place.
    KrdInputFile tree;
    if (!tree.Open(OpenSourceFile(treePath))) {
        // Without this the destructor of output would commit an empty temporary file into the
        // source folder.
        output.Discard();
        if (plat::fs::LeadsOutside(tree.GetLastStatus())) {
            m_Status =
                plat::Status::Failure(plat::ErrorCode::AccessDenied,
                                      NarrowText(treePath) + " leads outside the book source");
            return false;
        }
        return true;
    }
    // Without a reader, or with an unchanged one, the tree's first line is not treated apart and
    // passes through the copy below like the others.
    if (m_pLineOne != nullptr && m_pLineOne->IsChanged()) {
        KrdInputFile lineOne;
        if (lineOne.Open(OpenSourceFile(m_pLineOne->GetPath())) && lineOne.ReadLine()) {
            output.WriteText(lineOne.GetLine(), true);
        }
        // Reads past the tree's old first line, so that the copy below begins with the second.
        tree.ReadLine();
    }
    // The last two lines read wait here until a further line shows they are not the last.
    wstring older = tree.ReadLine() ? tree.GetLine() : wstring();
    wstring newer = tree.ReadLine() ? tree.GetLine() : wstring();
    // With the lines A B C D E left to read, the wait starts with A and B. Reading C writes A,
    // reading D writes B, reading E writes C, and the loop ends with D in older and E in newer,
    // neither of them written yet.
    while (tree.ReadLine()) {
        output.WriteText(older, true);
        older = std::move(newer);
        newer = tree.GetLine();
    }
    // Closed before the copy is moved over this same file, since a file still open can block its
    // replacement on some systems.
    tree.Close();
    if (m_pEndLines != nullptr && m_pEndLines->IsChanged()) {
        KrdInputFile endLines;
        std::vector<wstring> lines;
        if (endLines.Open(m_pEndLines->GetPath())) {
            while (endLines.ReadLine()) {
                lines.push_back(endLines.GetLine());
            }
        }
        // The closing lines take the place of the tree's last two: fewer would drop an item,
        // more would grow the tree by a line on every compile.
        if (lines.size() != 2) {
            output.Discard();
            Fail(NarrowText(m_pEndLines->GetPath()) +
                 " does not hold exactly the tree's two closing lines; " + NarrowText(treePath) +
                 " is left as it was");
            return false;
        }
        for (const wstring& line : lines) {
            output.WriteText(line, true);
        }
    } else {
        output.WriteText(older, true);
        output.WriteText(newer, true);
    }
    // The temporary file exists under its name only after this commit, so the move must come
    // later. Up to the move "Tree.txt" has only been read, and every earlier return leaves it as
    // it was.
    if (!output.Close()) {
        m_Status = output.GetStatus();
        return false;
    }
    if (!MoveFileReplacing(temporaryPath, treePath)) {
        Fail("cannot put " + NarrowText(temporaryPath) + " over " + NarrowText(treePath));
        return false;
    }
    return true;
}

// Changes the title in a folder's files without a full Open. The line-one and library readers held
// before are replaced and end up empty, so values set in them but not written are lost, and the
// getters that use them answer with empty texts until the readers are built again.
bool KrdQLMetaData::RenameBook(const wstring& in_Folder, const wstring& in_Title) {
    m_Status = plat::Status();
    SetSourceFolderOnly(in_Folder);
    bool bDone = true;
    m_pLineOne = std::make_unique<KrdLineOneTxt>();
    m_pLineOne->SetFolder(in_Folder);
    // Read comes before SetTitle so that the other values of the file, such as the cover type, are
    // loaded when Write runs. Its result is not checked, so a failed read does not stop the
    // renaming.
    m_pLineOne->Read();
    m_pLineOne->SetTitle(in_Title);
    if (!m_pLineOne->Write()) {
        bDone = false;
        Fail("cannot write " + NarrowText(m_pLineOne->GetPath()));
    }
    // m_pLineOne must still be set here, as RewriteTree asks it whether the first line changed; it
    // is released only afterwards. An end-lines reader left from an earlier Open takes part as
    // well.
    if (!RewriteTree()) {
        bDone = false;
    }
    m_pLineOne.reset();
    m_pLib = std::make_unique<KrdLibTxt>();
    m_pLib->SetFolder(in_Folder);
    m_pLib->Read();
    m_pLib->SetTitle(in_Title);
    if (!m_pLib->Write()) {
        bDone = false;
        Fail("cannot write " + NarrowText(m_pLib->GetPath()));
    }
    m_pLib.reset();
    return bDone;
}

// Uses a reader of its own, so the folder, readers and status of this object stay untouched. A
// failed read is not reported to the caller.
wstring KrdQLMetaData::ReadTemplateNameOf(const wstring& in_Folder) {
    KrdLibTxt lib;
    lib.SetFolder(in_Folder);
    lib.Read();
    return lib.GetTemplateName();
}

wstring KrdQLMetaData::ReadTitleOf(const wstring& in_Folder) {
    KrdLibTxt lib;
    lib.SetFolder(in_Folder);
    lib.Read();
    return lib.GetTitle();
}

// Each value is answered by the reader that keeps it; before Open (no reader) a getter answers
// empty and a setter keeps nothing.
#define KRD_QL_ATTRIBUTE(Name)                                                    \
    wstring KrdQLMetaData::Get##Name() {                                          \
        return m_pAttributes != nullptr ? m_pAttributes->Get##Name() : wstring(); \
    }                                                                             \
    void KrdQLMetaData::Set##Name(const wstring& in_Value) {                      \
        if (m_pAttributes != nullptr) {                                           \
            m_pAttributes->Set##Name(in_Value);                                   \
        }                                                                         \
    }
// Each entry makes one getter and one setter, and needs methods of the same names in the
// attributes reader and declarations in this class. A value set this way is written when Close
// runs.
KRD_QL_ATTRIBUTE(Author)
KRD_QL_ATTRIBUTE(Copyright)
KRD_QL_ATTRIBUTE(Publisher)
KRD_QL_ATTRIBUTE(DeweyDecimal)
KRD_QL_ATTRIBUTE(LocNumber)
KRD_QL_ATTRIBUTE(BookVersion)
KRD_QL_ATTRIBUTE(TextDate)
KRD_QL_ATTRIBUTE(CompileDate)
KRD_QL_ATTRIBUTE(MergingLevel)
KRD_QL_ATTRIBUTE(OpenLevel)
KRD_QL_ATTRIBUTE(HowOftenToCheck)
KRD_QL_ATTRIBUTE(CopyrightHLinkTxt)
KRD_QL_ATTRIBUTE(CopyrightPageText)
KRD_QL_ATTRIBUTE(OverviewText)
KRD_QL_ATTRIBUTE(DefaultBookshelf)
KRD_QL_ATTRIBUTE(HyperQueryStatus)
KRD_QL_ATTRIBUTE(WebSiteAttached)
KRD_QL_ATTRIBUTE(WebSiteName)
KRD_QL_ATTRIBUTE(WebSiteUrl)
KRD_QL_ATTRIBUTE(SearchLanguage)
KRD_QL_ATTRIBUTE(UserName)
KRD_QL_ATTRIBUTE(RealIsbn)
KRD_QL_ATTRIBUTE(UpdateNextExpected)
#undef KRD_QL_ATTRIBUTE

#define KRD_QL_LIBRARY_FIELD(Name)                                  \
    wstring KrdQLMetaData::Get##Name() {                            \
        return m_pLib != nullptr ? m_pLib->Get##Name() : wstring(); \
    }                                                               \
    void KrdQLMetaData::Set##Name(const wstring& in_Value) {        \
        if (m_pLib != nullptr) {                                    \
            m_pLib->Set##Name(in_Value);                            \
        }                                                           \
    }
KRD_QL_LIBRARY_FIELD(TemplateName)
KRD_QL_LIBRARY_FIELD(Isbn)
KRD_QL_LIBRARY_FIELD(Title)
#undef KRD_QL_LIBRARY_FIELD

wstring KrdQLMetaData::GetCoverType() {
    return m_pLineOne != nullptr ? m_pLineOne->GetCoverType() : wstring();
}

// The value goes to the line-one file at Close and from there into the first line of the tree,
// provided the reader reports a change.
void KrdQLMetaData::SetCoverType(const wstring& in_Value) {
    if (m_pLineOne != nullptr) {
        m_pLineOne->SetCoverType(in_Value);
    }
}

wstring KrdQLMetaData::GetEndLineName() {
    return m_pEndLines != nullptr ? m_pEndLines->GetEndLineName() : wstring();
}

// Kept by the end-lines reader; when that reports a change, Close replaces the tree's last two
// lines with those of its file.
void KrdQLMetaData::SetEndLineName(const wstring& in_Value) {
    if (m_pEndLines != nullptr) {
        m_pEndLines->SetEndLineName(in_Value);
    }
}

std::vector<wstring> KrdQLMetaData::GetRefusedFiles() const {
    std::vector<wstring> refused =
        m_pAttributes != nullptr ? m_pAttributes->GetRefusedFiles() : std::vector<wstring>();
    refused.insert(refused.end(), m_RefusedFiles.begin(), m_RefusedFiles.end());
    return refused;
}

wstring KrdQLMetaData::GetBodyAttributes() {
    return m_pAttributes != nullptr ? m_pAttributes->GetBodyAttributes() : wstring();
}

wstring KrdQLMetaData::GetBackground() {
    return m_pAttributes != nullptr ? m_pAttributes->GetBackground() : wstring();
}

wstring KrdQLMetaData::GetOverviewPage() {
    return m_pAttributes != nullptr ? m_pAttributes->GetOverviewPage() : wstring();
}

// Before Open this is false and both parameters keep what the caller put in them.
bool KrdQLMetaData::PopExtraAttribute(wstring& io_Name, wstring& io_Value) {
    return m_pAttributes != nullptr && m_pAttributes->PopExtraAttribute(io_Name, io_Value);
}

std::uint8_t KrdQLMetaData::GetBookType() {
    if (m_pLib == nullptr) {
        return 0;
    }
    // Only the low 8 bits are kept, so a stored 258 would be answered as 2. The 0 given without a
    // reader cannot be told from a stored 0.
    return static_cast<std::uint8_t>(TextToInt(m_pLib->GetBookType()) & 0xFF);
}

// The names are fixed, so the second parameter is left unnamed and has no effect; an unknown kind
// gives an empty name.
wstring KrdQLMetaData::GetFileName(std::uint16_t in_wKind, const wstring&) {
    switch (in_wKind) {
        case kAttributesFile:
            return kAttributesFileName;
        case kLibraryFile:
            return kLibraryFileName;
        case kTreeFile:
            return kTreeViewFileName;
        default:
            return wstring();
    }
}
