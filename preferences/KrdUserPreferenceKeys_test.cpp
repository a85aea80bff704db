// Every key of the user's preferences, one table of key, form, default and range: the
// defaults after Open over an empty store, the refused values, the scopes and the members.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/KruText.h"
#include "preferences/KrdUserPreferences.h"
#include "preferences/UserPreferencesTestSupport.h"

namespace {

using P = KrdUserPreferences;

// The form selects which checks a row gets. kScoped adds the suffix to the stored name and picks
// the rows of the suffix test, kLoadedOnce has its value written straight to the store, and
// kCached picks the rows tried on an unopened object. The tests never compare against kUncached or
// kAbsentText; those two only describe the row.
enum class Form { kUncached, kCached, kLoadedOnce, kScoped, kAbsentText };

// One row describes one key, with its accessors wrapped to a common signature so that a single
// loop can drive flags, numbers and texts alike. Accessors without a scope ignore that argument.
// The macros fill the members by position, so a change of order here must be made in each macro
// too.
struct KeyCase {
    // Points at the constant in the keys header, which lives as long as the program, so copied
    // rows stay valid.
    const wstring* m_pKey;
    Form m_Form;
    // Keeping the expected value as text lets one comparison serve each type: a true flag is "1",
    // the number 50 is "50".
    std::string m_Default;  // as Render shows it
    // The getter, its value shown as text ("<absent>" for a text reported absent).
    std::function<std::string(P&, const wstring&)> m_Get;
    // The setter of a number or flag (null for texts and keys without a setter).
    std::function<bool(P&, std::int64_t, const wstring&)> m_SetNumber;
    // The setter of a text (null for numbers and keys without a setter).
    std::function<bool(P&, const wstring&)> m_SetText;
    // Values the setter must turn down, mostly those just outside a range. HistListSize lists 4
    // and 1001 because 5 and 1000 are the outermost values it takes. Empty means that no refusal
    // is tried.
    std::vector<std::int64_t> m_Refused;
    // The order counts. The first value is the one tried on an unopened object, and the last is
    // the one left in the store for a second object to read. A row with a number setter needs at
    // least one value, since front and back are called on this list unchecked.
    std::vector<std::int64_t> m_Accepted;
};

// Flags and the narrow integer types all convert to this one parameter. That matters for
// std::uint8_t, which a stream would print as a character: 255 becomes "255" here.
std::string Render(std::int64_t in_lValue) {
    return std::to_string(in_lValue);
}
std::string Render(const wstring& in_Text) {
    return NarrowText(in_Text);
}
// The text is ignored when the getter reports it absent, so a row makes no demand on what the
// getter leaves in its output argument in that case.
std::string RenderPresent(bool in_bPresent, const wstring& in_Text) {
    return in_bPresent ? NarrowText(in_Text) : "<absent>";
}

// A flag's two values in the order the tests rely on: 0 is tried first, and 1 is the value that
// remains stored.
const std::vector<std::int64_t> kFlagValues = {0, 1};

// The accessor forms, each naming Get<Name> and Set<Name> of a key constant <Name>Key.
#define FLAG(Name, Def, Form_)                                                                     \
    KeyCase {                                                                                      \
        &Name##Key, Form_, Def, [](P& p, const wstring&) { return Render(p.Get##Name()); },        \
            [](P& p, std::int64_t v, const wstring&) { return p.Set##Name(v != 0); }, nullptr, {}, \
            kFlagValues                                                                            \
    }
// Refused and Accepted are passed as parenthesised braces, such as ({4, 1001, -1}), because bare
// commas would split them into separate macro arguments. Each value is cast to Type before the
// setter sees it, so list only values that fit: 256 for a std::uint8_t would arrive as 0 and the
// read-back would not match.
#define NUMBER(Name, Type, Def, Form_, Refused, Accepted)                                          \
    KeyCase {                                                                                      \
        &Name##Key, Form_, Def, [](P&p, const wstring&) { return Render(p.Get##Name()); },         \
            [](P&p, std::int64_t v, const wstring&) { return p.Set##Name(static_cast<Type>(v)); }, \
            nullptr, std::vector<std::int64_t> Refused, std::vector<std::int64_t> Accepted         \
    }
// Like NUMBER, but the scope is handed on to both accessors and the form is fixed, so the tests
// look for the record under key plus scope.
#define SCOPED(Name, Type, Def, Refused, Accepted)                                         \
    KeyCase {                                                                              \
        &Name##Key, Form::kScoped, Def,                                                    \
            [](P&p, const wstring&s) { return Render(p.Get##Name(s)); },                   \
            [](P&p, std::int64_t v, const wstring&s) {                                     \
                return p.Set##Name(static_cast<Type>(v), s);                               \
            },                                                                             \
            nullptr, std::vector<std::int64_t> Refused, std::vector<std::int64_t> Accepted \
    }
// The number setter and both value lists stay empty. The tests recognise a text row by its
// non-empty m_SetText.
#define TEXT(Name, Def, Form_)                                                              \
    KeyCase {                                                                               \
        &Name##Key, Form_, Def, [](P& p, const wstring&) { return Render(p.Get##Name()); }, \
            nullptr, [](P& p, const wstring& t) { return p.Set##Name(t); }, {}, {}          \
    }
// For keys that the table only reads. With neither setter present, the tests must place a value in
// the store themselves.
#define READ_TEXT(Name, Def)                                                                     \
    KeyCase {                                                                                    \
        &Name##Key, Form::kLoadedOnce, Def,                                                      \
            [](P& p, const wstring&) { return Render(p.Get##Name()); }, nullptr, nullptr, {}, {} \
    }
// The getter returns whether the text exists and delivers it through its argument. Starting from
// "stale" exposes a getter that reports success without filling the argument, because the row
// would then show "stale" and not the stored text.
#define ABSENT_TEXT(Name)                                                          \
    KeyCase {                                                                      \
        &Name##Key, Form::kAbsentText, "<absent>",                                 \
            [](P& p, const wstring&) {                                             \
                wstring text = u"stale";                                           \
                const bool bPresent = p.Get##Name(text);                           \
                return RenderPresent(bPresent, text);                              \
            },                                                                     \
            nullptr, [](P& p, const wstring& t) { return p.Set##Name(t); }, {}, {} \
    }

// Expected for both the QuilloraServerURL and the ActiveStoreURL row. The parts between double
// asterisks are compared literally, so the getter has to return them unreplaced.
const std::string kSignIn =
    "https://store.example.com/scripts/redirectcgi.exe?function=signin&RegistrationID=**aidee**"
    "&ProductID=**zavivo**&SKU=**$SKU$**&EngineVersion=**girsa**";

// Builds the table afresh on each call. A new row needs a constant named after the accessors plus
// Key; the macro then supplies the rest, and all three tests pick the row up according to its
// form.
std::vector<KeyCase> AllKeys() {
    using F = Form;
    return {
        // general and display
        FLAG(FirstTimeInLibrary, "1", F::kUncached),
        FLAG(SaveArticle, "0", F::kUncached),
        NUMBER(HistListSize, std::int16_t, "50", F::kUncached, ({4, 1001, -1}), ({5, 1000})),
        ABSENT_TEXT(LibraryName),
        NUMBER(BrowserFontSize, std::int32_t, "2", F::kUncached, ({-1, 5}), ({0, 4})),
        FLAG(MediaHyperLinks, "0", F::kCached),
        FLAG(TextHyperLinks, "1", F::kCached),
        FLAG(SubArticles, "0", F::kCached),
        FLAG(TipTextLabel, "1", F::kUncached),
        FLAG(ToolButtonSounds, "1", F::kUncached),
        NUMBER(StartUpMode, std::int32_t, "2", F::kUncached, ({-1, 3}), ({0, 2})),
        FLAG(UseLongNames, "1", F::kCached),
        TEXT(HighlightColor, "FFFF00", F::kCached),
        TEXT(Librarian, "Pagemite", F::kCached),
        READ_TEXT(FlashpixHLink, ""),
        READ_TEXT(LinkFileContents, ""),
        NUMBER(ExportNumber, std::int32_t, "1", F::kUncached, ({}), ({0, -7, 123456})),
        TEXT(LastBookname, "", F::kUncached),
        NUMBER(SaveProfile, std::uint8_t, "1", F::kUncached, ({}), ({0, 255})),
        TEXT(LastDataEngineSync, "0", F::kUncached),
        NUMBER(BriefcaseVersion, std::int16_t, "1", F::kUncached, ({}), ({2, -3})),
        FLAG(PalmDialogBox, "1", F::kCached),
        FLAG(WindowsCEDialogBox, "1", F::kCached),
        FLAG(ShowIomegaDefaultDlgOnStartup, "1", F::kUncached),
        // search
        NUMBER(SearchEngineType, std::uint8_t, "1", F::kUncached, ({}), ({0, 2})),
        NUMBER(HypersearchSrchType, std::int32_t, "3", F::kCached, ({}), ({0, 5})),
        READ_TEXT(HyperSearchScript, ""),
        FLAG(SearchTips, "1", F::kCached),
        SCOPED(SearchMeth, std::int32_t, "1", ({0}), ({1, -2, 9})),
        NUMBER(SearchMethodLanguage, std::int32_t, "2", F::kCached, ({0}), ({1, -1})),
        SCOPED(SearchWithin, std::int32_t, "1", ({0}), ({3})),
        FLAG(PartMatSe, "1", F::kCached),
        SCOPED(SearchSortOrder, std::int32_t, "2", ({0}), ({1, 7})),
        NUMBER(HyperSSortOrder, std::int32_t, "0", F::kCached, ({}), ({0, 4})),
        SCOPED(MultWord, std::int32_t, "1", ({0}), ({2})),
        SCOPED(MaxSeHits, std::int16_t, "1000", ({0, 5001, -1}), ({1, 5000})),
        NUMBER(ScoMeth, std::int32_t, "2", F::kCached, ({0}), ({1, 3})),
        SCOPED(TopNumHits, std::int16_t, "100", ({0, 5001}), ({1, 5000})),
        // book locations
        NUMBER(DefaultBooksLocation, std::uint8_t, "1", F::kUncached, ({}), ({0, 3})),
        TEXT(DfltBookCustomFolder, "", F::kUncached),
        // binders
        TEXT(LastBinder, "", F::kCached),
        FLAG(AddToCurrentBinder, "0", F::kCached),
        READ_TEXT(BinderTitle, ""),
        READ_TEXT(BinderTitleiSilo, ""),
        READ_TEXT(BinderArticleBegin, ""),
        READ_TEXT(BinderABeginWP, ""),
        READ_TEXT(BinderAEnd, ""),
        READ_TEXT(BinderTCEntryNEW, "<H3>**QL_NUMBER_OF_ARTICLE**. **QL_NAME_OF_ITEM**.</H3>"),
        READ_TEXT(
            BindTCEntryWPNEW,
            "<H3>**QL_NUMBER_OF_ARTICLE**. **QL_NAME_OF_ITEM** - **QL_NAME_OF_PARENT**.</H3>"),
        TEXT(ArticleNumberTag, "**QL_NUMBER_OF_ARTICLE**", F::kCached),
        TEXT(ItemNameTag, "**QL_NAME_OF_ITEM**", F::kCached),
        TEXT(BookNameTag, "**QL_NAME_OF_BOOK**", F::kCached),
        TEXT(ItemParentNameTag, "**QL_NAME_OF_PARENT**", F::kCached),
        TEXT(BinderSubDirTag, "Binder", F::kCached),
        TEXT(TOCTag, "**TOC**", F::kCached),
        TEXT(PageBreakTag, "**PageBreak**", F::kCached),
        TEXT(BinderTitleTag, "**BinderTitle**", F::kCached),
        TEXT(DescriptionTag, "**Description**", F::kCached),
        TEXT(AuthorTag, "**Author**", F::kCached),
        TEXT(DateTag, "**Date**", F::kCached),
        // printing and annotations
        NUMBER(PrintingApp, std::int16_t, "1", F::kCached, ({}), ({2, 1})),
        FLAG(PrintHighlights, "1", F::kCached),
        FLAG(PrintMedia, "1", F::kCached),
        TEXT(AnnotationMyTitle, "", F::kCached),
        TEXT(AnnotationStyle, "", F::kCached),
        NUMBER(AnnotationPlace, std::int32_t, "1", F::kCached, ({}), ({0, 2})),
        NUMBER(AnnotationDisplayType, std::int32_t, "1", F::kCached, ({}), ({0, 2})),
        TEXT(AnnotationAuthor, "", F::kCached),
        FLAG(AnnotatDisplayInTree, "1", F::kCached),
        TEXT(AnnotatPacketAuthor, "", F::kCached),
        // online services
        TEXT(QuilloraServerURL, kSignIn, F::kCached),
        TEXT(QuilloraServerName, "QuilloraStore", F::kCached),
        TEXT(ActiveStoreURL, kSignIn, F::kCached),
        TEXT(ActiveStoreName, "QuilloraStore", F::kCached),
        READ_TEXT(DownloadsURL, ""),
        READ_TEXT(InternetMediaCGI, ""),
        ABSENT_TEXT(ExeDownloadCGI),
        TEXT(DeliverBookCGI,
             "https://store.example.com/scripts/redirectcgi.exe?function=DeliverBook"
             "&TransID=**peula**&ProductID=**zavivo**&RegistrationID=**aidee**"
             "&EngineVersion=**girsa**&Platform=**platforma**",
             F::kCached),
        TEXT(BackupPurchasesCGI,
             "https://store.example.com/scripts/redirectcgi.exe?function=BackupPurchase"
             "&RegistrationID=**aidee**",
             F::kCached),
        TEXT(RestorePurchasesCGI,
             "https://store.example.com/scripts/redirectcgi.exe?function=RestorePurchase"
             "&RegistrationID=**aidee**",
             F::kCached),
        READ_TEXT(EngineStatusCGI,
                  "updates.example.com/scripts/redirectcgi.exe?function=UpdateProduct"
                  "&Action=EngineStatus&ProductID=**aidee**&SKU=**$SKU$**"
                  "&ProductVersion=**girsa**&RegistrationID=**regid**"),
        READ_TEXT(DnloadConfigCGI,
                  "updates.example.com/scripts/redirectcgi.exe?function=UpdateProduct"
                  "&Action=GetConfigFile&ProductID=**aidee**&SKU=**$SKU$**"
                  "&RegistrationID=**regid**"),
        READ_TEXT(DnloadEngUpdateCGI,
                  "updates.example.com/scripts/redirectcgi.exe?function=UpdateProduct"
                  "&Action=GetUpdateFile&ProductID=**aidee**&SKU=**$SKU$**"
                  "&RegistrationID=**regid**&FileID=**kovetzid**&Location=**mikum**"
                  "&Path=**shvil**"),
        FLAG(ReadyForEngUpdate, "0", F::kUncached),
        READ_TEXT(SiteUserName, ""),
        READ_TEXT(SitePassword, ""),
        ABSENT_TEXT(SiteUserID),
        ABSENT_TEXT(VersionNumber),
        // updates and reminders
        FLAG(AutomaticUpdate, "1", F::kUncached),
        FLAG(DisplayUpdateReport, "0", F::kUncached),
        FLAG(ShowUpdatesFilterDlg, "1", F::kUncached),
        ABSENT_TEXT(UpdateReportDate),
        FLAG(ShowDnloadBooksDlg, "1", F::kCached),
        TEXT(MaxUpdatePeriod, "03/00/00", F::kCached),
        TEXT(UpdateProgramPeriod, "00/30/00", F::kCached),
        TEXT(CheckedProgramUpdate, "", F::kCached),
        FLAG(ShowProgramUpdateDlg, "1", F::kCached),
        FLAG(ProgUpdateAutoCheck, "1", F::kCached),
        NUMBER(AlHapanim, std::int16_t, "0", F::kUncached, ({}), ({-1, 300})),
        FLAG(MarketingRegistration, "0", F::kUncached),
        ABSENT_TEXT(NextRegistNudge),
        // dial-up connection
        NUMBER(ConnectionType, std::uint8_t, "0", F::kUncached, ({}), ({1, 3})),
        NUMBER(WhenToConnect, std::uint8_t, "3", F::kUncached, ({}), ({0, 1})),
        NUMBER(NumOfRedials, std::uint8_t, "3", F::kUncached, ({}), ({0, 9})),
        FLAG(PromptOnConnect, "1", F::kUncached),
        ABSENT_TEXT(ConnectionEntryNam),
        FLAG(DisconnectAfterDwnld, "0", F::kUncached),
    };
}

class UserPreferenceKeysTest : public krd::testing::UserPreferencesFixture {
protected:
    // The base SetUp runs first because Open needs the library it prepares. If the assertion
    // fails, GoogleTest skips the test body, so the tests can rely on an open m_Prefs.
    void SetUp() override {
        UserPreferencesFixture::SetUp();
        ASSERT_TRUE(m_Prefs.Open(&m_Library, 1));
    }

    // Whether the store holds a record of the key.
    bool Stored(const wstring& in_Key) {
        // Asks the store directly, past any value held in a member, so it shows whether a write
        // really arrived. Length 0 counts as stored; only a negative length means that there is no
        // record.
        return m_Prefs.GetPreferences()->GetValueLength(in_Key) >= 0;
    }

    // GoogleTest creates a new fixture object for each test, so no member value carries over from
    // one test to the next.
    P m_Prefs;
};

// An empty store yields every default; refused values write nothing; accepted ones are
// stored under the key (plus the scope) and read back, by this object and a new one.
TEST_F(UserPreferenceKeysTest, EveryKeyHasItsDefaultRangeAndStorage) {
    const wstring scope = u"Scope1";
    // Within a row the order is fixed: default, refused values, accepted values. The first two
    // steps expect no record under the key, which stops being true with the first accepted write.
    for (const KeyCase& test : AllKeys()) {
        SCOPED_TRACE(NarrowText(*test.m_pKey));
        // For SearchMeth this gives "SearchMethScope1"; for a row of another form the suffix is
        // empty and the bare key is used.
        const wstring stored = *test.m_pKey + (test.m_Form == Form::kScoped ? scope : u"");
        EXPECT_EQ(test.m_Get(m_Prefs, scope), test.m_Default);
        for (std::int64_t lValue : test.m_Refused) {
            SCOPED_TRACE(lValue);
            EXPECT_FALSE(test.m_SetNumber(m_Prefs, lValue, scope));
            EXPECT_FALSE(Stored(stored));
            // For a cached row this also shows that a refused value did not reach the member:
            // after SetScoMeth(0) the getter still gives 2.
            EXPECT_EQ(test.m_Get(m_Prefs, scope), test.m_Default);
        }
        // Each value replaces the one before, under the same record. HistListSize goes from 50 to
        // 5 and then to 1000, and 1000 is what the second object has to find.
        for (std::int64_t lValue : test.m_Accepted) {
            SCOPED_TRACE(lValue);
            EXPECT_TRUE(test.m_SetNumber(m_Prefs, lValue, scope));
            EXPECT_TRUE(Stored(stored));
            EXPECT_EQ(test.m_Get(m_Prefs, scope), Render(lValue));
        }
        // A std::function made from nullptr tests as false, so rows without a text setter skip
        // this block.
        if (test.m_SetText) {
            // The accented letter has a code page 1252 form, the single byte E9, so the store
            // accepts it and the rendered text contains exactly that byte.
            EXPECT_TRUE(test.m_SetText(m_Prefs, u"Set \u00e9"));
            EXPECT_TRUE(Stored(stored));
            EXPECT_EQ(test.m_Get(m_Prefs, scope), "Set \xE9");
        }
        // Such a row has no setter, so the value is put into the store by hand. Rows with a
        // non-empty default, such as EngineStatusCGI, are left alone.
        if (test.m_Form == Form::kLoadedOnce && test.m_Default.empty()) {
            // A loaded-once value comes from the store at the next open.
            EXPECT_TRUE(m_Prefs.GetPreferences()->SetString(*test.m_pKey, u"Stored"));
        }
    }
    // A second object reads back what the first wrote.
    P again;
    // Must come after the loop above, since values loaded once are picked up during Open. A new
    // object also has none of the first one's members, so what it returns for a written key has
    // come through the store.
    ASSERT_TRUE(again.Open(&m_Library, 1));
    for (const KeyCase& test : AllKeys()) {
        SCOPED_TRACE(NarrowText(*test.m_pKey));
        // The order of the branches matters. LastBookname has an empty default as well as a
        // setter, so it must be caught as a text before the last branch, which would expect
        // "Stored". Loaded-once rows with a non-empty default match no branch.
        if (!test.m_Accepted.empty()) {
            EXPECT_EQ(test.m_Get(again, scope), Render(test.m_Accepted.back()));
        } else if (test.m_SetText) {
            EXPECT_EQ(test.m_Get(again, scope), "Set \xE9");
        } else if (test.m_Default.empty()) {
            EXPECT_EQ(test.m_Get(again, scope), "Stored");
        }
    }
}

// Scoped keys keep their suffixes apart; the member holds the last scope read or written.
TEST_F(UserPreferenceKeysTest, ScopedKeysKeepTheirSuffixesApart) {
    for (const KeyCase& test : AllKeys()) {
        if (test.m_Form != Form::kScoped) {
            continue;
        }
        SCOPED_TRACE(NarrowText(*test.m_pKey));
        // The last accepted value of each scoped row differs from its default, for example 9
        // against 1 for SearchMeth. Keep it so, or the read under "B" could not tell a leaked
        // value from the default.
        const std::int64_t lValue = test.m_Accepted.back();
        ASSERT_TRUE(test.m_SetNumber(m_Prefs, lValue, u"A"));
        // Reading "B" right after writing "A" shows that the value just written is not reused for
        // another suffix. The next line returns to "A" and shows that the read of "B" did not
        // disturb it.
        EXPECT_EQ(test.m_Get(m_Prefs, u"B"), test.m_Default);
        EXPECT_EQ(test.m_Get(m_Prefs, u"A"), Render(lValue));
        EXPECT_TRUE(Stored(*test.m_pKey + u"A"));
        // Reading a missing suffix returns the default without creating a record for it.
        EXPECT_FALSE(Stored(*test.m_pKey + u"B"));
        EXPECT_FALSE(Stored(*test.m_pKey));
    }
    // Before any scoped call the members hold the constructor's values.
    P fresh;
    ASSERT_TRUE(fresh.Open(&m_Library, 1));
    ASSERT_TRUE(fresh.SetMaxSeHits(7, u"X"));
    // The same object has just written 7 under "X", yet a suffix without a record yields the
    // default of 1000 and not the last value used.
    EXPECT_EQ(fresh.GetMaxSeHits(u"never"), 1000);
}

// A cached setter keeps its member even when the write fails (here: no store).
TEST_F(UserPreferenceKeysTest, CachedSettersKeepTheirMembers) {
    // Open is deliberately left out, so each write has nowhere to go. One object serves all rows,
    // which works because each key is set before it is read.
    P unopened;
    for (const KeyCase& test : AllKeys()) {
        if (test.m_Form != Form::kCached) {
            continue;
        }
        SCOPED_TRACE(NarrowText(*test.m_pKey));
        // Cached rows come only from FLAG, NUMBER and TEXT, so a row without a number setter is
        // sure to have a text setter.
        if (test.m_SetNumber) {
            const std::int64_t lValue = test.m_Accepted.front();
            EXPECT_FALSE(test.m_SetNumber(unopened, lValue, u""));
            // The setter returned false, yet the getter gives the new value: false means that the
            // value was not stored, not that it was dropped.
            EXPECT_EQ(test.m_Get(unopened, u""), Render(lValue));
        } else {
            EXPECT_FALSE(test.m_SetText(unopened, u"member"));
            EXPECT_EQ(test.m_Get(unopened, u""), "member");
        }
    }
    // A text with no code page 1252 form is refused by the store; the member keeps it.
    EXPECT_FALSE(m_Prefs.SetHighlightColor(u"\u4e2d"));
    EXPECT_EQ(m_Prefs.GetHighlightColor(), u"\u4e2d");
    // Member and store now disagree: this object returns the new text, while one opened later
    // would find no record and use the default "FFFF00".
    EXPECT_FALSE(Stored(HighlightColorKey));
}

}  // namespace
