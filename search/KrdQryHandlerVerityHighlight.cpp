// The marking of search hits inside a page of the full-text handler.
//
// The kit numbers the words of an item's index document with the shared tokenizer
// (platform/fulltext/Tokenizer.h): the body is the item's name, a blank and the item's text
// once its leading marker comments have gone into zones (IndexDocumentHtml.h). The page is
// tokenized the same way here, so a hit's position names the same word in the page; a word is
// marked when it is also the hit's word, compared as the index compares words (lower case).
#include <algorithm>
#include <string>
#include <vector>

#include "foundation/KruText.h"
#include "html/KruHTMLTextScan.h"
#include "library/KrdBook.h"
#include "platform/fs/CodePage.h"
#include "platform/fulltext/Tokenizer.h"
#include "search/IndexDocumentHtml.h"
#include "search/KrdQryControlVerity.h"
#include "search/KrdQryHandlerVerity.h"
#include "search/KrdQryHandlerVeritySearch.h"
#include "storage/KrdTable.h"

namespace {

// The range of a word of the page, in units of the page.
struct WordRange {
    std::size_t m_lStart;
    std::size_t m_lLength;
};

// Puts the markup around each range of the page, the last first so that the earlier ranges
// keep their places.
void MarkRanges(wstring& io_Html, std::vector<WordRange> in_Ranges) {
    std::sort(in_Ranges.begin(), in_Ranges.end(), [](const WordRange& in_A, const WordRange& in_B) {
        return in_A.m_lStart > in_B.m_lStart;
    });
    for (const WordRange& range : in_Ranges) {
        const wstring marked =
            WrapTextRuns(wstring_view(io_Html).substr(range.m_lStart, range.m_lLength),
                         KrdQryHandlerVerity::kHitStart, KrdQryHandlerVerity::kHitEnd, nullptr);
        io_Html.replace(range.m_lStart, range.m_lLength, marked);
    }
}

}  // namespace

bool KrdQryHandlerVerity::HighlightDocument(std::uint32_t in_lItemId, wstring& io_Html,
                                            std::int32_t, bool in_bCountTitle) {
    const bool bTitleField = m_FieldName == kTitleZone || m_FieldName == u"TITLE";
    if ((m_FieldName != u"TEXT" && !bTitleField) || !m_pSearch || m_pCollection == nullptr ||
        m_pOwner == nullptr) {
        return false;
    }
    plat::Result<std::uint32_t> document =
        m_pCollection->FindDocument(KrdQryControlVerity::MakeDocumentKey(m_pOwner, in_lItemId));
    if (!document) {
        return false;
    }
    // Leading marker comments are zones of the index document, not words of its body; the
    // page keeps them until it is marked.
    wstring html = io_Html;
    wstring head;
    ExtractMarkerFields(html, head);
    const std::string page = NarrowText(html);

    if (m_bTitlePrefix) {
        // A title start marks no words of its own: the page's first word stands for it.
        if (!m_pSearch->m_pSearch->HitOffsets(*document)) {
            return false;
        }
        plat::fulltext::Tokenizer tokenizer(page);
        plat::fulltext::Word word;
        if (tokenizer.Next(word)) {
            MarkRanges(html, {{word.m_lOffset, word.m_lLength}});
        }
        io_Html = std::move(html);
        return true;
    }

    plat::Result<std::vector<plat::fulltext::HitInText>> hits =
        m_pSearch->m_pSearch->HitList(*document);
    if (!hits) {
        return false;
    }
    // The body of the index document begins with the item's name; a page shown without it
    // counts the name's words first.
    std::string text;
    if (in_bCountTitle) {
        if (!m_pTreeTable) {
            m_pTreeTable = m_pOwner->OpenTreeTable(0);
        }
        wstring name;
        if (m_pTreeTable && m_pTreeTable->SeekUInt32(in_lItemId, "ID", true) == 0) {
            m_pTreeTable->GetString("NAME", name);
        }
        text = NarrowText(name) + " ";
    }
    const std::size_t lPageStart = text.size();
    text += page;

    // The hits of the body; a title search finds the name's words in the name zone, which
    // numbers them as the body's start does.
    std::vector<const plat::fulltext::HitInText*> wanted;
    for (const plat::fulltext::HitInText& hit : *hits) {
        if (hit.m_Zone.empty() || (bTitleField && hit.m_Zone == "ST")) {
            wanted.push_back(&hit);
        }
    }
    std::vector<WordRange> ranges;
    plat::fulltext::Tokenizer tokenizer(text);
    plat::fulltext::Word word;
    while (!wanted.empty() && tokenizer.Next(word)) {
        if (word.m_lOffset < lPageStart) {
            continue;
        }
        const std::string spelled = plat::fs::FoldCase(tokenizer.WordText(word));
        const bool bHit =
            std::any_of(wanted.begin(), wanted.end(), [&](const plat::fulltext::HitInText* pHit) {
                return pHit->m_lPosition == word.m_lPosition && pHit->m_Word == spelled;
            });
        if (bHit) {
            ranges.push_back({word.m_lOffset - lPageStart, word.m_lLength});
        }
    }
    MarkRanges(html, std::move(ranges));
    io_Html = std::move(html);
    return true;
}
