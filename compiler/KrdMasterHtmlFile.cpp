/*
 * Walks article files one line at a time, cutting them into articles at marker lines. Load fills
 * the name list, OpenNextFile steps through it, and OpenFile leaves the file's first line current
 * in m_pInput. The number check and the text reader both work on that current line, so the number
 * must be checked before ReadArticleText moves on. m_bAtEnd tells whether a line is current at
 * all.
 */
#include "compiler/KrdMasterHtmlFile.h"

#include "foundation/KruText.h"
#include "foundation/files/KrdInputFile.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruPathText.h"

const wstring kArticleMarkerText = u"<!Article=";

namespace {

const wstring kFileList = u"FileList.txt";
// Where the article number begins on a marker line: right after a marker that begins it.
constexpr std::size_t kNumberPosition = 10;

}  // namespace

KrdMasterHtmlFile::KrdMasterHtmlFile() : m_Marker(kArticleMarkerText) {}

// Defaulted here because unique_ptr needs the complete KrdInputFile to delete it, and the header
// only declares that class.
KrdMasterHtmlFile::~KrdMasterHtmlFile() = default;

void KrdMasterHtmlFile::SetFolder(const wstring& in_Folder) {
    m_Folder = in_Folder;
}

bool KrdMasterHtmlFile::Load(const wstring& in_Folder) {
    SetFolder(in_Folder);
    m_RefusedPath.clear();
    wstring path = m_Folder;
    AppendBackslash(path);
    KrdInputFile list;
    if (!list.Open(OpenEntryInsideFolder(m_Folder, kFileList))) {
        if (plat::fs::LeadsOutside(list.GetLastStatus())) {
            m_RefusedPath = path + kFileList;
        }
        return false;
    }
    while (list.ReadLine()) {
        wstring name;
        if (TrimSeparators(list.GetLine(), name)) {
            m_FileNames.push_back(std::move(name));
        }
    }
    return true;
}

bool KrdMasterHtmlFile::OpenNextFile() {
    m_RefusedPath.clear();
    // The first call wraps the 16-bit index from 0xFFFF to 0, the first name.
    ++m_wIndex;
    if (m_wIndex >= m_FileNames.size()) {
        m_bAtEnd = true;
        return false;
    }
    return OpenFile(m_FileNames[m_wIndex]);
}

bool KrdMasterHtmlFile::OpenFile(const wstring& in_Name) {
    // Set before anything can fail, so every early return, and a file without lines, leaves no
    // line current.
    m_bAtEnd = true;
    if (m_pInput == nullptr) {
        m_pInput = std::make_unique<KrdInputFile>();
    } else {
        m_pInput->Close();
    }
    wstring folder = m_Folder;
    AppendBackslash(folder);
    wstring path = folder + in_Name;
    // Checked before the lookups below, so a name that leaves the folder is not even searched for.
    if (!IsEntryInsideFolder(m_Folder, in_Name)) {
        m_RefusedPath = path;
        return false;
    }
    wstring found;
    if (!FileExists(path, true) && FindFileAnyExtension(path, found)) {
        // The name without extension stands for the file of that name with one, which must
        // stay inside the folder as well.
        wstring listedFolder;
        wstring listedName;
        SplitPath(path, listedName, &listedFolder);
        path = listedFolder + found;
    }
    // The folder prefix is cut off again because the open takes a name relative to the folder.
    if (!m_pInput->Open(OpenEntryInsideFolder(m_Folder, path.substr(folder.size())))) {
        if (plat::fs::LeadsOutside(m_pInput->GetLastStatus())) {
            m_RefusedPath = path;
        }
        return false;
    }
    if (m_pInput->ReadLine()) {
        m_bAtEnd = false;
    }
    return true;
}

bool KrdMasterHtmlFile::IsMarkerLine() const {
    return !m_bAtEnd && m_pInput != nullptr && m_pInput->GetLine().find(m_Marker) != wstring::npos;
}

std::uint32_t KrdMasterHtmlFile::GetArticleNumber() const {
    if (m_bAtEnd || m_pInput == nullptr) {
        return 0;
    }
    const wstring& line = m_pInput->GetLine();
    if (line.size() <= kNumberPosition) {
        return 0;
    }
    const std::size_t lClose = line.find(u'>');
    // "<!Article=12>" has its ">" at 12, giving length 2; in "ab>defghij42" it stands at 2, so the
    // rest, "42", is taken.
    const std::size_t lLength = lClose == wstring::npos || lClose < kNumberPosition
                                    ? wstring::npos
                                    : lClose - kNumberPosition;
    return static_cast<std::uint32_t>(ParseDecimal(line.substr(kNumberPosition, lLength)));
}

bool KrdMasterHtmlFile::IsArticleNumber(std::uint32_t in_lNumber) const {
    // Without the m_bAtEnd test, number 0 would match when no line is current.
    return !m_bAtEnd && GetArticleNumber() == in_lNumber;
}

void KrdMasterHtmlFile::ReadArticleText(wstring& io_Text) {
    io_Text.clear();
    if (m_bAtEnd || m_pInput == nullptr) {
        return;
    }
    // Reading first drops the current marker line from the text.
    while (m_pInput->ReadLine()) {
        if (IsMarkerLine()) {
            return;
        }
        io_Text += m_pInput->GetLine();
        io_Text += u"\r\n";
    }
    m_bAtEnd = true;
}
