#include "search/IndexFieldReader.h"

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/KruNormalise.h"
#include "foundation/KruText.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruWholeFile.h"
#include "html/KrdFreezeClean.h"
#include "pages/KrdQLMediaDO.h"
#include "pages/KrdUrlMediaDO.h"
#include "platform/fs/CodePage.h"
#include "search/IndexDocumentHtml.h"

namespace {

// The options with which the saved pages' text is normalised: markup out.
constexpr std::uint16_t kPageTextOptions = 0x4;

// Appends the text of the saved pages of the folder whose names end with the suffix (the last
// listed first), each read in the character set it declares (a freeze writes UTF-8 and says
// so) and brought into the system's code page 1252; a character the code page lacks becomes
// '?'. A page that cannot be read or decoded adds nothing.
void ReadSavedPages(const wstring& in_Suffix, const wstring& in_Folder, wstring& io_Text) {
    std::vector<wstring> names;
    ListFolderEntries(names, in_Folder, in_Suffix, true);
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        wstring bytes;  // each byte one unit
        std::string utf8;
        if (ReadTextFile(in_Folder + *name, bytes) &&
            DecodeFrozenPage(NarrowText(bytes), "", utf8)) {
            AppendWidenedText(io_Text, plat::fs::Utf8ToCp1252Lossy(utf8, '?'));
        }
    }
}

// The index document of a briefcase item: the head fields, then the text of the pages saved in
// the item's own folder (located from its id, never from its URL). A freeze names its page
// "Index.html", so both ".htm" and ".html" files are read. No saved page, no text.
void ComposeBriefcaseText(KrdUrlMediaDO& io_Item, wstring& io_Value) {
    wstring folder;
    if (!io_Item.GetLocalCopyFolder(folder)) {
        return;
    }
    wstring text;
    ReadSavedPages(u".htm", folder, text);
    ReadSavedPages(u".html", folder, text);
    if (text.empty()) {
        return;  // nothing saved: no document text, not even the head
    }
    NormaliseText(text, kPageTextOptions);
    WriteIndexHeadFields(io_Item, io_Value);
    io_Value += text;
}

}  // namespace

IndexFieldKind IndexFieldKindOf(std::string_view in_Name) {
    if (in_Name == "TITLE") {
        return IndexFieldKind::kTitle;
    }
    if (in_Name == "MEDIA") {
        return IndexFieldKind::kMedia;
    }
    return in_Name == "TEXT" ? IndexFieldKind::kText : IndexFieldKind::kOther;
}

IndexFieldReader::IndexFieldReader(KrdQLMediaDO* in_pBookItem, KrdUrlMediaDO* in_pBriefcaseItem)
    : m_pBookItem(in_pBookItem), m_pBriefcaseItem(in_pBriefcaseItem) {}

void IndexFieldReader::Prepare(IndexFieldKind in_Kind) {
    if (m_bPrepared) {
        return;
    }
    m_bPrepared = true;
    m_Kind = in_Kind;
    KrdMediaDO* pItem = m_pBookItem != nullptr ? static_cast<KrdMediaDO*>(m_pBookItem)
                                               : static_cast<KrdMediaDO*>(m_pBriefcaseItem);
    wstring value;
    switch (in_Kind) {
        case IndexFieldKind::kTitle:
            if (m_pBookItem != nullptr) {
                m_pBookItem->GetSearchTitle(value);
            } else if (pItem != nullptr) {
                pItem->GetSortKey(value);
            }
            break;
        case IndexFieldKind::kMedia:
            if (pItem != nullptr) {
                value =
                    WidenText(std::to_string(static_cast<unsigned>(pItem->GetMediaType()) & 0xFFu));
            }
            break;
        case IndexFieldKind::kText:
            if (m_pBookItem != nullptr) {
                m_pBookItem->OpenIndexText();
                m_pBookItem->ReadIndexText(value);
                m_pBookItem->CloseIndexText();
                ComposeIndexHtml(*m_pBookItem, value);
            } else if (m_pBriefcaseItem != nullptr) {
                ComposeBriefcaseText(*m_pBriefcaseItem, value);
            }
            break;
        case IndexFieldKind::kOther:
        case IndexFieldKind::kNone:
            break;
    }
    m_Value = NarrowText(value);
}

std::size_t IndexFieldReader::Read(char* io_pBuffer, std::size_t in_lMaximum,
                                   std::size_t in_lPosition) const {
    if (in_lPosition >= m_Value.size()) {
        return 0;
    }
    const std::size_t lCount = std::min(in_lMaximum, m_Value.size() - in_lPosition);
    std::copy_n(m_Value.data() + in_lPosition, lCount, io_pBuffer);
    return lCount;
}

std::size_t IndexFieldReader::ReadChunk(char* io_pBuffer, std::size_t in_lMaximum) {
    const std::size_t lCount = Read(io_pBuffer, in_lMaximum, m_lConsumed);
    m_lConsumed += lCount;
    return lCount;
}
