#include "platform/ini/IniFile.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/TestEnvironment.h"

namespace plat::ini {
namespace {

using quillora::testing::ReadFileBytes;
using quillora::testing::WriteFileBytes;

class IniFileTest : public quillora::testing::FileTest {
protected:
    std::filesystem::path m_Ini = TempPath("Product.ini");
};

// The value, or nothing for any failure (a missing key, file or folder among them).
std::optional<std::string> Read(const std::filesystem::path& in_Path, std::string_view in_Section,
                                std::string_view in_Key) {
    Result<std::string> value = ReadValue(in_Path, in_Section, in_Key);
    return value ? std::optional<std::string>(*value) : std::nullopt;
}

// True on success; io_pError receives the message of a failure.
bool Write(const std::filesystem::path& in_Path, std::string_view in_Section,
           std::string_view in_Key, std::string_view in_Value, std::string* io_pError = nullptr) {
    const Status written = WriteValue(in_Path, in_Section, in_Key, in_Value);
    if (io_pError != nullptr) {
        *io_pError = written.Message();
    }
    return written.IsOk();
}

// One file with the oddities the product's settings files have: CR LF and LF lines mixed,
// comments, blanks around names and values, quotes, duplicates, a key written with a
// trailing blank, blank values, and no line end after the last line.
const char kOddFile[] =
    "; settings of the product\r\n"
    "[ProductInformation]\r\n"
    "Product=Quillora Reader\r\n"
    "No_of_disks =3\r\n"
    "  SKU  =  1234  \r\n"
    "DiskNo=\r\n"
    "Blank=   \r\n"
    "Quoted=\"  padded  \"\r\n"
    "Single='x'\n"
    "Mismatched=\"x'\n"
    "Lone=\"\n"
    "Twice=\"\"a\"\"\n"
    "Inline=value ; not a comment\n"
    ";Commented=1\n"
    "product=second\n"
    "NoEquals\n"
    "[ productinformation ]\n"
    "Later=hidden\n"
    "[Features]\n"
    "Caf\xC9=accent\n"
    "OnlineSite=http://example.invalid/a=b\n"
    "Last=no newline";

TEST_F(IniFileTest, ReadsValuesOfAnOddFile) {
    WriteFileBytes(m_Ini, kOddFile);
    struct Case {
        const char* m_Section;
        const char* m_Key;
        std::optional<std::string> m_Expected;
    };
    const Case cases[] = {
        {"ProductInformation", "Product", "Quillora Reader"},  // first of two wins
        {"PRODUCTINFORMATION", "PRODUCT", "Quillora Reader"},  // names ignore case
        {" ProductInformation ", "Product", "Quillora Reader"},
        {"ProductInformation", "No_of_disks ", "3"},  // the product's key with a blank
        {"ProductInformation", "No_of_disks", "3"},
        {"ProductInformation", "SKU", "1234"},
        {"ProductInformation", "DiskNo", ""},  // present but blank
        {"ProductInformation", "Blank", ""},
        {"ProductInformation", "Quoted", "  padded  "},
        {"ProductInformation", "Single", "x"},
        {"ProductInformation", "Mismatched", "\"x'"},
        {"ProductInformation", "Lone", "\""},
        {"ProductInformation", "Twice", "\"a\""},  // only one pair goes
        {"ProductInformation", "Inline", "value ; not a comment"},
        {"ProductInformation", ";Commented", std::nullopt},
        {"ProductInformation", "Commented", std::nullopt},
        {"ProductInformation", "NoEquals", std::nullopt},
        {"ProductInformation", "Later", std::nullopt},  // only the first section counts
        {"ProductInformation", "Missing", std::nullopt},
        {"Features", "caf\xE9", "accent"},  // code page 1252 letters ignore case too
        {"Features", "OnlineSite", "http://example.invalid/a=b"},
        {"Features", "Last", "no newline"},
        {"Features", "Product", std::nullopt},
        {"Missing", "Product", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Read(m_Ini, c.m_Section, c.m_Key), c.m_Expected)
            << "[" << c.m_Section << "] " << c.m_Key;
    }
}

TEST_F(IniFileTest, ReadsAMissingOrEmptyFileAsMissingValues) {
    EXPECT_EQ(Read(m_Ini, "A", "b"), std::nullopt);
    EXPECT_EQ(Read(TempPath("no/such/folder.ini"), "A", "b"), std::nullopt);
    WriteFileBytes(m_Ini, "");
    EXPECT_EQ(Read(m_Ini, "A", "b"), std::nullopt);
    EXPECT_EQ(Read(m_Temp.Path(), "A", "b"), std::nullopt);  // a folder, not a file
}

TEST_F(IniFileTest, ReadsLongValuesWhole) {
    std::string lValue(1299, 'v');
    std::string lLonger(5000, 'w');
    WriteFileBytes(m_Ini, "[S]\nLong=" + lValue + "\nLonger=" + lLonger + "\n");
    EXPECT_EQ(Read(m_Ini, "S", "Long"), lValue);
    EXPECT_EQ(Read(m_Ini, "S", "Longer"), lLonger);
}

TEST_F(IniFileTest, ReadsTheFileAnewOnEveryRead) {
    WriteFileBytes(m_Ini, "[S]\nK=1\n");
    EXPECT_EQ(Read(m_Ini, "S", "K"), "1");
    WriteFileBytes(m_Ini, "[S]\nK=2\n");
    EXPECT_EQ(Read(m_Ini, "S", "K"), "2");
}

TEST_F(IniFileTest, WritesIntoOddFilesKeepingEveryOtherLine) {
    struct Case {
        const char* m_Name;
        const char* m_Before;
        const char* m_Section;
        const char* m_Key;
        const char* m_Value;
        const char* m_After;
    };
    const Case cases[] = {
        {"missing file", nullptr, "S", "K", "v", "[S]\r\nK=v\r\n"},
        {"empty file", "", "S", "K", "v", "[S]\r\nK=v\r\n"},
        {"replace keeps spelling and line end", "; c\r\n[s]\r\n k =old\r\nX=1\n", "S", "K", "new",
         "; c\r\n[s]\r\nk=new\r\nX=1\n"},
        {"trailing blank key", "[P]\r\nNo_of_disks=1\r\n", "P", "No_of_disks ", "2",
         "[P]\r\nNo_of_disks=2\r\n"},
        {"first duplicate replaced", "[S]\nK=1\nK=2\n", "S", "k", "3", "[S]\nK=3\nK=2\n"},
        {"new key after the section's last pair", "[S]\nA=1\n\n; about T\n[T]\nB=2\n", "S", "K",
         "v", "[S]\nA=1\nK=v\n\n; about T\n[T]\nB=2\n"},
        {"new key in an empty section", "[S]\n[T]\n", "S", "K", "v", "[S]\nK=v\n[T]\n"},
        {"no final newline, new key", "[S]\nA=1", "S", "K", "v", "[S]\nA=1\nK=v\n"},
        {"no final newline, new section", "[S]\r\nA=1", "T", "K", "v",
         "[S]\r\nA=1\r\n\r\n[T]\r\nK=v\r\n"},
        {"no final newline, replace", "[S]\nK=1", "S", "K", "2", "[S]\nK=2"},
        {"blank value replaced", "[S]\nK=\n", "S", "K", "v", "[S]\nK=v\n"},
        {"blank value written", "[S]\nK=v\n", "S", "K", "", "[S]\nK=\n"},
        {"new section after a blank line", "[S]\nA=1\n\n", "T", "K", "v", "[S]\nA=1\n\n[T]\nK=v\n"},
        {"bytes kept", "[S]\nA=\xE9\x01\n", "S", "K", "\xFF", "[S]\nA=\xE9\x01\nK=\xFF\n"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(m_Ini);
        if (c.m_Before != nullptr) {
            WriteFileBytes(m_Ini, c.m_Before);
        }
        std::string lError;
        ASSERT_TRUE(Write(m_Ini, c.m_Section, c.m_Key, c.m_Value, &lError))
            << c.m_Name << ": " << lError;
        EXPECT_EQ(ReadFileBytes(m_Ini), c.m_After) << c.m_Name;
        EXPECT_EQ(Read(m_Ini, c.m_Section, c.m_Key), c.m_Value) << c.m_Name;
    }
}

TEST_F(IniFileTest, RefusesBadWritesAndLeavesTheFileAsItWas) {
    const std::string kBefore = "[S]\nK=1\n";
    WriteFileBytes(m_Ini, kBefore);
    struct Case {
        const char* m_Section;
        const char* m_Key;
        const char* m_Value;
    };
    const Case cases[] = {
        {"S", "K", "1\r\n[Injected]"},
        {"S", "K", "a\nb"},
        {"S]x", "K", "v"},
        {"S\n", "K", "v"},
        {"", "K", "v"},
        {"S", "", "v"},
        {"S", "  ", "v"},
        {"S", "a=b", "v"},
        {"S", ";K", "v"},
        {"S", "[K]", "v"},
    };
    for (const Case& c : cases) {
        std::string lError;
        EXPECT_FALSE(Write(m_Ini, c.m_Section, c.m_Key, c.m_Value, &lError))
            << c.m_Section << " " << c.m_Key;
        EXPECT_NE(lError.find(m_Ini.string()), std::string::npos) << lError;
        EXPECT_EQ(ReadFileBytes(m_Ini), kBefore);
    }

    std::string lError;
    EXPECT_FALSE(Write(TempPath("missing/x.ini"), "S", "K", "v", &lError));
    EXPECT_NE(lError.find("missing/x.ini"), std::string::npos) << lError;
}

TEST_F(IniFileTest, RefusesToWriteAReadOnlyFileEvenAsRoot) {
    WriteFileBytes(m_Ini, "[S]\nK=1\n");
    std::filesystem::permissions(m_Ini, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    std::string lError;
    EXPECT_FALSE(Write(m_Ini, "S", "K", "2", &lError));
    EXPECT_NE(lError.find("read-only"), std::string::npos) << lError;
    EXPECT_EQ(Read(m_Ini, "S", "K"), "1");
}

TEST_F(IniFileTest, ReplacesTheFileWholeKeepingItsPermissionsAndNoTemporaryFiles) {
    WriteFileBytes(m_Ini, "[S]\nK=1\n");
    std::filesystem::permissions(m_Ini, std::filesystem::perms::owner_read |
                                            std::filesystem::perms::owner_write |
                                            std::filesystem::perms::group_read);
    struct stat before {};
    ASSERT_EQ(stat(m_Ini.c_str(), &before), 0);
    ASSERT_TRUE(Write(m_Ini, "S", "K", "2"));
    struct stat after {};
    ASSERT_EQ(stat(m_Ini.c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);  // a new file took the name: never written in place
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    std::vector<std::string> lNames;
    for (const auto& entry : std::filesystem::directory_iterator(m_Temp.Path())) {
        lNames.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(lNames, std::vector<std::string>{"Product.ini"});
}

TEST_F(IniFileTest, ConcurrentWritersLoseNoUpdate) {
    const int kWriters = 4;
    const int kKeysEach = 25;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([this, w] {
            for (int k = 0; k < kKeysEach; ++k) {
                std::string lKey = "W" + std::to_string(w) + "K" + std::to_string(k);
                EXPECT_TRUE(Write(m_Ini, "S" + std::to_string(k % 3), lKey, lKey));
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    for (int w = 0; w < kWriters; ++w) {
        for (int k = 0; k < kKeysEach; ++k) {
            std::string lKey = "W" + std::to_string(w) + "K" + std::to_string(k);
            EXPECT_EQ(Read(m_Ini, "S" + std::to_string(k % 3), lKey), lKey);
        }
    }
}

TEST_F(IniFileTest, AMissingValueIsNotFoundAndAFailureNamesTheFile) {
    WriteFileBytes(m_Ini, "[S]\nK=1\n");
    EXPECT_EQ(ReadValue(m_Ini, "S", "Other").Code(), ErrorCode::NotFound);
    EXPECT_EQ(ReadValue(m_Ini, "Other", "K").Code(), ErrorCode::NotFound);
    EXPECT_EQ(ReadValue(TempPath("none.ini"), "S", "K").Code(), ErrorCode::NotFound);
    const Result<std::string> folder = ReadValue(m_Temp.Path(), "S", "K");
    EXPECT_EQ(folder.Code(), ErrorCode::IsFolder);
    EXPECT_NE(folder.Message().find(m_Temp.Path().string()), std::string::npos);
}

// A NUL byte would cut the text short for any reader in C, and a file that never ends must
// not be read into memory without bound.
TEST_F(IniFileTest, RefusesNulBytesAndFilesBeyondTheLimit) {
    WriteFileBytes(m_Ini, "[S]\nK=1\n");
    using namespace std::string_literals;
    const std::string nul = "a\0b"s;
    struct Case {
        std::string m_Section, m_Key, m_Value;
    };
    for (const Case& c : {Case{nul, "K", "v"}, Case{"S", nul, "v"}, Case{"S", "K", nul}}) {
        const Status written = WriteValue(m_Ini, c.m_Section, c.m_Key, c.m_Value);
        EXPECT_EQ(written.Code(), ErrorCode::InvalidName) << written.Message();
        EXPECT_EQ(ReadFileBytes(m_Ini), "[S]\nK=1\n");
    }

    const Result<std::string> device = ReadValue("/dev/zero", "S", "K");
    EXPECT_EQ(device.Code(), ErrorCode::TooLong) << device.Message();
    WriteFileBytes(m_Ini, "[S]\nK=1\n" + std::string(kMaxIniFileSize, ';'));
    EXPECT_EQ(ReadValue(m_Ini, "S", "K").Code(), ErrorCode::TooLong);
    EXPECT_EQ(WriteValue(m_Ini, "S", "K", "2").Code(), ErrorCode::TooLong);
    WriteFileBytes(m_Ini, "[S]\nK=1\n" + std::string(kMaxIniFileSize - 8, ';'));
    EXPECT_EQ(*ReadValue(m_Ini, "S", "K"), "1");
}

}  // namespace
}  // namespace plat::ini
