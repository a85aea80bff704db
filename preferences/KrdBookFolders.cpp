// The user's custom book folders and the run-time books location of KrdUserPreferences.
#include <algorithm>
#include <string>

#include "foundation/KruText.h"
#include "foundation/files/KruPathText.h"
#include "preferences/KrdUserPreferences.h"

namespace {

// The form in which a folder is listed and compared: one trailing "\".
wstring FolderForm(const wstring& in_Path) {
    wstring folder = in_Path;
    AppendBackslash(folder);
    return folder;
}

// The NAME of entry i of a numbered list.
wstring NumberedEntryKey(const wstring& in_Base, std::size_t in_lIndex) {
    return in_Base + WidenText(std::to_string(in_lIndex));
}

}  // namespace

void KrdUserPreferences::LoadCustomFolders() {
    std::int16_t sTotal = 0;
    m_pStore->GetShort(TotalCustomFoldersKey, sTotal);
    m_wTotalCustomFolders = static_cast<std::uint16_t>(sTotal);
    m_CustomFolders.clear();
    m_CustomFolderFlags.clear();
    if (m_wTotalCustomFolders > 0) {
        m_pStore->GetStringList(BookCustomFolderKey, m_CustomFolders, m_wTotalCustomFolders - 1u);
        m_pStore->GetBoolList(BkCustomFolderFlKey, m_CustomFolderFlags, m_wTotalCustomFolders - 1u,
                              false);
    }
    // Every folder has its flag, so that the two lists keep one index; more entries than an
    // index can name are not used.
    if (m_CustomFolders.size() > kMaxCustomFolders) {
        m_CustomFolders.resize(kMaxCustomFolders);
    }
    m_CustomFolderFlags.resize(m_CustomFolders.size(), false);
}

std::int16_t KrdUserPreferences::FindCustomFolder(const wstring& in_Path) const {
    if (in_Path.empty()) {
        return -1;
    }
    const auto at = std::find(m_CustomFolders.begin(), m_CustomFolders.end(), FolderForm(in_Path));
    return at == m_CustomFolders.end() ? std::int16_t{-1}
                                       : static_cast<std::int16_t>(at - m_CustomFolders.begin());
}

bool KrdUserPreferences::AddCustomFolder(const wstring& in_Path, bool in_bFlag) {
    const std::int16_t sListed = FindCustomFolder(in_Path);
    if (sListed >= 0) {
        const auto lIndex = static_cast<std::size_t>(sListed);
        if (in_bFlag && !m_CustomFolderFlags[lIndex]) {
            m_CustomFolderFlags[lIndex] = true;
            WriteFlag(NumberedEntryKey(BkCustomFolderFlKey, lIndex), true);
        }
        return true;
    }
    if (in_Path.empty()) {
        return false;
    }
    const std::size_t lHeld = std::min<std::size_t>(m_wTotalCustomFolders, m_CustomFolders.size());
    const auto free = std::find_if(m_CustomFolders.begin(), m_CustomFolders.begin() + lHeld,
                                   [](const wstring& in_Entry) { return in_Entry.empty(); });
    std::size_t lIndex = static_cast<std::size_t>(free - m_CustomFolders.begin());
    if (lIndex < lHeld) {
        m_CustomFolders[lIndex] = FolderForm(in_Path);
        m_CustomFolderFlags[lIndex] = in_bFlag;
    } else {
        if (m_CustomFolders.size() >= kMaxCustomFolders) {
            return false;
        }
        // A new entry goes after every entry held, so that the count written names them all
        // when the store held entries beyond its count.
        lIndex = m_CustomFolders.size();
        m_CustomFolders.push_back(FolderForm(in_Path));
        m_CustomFolderFlags.push_back(in_bFlag);
        m_wTotalCustomFolders = static_cast<std::uint16_t>(m_CustomFolders.size());
        WriteShort(TotalCustomFoldersKey, static_cast<std::int16_t>(m_wTotalCustomFolders));
    }
    const bool bWritten =
        WriteText(NumberedEntryKey(BookCustomFolderKey, lIndex), m_CustomFolders[lIndex]);
    WriteFlag(NumberedEntryKey(BkCustomFolderFlKey, lIndex), in_bFlag);
    return bWritten;
}

bool KrdUserPreferences::RemoveCustomFolder(const wstring& in_Path) {
    const std::int16_t sListed = FindCustomFolder(in_Path);
    if (sListed < 0) {
        return false;
    }
    const auto lIndex = static_cast<std::size_t>(sListed);
    m_CustomFolders[lIndex].clear();
    return WriteText(NumberedEntryKey(BookCustomFolderKey, lIndex), m_CustomFolders[lIndex]);
}

bool KrdUserPreferences::GetFlaggedCustomFolders(std::vector<wstring>& io_Folders) const {
    io_Folders.clear();
    for (std::size_t i = 0; i < m_CustomFolders.size(); ++i) {
        if (m_CustomFolderFlags[i] && !m_CustomFolders[i].empty()) {
            io_Folders.push_back(m_CustomFolders[i]);
        }
    }
    return true;
}

void KrdUserPreferences::SetBooksFolder(const wstring& in_Path) {
    m_BooksFolder = FolderForm(in_Path);
}
