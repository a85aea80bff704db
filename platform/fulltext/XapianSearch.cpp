#include "platform/fulltext/XapianSearch.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "platform/fs/CodePage.h"
#include "platform/fulltext/IndexTerms.h"
#include "platform/fulltext/QueryParser.h"

namespace plat::fulltext {

namespace {

// Hits are read from the engine a window at a time, and every read runs the whole match again
// (the engine keeps no result between reads). The first read takes one page of hits, so that
// showing the first page costs one short match; each later read takes twice as many hits as the
// read before it, so that walking a list of n hits runs about log2(n / 100) matches rather than
// n / 100 of them.
constexpr Xapian::doccount kFirstWindow = 100;
constexpr Xapian::doccount kLargestWindow = 1u << 24;

Status EngineFailure(const Xapian::Error& in_Error, const std::string& in_Action) {
    const std::string type = in_Error.get_type();
    ErrorCode code = ErrorCode::Io;
    if (type == "DatabaseNotFoundError" || type == "DocNotFoundError") {
        code = ErrorCode::NotFound;
    } else if (type == "DatabaseOpeningError" || type == "DatabaseCorruptError" ||
               type == "DatabaseVersionError") {
        code = ErrorCode::Corrupt;
    }
    return Status::Failure(code, in_Action + ": " + in_Error.get_description());
}

enum class SortKind { kScore, kTitle, kMedia };

struct SortField {
    SortKind m_Kind;
    bool m_bDescending;
};

Result<std::vector<SortField>> ParseSort(std::string_view in_Sort) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : std::string(in_Sort) + " ") {
        if (c == ' ' || c == '\t' || c == ',') {
            if (!word.empty()) {
                words.push_back(plat::fs::FoldCase(word));
                word.clear();
            }
        } else {
            word += c;
        }
    }
    std::vector<SortField> fields;
    for (std::size_t i = 0; i < words.size(); ++i) {
        SortField field{SortKind::kScore, false};
        if (words[i] == "score") {
            field.m_Kind = SortKind::kScore;
        } else if (words[i] == "title") {
            field.m_Kind = SortKind::kTitle;
        } else if (words[i] == "media") {
            field.m_Kind = SortKind::kMedia;
        } else {
            return Status::Failure(
                ErrorCode::InvalidName,
                "no sort field \"" + words[i] + "\" in \"" + std::string(in_Sort) + "\"");
        }
        if (i + 1 < words.size() && (words[i + 1] == "asc" || words[i + 1] == "desc")) {
            field.m_bDescending = words[i + 1] == "desc";
            ++i;
        }
        fields.push_back(field);
    }
    for (std::size_t i = 1; i + 1 < fields.size(); ++i) {
        if (fields[i].m_Kind == SortKind::kScore) {
            return Status::Failure(ErrorCode::InvalidName, "Score must be first or last in \"" +
                                                               std::string(in_Sort) + "\"");
        }
    }
    return fields;
}

// The slot that holds the sort key of a field (FullText.h).
Xapian::valueno OrderSlot(SortKind in_Kind) {
    return in_Kind == SortKind::kTitle ? kTitleOrderSlot : kMediaOrderSlot;
}

class XapianSearch : public Search {
public:
    XapianSearch(Xapian::Database in_Database, Xapian::Stem in_Stem,
                 const SearchRequest& in_Request)
        : m_Database(std::move(in_Database)), m_Stem(std::move(in_Stem)), m_Request(in_Request) {}

    Status Prepare() {
        QueryEnvironment environment;
        environment.m_Stem = m_Stem;
        environment.m_pDatabase = &m_Database;
        const Xapian::Database* pDatabase = &m_Database;
        environment.m_SlotOf = [pDatabase](const std::string& in_Zone) {
            const std::string value =
                pDatabase->get_metadata(std::string(kZoneSlotKeyPrefix) + in_Zone);
            return value.empty() ? -1 : std::atoi(value.c_str());
        };
        Result<ParsedQuery> parsed = ParseQuery(m_Request.m_Query, m_Request.m_Parser, environment);
        if (!parsed) {
            return parsed.GetStatus();
        }
        m_Parsed = std::move(parsed).Value();
        Result<std::vector<SortField>> sort = ParseSort(m_Request.m_Sort);
        if (!sort) {
            return sort.GetStatus();
        }
        m_Enquire.emplace(m_Database);
        m_Enquire->set_query(m_Parsed.m_Query);
        if (!m_Parsed.m_bRanked) {
            m_Enquire->set_weighting_scheme(Xapian::BoolWeight());
        }
        std::vector<SortField> keys;
        bool bScoreFirst = false;
        bool bScoreLast = false;
        for (std::size_t i = 0; i < sort->size(); ++i) {
            if ((*sort)[i].m_Kind == SortKind::kScore) {
                (i == 0 ? bScoreFirst : bScoreLast) = true;
            } else {
                keys.push_back((*sort)[i]);
            }
        }
        // The fields' keys were stored at indexing: one field sorts by its slot as it is,
        // several by the slots' keys joined.
        if (keys.size() == 1) {
            const Xapian::valueno lSlot = OrderSlot(keys.front().m_Kind);
            const bool bReverse = keys.front().m_bDescending;
            if (bScoreFirst) {
                m_Enquire->set_sort_by_relevance_then_value(lSlot, bReverse);
            } else if (bScoreLast) {
                m_Enquire->set_sort_by_value_then_relevance(lSlot, bReverse);
            } else {
                m_Enquire->set_sort_by_value(lSlot, bReverse);
            }
        } else if (!keys.empty()) {
            auto pMaker = std::make_unique<Xapian::MultiValueKeyMaker>();
            for (const SortField& field : keys) {
                pMaker->add_value(OrderSlot(field.m_Kind), field.m_bDescending);
            }
            Xapian::KeyMaker* pShared = pMaker.release()->release();
            if (bScoreFirst) {
                m_Enquire->set_sort_by_relevance_then_key(pShared, false);
            } else if (bScoreLast) {
                m_Enquire->set_sort_by_key_then_relevance(pShared, false);
            } else {
                m_Enquire->set_sort_by_key(pShared, false);
            }
        }
        return {};
    }

    Result<bool> Step() override {
        if (m_bDone) {
            return false;
        }
        try {
            const Xapian::doccount lAll = m_Database.get_doccount();
            Fetch(0, kFirstWindow);
            Xapian::doccount lHits = m_MSet.get_matches_estimated();
            if (m_Request.m_lMaxHits >= 0) {
                lHits = std::min<Xapian::doccount>(
                    lHits, static_cast<Xapian::doccount>(m_Request.m_lMaxHits));
            }
            m_Info.m_lHits = lHits;
            m_Info.m_lHitsKept = lHits;
            m_Info.m_lSearched = lAll;
            m_Info.m_lProgress = 1000;
        } catch (const Xapian::Error& error) {
            return EngineFailure(error, "search \"" + m_Request.m_Query + "\"");
        }
        m_bDone = true;
        return false;
    }

    SearchInfo Info() const override { return m_Info; }

    Result<SearchHit> Hit(std::uint32_t in_lIndex) override {
        if (!m_bDone || in_lIndex >= m_Info.m_lHitsKept) {
            return Status::Failure(ErrorCode::NotFound, "no hit " + std::to_string(in_lIndex) +
                                                            " of \"" + m_Request.m_Query + "\"");
        }
        try {
            if (in_lIndex < m_lFirst || in_lIndex >= m_lFirst + m_MSet.size()) {
                // Forwards from the hit, or backwards up to it when paging back.
                const Xapian::doccount lWindow = std::min(m_lWindow * 2, kLargestWindow);
                Fetch(in_lIndex < m_lFirst ? in_lIndex + 1 - std::min(in_lIndex + 1, lWindow)
                                           : in_lIndex,
                      lWindow);
            }
            const Xapian::MSetIterator it = m_MSet[in_lIndex - m_lFirst];
            SearchHit hit;
            hit.m_lDocument = *it;
            hit.m_bScore = m_Parsed.m_bRanked
                               ? static_cast<std::uint8_t>(std::clamp(it.get_percent(), 0, 100))
                               : 0;
            return hit;
        } catch (const Xapian::Error& error) {
            return EngineFailure(error, "read hit " + std::to_string(in_lIndex) + " of \"" +
                                            m_Request.m_Query + "\"");
        }
    }

    Result<std::vector<HitInText>> HitList(std::uint32_t in_lDocument) override {
        std::vector<HitInText> hits;
        // The occurrences of phrase words, by phrase and place in it, each by position: they
        // are hits only where their whole phrase stands.
        std::map<std::pair<std::uint32_t, std::uint32_t>, std::map<std::uint32_t, HitInText>>
            phraseWords;
        try {
            for (auto it = m_Database.termlist_begin(in_lDocument);
                 it != m_Database.termlist_end(in_lDocument); ++it) {
                const std::string term = *it;
                const HitWord* pFirst = nullptr;
                bool bAlone = false;
                std::vector<const HitWord*> inPhrases;
                for (const HitWord& word : m_Parsed.m_HitWords) {
                    if (!IsHitWord(word, term)) {
                        continue;
                    }
                    pFirst = pFirst != nullptr ? pFirst : &word;
                    if (word.m_lPhrase == 0) {
                        bAlone = true;
                    } else {
                        inPhrases.push_back(&word);
                    }
                }
                if (pFirst == nullptr) {
                    continue;
                }
                // Every hit word that a term is has the term's prefix.
                const std::string& prefix = pFirst->m_Prefix;
                std::string word;
                if (!plat::fs::Utf8ToCp1252(term.substr(prefix.size()), word)) {
                    continue;
                }
                const std::string zone =
                    prefix.empty() ? std::string() : prefix.substr(1, prefix.size() - 2);
                for (auto pos = it.positionlist_begin(); pos != it.positionlist_end(); ++pos) {
                    const HitInText hit{*pos, word, zone};
                    if (bAlone) {
                        hits.push_back(hit);
                    }
                    for (const HitWord* pWord : inPhrases) {
                        phraseWords[{pWord->m_lPhrase, pWord->m_lPlace}].emplace(*pos, hit);
                    }
                }
            }
        } catch (const Xapian::Error& error) {
            return EngineFailure(error,
                                 "read the words of document " + std::to_string(in_lDocument));
        }
        AddWholePhrases(phraseWords, hits);
        std::sort(hits.begin(), hits.end(), [](const HitInText& in_A, const HitInText& in_B) {
            return in_A.m_Zone != in_B.m_Zone ? in_A.m_Zone < in_B.m_Zone
                                              : in_A.m_lPosition < in_B.m_lPosition;
        });
        // A word that is a hit both alone and in a phrase is one hit.
        hits.erase(std::unique(hits.begin(), hits.end(),
                               [](const HitInText& in_A, const HitInText& in_B) {
                                   return in_A.m_Zone == in_B.m_Zone &&
                                          in_A.m_lPosition == in_B.m_lPosition;
                               }),
                   hits.end());
        return hits;
    }

    Result<std::string> DocumentKey(std::uint32_t in_lDocument) override {
        return ReadDocumentKey(m_Database, in_lDocument, IsInWindow(in_lDocument));
    }

    Result<std::string> FieldValue(std::uint32_t in_lDocument, std::string_view in_Field) override {
        return ReadFieldValue(m_Database, in_lDocument, in_Field, IsInWindow(in_lDocument));
    }

    Status HitOffsets(std::uint32_t in_lDocument) override {
        try {
            const std::string key = m_Database.get_document(in_lDocument).get_data();
            Xapian::Enquire enquire(m_Database);
            enquire.set_query(Xapian::Query(Xapian::Query::OP_FILTER, m_Parsed.m_Query,
                                            Xapian::Query(KeyTerm(key))));
            enquire.set_weighting_scheme(Xapian::BoolWeight());
            if (enquire.get_mset(0, 1).empty()) {
                return Status::Failure(ErrorCode::NotFound,
                                       "document " + std::to_string(in_lDocument) +
                                           " is no hit of \"" + m_Request.m_Query + "\"");
            }
        } catch (const Xapian::Error& error) {
            return EngineFailure(error, "check document " + std::to_string(in_lDocument));
        }
        return {};
    }

private:
    // Reads in_lWindow hits from hit in_lFirst on.
    void Fetch(Xapian::doccount in_lFirst, Xapian::doccount in_lWindow) {
        m_lFirst = in_lFirst;
        m_lWindow = in_lWindow;
        m_WindowDocuments.clear();
        // Every match counted at the first read, so the hit count is exact.
        const Xapian::doccount lCheck = in_lFirst == 0 ? m_Database.get_doccount() : 0;
        Xapian::doccount lCount = in_lWindow;
        if (m_Request.m_lMaxHits >= 0) {
            // No more than the hits kept.
            const auto lKept = static_cast<Xapian::doccount>(m_Request.m_lMaxHits);
            lCount = std::min(lCount, lKept > in_lFirst ? lKept - in_lFirst : 0);
        }
        m_MSet = m_Enquire->get_mset(in_lFirst, lCount, lCheck);
    }

    // Whether the document is a hit of the window read last, and so exists in the search's
    // snapshot. The window's documents are gathered at the first question, so that reading
    // every hit's key of a large window takes one pass over it, not one per key.
    bool IsInWindow(std::uint32_t in_lDocument) {
        if (m_WindowDocuments.empty() && !m_MSet.empty()) {
            m_WindowDocuments.reserve(m_MSet.size());
            for (auto it = m_MSet.begin(); it != m_MSet.end(); ++it) {
                m_WindowDocuments.push_back(*it);
            }
            std::sort(m_WindowDocuments.begin(), m_WindowDocuments.end());
        }
        return std::binary_search(m_WindowDocuments.begin(), m_WindowDocuments.end(),
                                  static_cast<Xapian::docid>(in_lDocument));
    }

    // Whether a term of a document is the hit word.
    bool IsHitWord(const HitWord& in_Word, const std::string& in_Term) const {
        if (!in_Word.m_Term.empty()) {
            return in_Term == in_Word.m_Term;
        }
        if (in_Term.compare(0, in_Word.m_Prefix.size(), in_Word.m_Prefix) != 0 ||
            in_Term.size() == in_Word.m_Prefix.size()) {
            return false;
        }
        const char first = in_Term[in_Word.m_Prefix.size()];
        if (first >= 'A' && first <= 'Z') {
            return false;  // a term of a zone, a stem or a key, not a word
        }
        return m_Stem(in_Term.substr(in_Word.m_Prefix.size())) == in_Word.m_Stem;
    }

    // Adds the occurrences of phrase words that stand where their whole phrase stands: the
    // phrase's words at consecutive positions from its first word on.
    void AddWholePhrases(const std::map<std::pair<std::uint32_t, std::uint32_t>,
                                        std::map<std::uint32_t, HitInText>>& in_PhraseWords,
                         std::vector<HitInText>& io_Hits) const {
        std::map<std::uint32_t, std::uint32_t> sizes;  // phrase -> number of words
        for (const HitWord& word : m_Parsed.m_HitWords) {
            if (word.m_lPhrase != 0) {
                sizes[word.m_lPhrase] = word.m_lPhraseWords;
            }
        }
        for (const auto& [lPhrase, lWords] : sizes) {
            const auto first = in_PhraseWords.find({lPhrase, 0});
            if (first == in_PhraseWords.end()) {
                continue;
            }
            for (const auto& [lStart, hit] : first->second) {
                std::vector<const HitInText*> whole = {&hit};
                for (std::uint32_t lPlace = 1; lPlace < lWords; ++lPlace) {
                    const auto place = in_PhraseWords.find({lPhrase, lPlace});
                    if (place == in_PhraseWords.end()) {
                        break;
                    }
                    const auto at = place->second.find(lStart + lPlace);
                    if (at == place->second.end()) {
                        break;
                    }
                    whole.push_back(&at->second);
                }
                if (whole.size() == lWords) {
                    for (const HitInText* pHit : whole) {
                        io_Hits.push_back(*pHit);
                    }
                }
            }
        }
    }

    Xapian::Database m_Database;
    Xapian::Stem m_Stem;
    SearchRequest m_Request;
    ParsedQuery m_Parsed;
    std::optional<Xapian::Enquire> m_Enquire;
    Xapian::MSet m_MSet;
    Xapian::doccount m_lFirst = 0;
    Xapian::doccount m_lWindow = kFirstWindow;     // the size of the window read last
    std::vector<Xapian::docid> m_WindowDocuments;  // its documents, sorted, once asked for
    SearchInfo m_Info;
    bool m_bDone = false;
};

}  // namespace

Result<std::string> ReadDocumentKey(const Xapian::Database& in_Database, std::uint32_t in_lDocument,
                                    bool in_bKnown) {
    try {
        return in_Database.get_document(in_lDocument, in_bKnown ? Xapian::DOC_ASSUME_VALID : 0)
            .get_data();
    } catch (const Xapian::Error& error) {
        return EngineFailure(error, "read the document " + std::to_string(in_lDocument));
    }
}

Result<std::string> ReadFieldValue(const Xapian::Database& in_Database, std::uint32_t in_lDocument,
                                   std::string_view in_Field, bool in_bKnown) {
    unsigned lSlot = 0;
    if (in_Field == "TITLE") {
        lSlot = kTitleSlot;
    } else if (in_Field == "MEDIA") {
        lSlot = kMediaSlot;
    } else {
        return Status::Failure(ErrorCode::NotFound, "no field " + std::string(in_Field));
    }
    std::string value;
    try {
        value = in_Database.get_document(in_lDocument, in_bKnown ? Xapian::DOC_ASSUME_VALID : 0)
                    .get_value(lSlot);
    } catch (const Xapian::Error& error) {
        return EngineFailure(error, "read the document " + std::to_string(in_lDocument));
    }
    std::string narrow;
    if (!plat::fs::Utf8ToCp1252(value, narrow)) {
        // The kit stores only code page 1252 text: anything else is damage.
        return Status::Failure(ErrorCode::Corrupt,
                               "the " + std::string(in_Field) + " of document " +
                                   std::to_string(in_lDocument) + " is damaged");
    }
    return narrow;
}

Result<std::unique_ptr<Search>> StartSearch(const Xapian::Database& in_Database,
                                            const Xapian::Stem& in_Stem,
                                            const SearchRequest& in_Request) {
    try {
        auto pSearch = std::make_unique<XapianSearch>(in_Database, in_Stem, in_Request);
        if (Status prepared = pSearch->Prepare(); !prepared) {
            return prepared;
        }
        return std::unique_ptr<Search>(std::move(pSearch));
    } catch (const Xapian::Error& error) {
        return EngineFailure(error, "search \"" + in_Request.m_Query + "\"");
    }
}

}  // namespace plat::fulltext
