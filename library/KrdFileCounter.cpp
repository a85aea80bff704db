#include "library/KrdFileCounter.h"

#include <vector>

#include "foundation/KruText.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruFolderTree.h"

namespace {

// The number of generations the folder keeps: the new one and the ten before it.
constexpr std::uint32_t kKeptGenerations = 11;

}  // namespace

KrdFileCounter::KrdFileCounter(const wstring& in_Folder, const wstring& in_Base)
    : m_Folder(in_Folder), m_Base(in_Base) {}

KrdFileCounter::~KrdFileCounter() = default;

wstring& KrdFileCounter::NextName(wstring& io_Name) {
    if (m_bEnabled != 0) {
        if (m_lCounter >= kKeptGenerations) {
            DeleteGeneration(m_lCounter + 1 - kKeptGenerations);
        }
        ++m_lCounter;
    }
    io_Name = MakeName(m_lCounter);
    return io_Name;
}

wstring KrdFileCounter::MakeName(std::uint32_t in_lGeneration) const {
    wstring number;
    FormatULong(number, in_lGeneration, false);
    return u"_" + m_Base + number + u"_";
}

bool KrdFileCounter::IsGenerationFile(wstring_view in_FileName, wstring_view in_CounterName) {
    if (in_CounterName.empty()) {
        return false;
    }
    const wstring name = ToUpperText(in_FileName);
    const wstring counter = ToUpperText(in_CounterName);
    for (std::size_t lAt = name.find(counter); lAt != wstring::npos;
         lAt = name.find(counter, lAt + 1)) {
        const std::size_t lEnd = lAt + counter.size();
        if (lEnd == name.size() || name[lEnd] == u'.') {
            return true;
        }
    }
    return false;
}

void KrdFileCounter::DeleteGeneration(std::uint32_t in_lGeneration) const {
    const wstring counterName = MakeName(in_lGeneration);
    // The search narrows the folder to the names that hold the generation's name at all; the
    // test then keeps every file where it stands anywhere but before the extension.
    wstring folder = m_Folder;
    while (!folder.empty() && folder.back() == u'\\') {
        folder.pop_back();
    }
    if (folder.empty()) {
        return;  // no folder: nothing of ours to find
    }
    std::vector<wstring> names;
    if (!ListFolderEntries(names, folder, counterName + u"*", true)) {
        return;
    }
    for (const wstring& name : names) {
        if (IsGenerationFile(name, counterName)) {
            // Folders and read-only files refuse, and stay.
            DeleteFileAt(folder + u"\\" + name);
        }
    }
}
