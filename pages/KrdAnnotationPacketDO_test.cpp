// Annotation packets: identity and naming without a book, the round trip through the book's
// packet table and an export table, and the default packet of the sample book with its
// preference title and its annotations.
#include "pages/KrdAnnotationPacketDO.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <type_traits>

#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdTagListDS.h"
#include "library/BookTestSupport.h"
#include "library/KrdBook.h"
#include "storage/KrdTable.h"
#include "storage/tables/KrdAnnotationTables.h"

namespace {

namespace fs = std::filesystem;
using quillora::testing::SampleBookTest;
using quillora::testing::WinPath;

wstring SortKeyOf(const KrdDO& in_Object) {
    wstring key;
    in_Object.GetSortKey(key);
    return key;
}

wstring DisplayNameOf(const KrdDO& in_Object) {
    wstring name = u"left over";
    in_Object.GetDisplayName(name, 0);
    return name;
}

KrdAnnotationPacketDO PacketWithID(std::uint32_t in_lID) {
    KrdAnnotationPacketDO packet;
    packet.SetID(KrdDOID(in_lID));
    return packet;
}

TEST(AnnotationPacket, IdsDecideSamenessAndTheDefaultPacket) {
    KrdAnnotationPacketDO none;
    EXPECT_EQ(KrdDOType::kAnnotationPacket, none.GetDOType());
    EXPECT_EQ(16, none.GetChildDSType());
    EXPECT_EQ(nullptr, none.GetID(nullptr, false));
    EXPECT_EQ(0u, none.GetPacketIDValue());
    EXPECT_FALSE(none.IsDefaultPacket());
    EXPECT_EQ(nullptr, none.GetBookID());
    EXPECT_FALSE(none.HasAnnotations());
    wstring path = u"left over";
    EXPECT_EQ(u"", none.GetBookPath(path));

    // Two packets are the same only by equal ids; names play no part.
    KrdAnnotationPacketDO a = PacketWithID(4);
    KrdAnnotationPacketDO b = PacketWithID(4);
    a.SetName(u"Mine");
    b.SetName(u"Theirs");
    KrdAnnotationPacketDO c = PacketWithID(5);
    KrdAnnotationPacketDO unnamed;
    KrdAnnotationPacketDO alsoUnnamed;
    struct SameCase {
        const KrdAnnotationPacketDO* m_pOne;
        const KrdAnnotationPacketDO* m_pOther;
        bool m_bSame;
    };
    const SameCase cases[] = {
        {&a, &b, true},
        {&a, &c, false},
        {&a, &unnamed, false},
        {&unnamed, &a, false},
        {&unnamed, &alsoUnnamed, false},
    };
    for (const SameCase& test : cases) {
        EXPECT_EQ(test.m_bSame, test.m_pOne->IsSame(*test.m_pOther));
    }

    // An id of any class is taken as a plain copy of its value; a made id is kNoDOID.
    KrdAnnotationPacketDO made;
    ASSERT_NE(nullptr, made.GetID(nullptr, true));
    EXPECT_EQ(kNoDOID, made.GetPacketIDValue());
    EXPECT_TRUE(made.SetID(KrdBookID(1)));
    EXPECT_TRUE(made.IsDefaultPacket());
    // Without a library the default packet shows an empty title, whatever its name.
    made.SetName(u"Named anyway");
    EXPECT_EQ(u"", DisplayNameOf(made));
    EXPECT_EQ(u"Mine", DisplayNameOf(a));

    // Copies keep everything.
    c.SetExported(u"0-00-000009-9", u"Another");
    c.SetAuthor(u"Ann");
    c.SetDescription(u"Notes on maps");
    c.SetCreationDate(KruDate(3, 14, 2001, 0, 0, 0));
    std::unique_ptr<KrdDO> pCopy = c.Clone();
    auto& copy = dynamic_cast<KrdAnnotationPacketDO&>(*pCopy);
    EXPECT_TRUE(copy.IsSame(c));
    EXPECT_TRUE(copy.IsExported());
    EXPECT_EQ(u"0-00-000009-9", copy.GetISBN());
    EXPECT_EQ(u"Another", copy.GetBookName());
    EXPECT_EQ(u"Ann", copy.GetAuthor());
    EXPECT_EQ(u"Notes on maps", copy.GetDescription());
    EXPECT_EQ(2001u, copy.GetCreationDate().GetYear());
}

TEST(AnnotationPacket, ANamelessPacketSortsAfterTheDefaultAndBeforeNamedOnes) {
    KrdAnnotationPacketDO own;
    own.SetDefaultPacketID();
    own.SetName(u"");
    KrdAnnotationPacketDO nameless = PacketWithID(7);
    nameless.SetName(u"");
    KrdAnnotationPacketDO named = PacketWithID(8);
    named.SetName(u"Alpha");
    // A packet without id is not the default packet: it gets the key as well.
    KrdAnnotationPacketDO fresh;
    fresh.SetName(u"");

    EXPECT_EQ(u"", SortKeyOf(own));
    EXPECT_EQ(wstring(1, u'\x0001'), SortKeyOf(nameless));
    EXPECT_EQ(wstring(1, u'\x0001'), SortKeyOf(fresh));
    EXPECT_FALSE(SortKeyOf(named).empty());
    EXPECT_NE(wstring(1, u'\x0001'), SortKeyOf(named));
    EXPECT_EQ(kDOBefore, own.Compare(nameless, false));
    EXPECT_EQ(kDOBefore, nameless.Compare(named, false));
    EXPECT_EQ(kDOAfter, named.Compare(own, false));
    // A name given later replaces the key.
    nameless.SetName(u"Beta");
    EXPECT_EQ(kDOAfter, nameless.Compare(named, false));
}

class AnnotationPacketBookTest : public SampleBookTest {
protected:
    // A table object of that class created at a fresh path of the temporary folder.
    template <typename Table>
    std::unique_ptr<Table> CreateTableAt(const fs::path& in_Base) {
        auto pTable = std::make_unique<Table>();
        if constexpr (std::is_same_v<Table, KrdAnnotationPacketTable>) {
            // A new packet table starts with the user's own packet, named by the library.
            pTable->SetSource(&m_Library);
        }
        pTable->Attach(WinPath(in_Base), 1, nullptr);
        EXPECT_TRUE(pTable->CreateTable());
        return pTable;
    }

    // Appends the packet as a new record with that id (0: no id written).
    static void AppendPacket(KrdTable& io_Table, KrdAnnotationPacketDO& io_Packet,
                             std::uint32_t in_lID) {
        ASSERT_EQ(0, io_Table.AppendStart());
        ASSERT_EQ(0, io_Table.Blank());
        if (in_lID != 0) {
            ASSERT_EQ(0, io_Table.AssignUInt32("ID", in_lID));
        }
        ASSERT_TRUE(io_Packet.WriteRecord(io_Table));
        ASSERT_EQ(0, io_Table.Append());
    }

    static KrdAnnotationPacketDO FilledPacket() {
        KrdAnnotationPacketDO packet;
        packet.SetName(u"Field notes");
        packet.SetAuthor(u"Ann Reader");
        packet.SetDescription(u"What I found");
        packet.SetCreationDate(KruDate(2, 28, 2003, 0, 0, 0));
        packet.SetModificationDate(KruDate(12, 1, 2004, 0, 0, 0));
        return packet;
    }

    static void ExpectDate(const KruDate& in_Date, std::uint16_t in_wMonth, std::uint16_t in_wDay,
                           std::uint32_t in_lYear) {
        EXPECT_EQ(in_wMonth, in_Date.GetMonth());
        EXPECT_EQ(in_wDay, in_Date.GetDay());
        EXPECT_EQ(in_lYear, in_Date.GetYear());
    }
};

TEST_F(AnnotationPacketBookTest, PacketsRoundTripThroughTheirTableAndAnExportTable) {
    const fs::path folder = TempPath("tables");
    fs::create_directories(folder);

    // The book's packet table: the id comes from whoever appends; dates, texts and name
    // come back; the export fields are not written there.
    auto pPackets = CreateTableAt<KrdAnnotationPacketTable>(folder / "anpackets");
    KrdTable& packets = *pPackets->GetTable();
    KrdAnnotationPacketDO written = FilledPacket();
    written.SetExported(u"0-00-000009-9", u"Another");
    AppendPacket(packets, written, 5);
    ASSERT_EQ(0, packets.SeekUInt32(5, "ID", true));
    KrdAnnotationPacketDO read;
    read.SetExported(u"stale", u"stale");
    ASSERT_TRUE(read.ReadRecord(packets));
    EXPECT_EQ(5u, read.GetPacketIDValue());
    EXPECT_FALSE(read.IsExported());
    EXPECT_EQ(u"Field notes", read.GetName());
    EXPECT_EQ(u"Ann Reader", read.GetAuthor());
    EXPECT_EQ(u"What I found", read.GetDescription());
    ExpectDate(read.GetCreationDate(), 2, 28, 2003);
    ExpectDate(read.GetModificationDate(), 12, 1, 2004);
    EXPECT_FALSE(packets.HasField("ISBN"));

    // An export table: the book's ISBN and name travel with the packet, the modification
    // date and the id do not; the packet read from it is marked exported.
    auto pInfo = CreateTableAt<KrdAnnotationPacketInfoTable>(folder / "anpcktinfo");
    KrdTable& info = *pInfo->GetTable();
    AppendPacket(info, written, 0);
    ASSERT_EQ(0, info.Top(nullptr));
    KrdAnnotationPacketDO imported;
    ASSERT_TRUE(imported.ReadRecord(info));
    EXPECT_TRUE(imported.IsExported());
    EXPECT_EQ(nullptr, imported.GetID(nullptr, false));
    EXPECT_EQ(u"0-00-000009-9", imported.GetISBN());
    EXPECT_EQ(u"Another", imported.GetBookName());
    EXPECT_EQ(u"Field notes", imported.GetName());
    EXPECT_EQ(u"Ann Reader", imported.GetAuthor());
    EXPECT_EQ(u"What I found", imported.GetDescription());
    ExpectDate(imported.GetCreationDate(), 2, 28, 2003);
    EXPECT_EQ(0u, imported.GetModificationDate().GetYear());

    // Back into the packet table it writes neither ISBN nor book name, and keeps both.
    AppendPacket(packets, imported, 6);
    ASSERT_EQ(0, packets.SeekUInt32(6, "ID", true));
    KrdAnnotationPacketDO back;
    ASSERT_TRUE(back.ReadRecord(packets));
    EXPECT_EQ(u"Field notes", back.GetName());
    EXPECT_EQ(u"", back.GetISBN());
    EXPECT_EQ(u"0-00-000009-9", imported.GetISBN());
    // A date field that holds no date reads as a cleared date.
    ASSERT_EQ(0, packets.SeekUInt32(6, "ID", true));
    ASSERT_EQ(0, packets.AssignString("CREATDATE", u"soon"));
    ASSERT_TRUE(back.ReadRecord(packets));
    EXPECT_EQ(0u, back.GetCreationDate().GetYear());
}

TEST_F(AnnotationPacketBookTest, TheDefaultPacketShowsThePreferenceTitleAndFindsItsNotes) {
    ASSERT_TRUE(m_Library.GetUserPreferences().SetAnnotationMyTitle(u"My own notes"));
    std::unique_ptr<KrdBookDO> pRecord = ReadRecord();
    std::unique_ptr<KrdQLBook> pAttached = AttachBook();
    KrdQLBook* pBook = pAttached.get();
    ASSERT_NE(0u, m_Library.AddBook(std::move(pAttached)));
    ASSERT_EQ(pBook, pRecord->GetBook());

    // A packet of the record: its book, library, ISBN and name.
    KrdAnnotationPacketDO own(*pRecord);
    EXPECT_EQ(pBook, own.GetBook());
    EXPECT_EQ(&m_Library, own.GetLibrary());
    EXPECT_EQ(u"0-00-000001-X", own.GetISBN());
    EXPECT_EQ(DisplayNameOf(*pRecord), own.GetBookName());
    ASSERT_NE(nullptr, own.GetBookID());
    EXPECT_EQ(pBook->GetBookID()->GetValue(), own.GetBookID()->GetValue());
    wstring path;
    EXPECT_EQ(pBook->GetBookPath(), own.GetBookPath(path));

    // The book's own list of packets: the first is the default packet, shown under the
    // preference title whatever its NAME; another packet shows its name.
    {
        std::unique_ptr<KrdTable> pTable = OpenTable(BookFolder() / "anpackets.dbf");
        KrdAnnotationPacketDO other = FilledPacket();
        AppendPacket(*pTable, other, 2);
        ASSERT_EQ(0, pTable->SeekUInt32(1, "ID", true));
        ASSERT_EQ(0, pTable->AssignString("NAME", u"Stored name"));
        ASSERT_EQ(0, pTable->Flush());
    }
    KrdDS* pSource = pBook->CreateDS(18, nullptr);
    auto* pList = dynamic_cast<KrdTagListDS*>(pSource);
    ASSERT_NE(nullptr, pList);
    std::size_t lSeen = 0;
    for (std::unique_ptr<KrdDO> pPacket = pList->First(); pPacket;
         pPacket = pList->Next(pPacket.get())) {
        auto& packet = dynamic_cast<KrdAnnotationPacketDO&>(*pPacket);
        EXPECT_EQ(&m_Library, packet.GetLibrary());
        EXPECT_EQ(pBook, packet.GetBook());
        EXPECT_EQ(packet.IsDefaultPacket() ? u"My own notes" : u"Field notes",
                  DisplayNameOf(packet));
        ++lSeen;
    }
    EXPECT_EQ(2u, lSeen);
    pBook->ReleaseDS(pSource);

    // The default packet holds nothing until an annotation of packet 1 is stored.
    own.SetDefaultPacketID();
    EXPECT_FALSE(own.HasAnnotations());
    EXPECT_FALSE(pRecord->HasAnnotationPackets());
    {
        std::unique_ptr<KrdTable> pNotes = OpenTable(BookFolder() / "annotation.dbf");
        for (std::uint32_t lPacket : {2u, 1u}) {
            ASSERT_EQ(0, pNotes->AppendStart());
            ASSERT_EQ(0, pNotes->Blank());
            ASSERT_EQ(0, pNotes->AssignUInt32("ID", lPacket + 10));
            ASSERT_EQ(0, pNotes->AssignUInt32("MOID", 1));
            ASSERT_EQ(0, pNotes->AssignUInt32("PACKETID", lPacket));
            ASSERT_EQ(0, pNotes->Append());
        }
    }
    EXPECT_TRUE(own.HasAnnotations());
    EXPECT_TRUE(pRecord->HasAnnotationPackets());
    KrdAnnotationPacketDO third(*pRecord);
    third.SetID(KrdDOID(3));
    EXPECT_FALSE(third.HasAnnotations());
}

}  // namespace
