#include "compiler/KrdMasterHtmlFile.h"

#include "foundation/KruText.h"
#include "foundation/files/KrdInputFile.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruPathText.h"

namespace {

const wstring kFileList = u"FileList.txt";
const std::string kArticleMarker = "<!article=";

// The number of a marker line "<!Article=" number ">" (letter case and leading blanks
// ignored); none when the line is no marker.
std::optional<std::uint32_t> ArticleMarkerNumber(const std::string& in_Line) {
    const std::size_t lStart = in_Line.find_first_not_of(" \t");
    if (lStart == std::string::npos || in_Line.size() - lStart < kArticleMarker.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < kArticleMarker.size(); ++i) {
        const char c = in_Line[lStart + i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != kArticleMarker[i]) {
            return std::nullopt;
        }
    }
    const std::size_t lValue = lStart + kArticleMarker.size();
    const std::size_t lEnd = in_Line.find('>', lValue);
    wstring value;
    WidenText(value, std::string_view(in_Line).substr(
                         lValue, lEnd == std::string::npos ? std::string::npos : lEnd - lValue));
    wstring trimmed;
    TrimSeparators(value, trimmed);
    return static_cast<std::uint32_t>(ParseDecimal(trimmed));
}

}  // namespace

KrdMasterHtmlFile::KrdMasterHtmlFile() = default;

KrdMasterHtmlFile::~KrdMasterHtmlFile() = default;

bool KrdMasterHtmlFile::Load(const wstring& in_Folder) {
    m_File.reset();
    m_CurrentArticle.reset();
    m_FileNames.clear();
    m_lNextFile = 0;
    m_Folder = in_Folder;
    AppendBackslash(m_Folder);
    KrdInputFile list;
    if (!list.Open(m_Folder + kFileList)) {
        return false;
    }
    while (list.ReadLine()) {
        wstring name;
        TrimSeparators(list.GetLine(), name);
        if (!name.empty()) {
            m_FileNames.push_back(std::move(name));
        }
    }
    return true;
}

bool KrdMasterHtmlFile::OpenNextFile() {
    m_File.reset();
    m_CurrentArticle.reset();
    if (m_lNextFile >= m_FileNames.size()) {
        return false;
    }
    const wstring& name = m_FileNames[m_lNextFile++];
    std::string path;
    if (!IsNameInsideFolder(name) || !NarrowPath(m_Folder + name, path)) {
        return false;
    }
    plat::Result<plat::fs::TextFile> file =
        plat::fs::TextFile::Open(path, plat::fs::TextMode::Read);
    if (!file) {
        return false;
    }
    m_File.emplace(std::move(*file));
    ReadToNextMarker(nullptr);
    return true;
}

bool KrdMasterHtmlFile::IsArticleNumber(std::uint32_t in_lNumber) const {
    return m_CurrentArticle.has_value() && *m_CurrentArticle == in_lNumber;
}

void KrdMasterHtmlFile::ReadArticleText(wstring& io_Text) {
    io_Text.clear();
    if (m_File) {
        ReadToNextMarker(&io_Text);
    }
}

void KrdMasterHtmlFile::ReadToNextMarker(wstring* io_pText) {
    m_CurrentArticle.reset();
    std::string line;
    for (;;) {
        plat::Result<bool> read = m_File->ReadLine(line);
        if (!read || !*read) {
            // The end of the file (or a read error): no article follows in it.
            m_File.reset();
            return;
        }
        if (std::optional<std::uint32_t> number = ArticleMarkerNumber(line)) {
            m_CurrentArticle = number;
            return;
        }
        if (io_pText != nullptr) {
            wstring wide;
            WidenText(wide, line);
            *io_pText += wide;
            *io_pText += u"\r\n";
        }
    }
}
