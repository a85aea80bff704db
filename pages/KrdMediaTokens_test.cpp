// The template vocabulary: placeholders, markers and the texts that the link rewriter and the
// library take by reference.
#include "html/KrdMediaTokens.h"

#include <gtest/gtest.h>

#include "foundation/KruText.h"
#include "library/KrdBinderImportsName.h"

namespace {

// The texts answered by reference are one object for the whole run.
TEST(MediaTokensTest, LinkTokensAndTheBinderImportsNameAreStableTexts) {
    const struct {
        const wstring& (*m_pGet)();
        const char16_t* m_pText;
    } cases[] = {
        {&GetFullPathToken, u"**FullPath**"},
        {&GetRelativePathToken, u"**RelativePath**"},
        {&GetFileNameToken, u"**FileName**"},
        {&GetBinderImportsName, u"BinderImports"},
    };
    for (const auto& test : cases) {
        const wstring& text = test.m_pGet();
        EXPECT_EQ(test.m_pText, text);
        EXPECT_EQ(&text, &test.m_pGet());
    }
    EXPECT_EQ(BinderImportsName, GetBinderImportsName());
}

// Every placeholder is a name between two pairs of stars and every generated marker a name
// between "<!**" and "**>": a template or page that holds one finds it only in that form.
TEST(MediaTokensTest, PlaceholdersAndMarkersHaveTheirForms) {
    const wstring_view placeholders[] = {
        IdToken,
        MediaDBIdToken,
        BookMediaIdToken,
        IsbnToken,
        EmbeddingToken,
        FormatToken,
        CategoryToken,
        IconToken,
        MediaToken,
        SecondMediaToken,
        CaptionToken,
        FullCaptionToken,
        MediaNameToken,
        PlayerNameToken,
        ParentTitleToken,
        ParentTargetToken,
        PathToken,
        FileToken,
        ExternalFilesToken,
        WidthToken,
        HeightToken,
        AlignmentToken,
        CaptionBackgroundToken,
        CaptionColorToken,
        BorderToken,
        CellSpacingToken,
        MediaPageIconToken,
        LanguageToken,
        ProgramFolderToken,
        ProductRootToken,
        SecondPictureToken,
        FullPathToken,
        RelativePathToken,
        FileNameToken,
    };
    for (const wstring_view token : placeholders) {
        EXPECT_TRUE(token.starts_with(DoubleStar) && token.ends_with(DoubleStar) &&
                    token.size() > 2 * DoubleStar.size())
            << NarrowText(token);
    }
    EXPECT_TRUE(ExtraPictureTokenPrefix.starts_with(DoubleStar));
    const wstring_view markers[] = {
        AddedTextOpen,        AddedTextClose,  HeadingEndMarker, ExtraAttributesMarker,
        FullScreenLinkMarker, CopyrightMarker, FlashPixMarker,   PageTitleMarker,
        TopAdditionMarker,    AfterBodyMarker, PlacementOpen,    PlacementClose,
        ChildrenOpen,         ChildrenClose,
    };
    for (const wstring_view marker : markers) {
        EXPECT_TRUE(marker.starts_with(u"<!**") && marker.ends_with(u"**>")) << NarrowText(marker);
    }
    EXPECT_EQ(u"</H4>", HeadingEndTags[3]);
}

}  // namespace
