// Tables and compound indexes written by another FoxPro-format program (testdata/harbour-cdx,
// its README): read as that program reads them, and written so that both sides still agree.
#include <gtest/gtest.h>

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
                                       TempPath(in_Base + pExtension));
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
