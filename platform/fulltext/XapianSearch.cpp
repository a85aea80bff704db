#include "platform/fulltext/XapianSearch.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>

#include "platform/fs/CodePage.h"
#include "platform/fulltext/IndexTerms.h"
#include "platform/fulltext/QueryParser.h"

namespace plat::fulltext {

namespace {

// Hits are read from the engine this many at a time.
constexpr Xapian::doccount kWindow = 100;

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

// The sort key of a document: each value field encoded so that byte order is the field's
// order (0 escaped as 0 0xFF, ended by 0 0; a descending field with every byte inverted).
class SortKeyMaker : public Xapian::KeyMaker {
public:
    explicit SortKeyMaker(std::vector<SortField> in_Fields) : m_Fields(std::move(in_Fields)) {}

    std::string operator()(const Xapian::Document& in_Document) const override {
        if (m_Fields.size() == 1 && m_Fields.front().m_Kind == SortKind::kTitle &&
            !m_Fields.front().m_bDescending) {
            // One ascending title: its code units are the key as they are.
            return TitleUnits(in_Document.get_value(kTitleSlot));
        }
        std::string key;
        for (const SortField& field : m_Fields) {
            std::string part = field.m_Kind == SortKind::kTitle
                                   ? TitleUnits(in_Document.get_value(kTitleSlot))
                                   : MediaNumber(in_Document.get_value(kMediaSlot));
            std::string encoded;
            for (const char c : part) {
                encoded += c;
                if (c == '\0') {
                    encoded += '\xff';
                }
            }
            encoded.append(2, '\0');
            if (field.m_bDescending) {
                for (char& c : encoded) {
                    c = static_cast<char>(~static_cast<unsigned char>(c));
                }
            }
            key += encoded;
        }
        return key;
    }

private:
    // The title in code page 1252, so that it sorts as the program's code units do.
    static std::string TitleUnits(const std::string& in_Value) {
        if (std::all_of(in_Value.begin(), in_Value.end(),
                        [](char in_Char) { return static_cast<unsigned char>(in_Char) < 0x80; })) {
            return in_Value;  // ASCII is the same in both
        }
        std::string units;
        return plat::fs::Utf8ToCp1252(in_Value, units) ? units : in_Value;
    }
    // Numbers as ten digits; anything else after every number.
    static std::string MediaNumber(const std::string& in_Value) {
        if (in_Value.empty() || in_Value.size() > 10 ||
            in_Value.find_first_not_of("0123456789") != std::string::npos) {
            return "\xff" + in_Value;
        }
        return std::string(10 - in_Value.size(), '0') + in_Value;
    }

    std::vector<SortField> m_Fields;
};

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
        if (!keys.empty()) {
            auto pMaker = std::make_unique<SortKeyMaker>(std::move(keys));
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
            Fetch(0);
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
                Fetch(in_lIndex < m_lFirst ? in_lIndex + 1 - std::min(in_lIndex + 1, kWindow)
                                           : in_lIndex);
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
        try {
            for (auto it = m_Database.termlist_begin(in_lDocument);
                 it != m_Database.termlist_end(in_lDocument); ++it) {
                const std::string term = *it;
                const HitWord* pWord = MatchingHitWord(term);
                if (pWord == nullptr) {
                    continue;
                }
                std::string word;
                if (!plat::fs::Utf8ToCp1252(term.substr(pWord->m_Prefix.size()), word)) {
                    continue;
                }
                const std::string zone =
                    pWord->m_Prefix.empty() ? std::string()
                                            : pWord->m_Prefix.substr(1, pWord->m_Prefix.size() - 2);
                for (auto pos = it.positionlist_begin(); pos != it.positionlist_end(); ++pos) {
                    hits.push_back({*pos, word, zone});
                }
            }
        } catch (const Xapian::Error& error) {
            return EngineFailure(error,
                                 "read the words of document " + std::to_string(in_lDocument));
        }
        std::sort(hits.begin(), hits.end(), [](const HitInText& in_A, const HitInText& in_B) {
            return in_A.m_Zone != in_B.m_Zone ? in_A.m_Zone < in_B.m_Zone
                                              : in_A.m_lPosition < in_B.m_lPosition;
        });
        return hits;
    }

    Result<std::string> DocumentKey(std::uint32_t in_lDocument) override {
        return ReadDocumentKey(m_Database, in_lDocument);
    }

    Result<std::string> FieldValue(std::uint32_t in_lDocument, std::string_view in_Field) override {
        return ReadFieldValue(m_Database, in_lDocument, in_Field);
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
    void Fetch(Xapian::doccount in_lFirst) {
        m_lFirst = in_lFirst;
        // Every match counted at the first read, so the hit count is exact.
        const Xapian::doccount lCheck = in_lFirst == 0 ? m_Database.get_doccount() : 0;
        m_MSet = m_Enquire->get_mset(in_lFirst, kWindow, lCheck);
    }

    // The hit word that a term of a document is, if any.
    const HitWord* MatchingHitWord(const std::string& in_Term) const {
        for (const HitWord& word : m_Parsed.m_HitWords) {
            if (!word.m_Term.empty()) {
                if (in_Term == word.m_Term) {
                    return &word;
                }
                continue;
            }
            if (in_Term.compare(0, word.m_Prefix.size(), word.m_Prefix) != 0 ||
                in_Term.size() == word.m_Prefix.size()) {
                continue;
            }
            const char first = in_Term[word.m_Prefix.size()];
            if (first >= 'A' && first <= 'Z') {
                continue;  // a term of a zone, a stem or a key, not a word
            }
            if (m_Stem(in_Term.substr(word.m_Prefix.size())) == word.m_Stem) {
                return &word;
            }
        }
        return nullptr;
    }

    Xapian::Database m_Database;
    Xapian::Stem m_Stem;
    SearchRequest m_Request;
    ParsedQuery m_Parsed;
    std::optional<Xapian::Enquire> m_Enquire;
    Xapian::MSet m_MSet;
    Xapian::doccount m_lFirst = 0;
    SearchInfo m_Info;
    bool m_bDone = false;
};

}  // namespace

Result<std::string> ReadDocumentKey(const Xapian::Database& in_Database,
                                    std::uint32_t in_lDocument) {
    try {
        return in_Database.get_document(in_lDocument).get_data();
    } catch (const Xapian::Error& error) {
        return EngineFailure(error, "read the document " + std::to_string(in_lDocument));
    }
}

Result<std::string> ReadFieldValue(const Xapian::Database& in_Database, std::uint32_t in_lDocument,
                                   std::string_view in_Field) {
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
        value = in_Database.get_document(in_lDocument).get_value(lSlot);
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
