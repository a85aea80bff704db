// KrdCompress over the real libraries built beside the test program.
#include "storage/compress/KrdCompress.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/KruText.h"
#include "platform/compress/CompressTestData.h"
#include "platform/fs/Attributes.h"
#include "platform/fs/DriveMap.h"
#include "platform/fs/PathMap.h"
#include "testsupport/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using plat::compress::testing::RandomBytes;
using plat::compress::testing::TreeOf;
using quillora::testing::ReadFileBytes;
using quillora::testing::RunCommand;
using quillora::testing::WriteFileBytes;

wstring W(const fs::path& in_Path) {
    return WidenText(in_Path.string());
}

// Builds text that compresses well and is the same at each call, so an expected value can be built
// anew. The first sentence is 38 bytes and numbered 0; 38 % 13 is 12, and each later sentence is
// 39 bytes, a multiple of 13, so every one after the first is numbered 12.
std::string Repeated(size_t in_lLength) {
    std::string text;
    while (text.size() < in_lLength) {
        text += "Chapter " + std::to_string(text.size() % 13) + ": the river runs to the sea. ";
    }
    // The loop stops at the first whole sentence that reaches the length, so the last one is cut
    // to give exactly the length asked for.
    text.resize(in_lLength);
    return text;
}

// Returns a temporary: where a test passes Bytes(text).data() straight to a call, the bytes live
// until that full expression ends, which covers the call but nothing after it.
KrdByteBuffer Bytes(const std::string& in_Text) {
    return KrdByteBuffer(in_Text.begin(), in_Text.end());
}

class KrdCompressTest : public quillora::testing::FileTest {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without the
    // drive map folder.
    void SetUp() override { ASSERT_TRUE(plat::fs::DriveMapFolder()); }

    // Makes the folder that the archive tests pack: compressible and random files, two that differ
    // only in extension for ExtractFile, and one in a subfolder. The files hold 12000 + 700 + 333
    // + 4096 = 17129 bytes, the sum the size checks expect.
    fs::path MakeBook() {
        const fs::path folder = TempPath("book");
        fs::create_directories(folder / "media");
        WriteFileBytes(folder / "book.dbf", Repeated(12000));
        WriteFileBytes(folder / "libentry.dbf", Repeated(700));
        WriteFileBytes(folder / "libentry.fpt", RandomBytes(333, 2));
        WriteFileBytes(folder / "media" / "a.gif", RandomBytes(4096, 3));
        return folder;
    }

    // Made anew for each test before SetUp runs. It is the first compressor alive and holds slot
    // 0, so one made inside a test body gets slot 1.
    KrdCompress m_Compress;
};

TEST_F(KrdCompressTest, SecondCompressorLoadsTheSecondCopyAndAThirdIsRefused) {
    EXPECT_EQ(m_Compress.GetSlot(), 0);
    {
        // Lives only to the end of this block: both slots are taken while the third is tried, and
        // slot 1 is free again afterwards.
        KrdCompress second;
        EXPECT_EQ(second.GetSlot(), 1);
        EXPECT_THROW(KrdCompress(), std::runtime_error);
    }
    // The freed slot is taken again, and the copies work side by side.
    auto pSecond = std::make_unique<KrdCompress>();
    EXPECT_EQ(pSecond->GetSlot(), 1);
    const std::string text = Repeated(5000);
    KrdByteBuffer stored;
    // One copy of the library compresses and the other expands. The second compressor has no kept
    // value of this form, so it must really expand it, which shows that the stored form does not
    // depend on the slot.
    m_Compress.MemoCompress(stored, Bytes(text).data(), static_cast<uint32_t>(text.size()));
    KrdByteBuffer value;
    EXPECT_TRUE(pSecond->MemoExpand(value, stored.data(), static_cast<uint32_t>(stored.size())));
    EXPECT_EQ(value, Bytes(text));
}

// The library keeps state for the process (the drive map's caches, with a descriptor that
// watches the map folder): compressors made and freed one after the other, each reading an
// archive by its drive path, must not leave that state behind once per compressor.
TEST_F(KrdCompressTest, CompressorsMadeOneAfterTheOtherLeaveNoDescriptorsBehind) {
    const fs::path archive = TempPath("book.qxb");
    ASSERT_TRUE(m_Compress.PackFile(W(MakeBook()), W(archive)));
    const plat::Result<std::string> drivePath = plat::fs::ToWindowsPath(archive.string());
    ASSERT_TRUE(drivePath);
    // The iterator's own descriptor on the folder is counted too, but equally in both counts, so
    // it cancels out in the comparison.
    auto openDescriptors = [] {
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
    };
    // Each call makes a compressor and frees it on return. The fixture's compressor holds slot 0
    // throughout, so each of these uses the second copy of the library.
    auto readArchive = [&drivePath] {
        KrdCompress compress;
        std::uint32_t lSize = 0;
        EXPECT_TRUE(compress.GetArchiveSize(WidenText(*drivePath), lSize));
        EXPECT_GT(lSize, 0u);
    };
    // The first use of the copy may open what it keeps for the process.
    readArchive();
    // Counted only after one full use, so that descriptors opened once for the process are already
    // in the number.
    const auto lBefore = openDescriptors();
    constexpr int kRounds = 20;
    for (int lRound = 0; lRound < kRounds; ++lRound) {
        readArchive();
    }
    // Exact equality is wanted: one descriptor left behind per compressor would show here as
    // twenty more.
    EXPECT_EQ(openDescriptors(), lBefore);
}

TEST_F(KrdCompressTest, PackedBookIsListedAndExpandedLikeUnzipDoes) {
    const fs::path book = MakeBook();
    const fs::path archive = TempPath("1234.qxb");
    ASSERT_TRUE(m_Compress.PackFile(W(book), W(archive)));

    // An independent reader checks the archive, so an error shared by our packing and expanding
    // cannot hide. With -Z1 it prints one entry name per line and nothing else.
    const auto listing = RunCommand({"unzip", "-Z1", archive.string()});
    ASSERT_EQ(listing.m_lExitCode, 0) << listing.m_Output;
    // The subfolder has an entry of its own, ahead of the file in it, and names are relative to
    // the packed folder.
    EXPECT_EQ(listing.m_Output, "book.dbf\nlibentry.dbf\nlibentry.fpt\nmedia/\nmedia/a.gif\n");

    uint32_t lSize = 0;
    ASSERT_TRUE(m_Compress.GetArchiveSize(W(archive), lSize));
    // The folder entry media/ adds nothing, so the sum is that of the four files.
    EXPECT_EQ(lSize, 12000u + 700u + 333u + 4096u);

    const fs::path ours = TempPath("ours");
    // ExpandArchive wants an existing folder, whereas unzip makes the one given with -d itself.
    fs::create_directories(ours);
    ASSERT_TRUE(m_Compress.ExpandArchive(W(archive), W(ours)));
    const auto unzip = RunCommand({"unzip", "-q", archive.string(), "-d", TempPath("theirs")});
    ASSERT_EQ(unzip.m_lExitCode, 0) << unzip.m_Output;
    EXPECT_EQ(TreeOf(ours), TreeOf(book));
    EXPECT_EQ(TreeOf(TempPath("theirs")), TreeOf(book));

    const fs::path entry = TempPath("entry");
    fs::create_directories(entry);
    // The upper-case name without extension must match both lower-case libentry files and leave
    // out book.dbf and media/a.gif.
    ASSERT_TRUE(m_Compress.ExtractFile(W(archive), u"LIBENTRY", W(entry)));
    EXPECT_EQ(TreeOf(entry),
              (std::map<std::string, std::string>{{"libentry.dbf", Repeated(700)},
                                                  {"libentry.fpt", RandomBytes(333, 2)}}));
}

TEST_F(KrdCompressTest, PackingReplacesTheOldArchiveOnlyWhenItSucceeds) {
    const fs::path archive = TempPath("1234.qxb");
    const fs::path small = TempPath("small");
    fs::create_directories(small);
    WriteFileBytes(small / "only.txt", "only");
    ASSERT_TRUE(m_Compress.PackFile(W(small), W(archive)));
    // The whole archive is kept as bytes, so the check after the failed packing also notices a
    // partial rewrite.
    const std::string before = ReadFileBytes(archive);

    EXPECT_FALSE(m_Compress.PackFile(W(TempPath("missing")), W(archive)));
    EXPECT_EQ(ReadFileBytes(archive), before);

    // Packing a folder clears its archive attribute.
    const fs::path book = MakeBook();
    const std::string bookPath = NarrowText(W(book));
    ASSERT_TRUE(plat::fs::SetAttributes(bookPath, plat::fs::kAttributeArchive));
    ASSERT_TRUE(m_Compress.PackFile(W(book), W(archive)));
    // Only the archive bit is looked at; other attributes of the folder are left out of the check.
    EXPECT_EQ(*plat::fs::GetAttributes(bookPath) & plat::fs::kAttributeArchive, 0u);
    uint32_t lSize = 0;
    ASSERT_TRUE(m_Compress.GetArchiveSize(W(archive), lSize));
    // The new archive replaces the old one rather than adding to it: with the 4 bytes of only.txt
    // still in it, the sum would be 17133 instead of 17129.
    EXPECT_EQ(lSize, 12000u + 700u + 333u + 4096u);
}

TEST_F(KrdCompressTest, FailuresAreReportedAsFalse) {
    const fs::path out = TempPath("out");
    fs::create_directories(out);
    const fs::path plain = TempPath("plain.qxb");
    WriteFileBytes(plain, "not an archive");
    const fs::path archive = TempPath("1234.qxb");
    ASSERT_TRUE(m_Compress.PackFile(W(MakeBook()), W(archive)));
    // Starts at a value other than 0, so that the 0 expected below must have been written by the
    // failing call.
    uint32_t lSize = 7;

    EXPECT_FALSE(m_Compress.ExpandArchive(W(TempPath("missing.qxb")), W(out)));
    EXPECT_FALSE(m_Compress.ExpandArchive(W(plain), W(out)));
    EXPECT_FALSE(m_Compress.ExpandArchive(W(archive), W(TempPath("no-folder"))));
    EXPECT_FALSE(m_Compress.ExtractFile(W(TempPath("missing.qxb")), u"libentry", W(out)));
    EXPECT_FALSE(m_Compress.GetArchiveSize(W(TempPath("missing.qxb")), lSize));
    EXPECT_EQ(lSize, 0u);
    // The book folder exists since the packing above; what fails here is the missing folder of the
    // new archive.
    EXPECT_FALSE(m_Compress.PackFile(W(TempPath("book")), W(TempPath("no-folder") / "x.qxb")));

    // Paths that do not fit 259 characters, or that a zero unit would cut short.
    const wstring longFolder = W(out) + u"/" + wstring(300, u'a');
    EXPECT_FALSE(m_Compress.ExpandArchive(W(archive), longFolder));
    EXPECT_FALSE(m_Compress.GetArchiveSize(W(archive) + wstring(300, u'x'), lSize));
    // Built in steps because a literal holding a zero unit would end there when appended as a
    // string. Cut at the zero, the path would name the existing folder out and the call could
    // succeed.
    wstring cut = W(out);
    cut += u'\0';
    cut += u"/../elsewhere";
    EXPECT_FALSE(m_Compress.ExpandArchive(W(archive), cut));
    // Checked once at the end for all calls above: none of the failed ones may leave a file in the
    // folder.
    EXPECT_TRUE(fs::is_empty(out));
}

TEST_F(KrdCompressTest, HostileArchiveExpandsNothingOutsideItsFolder) {
    const fs::path archive = TempPath("hostile.qxb");
    // The archive is written by Python's zipfile, which stores the entry name with its ../ parts
    // as given; PackFile only takes names from a real folder.
    const auto made = RunCommand({"/usr/bin/python3", "-c",
                                  "import sys, zipfile\n"
                                  "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
                                  "z.writestr('book.dbf', 'fine')\n"
                                  "z.writestr('../../escaped.txt', 'evil')\n"
                                  "z.close()",
                                  archive.string()});
    ASSERT_EQ(made.m_lExitCode, 0) << made.m_Output;
    // Two levels deep on purpose: from a/b, the entry ../../escaped.txt leads to escaped.txt in
    // the temporary folder, which is the path checked below.
    const fs::path dest = TempPath("a") / "b";
    fs::create_directories(dest);
    EXPECT_FALSE(m_Compress.ExpandArchive(W(archive), W(dest)));
    // The harmless book.dbf comes first in the archive, yet it must not be written either: one bad
    // name refuses the whole archive.
    EXPECT_TRUE(fs::is_empty(dest));
    EXPECT_FALSE(fs::exists(TempPath("escaped.txt")));
    uint32_t lSize = 0;
    EXPECT_TRUE(m_Compress.GetArchiveSize(W(archive), lSize));  // listing reads names only
    // "fine" and "evil" are 4 bytes each.
    EXPECT_EQ(lSize, 8u);
}

TEST_F(KrdCompressTest, ArchiveWithoutEntriesHasSizeZero) {
    const fs::path empty = TempPath("empty");
    fs::create_directories(empty);
    const fs::path archive = TempPath("empty.qxb");
    ASSERT_TRUE(m_Compress.PackFile(W(empty), W(archive)));
    // An empty archive and an unreadable one both give size 0; only the result tells them apart,
    // so both are checked.
    uint32_t lSize = 5;
    EXPECT_TRUE(m_Compress.GetArchiveSize(W(archive), lSize));
    EXPECT_EQ(lSize, 0u);
}

TEST_F(KrdCompressTest, MemoValuesRoundTripInTheirStoredForms) {
    struct Case {
        const char* m_pWhat;
        std::string m_Value;
        bool m_bCompressed;
    };
    // The flag says which of the two stored forms is expected. Very short and random values do not
    // get shorter and are stored as they are behind a header 0.
    const Case cases[] = {
        {"empty", "", false},
        {"one byte", "x", false},
        {"short text", "Bookshelf", false},
        {"incompressible", RandomBytes(5000, 11), false},
        {"text", Repeated(3000), true},
        {"large text", Repeated(3 << 20), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pWhat);
        KrdByteBuffer stored;
        const KrdByteBuffer value = Bytes(c.m_Value);
        m_Compress.MemoCompress(stored, value.data(), static_cast<uint32_t>(value.size()));
        // Fatal, because the header bytes and begin() + 4 below need at least four bytes.
        ASSERT_GE(stored.size(), 4u);
        // Read as big-endian: for the text of 3000 bytes the header is 0, 0, 0x0B, 0xB8, and 11 *
        // 256 + 184 = 3000.
        const uint32_t lHeader =
            (stored[0] << 24) | (stored[1] << 16) | (stored[2] << 8) | stored[3];
        if (c.m_bCompressed) {
            EXPECT_EQ(lHeader, value.size());
            // The stored size includes the header, so the payload must save more than the header's
            // 4 bytes.
            EXPECT_LT(stored.size(), value.size());
        } else {
            EXPECT_EQ(lHeader, 0u);
            EXPECT_EQ(KrdByteBuffer(stored.begin() + 4, stored.end()), value);
        }
        // Holds other bytes beforehand to show that expanding replaces the buffer's contents
        // instead of appending to them.
        KrdByteBuffer read = {1, 2, 3};
        ASSERT_TRUE(
            m_Compress.MemoExpand(read, stored.data(), static_cast<uint32_t>(stored.size())));
        EXPECT_EQ(read, value);
    }
    KrdByteBuffer read = {1};
    EXPECT_TRUE(m_Compress.MemoExpand(read, nullptr, 0));  // a memo holding nothing at all
    EXPECT_TRUE(read.empty());
}

TEST_F(KrdCompressTest, DamagedMemoValuesFailTheReadWithoutHarm) {
    const std::string text = Repeated(4000);
    KrdByteBuffer good;
    m_Compress.MemoCompress(good, Bytes(text).data(), static_cast<uint32_t>(text.size()));
    // The cases below are damaged versions of a compressed form. Under a header 0 the payload
    // would be taken as the value itself, and changing it would not fail.
    ASSERT_NE(good[0] | good[1] | good[2] | good[3], 0);
    // A copy of the good form with only its header replaced, written from the highest byte (shift
    // 24) to the lowest (shift 0).
    auto withHeader = [&](uint32_t in_lHeader) {
        KrdByteBuffer stored = good;
        for (int lByte = 0; lByte < 4; ++lByte) {
            stored[lByte] = static_cast<uint8_t>(in_lHeader >> (24 - 8 * lByte));
        }
        return stored;
    };
    struct Case {
        const char* m_pWhat;
        KrdByteBuffer m_Stored;
    };
    // The header is intact and still says 4000, while half of the stored bytes are gone.
    KrdByteBuffer truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    KrdByteBuffer flipped = good;
    flipped[good.size() / 2] ^= 0x20;
    // The hand-made headers are big-endian too: 0, 0x10, 0, 0 claims 1048576 bytes from a payload
    // of one byte, and 0, 0, 1, 0 claims 256 bytes from none.
    const Case cases[] = {
        {"header one short", withHeader(4000 - 1)},
        {"header one long", withHeader(4000 + 1)},
        {"header far too long", withHeader(0xFFFFFFFFu)},
        {"header beyond the payload's reach", KrdByteBuffer{0, 0x10, 0, 0, 0x28}},
        {"header without payload", KrdByteBuffer{0, 0, 1, 0}},
        {"payload cut short", truncated},
        {"payload damaged", flipped},
        {"shorter than a header", KrdByteBuffer{0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pWhat);
        // Not empty beforehand, so the check below shows that a failure clears it.
        KrdByteBuffer read = {9};
        EXPECT_FALSE(m_Compress.MemoExpand(read, c.m_Stored.data(),
                                           static_cast<uint32_t>(c.m_Stored.size())));
        EXPECT_TRUE(read.empty());
    }
}

// Values expanded again are answered from copies kept of them: only the very same stored form
// may be answered so, whatever buffer it is read from and whatever its header says.
TEST_F(KrdCompressTest, ExpandedValuesAnswerOnlyTheirOwnStoredForm) {
    // Only compressed forms are kept after expanding, so a text stored as it is would leave the
    // kept copies untested. The check does not stop the test because a fatal one cannot be used in
    // a lambda that returns a value.
    auto stored = [&](const std::string& in_Text) {
        KrdByteBuffer form;
        m_Compress.MemoCompress(form, Bytes(in_Text).data(), static_cast<uint32_t>(in_Text.size()));
        EXPECT_NE(form[0] | form[1] | form[2] | form[3], 0) << "stored uncompressed";
        return form;
    };
    auto expand = [&](const KrdByteBuffer& in_Stored, KrdByteBuffer& io_Value) {
        return m_Compress.MemoExpand(io_Value, in_Stored.data(),
                                     static_cast<uint32_t>(in_Stored.size()));
    };
    // A value changed in place: same length, same header, read through the same buffer.
    const std::string first = Repeated(600) + "first";
    std::string second = first;
    // Position 600 of 605 bytes, the f of "first". Both texts are 605 long and their headers
    // equal, so only the payloads can tell the two forms apart.
    second[second.size() - 5] = 'F';
    KrdByteBuffer buffer = stored(first);
    KrdByteBuffer value;
    ASSERT_TRUE(expand(buffer, value));
    EXPECT_EQ(value, Bytes(first));
    buffer = stored(second);
    ASSERT_TRUE(expand(buffer, value));
    EXPECT_EQ(value, Bytes(second));
    // A damaged copy of a value read a moment ago fails as any damaged value does.
    KrdByteBuffer damaged = buffer;
    // Header, length and nearly all of the payload still equal the form just kept, so an answer
    // from the kept copy would show that the comparison is not complete.
    damaged[damaged.size() - 2] ^= 0x20;
    value = {7};
    EXPECT_FALSE(expand(damaged, value));
    EXPECT_TRUE(value.empty());
    // More values than are kept, read round and round: each answers its own text.
    std::vector<std::string> texts;
    std::vector<KrdByteBuffer> forms;
    // Forty values against 16 places. Their lengths run from 201 to 475 bytes, far below the
    // longest value that is kept, so each one is a candidate for a place.
    for (int i = 0; i < 40; ++i) {
        texts.push_back(Repeated(200 + 7 * static_cast<size_t>(i)) + std::to_string(i));
        forms.push_back(stored(texts.back()));
    }
    // As the oldest entry gives way first, a value's copy is gone before its turn comes round
    // again. Every place is refilled many times, and a form paired with another's value would
    // show.
    for (int lRound = 0; lRound < 3; ++lRound) {
        for (size_t i = 0; i < texts.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_TRUE(expand(forms[i], value));
            EXPECT_EQ(value, Bytes(texts[i]));
        }
    }
}

TEST_F(KrdCompressTest, EmptyBufferCompressesToNothing) {
    // Buffer and length both start with other values, so the call must reset them even though
    // there is no input to read.
    KrdByteBuffer buffer = {1, 2};
    uint32_t lLength = 99;
    m_Compress.CompressBuffer(buffer, lLength, nullptr, 0);
    EXPECT_EQ(lLength, 0u);
    EXPECT_TRUE(buffer.empty());
}

// Uses no fixture, so no compressor is alive at the start and both slots are free. The
// process-wide pointer must be null here, so whatever ran earlier in the process has to leave it
// cleared.
TEST(KrdGlobalCompressTest, ProcessWideCompressorIsSetAndCleared) {
    EXPECT_EQ(GetGlobalCompress(), nullptr);
    KrdCompress* pMade = MakeGlobalCompress(nullptr);
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(GetGlobalCompress(), pMade);
    // Passing true is right only because the null above made the caller the owner. From here on
    // pMade points to a freed object and is not used again.
    DeleteGlobalCompress(true);
    EXPECT_EQ(GetGlobalCompress(), nullptr);

    // A compressor the caller keeps is cleared, not deleted, and its slot stays taken.
    KrdCompress kept;
    // Slot 0 again shows that the compressor deleted above gave its slot back.
    EXPECT_EQ(kept.GetSlot(), 0);
    EXPECT_EQ(MakeGlobalCompress(&kept), &kept);
    DeleteGlobalCompress(false);
    EXPECT_EQ(GetGlobalCompress(), nullptr);
    KrdCompress other;
    // Slot 0 is still held by the kept compressor, which shows that clearing the pointer did not
    // end it.
    EXPECT_EQ(other.GetSlot(), 1);
}

}  // namespace
