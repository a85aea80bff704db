// The marking of search hits inside a page of the full-text handler.
//
// The kit numbers the words of an item's index document with the shared tokenizer
// (platform/fulltext/Tokenizer.h): the body is the item's name, a blank and the item's text
// once its leading marker comments have gone into zones (IndexDocumentHtml.h). The index
// document is read again here and its words are aligned with the words of the page (which may
// be a generated page: a frame, a heading, child lists and notes around the text), so a hit's
// position names the page word the index counted there; that word is marked when it is also
// the hit's word, compared as the index compares words (lower case). Where the index document
// cannot be read, the page is counted as the index document's body itself.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/KruText.h"
#include "html/KruHTMLTextScan.h"
#include "library/KrdBook.h"
#include "platform/fs/CodePage.h"
#include "platform/fulltext/IndexDocument.h"
#include "platform/fulltext/Tokenizer.h"
#include "search/IndexDocumentHtml.h"
#include "search/IndexDocumentReader.h"
#include "search/KrdQryControlVerity.h"
#include "search/KrdQryHandlerVerity.h"
#include "search/KrdQryHandlerVeritySearch.h"
#include "search/WordAlignment.h"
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

// A word of a text as the tokenizer finds it: where it stands and what it says (lower case).
struct TextWord {
    std::size_t m_lOffset;
    std::size_t m_lLength;
    std::uint32_t m_lPosition;
    std::string m_Spelled;
};

std::vector<TextWord> TokenizeWords(std::string_view in_Text) {
    std::vector<TextWord> words;
    plat::fulltext::Tokenizer tokenizer(in_Text);
    plat::fulltext::Word word;
    while (tokenizer.Next(word)) {
        words.push_back({word.m_lOffset, word.m_lLength, word.m_lPosition,
                         plat::fs::FoldCase(tokenizer.WordText(word))});
    }
    return words;
}

// The body of the item's index document, as the kit read it; empty when it cannot be read.
std::string ReadIndexBody(KrdBook* in_pBook, std::uint32_t in_lItemId) {
    IndexDocumentReader reader(in_pBook, in_lItemId);
    std::string document(reader.Length("TEXT"), '\0');
    document.resize(reader.Read("TEXT", document.data(), document.size(), 0));
    return std::string(plat::fulltext::SplitIndexDocument(document).m_Body);
}

// For each word of the page, the index word it stands for (-1: none): the two word lists
// aligned by their spellings.
std::vector<std::ptrdiff_t> MatchIndexWords(const std::vector<TextWord>& in_Index,
                                            const std::vector<TextWord>& in_Page) {
    std::unordered_map<std::string, std::uint32_t> numbers;
    const auto numbered = [&](const std::vector<TextWord>& in_Words) {
        std::vector<std::uint32_t> out;
        out.reserve(in_Words.size());
        for (const TextWord& word : in_Words) {
            out.push_back(
                numbers.emplace(word.m_Spelled, static_cast<std::uint32_t>(numbers.size()))
                    .first->second);
        }
        return out;
    };
    const std::vector<std::uint32_t> index = numbered(in_Index);
    const std::vector<std::uint32_t> page = numbered(in_Page);
    std::vector<std::ptrdiff_t> match(in_Page.size(), -1);
    for (const auto& [i, j] : AlignWords(index, page)) {
        match[j] = static_cast<std::ptrdiff_t>(i);
    }
    return match;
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
    const std::vector<TextWord> pageWords = TokenizeWords(page);

    // The words of the index document's body, and which of them each page word stands for.
    std::string body = ReadIndexBody(m_pOwner, in_lItemId);
    std::vector<TextWord> indexWords = TokenizeWords(body);
    std::vector<std::ptrdiff_t> match;
    if (!indexWords.empty()) {
        match = MatchIndexWords(indexWords, pageWords);
    } else {
        // Counted as the body itself: the item's name first, unless the page shows it.
        std::string text;
        if (in_bCountTitle) {
            if (!m_pTreeTable) {
                m_pTreeTable = m_pOwner->OpenTreeTable(0);
            }
            wstring name;
            // A name that cannot be read would shift every hit by its words: nothing to mark
            // against.
            if (m_pTreeTable && m_pTreeTable->SeekUInt32(in_lItemId, "ID", true) == 0 &&
                m_pTreeTable->GetString("NAME", name) != 0) {
                return false;
            }
            text = NarrowText(name) + " ";
        }
        const std::size_t lNameWords = TokenizeWords(text).size();
        text += page;
        indexWords = TokenizeWords(text);
        match.resize(pageWords.size());
        for (std::size_t j = 0; j < pageWords.size(); ++j) {
            match[j] = static_cast<std::ptrdiff_t>(lNameWords + j);
        }
    }

    std::vector<WordRange> ranges;
    if (m_bTitlePrefix) {
        // A title start marks no words of its own: the word that stands for the name's first
        // word, or the page's first word, stands for it.
        if (!m_pSearch->m_pSearch->HitOffsets(*document) || pageWords.empty()) {
            return false;
        }
        const auto first = std::find(match.begin(), match.end(), 0);
        const TextWord& word =
            pageWords[first != match.end() ? static_cast<std::size_t>(first - match.begin()) : 0];
        ranges.push_back({word.m_lOffset, word.m_lLength});
    } else {
        plat::Result<std::vector<plat::fulltext::HitInText>> hits =
            m_pSearch->m_pSearch->HitList(*document);
        if (!hits) {
            return false;
        }
        // The hits of the body; a title search finds the name's words in the name zone, which
        // numbers them as the body's start does.
        std::vector<const plat::fulltext::HitInText*> wanted;
        for (const plat::fulltext::HitInText& hit : *hits) {
            if (hit.m_Zone.empty() || (bTitleField && hit.m_Zone == "ST")) {
                wanted.push_back(&hit);
            }
        }
        for (std::size_t j = 0; j < pageWords.size(); ++j) {
            if (match[j] < 0 || static_cast<std::size_t>(match[j]) >= indexWords.size()) {
                continue;
            }
            const TextWord& counted = indexWords[static_cast<std::size_t>(match[j])];
            const bool bHit = std::any_of(wanted.begin(), wanted.end(),
                                          [&](const plat::fulltext::HitInText* pHit) {
                                              return pHit->m_lPosition == counted.m_lPosition &&
                                                     pHit->m_Word == pageWords[j].m_Spelled;
                                          });
            if (bHit) {
                ranges.push_back({pageWords[j].m_lOffset, pageWords[j].m_lLength});
            }
        }
    }
    if (ranges.empty()) {
        return false;
    }
    MarkRanges(html, std::move(ranges));
    io_Html = std::move(html);
    return true;
}
