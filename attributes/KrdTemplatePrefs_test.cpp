// A media template set over the sample library's set "Basic" and variants of it.
#include "attributes/KrdTemplatePrefs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "attributes/KrdTemplateKeys.h"
#include "attributes/TemplateTestSupport.h"
#include "foundation/KruException.h"
#include "foundation/KruRCString.h"
#include "platform/fs/ReplaceNotice.h"
#include "platform/sync/NamedSemaphore.h"
#include "storage/KrdTableCodebase.h"

namespace {

namespace fs = std::filesystem;
using quillora::testing::ReadFileBytes;
using quillora::testing::TemplateTest;
using quillora::testing::WinPath;
using quillora::testing::WriteFileBytes;

// A resource loader that answers "text <number>".
void NumberedTexts(int in_lNumber, char* io_pBuffer, int in_lCapacity) {
    // The answer carries the number, so a test can tell which text was asked for: 181 becomes
    // "text 181". snprintf cuts the text to the capacity and ends it with a zero.
    std::snprintf(io_pBuffer, static_cast<std::size_t>(in_lCapacity), "text %d", in_lNumber);
}

// Undoes the one piece of global state these tests change. The loader belongs to the class
// KruRCString, not to an object, so without the reset a later test that expects empty texts, such
// as FlexibleFormatsSetTheirOwnMaximum, could receive numbered ones.
class TemplatePrefsTest : public TemplateTest {
protected:
    void TearDown() override {
        KruRCString::SetLoader(nullptr);
        TemplateTest::TearDown();
    }
};

using Strings = std::vector<wstring>;

TEST_F(TemplatePrefsTest, InitNeedsAnOwnerAndBothTables) {
    KrdTemplatePrefs set;
    // Without an owner Init fails and the name stays empty, although a valid set name was given.
    EXPECT_FALSE(set.Init(nullptr, kInstalledBookSet, nullptr, false));
    EXPECT_EQ(set.GetName(), u"");
    EXPECT_FALSE(set.Init(m_pLibrary.get(), u"NoSuchSet", nullptr, false));

    // Skipping the load only checks the tables: the version is still read on demand.
    KrdTemplatePrefs check;
    // The last argument skips the load, so the name is known but the maximum is still 0, where a
    // loaded Basic set answers 23.
    ASSERT_TRUE(check.Init(m_pLibrary.get(), kInstalledBookSet, nullptr, true));
    EXPECT_EQ(check.GetName(), kInstalledBookSet);
    EXPECT_EQ(check.GetMaxMediaFormat(), 0);
    // Starts at a value the table does not hold, so the 3 can have come from nothing but
    // GetVersion.
    std::int32_t lVersion = -1;
    EXPECT_TRUE(check.GetVersion(lVersion));
    EXPECT_EQ(lVersion, 3);

    // A set whose language table is missing cannot be opened.
    RemoveTable(SetFolder() / "English" / "preferences");
    // The same library has already resolved this set's paths in the Init above, so its cache is
    // emptied before the removed table is looked for again.
    m_pLibrary->ClearPathCache();
    KrdTemplatePrefs broken;
    EXPECT_FALSE(broken.Init(m_pLibrary.get(), kInstalledBookSet, nullptr, false));
    // The template table is still there when the language table fails, so a failed Init must not
    // leave it held in the object.
    EXPECT_FALSE(KrdTemplatePrefsTestPeer::HoldsTable(broken));
}

// The table layer's semaphore ("KrdSemaphore") made unusable while the object lives: its lock
// file becomes a folder, so that every table object made meanwhile throws code 12.
class UnusableTableSemaphore {
public:
    UnusableTableSemaphore()
        : m_Lock(plat::sync::NamedSemaphore::Open("KrdSemaphore").Value().LockPath()) {
        // The file has to go first, because a folder cannot be created under a name that a file
        // still has. Removing a file that does not exist is no error here.
        fs::remove(m_Lock);
        fs::create_directory(m_Lock);
    }
    // fs::remove also deletes an empty folder, which frees the name for a lock file again.
    ~UnusableTableSemaphore() { fs::remove(m_Lock); }
    // A copy would remove the folder when it is destroyed and end the failure while the original
    // still lives.
    UnusableTableSemaphore(const UnusableTableSemaphore&) = delete;
    UnusableTableSemaphore& operator=(const UnusableTableSemaphore&) = delete;

private:
    fs::path m_Lock;
};

// The code of the KruException the action throws; 0 when it throws none.
std::int32_t CodeThrownBy(const std::function<void()>& in_Action) {
    // An exception of another type is not caught here; it leaves the function and fails the test
    // instead of being taken for a code.
    try {
        in_Action();
    } catch (const KruException& error) {
        return error.GetCode();
    }
    return 0;
}

// Only a table that cannot be opened (code 9) is the set's false answer; a semaphore that
// fails while a table opens (code 12) passes to the caller, from every road that opens one.
TEST_F(TemplatePrefsTest, ASemaphoreFailurePassesWhereAMissingTableIsFalse) {
    KrdTemplatePrefs set;
    // Init opens tables too, so this set must be ready before the semaphore is made unusable on
    // the next line.
    ASSERT_TRUE(set.Init(m_pLibrary.get(), kInstalledBookSet, nullptr, true));
    // Lives to the end of the test and is destroyed before the set, which was declared earlier, so
    // the lock path is usable again by the time the set goes.
    const UnusableTableSemaphore unusable;
    EXPECT_EQ(CodeThrownBy([&] {
                  KrdTemplatePrefs other;
                  // The answer is not looked at: if Init merely returned false, CodeThrownBy would
                  // give 0 and the comparison would fail.
                  other.Init(m_pLibrary.get(), kInstalledBookSet, nullptr, false);
              }),
              KruExceptionCode::kSemaphoreFailed);
    EXPECT_EQ(CodeThrownBy([&] { set.Reload(); }), KruExceptionCode::kSemaphoreFailed);
    // This set skipped its load, and the getter opens the template table for the call, so it meets
    // the same failure as Init and Reload.
    EXPECT_EQ(CodeThrownBy([&] {
                  wstring shelf;
                  set.GetDefaultBookshelf(shelf);
              }),
              KruExceptionCode::kSemaphoreFailed);
}

TEST_F(TemplatePrefsTest, BasicSetDescribesTheBuiltInFormats) {
    // Installed before the load, so the texts are numbered whether they are fetched while loading
    // or on demand.
    KruRCString::SetLoader(&NumberedTexts);
    auto pSet = LoadBasic();
    const KrdTemplatePrefs& set = *pSet;
    EXPECT_EQ(set.GetMaxMediaFormat(), 23);
    EXPECT_FALSE(set.IsFlexibleFormats());

    // Default extensions and not-playable texts by format; others have neither.
    struct Row {
        std::uint16_t m_wFormat;
        const char16_t* m_pExtension;
        const char* m_pNotPlayable;
    };
    const Row rows[] = {
        {0, u"", ""},
        {2, u"", ""},
        {4, u"mov", "text 181"},
        {9, u"", ""},
        {10, u"swf", "text 183"},
        {16, u"swf", "text 184"},
        {17, u"", ""},
        {18, u"swf", "text 185"},
        {19, u"pdb", "text 186"},
        {20, u"mol", "text 187"},
        {21, u"mov", "text 182"},
        {22, u"rpm,ra", "text 188"},
        {23, u"dcr", "text 189"},
    };
    for (const Row& row : rows) {
        // Must be a fresh, empty list for each row: a split that answers false leaves the list as
        // it was, so old pieces would spoil the comparison below.
        Strings pieces;
        // The expected answer follows from the row itself: an empty extension means false, any
        // other text means true.
        const bool bHasText = row.m_pExtension[0] != 0;
        EXPECT_EQ(set.SplitFormatExtensions(row.m_wFormat, pieces), bHasText) << row.m_wFormat;
        Strings expected;
        // SplitText builds the expected list, so "rpm,ra" for format 22 becomes two pieces and an
        // empty text becomes none. Its own rules are checked in the SplitText test.
        KrdTemplatePrefs::SplitText(row.m_pExtension, u",", expected);
        EXPECT_EQ(pieces, expected) << row.m_wFormat;
        EXPECT_EQ(NarrowText(set.GetNotPlayableHtml(row.m_wFormat)), row.m_pNotPlayable)
            << row.m_wFormat;
    }

    // Flag lists: the printable flags are true where absent, the others false.
    for (std::uint16_t wFormat : {0, 5, 23}) {
        // The codes 0, 5 and 23 stand for the first format, one in between and the last that the
        // set describes.
        EXPECT_TRUE(set.GetFmtIePrintable(wFormat)) << wFormat;
        EXPECT_TRUE(set.GetFmtWordPrintable(wFormat)) << wFormat;
        EXPECT_FALSE(set.GetFsCapable(wFormat)) << wFormat;
        EXPECT_FALSE(set.GetNeedExtension(wFormat)) << wFormat;
        EXPECT_FALSE(set.GetUsesToolBar(wFormat)) << wFormat;
        EXPECT_FALSE(set.GetFullScreenButton(wFormat)) << wFormat;
    }

    // The built-in full-screen page of QuickTime movies stands in for an empty entry.
    EXPECT_EQ(set.GetFsMediaHtml(4), KrdTemplatePrefs::kBuiltInQuickTimeFsHtml);
    // Pins the length of the built-in page, so a change to that constant shows up here even though
    // the comparison above would follow it.
    EXPECT_EQ(set.GetFsMediaHtml(4).size(), 117u);
    // Format 21 has the same default extension "mov" as format 4 but gets no built-in page.
    EXPECT_EQ(set.GetFsMediaHtml(21), u"");

    // Codes above the maximum give the empty answers and are never written.
    for (std::uint16_t wFormat : {24, 300}) {
        // 24 is the first code past the maximum of 23, so an off-by-one in the range check would
        // show here.
        EXPECT_EQ(set.GetMediaHtml(wFormat), u"");
        EXPECT_EQ(set.GetFsMediaHtml(wFormat), u"");
        EXPECT_EQ(set.GetNotPlayableHtml(wFormat), u"");
        EXPECT_EQ(set.GetWidth(wFormat), 0);
        EXPECT_EQ(set.GetSpecialFormat(wFormat), 0);
        EXPECT_FALSE(set.GetFmtIePrintable(wFormat));
        Strings list = {u"kept"};
        // The two calls treat the caller's list differently for a code out of range:
        // SplitFormatExtensions leaves "kept" in place, while GetFormatExtensions empties the list
        // before it answers false.
        EXPECT_FALSE(set.SplitFormatExtensions(wFormat, list));
        EXPECT_EQ(list, Strings{u"kept"});
        EXPECT_FALSE(set.GetFormatExtensions(wFormat, list));
        EXPECT_TRUE(list.empty());
        EXPECT_FALSE(pSet->SetOverridePlayable(wFormat, true));
    }
    // The false answer alone would not prove that nothing was stored, so the table is read as
    // well.
    EXPECT_EQ(Stored(TemplateTable(), u"OverridePlayable #24"), "<absent>");
}

TEST_F(TemplatePrefsTest, ANeverLoadedSetAnswersEmpty) {
    KrdTemplatePrefs set;
    EXPECT_EQ(set.GetMediaHtml(0), u"");
    EXPECT_EQ(set.GetFsMediaHtml(4), u"");
    // The default of true for an absent printable flag holds for loaded sets; before a load there
    // is no flag list and the answer is false.
    EXPECT_FALSE(set.GetFmtIePrintable(0));
    EXPECT_FALSE(set.IsPlayable(0));
    EXPECT_FALSE(set.SetOverridePlayable(0, true));
    // 7 is a marker: a failed GetVersion must not touch the caller's variable.
    std::int32_t lVersion = 7;
    EXPECT_FALSE(set.GetVersion(lVersion));
    EXPECT_EQ(lVersion, 7);
    EXPECT_FALSE(set.SetLanguageDefaultBookshelf(u"Shelf"));
}

TEST_F(TemplatePrefsTest, FlexibleFormatsSetTheirOwnMaximum) {
    // Present with the value 0 still counts.
    Put(TemplateTable(), {{u"FlexibleFormats", u"0"},
                          {u"Max Media Format", u"30"},
                          {u"Media HTML #30", u"<p>thirty</p>"}});
    // The set is loaded after the table is written, because the formats are taken over while
    // loading.
    auto pSet = LoadBasic();
    EXPECT_TRUE(pSet->IsFlexibleFormats());
    EXPECT_EQ(pSet->GetMaxMediaFormat(), 30);
    EXPECT_EQ(pSet->GetMediaHtml(30), u"<p>thirty</p>");
    // No flag is stored for code 30, so the default of true reaches up to the raised maximum.
    EXPECT_TRUE(pSet->GetFmtIePrintable(30));
    EXPECT_EQ(pSet->GetNotPlayableHtml(24), u"");  // no resource loader: empty

    // Without a maximum the lists run from 0 to the first missing entry, and only code 0 is
    // described.
    {
        // The inner block closes this table object before Put and LoadBasic turn to the same
        // table.
        KrdPreferences table;
        ASSERT_TRUE(table.Open(TemplateTable()));
        // Writing an empty list of values takes the key away, which is different from storing an
        // empty text.
        ASSERT_TRUE(table.SetAllValues(u"Max Media Format", {}));
    }
    Put(TemplateTable(), {{u"Media HTML #0", u"zero"}, {u"Media HTML #1", u"one"}});
    auto pFlexible = LoadBasic();
    EXPECT_EQ(pFlexible->GetMaxMediaFormat(), 0);
    EXPECT_EQ(pFlexible->GetMediaHtml(0), u"zero");
    // "Media HTML #1" is stored, yet the maximum is 0, so code 1 is out of range and answers
    // empty.
    EXPECT_EQ(pFlexible->GetMediaHtml(1), u"");
    EXPECT_EQ(pFlexible->GetWidth(0), 0);  // "Width0" is missing: that list is empty
    // No printable flag is stored for code 0, so that list ends before its first entry. An empty
    // list answers false, unlike a missing flag below a stated maximum, as with code 30 above.
    EXPECT_FALSE(pFlexible->GetFmtIePrintable(0));
}

TEST_F(TemplatePrefsTest, LoadedValuesComeFromTheirKeys) {
    Put(TemplateTable(), {
                             {u"Prtrt Def Wid Ami", u"111"},  // one blank: another key
                             {u"Prtrt  Def Wid Emb", u"222"},
                             {u"Square Def Wid Ami", u"333"},
                             {u"Min Jpg AMI Wid", u"44"},
                             {u"Width3", u"640"},
                             {u"(Embd) height10", u"90"},
                             {u"Media HTML #10", u"<object>flash</object>"},
                             {u"SpecialFormat #7", u"65535"},
                             {u"FSCapable #5", u"1"},
                             {u"FmtIEPrintable #5", u"0"},
                             {u"Full Screen HLink #16", u"<a>full</a>"},
                             {u"Vob (Embd) height", u"480"},
                             {u"Flash SFr width", u"50%"},
                             {u"Embed- left wrap S", u"<div>"},
                             {u"OnLoad Function", u"start()"},
                             {u"MediaFormatText #8", u"Page"},
                             {u"FormatExtension #22", u"ram"},
                         });
    Put(LanguageTable(), {{u"Play TT", u"Play"},
                          {u"ZoomOut TT", u"Smaller"},
                          {u"NotPlayableHTML #10", u"<p>No Flash</p>"}});
    KruRCString::SetLoader(&NumberedTexts);
    auto pSet = LoadBasic();
    // The key is spelled with two blanks after "Prtrt", as in the "Emb" line, so the 111 stored
    // under the one-blank spelling is not found and the value stays 0.
    EXPECT_EQ(pSet->GetPrtrtDefWidAmi(), 0);
    EXPECT_EQ(pSet->GetPrtrtDefWidEmb(), 222);
    EXPECT_EQ(pSet->GetSquareDefWidAmi(), 333);
    EXPECT_EQ(pSet->GetMinJpgAmiWid(), 44);
    EXPECT_EQ(pSet->GetWidth(3), 640);
    EXPECT_EQ(pSet->GetEmbdHeight(10), 90);
    EXPECT_EQ(pSet->GetMediaHtml(10), u"<object>flash</object>");
    // 65535 is the largest unsigned 16-bit number; a signed 16-bit value would come back as -1.
    EXPECT_EQ(pSet->GetSpecialFormat(7), 65535);
    EXPECT_TRUE(pSet->GetFsCapable(5));
    // A stored "0" wins over the default of true for an absent printable flag.
    EXPECT_FALSE(pSet->GetFmtIePrintable(5));
    EXPECT_EQ(pSet->GetVobEmbdHeight(), 480);
    // This size is kept as text, so the percent sign survives; a number could not hold "50%".
    EXPECT_EQ(pSet->GetFlashSfrWidth(), u"50%");
    EXPECT_EQ(pSet->GetEmbedLeftWrapS(), u"<div>");
    EXPECT_EQ(pSet->GetOnLoadFunction(), u"start()");
    EXPECT_EQ(pSet->GetMediaFormatText(8), u"Page");
    EXPECT_EQ(pSet->GetPlayToolTip(), u"Play");
    EXPECT_EQ(pSet->GetZoomOutToolTip(), u"Smaller");
    EXPECT_EQ(pSet->GetStopToolTip(), u"");
    EXPECT_EQ(pSet->GetNotPlayableHtml(10), u"<p>No Flash</p>");
    // Format 16 has no text in the language table and falls back to the resource loader, while
    // format 10 above has its own text, which wins over "text 183".
    EXPECT_EQ(pSet->GetNotPlayableHtml(16), u"text 184");
    // A stored extension replaces the default.
    Strings pieces;
    EXPECT_TRUE(pSet->SplitFormatExtensions(22, pieces));
    EXPECT_EQ(pieces, Strings{u"ram"});
}

TEST_F(TemplatePrefsTest, FormatExtensionsNeedTheirFlag) {
    struct Case {
        const char16_t* m_pNeed;  // "NeedExtension #22", nullptr: absent
        Strings m_Expected;
    };
    const Case cases[] = {
        {u"1", {u"rpm", u"ra"}},
        {u"0", {}},
        {nullptr, {}},
    };
    for (const Case& one : cases) {
        {
            KrdPreferences table;
            ASSERT_TRUE(table.Open(TemplateTable()));
            // A null case writes an empty list and so removes the key. That keeps the absent flag
            // apart from a stored "0", though both lead to no extensions.
            ASSERT_TRUE(table.SetAllValues(
                u"NeedExtension #22", one.m_pNeed == nullptr ? Strings{} : Strings{one.m_pNeed}));
        }
        auto pSet = LoadBasic();
        Strings list = {u"old"};
        // True means that the code is within the maximum, not that extensions were found: with the
        // flag off the answer is still true and "old" is cleared away.
        EXPECT_TRUE(pSet->GetFormatExtensions(22, list));
        EXPECT_EQ(list, one.m_Expected);
    }
}

TEST_F(TemplatePrefsTest, SplitText) {
    struct Case {
        const char16_t* m_pText;
        bool m_bAnswer;
        Strings m_Pieces;
    };
    // A separator ends a piece, and text after the last one forms a final piece if there is any.
    // So "rpm,ra," gives two pieces, "," gives one empty piece, and ",a,,b" gives "", "a", "" and
    // "b". Blanks are not trimmed.
    const Case cases[] = {
        {u"", false, {}},
        {u"rpm", true, {u"rpm"}},
        {u"rpm,ra", true, {u"rpm", u"ra"}},
        {u"rpm,ra,", true, {u"rpm", u"ra"}},
        {u",a,,b", true, {u"", u"a", u"", u"b"}},
        {u" a , b", true, {u" a ", u" b"}},
        {u",", true, {u""}},
    };
    for (const Case& one : cases) {
        // The old content must vanish in every case, even for the empty text that answers false.
        Strings pieces = {u"old"};
        EXPECT_EQ(KrdTemplatePrefs::SplitText(one.m_pText, u",", pieces), one.m_bAnswer)
            << NarrowText(one.m_pText);
        EXPECT_EQ(pieces, one.m_Pieces) << NarrowText(one.m_pText);
    }
}

TEST_F(TemplatePrefsTest, SettersWriteTheirKeysAndSurviveAReload) {
    auto pSet = LoadBasic();
    EXPECT_TRUE(pSet->SetVideoHeight(300));
    EXPECT_TRUE(pSet->SetVideoWidth(400));
    EXPECT_TRUE(pSet->SetSoundHeight(20));
    EXPECT_TRUE(pSet->SetSoundWidth(-1));
    EXPECT_TRUE(pSet->SetFlashWidth(550));
    EXPECT_TRUE(pSet->SetFlashHeight(350));
    EXPECT_TRUE(pSet->SetAlignmentDefault(u"center"));
    EXPECT_TRUE(pSet->SetFlashJavaScript(u"play();"));
    EXPECT_TRUE(pSet->SetOverridePlayable(10, true));
    EXPECT_TRUE(pSet->GetOverridePlayable(10));
    // Each setter opens the table for its own call, so none may still be held after the whole
    // series.
    EXPECT_FALSE(KrdTemplatePrefsTestPeer::HoldsTable(*pSet));

    EXPECT_EQ(Stored(TemplateTable(), u"Video height"), "300");
    EXPECT_EQ(Stored(TemplateTable(), u"Sound height"), "20");
    // The number is stored as unsigned 32-bit text: -1 becomes 2^32 - 1 = 4294967295, and the
    // reload below turns it back into -1.
    EXPECT_EQ(Stored(TemplateTable(), u"Sound width"), "4294967295");
    EXPECT_EQ(Stored(TemplateTable(), u"Flash JavaScript"), "play();");
    EXPECT_EQ(Stored(TemplateTable(), u"OverridePlayable #10"), "1");

    // The setters also changed the members, so the getters prove the stored values after a reload
    // and not before it.
    ASSERT_TRUE(pSet->Reload());
    EXPECT_EQ(pSet->GetVideoHeight(), 300);
    EXPECT_EQ(pSet->GetVideoWidth(), 400);
    EXPECT_EQ(pSet->GetSoundHeight(), 20);
    EXPECT_EQ(pSet->GetSoundWidth(), -1);
    EXPECT_EQ(pSet->GetFlashWidth(), 550);
    EXPECT_EQ(pSet->GetFlashHeight(), 350);
    EXPECT_EQ(pSet->GetAlignmentDefault(), u"center");
    EXPECT_TRUE(pSet->GetOverridePlayable(10));
    EXPECT_FALSE(pSet->GetOverridePlayable(4));
    // A second object never saw the setters, so its values can come from nothing but the table.
    auto pOther = LoadBasic();
    EXPECT_EQ(pOther->GetVideoHeight(), 300);
    EXPECT_TRUE(pOther->GetOverridePlayable(10));
}

TEST_F(TemplatePrefsTest, SettersWithoutTheTableAnswerFalse) {
    auto pSet = LoadBasic();
    // Removed after the load, so the set is complete in memory and it is the write that finds no
    // table.
    RemoveTable(SetFolder() / "preferences");
    // The member takes the new value even so; the override stays as it was.
    EXPECT_FALSE(pSet->SetVideoHeight(300));
    EXPECT_EQ(pSet->GetVideoHeight(), 300);
    EXPECT_FALSE(pSet->SetAlignmentDefault(u"left"));
    EXPECT_EQ(pSet->GetAlignmentDefault(), u"left");
    EXPECT_FALSE(pSet->SetOverridePlayable(10, true));
    EXPECT_FALSE(pSet->GetOverridePlayable(10));
    EXPECT_FALSE(KrdTemplatePrefsTestPeer::HoldsTable(*pSet));
    // These calls need the table itself; what was loaded earlier does not make up for its absence.
    EXPECT_FALSE(pSet->Reload());
    std::int32_t lVersion = 0;
    EXPECT_FALSE(pSet->GetVersion(lVersion));
    EXPECT_FALSE(pSet->IsCompileForMac());
}

TEST_F(TemplatePrefsTest, DefaultBookshelfOfBothTables) {
    auto pSet = LoadBasic();
    wstring shelf = u"old";
    EXPECT_FALSE(pSet->GetDefaultBookshelf(shelf));
    EXPECT_FALSE(pSet->GetLanguageDefaultBookshelf(shelf));

    // Written after the set was loaded and still found below, since GetDefaultBookshelf reads the
    // table at the time of the call.
    Put(TemplateTable(), {{u"Default Bookshelf", u"Herbs"}});
    // The language variant is written into the language table, opened for the call.
    EXPECT_TRUE(pSet->SetLanguageDefaultBookshelf(u"Kräuter"));
    EXPECT_FALSE(KrdTemplatePrefsTestPeer::HoldsTable(*pSet));
    // Both tables use the key "Default Bookshelf", so two different values show that each getter
    // reads its own table.
    EXPECT_TRUE(pSet->GetLanguageDefaultBookshelf(shelf));
    EXPECT_EQ(shelf, u"Kräuter");
    EXPECT_TRUE(pSet->GetDefaultBookshelf(shelf));
    EXPECT_EQ(shelf, u"Herbs");
    EXPECT_EQ(Stored(LanguageTable(), u"Default Bookshelf"), NarrowText(u"Kräuter"));
}

TEST_F(TemplatePrefsTest, CompileForMacIsAnyText) {
    // What counts is whether there is text, not what it says: "0" is true, while an empty text and
    // a missing key are both false.
    const std::pair<const char16_t*, bool> cases[] = {
        {u"0", true}, {u"yes", true}, {u"", false}, {nullptr, false}};
    for (const auto& [pValue, bExpected] : cases) {
        {
            KrdPreferences table;
            ASSERT_TRUE(table.Open(TemplateTable()));
            ASSERT_TRUE(table.SetAllValues(u"CompileForMAC",
                                           pValue == nullptr ? Strings{} : Strings{pValue}));
        }
        auto pSet = LoadBasic();
        EXPECT_EQ(pSet->IsCompileForMac(), bExpected) << (pValue ? NarrowText(pValue) : "absent");
    }
}

TEST_F(TemplatePrefsTest, PicturesAreExportedFromTheLanguageTable) {
    // The length is given because the bytes contain zeros: taken as a plain C string, the picture
    // would end after 7 of its 14 bytes.
    const std::string gif("GIF89a\x01\x00\x01\x00\x00\xff\x00,", 14);
    {
        KrdPreferences table;
        ASSERT_TRUE(table.Open(LanguageTable()));
        ASSERT_TRUE(table.SetBytes(u"No connection Gif",
                                   reinterpret_cast<const std::uint8_t*>(gif.data()),
                                   static_cast<std::uint32_t>(gif.size())));
    }
    auto pSet = LoadBasic();
    const fs::path out = TempPath("noconnection.gif");
    EXPECT_TRUE(pSet->ExportNoConnectionGif(WinPath(out)));
    EXPECT_EQ(ReadFileBytes(out), gif);
    // This picture is not stored. The call must answer false and also leave no empty file behind.
    EXPECT_FALSE(pSet->ExportNoSwapGif(WinPath(TempPath("noswap.gif"))));
    EXPECT_FALSE(fs::exists(TempPath("noswap.gif")));
    EXPECT_FALSE(KrdTemplatePrefsTestPeer::HoldsTable(*pSet));
}

TEST_F(TemplatePrefsTest, RawAccessNeedsOpen) {
    KrdTemplatePrefs set;
    ASSERT_TRUE(set.Init(m_pLibrary.get(), kInstalledBookSet, nullptr, true));
    Strings names;
    wstring value;
    // Init keeps no table open, so the raw calls answer false until Open, unlike the setters,
    // which open the table for themselves.
    EXPECT_FALSE(set.GetAllKeyNames(names));
    EXPECT_FALSE(set.GetString(u"version", value));
    EXPECT_FALSE(set.SetString(u"Copyright Text", u"(c)"));

    ASSERT_TRUE(set.Open());
    EXPECT_TRUE(set.SetString(u"Copyright Text", u"(c)"));
    EXPECT_TRUE(set.GetAllKeyNames(names));
    EXPECT_EQ(names, (Strings{u"version", u"Copyright Text"}));
    // Key names are found regardless of case: "VERSION" reaches the entry "version".
    EXPECT_TRUE(set.GetString(u"VERSION", value));
    EXPECT_EQ(value, u"3");
    EXPECT_TRUE(set.Close());
    EXPECT_FALSE(KrdTemplatePrefsTestPeer::HoldsTable(set));
    EXPECT_FALSE(set.GetString(u"version", value));
    EXPECT_EQ(Stored(TemplateTable(), u"Copyright Text"), "(c)");
}

TEST_F(TemplatePrefsTest, LanguageTableOfTheUsersLanguage) {
    Put(LanguageTable(), {{u"Play TT", u"Play"}});
    fs::create_directories(SetFolder() / "French");
    // A table consists of three files, .dbf, .cdx and .fpt, and all of them must be copied for the
    // French one to open. The copy starts with "Play", which is then overwritten with "Jouer".
    fs::copy_file(SetFolder() / "English" / "preferences.dbf",
                  SetFolder() / "French" / "preferences.dbf");
    fs::copy_file(SetFolder() / "English" / "preferences.cdx",
                  SetFolder() / "French" / "preferences.cdx");
    fs::copy_file(SetFolder() / "English" / "preferences.fpt",
                  SetFolder() / "French" / "preferences.fpt");
    Put(LanguageTable("French"), {{u"Play TT", u"Jouer"}});
    const wstring root = WinPath(SetFolder());

    struct Case {
        const char* m_pLanguage;  // the registry's UI language; nullptr: none
        const char16_t* m_pPlay;
    };
    // The row without a language has to come first, because a language written to the registry
    // stays there for the rows after it.
    const Case cases[] = {
        {nullptr, u"Play"},
        {"French", u"Jouer"},
        {"German", u"Play"},      // no such folder: English
        {"..\\French", u"Play"},  // not one folder name: English
    };
    for (const Case& one : cases) {
        if (one.m_pLanguage != nullptr) {
            SetRegistryText(plat::registry::Root::LocalMachine, quillora::testing::kAlphaProductKey,
                            "Language", one.m_pLanguage);
        }
        // Through a root folder.
        KrdTemplatePrefs byRoot;
        // With a root folder given, the set name plays no part, so "any" will do. The same
        // m_pLibrary serves all rows, yet the result follows the registry, so the language is not
        // fixed when that library is opened.
        ASSERT_TRUE(byRoot.Init(m_pLibrary.get(), u"any", &root, false));
        EXPECT_EQ(byRoot.GetPlayToolTip(), one.m_pPlay) << (one.m_pLanguage ? one.m_pLanguage : "");
        // Through the paths of a library opened with that language.
        KrdLibrary library;
        const wstring secondary = WinPath(m_Root / "Disk" / "Data") + u"\\";
        // A new library is opened for each row, after the registry was changed, so that it takes
        // up that row's language.
        ASSERT_TRUE(library.Open(WinPath(m_Root / "Program"), WinPath(m_Root / "User"), 4, nullptr,
                                 &secondary));
        KrdTemplatePrefs byLibrary;
        // A null language is turned into an empty string first, since std::string must not be
        // built from a null pointer.
        if (std::string(one.m_pLanguage ? one.m_pLanguage : "").find('\\') != std::string::npos) {
            // The library refuses such a language outright.
            EXPECT_FALSE(byLibrary.Init(&library, kInstalledBookSet, nullptr, false));
            continue;
        }
        ASSERT_TRUE(byLibrary.Init(&library, kInstalledBookSet, nullptr, false));
        EXPECT_EQ(byLibrary.GetPlayToolTip(), one.m_pPlay);
    }
}

TEST_F(TemplatePrefsTest, AWriteThatFailsIsReportedAsFailed) {
    auto pSet = LoadBasic();
    // Another handle holds the table with writing denied: the set's open falls back to
    // read-only, and its writes fail.
    for (const char* pExtension : {".dbf", ".cdx", ".fpt"}) {
        plat::fs::NotifyFileReplaced(quillora::testing::NarrowWinPath(
            SetFolder() / (std::string("preferences") + pExtension)));
    }
    KrdTableCodebase owner;
    // Opened after the set was loaded and kept open to the end of the test, so the setters below
    // run while it holds the table. An answer of 0 means success.
    ASSERT_EQ(0, owner.Open(TemplateTable(), 0, 0, 0, 0));
    // Here the table does open, and it is the write that fails; the setter must report that and
    // not the successful open.
    EXPECT_FALSE(pSet->SetOverridePlayable(10, true));
    EXPECT_FALSE(pSet->SetVideoHeight(300));
    EXPECT_FALSE(KrdTemplatePrefsTestPeer::HoldsTable(*pSet));
    // Reading is still possible while the other handle is open, so the table can be checked for
    // traces of the failed writes.
    EXPECT_EQ(Stored(TemplateTable(), u"OverridePlayable #10"), "<absent>");
    EXPECT_EQ(Stored(TemplateTable(), u"Video height"), "<absent>");
}

}  // namespace
