// Every template key holds its stored literal exactly. The table below was generated from the
// list of template keys, in the order the system defines them, so that a key edited by hand
// (a blank lost in "Prtrt  Def Wid Emb", a "#" ending dropped) is caught.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "attributes/KrdTemplateKeys.h"
#include "foundation/KruText.h"

namespace {

// Each row pairs the address of a key with the text expected in it. Because addresses are stored
// and not copies, the strings are read only when the test runs, so the table does not depend on
// the keys being constructed before it. The literals are char16_t, the character type that this
// wstring is built from, so L"" literals would not fit here. A key without a row is not checked by
// the loop below.
const std::pair<const wstring*, const char16_t*> kTemplateKeys[] = {
    {&TemplateVersionKey, u"version"},
    {&TemplateOnLoadFunctionKey, u"OnLoad Function"},
    {&TemplateDefaultBookshelfKey, u"Default Bookshelf"},
    {&TemplatePrtrtDefWidEmbKey, u"Prtrt  Def Wid Emb"},
    {&TemplateLdscpeDefWidEmbKey, u"Ldscpe Def Wid Emb"},
    {&TemplateSquareDefWidEmbKey, u"Square Def Wid Emb"},
    {&TemplatePrtrtDefWidAmiKey, u"Prtrt  Def Wid Ami"},
    {&TemplateLdscpeDefWidAmiKey, u"Ldscpe Def Wid Ami"},
    {&TemplateSquareDefWidAmiKey, u"Square Def Wid Ami"},
    {&TemplateMinJpgAmiWidKey, u"Min Jpg AMI Wid"},
    {&TemplateMediaHtmlKey, u"Media HTML #"},
    {&TemplateMediaHtmlMacKey, u"Media HTML(MAC) #"},
    {&TemplateMediaHtmlOnlNetKey, u"Media HTML(OnlNet) #"},
    {&TemplateMediaHtmlOnlIEKey, u"Media HTML(OnlIE) #"},
    {&TemplateGalleryHtmlKey, u"Gallery HTML #"},
    {&TemplateGalleryHtmlMacKey, u"Gallery HTML(MAC) #"},
    {&TemplateGalleryHtmlOnlNetKey, u"Gallery HTML(OnlNet) #"},
    {&TemplateGalleryHtmlOnlIEKey, u"Gallery HTML(OnlIE) #"},
    {&TemplateFsMediaHtmlKey, u"FS Media HTML #"},
    {&TemplateFsMediaHtmlMacKey, u"FS Media HTML(MAC) #"},
    {&TemplateFsMediaHtmlOnlNetKey, u"FS Media HTML(OnlNet) #"},
    {&TemplateFsMediaHtmlOnlIEKey, u"FS Media HTML(OnlIE) #"},
    {&TemplateFlashJavaScriptKey, u"Flash JavaScript"},
    {&TemplateVideoWidthKey, u"Video width"},
    {&TemplateVideoHeightKey, u"Video height"},
    {&TemplateVideoEmbdWidthKey, u"Video (Embd) width"},
    {&TemplateVideoEmbdHeightKey, u"Video (Embd) height"},
    {&TemplateCompileForMACKey, u"CompileForMAC"},
    {&TemplateMaxMediaFormatKey, u"Max Media Format"},
    {&TemplateWidthKey, u"Width"},
    {&TemplateHeightKey, u"Height"},
    {&TemplateEmbdWidthKey, u"(Embd) width"},
    {&TemplateEmbdHeightKey, u"(Embd) height"},
    {&TemplateFlexibleFormatsKey, u"FlexibleFormats"},
    {&TemplateSpecialFormatKey, u"SpecialFormat #"},
    {&TemplateFormatExtensionKey, u"FormatExtension #"},
    {&TemplateNeedExtensionKey, u"NeedExtension #"},
    {&TemplateFSCapableKey, u"FSCapable #"},
    {&TemplateUsesToolBarKey, u"UsesToolBar #"},
    {&TemplateFullScreenButtonKey, u"FullScreenButton #"},
    {&TemplateFmtIEPrintableKey, u"FmtIEPrintable #"},
    {&TemplateFmtWORDPrintableKey, u"FmtWORDPrintable #"},
    {&TemplateMediaDLLKey, u"MediaDLL #"},
    {&TemplateMediaDLLVersionKey, u"MediaDLLVersion #"},
    {&TemplateMediaDLLDirTypeKey, u"MediaDLLDirType #"},
    {&TemplateNotPlayableHTMLKey, u"NotPlayableHTML #"},
    {&TemplateMediaFormatTextKey, u"MediaFormatText #"},
    {&TemplateOverridePlayableKey, u"OverridePlayable #"},
    {&TemplateVobWidthKey, u"Vob width"},
    {&TemplateVobHeightKey, u"Vob height"},
    {&TemplateVobEmbdWidthKey, u"Vob (Embd) width"},
    {&TemplateVobEmbdHeightKey, u"Vob (Embd) height"},
    {&TemplateSoundWidthKey, u"Sound width"},
    {&TemplateSoundHeightKey, u"Sound height"},
    {&TemplateFlPixVBScriptKey, u"FlPix VBScript"},
    {&TemplateFlashWidthKey, u"Flash width"},
    {&TemplateFlashHeightKey, u"Flash height"},
    {&TemplateFlashEmbdWidthKey, u"Flash (Embd) width"},
    {&TemplateFlashEmbdHeightKey, u"Flash (Embd) height"},
    {&TemplateFlashSFrWidthKey, u"Flash SFr width"},
    {&TemplateFlashSFrHeightKey, u"Flash SFr height"},
    {&TemplateFlashSFJavaScriptKey, u"FlashSF JavaScript"},
    {&TemplateAlignmentDefaultKey, u"Alignment default"},
    {&TemplateAmiHtml1MediaKey, u"AMI html - 1 media"},
    {&TemplateAmiHtml1MediaMacKey, u"AMI html - 1 media(MAC)"},
    {&TemplateAmiHtml1MediaOnlNetKey, u"AMI html - 1 media(OnlNet)"},
    {&TemplateAmiHtml1MediaOnlIEKey, u"AMI html - 1 media(OnlIE)"},
    {&TemplateAmiHtml2MediasKey, u"AMI html - 2 medias"},
    {&TemplateAmiHtml2MediasMacKey, u"AMI html - 2 medias(MAC)"},
    {&TemplateAmiHtml2MediasOnlNetKey, u"AMI html - 2 medias(OnlNet)"},
    {&TemplateAmiHtml2MediasOnlIEKey, u"AMI html - 2 medias(OnlIE)"},
    {&TemplateEmbedded1MediaKey, u"Embedded - 1 media"},
    {&TemplateEmbedded1MediaMacKey, u"Embedded - 1 media(MAC)"},
    {&TemplateEmbedded1MediaOnlNetKey, u"Embedded - 1 media(OnlNet)"},
    {&TemplateEmbedded1MediaOnlIEKey, u"Embedded - 1 media(OnlIE)"},
    {&TemplateEmbedded2MediasKey, u"Embedded - 2 medias"},
    {&TemplateEmbedded2MediasMacKey, u"Embedded - 2 medias(MAC)"},
    {&TemplateEmbedded2MediasOnlNetKey, u"Embedded - 2 medias(OnlNet)"},
    {&TemplateEmbedded2MediasOnlIEKey, u"Embedded - 2 medias(OnlIE)"},
    {&TemplateEmbedAMI1MediaKey, u"EmbedAMI - 1 media"},
    {&TemplateEmbedAMI1MediaMacKey, u"EmbedAMI - 1 media(MAC)"},
    {&TemplateEmbedAMI1MediaOnlNetKey, u"EmbedAMI - 1 media(OnlNet)"},
    {&TemplateEmbedAMI1MediaOnlIEKey, u"EmbedAMI - 1 media(OnlIE)"},
    {&TemplateEmbedAMI2MediasKey, u"EmbedAMI - 2 medias"},
    {&TemplateEmbedAMI2MediasMacKey, u"EmbedAMI - 2 medias(MAC)"},
    {&TemplateEmbedAMI2MediasOnlNetKey, u"EmbedAMI - 2 medias(OnlNet)"},
    {&TemplateEmbedAMI2MediasOnlIEKey, u"EmbedAMI - 2 medias(OnlIE)"},
    {&TemplateEmbedLeftWrapSKey, u"Embed- left wrap S"},
    {&TemplateEmbedLeftWrapEKey, u"Embed- left wrap E"},
    {&TemplateBeforeEmbeddedKey, u"Before Embedded"},
    {&TemplateAfterEmbeddedKey, u"After Embedded"},
    {&TemplateCopyrightTextKey, u"Copyright Text"},
    {&TemplateCopyrightHyperlinkKey, u"Copyright Hyperlink"},
    {&TemplateFullScreenHLinkKey, u"Full Screen HLink"},
    {&TemplateFullScreenHLink16Key, u"Full Screen HLink #16"},
    {&TemplateFullScreenHLink18Key, u"FullScreenHLink#18"},
    {&TemplateNotConnectedHtmlKey, u"Not Connected HTML"},
    {&TemplateMacSoundHeightKey, u"MacSoundHeight"},
    {&TemplateOnlineFSJavaScriptKey, u"OnlineFSJavaScript"},
    {&TemplateOnlineFSLinkKey, u"OnlineFSLink"},
    {&TemplateFlashObjHtmlKey, u"Flash Obj Html"},
    {&TemplateNoConnectionGifKey, u"No connection Gif"},
    {&TemplateNoSwapGifKey, u"No Swap Gif"},
    {&TemplatePlayTtKey, u"Play TT"},
    {&TemplateStopTtKey, u"Stop TT"},
    {&TemplateRewindTtKey, u"Rewind TT"},
    {&TemplateFullScreenTtKey, u"FullScreen TT"},
    {&TemplateOrigSizeTtKey, u"OrigSize TT"},
    {&TemplateZoomInTtKey, u"ZoomIn TT"},
    {&TemplateZoomOutTtKey, u"ZoomOut TT"},
};

// One pass over the table makes three checks per key: the exact text, the length, and uniqueness
// without regard to case. They are EXPECT checks, so a wrong key is reported and the loop still
// goes on to the rows after it.
TEST(TemplateKeysTest, EveryKeyHoldsItsLiteral) {
    // The count is written by hand and guards against a row lost from the table, which the loop
    // could not notice. A new key needs both its row and a higher number here.
    EXPECT_EQ(std::size(kTemplateKeys), 110u);
    // Collects the upper-case form of the keys seen so far. It holds whole keys, not their first
    // 40 characters; that is enough only while the length check holds, since a key of at most 40
    // characters is its own prefix. The longest now, such as "AMI html - 2 medias(OnlNet)", has
    // 27.
    std::set<wstring> upperKeys;
    for (const auto& [pKey, pLiteral] : kTemplateKeys) {
        // Compares the whole text, so a missing blank or a missing "#" at the end fails. The
        // message prints the expected literal, not the key, so the row can be found even when the
        // key's own text is wrong.
        EXPECT_EQ(*pKey, wstring(pLiteral)) << NarrowText(pLiteral);
        // The store matches keys without regard to case, on their first 40 characters: no
        // two keys may meet there.
        EXPECT_LE(pKey->size(), 40u) << NarrowText(*pKey);
        // insert() gives false in second when an equal text is already in the set. "Width" and
        // "WIDTH" would both become "WIDTH", and the later of the two rows would be reported.
        EXPECT_TRUE(upperKeys.insert(ToUpperText(*pKey)).second) << NarrowText(*pKey);
    }
}

// The literals are repeated here by hand, apart from the table, so an error made in both a key and
// its row is still caught for these keys. It also shows how a format number is joined to a key.
TEST(TemplateKeysTest, KeysThatAreEasyToMistype) {
    // The second blank is part of the key. With it the text has 18 characters, as many as "Ldscpe
    // Def Wid Emb" and "Square Def Wid Emb", which have one blank there.
    EXPECT_EQ(TemplatePrtrtDefWidEmbKey, u"Prtrt  Def Wid Emb");  // two blanks
    EXPECT_EQ(TemplatePrtrtDefWidAmiKey, u"Prtrt  Def Wid Ami");
    // The number follows the "#" directly. A blank stored after the "#" would give "Media HTML #
    // 10", which is another key.
    EXPECT_EQ(TemplateMediaHtmlKey + u"10", u"Media HTML #10");
    // This key has no "#", so the number stands right behind the word.
    EXPECT_EQ(TemplateWidthKey + u"10", u"Width10");
    // Here the number belongs to the stored key and nothing is appended.
    EXPECT_EQ(TemplateFullScreenHLink16Key, u"Full Screen HLink #16");
    // Unlike the key for 16, this one has no blanks, so it cannot be made from "Full Screen HLink"
    // by adding " #18". Making the two alike would change the key that is looked up.
    EXPECT_EQ(TemplateFullScreenHLink18Key, u"FullScreenHLink#18");
    // There is a blank after the hyphen but none before it, unlike "Embedded - 1 media".
    EXPECT_EQ(TemplateEmbedLeftWrapSKey, u"Embed- left wrap S");
}

}  // namespace
