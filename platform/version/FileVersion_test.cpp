/*
 * Checks the version reader against libraries built on the spot from resource scripts, in 32-bit
 * and 64-bit form. Intact files are compared with the expected words and with the readings of
 * pefile as an independent second opinion. The failure tests take the bytes of a good library,
 * confirm that it reads, then cut or overwrite a copy and look at the status. Most go through
 * ReadImageVersion, which needs no file for each variant; some cases go through ReadFileVersion to
 * cover the path from disk.
 */
#include "platform/version/FileVersion.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ByteOrder.h"
#include "platform/version/VersionTestSupport.h"
#include "testsupport/TestEnvironment.h"

namespace {

using plat::ErrorCode;
using plat::version::FixedVersion;
using quillora::testing::ReadFileBytes;
using quillora::testing::RunCommand;
using quillora::testing::VersionScript;
using quillora::testing::WindowsFormPath;
using quillora::testing::WriteFileBytes;
using Bits = quillora::testing::PeBits;

class VersionFileTest : public quillora::testing::FileTest {
protected:
    std::filesystem::path BuildLibrary(const std::string& in_Name, const std::string& in_Script,
                                       Bits in_Bits) {
        return quillora::testing::BuildLibrary(m_Temp.Path(), in_Name, in_Script, in_Bits);
    }

    // The fixed versions as Debian's pefile reads them, one line a file: "fileMS fileLS
    // productMS productLS", or "none" when it finds no version resource. One run for all the
    // files, since the interpreter's start dominates.
    static std::vector<std::string> PefileReadings(
        const std::vector<std::filesystem::path>& in_Files) {
        // With -c, Python puts "-c" itself in sys.argv[0], so the file names begin at sys.argv[1].
        std::vector<std::string> argv = {
            "/usr/bin/python3", "-c",
            "import pefile, sys\n"
            "for name in sys.argv[1:]:\n"
            "    v = getattr(pefile.PE(name), 'VS_FIXEDFILEINFO', None)\n"
            "    print('none' if not v else '%d %d %d %d' % (v[0].FileVersionMS,\n"
            "          v[0].FileVersionLS, v[0].ProductVersionMS, v[0].ProductVersionLS))\n"};
        for (const auto& file : in_Files) {
            argv.push_back(file.string());
        }
        const auto result = RunCommand(argv);
        // An EXPECT, since ASSERT cannot be used in a function that returns a value. After a
        // failed run the lines are still returned, and the caller has to check how many there are.
        EXPECT_EQ(result.m_lExitCode, 0) << result.m_Output;
        std::vector<std::string> lines;
        std::istringstream stream(result.m_Output);
        for (std::string line; std::getline(stream, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    // Without any output this gives an empty string, which differs from "none", so a failed run
    // cannot pass for a file without a version.
    static std::string PefileReading(const std::filesystem::path& in_File) {
        const std::vector<std::string> lines = PefileReadings({in_File});
        return lines.empty() ? std::string() : lines.front();
    }

    // Must keep the order and the single spaces of the script's print format, because the two
    // texts are compared as strings.
    static std::string Words(const FixedVersion& in_Version) {
        return std::to_string(in_Version.m_lFileVersionMs) + " " +
               std::to_string(in_Version.m_lFileVersionLs) + " " +
               std::to_string(in_Version.m_lProductVersionMs) + " " +
               std::to_string(in_Version.m_lProductVersionLs);
    }
};

// The conversion to unsigned wraps modulo 256, so a char of -1 becomes 0xFF and the file's bytes
// are kept.
std::vector<std::uint8_t> Bytes(const std::string& in_Text) {
    return std::vector<std::uint8_t>(in_Text.begin(), in_Text.end());
}

TEST_F(VersionFileTest, VersionsAgreeWithPefileFor32And64BitLibraries) {
    // The expected words pack two parts each, the first in the upper half: in "6,0,2800,1106" the
    // last two are 0x0AF0 and 0x0452, giving 0x0AF00452. The all-65535 case would show a sign
    // extension or a lost upper half, and the differing product versions would show the two
    // versions being swapped.
    const struct {
        const char* pFile;
        const char* pProduct;
        std::uint32_t lMs;
        std::uint32_t lLs;
    } kCases[] = {
        {"4,0,0,2", "5,50,3,7", 0x00040000u, 0x00000002u},
        {"1,2,3,4", "1,2,3,4", 0x00010002u, 0x00030004u},
        {"0,0,0,0", "0,0,0,1", 0u, 0u},
        {"65535,65535,65535,65535", "1,0,0,0", 0xFFFFFFFFu, 0xFFFFFFFFu},
        {"6,0,2800,1106", "6,0,2800,1106", 0x00060000u, 0x0AF00452u},
    };
    std::vector<std::filesystem::path> libraries;
    std::vector<std::string> whats;
    std::vector<std::string> ours;
    for (const Bits bits : {Bits::k32, Bits::k64}) {
        for (const auto& c : kCases) {
            const std::string what =
                std::string(c.pFile) + (bits == Bits::k32 ? " (32-bit)" : " (64-bit)");
            // The running count gives each library its own name, lib0 to lib9, so that all of them
            // still exist when pefile reads them together after the loop.
            const auto library = BuildLibrary("lib" + std::to_string(libraries.size()),
                                              VersionScript(c.pFile, c.pProduct), bits);
            const auto version = plat::version::ReadFileVersion(WindowsFormPath(library));
            // Has to stop the test here, as the lines below dereference the result.
            ASSERT_TRUE(version) << what << ": " << version.Message();
            EXPECT_EQ(version->m_lFileVersionMs, c.lMs) << what;
            EXPECT_EQ(version->m_lFileVersionLs, c.lLs) << what;
            libraries.push_back(library);
            whats.push_back(what);
            ours.push_back(Words(*version));
        }
    }
    const std::vector<std::string> theirs = PefileReadings(libraries);
    // Guards the indexing below: a short answer from pefile would otherwise be read past its end.
    ASSERT_EQ(theirs.size(), ours.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
        EXPECT_EQ(ours[i], theirs[i]) << whats[i];
    }
}

TEST_F(VersionFileTest, FilesWithoutAVersionResourceHaveNoVersion) {
    // A library with resources, but none of them a version.
    const auto strings =
        BuildLibrary("strings", "STRINGTABLE\nBEGIN\n  1 \"one\"\nEND\n", Bits::k32);
    // Makes sure that the built library really lacks a version, so that NotFound is the right
    // answer and not a miss by our reader.
    EXPECT_EQ(PefileReading(strings), "none");
    auto version = plat::version::ReadFileVersion(WindowsFormPath(strings));
    EXPECT_EQ(version.Code(), ErrorCode::NotFound);
    EXPECT_NE(version.Message().find("strings.dll"), std::string::npos) << version.Message();

    // A version resource under another name than the one the platform reads.
    const auto other = BuildLibrary("other", VersionScript("1,2,3,4", "1,2,3,4", 2), Bits::k64);
    EXPECT_EQ(plat::version::ReadFileVersion(WindowsFormPath(other)).Code(), ErrorCode::NotFound);

    // Not a program file at all, an empty file, a missing file and a folder.
    WriteFileBytes(TempPath("text.dll"), "MZ but nothing else follows this line");
    // The text has 37 characters, fewer than the 64 bytes of a DOS header, so it is refused for
    // its length before the signature is looked at.
    EXPECT_EQ(plat::version::ReadFileVersion(WindowsFormPath(TempPath("text.dll"))).Code(),
              ErrorCode::Unsupported);
    WriteFileBytes(TempPath("empty.dll"), "");
    EXPECT_EQ(plat::version::ReadFileVersion(WindowsFormPath(TempPath("empty.dll"))).Code(),
              ErrorCode::Unsupported);
    // This NotFound is the status of the failed open, passed on unchanged, and not that of a
    // missing resource.
    EXPECT_EQ(plat::version::ReadFileVersion(WindowsFormPath(TempPath("missing.dll"))).Code(),
              ErrorCode::NotFound);
    // For a folder any failure will do; no particular code is asked for.
    EXPECT_FALSE(plat::version::ReadFileVersion(WindowsFormPath(m_Temp.Path())));
}

TEST_F(VersionFileTest, TruncatedFilesAnswerAFailureAtEveryLength) {
    const auto library = BuildLibrary("whole", VersionScript("4,0,0,2", "4,0,0,2"), Bits::k32);
    const std::vector<std::uint8_t> whole = Bytes(ReadFileBytes(library));
    // The uncut bytes must read first, or the failures below would prove nothing about the cuts.
    ASSERT_TRUE(plat::version::ReadImageVersion(whole, "whole"));
    // The resource data lies at the end of the file: every shorter file loses some of it.
    std::size_t lLastFailure = 0;
    for (std::size_t lLength = 0; lLength < whole.size(); ++lLength) {
        const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + lLength);
        const auto version = plat::version::ReadImageVersion(cut, "cut");
        // A cut may still succeed when it removes only bytes the reader does not need; the version
        // must then be the true one.
        if (!version) {
            lLastFailure = lLength;
            EXPECT_FALSE(version.Message().empty());
        } else {
            EXPECT_EQ(version->m_lFileVersionMs, 0x00040000u) << lLength;
        }
    }
    // Keeps the loop from passing with hardly any failures: some cut longer than half the file
    // must have been refused.
    EXPECT_GT(lLastFailure, whole.size() / 2);
    // The file reader gives the same for a truncated file on disk.
    WriteFileBytes(TempPath("cut.dll"), std::string(whole.begin(), whole.begin() + 1000));
    EXPECT_FALSE(plat::version::ReadFileVersion(WindowsFormPath(TempPath("cut.dll"))));
}

TEST_F(VersionFileTest, HostileFieldsAnswerAFailureNeverACrash) {
    for (const Bits bits : {Bits::k32, Bits::k64}) {
        const auto library = BuildLibrary(bits == Bits::k32 ? "h32" : "h64",
                                          VersionScript("7,8,9,10", "1,1,1,1"), bits);
        const std::vector<std::uint8_t> whole = Bytes(ReadFileBytes(library));
        ASSERT_TRUE(plat::version::ReadImageVersion(whole, "whole"));

        // Every 32-bit word of the file overwritten with values that push offsets, counts and
        // sizes out of range: each read stays within the bytes (checked by the sanitizers
        // of CI builds) and a version, when one is still found, is the real one or read from
        // the damaged bytes.
        for (std::size_t lAt = 0; lAt + 4 <= whole.size(); lAt += 2) {
            // The values aim at different checks: all bits set, only the top bit (the marker in
            // directory entries), a large number without that bit, and zero for empty counts and
            // addresses. Because writes of 4 bytes advance by 2, fields that lie on a 2-byte
            // boundary are hit as well.
            for (const std::uint32_t lValue : {0xFFFFFFFFu, 0x80000000u, 0x7FFFFFF0u, 0u}) {
                std::vector<std::uint8_t> damaged = whole;
                plat::StoreLe32(damaged.data() + lAt, lValue);
                const auto version = plat::version::ReadImageVersion(damaged, "damaged");
                if (!version) {
                    EXPECT_FALSE(version.Message().empty());
                }
            }
        }

        // Random damage to many bytes at once.
        std::mt19937 random(1234);
        // The generator's fixed seed repeats the same damage on each run, so a failure can be
        // reproduced.
        for (int i = 0; i < 2000; ++i) {
            std::vector<std::uint8_t> damaged = whole;
            // Gives 1 to 8 writes; positions may repeat, and a byte may happen to receive its old
            // value.
            const int lFlips = 1 + static_cast<int>(random() % 8);
            for (int f = 0; f < lFlips; ++f) {
                damaged[random() % damaged.size()] = static_cast<std::uint8_t>(random());
            }
            (void)plat::version::ReadImageVersion(damaged, "damaged");
        }
    }
}

TEST_F(VersionFileTest, DamagedVersionBlocksAreCorrupt) {
    const auto library = BuildLibrary("block", VersionScript("3,1,0,0", "3,1,0,0"), Bits::k32);
    const std::vector<std::uint8_t> whole = Bytes(ReadFileBytes(library));
    // The fixed information starts with its signature; the root block 40 bytes before it.
    std::size_t lFixedAt = 0;
    // Searches for the signature instead of using a fixed offset, since its place depends on how
    // the library was linked.
    for (std::size_t i = 0; i + 4 <= whole.size(); ++i) {
        if (plat::LoadLe32(whole.data() + i) == 0xFEEF04BDu) {
            lFixedAt = i;
            break;
        }
    }
    // Also catches a signature that was not found: the offset is then still 0, and subtracting 40
    // would wrap.
    ASSERT_GE(lFixedAt, 40u);
    const std::size_t lBlockAt = lFixedAt - 40;

    // Offsets count from the block's start: its length at 0, the length of the fixed information
    // at 2, the key at 6. The length 20 ends inside the 40 bytes before the fixed information, and
    // 51 is one byte short of its 52.
    const struct {
        const char* pWhat;
        std::size_t lAt;
        std::uint16_t wValue;
        ErrorCode code;
    } kCases[] = {
        {"signature", lFixedAt, 0x1234, ErrorCode::Corrupt},
        {"key", lBlockAt + 6, u'X', ErrorCode::Corrupt},
        {"length beyond the resource", lBlockAt, 0xFFFF, ErrorCode::Corrupt},
        {"length within the header", lBlockAt, 20, ErrorCode::Corrupt},
        {"no fixed information", lBlockAt + 2, 0, ErrorCode::NotFound},
        {"short fixed information", lBlockAt + 2, 51, ErrorCode::NotFound},
    };
    for (const auto& c : kCases) {
        std::vector<std::uint8_t> damaged = whole;
        // Only two bytes change. For the signature this is the low half, so 0xFEEF04BD becomes
        // 0xFEEF1234.
        plat::StoreLe16(damaged.data() + c.lAt, c.wValue);
        const auto version = plat::version::ReadImageVersion(damaged, "damaged.dll");
        EXPECT_EQ(version.Code(), c.code) << c.pWhat << ": " << version.Message();
        EXPECT_NE(version.Message().find("damaged.dll"), std::string::npos) << c.pWhat;
    }
}

}  // namespace
