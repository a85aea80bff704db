// KrdBookUpdater: the record of a packet's held effects, which makes them complete on a later
// run when they failed after the packet's tables were committed.
//
// The record, a text file of the book folder, is written whole (by a rename) before the update
// number that commits the packet, and deleted once the effects ran. One line each:
//   packet N          the packet's number (first line)
//   entry             the packet brought a library entry ("libentry" + N)
//   fonts             the packet brought fonts ("Fonts" + N)
//   binder ID         an item whose binder entries go
//   delete NAME       a view-data file of the book folder that goes (relative to the folder)
//   removed|added|changed ID   an item whose document leaves, enters or changes in the
//                     full-text collection
// A record found together with a backup belongs to a packet that was put back: it goes. A name
// that leads out of the book folder is not followed.
#include <string>
#include <vector>

#include "compiler/KrdBookUpdater.h"
#include "datamodel/KrdIdList.h"
#include "datamodel/KrdLibraryKind.h"
#include "foundation/KruText.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruFolderTree.h"
#include "foundation/files/KruPathText.h"
#include "foundation/files/KruWholeFile.h"

namespace {

constexpr char16_t kHeldEffectsFileName[] = u"UpdateEffects.txt";

// The id lists of the record, by the word of their lines.
constexpr const char16_t* kRemovedWord = u"removed";
constexpr const char16_t* kAddedWord = u"added";
constexpr const char16_t* kChangedWord = u"changed";

void AppendIdLines(const char16_t* in_pWord, KrdIdList* in_pList, wstring& io_Text) {
    if (in_pList == nullptr) {
        return;
    }
    for (std::uint32_t lID = in_pList->First(); lID != 0; lID = in_pList->Next()) {
        io_Text += wstring(in_pWord) + u" " + WidenText(std::to_string(lID)) + u"\n";
    }
}

// The decimal number of a text; 0 when it holds anything but digits or is too large.
std::uint32_t ParseId(const wstring& in_Text) {
    std::uint64_t lValue = 0;
    for (const char16_t c : in_Text) {
        if (c < u'0' || c > u'9' || lValue > 0xFFFFFFFFu / 10) {
            return 0;
        }
        lValue = lValue * 10 + static_cast<std::uint64_t>(c - u'0');
    }
    return lValue > 0xFFFFFFFFu ? 0 : static_cast<std::uint32_t>(lValue);
}

}  // namespace

std::vector<wstring> KrdBookUpdater::TextLines(const wstring& in_Text) {
    std::vector<wstring> lines;
    std::size_t lStart = 0;
    while (lStart < in_Text.size()) {
        std::size_t lEnd = in_Text.find(u'\n', lStart);
        if (lEnd == wstring::npos) {
            lEnd = in_Text.size();
        }
        lines.push_back(in_Text.substr(lStart, lEnd - lStart));
        lStart = lEnd + 1;
    }
    return lines;
}

wstring KrdBookUpdater::HeldEffectsPath() {
    const wstring folder = BookFolderPath();
    return folder.empty() ? wstring() : folder + kHeldEffectsFileName;
}

bool KrdBookUpdater::WriteHeldEffects(const wstring& in_sNumber) {
    const wstring folder = BookFolderPath();
    if (folder.empty()) {
        return false;
    }
    wstring text = u"packet " + in_sNumber + u"\n";
    if (!m_sHeldLibraryEntry.empty()) {
        text += u"entry\n";
    }
    if (!m_sHeldFontsFolder.empty()) {
        text += u"fonts\n";
    }
    for (const std::uint32_t lID : m_HeldBinderRemovals) {
        text += u"binder " + WidenText(std::to_string(lID)) + u"\n";
    }
    for (const wstring& path : m_HeldFileDeletions) {
        bool bKept = false;
        for (const wstring& kept : m_KeptFiles) {
            bKept = bKept || kept == path;
        }
        if (!bKept && path.compare(0, folder.size(), folder) == 0) {
            text += u"delete " + path.substr(folder.size()) + u"\n";
        }
    }
    AppendIdLines(kRemovedWord, m_pRemovedIds.get(), text);
    AppendIdLines(kAddedWord, m_pAddedIds.get(), text);
    AppendIdLines(kChangedWord, m_pChangedIds.get(), text);
    return WriteTextToFile(HeldEffectsPath(), text);
}

void KrdBookUpdater::DropHeldEffects() {
    const wstring path = HeldEffectsPath();
    if (!path.empty() && FileExists(path, true)) {
        DeleteFileAt(path);
    }
}

bool KrdBookUpdater::ReadHeldEffects(wstring& io_sNumber) {
    const wstring folder = BookFolderPath();
    wstring text;
    if (folder.empty() || !ReadTextFile(HeldEffectsPath(), text)) {
        return false;
    }
    m_HeldFileDeletions.clear();
    m_HeldBinderRemovals.clear();
    m_KeptFiles.clear();
    m_pRemovedIds = MakeIdList();
    m_pAddedIds = MakeIdList();
    m_pChangedIds = MakeIdList();
    bool bEntry = false;
    bool bFonts = false;
    for (const wstring& line : TextLines(text)) {
        const std::size_t lBlank = line.find(u' ');
        const wstring word = line.substr(0, lBlank);
        const wstring value = lBlank == wstring::npos ? wstring() : line.substr(lBlank + 1);
        if (word == u"packet") {
            io_sNumber = value;
        } else if (word == u"entry") {
            bEntry = true;
        } else if (word == u"fonts") {
            bFonts = true;
        } else if (word == u"binder" && ParseId(value) != 0) {
            m_HeldBinderRemovals.push_back(ParseId(value));
        } else if (word == u"delete" && IsNameInsideFolder(value)) {
            m_HeldFileDeletions.push_back(folder + value);
        } else if (word == kRemovedWord && ParseId(value) != 0) {
            m_pRemovedIds->Add(ParseId(value));
        } else if (word == kAddedWord && ParseId(value) != 0) {
            m_pAddedIds->Add(ParseId(value));
        } else if (word == kChangedWord && ParseId(value) != 0) {
            m_pChangedIds->Add(ParseId(value));
        }
    }
    // The packet's number names its pieces: one made of digits only.
    if (io_sNumber.empty() || ParseId(io_sNumber) == 0) {
        ForgetHeldEffects();
        return false;
    }
    if (bEntry) {
        m_sHeldLibraryEntry = BookKindPath(KrdLibraryKind::kLibEntryTable) + io_sNumber;
    }
    if (bFonts) {
        m_sHeldFontsFolder = BookKindPath(KrdLibraryKind::kBookFontsFolder) + io_sNumber;
    }
    return true;
}

bool KrdBookUpdater::CompleteHeldEffects(bool& io_bCompleted) {
    io_bCompleted = false;
    const wstring path = HeldEffectsPath();
    if (path.empty() || !FileExists(path, true)) {
        return true;
    }
    wstring number;
    // A record that does not read, or that belongs to another packet than the last one
    // committed, has nothing left to do.
    if (!ReadHeldEffects(number) || ParseId(number) != GetUpdateVersion()) {
        ForgetHeldEffects();
        DropHeldEffects();
        return true;
    }
    if (!ApplyHeldEffects()) {
        return false;  // the record stays for the next run
    }
    CopyTemplates(&number);
    DropHeldEffects();
    RemoveUpdateFiles(number);
    io_bCompleted = true;
    return true;
}
