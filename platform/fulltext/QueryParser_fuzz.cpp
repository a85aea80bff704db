// Fuzz target for the query language: the input is a query text. Each text is parsed for a
// small in-memory collection and run on it. Checks: parsing never throws; a text that parses
// gives a query that the engine runs without an error, unranked queries give every hit the
// same weight, and hit words are whole terms or stems of their prefix.
#include <xapian.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/fulltext/FullText.h"
#include "platform/fulltext/QueryParser.h"

namespace {

void Check(bool in_bHolds) {
    if (!in_bHolds) {
        std::abort();
    }
}

// Three documents with body words, zone words, a zone value, a date slot and a title.
Xapian::Database MakeCollection() {
    Xapian::WritableDatabase database(std::string(), Xapian::DB_BACKEND_INMEMORY);
    const char* const kWords[] = {"cats and dogs", "dogs chase cats", "birds sing"};
    for (int i = 0; i < 3; ++i) {
        Xapian::Document document;
        Xapian::termpos lPosition = 0;
        std::string word;
        for (const char* p = kWords[i];; ++p) {
            if (*p == ' ' || *p == '\0') {
                document.add_posting(word, ++lPosition);
                document.add_posting("XST:" + word, lPosition);
                word.clear();
                if (*p == '\0') {
                    break;
                }
            } else {
                word += *p;
            }
        }
        document.add_boolean_term("XMEDIA:" + std::to_string(i + 6));
        document.add_value(plat::fulltext::kTitleSlot, kWords[i]);
        document.add_value(plat::fulltext::kTitleOrderSlot, kWords[i]);
        document.add_value(plat::fulltext::kFirstZoneSlot,
                           "2147483647M01D0" + std::to_string(i + 1));
        database.add_document(document);
    }
    database.set_metadata("zone-slot:DSTART", std::to_string(plat::fulltext::kFirstZoneSlot));
    database.commit();
    return database;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Xapian::Database s_Database = MakeCollection();
    const std::string text(reinterpret_cast<const char*>(data), size);
    plat::fulltext::QueryEnvironment environment;
    environment.m_Stem = Xapian::Stem("english");
    environment.m_pDatabase = &s_Database;
    environment.m_SlotOf = [](const std::string& in_Zone) {
        return in_Zone == "DSTART" ? static_cast<int>(plat::fulltext::kFirstZoneSlot) : -1;
    };
    for (const auto kind : {plat::fulltext::QueryParserKind::kQueryLanguage,
                            plat::fulltext::QueryParserKind::kFreeText}) {
        plat::Result<plat::fulltext::ParsedQuery> parsed =
            plat::fulltext::ParseQuery(text, kind, environment);
        if (!parsed) {
            Check(kind == plat::fulltext::QueryParserKind::kQueryLanguage);
            Check(parsed.Code() == plat::ErrorCode::InvalidName);
            continue;
        }
        for (const plat::fulltext::HitWord& word : parsed->m_HitWords) {
            Check(word.m_Term.empty() != word.m_Stem.empty());
            Check(word.m_Term.empty() ||
                  word.m_Term.compare(0, word.m_Prefix.size(), word.m_Prefix) == 0);
        }
        try {
            Xapian::Enquire enquire(s_Database);
            enquire.set_query(parsed->m_Query);
            if (!parsed->m_bRanked) {
                enquire.set_weighting_scheme(Xapian::BoolWeight());
            }
            const Xapian::MSet hits = enquire.get_mset(0, 10);
            for (auto it = hits.begin(); it != hits.end(); ++it) {
                Check(parsed->m_bRanked || it.get_weight() == 0);
            }
        } catch (const Xapian::Error&) {
            std::abort();
        }
    }
    return 0;
}
