// The key vocabulary of a book's attributes, checked against the list of keys written out
// here in the book compiler's order, literal by literal: a key spelt differently from the
// stored NAME would silently read nothing.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "attributes/KrdBookAttribKeys.h"
#include "foundation/KruText.h"

namespace {

// One key: its constant, its accessor (null for the keys reached only through the constant)
// and the exact literal.
struct KeyRow {
    // The key is held by address rather than by value, so the first test can compare identity as
    // well as text. It also means that building the table reads no key text, so it does not matter
    // whether the constants have been constructed by then.
    const wstring* m_pConstant;
    // The accessor must hand out a reference: its address is compared with m_pConstant, and a
    // function returning a copy would not even fit this pointer type. Null marks a key without an
    // accessor, so it has to be tested before the call.
    const wstring& (*m_pAccessor)();
    // Typed out in this table and not taken from the key header, so that a slip in a constant
    // cannot repeat itself in the value it is compared with.
    const char16_t* m_pLiteral;
};

// A new key needs a row here and a higher count in the first test, and the accessor count goes up
// too unless its accessor is null. Seven rows have a null accessor, such as "JavaPC" and "asp
// prefix": 122 rows less 7 leaves 115. The order of the rows plays no part in the checks, but a
// constant left out of the table is not noticed by any of them.
const KeyRow kKeys[] = {
    {&BookAttribDeweyDecimalKey, &GetDeweyDecimalKey, u"Dewey Decimal"},
    {&BookAttribBackgroundKey, &GetBackgroundKey, u"Background"},
    {&BookAttribCaptionBackgrndKey, &GetCaptionBackgrndKey, u"Caption Backgrnd"},
    {&BookAttribMergingLevelKey, &GetMergingLevelKey, u"Merging Level"},
    {&BookAttribOpenLevelKey, &GetOpenLevelKey, u"Open Level"},
    {&BookAttribUrlBaseKey, &GetUrlBaseKey, u"URL Base"},
    {&BookAttribSearchMdbFirstKey, &GetSearchMdbFirstKey, u"Search MDB first"},
    {&BookAttribAfterBodyKey, &GetAfterBodyKey, u"After <BODY>"},
    {&BookAttribBeforeH1Key, &GetBeforeH1Key, u"Before <H1>"},
    {&BookAttribAfterH1Key, &GetAfterH1Key, u"After <H1>"},
    {&BookAttribEndH1Key, &GetEndH1Key, u"End <H1>"},
    {&BookAttribBeforeH2To6Key, &GetBeforeH2To6Key, u"Before <H2-6>"},
    {&BookAttribAfterH2To6Key, &GetAfterH2To6Key, u"After <H2-6>"},
    {&BookAttribEndH2To6Key, &GetEndH2To6Key, u"End <H2-6>"},
    {&BookAttribBeforeH2Key, &GetBeforeH2Key, u"Before <H2>"},
    {&BookAttribAfterH2Key, &GetAfterH2Key, u"After <H2>"},
    {&BookAttribEndH2Key, &GetEndH2Key, u"End <H2>"},
    {&BookAttribBeforeH3Key, &GetBeforeH3Key, u"Before <H3>"},
    {&BookAttribAfterH3Key, &GetAfterH3Key, u"After <H3>"},
    {&BookAttribEndH3Key, &GetEndH3Key, u"End <H3>"},
    {&BookAttribBeforeH4Key, &GetBeforeH4Key, u"Before <H4>"},
    {&BookAttribAfterH4Key, &GetAfterH4Key, u"After <H4>"},
    {&BookAttribEndH4Key, &GetEndH4Key, u"End <H4>"},
    {&BookAttribBeforeH5Key, &GetBeforeH5Key, u"Before <H5>"},
    {&BookAttribAfterH5Key, &GetAfterH5Key, u"After <H5>"},
    {&BookAttribEndH5Key, &GetEndH5Key, u"End <H5>"},
    {&BookAttribBeforeH6Key, &GetBeforeH6Key, u"Before <H6>"},
    {&BookAttribAfterH6Key, &GetAfterH6Key, u"After <H6>"},
    {&BookAttribEndH6Key, &GetEndH6Key, u"End <H6>"},
    {&BookAttribH1AttributesKey, &GetH1AttributesKey, u"<H1> attributes"},
    {&BookAttribH2AttributesKey, &GetH2AttributesKey, u"<H2> attributes"},
    {&BookAttribH3AttributesKey, &GetH3AttributesKey, u"<H3> attributes"},
    {&BookAttribH4AttributesKey, &GetH4AttributesKey, u"<H4> attributes"},
    {&BookAttribH5AttributesKey, &GetH5AttributesKey, u"<H5> attributes"},
    {&BookAttribH6AttributesKey, &GetH6AttributesKey, u"<H6> attributes"},
    {&BookAttribBodyAttributesKey, &GetBodyAttributesKey, u"Body attributes"},
    {&BookAttribTableAttributesKey, &GetTableAttributesKey, u"Table attributes"},
    {&BookAttribBorderKey, &GetBorderKey, u"Border"},
    {&BookAttribCaptionColorKey, &GetCaptionColorKey, u"Caption Color"},
    {&BookAttribCopyrightsPageKey, &GetCopyrightsPageKey, u"Copyrights Page #"},
    {&BookAttribCopyrightKey, &GetCopyrightKey, u"Copyright"},
    {&BookAttribCopyrightHLinkTxtKey, &GetCopyrightHLinkTxtKey, u"Copyright HLink Txt"},
    {&BookAttribBeforeCopyrightKey, &GetBeforeCopyrightKey, u"Before Copyright"},
    {&BookAttribAfterCopyrightKey, &GetAfterCopyrightKey, u"After Copyright"},
    {&BookAttribAuthorKey, &GetAuthorKey, u"Author"},
    {&BookAttribPublisherKey, &GetPublisherKey, u"Publisher"},
    {&BookAttribLocNumberKey, &GetLocNumberKey, u"LOC Number"},
    {&BookAttribAdditionalGifFileKey, &GetAdditionalGifFileKey, u"Additional Gif File"},
    {&BookAttribBookVersionKey, &GetBookVersionKey, u"Book Version #"},
    {&BookAttribMinPcEngineVersionKey, &GetMinPcEngineVersionKey, u"Min PC Engine Version"},
    {&BookAttribOriginalVersionKey, &GetOriginalVersionKey, u"Original Version #"},
    {&BookAttribSearchEngineTypeKey, &GetSearchEngineTypeKey, u"Search Engine Type"},
    {&BookAttribMediaSearchEngineTypeKey, &GetMediaSearchEngineTypeKey,
     u"Media Search Engine Type"},
    {&BookAttribTableTypeKey, &GetTableTypeKey, u"Table Type"},
    {&BookAttribCellSpacingKey, &GetCellSpacingKey, u"Cell Spacing"},
    {&BookAttribOverviewPageKey, &GetOverviewPageKey, u"Overview Page #"},
    {&BookAttribTextDateKey, &GetTextDateKey, u"Text Date"},
    {&BookAttribCompileDateKey, &GetCompileDateKey, u"Compile Date"},
    {&BookAttribUpdatePacketCreatedKey, &GetUpdatePacketCreatedKey, u"Update Packet Created"},
    {&BookAttribPacketFreeKey, &GetPacketFreeKey, u"Packet Free"},
    {&BookAttribLastLookedForPacketKey, &GetLastLookedForPacketKey, u"Last Looked For Packet"},
    {&BookAttribUpdateLastCheckedKey, &GetUpdateLastCheckedKey, u"Update Last Checked"},
    {&BookAttribHowOftenToCheckKey, &GetHowOftenToCheckKey, u"How Often To Check"},
    {&BookAttribHowOftenToRecheckKey, &GetHowOftenToRecheckKey, u"How Often To Recheck"},
    {&BookAttribUrlForUpdatesKey, &GetUrlForUpdatesKey, u"URL for updates"},
    {&BookAttribUpdatesSiteUserKey, &GetUpdatesSiteUserKey, u"Updates Site User"},
    {&BookAttribUpdatesSitePasswrdKey, &GetUpdatesSitePasswrdKey, u"Updates Site Passwrd"},
    {&BookAttribUpdateVersionKey, &GetUpdateVersionKey, u"Update Version #"},
    {&BookAttribLastVersionFoundKey, &GetLastVersionFoundKey, u"Last Version Found"},
    {&BookAttribCurrentPacketVersionKey, &GetCurrentPacketVersionKey, u"Current Packet Version"},
    {&BookAttribUpdateStatusKey, &GetUpdateStatusKey, u"Update Status"},
    {&BookAttribUpdateActiveStatusKey, &GetUpdateActiveStatusKey, u"Update Active Status"},
    {&BookAttribUpdateFilenameKey, &GetUpdateFilenameKey, u"Update Filename"},
    {&BookAttribUpdatesCgiPathKey, &GetUpdatesCgiPathKey, u"Updates CGI Path"},
    {&BookAttribUpdateServerNameKey, &GetUpdateServerNameKey, u"Update Server Name"},
    {&BookAttribUpdatesRegistInfoKey, &GetUpdatesRegistInfoKey, u"Updates Regist Info"},
    {&BookAttribUpdateNextExpectedKey, &GetUpdateNextExpectedKey, u"Update Next Expected"},
    {&BookAttribTurnedUpdateOffKey, &GetTurnedUpdateOffKey, u"Turned Update Off"},
    {&BookAttribSubscriptionSiteKey, &GetSubscriptionSiteKey, u"Subscription Site"},
    {&BookAttribDefaultBookshelfKey, &GetDefaultBookshelfKey, u"Default Bookshelf"},
    {&BookAttribDefShelfInternalKey, &GetDefShelfInternalKey, u"Def Shelf Internal"},
    {&BookAttribIsbnKey, &GetIsbnKey, u"ISBN"},
    {&BookAttribRealIsbnKey, &GetRealIsbnKey, u"RealISBN"},
    {&BookAttribHyperQueryStatusKey, &GetHyperQueryStatusKey, u"Hyper-Query Status"},
    {&BookAttribInvisibleUpdateKey, &GetInvisibleUpdateKey, u"Invisible Update"},
    {&BookAttribBeforePKey, &GetBeforePKey, u"Before <p>"},
    {&BookAttribAfterPKey, &GetAfterPKey, u"After </p>"},
    {&BookAttribBeforeCaptionKey, &GetBeforeCaptionKey, u"Before Caption"},
    {&BookAttribAfterCaptionKey, &GetAfterCaptionKey, u"After Caption"},
    {&BookAttribJavaKey, &GetJavaKey, u"Java"},
    {&BookAttribJavaPcKey, nullptr, u"JavaPC"},
    {&BookAttribWebSiteAttachedKey, &GetWebSiteAttachedKey, u"WebSiteAttached"},
    {&BookAttribWebSiteNameKey, &GetWebSiteNameKey, u"Web Site Name"},
    {&BookAttribWebSiteUrlKey, &GetWebSiteUrlKey, u"Web Site URL"},
    {&BookAttribTableAttributeTypeKey, &GetTableAttributeTypeKey, u"Table Attribute Type"},
    {&BookAttribBeforeTableKey, &GetBeforeTableKey, u"Before <table>"},
    {&BookAttribAfterTableKey, &GetAfterTableKey, u"After </table>"},
    {&BookAttribBeforeChildHyperlinksKey, &GetBeforeChildHyperlinksKey, u"Before Child Hyperlinks"},
    {&BookAttribBookCompilerVersionKey, nullptr, u"BookCompiler Version"},
    {&BookAttribFullScreenWidthKey, &GetFullScreenWidthKey, u"FullScreenWidth"},
    {&BookAttribGifFileKey, nullptr, u"Gif File #"},
    {&BookAttribUserNameKey, &GetUserNameKey, u"User Name"},
    {&BookAttribBeforeIndexLevelKey, &GetBeforeIndexLevelKey, u"Before Index Level"},
    {&BookAttribAfterIndexLevelKey, &GetAfterIndexLevelKey, u"After Index Level"},
    {&BookAttribBeforeIndexListKey, &GetBeforeIndexListKey, u"Before Index List"},
    {&BookAttribAfterIndexListKey, &GetAfterIndexListKey, u"After Index List"},
    {&BookAttribIndexItemKey, &GetIndexItemKey, u"Index Item"},
    {&BookAttribHyperlinkNextPageKey, &GetHyperlinkNextPageKey, u"Hyperlink NextPage"},
    {&BookAttribHyperlinkPrevPageKey, nullptr, u"Hyperlink PrevPage"},
    {&BookAttribBeforeTocListKey, nullptr, u"Before TOC List"},
    {&BookAttribAfterTocListKey, nullptr, u"After TOC List"},
    {&BookAttribFirstTocItemKey, &GetFirstTocItemKey, u"First TOC item"},
    {&BookAttribLastTocItemKey, &GetLastTocItemKey, u"Last TOC item"},
    {&BookAttribAspPrefixKey, nullptr, u"asp prefix"},
    {&BookAttribBeforeMediaListKey, &GetBeforeMediaListKey, u"Before Media List"},
    {&BookAttribBeforeMediaListOnlyTitleKey, &GetBeforeMediaListOnlyTitleKey,
     u"Before Media List Only Title"},
    {&BookAttribAfterMediaListKey, &GetAfterMediaListKey, u"After Media List"},
    {&BookAttribHighlightQryKey, &GetHighlightQryKey, u"Highlight Qry"},
    {&BookAttribNoOfHighlightsKey, &GetNoOfHighlightsKey, u"No. of Highlights"},
    {&BookAttribSearchLanguageKey, &GetSearchLanguageKey, u"Search Language"},
    {&BookAttribUpdatePacketSizeKey, &GetUpdatePacketSizeKey, u"Update Packet Size"},
    {&BookAttribHyperlinkAttributesKey, &GetHyperlinkAttributesKey, u"Hyperlink attributes"},
};

// One walk over the table checks two things for a row: that the constant has the literal's text,
// and that its accessor, where there is one, refers to that same object. The two counts around the
// loop keep the walk itself honest, since a row that is lost or loses its accessor would otherwise
// just be checked less.
TEST(BookAttribKeysTest, EveryConstantAndAccessorHoldsItsLiteral) {
    // An ASSERT and not an EXPECT: with a wrong number of rows the test ends here, before the
    // comparisons. The count has to be changed together with the table.
    ASSERT_EQ(std::size(kKeys), 122U);
    // Counts the rows that reach the identity check, for comparison with the expected number after
    // the loop.
    std::size_t lAccessors = 0;
    for (const KeyRow& row : kKeys) {
        // The literal becomes a wstring once, to serve both the comparison and the narrowed text
        // that names the key in a failure message.
        const wstring literal = row.m_pLiteral;
        // Compares the text, letter case, blanks and punctuation included: "Search MDB First"
        // would fail against "Search MDB first". EXPECT lets the walk go on, so one run reports
        // every misspelt key.
        EXPECT_EQ(*row.m_pConstant, literal) << NarrowText(literal);
        // Rows without an accessor stop at the text comparison; calling through their null pointer
        // would be undefined behaviour.
        if (row.m_pAccessor != nullptr) {
            // Counted before the identity check, so a failing accessor still counts and does not
            // cause a second, misleading failure after the loop.
            ++lAccessors;
            // The accessor hands out the constant itself, not a copy.
            EXPECT_EQ(&row.m_pAccessor(), row.m_pConstant) << NarrowText(literal);
        }
    }
    // Catches a row whose accessor was set to null by mistake: the loop would skip its identity
    // check without a word, and only this total would fall short, for example 114 instead of 115.
    EXPECT_EQ(lAccessors, 115U);
}

// Works on the constants alone, since the first test ties the accessors and literals to them. It
// finds exact duplicates as well as keys that differ only in letter case.
TEST(BookAttribKeysTest, KeysAreDistinctRecordsWhateverTheLetterCase) {
    // The store matches keys without regard to case, so two keys differing only in case
    // would share one record.
    std::set<wstring> upper;
    // Each key is compared with all the earlier ones through the set, so a clash is reported at
    // the later row of the pair in table order.
    for (const KeyRow& row : kKeys) {
        // The second part of insert's result is false when the upper-case form is already in the
        // set. "Java" and "JavaPC" go in as "JAVA" and "JAVAPC" and both pass; a further key
        // "JAVA" would fail. The message shows the key as it is spelt, not its upper-case form.
        EXPECT_TRUE(upper.insert(ToUpperText(*row.m_pConstant)).second)
            << NarrowText(*row.m_pConstant);
    }
}

// A short selection of the spellings that are easiest to get wrong, read mostly through the
// accessors as ordinary callers do. The last three rows use the constants directly, because the
// table above gives those keys no accessor.
TEST(BookAttribKeysTest, TheTellingSpellings) {
    // Blanks, "#", "." and angle brackets are part of the key; the naming rule turns them
    // into these accessor names.
    const struct {
        // A reference, so the row refers to the key object itself and copies no text. Unlike
        // KeyRow it cannot be empty, so a key without an accessor is entered here by its constant.
        const wstring& m_Key;
        // The expected spelling, repeated here on purpose: these rows can be read and checked
        // without the long table.
        const char16_t* m_pLiteral;
    } cases[] = {
        {GetBeforeH2To6Key(), u"Before <H2-6>"},
        {GetUrlForUpdatesKey(), u"URL for updates"},
        {GetNoOfHighlightsKey(), u"No. of Highlights"},
        {GetCopyrightsPageKey(), u"Copyrights Page #"},
        {GetAfterPKey(), u"After </p>"},
        {GetIsbnKey(), u"ISBN"},
        {GetSearchMdbFirstKey(), u"Search MDB first"},
        {GetHyperQueryStatusKey(), u"Hyper-Query Status"},
        {GetH1AttributesKey(), u"<H1> attributes"},
        {BookAttribJavaPcKey, u"JavaPC"},
        {BookAttribGifFileKey, u"Gif File #"},
        {BookAttribAspPrefixKey, u"asp prefix"},
    };
    // The local struct has no name, so the loop variable has to be declared with auto.
    for (const auto& entry : cases) {
        // The literal is turned into a wstring so that both sides have the same type and are
        // compared by their characters, not by pointer. No key name is added to the message, so a
        // failure is told apart by the two values gtest prints.
        EXPECT_EQ(entry.m_Key, wstring(entry.m_pLiteral));
    }
}

}  // namespace
