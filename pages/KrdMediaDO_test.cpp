// The media base: its base answers under a derived class that overrides a few operations,
// ordering for result lists, titles with scores, identifiers, article links, printability and
// the shared page pieces over the sample library's installed book.
#include "pages/KrdMediaDO.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "attributes/KrdTemplatePrefs.h"
#include "datamodel/KrdDOID.h"
#include "datamodel/KrdLibraryKind.h"
#include "foundation/KruRCString.h"
#include "foundation/KruText.h"
#include "library/BookTestSupport.h"
#include "pages/KrdQLMediaDO.h"
#include "pages/MediaTestSupport.h"
#include "preferences/KrdPreferences.h"
#include "preferences/KrdUserPreferences.h"
#include "testsupport/TestEnvironment.h"

namespace {

// A media object of the kind page generators derive: it clones itself, keeps a format and an
// owner, and numbers its title and text. Every other operation is the base's.
class ProbeMedia : public KrdMediaDO {
public:
    using KrdMediaDO::KrdMediaDO;
    // The inherited constructors leave out the base's default and copy forms, and declaring a copy
    // constructor stops the compiler from supplying a default one. Both are therefore spelled out;
    // without this line `ProbeMedia media;` would not compile.
    ProbeMedia() = default;
    // Runs the copy constructor of KrdMediaDO, which clones the two identifiers and resets the
    // generating flag, and then copies m_wFormat. Clone depends on it, so a new member that cannot
    // be copied would break cloning too.
    ProbeMedia(const ProbeMedia&) = default;

    // Copies through the derived class, so the result keeps its format and its overrides.
    // CloneObject of the base reaches this through the virtual call and needs no override of its
    // own.
    std::unique_ptr<KrdDO> Clone() const override { return std::make_unique<ProbeMedia>(*this); }
    // Stores the borrowed owner that the base's own SetOwner would drop; without it GetOwnerBook
    // would find no book and the tests over the sample library could not work. The library pointer
    // is left alone, so a library fetched from an earlier owner stays.
    void SetOwner(KrdDSFactory* in_pOwner) override { m_pOwner = in_pOwner; }
    // Together with the setter this gives IsPrintable a format to read when it is called with
    // in_bAskObject. The base answers 0 whatever was set.
    std::uint16_t GetMediaFormat() const override { return m_wFormat; }
    void SetMediaFormat(std::uint16_t in_wFormat) override { m_wFormat = in_wFormat; }
    // Title and text get different numbered forms ("1.2 x" against "1.2 text of x"), so a test can
    // tell whether GetTitle or GetText took the wrong one. The name is read afresh and the buffer
    // is overwritten, not appended to.
    wstring& GetNumberedTitle(wstring& io_Out, bool) const override {
        io_Out = u"1.2 " + GetName();
        return io_Out;
    }
    wstring& GetNumberedText(wstring& io_Out, bool) const override {
        io_Out = u"1.2 text of " + GetName();
        return io_Out;
    }

private:
    std::uint16_t m_wFormat = 0;
};

// A data object that is no media object.
class PlainDO : public KrdDO {
public:
    std::unique_ptr<KrdDO> Clone() const override { return std::make_unique<PlainDO>(*this); }
};

// Type 0 and score 0 mean "none given", so a call with only a name compares by name alone. The
// type is a plain number cast to the enumeration, which lets the case tables write codes directly.
std::unique_ptr<ProbeMedia> Media(const char16_t* in_pName, int in_lType = 0,
                                  std::uint8_t in_Score = 0) {
    auto pMedia = std::make_unique<ProbeMedia>();
    pMedia->SetName(in_pName);
    pMedia->SetMediaType(static_cast<KrdMediaType>(in_lType));
    pMedia->SetScore(in_Score);
    return pMedia;
}

std::string Narrow(const wstring& in_Text) {
    return NarrowText(in_Text);
}

TEST(MediaDOTest, ANewObjectAnswersTheBaseAnswersOfEveryOperationItDoesNotOverride) {
    ProbeMedia media;
    media.SetName(u"Leaf");
    // The buffer starts filled so that GetQueryValue below passes only if it clears what the
    // caller handed in; returning without touching it would leave "stale".
    wstring text = u"stale";
    wstring path = u"stale";
    bool bUpToDate = false;
    std::vector<wstring> texts;
    int lOffset = 0;
    std::int16_t sFormat = 0;

    EXPECT_EQ(0, media.GetReserved());
    // The second argument must be false here: with true the object would make an identifier of
    // value 0xFFFFFFFF and keep it, and the check for a local value of 0 at the end of this block
    // would fail.
    EXPECT_EQ(nullptr, media.GetID(nullptr, false));
    // A refused identifier must also leave no trace, which GetLocalIDValue shows further down by
    // still answering 0.
    EXPECT_FALSE(media.SetID(KrdLocalMOID(4)));
    EXPECT_EQ(nullptr, media.GetBookID());
    EXPECT_EQ(u"", media.GetQueryValue(text));
    EXPECT_TRUE(media.PrepareRemoval());
    EXPECT_EQ(nullptr, media.GetSecondaryText());
    EXPECT_EQ(0u, media.GetNumChildren());
    EXPECT_FALSE(media.GeneratePage(u"C:\\Pages", path, 0, true, nullptr));
    EXPECT_FALSE(media.WriteFullScreenPage(u"leaf", path, true, nullptr));
    EXPECT_EQ(u"", media.GetPageText(text, u"C:\\Pages", path, 0, bUpToDate, 0));
    EXPECT_FALSE(media.ExtractArticleText(u"C:\\Pages", text, &lOffset));
    EXPECT_EQ(0, media.GetTextSpan(&lOffset));
    EXPECT_FALSE(media.GetMediaFilePath(u"C:\\Pages", path, &sFormat));
    EXPECT_FALSE(media.ReservedCheck(nullptr, 0));
    EXPECT_FALSE(media.CanShowFullScreen());
    EXPECT_EQ(0, media.GetIndexFieldText(u"TITLE", texts));
    EXPECT_TRUE(texts.empty());
    EXPECT_EQ(KrdMediaType::kUndefined, media.GetMediaType());
    EXPECT_FALSE(media.IsMergedIntoParent());
    EXPECT_FALSE(media.IsArticleType());
    EXPECT_EQ(0, media.GetPlacement());
    quillora::testing::ExpectNoCreditsOrTree(media);
    EXPECT_EQ(nullptr, media.GetParentMediaDO());
    // The base answer is false even for the object compared with itself, so a true result can come
    // only from a derived class that really compares.
    EXPECT_FALSE(media.IsSameInBook(media));
    EXPECT_FALSE(media.IsMediaTableRecord());
    EXPECT_FALSE(media.SetSecondaryText(u"second"));
    EXPECT_EQ(0, media.CheckDiskNeeded());
    EXPECT_FALSE(media.GenerateFullScreenPage(u"pg", path, nullptr));
    // Format 8 does print for the word processor once a book is attached (see the printability
    // cases below), so the refusal here comes from the missing owner and not from the format.
    EXPECT_EQ(kNotPrintable, media.IsPrintable(8, false));  // no owner
    EXPECT_FALSE(media.SetOverridePlayable(8, true));
    EXPECT_EQ(u"", media.GetInsertDiskText(text));
    EXPECT_EQ(0, media.GetScore());
    EXPECT_EQ(nullptr, media.GetAssociatedObject());
    EXPECT_EQ(0u, media.GetMediaDBID());
    EXPECT_FALSE(media.CheckViewDataLocations());
    EXPECT_EQ(0, media.GetNoteCount());
    EXPECT_EQ(u"", media.GetPageFileName(text));
    EXPECT_EQ(nullptr, media.GetContainingPage(true, false));
    EXPECT_EQ(nullptr, media.GetLibrary());
    EXPECT_EQ(0u, media.GetLocalIDValue());

    // The members' defaults.
    EXPECT_EQ(0x41B3Cu, media.GetMediaFlags());
    EXPECT_EQ(kMediaSortOrdinary, media.GetMediaSortMode());
    EXPECT_EQ(kNoNavigationBar, media.GetNavigationMode());
    EXPECT_TRUE(media.GetShowCopyright());
    EXPECT_FALSE(media.IsGenerating());
    EXPECT_FALSE(media.IsAlternatePage());
    EXPECT_FALSE(media.IsNumberedTitles());

    // The overridden operations answer the derived class's way.
    media.SetMediaFormat(10);
    EXPECT_EQ(10, media.GetMediaFormat());
    // CloneObject belongs to the base but goes through the virtual Clone, so the result must be a
    // ProbeMedia and not a bare KrdMediaDO. The cast on the next line checks that.
    std::unique_ptr<KrdDO> pObject = media.CloneObject();
    ASSERT_NE(nullptr, dynamic_cast<ProbeMedia*>(pObject.get()));
    EXPECT_EQ(u"Leaf", pObject->GetName());

    // A plain media object keeps the base's: it cannot be cloned and has no format.
    KrdMediaDO plain;
    // Callers that hold a plain KrdMediaDO as a record buffer must be ready for null from both
    // calls, since CloneObject only passes on what Clone gives.
    EXPECT_EQ(nullptr, plain.Clone());
    EXPECT_EQ(nullptr, plain.CloneObject());
    plain.SetMediaFormat(10);
    EXPECT_EQ(0, plain.GetMediaFormat());
}

TEST(MediaDOTest, GetIDWithCreateMakesAndKeepsAnUnsetLocalIdentifier) {
    ProbeMedia media;
    EXPECT_EQ(nullptr, media.GetID(nullptr, false));
    // The pointer stays owned by the media object: the later calls must return the same address,
    // with or without the create argument, so the caller may keep using it but must not delete it.
    KrdDOID* pID = media.GetID(nullptr, true);
    ASSERT_NE(nullptr, pID);
    EXPECT_NE(nullptr, dynamic_cast<KrdLocalMOID*>(pID));
    // An identifier just made holds the "no identifier" value 0xFFFFFFFF. That differs from having
    // none at all, for which GetLocalIDValue answers 0, so a test for 0 does not find an object
    // whose identifier is still unset.
    EXPECT_EQ(0xFFFFFFFFu, pID->GetValue());
    EXPECT_EQ(pID, media.GetID(nullptr, false));
    EXPECT_EQ(pID, media.GetID(nullptr, true));
    EXPECT_EQ(0xFFFFFFFFu, media.GetLocalIDValue());
}

TEST(MediaDOTest, ArticleLinksNameTheirLocalIdentifier) {
    struct Case {
        const char16_t* m_pLink;
        std::uint32_t m_lExpected;
    };
    // The length limit counts digits, leading zeros included: "000001234" has nine and passes,
    // while "12345678901" has eleven and names 0. The ten-digit 4294967295 is the largest value
    // that 32 bits hold and is also the value of an identifier not yet set.
    const Case cases[] = {
        {u"ql:000001234", 1234},       // nine digits, leading zeros ignored
        {u"ql:123456789", 123456789},  //
        {u"ql:4294967295", 0xFFFFFFFFu},
        {u"ql:12345678901", 0},  // eleven digits
        {u"ql:12a", 0},          // a non-digit after the prefix
        {u"ql:", 0},             //
        {u"ql: 12", 0},          // a blank is no digit
        {u"77", 77},             // no prefix: the whole text
        {u"xql:5", 0},           // the prefix taken out leaves "x5"
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(Narrow(test.m_pLink));
        ProbeMedia media{wstring(test.m_pLink)};
        // Checked before the value because a link that cannot be read must still leave an
        // identifier behind, one of value 0, and the next line dereferences it.
        ASSERT_NE(nullptr, media.GetID(nullptr, false));
        EXPECT_EQ(test.m_lExpected, media.GetID(nullptr, false)->GetValue());
        EXPECT_EQ(nullptr, media.GetOwner());
    }
}

TEST(MediaDOTest, CopiesShareNothingOwnedAndStartNotGenerating) {
    int lHost = 0;
    ProbeMedia media{wstring(u"ql:42")};
    // The source is deliberately a plain KrdDOID. SetBinderID must turn it into a KrdBinderID of
    // its own, and the cast on the copy below would give null if the original class had been kept.
    // Being a copy, it also does not depend on this local variable.
    const KrdDOID binderSource(9);
    media.SetBinderID(&binderSource);
    // Only the address matters: the object stores the pointer and gives it back without reading
    // through it, so the address of a local int will do.
    media.SetAssociatedObject(&lHost);
    media.SetScore(87);
    media.SetNumberedTitles(true);
    media.SetMediaSortMode(kMediaSortByType);
    media.SetMediaFlags(0x400004);
    media.SetExtraText(u"extra");
    media.SetNavigationMode(kPrevNextNavigationBar);
    // Each value set in this block differs from the default of a new object, so a member forgotten
    // by the copy constructor shows up as its default. This flag is the exception that must fall
    // back: it is true here and false in the copy.
    media.SetGenerating(true);
    media.SetShowCopyright(false);
    media.SetAlternatePage(true);

    const ProbeMedia copy(media);
    // GetID is not const because it can create an identifier, hence the cast. With in_bCreate
    // false it only looks, so the const copy is not changed.
    ASSERT_NE(nullptr,
              dynamic_cast<KrdLocalMOID*>(const_cast<ProbeMedia&>(copy).GetID(nullptr, false)));
    // Different addresses here and the equal value 42 on the next line prove together that the
    // identifier was cloned. With a shared pointer both objects would delete the same identifier.
    EXPECT_NE(media.GetID(nullptr, false), const_cast<ProbeMedia&>(copy).GetID(nullptr, false));
    EXPECT_EQ(42u, copy.GetLocalIDValue());
    ASSERT_NE(nullptr, dynamic_cast<const KrdBinderID*>(copy.GetBinderID()));
    EXPECT_NE(media.GetBinderID(), copy.GetBinderID());
    EXPECT_EQ(9u, copy.GetBinderID()->GetValue());
    // The associated object is borrowed, so unlike the identifiers the copy must hold the very
    // same address.
    EXPECT_EQ(&lHost, copy.GetAssociatedObject());
    EXPECT_EQ(87, copy.GetScore());
    EXPECT_TRUE(copy.IsNumberedTitles());
    EXPECT_EQ(kMediaSortByType, copy.GetMediaSortMode());
    EXPECT_EQ(0x400004u, copy.GetMediaFlags());
    EXPECT_EQ(u"extra", copy.GetExtraText());
    EXPECT_EQ(kPrevNextNavigationBar, copy.GetNavigationMode());
    EXPECT_FALSE(copy.IsGenerating());
    EXPECT_FALSE(copy.GetShowCopyright());
    EXPECT_TRUE(copy.IsAlternatePage());

    media.SetBinderID(nullptr);
    EXPECT_EQ(nullptr, media.GetBinderID());
}

// The names "a" and "b" differ on purpose: equal identifier values decide, whatever the names say.
// The object without an identifier is tried on both sides, since one missing identifier has to
// give false in either direction.
TEST(MediaDOTest, SameObjectsShareTheirIdentifierValue) {
    ProbeMedia first{wstring(u"ql:7")};
    ProbeMedia second{wstring(u"ql:7")};
    ProbeMedia other{wstring(u"ql:8")};
    ProbeMedia none;
    first.SetName(u"a");
    second.SetName(u"b");
    EXPECT_TRUE(first.IsSame(second));
    EXPECT_FALSE(first.IsSame(other));
    EXPECT_FALSE(first.IsSame(none));
    EXPECT_FALSE(none.IsSame(first));
    EXPECT_FALSE(first.IsSame(PlainDO()));
}

TEST(MediaDOTest, OrdersByTypeRankScoreOrMediaTypeBeforeTheName) {
    struct Side {
        const char16_t* m_pName;
        int m_lType;
        std::uint8_t m_Score;
    };
    struct Case {
        const char* m_pWhat;
        int m_lDOSortMode;
        int m_lMediaSortMode;
        Side m_This;
        Side m_Other;
        int m_lExpected;
    };
    constexpr int kOrd = kMediaSortOrdinary;
    constexpr int kScore = kMediaSortByScore;
    constexpr int kType = kMediaSortByType;
    // Under kMediaSortByType the order is not that of the raw codes: type 4 comes after both 5 and
    // 6, while 1 still precedes 3. A type 0, like a score 0, takes its criterion out of play and
    // leaves the names to decide. In the last case ranks 1 (type 14) and 0 (type 9) settle the
    // order before the scores 90 and 10 are looked at.
    const Case cases[] = {
        {"names", 1, kOrd, {u"alpha", 0, 90}, {u"beta", 0, 10}, kDOBefore},
        {"equal", 1, kOrd, {u"alpha", 4, 0}, {u"alpha", 4, 0}, kDOEqual},
        {"higher score first", 1, kScore, {u"alpha", 0, 50}, {u"beta", 0, 80}, kDOAfter},
        {"higher score first", 1, kScore, {u"beta", 0, 80}, {u"alpha", 0, 50}, kDOBefore},
        {"one score 0: names", 1, kScore, {u"beta", 0, 0}, {u"alpha", 0, 80}, kDOAfter},
        {"equal scores: names", 1, kScore, {u"alpha", 0, 70}, {u"beta", 0, 70}, kDOBefore},
        {"no scores when ordinary", 1, kOrd, {u"beta", 0, 90}, {u"alpha", 0, 10}, kDOAfter},
        {"music before sound", 1, kType, {u"alpha", 4, 0}, {u"beta", 5, 0}, kDOAfter},
        {"speech before sound", 1, kType, {u"alpha", 4, 0}, {u"beta", 6, 0}, kDOAfter},
        {"lower code first", 1, kType, {u"beta", 1, 0}, {u"alpha", 3, 0}, kDOBefore},
        {"type 0: names", 1, kType, {u"beta", 0, 0}, {u"alpha", 3, 0}, kDOAfter},
        {"same type: names", 1, kType, {u"alpha", 3, 0}, {u"beta", 3, 0}, kDOBefore},
        {"text, annotation", 2, kOrd, {u"zulu", 9, 0}, {u"alpha", 14, 0}, kDOBefore},
        {"annotation, frozen", 2, kOrd, {u"zulu", 14, 0}, {u"alpha", 16, 0}, kDOBefore},
        {"frozen, web page", 2, kOrd, {u"zulu", 16, 0}, {u"alpha", 12, 0}, kDOBefore},
        {"web page, others", 2, kOrd, {u"zulu", 12, 0}, {u"alpha", 0, 0}, kDOBefore},
        {"others by code", 2, kOrd, {u"alpha", 3, 0}, {u"zulu", 1, 0}, kDOAfter},
        {"equal rank: score", 2, kScore, {u"alpha", 9, 10}, {u"zulu", 9, 60}, kDOAfter},
        {"rank before score", 2, kScore, {u"alpha", 14, 90}, {u"zulu", 9, 10}, kDOAfter},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pWhat);
        std::unique_ptr<ProbeMedia> pThis =
            Media(test.m_This.m_pName, test.m_This.m_lType, test.m_This.m_Score);
        std::unique_ptr<ProbeMedia> pOther =
            Media(test.m_Other.m_pName, test.m_Other.m_lType, test.m_Other.m_Score);
        // The two sort modes are separate settings: this one, at 2, switches on the type rank, and
        // the media sort mode picks score or type after it. Both are set on the left object only,
        // so the order must follow from the object on which Compare is called.
        pThis->SetSortMode(test.m_lDOSortMode);
        pThis->SetMediaSortMode(test.m_lMediaSortMode);
        EXPECT_EQ(test.m_lExpected, pThis->Compare(*pOther, true));
    }
    EXPECT_EQ(kDONotComparable, Media(u"alpha")->Compare(PlainDO(), true));
}

TEST(MediaDOTest, TypeRanksPutTextsAnnotationsAndPagesFirst) {
    // Pairs of type code and expected rank. Adding 4 to other codes keeps them behind the four
    // fixed ranks 0 to 3: code 0 gives 4, code 1 gives 5, and 100 gives 104.
    const std::pair<int, int> ranks[] = {{9, 0}, {14, 1}, {16, 2},   {12, 3},
                                         {0, 4}, {1, 5},  {100, 104}};
    for (const auto& [lType, lRank] : ranks) {
        EXPECT_EQ(lRank, KrdMediaDO::GetTypeRank(static_cast<KrdMediaType>(lType))) << lType;
    }
}

TEST(MediaDOTest, TitlesAndTextsFollowTheFlags) {
    struct Case {
        std::uint8_t m_Score;
        bool m_bNumbered;
        int m_lFlags;
        const char16_t* m_pTitle;
        const char16_t* m_pText;
    };
    // Flags 7 ask for score, capitals and numbering at once. The numbered form needs both the
    // object's setting and kMediaTextNumbered: with only one of them the plain name appears. The
    // suffix goes on after the form is chosen, so 87 with numbering and score gives "1.2 the red
    // fox (87%)".
    const Case cases[] = {
        {87, false, 0, u"the red fox", u"the red fox"},
        {87, false, kMediaTextWithScore, u"the red fox (87%)", u"the red fox (87%)"},
        {0, false, 7, u"The Red Fox", u"The Red Fox"},  // score 0: no suffix whatever the flags
        {87, false, kMediaTextWithScore | kMediaTextCapitalised, u"The Red Fox (87%)",
         u"The Red Fox (87%)"},
        {100, false, kMediaTextWithScore, u"the red fox (100%)", u"the red fox (100%)"},
        {87, true, kMediaTextNumbered, u"1.2 the red fox", u"1.2 text of the red fox"},
        {87, false, kMediaTextNumbered, u"the red fox", u"the red fox"},
        {87, true, kMediaTextNumbered | kMediaTextWithScore, u"1.2 the red fox (87%)",
         u"1.2 text of the red fox (87%)"},
        {87, true, kMediaTextWithScore, u"the red fox (87%)", u"the red fox (87%)"},
        {87, true, 0, u"the red fox", u"the red fox"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.m_lFlags) + " numbered " +
                     std::to_string(test.m_bNumbered) + " score " + std::to_string(test.m_Score));
        std::unique_ptr<ProbeMedia> pMedia = Media(u"the red fox", 0, test.m_Score);
        pMedia->SetNumberedTitles(test.m_bNumbered);
        wstring text;
        EXPECT_EQ(test.m_pTitle, pMedia->GetTitle(text, test.m_lFlags, 0));
        // The buffer still holds the title from the line before, so this also checks that GetText
        // replaces the old content before it decorates the text.
        EXPECT_EQ(test.m_pText, pMedia->GetText(text, test.m_lFlags));
    }
    // The base's numbered forms are the plain ones.
    KrdMediaDO plain;
    plain.SetName(u"leaf");
    plain.SetNumberedTitles(true);
    wstring text;
    EXPECT_EQ(u"leaf", plain.GetTitle(text, kMediaTextNumbered, 0));
    EXPECT_EQ(u"leaf", plain.GetNumberedText(text, true));
}

TEST(MediaDOTest, FileReferencesFollowTheURLFlags) {
    struct Case {
        std::uint32_t m_lFlags;
        bool m_bBar;
        const char16_t* m_pExpected;
    };
    // The bar argument counts only when a URL is made, so the plain path with flags 0 keeps its
    // colon. Flag 0x10000000 makes a URL without the help of 0x4 and lowers the drive letter as
    // well, giving "c|".
    const Case cases[] = {
        {0, true, u"C:\\Books\\Leaf.GIF"},  // a plain path stays
        {0x4, true, u"file:///C|/Books/Leaf.GIF"},
        {0x4, false, u"file:///C:/Books/Leaf.GIF"},
        {0x10000000, true, u"file:///c|/books/leaf.gif"},
        {0x10000004, true, u"file:///c|/books/leaf.gif"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_lFlags);
        ProbeMedia media;
        // The flags must be set in each case because a new object already asks for URLs: its
        // default 0x41B3C ends in 0x3C, which is 0x20 + 0x10 + 0x08 + 0x04 and so includes the URL
        // flag 0x4.
        media.SetMediaFlags(test.m_lFlags);
        wstring out;
        EXPECT_EQ(test.m_pExpected,
                  media.MakeFileReference(out, u"C:\\Books\\Leaf.GIF", test.m_bBar));
    }
}

// What a page's markup names is the URL a browser here opens, whatever the URL flags say; a
// relative link stays relative.
using MediaDOHostTest = quillora::testing::FileTest;

TEST_F(MediaDOHostTest, PageFileReferencesAreHostURLsUnderEveryFlag) {
    const struct {
        std::uint32_t m_lFlags;
        const char16_t* m_pPath;
        const char16_t* m_pExpected;
    } cases[] = {
        {0, u"Z:\\Books\\Leaf.GIF", u"file:///Books/Leaf.GIF"},
        {0x4, u"Z:\\Books\\Leaf.GIF", u"file:///Books/Leaf.GIF"},
        {0x10000000, u"Z:\\Books\\Leaf.GIF", u"file:///books/leaf.gif"},
        {0x4, u"z:/Books/My Leaf.GIF", u"file:///Books/My%20Leaf.GIF"},
        {0x4, u".\\images\\Leaf.gif", u"./images/Leaf.gif"},
        {0x10000000, u"..\\images\\Leaf.gif", u"../images/leaf.gif"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(Narrow(test.m_pPath));
        ProbeMedia media;
        // Flag 0x4 must make no difference here, unlike in MakeFileReference: the first two cases
        // expect the same URL. Only 0x10000000 changes the result, by lowering the path first. A
        // blank in a path comes out as %20, and relative paths get forward slashes but no "file:"
        // prefix.
        media.SetMediaFlags(test.m_lFlags);
        wstring out;
        EXPECT_EQ(test.m_pExpected, media.MakePageFileReference(out, test.m_pPath));
    }
}

TEST(MediaDOTest, StyleBlockRemovalKeepsTheTextOnBothSides) {
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"TEXT=navy <STYLE>p {color: red}</STYLE> LINK=blue", u"TEXT=navy  LINK=blue"},
        {u"<STYLE>a</STYLE>", u""},
        {u"a</STYLE>b<STYLE>c", u"a</STYLE>b<STYLE>c"},  // closing tag first: unchanged
        {u"a<STYLE>b", u"a<STYLE>b"},
        {u"a</STYLE>b", u"a</STYLE>b"},
        {u"x<style>y</style>z", u"x<style>y</style>z"},  // the tags in capitals only
        {u"1<STYLE>2</STYLE>3<STYLE>4</STYLE>5", u"13<STYLE>4</STYLE>5"},  // the first only
    };
    for (const auto& [pText, pExpected] : cases) {
        wstring text = pText;
        // The text is edited in place and nothing is put where the block was, so blanks on both
        // sides of it remain: "navy " and " LINK" meet with two blanks between them.
        KrdMediaDO::RemoveStyleBlock(text);
        EXPECT_EQ(pExpected, text) << Narrow(pText);
    }
}

TEST(MediaDOTest, AnObjectWithoutOwnerHasNoBodyTagAndAnEmptyBarInMode0) {
    ProbeMedia media;
    wstring out = u"stale";
    EXPECT_EQ(u"", media.GetBodyTag(out));
    wstring page = u"<P>text</P>";
    media.AddPageFrame(page);
    // With an empty body tag the line ends around it remain, which is why two CR LF pairs follow
    // "</HEAD>". The old page text must stand last, directly behind the second marker.
    EXPECT_EQ(
        u"<HTML><HEAD><meta http-equiv=\"Content-Type\" content=\"text/html; "
        u"charset=windows-1252\">\r\n<!**tasrit**></HEAD>\r\n\r\n<!**AchreiGuf**>\r\n"
        u"<!**HosafaElyona**><P>text</P>",
        page);
    KrdMediaDO::AppendPageEnd(page);
    EXPECT_TRUE(page.ends_with(u"<P>text</P></BODY></HTML>"));
    EXPECT_EQ(u"", media.GetNavigationBar(out));
}

// ---- over the sample library's installed book

void NavigationTexts(int in_lNumber, char* io_pBuffer, int in_lCapacity) {
    // Stands in for the resource texts 235 and 236 that the navigation bar asks for; any other
    // number yields the empty text, so a wrong number shows up as an empty alternative text.
    const char* pText = in_lNumber == 235 ? "Previous page" : in_lNumber == 236 ? "Next page" : "";
    std::strncpy(io_pBuffer, pText, static_cast<std::size_t>(in_lCapacity) - 1);
}

class MediaDOBookTest : public quillora::testing::SampleBookTest {
protected:
    // The loader is set through a static call and would outlive the test that installed it. Taking
    // it out here keeps the navigation texts from reaching later tests, even when an assertion
    // ended the test early.
    void TearDown() override {
        KruRCString::SetLoader(nullptr);
        SampleBookTest::TearDown();
    }

    // The assertions return from this helper only, not from the test that called it, so after a
    // failure the test runs on without the attribute. The store is local and is gone before
    // AttachWithBody attaches the book.
    void WriteAttribute(const wstring& in_Key, const wstring& in_Value) {
        KrdPreferences store;
        ASSERT_TRUE(store.Open(quillora::testing::WinPath(BookFolder() / "attributes")));
        ASSERT_TRUE(store.SetString(in_Key, in_Value));
    }

    // The installed book with its body attributes set, and a media object it owns.
    void AttachWithBody(const wstring& in_Body) {
        WriteAttribute(u"Body attributes", in_Body);
        m_pBook = AttachBook();
        m_Media.SetOwner(m_pBook.get());
    }

    wstring LibraryPath(int in_lKind) {
        wstring path;
        // A fatal assertion needs a function that returns void, so a failure is only recorded here
        // and the path is returned as it stands.
        EXPECT_TRUE(m_Library.GetKindPath(path, in_lKind, KrdPathLocation::kDataOrSecondary, true));
        return path;
    }

    // The URL by which a browser here opens a path of drive Z: (the host's root).
    static wstring AsHostURL(wstring in_Path) {
        EXPECT_TRUE(in_Path.starts_with(u"Z:\\")) << Narrow(in_Path);
        in_Path.erase(0, 2);
        for (char16_t& c : in_Path) {
            if (c == u'\\') {
                c = u'/';
            }
        }
        return u"file://" + in_Path;
    }

    // The order of these two members matters: m_Media is declared last and therefore destroyed
    // first, while the book that it borrows as its owner still exists.
    std::unique_ptr<KrdQLBook> m_pBook;
    ProbeMedia m_Media;
};

TEST_F(MediaDOBookTest, TheLibraryComesFromTheOwnerBookAndIsKept) {
    AttachWithBody(u"");
    EXPECT_EQ(&m_Library, m_Media.GetLibrary());
    // With the owner gone, the second call can answer only from the pointer kept by the first. The
    // library is borrowed, so it has to outlive the media object.
    m_Media.SetOwner(nullptr);
    EXPECT_EQ(&m_Library, m_Media.GetLibrary());
}

TEST_F(MediaDOBookTest, BodyTagsCarryTheBackgroundOrWhiteAndTheBodyAttributes) {
    AttachWithBody(u"TEXT=navy <STYLE>p {color: red}</STYLE> LINK=blue");
    const wstring background = m_pBook->GetBackgroundFile();
    ASSERT_FALSE(background.empty());
    ASSERT_TRUE(background.ends_with(u"\\0-00-000001-X")) << Narrow(background);

    struct Case {
        std::uint32_t m_lFlags;
        wstring m_Expected;
    };
    // The two blanks before TEXT come from two pieces: the background or colour attribute ends
    // with one and the body attributes are preceded by another. Under 0x200000 the attribute is
    // left out and one blank remains. With both bits of 0x600000 set, the white colour wins
    // because 0x400000 is tested first.
    const Case cases[] = {
        {0, u"<BODY BACKGROUND=\"" + AsHostURL(background) +
                u"\"  TEXT=navy <STYLE>p {color: red}</STYLE> LINK=blue>"},
        {0x4, u"<BODY BACKGROUND=\"" + AsHostURL(background) +
                  u"\"  TEXT=navy <STYLE>p {color: red}</STYLE> LINK=blue>"},
        {0x8000000, u"<BODY BACKGROUND=\"" + AsHostURL(background) + u"\"  TEXT=navy  LINK=blue>"},
        {0x400000,
         u"<BODY BGCOLOR = \"white\"  TEXT=navy <STYLE>p {color: red}</STYLE> "
         u"LINK=blue>"},
        {0x200000, u"<BODY TEXT=navy <STYLE>p {color: red}</STYLE> LINK=blue>"},
        {0x600000 | 0x8000000, u"<BODY BGCOLOR = \"white\"  TEXT=navy  LINK=blue>"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_lFlags);
        m_Media.SetMediaFlags(test.m_lFlags);
        wstring tag;
        EXPECT_EQ(test.m_Expected, m_Media.GetBodyTag(tag));
    }
}

TEST_F(MediaDOBookTest, ABookWithoutIdentifierTextWritesAnEmptyBackground) {
    // The identifier text forms the last part of the background path. Once it is emptied, the
    // attribute is still written, but with nothing between the quotes rather than with the bare
    // folder. The field is changed before the book is attached.
    SetRecordField("ISBN", u"");
    AttachWithBody(u"TEXT=navy");
    m_Media.SetMediaFlags(0);
    wstring tag;
    EXPECT_EQ(u"<BODY BACKGROUND=\"\"  TEXT=navy>", m_Media.GetBodyTag(tag));
}

TEST_F(MediaDOBookTest, ThePageFrameAndEndSurroundTheBody) {
    AttachWithBody(u"TEXT=navy");
    // The white background keeps the path of the library folder out of the page, so the whole
    // frame can be compared with a fixed text.
    m_Media.SetMediaFlags(0x400000);
    wstring page = u"<P>Leaf</P>";
    m_Media.AddPageFrame(page);
    KrdMediaDO::AppendPageEnd(page);
    EXPECT_EQ(
        u"<HTML><HEAD><meta http-equiv=\"Content-Type\" content=\"text/html; "
        u"charset=windows-1252\">\r\n<!**tasrit**></HEAD>\r\n"
        u"<BODY BGCOLOR = \"white\"  TEXT=navy>\r\n"
        u"<!**AchreiGuf**>\r\n<!**HosafaElyona**><P>Leaf</P></BODY></HTML>",
        page);
}

TEST_F(MediaDOBookTest, TheNavigationBarShowsInEveryModeButZero) {
    AttachWithBody(u"");
    KruRCString::SetLoader(&NavigationTexts);
    const wstring icons = LibraryPath(KrdLibraryKind::kIconsFolder);
    const auto golden = [](const wstring& in_Previous, const wstring& in_Next) {
        return u"<BR><table width=100% cellspacing='2' cellpadding='2' border='0'><tr>"
               u"<td width='33%' align='right'><a href=\"ql:prevpage\"><img src=\"" +
               in_Previous +
               u"\" alt=\"Previous page\" border=0></a></td>"
               u"<td width='34%' align='center'></td>"
               u"<td width='33%'><a href=\"ql:nextpage\"><img src=\"" +
               in_Next + u"\" alt=\"Next page\" border=0></a></td></tr></table>";
    };
    // The icons as a browser here opens them, with or without the URL flag.
    const wstring plain =
        golden(AsHostURL(icons + u"\\prevpage"), AsHostURL(icons + u"\\nextpage"));
    // Both names hold the same text on purpose: the icons are named by MakePageFileReference, so
    // the case with flag 0x4 must give the same bar as the one without it.
    const wstring url = plain;
    struct Case {
        int m_lMode;
        std::uint32_t m_lFlags;
        const wstring* m_pExpected;
    };
    const wstring empty;
    const Case cases[] = {
        {0, 0, &empty}, {0, 0x4, &empty}, {1, 0, &plain},
        {2, 0, &plain}, {3, 0, &plain},   {3, 0x4, &url},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.m_lMode) + " " + std::to_string(test.m_lFlags));
        m_Media.SetNavigationMode(test.m_lMode);
        m_Media.SetMediaFlags(test.m_lFlags);
        // The old content makes the mode 0 cases meaningful: the bar has to be cleared, not merely
        // left unwritten.
        wstring bar = u"stale";
        EXPECT_EQ(*test.m_pExpected, m_Media.GetNavigationBar(bar));
    }
    // Without resource texts the alternatives are empty.
    KruRCString::SetLoader(nullptr);
    // The navigation mode is not set again: it is still 3 from the last case of the loop, and
    // without that the bar would be empty and the search below would find nothing.
    m_Media.SetMediaFlags(0);
    wstring bar;
    EXPECT_NE(wstring::npos, m_Media.GetNavigationBar(bar).find(u"alt=\"\" border=0"));
}

TEST_F(MediaDOBookTest, PrintabilityFollowsTheFlagsThePrintingProgramAndTheTemplates) {
    AttachWithBody(u"");
    struct Case {
        const char* m_pWhat;
        std::int16_t m_sProgram;
        std::uint32_t m_lFlags;
        int m_lType;
        std::uint16_t m_wOwnFormat;
        std::uint16_t m_wFormat;
        bool m_bAsk;
        int m_lExpected;
    };
    // When the object is asked, the passed format must be ignored: with own format 8 and passed
    // format 3 the answer follows 8. Own format 0 of a non-text gives kPrintableAsPage under
    // either program, but kNotPrintable under the fixed table of 0x20000000. That table also
    // ignores the program, as the text printed with program 2 shows. The other cases rely on the
    // book's templates not switching on flexible formats.
    const Case cases[] = {
        {"format 0 of a non-text", 1, 0, 5, 0, 0, false, kNotPrintable},
        {"format 0 of a non-text, word", 0, 0, 5, 0, 0, false, kNotPrintable},
        {"own format 0 of a non-text, browser", 1, 0, 5, 0, 7, true, kPrintableAsPage},
        {"own format 0 of a non-text, word", 0, 0, 5, 0, 7, true, kPrintableAsPage},
        {"format 0 of a text", 1, 0, 9, 0, 0, false, kPrintable},
        {"own format of the object", 0, 0, 5, 8, 3, true, kPrintable},
        {"browser: flash", 1, 0, 5, 0, 10, false, kPrintable},
        {"browser: FLASF", 1, 0, 5, 0, 16, false, kPrintable},
        {"browser: FLAHL", 1, 0, 5, 0, 18, false, kPrintable},
        {"browser: jpg", 1, 0, 5, 0, 2, false, kPrintable},
        {"browser: other", 1, 0, 5, 0, 3, false, kNotPrintable},
        {"word: flash", 0, 0, 5, 0, 10, false, kNotPrintable},
        {"word: html", 0, 0, 5, 0, 8, false, kPrintable},
        {"word: gif", 0, 0, 5, 0, 1, false, kPrintable},
        {"no printing program", 2, 0, 9, 0, 8, false, kNotPrintable},
        {"fixed: flash", 0, 0x20000000, 5, 0, 10, false, kPrintable},
        {"fixed: other", 1, 0x20000000, 5, 0, 3, false, kNotPrintable},
        {"fixed: text page", 2, 0x20000000, 9, 0, 0, false, kPrintable},
        {"fixed: own format 0 of a non-text", 1, 0x20000000, 5, 0, 0, true, kNotPrintable},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pWhat);
        // The program is a user preference of the library and not a member of the media object, so
        // it is written anew for each case; otherwise the value of the previous case would carry
        // over.
        ASSERT_TRUE(m_Library.GetUserPreferences().SetPrintingApp(test.m_sProgram));
        m_Media.SetMediaFlags(test.m_lFlags);
        m_Media.SetMediaType(static_cast<KrdMediaType>(test.m_lType));
        m_Media.SetMediaFormat(test.m_wOwnFormat);
        EXPECT_EQ(test.m_lExpected, m_Media.IsPrintable(test.m_wFormat, test.m_bAsk));
    }
}

TEST_F(MediaDOBookTest, FlexibleFormatsDecideByTheTemplateFlags) {
    AttachWithBody(u"");
    KrdTemplatePrefs* pTemplates = m_pBook->GetTemplatePrefs();
    ASSERT_NE(nullptr, pTemplates);
    ASSERT_TRUE(pTemplates->Open());
    ASSERT_TRUE(pTemplates->SetString(u"FlexibleFormats", u"30"));
    // The number after "#" is the media format. The values are crossed: format 5 prints only in
    // the browser and format 8 only in the word processor, so reading the other program's key or
    // the other format's flag would turn the answer round.
    ASSERT_TRUE(pTemplates->SetString(u"FmtIEPrintable #5", u"1"));
    ASSERT_TRUE(pTemplates->SetString(u"FmtIEPrintable #8", u"0"));
    ASSERT_TRUE(pTemplates->SetString(u"FmtWORDPrintable #5", u"0"));
    ASSERT_TRUE(pTemplates->SetString(u"FmtWORDPrintable #8", u"1"));
    ASSERT_TRUE(pTemplates->Close());
    ASSERT_TRUE(pTemplates->Reload());
    ASSERT_TRUE(pTemplates->IsFlexibleFormats());

    // The media flags stay at their default 0x41B3C, which lacks 0x20000000. With that bit set,
    // the fixed table would answer and the template flags would not be consulted.
    m_Media.SetMediaType(KrdMediaType::kMusic);
    const std::tuple<std::int16_t, std::uint16_t, int> cases[] = {
        {1, 5, kPrintable}, {1, 8, kNotPrintable}, {0, 5, kNotPrintable}, {0, 8, kPrintable}};
    for (const auto& [sProgram, wFormat, lExpected] : cases) {
        ASSERT_TRUE(m_Library.GetUserPreferences().SetPrintingApp(sProgram));
        EXPECT_EQ(lExpected, m_Media.IsPrintable(wFormat, false))
            << sProgram << " format " << wFormat;
    }
}

TEST_F(MediaDOBookTest, AncestorsComeFromTheOwnersAnnotatedTree) {
    m_pBook = AttachBook();
    // The item is built from the book and the local identifier 2 alone, with no record read
    // beforehand, so the names in the path have to come from the owner's tree.
    KrdQLMediaDO item(m_pBook.get(), KrdLocalMOID(2));
    std::unique_ptr<KrdDOPath> pPath = item.GetAncestors();
    ASSERT_NE(nullptr, pPath);
    // The size is asserted before an element is read, since indexing an empty path would be
    // undefined.
    ASSERT_EQ(2u, pPath->size());
    EXPECT_EQ(u"Introduction", (*pPath)[0]->GetName());
    KrdQLMediaDO loose;
    EXPECT_EQ(nullptr, loose.GetAncestors());
}

}  // namespace
