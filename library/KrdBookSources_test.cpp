// The book as a data-source factory over the sample library: the class, order, DO type and
// share count of every source type it serves, the values of the query fields (found in the
// book folder or the disk's copy), the annotation tables made when missing, and the shared
// sources that outlive the book while a caller holds them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdDS.h"
#include "datamodel/KrdHierarchicalDS.h"
#include "datamodel/KrdHierarchicalListDS.h"
#include "datamodel/KrdQryCriteria.h"
#include "datamodel/KrdQryHierarchicalDS.h"
#include "datamodel/KrdQryIDDS.h"
#include "datamodel/KrdQueryDS.h"
#include "datamodel/KrdTagListDS.h"
#include "datamodel/KrdTagValueListDS.h"
#include "foundation/KruText.h"
#include "library/BookTestSupport.h"
#include "library/KrdBook.h"
#include "library/testsupport/SampleContent.h"
#include "pages/KrdAnnotationDO.h"
#include "pages/KrdAnnotationPacketDO.h"
#include "pages/KrdQLMediaDO.h"
#include "pages/KrdUrlMediaDO.h"
#include "storage/KrdTable.h"
#include "storage/tables/KrdQryHierarchicalTable.h"
#include "storage/tables/KrdQryIdTable.h"
#include "storage/tables/KrdQryStringTable.h"
#include "storage/tables/KrdTreeTable.h"

namespace {

namespace fs = std::filesystem;
using quillora::testing::SampleBookTest;
using quillora::testing::WinPath;

// What a source must be: its class, its order (null: none), its DO type, its share count.
struct SourceShape {
    const std::type_info* m_pClass;
    const char* m_pTag;
    KrdDOType m_lDOType;
    std::uint16_t m_wShares;
};

class BookSourcesTest : public SampleBookTest {
protected:
    // Checks the source's class, type, owner, book identifier, order and DO type.
    void ExpectShape(KrdBook& io_Book, KrdDS* in_pSource, int in_lType,
                     const SourceShape& in_Shape) {
        ASSERT_NE(nullptr, in_pSource);
        EXPECT_EQ(*in_Shape.m_pClass, typeid(*in_pSource));
        EXPECT_EQ(in_lType, in_pSource->GetDSType());
        EXPECT_EQ(&io_Book, in_pSource->GetOwner());
        ASSERT_NE(nullptr, in_pSource->GetBookID());
        EXPECT_EQ(io_Book.GetBookID()->GetValue(), in_pSource->GetBookID()->GetValue());
        EXPECT_EQ(in_Shape.m_lDOType, in_pSource->GetDOType());
        EXPECT_EQ(in_Shape.m_wShares, in_pSource->GetShareCount());
        auto* pList = dynamic_cast<KrdTagListDS*>(in_pSource);
        if (in_Shape.m_pTag != nullptr) {
            ASSERT_NE(nullptr, pList);
            ASSERT_NE(nullptr, pList->GetTagName());
            EXPECT_STREQ(in_Shape.m_pTag, pList->GetTagName());
        } else if (pList != nullptr) {
            EXPECT_EQ(nullptr, pList->GetTagName());
        }
    }

    static void RemoveTable(const fs::path& in_Base) {
        for (const char* pExtension : {".dbf", ".cdx", ".fpt"}) {
            fs::remove(fs::path(in_Base.string() + pExtension));
        }
    }
};

TEST_F(BookSourcesTest, EveryTypeHasItsClassOrderAndCount) {
    std::unique_ptr<KrdQLBook> pBook = AttachBook();
    struct TypeCase {
        int m_lType;
        SourceShape m_Shape;
    };
    const TypeCase cases[] = {
        {3, {&typeid(KrdQueryDS), nullptr, KrdDOType::kPerRecord, 0}},
        {4, {&typeid(KrdTagListDS), "QRYNAME", KrdDOType::kQryType, 0}},
        {5, {&typeid(KrdHierarchicalDS), nullptr, KrdDOType::kPerRecord, 1}},
        {13, {&typeid(KrdTagListDS), "NAME", KrdDOType::kPerRecord, 0}},
        {15, {&typeid(KrdTagListDS), "NAME", KrdDOType::kAnnotation, 0}},
        {18, {&typeid(KrdTagListDS), "NAMEAUTHOR", KrdDOType::kAnnotationPacket, 0}},
        {19, {&typeid(KrdHierarchicalListDS), nullptr, KrdDOType::kPerRecord, 1}},
    };
    for (const TypeCase& test : cases) {
        SCOPED_TRACE(test.m_lType);
        KrdDS* pSource = pBook->CreateDS(test.m_lType, nullptr);
        ExpectShape(*pBook, pSource, test.m_lType, test.m_Shape);
        EXPECT_TRUE(pBook->ReleaseDS(pSource));
    }
    // The sample's tree has two items, in name order the book's title after "Introduction".
    KrdDS* pByName = pBook->CreateDS(13, nullptr);
    auto* pList = dynamic_cast<KrdTagListDS*>(pByName);
    ASSERT_NE(nullptr, pList);
    EXPECT_EQ(2u, pList->GetCount(nullptr, nullptr));
    std::unique_ptr<KrdDO> pFirst = pList->First();
    ASSERT_TRUE(pFirst);
    EXPECT_EQ(u"Introduction", pFirst->GetName());
    EXPECT_EQ(pBook.get(), dynamic_cast<KrdQLMediaDO&>(*pFirst).GetOwner());
    pBook->ReleaseDS(pByName);

    // Types it does not serve, and the value types without a value or with one of the wrong
    // class.
    for (int lType : {0, 1, 2, 6, 9, 11, 12, 14, 16, 17, 20, 24}) {
        EXPECT_EQ(nullptr, pBook->CreateDS(lType, nullptr)) << lType;
    }
    KrdQLMediaDO media;
    KrdAnnotationPacketDO packet;
    KrdQryTypeDO field;
    for (int lType : {12, 16, 17}) {
        EXPECT_EQ(nullptr, pBook->CreateDS(lType, nullptr, nullptr)) << lType;
        EXPECT_EQ(nullptr, pBook->CreateDS(lType, &field, nullptr)) << lType;
    }
    EXPECT_EQ(nullptr, pBook->CreateDS(16, &media, nullptr));
    EXPECT_EQ(nullptr, pBook->CreateDS(3, &media, nullptr));
}

TEST_F(BookSourcesTest, AValueListsWhatBelongsToIt) {
    // Item 2 shows media-database record 7; annotations 1 and 3 are on item 2, 2 on item 1;
    // packet 1 holds annotation 1, packet 2 the others.
    {
        std::unique_ptr<KrdTable> pTree = OpenTable(BookFolder() / "tree.dbf");
        ASSERT_EQ(0, pTree->SeekUInt32(2, "ID", true));
        ASSERT_EQ(0, pTree->AssignUInt32("MEDIADBID", 7));
        ASSERT_EQ(0, pTree->Flush());
    }
    {
        KrdTreeTable tree;
        tree.Attach(WinPath(BookFolder() / "tree"), 1, nullptr);
        ASSERT_TRUE(tree.Reindex(false));
    }
    {
        std::unique_ptr<KrdTable> pNotes = OpenTable(BookFolder() / "annotation.dbf");
        const std::uint32_t notes[][3] = {{1, 2, 1}, {2, 1, 2}, {3, 2, 2}};
        for (const auto& note : notes) {
            ASSERT_EQ(0, pNotes->AppendStart());
            ASSERT_EQ(0, pNotes->Blank());
            ASSERT_EQ(0, pNotes->AssignUInt32("ID", note[0]));
            ASSERT_EQ(0, pNotes->AssignUInt32("MOID", note[1]));
            ASSERT_EQ(0, pNotes->AssignUInt32("PACKETID", note[2]));
            ASSERT_EQ(
                0, pNotes->AssignString("NAMESORT", u"NOTE " + WidenText(std::to_string(note[0]))));
            ASSERT_EQ(0, pNotes->Append());
        }
    }
    std::unique_ptr<KrdQLBook> pBook = AttachBook();
    KrdQLMediaDO item(pBook.get(), KrdLocalMOID(2));
    EXPECT_EQ(7u, item.GetMediaDBID());
    KrdAnnotationPacketDO own(*pBook->GetBookDO());
    own.SetDefaultPacketID();
    KrdAnnotationPacketDO second;
    second.SetID(KrdDOID(2));

    struct ValueCase {
        int m_lType;
        KrdDO* m_pValue;
        const char* m_pTag;
        std::uint32_t m_lKey;
        std::uint32_t m_lCount;
    };
    const ValueCase cases[] = {
        {12, &item, "MEDIADBID", 7, 1},
        {17, &item, "ARTCLENAME", 2, 2},
        {16, &own, "PACKTNAME", 1, 1},
        {16, &second, "PACKTNAME", 2, 2},
    };
    for (const ValueCase& test : cases) {
        SCOPED_TRACE(test.m_lType);
        KrdDS* pSource = pBook->CreateDS(test.m_lType, test.m_pValue, nullptr);
        ExpectShape(*pBook, pSource, test.m_lType,
                    {&typeid(KrdTagValueListDS), test.m_pTag,
                     test.m_lType == 12 ? KrdDOType::kPerRecord : KrdDOType::kAnnotation, 0});
        auto* pList = dynamic_cast<KrdTagValueListDS*>(pSource);
        ASSERT_NE(nullptr, pList);
        EXPECT_EQ(test.m_lKey, pList->GetKeyValue());
        EXPECT_EQ(kKeyKind32, pList->GetKeyKind());
        EXPECT_EQ(test.m_lCount, pList->GetCount(nullptr, nullptr));
        EXPECT_TRUE(pBook->ReleaseDS(pSource));
    }
}

TEST_F(BookSourcesTest, AnnotationTablesAndTheExportFolderAreMadeWhenMissing) {
    RemoveTable(BookFolder() / "annotation");
    RemoveTable(BookFolder() / "anpackets");
    m_Library.ForgetPathsContaining(u"an");
    ASSERT_FALSE(fs::exists(UserFolder() / "Export"));
    std::unique_ptr<KrdQLBook> pBook = AttachBook();

    KrdDS* pNotes = pBook->CreateDS(15, nullptr);
    ExpectShape(*pBook, pNotes, 15, {&typeid(KrdTagListDS), "NAME", KrdDOType::kAnnotation, 0});
    EXPECT_TRUE(fs::exists(BookFolder() / "annotation.dbf"));
    EXPECT_EQ(0u, dynamic_cast<KrdTagListDS&>(*pNotes).GetCount(nullptr, nullptr));
    pBook->ReleaseDS(pNotes);

    // A new packet table holds the user's own packet.
    KrdDS* pPackets = pBook->CreateDS(18, nullptr);
    ExpectShape(*pBook, pPackets, 18,
                {&typeid(KrdTagListDS), "NAMEAUTHOR", KrdDOType::kAnnotationPacket, 0});
    EXPECT_TRUE(fs::exists(BookFolder() / "anpackets.dbf"));
    std::unique_ptr<KrdDO> pFirst = dynamic_cast<KrdTagListDS&>(*pPackets).First();
    ASSERT_TRUE(pFirst);
    ASSERT_NE(nullptr, pFirst->GetID(nullptr, false));
    EXPECT_EQ(1u, pFirst->GetID(nullptr, false)->GetValue());
    pBook->ReleaseDS(pPackets);

    // An exported packet lists the user's export table, made with its folder.
    KrdAnnotationPacketDO exported;
    exported.SetExported(u"0-00-000001-X", u"The Librarian's Handbook");
    KrdDS* pExported = pBook->CreateDS(16, &exported, nullptr);
    ExpectShape(*pBook, pExported, 16, {&typeid(KrdTagListDS), "ID", KrdDOType::kAnnotation, 0});
    EXPECT_TRUE(fs::exists(UserFolder() / "Export" / "anofpackt.dbf"));
    EXPECT_EQ(0u, dynamic_cast<KrdTagListDS&>(*pExported).GetCount(nullptr, nullptr));
    pBook->ReleaseDS(pExported);
}

TEST_F(BookSourcesTest, QueryFieldsListTheirValuesFromTheBookOrTheDisk) {
    std::unique_ptr<KrdQLBook> pBook = AttachBook();
    // The sample's criteria (its template's query table) are a keyword list (1), two full-text
    // fields (6, 5) and a subject hierarchy (2); the two full-text rows are made the id lists
    // (3, 4) here, so that the book has one criterion of each kind that lists values.
    {
        std::unique_ptr<KrdTable> pTypes = KrdFactory().CreateTable(1);
        ASSERT_EQ(
            0, pTypes->Open(WinPath(DataFolder() / "Template" / "Basic" / "English" / "query"), 0,
                            0, 0, 0));
        for (const auto& [lRecord, lType] : {std::pair{2, 3}, std::pair{3, 4}}) {
            ASSERT_EQ(0, pTypes->GoTo(lRecord));
            ASSERT_EQ(0, pTypes->AssignByte("QRYTYPE",
                                            KrdKindByte::Copied(static_cast<std::uint8_t>(lType))));
        }
        ASSERT_EQ(0, pTypes->Flush());
    }
    KrdDS* pFields = pBook->CreateDS(4, nullptr);
    auto* pList = dynamic_cast<KrdTagListDS*>(pFields);
    ASSERT_NE(nullptr, pList);
    std::vector<std::unique_ptr<KrdDO>> fields;
    for (std::unique_ptr<KrdDO> pField = pList->First(); pField;
         pField = pList->Next(pField.get())) {
        fields.push_back(std::move(pField));
    }
    pBook->ReleaseDS(pFields);
    ASSERT_EQ(4u, fields.size());

    // No values table anywhere: none for any field.
    for (const auto& pField : fields) {
        EXPECT_EQ(nullptr, pBook->CreateChildDS(pField.get(), nullptr));
    }
    const fs::path templateFolder = DataFolder() / "Template" / "Basic" / "English";
    const fs::path diskBook = DiskData() / "Books" / "0-00-000001-X";
    auto field = [&](std::int32_t in_lType) -> KrdQryTypeDO& {
        for (const auto& pField : fields) {
            auto& query = dynamic_cast<KrdQryTypeDO&>(*pField);
            if (KindNumber(query.GetQueryType()) == in_lType) {
                return query;
            }
        }
        throw std::runtime_error("no field of the type " + std::to_string(in_lType));
    };
    // Type 1: the values only in the disk's copy of the book folder.
    {
        KrdQryStringTable values;
        CreateSampleTable(values, WinPath(diskBook / NarrowText(field(1).GetQueryName())));
    }
    // Types 2 to 4: values in the book folder; the hierarchy's template table is missing.
    {
        KrdQryHierarchicalTable values;
        CreateSampleTable(values, WinPath(BookFolder() / NarrowText(field(2).GetQueryName())));
        KrdQryIdTable ids;
        CreateSampleTable(ids, WinPath(BookFolder() / NarrowText(field(3).GetQueryName())));
        KrdQryIdTable others;
        CreateSampleTable(others, WinPath(BookFolder() / NarrowText(field(4).GetQueryName())));
    }
    for (std::int32_t lType : {3, 4}) {
        KrdQryIdTable list;
        list.Attach(WinPath(templateFolder / NarrowText(field(lType).GetQueryName())), 1, nullptr);
        ASSERT_TRUE(list.DefineSecondaryFields());
    }
    EXPECT_EQ(nullptr, pBook->CreateChildDS(&field(2), nullptr));

    struct FieldCase {
        std::int32_t m_lType;
        SourceShape m_Shape;
        fs::path m_Values;
    };
    const FieldCase cases[] = {
        {1,
         {&typeid(KrdTagListDS), "NAME", KrdDOType::kQryString, 0},
         diskBook / NarrowText(field(1).GetQueryName())},
        {3,
         {&typeid(KrdQryIDDS), nullptr, KrdDOType::kQryID, 0},
         BookFolder() / NarrowText(field(3).GetQueryName())},
        {4,
         {&typeid(KrdQryIDDS), nullptr, KrdDOType::kQryID, 0},
         BookFolder() / NarrowText(field(4).GetQueryName())},
    };
    for (const FieldCase& test : cases) {
        SCOPED_TRACE(test.m_lType);
        KrdDS* pSource = pBook->CreateChildDS(&field(test.m_lType), nullptr);
        ExpectShape(*pBook, pSource, 11, test.m_Shape);
        if (pSource != nullptr) {
            EXPECT_EQ(WinPath(test.m_Values), pSource->GetTablePath());
        }
        pBook->ReleaseDS(pSource);
    }
    // With its template table, the hierarchy field gets its tree.
    {
        KrdQryHierarchicalTable tree;
        tree.Attach(WinPath(templateFolder / NarrowText(field(2).GetQueryName())), 1, nullptr);
        ASSERT_TRUE(tree.DefineSecondaryFields());
    }
    KrdDS* pTree = pBook->CreateChildDS(&field(2), nullptr);
    ExpectShape(*pBook, pTree, 11,
                {&typeid(KrdQryHierarchicalDS), nullptr, KrdDOType::kQryHierarchical, 0});
    pBook->ReleaseDS(pTree);

    // A child list type other than 11 goes to CreateDS: the media object's is the shared tree.
    KrdQLMediaDO item;
    KrdDS* pShared = pBook->CreateChildDS(&item, nullptr);
    ExpectShape(*pBook, pShared, 5,
                {&typeid(KrdHierarchicalDS), nullptr, KrdDOType::kPerRecord, 1});
    pBook->ReleaseDS(pShared);
}

TEST_F(BookSourcesTest, SharedSourcesAreCountedAndOutliveTheBookForTheirHolder) {
    std::unique_ptr<KrdQLBook> pBook = AttachBook();
    for (int lType : {5, 19}) {
        SCOPED_TRACE(lType);
        KrdDS* pFirst = pBook->CreateDS(lType, nullptr);
        KrdDS* pSecond = pBook->CreateDS(lType, nullptr);
        ASSERT_NE(nullptr, pFirst);
        EXPECT_EQ(pFirst, pSecond);
        EXPECT_EQ(2u, pFirst->GetShareCount());
        EXPECT_TRUE(pBook->ReleaseDS(pFirst));
        EXPECT_EQ(1u, pSecond->GetShareCount());
        EXPECT_TRUE(pBook->ReleaseDS(pSecond));  // deleted here
        KrdDS* pThird = pBook->CreateDS(lType, nullptr);
        ASSERT_NE(nullptr, pThird);
        EXPECT_EQ(1u, pThird->GetShareCount());
        // A source of the type that is not the book's own is refused and left alone.
        std::unique_ptr<KrdDS> pStranger =
            lType == 5 ? std::unique_ptr<KrdDS>(new KrdHierarchicalDS(5))
                       : std::unique_ptr<KrdDS>(new KrdHierarchicalListDS(19));
        EXPECT_FALSE(pBook->ReleaseDS(pStranger.get()));
        EXPECT_TRUE(pBook->ReleaseDS(pThird));
    }
    EXPECT_TRUE(pBook->ReleaseDS(nullptr));

    // The record of an ID, through the shared tree, which is given back.
    std::unique_ptr<KrdDO> pItem = pBook->GetTreeDO(2);
    ASSERT_TRUE(pItem);
    EXPECT_EQ(u"Introduction", pItem->GetName());
    EXPECT_EQ(nullptr, pBook->GetTreeDO(99));

    // A caller holds both shared sources while the book goes: they stay usable, cut loose
    // from the book, and the last release deletes them (the sanitizer build sees any use
    // of freed memory or any leak).
    KrdDS* pTree = pBook->CreateDS(5, nullptr);
    KrdDS* pAnnotated = pBook->CreateDS(19, nullptr);
    ASSERT_NE(nullptr, pTree);
    ASSERT_NE(nullptr, pAnnotated);
    pBook.reset();
    EXPECT_EQ(nullptr, pTree->GetOwner());
    EXPECT_EQ(nullptr, pTree->GetBookID());
    EXPECT_EQ(nullptr, pAnnotated->GetOwner());
    EXPECT_EQ(2u, pTree->GetCount());
    std::unique_ptr<KrdDO> pRoot = dynamic_cast<KrdHierarchicalDS&>(*pTree).GetRoot();
    ASSERT_TRUE(pRoot);
    EXPECT_EQ(u"The Librarian's Handbook", pRoot->GetName());
    EXPECT_TRUE(m_Library.ReleaseDS(pTree));
    EXPECT_TRUE(m_Library.ReleaseDS(pAnnotated));
}

// A source of the book's own (not shared) held by a caller while the book is removed from
// the library still answers the book's identifier: it keeps a copy of it.
TEST_F(BookSourcesTest, ASourceHeldPastItsBookKeepsTheBooksIdentifier) {
    std::unique_ptr<KrdQLBook> pBook = AttachBook();
    ASSERT_NE(nullptr, pBook->GetBookID());
    const std::uint32_t lBookID = pBook->GetBookID()->GetValue();
    std::unique_ptr<KrdDS> pNotes(pBook->CreateDS(15, nullptr));
    ASSERT_NE(nullptr, pNotes);
    pBook.reset();
    ASSERT_NE(nullptr, pNotes->GetBookID());
    EXPECT_EQ(lBookID, pNotes->GetBookID()->GetValue());
}

TEST_F(BookSourcesTest, MediaObjectsReadTheirRecordsThroughTheBook) {
    {
        std::unique_ptr<KrdTable> pNotes = OpenTable(BookFolder() / "annotation.dbf");
        ASSERT_EQ(0, pNotes->AppendStart());
        ASSERT_EQ(0, pNotes->Blank());
        ASSERT_EQ(0, pNotes->AssignUInt32("ID", 5));
        ASSERT_EQ(0, pNotes->AssignString("NAME", u"A note"));
        ASSERT_EQ(0, pNotes->Append());
    }
    std::unique_ptr<KrdQLBook> pBook = AttachBook();

    const KrdQLMediaDO item(pBook.get(), KrdLocalMOID(2));
    EXPECT_EQ(u"Introduction", item.GetName());
    wstring title;
    EXPECT_EQ(u"Introduction", item.GetTitle(title, 0, 0));
    EXPECT_EQ(pBook.get(), item.GetOwner());
    // A child of the book's title, at level 2: the title is its ancestor at level 1.
    EXPECT_EQ(2u, item.GetTreeLevel());
    EXPECT_EQ(1u, item.GetAncestorIDAtLevel(1));
    EXPECT_EQ(nullptr, item.GetAncestorAtLevel(2));
    // An identifier without a record, and an object without a book, still exist.
    const KrdQLMediaDO missing(pBook.get(), KrdLocalMOID(99));
    EXPECT_EQ(u"", missing.GetName());
    EXPECT_EQ(1u, missing.GetTreeLevel());
    KrdQLMediaDO loose(nullptr, KrdLocalMOID(2));
    EXPECT_EQ(u"", loose.GetName());
    EXPECT_EQ(0u, loose.GetMediaDBID());
    EXPECT_FALSE(loose.IsFormatPlayable(4));
    EXPECT_FALSE(loose.SetFormatPlayable(4, true));

    // The page folder: six digits of the nine, then "a" below 500 in the last three, else "b".
    const std::pair<std::uint32_t, const char16_t*> folders[] = {
        {0, u"000000a"},    {499, u"000000a"},       {500, u"000000b"},
        {1000, u"000001a"}, {123456789, u"123456b"}, {999999499, u"999999a"}};
    for (const auto& [lID, pFolder] : folders) {
        wstring name;
        EXPECT_EQ(pFolder, KrdQLMediaDO(nullptr, KrdLocalMOID(lID)).GetPageFolderName(name));
    }

    // A format made playable by the user's flag in the book's template set.
    KrdQLMediaDO owned(pBook.get(), KrdLocalMOID(2));
    EXPECT_TRUE(owned.SetFormatPlayable(23, true));
    EXPECT_TRUE(owned.IsFormatPlayable(23));

    const KrdAnnotationDO note(pBook.get(), KrdDOID(5));
    EXPECT_EQ(u"A note", note.GetName());
    const KrdAnnotationDO noNote(pBook.get(), KrdDOID(6));
    EXPECT_EQ(u"", noNote.GetName());

    KrdAnnotationPacketDO packet(*pBook->GetBookDO());
    EXPECT_EQ(nullptr, packet.GetID(nullptr, false));
    packet.SetDefaultPacketID();
    EXPECT_EQ(1u, packet.GetID(nullptr, false)->GetValue());
    EXPECT_FALSE(packet.IsExported());
    packet.SetExported(u"0-00-000009-9", u"Another");
    std::unique_ptr<KrdDO> pCopy = packet.Clone();
    auto& copy = dynamic_cast<KrdAnnotationPacketDO&>(*pCopy);
    EXPECT_TRUE(copy.IsExported());
    EXPECT_EQ(u"0-00-000009-9", copy.GetISBN());
    EXPECT_EQ(u"Another", copy.GetBookName());
    EXPECT_EQ(1u, copy.GetID(nullptr, false)->GetValue());

    KrdUrlMediaDO web;
    wstring location = u"old";
    web.GetLocation(location, false, true);
    EXPECT_EQ(u"", location);
    web.SetURL(u"http://example.org/a.htm");
    web.GetLocation(location, false, true);
    EXPECT_EQ(u"http://example.org/a.htm", location);
    web.SetLocalPath(u"C:\\Imports\\a.htm");
    web.GetLocation(location, false, true);
    EXPECT_EQ(u"C:\\Imports\\a.htm", location);
    web.GetLocation(location, false, false);
    EXPECT_EQ(u"http://example.org/a.htm", location);
}

}  // namespace
