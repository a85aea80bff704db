/*
 * Checks the merged list by comparing whole walks, written as blank-separated names, with the
 * names expected. A fake factory supplies books and in-memory lists and counts the sources it has
 * out, so a test can also see that a destroyed cursor gave all of them back. The fixture fills
 * that factory through a real table and supplies the first, next and previous steps for driving a
 * bare cursor; other tests go through KrdDSListDS, which wraps one. Later tests compare the two
 * ways of going to an index on random lists and bound the number of items they read.
 */
#include "datamodel/KrdDSListCursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "datamodel/DataSourceTestSupport.h"
#include "datamodel/KrdBookShelfDO.h"
#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdDSListDS.h"
#include "datamodel/KrdDSWalker.h"
#include "datamodel/KrdQueryDS.h"
#include "datamodel/MemoryListDS.h"
#include "library/KrdBookDO.h"
#include "search/KrdQuery.h"
#include "storage/KrdTableCodebase.h"

namespace {

using krd::testing::MemoryListDS;

// FakeLibrary makes book lists for this type alone, so a cursor built with another type would find
// no book sources in these tests.
constexpr int kItemsType = KrdDSType::kQueryFields;  // the DS type the tests ask for per book

// Sets a name and no id, so two items made from the same name are equal in everything the tests
// give them; RandomLists adds ids where equal items must be told apart.
std::unique_ptr<KrdDO> Item(const std::string& in_Name) {
    auto pItem = std::make_unique<KrdBookShelfDO>();
    pItem->SetName(WidenText(in_Name));
    return pItem;
}

// The blank added to the input flushes the last name, and empty pieces are dropped. So "" gives no
// names at all, and a trailing blank, as in the 6,000-item lists, adds no empty name.
std::vector<std::string> Split(const std::string& in_Names) {
    std::vector<std::string> names;
    std::string name;
    for (char c : in_Names + " ") {
        if (c == ' ') {
            if (!name.empty()) {
                names.push_back(name);
            }
            name.clear();
        } else {
            name += c;
        }
    }
    return names;
}

// A library of books, each with a list of items (DS type kItemsType), and a library-level
// list (DS type 23). It counts the data sources it has handed out and not got back.
class FakeLibrary : public KrdDSFactory {
public:
    // The arguments decide in turn: no book with the book list type gives the books, no book with
    // the library-level type gives m_LibraryItems, and a book with kItemsType gives that book's
    // list. Anything else answers null and is not counted. A book is looked up by its name, which
    // therefore has to match the key SetBooks used in m_Items.
    KrdDS* CreateDS(int in_lDSType, KrdDO* in_pBookDO) override {
        if (in_pBookDO == nullptr && in_lDSType == KrdDSType::kBookList) {
            std::vector<std::unique_ptr<KrdDO>> books;
            for (const auto& pBook : m_Books) {
                // The source gets clones, because the same books are handed out again for the next
                // cursor, and m_Books must survive the release of the source.
                books.push_back(pBook->Clone());
            }
            return Made(new MemoryListDS(in_lDSType, std::move(books)));
        }
        if (in_pBookDO == nullptr && in_lDSType == KrdDSType::kBriefcaseHits) {
            return Made(ListOf(in_lDSType, m_LibraryItems));
        }
        if (in_pBookDO == nullptr || in_lDSType != kItemsType) {
            return nullptr;
        }
        std::string book = NarrowText(in_pBookDO->GetName());
        // Looked up with count rather than operator[], which would insert the book and turn it
        // into a query book on the next call.
        if (m_QueryBooks.count(book) != 0) {
            return Made(new KrdQueryDS(3, nullptr));
        }
        return Made(ListOf(in_lDSType, m_Items[book]));
    }
    KrdDS* CreateDS(int, KrdDO*, KrdDO*) override { return nullptr; }
    KrdDS* CreateChildDS(KrdDO*, KrdDO*) override { return nullptr; }
    // The counterpart of Made: one count down for each source given back, so m_lLive returns to 0
    // once the cursors are gone.
    bool ReleaseDS(KrdDS* in_pSource) override {
        --m_lLive;
        delete in_pSource;
        return in_pSource != nullptr;
    }

    // Books come from a library-like table so that they carry their stored status.
    std::map<std::string, std::string> m_Items;
    std::vector<std::unique_ptr<KrdDO>> m_Books;
    std::string m_LibraryItems;
    // Being a key here is what makes a book answer a query source; the mapped value is not read.
    std::map<std::string, bool> m_QueryBooks;
    int m_lLive = 0;

private:
    // The sources CreateDS hands out pass through here, which keeps m_lLive in step with
    // ReleaseDS.
    KrdDS* Made(KrdDS* in_pSource) {
        ++m_lLive;
        return in_pSource;
    }
    static KrdDS* ListOf(int in_lDSType, const std::string& in_Names) {
        std::vector<std::unique_ptr<KrdDO>> items;
        for (const std::string& name : Split(in_Names)) {
            items.push_back(Item(name));
        }
        return new MemoryListDS(in_lDSType, std::move(items));
    }
};

// Tests create their cursors as locals in the test body, so these are destroyed before the
// fixture's m_Library, to which they must still return their sources.
class DSListCursorTest : public krd::testing::DataSourceTest {
protected:
    // Books "b1", "b2", ... with the item lists given and BOOKSTAT from in_Status (0 default).
    void SetBooks(const std::vector<std::string>& in_Lists,
                  const std::vector<std::uint8_t>& in_Status = {}) {
        // Appends to m_Books without clearing it, so a test that calls this repeatedly has to
        // replace m_Library first. The ASSERT macros leave only this function when they fail; the
        // calling test runs on with the books added so far.
        KrdTableCodebase table;
        EXPECT_EQ(0, table.AddField("ID", 'C', 4, 0));
        EXPECT_EQ(0, table.AddField("NAME", 'C', 10, 0));
        EXPECT_EQ(0, table.AddField("BOOKSTAT", 'C', 1, 0));
        EXPECT_EQ(0, table.AddTag("ID", "ID", nullptr, false, false, false));
        ASSERT_EQ(0, table.Open(Base("library"), 1, 0, 0, 0));
        for (std::size_t i = 0; i < in_Lists.size(); ++i) {
            std::string name = "b" + std::to_string(i + 1);
            // A status list shorter than the book list is allowed: the books beyond its end get 0.
            // With {0, 1, 0}, "b2" is the one with status 1.
            std::uint8_t status = i < in_Status.size() ? in_Status[i] : 0;
            ASSERT_EQ(0, table.AppendStart());
            ASSERT_EQ(0, table.Blank());
            ASSERT_EQ(0, table.AssignUInt32("ID", static_cast<std::uint32_t>(i + 1)));
            ASSERT_EQ(0, table.AssignString("NAME", WidenText(name)));
            ASSERT_EQ(0, table.AssignBytes("BOOKSTAT", &status, 1));
            ASSERT_EQ(0, table.Append());
            auto pBook = std::make_unique<KrdBookDO>();
            // Reads the fields back from the table itself, so it has to come after Append and
            // before the next AppendStart begins another record.
            ASSERT_TRUE(pBook->ReadRecord(table));
            m_Library.m_Books.push_back(std::move(pBook));
            m_Library.m_Items[name] = in_Lists[i];
        }
    }

    // The walks of a cursor, as the merged list data source makes them.
    static std::unique_ptr<KrdDO> First(KrdDSListCursor& io_Cursor) {
        // The direction is set before sorting, since it decides which walker belongs at the head.
        io_Cursor.SetDirection(true);
        io_Cursor.SortSources();
        return io_Cursor.TakeCurrent(0);
    }
    static std::unique_ptr<KrdDO> Next(KrdDSListCursor& io_Cursor) {
        if (!io_Cursor.IsForward()) {
            io_Cursor.ToggleDirection();
        }
        // GetPosition is 1-based, so it equals the 0-based index of the following item: after
        // index 5 was taken it answers 6, and 6 is the index to take next.
        return io_Cursor.TakeCurrent(io_Cursor.GetPosition());
    }
    static std::unique_ptr<KrdDO> Previous(KrdDSListCursor& io_Cursor) {
        if (io_Cursor.IsForward()) {
            io_Cursor.ToggleDirection();
        }
        // Two less than the 1-based position is the 0-based index before the current one: at
        // position 6 the current index is 5 and the one taken here is 4.
        return io_Cursor.TakeCurrent(io_Cursor.GetPosition() - 2);
    }
    static std::string WalkCursor(KrdDSListCursor& io_Cursor) {
        std::vector<std::unique_ptr<KrdDO>> items;
        for (auto pItem = First(io_Cursor); pItem; pItem = Next(io_Cursor)) {
            items.push_back(std::move(pItem));
        }
        return Names(items);
    }
    static std::string WalkCursorBack(KrdDSListCursor& io_Cursor) {
        std::vector<std::unique_ptr<KrdDO>> items;
        std::unique_ptr<KrdDO> pLast;
        // With a limit in force the last merged item is not the last item of any order the sources
        // know. For 15 items cut to 5, a backward start from the ends of the sources would give
        // "p", while the list ends at "e", so the start is found with GoTo(4).
        if (io_Cursor.IsClamped()) {
            pLast = io_Cursor.GoTo(io_Cursor.GetTotal() - 1);
        } else {
            io_Cursor.SetDirection(false);
            io_Cursor.SortSources();
            // For an empty cursor this asks for index -1; no item comes back and the loop below
            // ends at once.
            pLast = io_Cursor.TakeCurrent(io_Cursor.GetTotal() - 1);
        }
        for (auto pItem = std::move(pLast); pItem; pItem = Previous(io_Cursor)) {
            items.push_back(std::move(pItem));
        }
        return Names(items);
    }

    static std::string Reversed(const std::string& in_Names) {
        std::vector<std::string> names = Split(in_Names);
        std::reverse(names.begin(), names.end());
        std::string out;
        for (const std::string& name : names) {
            out += (out.empty() ? "" : " ") + name;
        }
        return out;
    }

    FakeLibrary m_Library;
};

// A limit of 0 means no limit. Both expected strings are in forward order; the backward walks are
// checked against their reversal.
struct MergeShape {
    const char* m_pWhat;
    std::vector<std::string> m_Lists;
    int m_lMaxHits;
    const char* m_pMerged;          // without duplicate skipping
    const char* m_pWithoutRepeats;  // with it
};

// The lists need not be written in order: "c a" is expected back as "a c". The repeats shape has 5
// + 4 + 5 = 14 items, of which 11 remain when the two extra "d" and the extra "m" are passed over.
// The mid-page limit keeps 5 of 7 + 8 = 15.
const MergeShape kShapes[] = {
    {"no books", {}, 0, "", ""},
    {"empty sources", {"", ""}, 0, "", ""},
    {"one source", {"b d f"}, 0, "b d f", "b d f"},
    {"one source among empty ones", {"", "c a", ""}, 0, "a c", "a c"},
    {"overlapping", {"X Z", "Y Z"}, 0, "X Y Z Z", "X Y Z"},
    {"interleaved with repeats",
     {"a d g j m", "b d h k", "c d i m n"},
     0,
     "a b c d d d g h i j k m m n",
     "a b c d g h i j k m n"},
    {"a limit that cuts mid-page",
     {"a c e g i k m", "b d f h j l n p"},
     5,
     "a b c d e",
     "a b c d e"},
    {"a limit above the total", {"a c", "b"}, 10, "a b c", "a b c"},
};

TEST_F(DSListCursorTest, MergesShapesBothWaysWithAndWithoutRepeats) {
    for (const MergeShape& shape : kShapes) {
        SCOPED_TRACE(shape.m_pWhat);
        // A fresh library drops the books of the previous shape, which SetBooks would otherwise
        // add to. No cursor is alive at this point, as those of the last pass ended with their
        // blocks.
        m_Library = FakeLibrary();
        SetBooks(shape.m_Lists);
        KrdQuery scope;
        scope.SetMaxHits(static_cast<std::int16_t>(shape.m_lMaxHits));
        {
            // The block ends the list's life before the count of live sources is checked below.
            // The scope stands outside it because the cursor merely borrows it.
            KrdDSListDS list(kItemsType, &m_Library);
            KrdDSListCursor& cursor = *list.GetCursor();
            cursor.SetScope(&scope);
            cursor.RebuildAll();
            std::string merged = shape.m_pMerged;
            EXPECT_EQ(merged, Walk(list));
            EXPECT_EQ(Reversed(merged), Walk(list, true));
            int lExpected = static_cast<int>(Split(merged).size());
            EXPECT_EQ(static_cast<std::uint32_t>(lExpected), list.GetCount(nullptr, nullptr));
            // Works out to true for the limit of 5 alone: a limit of 0 fails the first test, and
            // the limit of 10 lies above its three items and is ruled out by the comparison with
            // "a b c".
            EXPECT_EQ(shape.m_lMaxHits > 0 && shape.m_lMaxHits < 15 && merged != "a b c",
                      cursor.IsClamped());
            // Every index by bisection, and the walk on from there both ways.
            std::vector<std::string> names = Split(merged);
            // The list counts from 1, the vector from 0. In the limited shape, Next after the
            // fifth item must answer "-" although the sources still hold "f" and more.
            for (int i = 1; i <= lExpected; ++i) {
                SCOPED_TRACE("GoTo " + std::to_string(i));
                EXPECT_EQ(names[i - 1], NameOf(list.GoTo(static_cast<std::uint32_t>(i))));
                EXPECT_EQ(static_cast<std::uint32_t>(i), list.GetPosition());
                EXPECT_EQ(i < lExpected ? names[i] : "-", NameOf(list.Next(nullptr)));
                // Next has moved the list on, so it is put back on the index before the step the
                // other way is tried.
                list.GoTo(static_cast<std::uint32_t>(i));
                EXPECT_EQ(i > 1 ? names[i - 2] : "-", NameOf(list.Previous(nullptr)));
            }
            EXPECT_EQ("-", NameOf(list.GoTo(0)));
            EXPECT_EQ("-", NameOf(list.GoTo(static_cast<std::uint32_t>(lExpected + 1))));
        }
        {
            // Built as a bare cursor so that the skip flag can be set, and walked with the
            // fixture's own steps.
            KrdDSListCursor cursor(&m_Library, kItemsType, nullptr, true);
            cursor.SetScope(&scope);
            cursor.RebuildAll();
            EXPECT_EQ(shape.m_pWithoutRepeats, WalkCursor(cursor));
            EXPECT_EQ(Reversed(shape.m_pWithoutRepeats), WalkCursorBack(cursor));
        }
        EXPECT_EQ(0, m_Library.m_lLive);
    }
}

TEST_F(DSListCursorTest, PagesForwardAndBackFromAnyPlace) {
    // The names are dealt round the three books, so neighbours in the merged list come from
    // different sources and each step changes the head walker.
    SetBooks({"a d g j m", "b e h k n", "c f i l o"});
    KrdDSListDS list(kItemsType, &m_Library);
    list.GetCursor()->RebuildAll();
    // A page of four forward from the sixth item, then back over it.
    EXPECT_EQ("f", NameOf(list.GoTo(6)));
    std::vector<std::unique_ptr<KrdDO>> page;
    for (int i = 0; i < 3; ++i) {
        page.push_back(list.Next(nullptr));
    }
    // The turn must not repeat the item just taken: after "g h i" the first step back gives "h",
    // and three steps end on "f" at position 6 again.
    for (int i = 0; i < 3; ++i) {
        page.push_back(list.Previous(nullptr));
    }
    EXPECT_EQ("g h i h g f", Names(page));
    EXPECT_EQ(6u, list.GetPosition());
    // Turning round at the ends.
    EXPECT_EQ("a", NameOf(list.First()));
    EXPECT_EQ("-", NameOf(list.Previous(nullptr)));
    EXPECT_EQ("o", NameOf(list.Last()));
    EXPECT_EQ("-", NameOf(list.Next(nullptr)));
    // The failed Next at the end left the position at 15, so this step takes index 13, which is
    // "n", and not "o" a second time.
    EXPECT_EQ("n", NameOf(list.Previous(nullptr)));
    EXPECT_EQ("o", NameOf(list.Next(nullptr)));
    // GoTo(1) is First.
    EXPECT_EQ("a", NameOf(list.GoTo(1)));
    EXPECT_EQ(1u, list.GetPosition());
}

TEST_F(DSListCursorTest, SeeksByNameAndObject) {
    // Merged: apple, banana, cherry, kiwi, lemon, melon, plum. Hence kiwi is at position 4 and
    // lemon at 5.
    SetBooks({"apple melon", "banana kiwi", "cherry lemon plum"});
    KrdDSListDS list(kItemsType, &m_Library);
    list.GetCursor()->RebuildAll();
    // The first item not less than the name, with the position of its merged index.
    EXPECT_EQ("kiwi", NameOf(list.FindByName(u"k", 0, 0, false)));
    EXPECT_EQ(4u, list.GetPosition());
    EXPECT_EQ("lemon", NameOf(list.Next(nullptr)));
    EXPECT_EQ("-", NameOf(list.FindByName(u"zebra", 0, 0, false)));
    EXPECT_EQ("plum", NameOf(list.FindByName(u"zebra", 0, 0, true)));
    // An object of the third book's list, and one beyond every list.
    auto pLemon = Item("lemon");
    EXPECT_EQ("lemon", NameOf(list.FindLike(*pLemon, 0, 0)));
    EXPECT_EQ(5u, list.GetPosition());
    EXPECT_EQ("melon", NameOf(list.Next(nullptr)));
    auto pZebra = Item("zebra");
    EXPECT_EQ("-", NameOf(list.FindLike(*pZebra, 0, 0)));
    // Unlike FindLike, the event falls back to the last item when the object lies beyond all
    // lists. It leaves the cursor going backward, and the step back from there must give "melon".
    EXPECT_EQ("plum", NameOf(list.OnEvent(KrdDSListCursor::kEventFindLike, pZebra.get())));
    EXPECT_FALSE(list.GetCursor()->IsForward());
    EXPECT_EQ("melon", NameOf(list.Previous(nullptr)));
}

TEST_F(DSListCursorTest, ScopeChoosesLibraryLevelAndBooks) {
    SetBooks({"b", "c"});
    // The library-level names lie on both sides of the books' "b" and "c", so the combined case
    // shows a true merge rather than one list put after the other.
    m_Library.m_LibraryItems = "a z";
    struct Case {
        int m_lMode;  // 0: no scope
        const char* m_pMerged;
    };
    for (const Case& c : {Case{0, "b c"}, Case{KrdQueryScope::kBooks, "b c"},
                          Case{KrdQueryScope::kLibraryOnly, "a z"},
                          Case{KrdQueryScope::kLibraryAndBooks, "a b c z"}}) {
        SCOPED_TRACE(c.m_lMode);
        // Declared before the cursor that borrows it, and so destroyed after it.
        KrdQuery scope;
        scope.SetScopeMode(c.m_lMode);
        KrdDSListCursor cursor(&m_Library, kItemsType, nullptr, false);
        cursor.SetScope(c.m_lMode != 0 ? &scope : nullptr);
        cursor.RebuildAll();
        EXPECT_EQ(c.m_pMerged, WalkCursor(cursor));
    }
    EXPECT_EQ(0, m_Library.m_lLive);
}

TEST_F(DSListCursorTest, BookStatusAndFlagsChooseBooks) {
    SetBooks({"a", "b", "c"}, {0, 1, 0});
    // By default the book with status 1 is left out, which drops "b"; m_bAcceptAllBooks brings it
    // back after a rebuild.
    KrdDSListCursor cursor(&m_Library, kItemsType, nullptr, false);
    cursor.RebuildAll();
    EXPECT_EQ("a c", WalkCursor(cursor));
    cursor.m_bAcceptAllBooks = true;
    cursor.RebuildAll();
    EXPECT_EQ("a b c", WalkCursor(cursor));
    // The library's books are not loaded here: a cursor that asks for the books chosen for
    // searches finds none.
    cursor.m_bAcceptAllBooks = false;
    cursor.m_bRequireBookStatus = true;
    cursor.RebuildAll();
    EXPECT_TRUE(cursor.IsEmpty());
    // Adding the next source takes the first acceptable book only.
    KrdDSListCursor single(&m_Library, kItemsType, nullptr, false);
    EXPECT_TRUE(single.AddNextSource());
    // Rebuild(false) stays with the source already added, so the walk gives "a" and not the "a c"
    // that RebuildAll found above.
    single.Rebuild(false);
    EXPECT_EQ("a", WalkCursor(single));
}

TEST_F(DSListCursorTest, QuerySourcesNeedARunnableSearch) {
    SetBooks({"a", "b"});
    m_Library.m_QueryBooks["b2"] = true;
    KrdDSListCursor cursor(&m_Library, kItemsType, nullptr, false);
    cursor.RebuildAll();
    // Without a scope the query source is refused; the others stay.
    EXPECT_EQ("a", WalkCursor(cursor));
    EXPECT_TRUE(cursor.IsValid());
    // With one, its search cannot run here (no search engine): refused, and the cursor says
    // its list is not valid.
    KrdQuery scope;
    cursor.SetScope(&scope);
    cursor.RebuildAll();
    EXPECT_EQ("a", WalkCursor(cursor));
    EXPECT_FALSE(cursor.IsValid());
    // The sources go in this very call, with no rebuild. It also makes the cursor let go of the
    // scope, which was declared later and is therefore destroyed first.
    cursor.SetScope(nullptr);
    EXPECT_TRUE(cursor.IsEmpty());
    EXPECT_EQ(0, m_Library.m_lLive - 1);  // only the book list is left
}

TEST_F(DSListCursorTest, MergedListInsideAMergedList) {
    SetBooks({"b e h", "c f"});
    // An outer list over a ready-made source and an inner merged list of the books.
    KrdDSListDS outer(kItemsType, nullptr);
    auto* pInner = new KrdDSListDS(kItemsType, &m_Library);
    // The inner list is filled before it is added, so that its five items count in the outer
    // total: 3 + 5 = 8.
    pInner->GetCursor()->RebuildAll();
    std::vector<std::unique_ptr<KrdDO>> items;
    for (const char* pName : {"a", "d", "g"}) {
        items.push_back(Item(pName));
    }
    outer.AddSource(new MemoryListDS(kItemsType, std::move(items)));
    outer.AddSource(pInner);
    EXPECT_EQ(8u, outer.GetCount(nullptr, nullptr));
    EXPECT_EQ("a b c d e f g h", Walk(outer));
    EXPECT_EQ("h g f e d c b a", Walk(outer, true));
}

// Lists of a few names drawn at random, so that equal items meet across the lists and within
// one; every item carries an id of its own, which tells equal items apart.
std::vector<std::vector<std::unique_ptr<KrdDO>>> RandomLists(std::mt19937& io_Random,
                                                             std::uint32_t& io_lNextId) {
    // Up to 6 lists of up to 24 items share eight names, "a" to "h", which makes repeats frequent;
    // empty lists occur too. The id counter belongs to the caller and runs on, so ids stay unique
    // across all shapes.
    std::uniform_int_distribution<int> listCount(1, 6);
    std::uniform_int_distribution<int> itemCount(0, 24);
    std::uniform_int_distribution<int> nameChoice(0, 7);
    std::vector<std::vector<std::unique_ptr<KrdDO>>> lists(
        static_cast<std::size_t>(listCount(io_Random)));
    for (auto& list : lists) {
        for (int i = itemCount(io_Random); i > 0; --i) {
            auto pItem = std::make_unique<KrdBookShelfDO>();
            pItem->SetName(
                WidenText(std::string(1, static_cast<char>('a' + nameChoice(io_Random)))));
            pItem->SetID(KrdBookShelfID(io_lNextId++));
            list.push_back(std::move(pItem));
        }
    }
    return lists;
}

// A cursor without a factory over copies of the lists.
std::unique_ptr<KrdDSListCursor> CursorOver(
    const std::vector<std::vector<std::unique_ptr<KrdDO>>>& in_Lists, bool in_bSkipDuplicates) {
    // With no factory there are no books to ask for, and the sources are just those added here.
    // The items are cloned so that two cursors over the same lists share nothing, while their ids
    // can still be compared.
    auto pCursor =
        std::make_unique<KrdDSListCursor>(nullptr, kItemsType, nullptr, in_bSkipDuplicates);
    for (const auto& list : in_Lists) {
        std::vector<std::unique_ptr<KrdDO>> items;
        for (const auto& pItem : list) {
            items.push_back(pItem->Clone());
        }
        pCursor->AddSource(new MemoryListDS(kItemsType, std::move(items)));
    }
    return pCursor;
}

TEST_F(DSListCursorTest, GoToAnswersAndWalksOnAsTheProbingDoes) {
    // The selection over all lists and the bisection of one source after another must leave
    // the same item, position and walk on in both directions, equal items included.
    auto key = [](const std::unique_ptr<KrdDO>& in_pItem) {
        // Gives for example "c#17", so that two items named "c" from different lists do not pass
        // for each other.
        return in_pItem ? NameOf(in_pItem) + "#" + std::to_string(IdOf(*in_pItem)) : "-";
    };
    // Takes the item over and records the position before stepping, as the three steps change it.
    auto walkOn = [&key](KrdDSListCursor& io_Cursor, std::unique_ptr<KrdDO> in_pItem) {
        std::string keys = key(in_pItem) + " @" + std::to_string(io_Cursor.GetPosition());
        for (int i = 0; i < 3; ++i) {
            keys += " " + key(Next(io_Cursor));
        }
        return keys;
    };
    auto walkBack = [&key](KrdDSListCursor& io_Cursor) {
        std::string keys;
        for (int i = 0; i < 3; ++i) {
            keys += " " + key(Previous(io_Cursor));
        }
        return keys;
    };
    // The fixed seed repeats the same shapes on each run with the same standard library, so a
    // shape number in a failure message can be found again.
    std::mt19937 random(1414);
    std::uint32_t lNextId = 1;
    for (int lShape = 0; lShape < 60; ++lShape) {
        auto lists = RandomLists(random, lNextId);
        for (bool bSkip : {false, true}) {
            SCOPED_TRACE("shape " + std::to_string(lShape) + (bSkip ? ", skipping repeats" : ""));
            auto pSelecting = CursorOver(lists, bSkip);
            auto pProbing = CursorOver(lists, bSkip);
            // Equal items come in the order their sources stand in, which walks change: both
            // cursors walk the same way.
            std::string walked = WalkCursor(*pProbing);
            EXPECT_EQ(walked, WalkCursor(*pSelecting));
            std::vector<std::string> merged = Split(walked);
            // The total includes repeats even when they are skipped: lists "X Z" and "Y Z" total 4
            // but walk as three names. That is why the comparison with merged below is made
            // without skipping only.
            int lTotal = pSelecting->GetTotal();
            // Runs one past the last index on purpose: there both ways must answer nothing and
            // still leave the cursors in the same state.
            for (int lIndex = 0; lIndex <= lTotal; ++lIndex) {
                SCOPED_TRACE("index " + std::to_string(lIndex));
                std::unique_ptr<KrdDO> pSelected = pSelecting->GoTo(lIndex);
                std::unique_ptr<KrdDO> pProbed = pProbing->GoToByProbing(lIndex);
                if (!bSkip) {
                    EXPECT_EQ(lIndex < lTotal ? merged[static_cast<std::size_t>(lIndex)] : "-",
                              NameOf(pSelected));
                }
                EXPECT_EQ(walkOn(*pProbing, std::move(pProbed)),
                          walkOn(*pSelecting, std::move(pSelected)));
                // The walk forward moved both cursors and consumed the items, so both go to the
                // index again before walking back. They have taken the same steps so far, which
                // keeps the order of equal items comparable.
                pSelected = pSelecting->GoTo(lIndex);
                pProbed = pProbing->GoToByProbing(lIndex);
                EXPECT_EQ(key(pProbed) + walkBack(*pProbing),
                          key(pSelected) + walkBack(*pSelecting));
            }
        }
    }
}

TEST_F(DSListCursorTest, GoToBisectsInsteadOfWalking) {
    // Three books of 2,000 items: going to an index asks each list for a few dozen
    // positions, not for the items before the index.
    std::vector<std::string> lists(3);
    for (int i = 0; i < 6000; ++i) {
        char name[16];
        // Zero padding to five digits makes the order of the names the order of the numbers, so
        // the item at 1-based index 4711 must be "i04710".
        std::snprintf(name, sizeof name, "i%05d", i);
        lists[static_cast<std::size_t>(i % 3)] += std::string(name) + " ";
    }
    SetBooks(lists);
    KrdDSListDS list(kItemsType, &m_Library);
    list.GetCursor()->RebuildAll();
    for (std::uint32_t lIndex : {1u, 2999u, 3000u, 4711u, 6000u}) {
        char name[16];
        std::snprintf(name, sizeof name, "i%05u", lIndex - 1);
        EXPECT_EQ(name, NameOf(list.GoTo(lIndex)));
    }
    std::uint64_t lMade = 0;
    for (KrdDSWalker* pWalker = list.GetCursor()->GetHead(); pWalker != nullptr;
         pWalker = pWalker->m_pNext) {
        // The cast holds because this library has no query books, so each walker stands on a
        // MemoryListDS.
        lMade += static_cast<MemoryListDS*>(pWalker->m_pSource)->m_lMade;
    }
    // Allows 1,500 in all, or 100 per list for each of the five calls. Walking the items before
    // those indexes would take 0 + 2998 + 2999 + 4710 + 5999 = 16,706.
    EXPECT_LT(lMade, 5u * 300u);
}

}  // namespace
