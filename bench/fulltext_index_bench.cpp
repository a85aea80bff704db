// Indexing books into the full-text engine: a book of generated articles (about 5 KB of text and
// 20 zones each: marker values and date ranges) is written into the sample library's installed
// book, then indexed through the full-text control as the program indexes a book: items read
// from the book's tables, index documents composed, the kit's tokenizer and terms, one commit.
// The reference indexes the same articles with plain Xapian (TermGenerator over the same words
// with the same stemmer and stemming strategy, positions, the same document keys, zone terms and
// value slots, one commit at the end, Xapian's default flush threshold for both) from texts held
// in memory. Both sides start from a trimmed heap.
//
// Prints `index-10k ours <s> xapian-raw <s> ratio <r>` and `index-50k ...`. Arguments: the
// article counts to run (default 10000 50000).
#include <malloc.h>
#include <xapian.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/SampleLibraryBench.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdLibraryKind.h"
#include "foundation/KruNormalise.h"
#include "foundation/KruText.h"
#include "installer/KrdRegisterAllTypes.h"
#include "library/KrdBook.h"
#include "platform/fulltext/FullText.h"
#include "search/IndexBookItems.h"
#include "search/KrdQryControlVerity.h"
#include "storage/KrdMediaType.h"
#include "storage/KrdTable.h"
#include "storage/tables/KrdTreeTable.h"
#include "storage/tables/KrdViewdataTable.h"
#include "testsupport/TestEnvironment.h"

namespace {

constexpr const char* kProgram = "fulltext_index_bench";
constexpr int kPlainZones = 18;
constexpr std::size_t kBodyBytes = 5000;

// One generated article.
struct Article {
    std::string m_Name;
    unsigned m_lMediaType = KindNumber(KrdMediaType::kAnimation);  // as stored
    std::vector<std::vector<std::string>> m_Values;                // per plain zone, its values
    std::string m_Dates[2][2];  // per date zone, start and end "MM/DD/YYYY"
    std::string m_Body;
};

class Generator {
public:
    explicit Generator(std::uint32_t in_lSeed) : m_lState(in_lSeed) {
        static const char* const kSyllables[] = {"ka",  "lo",  "mer", "tin", "sa",  "ru",
                                                 "ven", "do",  "pri", "al",  "zen", "bor",
                                                 "qui", "est", "nar", "fel"};
        for (int i = 0; i < 3000; ++i) {
            std::string word;
            for (int n = 1 + Next(3); n >= 0; --n) {
                word += kSyllables[Next(16)];
            }
            m_Words.push_back(word);
        }
    }
    int Next(int in_lBound) {
        m_lState = m_lState * 1664525u + 1013904223u;
        return static_cast<int>((m_lState >> 8) % static_cast<std::uint32_t>(in_lBound));
    }
    const std::string& Word() { return m_Words[static_cast<std::size_t>(Next(3000))]; }

    Article Make(std::uint32_t in_lID) {
        Article article;
        article.m_Name = "Article " + std::to_string(in_lID) + " " + Word();
        article.m_lMediaType = 1 + static_cast<unsigned>(Next(8));
        for (int lZone = 0; lZone < kPlainZones; ++lZone) {
            std::vector<std::string> values;
            for (int n = 1 + Next(2); n > 0; --n) {
                values.push_back(Word() + " " + Word());
            }
            article.m_Values.push_back(values);
        }
        for (auto& range : article.m_Dates) {
            const int lYear = 1500 + Next(500);
            range[0] = Date(lYear);
            range[1] = Date(lYear + Next(30));
        }
        while (article.m_Body.size() < kBodyBytes) {
            for (int n = 4 + Next(12); n > 0; --n) {
                article.m_Body += Word();
                article.m_Body += n > 1 ? " " : ". ";
            }
        }
        return article;
    }

private:
    std::string Date(int in_lYear) {
        char text[16];
        std::snprintf(text, sizeof text, "%02d/%02d/%04d", 1 + Next(12), 1 + Next(28), in_lYear);
        return text;
    }

    std::uint32_t m_lState;
    std::vector<std::string> m_Words;
};

std::string ZoneName(int in_lZone) {
    return "field" + std::to_string(in_lZone);
}

const char* const kDateZones[] = {"period", "reign"};

// The article's text as the book stores it: its marker comments, then the body.
std::string StoredText(const Article& in_Article) {
    std::string text;
    for (int lZone = 0; lZone < kPlainZones; ++lZone) {
        text += "<!" + ZoneName(lZone) + "=";
        for (std::size_t n = 0; n < in_Article.m_Values[lZone].size(); ++n) {
            text += (n > 0 ? ";" : "") + in_Article.m_Values[lZone][n];
        }
        text += ">";
    }
    for (int lZone = 0; lZone < 2; ++lZone) {
        text += std::string("<!") + kDateZones[lZone] + " (date)=" + in_Article.m_Dates[lZone][0] +
                "|" + in_Article.m_Dates[lZone][1] + ">";
    }
    return text + "<p>" + in_Article.m_Body + "</p>";
}

void WriteBook(KrdLibrary& io_Library, const std::vector<Article>& in_Articles) {
    KrdTreeTable tree;
    CreateSampleTable(tree, SampleBookPath(io_Library, KrdLibraryKind::kMediaTable,
                                           kInstalledBookIsbn, KrdPathLocation::kDataOnly));
    KrdViewdataTable viewdata;
    CreateSampleTable(viewdata, SampleBookPath(io_Library, KrdLibraryKind::kViewdataTable,
                                               kInstalledBookIsbn, KrdPathLocation::kDataOnly));
    KrdTable& treeTable = *tree.GetTable();
    KrdTable& viewTable = *viewdata.GetTable();
    std::uint32_t lID = 1;
    for (const Article& article : in_Articles) {
        const wstring name = WidenText(article.m_Name);
        const wstring text = WidenText(StoredText(article));
        CheckSample(
            treeTable.AppendStart() == 0 && treeTable.Blank() == 0 &&
                treeTable.AssignUInt32("ID", lID) == 0 &&
                treeTable.AssignString("NAME", name) == 0 &&
                treeTable.AssignString("NAMESORT", MakeCompareKey(name)) == 0 &&
                treeTable.AssignUInt32("PARENTID", lID == 1 ? 0 : 1) == 0 &&
                treeTable.AssignUInt32("CHILDNUM", lID) == 0 &&
                treeTable.AssignUInt32("NUMCHILD", 0) == 0 &&
                treeTable.AssignByte("MOTYPE", 1) == 0 &&
                treeTable.AssignByte(
                    "MEDIATYP", StoredMediaType(MediaTypeFromStored(article.m_lMediaType))) == 0 &&
                treeTable.AssignByte("DOTYPE", StoredDOType(KrdDOType::kQLMedia)) == 0 &&
                treeTable.Append() == 0,
            "the generated tree");
        // The text is the caption as well: the index text is the same whichever the medium's
        // presentation reads.
        CheckSample(viewTable.AppendStart() == 0 && viewTable.Blank() == 0 &&
                        viewTable.AssignUInt32("ID", lID) == 0 &&
                        viewTable.AssignByte("FORMAT", 8) == 0 &&
                        viewTable.AssignByte("LOCATION", 3) == 0 &&
                        viewTable.AssignString("VIEWDATA", text) == 0 &&
                        viewTable.AssignString("CAPTION", text) == 0 && viewTable.Append() == 0,
                    "the generated view data");
        ++lID;
    }
}

// The reference: the same articles indexed with plain Xapian, under the keys the program gives
// them (in_Keys, one per article) and with the values it stores: the title and the media type,
// each also in its sort form, then the date zones.
double IndexRaw(const std::filesystem::path& in_Folder, const std::vector<Article>& in_Articles,
                const std::vector<std::string>& in_Keys) {
    const bench::Clock::time_point start = bench::Clock::now();
    Xapian::WritableDatabase database(in_Folder.string(), Xapian::DB_CREATE_OR_OVERWRITE);
    Xapian::TermGenerator generator;
    generator.set_stemmer(Xapian::Stem("english"));
    generator.set_stemming_strategy(Xapian::TermGenerator::STEM_SOME);
    for (std::size_t lArticle = 0; lArticle < in_Articles.size(); ++lArticle) {
        const Article& article = in_Articles[lArticle];
        const std::string& key = in_Keys[lArticle];
        const std::string media = std::to_string(article.m_lMediaType);
        Xapian::Document document;
        document.set_data(key);
        document.add_boolean_term("Q" + key);
        document.add_value(plat::fulltext::kTitleSlot, article.m_Name);
        document.add_value(plat::fulltext::kMediaSlot, media);
        document.add_value(plat::fulltext::kTitleOrderSlot, article.m_Name);
        document.add_value(plat::fulltext::kMediaOrderSlot,
                           std::string(10 - media.size(), '0') + media);
        document.add_boolean_term("XMEDIA:" + media);
        document.add_boolean_term("XALLMEDIA:true");
        for (int lZone = 0; lZone < kPlainZones; ++lZone) {
            std::string prefix = ZoneName(lZone);
            for (char& c : prefix) {
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
            for (const std::string& value : article.m_Values[lZone]) {
                document.add_boolean_term("X" + prefix + ":" + value);
            }
        }
        unsigned lSlot = plat::fulltext::kFirstZoneSlot;
        for (int lZone = 0; lZone < 2; ++lZone) {
            for (int lEnd = 0; lEnd < 2; ++lEnd) {
                const std::string& date = article.m_Dates[lZone][lEnd];
                const std::string word = std::to_string(2147483647L + std::stol(date.substr(6))) +
                                         "M" + date.substr(0, 2) + "D" + date.substr(3, 2);
                std::string prefix =
                    std::string("X") + kDateZones[lZone] + (lEnd ? "END:" : "START:");
                for (char& c : prefix) {
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                }
                document.add_value(lSlot++, word);
                document.add_boolean_term(prefix + word);
                document.add_boolean_term(prefix + word.substr(10));
            }
        }
        generator.set_document(document);
        generator.index_text(article.m_Name, 1, "XST:");
        generator.set_termpos(0);
        generator.index_text(article.m_Name + " " + article.m_Body);
        database.replace_document("Q" + key, document);
    }
    database.commit();
    return bench::Seconds(start);
}

void Run(std::uint32_t in_lCount, const std::filesystem::path& in_Root) {
    Generator generator(in_lCount);
    std::vector<Article> articles;
    articles.reserve(in_lCount);
    for (std::uint32_t lID = 1; lID <= in_lCount; ++lID) {
        articles.push_back(generator.Make(lID));
    }
    const std::filesystem::path root = in_Root / ("book-" + std::to_string(in_lCount));
    bench::WriteOverSampleLibrary(kProgram, root,
                                  [&](KrdLibrary& io_Library) { WriteBook(io_Library, articles); });
    const std::filesystem::path config = root / "QryConfig";
    std::filesystem::create_directories(config);
    const wstring configPath = bench::WindowsPath(kProgram, config);
    bench::CheckStep(kProgram, KrdQryControlVerity::CreateLocaleFolders(configPath),
                     "locale folders");

    KrdLibrary library;
    bench::CheckStep(kProgram, bench::OpenSampleLibrary(kProgram, library, root, 8), "library");
    KrdBook* pBook = library.GetBookOfID(1);
    bench::CheckStep(kProgram, pBook != nullptr, "book");
    KrdQryControlVerity control;
    control.Open(configPath, u"", nullptr);
    // Each side starts from a trimmed heap and pays for faulting in the memory it indexes with:
    // the side that runs second would otherwise reuse the pages the first one left mapped.
    malloc_trim(0);
    const bench::Clock::time_point start = bench::Clock::now();
    const bool bIndexed = IndexBookItems(control, pBook);
    const double ours = bench::Seconds(start);
    if (!bIndexed) {
        std::fprintf(stderr, "%s: %s\n", kProgram, control.GetLastFailure().Message().c_str());
    }
    bench::CheckStep(kProgram, bIndexed, "indexing through the control");
    plat::fulltext::Collection* pCollection = nullptr;
    bench::CheckStep(kProgram,
                     control.GetBookCollection(pBook, false, pCollection) &&
                         pCollection->DocumentCount() && *pCollection->DocumentCount() == in_lCount,
                     "document count");

    std::vector<std::string> keys;
    keys.reserve(in_lCount);
    for (std::uint32_t lID = 1; lID <= in_lCount; ++lID) {
        keys.push_back(KrdQryControlVerity::MakeDocumentKey(pBook, lID));
    }
    malloc_trim(0);
    const double raw = IndexRaw(root / "raw", articles, keys);
    std::printf("index-%uk ours %.3f xapian-raw %.3f ratio %.2f\n", in_lCount / 1000, ours, raw,
                ours / raw);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    RegisterAllTypes();
    std::vector<std::uint32_t> counts;
    for (int i = 1; i < argc; ++i) {
        counts.push_back(static_cast<std::uint32_t>(std::strtoul(argv[i], nullptr, 10)));
    }
    if (counts.empty()) {
        counts = {10000, 50000};
    }
    // A fresh folder of its own, so that runs side by side never share or remove each
    // other's files.
    const quillora::testing::TempFolder temp;
    const std::filesystem::path root = temp / "fulltext_index_bench";
    for (const std::uint32_t lCount : counts) {
        Run(lCount, root);
        std::filesystem::remove_all(root);
    }
    return 0;
}
