// Tables and compound indexes written by another FoxPro-format program (testdata/harbour-cdx,
// its README): read as that program reads them, and written so that both sides still agree.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ByteOrder.h"
#include "platform/xbase/CdxFile.h"
#include "platform/xbase/IndexRepair.h"
#include "platform/xbase/IndexedTable.h"
#include "platform/xbase/XbaseTestSupport.h"

namespace plat::xbase {
namespace {

using testing::Bytes;
using testing::Text;

const std::filesystem::path kFixtures = QUILLORA_XBASE_TESTDATA "/harbour-cdx";

// What the other program saw in a table (BASE.harbour-walks.txt).
struct TagWalks {
    std::string m_Expression;
    std::string m_Filter;
    bool m_bUnique = false;
    bool m_bDescending = false;
    std::vector<std::int32_t> m_Forward;
    std::vector<std::int32_t> m_Backward;
    std::vector<std::pair<std::string, std::int32_t>> m_Seeks;  // key bytes, record found
};
struct Memo {
    std::int32_t m_lRecord = 0;
    std::string m_Field;
    std::size_t m_lLength = 0;
    std::uint32_t m_lCrc = 0;
};
struct Walks {
    std::vector<std::string> m_TagOrder;
    std::map<std::string, TagWalks> m_Tags;
    std::vector<Memo> m_Memos;
};

std::vector<std::int32_t> Numbers(std::istream& io_In) {
    std::vector<std::int32_t> numbers;
    for (std::int32_t lNumber = 0; io_In >> lNumber;) {
        numbers.push_back(lNumber);
    }
    return numbers;
}

std::string FromHex(const std::string& in_Hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < in_Hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(in_Hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

Walks ReadWalks(const std::string& in_Base) {
    Walks walks;
    std::ifstream in(kFixtures / (in_Base + ".harbour-walks.txt"));
    EXPECT_TRUE(in) << in_Base;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string kind, tag, colon;
        words >> kind;
        if (kind == "tagdef") {
            std::vector<std::string> cells;
            std::istringstream tabs(line.substr(7));
            for (std::string cell; std::getline(tabs, cell, '\t');) {
                cells.push_back(cell);
            }
            cells.resize(5);
            walks.m_TagOrder.push_back(cells[0]);
            TagWalks& tagWalks = walks.m_Tags[cells[0]];
            tagWalks.m_Expression = cells[1];
            tagWalks.m_Filter = cells[2];
            tagWalks.m_bUnique = cells[3] == "1";
            tagWalks.m_bDescending = cells[4] == "1";
        } else if (kind == "fwd" || kind == "bwd") {
            words >> tag >> colon;
            (kind == "fwd" ? walks.m_Tags[tag].m_Forward : walks.m_Tags[tag].m_Backward) =
                Numbers(words);
        } else if (kind == "seek") {
            std::string hex;
            std::int32_t lRecord = 0;
            words >> tag >> hex >> lRecord;
            walks.m_Tags[tag].m_Seeks.emplace_back(FromHex(hex), lRecord);
        } else if (kind == "memo") {
            Memo memo;
            std::string length, crc;
            words >> memo.m_lRecord >> memo.m_Field >> length >> crc;
            memo.m_lLength = std::stoul(length.substr(4));
            memo.m_lCrc = static_cast<std::uint32_t>(std::stoul(crc.substr(4), nullptr, 16));
            walks.m_Memos.push_back(memo);
        }
    }
    return walks;
}

std::uint32_t Crc32(std::span<const std::uint8_t> in_Bytes) {
    std::uint32_t lCrc = 0xFFFFFFFFu;
    for (std::uint8_t byte : in_Bytes) {
        lCrc ^= byte;
        for (int i = 0; i < 8; ++i) {
            lCrc = (lCrc >> 1) ^ (0xEDB88320u & (0u - (lCrc & 1u)));
        }
    }
    return ~lCrc;
}

class OtherProgramsIndexTest : public testing::XbaseTest {
protected:
    // Copies the base's files into the temporary folder and opens the copy with its index.
    std::unique_ptr<DataFile> OpenCopy(const std::string& in_Base) {
        for (const char* pExtension : {".dbf", ".cdx", ".fpt"}) {
            std::filesystem::copy_file(kFixtures / (in_Base + pExtension),
                                       TempPath(in_Base + pExtension),
                                       std::filesystem::copy_options::overwrite_existing);
            std::filesystem::permissions(TempPath(in_Base + pExtension),
                                         std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add);
        }
        auto pTable = DataFile::Open(m_Context, TempPath(in_Base));
        EXPECT_NE(pTable, nullptr) << m_Context.LastError();
        if (pTable != nullptr) {
            EXPECT_NE(IndexedTable::OpenProduction(*pTable), nullptr) << m_Context.LastError();
        }
        return pTable;
    }

    static IndexedTable& IndexOf(DataFile& io_Table) {
        auto* pIndex = dynamic_cast<IndexedTable*>(io_Table.AttachedIndex());
        EXPECT_NE(pIndex, nullptr);
        return *pIndex;
    }

    // The records of the selected order that are not marked deleted, as the other program
    // walks with deleted records hidden.
    static std::vector<std::int32_t> WalkLive(DataFile& io_Table, bool in_bForward) {
        std::vector<std::int32_t> records;
        for (EngineResult r = in_bForward ? io_Table.Top() : io_Table.Bottom();
             r == EngineResult::kOk; r = io_Table.Skip(in_bForward ? 1 : -1)) {
            if (!io_Table.IsDeleted()) {
                records.push_back(io_Table.RecordNumber());
            }
        }
        return records;
    }

    // Every entry of every tag, by tag name.
    static std::map<std::string, std::vector<CdxEntry>> AllEntries(CdxIndex& in_Index) {
        std::map<std::string, std::vector<CdxEntry>> entries;
        for (std::size_t i = 0; i < in_Index.TagCount(); ++i) {
            Result<std::vector<CdxEntry>> tagEntries = in_Index.Entries(i);
            EXPECT_TRUE(tagEntries) << tagEntries.Message();
            entries[in_Index.Tag(i).m_Name] = tagEntries ? *tagEntries : std::vector<CdxEntry>{};
        }
        return entries;
    }
};

TEST_F(OtherProgramsIndexTest, WalksSeeksAndMemosAgreeWithTheOtherProgram) {
    for (const std::string base : {"first300", "reindexed300", "tiny"}) {
        SCOPED_TRACE(base);
        Walks walks = ReadWalks(base);
        auto pTable = OpenCopy(base);
        ASSERT_NE(pTable, nullptr);
        ASSERT_NE(pTable->AttachedIndex(), nullptr);
        IndexedTable& index = IndexOf(*pTable);
        std::vector<IndexTagInfo> tags = index.Tags();
        ASSERT_EQ(tags.size(), walks.m_TagOrder.size());
        for (std::size_t i = 0; i < tags.size(); ++i) {
            const std::string& name = walks.m_TagOrder[i];
            const TagWalks& expected = walks.m_Tags[name];
            SCOPED_TRACE(name);
            EXPECT_EQ(tags[i].m_Name, name);
            EXPECT_EQ(tags[i].m_Expression, expected.m_Expression);
            EXPECT_EQ(tags[i].m_Filter, expected.m_Filter);
            EXPECT_EQ(index.Index().Tag(i).m_bDescending, expected.m_bDescending);
            EXPECT_EQ(index.Index().Tag(i).m_bUnique, expected.m_bUnique);

            index.Select(name);
            EXPECT_EQ(WalkLive(*pTable, true), expected.m_Forward);
            EXPECT_EQ(WalkLive(*pTable, false), expected.m_Backward);
            std::size_t lMismatches = 0;
            for (const auto& [key, lRecord] : expected.m_Seeks) {
                IndexSeek found = index.Seek(key, true);
                while (found != IndexSeek::kEnd && found != IndexSeek::kFailed &&
                       pTable->IsDeleted() && pTable->Skip(1) == EngineResult::kOk) {
                }
                std::int32_t lFound = pTable->IsEof() ? 0 : pTable->RecordNumber();
                if (lFound != lRecord && ++lMismatches <= 3) {
                    ADD_FAILURE() << "seek " << key << " found " << lFound << ", the other program "
                                  << lRecord;
                }
            }
            EXPECT_EQ(lMismatches, 0u);
        }
        index.Select("");
        for (const Memo& memo : walks.m_Memos) {
            ASSERT_EQ(pTable->Go(memo.m_lRecord), EngineResult::kOk);
            std::vector<std::uint8_t> value;
            ASSERT_EQ(pTable->ReadMemo(*pTable->Field(memo.m_Field), value), EngineResult::kOk)
                << m_Context.LastError();
            EXPECT_EQ(value.size(), memo.m_lLength) << memo.m_lRecord << " " << memo.m_Field;
            EXPECT_EQ(Crc32(value), memo.m_lCrc) << memo.m_lRecord << " " << memo.m_Field;
        }
    }
}

// The free pages of an index, in the layout FoxPro-format programs share: the file header's
// free-list field (offset 4) names the first, 0 when none; each holds the next one's offset
// in its first 4 bytes (0 after the last) and zeros after it.
std::vector<std::uint32_t> FreePagesOf(const std::filesystem::path& in_Index) {
    std::ifstream in(in_Index, std::ios::binary);
    std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
    std::vector<std::uint32_t> pages;
    std::set<std::uint32_t> seen;
    for (std::uint32_t lPage = LoadLe32(&file[4]); lPage != 0;) {
        EXPECT_EQ(lPage % kCdxPageSize, 0u);
        EXPECT_GE(lPage, kCdxHeaderSize);
        EXPECT_LE(lPage + kCdxPageSize, file.size());
        EXPECT_TRUE(seen.insert(lPage).second) << "the free list loops at " << lPage;
        if (lPage % kCdxPageSize != 0 || lPage + kCdxPageSize > file.size() ||
            seen.size() < pages.size() + 1) {
            break;
        }
        pages.push_back(lPage);
        const std::uint8_t* pPage = &file[lPage];
        EXPECT_TRUE(std::all_of(pPage + 4, pPage + kCdxPageSize,
                                [](std::uint8_t in_Byte) { return in_Byte == 0; }))
            << "free page " << lPage << " holds more than the next one's offset";
        lPage = LoadLe32(pPage);
    }
    return pages;
}

TEST_F(OtherProgramsIndexTest, ThousandChangesKeepEveryTagExactAndTheFreeListShared) {
    for (const std::string base : {"first300", "reindexed300"}) {
        SCOPED_TRACE(base);
        auto pTable = OpenCopy(base);
        ASSERT_NE(pTable, nullptr);
        ASSERT_NE(pTable->AttachedIndex(), nullptr);
        const FieldLayout& name = *pTable->Field("NAME");
        const FieldLayout& city = *pTable->Field("CITY");
        const FieldLayout& code = *pTable->Field("CODE");
        const char* cities[] = {"Berlin", "Bonn", "Avila", "Zagreb", "bremen"};
        for (std::int32_t i = 0; i < 1000; ++i) {
            const std::string sName = "N" + std::to_string(i * 7919 % 1000) + "x";
            const std::string sCity = cities[i % 5];
            switch (i % 3) {
                case 0:
                    ASSERT_EQ(pTable->AppendStart(), EngineResult::kOk);
                    ASSERT_EQ(pTable->Blank(), EngineResult::kOk);
                    ASSERT_EQ(pTable->AssignText(code, "Z" + std::to_string(10000 + i)),
                              EngineResult::kOk);
                    ASSERT_EQ(pTable->AssignText(name, sName), EngineResult::kOk);
                    ASSERT_EQ(pTable->AssignText(city, sCity), EngineResult::kOk);
                    ASSERT_EQ(pTable->Append(), EngineResult::kOk)
                        << "append " << i << ": " << m_Context.LastError();
                    break;
                case 1:
                    ASSERT_EQ(pTable->Go(1 + i * 37 % pTable->RecordCount()), EngineResult::kOk);
                    ASSERT_EQ(pTable->AssignText(name, sName), EngineResult::kOk);
                    ASSERT_EQ(pTable->AssignText(city, sCity), EngineResult::kOk);
                    ASSERT_EQ(pTable->Write(), EngineResult::kOk)
                        << "update " << i << ": " << m_Context.LastError();
                    break;
                default:
                    ASSERT_EQ(pTable->Go(1 + i * 53 % pTable->RecordCount()), EngineResult::kOk);
                    ASSERT_EQ(i % 2 == 0 ? pTable->Delete() : pTable->Recall(), EngineResult::kOk);
                    ASSERT_EQ(pTable->Write(), EngineResult::kOk)
                        << "deletion " << i << ": " << m_Context.LastError();
                    break;
            }
        }
        IndexedTable& index = IndexOf(*pTable);
        Status checked = index.CheckAgainstRecords();
        EXPECT_TRUE(checked) << checked.Message();
        std::map<std::string, std::vector<CdxEntry>> kept = AllEntries(index.Index());
        Status rebuilt = index.OnRebuild(*pTable);
        ASSERT_TRUE(rebuilt) << rebuilt.Message();
        EXPECT_TRUE(kept == AllEntries(index.Index())) << "the changes and a rebuild disagree";
        ASSERT_EQ(pTable->Close(), EngineResult::kOk);

        // A rebuild packs the tags tighter than changes one by one: pages are left free.
        EXPECT_FALSE(FreePagesOf(TempPath(base + ".cdx")).empty());
    }
}

// A rebuild that cannot get the pages it needs (here: the free list leads to a page in use)
// fails before it writes a page: every tag still lists what it listed.
TEST_F(OtherProgramsIndexTest, ARebuildThatFindsNoPagesLeavesEveryTagAsItWas) {
    auto pTable = OpenCopy("first300");
    ASSERT_NE(pTable, nullptr);
    std::vector<std::vector<std::uint8_t>> records;
    for (std::int32_t i = 0; i < 3 * 300; ++i) {
        ASSERT_EQ(pTable->Go(1 + i % 300), EngineResult::kOk);
        records.emplace_back(pTable->RecordBytes().begin(), pTable->RecordBytes().end());
    }
    RecordLayout layout = pTable->Layout();
    ASSERT_EQ(pTable->Close(), EngineResult::kOk);
    const std::string path = TempPath("first300.cdx").string();
    auto pIndex = CdxIndex::Open(path, layout, false);
    ASSERT_TRUE(pIndex) << pIndex.Message();
    CdxIndex& index = **pIndex;
    std::map<std::string, std::vector<CdxEntry>> before = AllEntries(index);

    {
        Result<CdxFile> file = CdxFile::Open(path, false);
        ASSERT_TRUE(file);
        Result<std::vector<CdxEntry>> directory = CdxTree(*file, 0, 10).All();
        ASSERT_TRUE(directory);
        Result<CdxHeader> tagHeader = file->ReadHeader(directory->front().m_lRecord);
        ASSERT_TRUE(tagHeader);
        CdxHeader fileHeader = file->ReadHeader(0).Value();
        fileHeader.m_lFreeList = tagHeader->m_lRoot;  // a root: attributes 1 or 3
        ASSERT_TRUE(file->WriteHeader(0, fileHeader));
    }
    Status rebuilt = index.Rebuild(RecordsInMemory(records));
    EXPECT_EQ(rebuilt.Code(), ErrorCode::Corrupt) << rebuilt.Message();
    EXPECT_TRUE(before == AllEntries(index)) << "a tag was left half-changed";
}

// The header offsets of the tags of an index (its directory's entries) and the file header.
std::vector<std::uint32_t> HeaderOffsets(CdxFile& io_File) {
    Result<std::vector<CdxEntry>> directory = CdxTree(io_File, 0, 10).All();
    EXPECT_TRUE(directory) << directory.Message();
    std::vector<std::uint32_t> offsets{0};
    for (const CdxEntry& entry : directory ? *directory : std::vector<CdxEntry>{}) {
        offsets.push_back(entry.m_lRecord);
    }
    return offsets;
}

// The other program keeps its header and page lengths (0x0400, 0x0200) and a signature in
// bytes 16-23 of every header: no change is under way, no update unfinished, and our changes
// leave those bytes as they are.
TEST_F(OtherProgramsIndexTest, TheOtherProgramsHeaderBytesAreNeitherMarksNorOverwritten) {
    const std::string path = TempPath("first300.cdx").string();
    auto pTable = OpenCopy("first300");
    ASSERT_NE(pTable, nullptr);
    Result<CdxFile> file = CdxFile::Open(path, true);
    ASSERT_TRUE(file);
    std::vector<std::uint32_t> headers = HeaderOffsets(*file);
    auto lengthsAndSignatures = [&] {
        std::vector<std::uint8_t> bytes(8 * headers.size());
        for (std::size_t i = 0; i < headers.size(); ++i) {
            std::ifstream in(path, std::ios::binary);
            in.seekg(headers[i] + 16);
            in.read(reinterpret_cast<char*>(&bytes[8 * i]), 8);
        }
        return bytes;
    };
    const std::vector<std::uint8_t> before = lengthsAndSignatures();
    for (std::size_t i = 0; i < headers.size(); ++i) {
        EXPECT_EQ(before[8 * i + 1], 0x04) << "not the other program's header at " << headers[i];
        Result<bool> bChanging = file->ReadChangeMark(headers[i]);
        ASSERT_TRUE(bChanging);
        EXPECT_FALSE(*bChanging) << "header " << headers[i];
    }
    IndexRepair repair;
    ASSERT_TRUE(repair.Open(path, true));
    EXPECT_EQ(repair.Inspect().Value(), IndexRepair::State::kClean);

    // Appends that split leaves and raise new roots, through a writer's update.
    for (std::int32_t i = 0; i < 400; ++i) {
        ASSERT_EQ(pTable->AppendStart(), EngineResult::kOk);
        ASSERT_EQ(pTable->AssignText(*pTable->Field("NAME"), "A" + std::to_string(i)),
                  EngineResult::kOk);
        ASSERT_EQ(pTable->Append(), EngineResult::kOk) << m_Context.LastError();
    }
    EXPECT_EQ(lengthsAndSignatures(), before);
}

// An index made case-blind by the other program: 0 in the file header, 1 in each tag. Each
// tag folds as its header says, and the index counts as case-blind when rebuilt.
TEST_F(OtherProgramsIndexTest, EachTagFoldsCaseAsItsOwnHeaderSays) {
    auto pTable = OpenCopy("tiny");
    ASSERT_NE(pTable, nullptr);
    ASSERT_TRUE(
        IndexedTable::Create(*pTable, {{"NAME", "NAME", "", false, false}}, CdxCollation::kNoCase));
    ASSERT_EQ(pTable->Close(), EngineResult::kOk);
    const std::string path = TempPath("tiny.cdx").string();
    {
        Result<CdxFile> file = CdxFile::Open(path, false);
        ASSERT_TRUE(file);
        CdxHeader fileHeader = file->ReadHeader(0).Value();
        fileHeader.m_Collation = 0;
        ASSERT_TRUE(file->WriteHeader(0, fileHeader));
    }
    EXPECT_EQ(CdxIndex::RecordedCollation(path).Value(), CdxCollation::kNoCase);
    pTable = DataFile::Open(m_Context, TempPath("tiny"));
    ASSERT_NE(pTable, nullptr);
    std::shared_ptr<IndexedTable> pIndex = IndexedTable::OpenProduction(*pTable);
    ASSERT_NE(pIndex, nullptr) << m_Context.LastError();
    EXPECT_EQ(pIndex->Index().Collation(), CdxCollation::kNoCase);
    ASSERT_EQ(pTable->Go(1), EngineResult::kOk);
    std::string name = Text(pTable->FieldBytes(*pTable->Field("NAME")));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return static_cast<char>(std::tolower(c)); });
    pIndex->Select("NAME");
    EXPECT_EQ(pIndex->Seek(name, true), IndexSeek::kExact);
    Status checked = pIndex->CheckAgainstRecords();
    EXPECT_TRUE(checked) << checked.Message();
}

// Tags this engine cannot evaluate (expressions other programs allow, keys over Visual
// FoxPro's nullable fields) refuse a writable open, naming the tag: the tag would fall behind
// the records. Read-only, they are set aside: the table opens, its other tags and its record
// order serve, and a walk or a seek in the tag set aside says why it cannot.
TEST_F(OtherProgramsIndexTest, TagsThisEngineCannotEvaluateAreSetAsideAndTheTableIsNotChanged) {
    struct Case {
        const char* m_pTag;
        const char* m_pExpression;  // null: as it is
        const char* m_pFilter;      // null: as it is
        bool m_bNullable;           // the key one byte longer, the table with null flags
        const char* m_pSaid;
    };
    const Case cases[] = {
        {"CODEF", "STR(AGE,6)", nullptr, false, "STR(AGE,6)"},
        {"NAME", "DTOS(BIRTH)+NAME", nullptr, false, "DTOS(BIRTH)+NAME"},
        {"UNAMECITY", "TRIM(NAME)+CITY", nullptr, false, "TRIM(NAME)+CITY"},
        {"LIVE", nullptr, "!DELETED()", false, "!DELETED()"},
        {"CODEF", nullptr, "AGE > 30", false, "AGE > 30"},
        {"UCODE", nullptr, nullptr, true, "nullable keys are not supported"},
    };
    const Walks walks = ReadWalks("tiny");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pTag);
        ASSERT_NE(OpenCopy("tiny"), nullptr);  // copied afresh, and closed again at once
        {
            Result<CdxFile> file = CdxFile::Open(TempPath("tiny.cdx").string(), false);
            ASSERT_TRUE(file);
            Result<std::vector<CdxEntry>> directory = CdxTree(*file, 0, 10).All();
            ASSERT_TRUE(directory);
            auto entry = std::find_if(directory->begin(), directory->end(), [&](const CdxEntry& e) {
                return e.m_Key.substr(0, e.m_Key.find_last_not_of(' ') + 1) == c.m_pTag;
            });
            ASSERT_NE(entry, directory->end());
            CdxHeader header = file->ReadHeader(entry->m_lRecord).Value();
            header.m_Expression = c.m_pExpression ? c.m_pExpression : header.m_Expression;
            header.m_Filter = c.m_pFilter ? c.m_pFilter : header.m_Filter;
            header.m_wKeyLength += c.m_bNullable ? 1 : 0;
            ASSERT_TRUE(file->WriteHeader(entry->m_lRecord, header));
        }
        if (c.m_bNullable) {
            // Field 6 (ACTIVE) becomes the null flags of Visual FoxPro.
            std::fstream dbf(TempPath("tiny.dbf"), std::ios::in | std::ios::out | std::ios::binary);
            dbf.seekp(32 + 5 * 32 + 11);
            dbf.put('0');
        }
        auto pTable = DataFile::Open(m_Context, TempPath("tiny"));
        ASSERT_NE(pTable, nullptr) << m_Context.LastError();
        EXPECT_EQ(IndexedTable::OpenProduction(*pTable), nullptr);
        EXPECT_NE(m_Context.LastError().find(std::string("tag ") + c.m_pTag), std::string::npos)
            << m_Context.LastError();
        EXPECT_NE(m_Context.LastError().find(c.m_pSaid), std::string::npos);
        pTable.reset();

        Context reader;
        reader.GetSettings().m_bReadOnly = true;
        pTable = DataFile::Open(reader, TempPath("tiny"));
        ASSERT_NE(pTable, nullptr) << reader.LastError();
        std::shared_ptr<IndexedTable> pIndex = IndexedTable::OpenProduction(*pTable);
        ASSERT_NE(pIndex, nullptr) << reader.LastError();

        const auto& setAside = pIndex->Index().SetAsideTags();
        ASSERT_EQ(setAside.size(), 1u);
        EXPECT_EQ(setAside[0].m_Name, c.m_pTag);
        const std::string reason = setAside[0].m_Reason.Message();
        EXPECT_NE(reason.find(std::string("tag ") + c.m_pTag + " is set aside"), std::string::npos)
            << reason;
        EXPECT_NE(reason.find(c.m_pSaid), std::string::npos) << reason;
        EXPECT_EQ(pIndex->Tags().size(), walks.m_TagOrder.size() - 1);

        // The other tags and record order serve.
        for (const std::string& name : walks.m_TagOrder) {
            if (name != c.m_pTag) {
                pIndex->Select(name);
                EXPECT_EQ(WalkLive(*pTable, true), walks.m_Tags.at(name).m_Forward) << name;
            }
        }
        pIndex->Select("");
        std::int32_t lWalked = 0;
        for (EngineResult r = pTable->Top(); r == EngineResult::kOk; r = pTable->Skip(1)) {
            EXPECT_EQ(pTable->RecordNumber(), ++lWalked);
        }
        EXPECT_EQ(lWalked, pTable->RecordCount());
        // A walk by the tag set aside fails as a seek in it does, naming it: never a walk in
        // another order under its name.
        pIndex->Select(c.m_pTag);
        EXPECT_EQ(pTable->Top(), EngineResult::kFailed);
        EXPECT_NE(reader.LastError().find(reason), std::string::npos) << reader.LastError();
        EXPECT_EQ(pTable->Bottom(), EngineResult::kFailed);
        EXPECT_NE(reader.LastError().find(reason), std::string::npos) << reader.LastError();
        EXPECT_EQ(pIndex->Seek("A", true), IndexSeek::kFailed);
        EXPECT_NE(reader.LastError().find(reason), std::string::npos) << reader.LastError();
        EXPECT_FALSE(pIndex->Index().RequireEveryTagKept());
    }
}

// Another program holds a lock over the whole index (a POSIX lock of its process, as other
// xBase programs and lock tools take them): a change of the table waits for it a bounded
// time, then fails naming the index and the cause, and leaves the table as it was.
TEST_F(OtherProgramsIndexTest, ALockAnotherProgramHoldsEndsTheWaitWithAMessage) {
    ASSERT_NE(OpenCopy("tiny"), nullptr);  // copied, and closed again at once
    const std::string path = TempPath("tiny.cdx").string();
    int locked[2] = {-1, -1};
    int release[2] = {-1, -1};
    ASSERT_EQ(pipe(locked), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int fd = open(path.c_str(), O_RDWR);
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;  // from 0 to the end, and past it
        char byte = fd >= 0 && fcntl(fd, F_SETLK, &whole) == 0 ? 'y' : 'n';
        if (write(locked[1], &byte, 1) != 1 || read(release[0], &byte, 1) != 1) {
            _exit(2);
        }
        _exit(0);
    }
    // The other program lets go when the test ends, whichever way it ends.
    struct LetGo {
        int m_lRelease;
        pid_t m_Child;
        ~LetGo() { Now(); }
        void Now() {
            if (m_lRelease >= 0) {
                static_cast<void>(write(m_lRelease, "x", 1));
                int status = 0;
                waitpid(m_Child, &status, 0);
                m_lRelease = -1;
            }
        }
    } letGo{release[1], child};
    char byte = 0;
    ASSERT_EQ(read(locked[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'y') << "the other process could not lock the index";

    auto pTable = DataFile::Open(m_Context, TempPath("tiny"));
    ASSERT_NE(pTable, nullptr) << m_Context.LastError();
    ASSERT_NE(IndexedTable::OpenProduction(*pTable), nullptr) << m_Context.LastError();
    const std::int32_t lCount = pTable->RecordCount();
    ASSERT_EQ(pTable->AppendStart(), EngineResult::kOk);
    ASSERT_EQ(pTable->AssignText(*pTable->Field("NAME"), "waits"), EngineResult::kOk);
    EXPECT_EQ(pTable->Append(), EngineResult::kFailed);
    const std::string message = m_Context.LastError();
    EXPECT_NE(message.find(path), std::string::npos) << message;
    EXPECT_NE(message.find("locked by another program"), std::string::npos) << message;
    EXPECT_EQ(pTable->RecordCount(), lCount);

    // Once the other program lets go, the change goes through.
    letGo.Now();
    ASSERT_EQ(pTable->AppendStart(), EngineResult::kOk);
    ASSERT_EQ(pTable->AssignText(*pTable->Field("NAME"), "after"), EngineResult::kOk);
    EXPECT_EQ(pTable->Append(), EngineResult::kOk) << m_Context.LastError();
    Status checked = IndexOf(*pTable).CheckAgainstRecords();
    EXPECT_TRUE(checked) << checked.Message();
    for (int fd : {locked[0], locked[1], release[0], release[1]}) {
        close(fd);
    }
}

// A free page reads as zeros after its first 4 bytes (and as all zeros at the end of the
// list): a tag whose root is such a page is damaged, never an empty tag.
TEST_F(OtherProgramsIndexTest, ATagWhoseRootIsAFreePageIsDamaged) {
    ASSERT_NE(OpenCopy("tiny"), nullptr);  // copied, and closed again at once
    const std::string path = TempPath("tiny.cdx").string();
    {
        Result<CdxFile> file = CdxFile::Open(path, false);
        ASSERT_TRUE(file);
        Result<std::uint32_t> lFree = file->AppendSpace(kCdxPageSize);  // all zeros
        ASSERT_TRUE(lFree);
        std::uint32_t lHeader = HeaderOffsets(*file).back();  // UNAMECITY, last by name
        ASSERT_TRUE(file->WriteRoot(lHeader, *lFree));
    }
    auto pTable = DataFile::Open(m_Context, TempPath("tiny"));
    ASSERT_NE(pTable, nullptr);
    std::shared_ptr<IndexedTable> pIndex = IndexedTable::OpenProduction(*pTable);
    ASSERT_NE(pIndex, nullptr) << m_Context.LastError();
    Status checked = pIndex->CheckAgainstRecords();
    EXPECT_EQ(checked.Code(), ErrorCode::Corrupt);
    EXPECT_NE(checked.Message().find("the root is not marked as one"), std::string::npos)
        << checked.Message();
    pIndex->Select("UNAMECITY");
    EXPECT_EQ(pIndex->Seek("A", true), IndexSeek::kFailed);
    EXPECT_NE(m_Context.LastError().find("the root is not marked as one"), std::string::npos)
        << m_Context.LastError();
}

// The free list as each writer leaves it: pages are taken from its head, in its order, and
// the file grows only once it is empty; a page in use on it is refused, nothing taken.
TEST_F(OtherProgramsIndexTest, FreeListsAsEveryWriterLeavesThemAreTaken) {
    constexpr std::uint32_t kFirst = kCdxHeaderSize;  // the pages after the file header
    constexpr std::uint32_t kSecond = kFirst + kCdxPageSize;
    constexpr std::uint32_t kEnd = kSecond + kCdxPageSize;
    struct Case {
        const char* m_pName;
        std::uint32_t m_lHead;
        // The first 8 bytes of the two pages.
        std::array<std::uint8_t, 8> m_First;
        std::array<std::uint8_t, 8> m_Second;
        std::vector<std::uint32_t> m_Taken;  // then the file's end
        bool m_bRefused = false;
    };
    const Case cases[] = {
        {"no free page, as FoxPro-format programs write it", 0, {}, {}, {kEnd}},
        {"no free page, as -1", 0xFFFFFFFFu, {}, {}, {kEnd}},
        {"the shared layout, ended by 0", kSecond, {}, {0x00, 0x04}, {kSecond, kFirst, kEnd}},
        {"the shared layout, ended by -1",
         kFirst,
         {0x00, 0x06},
         {0xFF, 0xFF, 0xFF, 0xFF},
         {kFirst, kSecond, kEnd}},
        {"an earlier version's layout",
         kFirst,
         {0xFF, 0xFF, 0, 0, 0x00, 0x06},
         {0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
         {kFirst, kSecond, kEnd}},
        {"a leaf on the list", kFirst, {0x02, 0x00, 0x01, 0x00}, {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pName);
        Result<CdxFile> file = CdxFile::Create(TempPath("free.cdx").string());
        ASSERT_TRUE(file) << file.Message();
        CdxHeader header;
        header.m_wKeyLength = 10;
        header.m_lFreeList = c.m_lHead;
        ASSERT_TRUE(file->AppendSpace(kCdxHeaderSize + 2 * kCdxPageSize));
        ASSERT_TRUE(file->WriteHeader(0, header));
        CdxPage page{};
        std::copy(c.m_First.begin(), c.m_First.end(), page.begin());
        ASSERT_TRUE(file->WritePage(kFirst, page));
        page.fill(0);
        std::copy(c.m_Second.begin(), c.m_Second.end(), page.begin());
        ASSERT_TRUE(file->WritePage(kSecond, page));

        if (c.m_bRefused) {
            Result<std::uint32_t> lTaken = file->AllocatePage();
            EXPECT_EQ(lTaken.Code(), ErrorCode::Corrupt);
            EXPECT_NE(lTaken.Message().find("free-list page in use"), std::string::npos);
            EXPECT_EQ(file->ReadHeader(0)->m_lFreeList, c.m_lHead) << "the list was changed";
            continue;
        }
        for (std::uint32_t lExpected : c.m_Taken) {
            Result<std::uint32_t> lTaken = file->AllocatePage();
            ASSERT_TRUE(lTaken) << lTaken.Message();
            EXPECT_EQ(*lTaken, lExpected);
        }
        EXPECT_TRUE(IsNoFreePage(file->ReadHeader(0)->m_lFreeList));
    }
}

}  // namespace
}  // namespace plat::xbase
