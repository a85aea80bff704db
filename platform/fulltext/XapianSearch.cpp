#include "platform/fulltext/XapianSearch.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "platform/fs/CodePage.h"
#include "platform/fulltext/IndexTerms.h"
#include "platform/fulltext/QueryParser.h"

namespace plat::fulltext {

namespace {

// A search is matched window by window: each step matches the query over the next window of
// document numbers only, so that a step's work is bounded and the hits found so far can be read
// between steps. The first window is small, so that the first hits come at once; every later
// one is kStepDocuments large, so that a collection of up to 66,560 documents takes two steps:
// each step builds the query's engine structure anew (its terms' statistics and posting lists,
// looked up in the tables again), which costs about what matching a few thousand documents does.
// Every match of a window goes, with its weight and sort key, to a collector, and the hits are
// ordered here as the engine's sort would order them: a window's weights are the whole
// collection's (the window only filters), so the windows' hits together are the whole search's.
// The first page of hits is ordered when a hit is first asked for, the rest when a hit beyond it
// is.
//
// A step's window then follows the time steps take: each next window is the last one scaled by
// the step budget over the time the last step took, within kLeastStepDocuments and
// kStepDocuments, so that a step of a slow query (many words, long postings) or on a loaded
// machine stays within about its budget, and the search goes on at the caller's next step.
constexpr Xapian::doccount kFirstWindow = 100;
constexpr Xapian::docid kFirstStepDocuments = 1024;
constexpr Xapian::docid kStepDocuments = 65536;
constexpr Xapian::docid kLeastStepDocuments = 64;

// The next window: the last one scaled by the budget over the time it took.
Xapian::docid NextWindow(Xapian::docid in_lLast, std::chrono::nanoseconds in_Took,
                         std::chrono::nanoseconds in_Budget) {
    if (in_Took.count() <= 0) {
        return kStepDocuments;
    }
    const double dScaled = static_cast<double>(in_lLast) * static_cast<double>(in_Budget.count()) /
                           static_cast<double>(in_Took.count());
    return static_cast<Xapian::docid>(std::clamp(dScaled, static_cast<double>(kLeastStepDocuments),
                                                 static_cast<double>(kStepDocuments)));
}

// The document numbers of a window [first, end): a filter that the matcher advances with
// skip_to. It answers every number of the window, held or not, so that advancing it is
// arithmetic; the query it filters answers only documents the collection holds, so their
// conjunction is the query's hits in the window.
class DocumentWindow : public Xapian::PostingSource {
public:
    DocumentWindow(Xapian::docid in_lFirst, Xapian::docid in_lEnd)
        : m_lFirst(in_lFirst), m_lEnd(in_lEnd) {}

    void init(const Xapian::Database& in_Database) override {
        m_lAt = 0;
        m_lCount = std::min<Xapian::doccount>(m_lEnd - m_lFirst, in_Database.get_doccount());
    }
    Xapian::doccount get_termfreq_min() const override { return 0; }
    Xapian::doccount get_termfreq_est() const override { return m_lCount; }
    Xapian::doccount get_termfreq_max() const override { return m_lEnd - m_lFirst; }
    void next(double) override { m_lAt = m_lAt == 0 ? m_lFirst : m_lAt + 1; }
    void skip_to(Xapian::docid in_lDocument, double) override {
        m_lAt = std::max({m_lAt, m_lFirst, in_lDocument});
    }
    bool at_end() const override { return m_lAt >= m_lEnd; }
    Xapian::docid get_docid() const override { return m_lAt; }
    DocumentWindow* clone() const override { return new DocumentWindow(m_lFirst, m_lEnd); }

private:
    Xapian::docid m_lFirst;
    Xapian::docid m_lEnd;
    Xapian::doccount m_lCount = 0;
    Xapian::docid m_lAt = 0;  // 0 before the first next
};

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

// A query as a message shows it: a long one cut, so that a refusal stays readable.
std::string ShortQuery(const std::string& in_Query) {
    constexpr std::size_t kShown = 80;
    return in_Query.size() <= kShown ? in_Query : in_Query.substr(0, kShown) + "...";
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

// A hit of a search: its document, its weight (0 for an unranked query) and its place in the
// order's field: its value's rank when the order is one ascending field, otherwise where its
// sort key stands among the collected keys (none when the order has no field).
struct OrderedHit {
    std::size_t m_lKeyAt;
    std::uint32_t m_lKeySize;
    std::uint32_t m_lRank;
    Xapian::docid m_lDocument;
    double m_dWeight;
};

// What a match collects: its hits, their sort keys one after another in one text (so that a
// hit costs no allocation of its own), and their documents in the order the match found them,
// which is the documents' order (the windows of a search follow one another in that order too).
struct CollectedHits {
    std::vector<OrderedHit> m_Hits;
    std::string m_Keys;
    std::vector<Xapian::docid> m_Documents;

    std::string_view KeyOf(const OrderedHit& in_Hit) const {
        return std::string_view(m_Keys).substr(in_Hit.m_lKeyAt, in_Hit.m_lKeySize);
    }
};

// The order of the hits, as the engine's own sort orders them: the relevance (descending) and
// the field's value (bytes ascending: its rank, or its key) in the order's turn, then the
// document number.
class HitOrder {
public:
    enum class Relevance { kNone, kFirst, kLast };

    HitOrder(Relevance in_Relevance, const CollectedHits& in_Collected)
        : m_Relevance(in_Relevance), m_pCollected(&in_Collected) {}

    bool operator()(const OrderedHit& in_A, const OrderedHit& in_B) const {
        if (m_Relevance == Relevance::kFirst && in_A.m_dWeight != in_B.m_dWeight) {
            return in_A.m_dWeight > in_B.m_dWeight;
        }
        if (in_A.m_lRank != in_B.m_lRank) {
            return in_A.m_lRank < in_B.m_lRank;
        }
        if (in_A.m_lKeySize != 0 || in_B.m_lKeySize != 0) {
            if (const int lOrder = m_pCollected->KeyOf(in_A).compare(m_pCollected->KeyOf(in_B));
                lOrder != 0) {
                return lOrder < 0;
            }
        }
        if (m_Relevance == Relevance::kLast && in_A.m_dWeight != in_B.m_dWeight) {
            return in_A.m_dWeight > in_B.m_dWeight;
        }
        return in_A.m_lDocument < in_B.m_lDocument;
    }

private:
    Relevance m_Relevance;
    const CollectedHits* m_pCollected;
};

// Takes every hit of a match with its weight and its place in the order: one ascending field
// by its value's rank among the collection's (SortRanks), several fields (or a descending one)
// keyed as the engine's multi-value key maker keys them, no field neither.
class HitCollector : public Xapian::MatchSpy {
public:
    HitCollector(const std::vector<SortField>& in_Fields, CollectedHits& io_Collected)
        : m_Collected(io_Collected) {
        if (in_Fields.size() == 1 && !in_Fields.front().m_bDescending) {
            m_lRankedSlot = OrderSlot(in_Fields.front().m_Kind);
            return;
        }
        m_bKeyed = !in_Fields.empty();
        for (const SortField& field : in_Fields) {
            m_Maker.add_value(OrderSlot(field.m_Kind), field.m_bDescending);
        }
    }

    // Reads the ranks of the order's one field, when it has one, before the first match.
    void ReadRanks(SortRanks& io_Ranks) {
        if (m_lRankedSlot && m_pRanks == nullptr) {
            m_pRanks = &io_Ranks.Of(*m_lRankedSlot);
        }
    }

    // Hits before the document are passed over: a match that starts before its window's
    // first document has found them before.
    void PassOverBelow(Xapian::docid in_lDocument) { m_lFirst = in_lDocument; }

    void operator()(const Xapian::Document& in_Document, double in_dWeight) override {
        const Xapian::docid lDocument = in_Document.get_docid();
        if (lDocument < m_lFirst) {
            return;
        }
        const std::size_t lKeyAt = m_Collected.m_Keys.size();
        // A hit is a document of the state the ranks were read from: its number is within them.
        const std::uint32_t lRank = m_pRanks != nullptr ? (*m_pRanks)[lDocument] : 0;
        if (m_bKeyed) {
            m_Collected.m_Keys += m_Maker(in_Document);
        }
        m_Collected.m_Hits.push_back(
            {lKeyAt, static_cast<std::uint32_t>(m_Collected.m_Keys.size() - lKeyAt), lRank,
             lDocument, in_dWeight});
        m_Collected.m_Documents.push_back(lDocument);
    }

private:
    CollectedHits& m_Collected;
    std::optional<Xapian::valueno> m_lRankedSlot;          // the one ascending field's slot
    const std::vector<std::uint32_t>* m_pRanks = nullptr;  // its ranks, once read
    bool m_bKeyed = false;                                 // several fields or a descending one
    Xapian::docid m_lFirst = 0;  // the first document of the window matched
    Xapian::MultiValueKeyMaker m_Maker;
};

// The engine's sort key of every hit: none. The engine's result set of a step serves only to
// count and scale (the hits are ordered here, from what the collector took); sorted by this key,
// a hit that does not displace the set's one item is handed to the collector and left at once,
// where under the relevance order every hit would pass through the set's heap.
class NoSortKey : public Xapian::KeyMaker {
public:
    std::string operator()(const Xapian::Document&) const override { return {}; }
};

class XapianSearch : public Search {
public:
    XapianSearch(Xapian::Database in_Database, std::shared_ptr<SortRanks> in_pRanks,
                 Xapian::Stem in_Stem, const SearchRequest& in_Request)
        : m_Database(std::move(in_Database)),
          m_pRanks(std::move(in_pRanks)),
          m_Stem(std::move(in_Stem)),
          m_Request(in_Request) {}

    Status Prepare() {
        QueryEnvironment environment;
        environment.m_Stem = m_Stem;
        environment.m_pDatabase = &m_Database;
        environment.m_pReadLimit = m_pReadLimit;
        const Xapian::Database* pDatabase = &m_Database;
        environment.m_SlotOf = [pDatabase](const std::string& in_Zone) {
            const std::string value =
                pDatabase->get_metadata(std::string(kZoneSlotKeyPrefix) + in_Zone);
            return value.empty() ? -1 : std::atoi(value.c_str());
        };
        Result<ParsedQuery> parsed = ParseQuery(m_Request.m_Query, m_Request.m_Parser, environment);
        if (!parsed) {
            return Status::Failure(parsed.Code(), "search \"" + ShortQuery(m_Request.m_Query) +
                                                      "\": " + parsed.Message());
        }
        m_Parsed = std::move(parsed).Value();
        Result<std::vector<SortField>> sort = ParseSort(m_Request.m_Sort);
        if (!sort) {
            return sort.GetStatus();
        }
        m_Enquire.emplace(m_Database);
        if (!m_Parsed.m_bRanked) {
            m_Enquire->set_weighting_scheme(Xapian::BoolWeight());
        }
        std::vector<SortField> keys;
        HitOrder::Relevance relevance = HitOrder::Relevance::kNone;
        for (std::size_t i = 0; i < sort->size(); ++i) {
            if ((*sort)[i].m_Kind == SortKind::kScore) {
                relevance = i == 0 ? HitOrder::Relevance::kFirst : HitOrder::Relevance::kLast;
            } else {
                keys.push_back((*sort)[i]);
            }
        }
        if (keys.empty()) {
            relevance = HitOrder::Relevance::kFirst;  // no field: by relevance
        }
        m_Order.emplace(relevance, m_Collected);
        m_pCollector = std::make_unique<HitCollector>(keys, m_Collected);
        m_Enquire->add_matchspy(m_pCollector.get());
        if (m_Parsed.m_bRanked) {
            m_Enquire->set_sort_by_relevance_then_key(&m_NoSortKey, false);
        } else {
            m_Enquire->set_sort_by_key(&m_NoSortKey, false);
        }
        return {};
    }

    Result<bool> Step() override {
        if (m_bDone) {
            return false;
        }
        try {
            if (m_lNext == 0) {
                m_lAll = m_Database.get_doccount();
                m_lLast = m_Database.get_lastdocid();
                m_lNext = 1;
            }
            // Read once for the collection's state, by the first search that orders by the
            // field: outside the step's time, which sizes the next window by the matching alone.
            m_pCollector->ReadRanks(*m_pRanks);
            const auto started = std::chrono::steady_clock::now();
            const Xapian::docid lEnd =
                m_lLast - m_lNext < m_lStepDocuments ? m_lLast + 1 : m_lNext + m_lStepDocuments;
            const Xapian::docid lWindow = lEnd - m_lNext;
            MakeRoomForTheRest();
            // A window that runs to the end of the collection and starts within the first
            // window's reach is matched without the window filter, which costs every hit a step
            // of the engine's conjunction: the collector passes over the few hits before the
            // window instead. Such a match covers the whole collection, so its result set's
            // scale is the whole query's.
            const bool bWhole = lEnd > m_lLast && m_lNext - 1 <= kFirstStepDocuments;
            if (bWhole) {
                m_Enquire->set_query(m_Parsed.m_Query);
            } else {
                auto pWindow = std::make_unique<DocumentWindow>(m_lNext, lEnd);
                m_Enquire->set_query(Xapian::Query(Xapian::Query::OP_FILTER, m_Parsed.m_Query,
                                                   Xapian::Query(pWindow.release()->release())));
            }
            m_pCollector->PassOverBelow(m_lNext);
            // A window's match reads the postings of the window alone; anything else matched
            // later (a hit's words) reads what it needs.
            *m_pReadLimit = bWhole ? 0 : lEnd;
            // Every match of the window, counted, goes to the collector. The engine's result
            // set keeps one hit, the window's best (first by relevance, then by number): its
            // weight is the best so far of a query that weighs its hits itself, and the set of
            // an unfiltered match converts a ranked query's weights to percentages.
            const Xapian::MSet window =
                m_Enquire->get_mset(0, 1, std::max<Xapian::doccount>(m_lAll, 1));
            *m_pReadLimit = 0;
            if (m_Parsed.m_bRanked && !window.empty()) {
                m_dBestWeight = std::max(m_dBestWeight, window.begin().get_weight());
                if (bWhole && !m_bScaled) {
                    m_Scale = window;
                    m_bScaled = true;
                }
            }
            m_lNext = lEnd;
            m_bDone = lEnd > m_lLast;
            m_lStepDocuments = NextWindow(lWindow, std::chrono::steady_clock::now() - started,
                                          m_Request.m_StepBudget);
            m_lOrdered = 0;  // new hits: the order is made again when asked for
            m_bDocumentsSorted = false;
            UpdateInfo();
        } catch (const Xapian::Error& error) {
            *m_pReadLimit = 0;
            m_bDone = true;
            return EngineFailure(error, "search \"" + m_Request.m_Query + "\"");
        }
        return !m_bDone;
    }

    SearchInfo Info() const override { return m_Info; }

    Result<SearchHit> Hit(std::uint32_t in_lIndex) override {
        if (in_lIndex >= m_Info.m_lHitsKept) {
            return Status::Failure(ErrorCode::NotFound, "no hit " + std::to_string(in_lIndex) +
                                                            " of \"" + m_Request.m_Query + "\"");
        }
        if (in_lIndex >= m_lOrdered) {
            if (in_lIndex < kFirstWindow) {
                OrderTheFirstPage();
            } else {
                OrderTheRest();
            }
        }
        const OrderedHit& ordered = m_Collected.m_Hits[in_lIndex];
        SearchHit hit;
        hit.m_lDocument = ordered.m_lDocument;
        if (m_Parsed.m_bOwnWeights) {
            hit.m_bScore = static_cast<std::uint8_t>(
                m_dBestWeight > 0
                    ? std::clamp(static_cast<int>(ordered.m_dWeight * 100 / m_dBestWeight), 0, 100)
                    : 0);
        } else if (m_Parsed.m_bRanked) {
            if (Status scaled = Scale(); !scaled) {
                return scaled;
            }
            hit.m_bScore = static_cast<std::uint8_t>(
                std::clamp(m_Scale.convert_to_percent(ordered.m_dWeight), 0, 100));
        }
        return hit;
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
        return ReadDocumentKey(m_Database, in_lDocument, IsHit(in_lDocument));
    }

    Result<std::string> FieldValue(std::uint32_t in_lDocument, std::string_view in_Field) override {
        return ReadFieldValue(m_Database, in_lDocument, in_Field, IsHit(in_lDocument));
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
    // Makes the percentage scale of a ranked query known. The engine's scale counts the query's
    // parts that the best hit matches against all of them: a window filter would count as one
    // more part matched, so only a match without it gives the scale. When no step matched so
    // (a collection beyond the first two windows, or a step still to come), one match of the
    // query alone, for its best hit only, gives it.
    Status Scale() {
        if (m_bScaled) {
            return {};
        }
        try {
            Xapian::Enquire whole(m_Database);
            whole.set_query(m_Parsed.m_Query);
            m_Scale = whole.get_mset(0, 1);
        } catch (const Xapian::Error& error) {
            return EngineFailure(error, "scale the hits of \"" + m_Request.m_Query + "\"");
        }
        m_bScaled = true;
        return {};
    }

    // The counts after a step: the hits so far (at most the most asked kept), and the
    // documents searched, an estimate from the window's place among the document numbers.
    // The progress is rounded up, so that searched * 1000 / progress, the total a caller
    // estimates from them, never exceeds the collection.
    void UpdateInfo() {
        auto lHits = static_cast<Xapian::doccount>(m_Collected.m_Hits.size());
        if (m_Request.m_lMaxHits >= 0) {
            lHits = std::min<Xapian::doccount>(lHits,
                                               static_cast<Xapian::doccount>(m_Request.m_lMaxHits));
        }
        m_Info.m_lHits = lHits;
        m_Info.m_lHitsKept = lHits;
        const std::uint64_t lCovered = m_bDone ? m_lLast : m_lNext - 1;
        m_Info.m_lSearched = m_bDone || m_lLast == 0
                                 ? m_lAll
                                 : static_cast<std::uint32_t>(lCovered * m_lAll / m_lLast);
        m_Info.m_lProgress =
            m_bDone || m_lAll == 0
                ? 1000
                : static_cast<std::uint32_t>(
                      (std::uint64_t{m_Info.m_lSearched} * 1000 + m_lAll - 1) / m_lAll);
    }

    // Makes room for the hits that the rest of the search will likely find, estimated from the
    // share of the documents searched so far, so that the lists grow by one copy or two rather
    // than by doubling step after step.
    void MakeRoomForTheRest() {
        const std::size_t lFound = m_Collected.m_Hits.size();
        if (m_lNext <= 1 || lFound == 0) {
            return;
        }
        const std::uint64_t lExpected = std::uint64_t{lFound} * m_lLast / (m_lNext - 1);
        if (lExpected <= m_Collected.m_Hits.capacity()) {
            return;
        }
        const std::size_t lRoom = static_cast<std::size_t>(lExpected + lExpected / 8);
        m_Collected.m_Hits.reserve(lRoom);
        m_Collected.m_Documents.reserve(lRoom);
        m_Collected.m_Keys.reserve(m_Collected.m_Keys.size() / lFound * lRoom);
    }

    // Orders the first page of the hits kept.
    void OrderTheFirstPage() {
        const Xapian::doccount lPage = std::min(m_Info.m_lHitsKept, kFirstWindow);
        std::partial_sort(m_Collected.m_Hits.begin(), m_Collected.m_Hits.begin() + lPage,
                          m_Collected.m_Hits.end(), *m_Order);
        m_lOrdered = lPage;
    }

    // Orders the hits kept beyond the first page; once the search is done, lets go of the hits
    // beyond the most kept (while it runs, a later hit may still displace one kept).
    void OrderTheRest() {
        std::vector<OrderedHit>& hits = m_Collected.m_Hits;
        const auto ordered = hits.begin() + m_lOrdered;
        const auto kept = hits.begin() + m_Info.m_lHitsKept;
        if (kept == hits.end()) {
            std::sort(ordered, kept, *m_Order);
        } else {
            std::partial_sort(ordered, kept, hits.end(), *m_Order);
            if (m_bDone) {
                hits.erase(kept, hits.end());
            }
        }
        m_lOrdered = m_Info.m_lHitsKept;
    }

    // Whether the document is a hit, and so exists in the search's snapshot. The match finds
    // the documents in their order; should it not, they are sorted at the first question.
    bool IsHit(std::uint32_t in_lDocument) {
        std::vector<Xapian::docid>& documents = m_Collected.m_Documents;
        if (!m_bDocumentsSorted) {
            if (!std::is_sorted(documents.begin(), documents.end())) {
                std::sort(documents.begin(), documents.end());
            }
            m_bDocumentsSorted = true;
        }
        return std::binary_search(documents.begin(), documents.end(),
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
    std::shared_ptr<SortRanks> m_pRanks;  // of m_Database's state, shared with its other searches
    Xapian::Stem m_Stem;
    SearchRequest m_Request;
    ParsedQuery m_Parsed;
    // Every hit, the first m_lOrdered of them in order; the collector that gathers them
    // outlives the enquiry that holds it.
    CollectedHits m_Collected;
    std::unique_ptr<HitCollector> m_pCollector;
    NoSortKey m_NoSortKey;  // outlives the enquiry that holds it
    std::optional<HitOrder> m_Order;
    Xapian::doccount m_lOrdered = 0;
    std::optional<Xapian::Enquire> m_Enquire;
    // A ranked query's weights to percentages: the result set of a match without the window
    // filter, once m_bScaled.
    Xapian::MSet m_Scale;
    bool m_bScaled = false;
    double m_dBestWeight = 0;  // the best weight of the windows matched so far
    // Where the query's unions of many terms stop reading postings while a window is matched.
    std::shared_ptr<Xapian::docid> m_pReadLimit = std::make_shared<Xapian::docid>(0);
    bool m_bDocumentsSorted = false;  // the collected documents in their order
    SearchInfo m_Info;
    // The collection as the first step found it, and the first document number of the next
    // window (0 before the first step).
    Xapian::doccount m_lAll = 0;
    Xapian::docid m_lLast = 0;
    Xapian::docid m_lNext = 0;
    Xapian::docid m_lStepDocuments = kFirstStepDocuments;  // the next window's size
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
                                            std::shared_ptr<SortRanks> in_pRanks,
                                            const Xapian::Stem& in_Stem,
                                            const SearchRequest& in_Request) {
    try {
        auto pSearch =
            std::make_unique<XapianSearch>(in_Database, std::move(in_pRanks), in_Stem, in_Request);
        if (Status prepared = pSearch->Prepare(); !prepared) {
            return prepared;
        }
        return std::unique_ptr<Search>(std::move(pSearch));
    } catch (const Xapian::Error& error) {
        return EngineFailure(error, "search \"" + in_Request.m_Query + "\"");
    }
}

}  // namespace plat::fulltext
