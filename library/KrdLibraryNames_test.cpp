/*
 * Pins the library's fixed names in two ways: each constant and its accessor against a literal,
 * and the names a library object gives for numeric kinds against each other. The first test walks
 * a table of constant, accessor and expected text, then checks two names through their accessors
 * alone. The second shows that equal names may still be separate constants, and that an accessor's
 * result can be changed without touching its constant.
 */
#include "datamodel/KrdLibraryNames.h"

#include <gtest/gtest.h>

#include "foundation/KruText.h"
#include "library/KrdBinderImportsName.h"
#include "library/KrdLibrary.h"
#include "preferences/KreNetworkAccounts.h"

namespace {

// Every constant with its accessor and its exact value (table and folder names are base names
// on disk: their spelling and case are part of the stored format).
TEST(LibraryNames, ConstantsAndAccessorsHoldTheirExactValues) {
    // One row ties a constant to its accessor and to text written out here. Because the expected
    // text is a literal and not taken from the constant, an accidental change of a constant fails
    // the test.
    struct NameCase {
        // Held by address, so the loop reads the library's own object and not a copy made for the
        // table.
        const wstring* m_pConstant;
        // The pointer type requires a return by value: an accessor changed to return a reference
        // would no longer compile in this table.
        wstring (*m_pAccessor)();
        const char16_t* m_pValue;
    };
    // Case counts in every row: "Data" and "data" are two different names, each with its own
    // constant. In the folder paths a doubled backslash in the source is one backslash in the
    // value. A new name needs its constant, accessor and literal together in one row.
    const NameCase cases[] = {
        {&LibraryTableName, &GetLibraryTableName, u"library"},
        {&BookcaseTableName, &GetBookcaseTableName, u"bookcase"},
        {&QueryTableName, &GetQueryTableName, u"query"},
        {&TreeTableName, &GetTreeTableName, u"tree"},
        {&ViewdataTableName, &GetViewdataTableName, u"viewdata"},
        {&QryConfigTableName, &GetQryConfigTableName, u"QryConfig"},
        {&QueryTypeTableName, &GetQueryTypeTableName, u"query"},
        {&MediaTableName, &GetMediaTableName, u"media"},
        {&UpdateFolderName, &GetUpdateFolderName, u"Update"},
        {&LibEntryTableName, &GetLibEntryTableName, u"libentry"},
        {&BriefcaseTableName, &GetBriefcaseTableName, u"briefcase"},
        {&PreferencesTableName, &GetPreferencesTableName, u"preferences"},
        {&PublisherPrefsTableName, &GetPublisherPrefsTableName, u"PublisherPrefs"},
        {&PublisherFolderName, &GetPublisherFolderName, u"Publisher"},
        {&MediaDBFolderName, &GetMediaDBFolderName, u"MediaDB"},
        {&IconsFolderName, &GetIconsFolderName, u"Icons"},
        {&BackgroundsFolderName, &GetBackgroundsFolderName, u"Backgrounds"},
        {&AttributesTableName, &GetAttributesTableName, u"attributes"},
        {&BackgroundFileName, &GetBackgroundFileName, u"bgd.jpg"},
        {&MediaRightsName, &GetMediaRightsName, u"copyright"},
        {&PhotographerName, &GetPhotographerName, u"photographer"},
        {&BookFontsFolderName, &GetBookFontsFolderName, u"Fonts"},
        {&InternetMediaName, &GetInternetMediaName, u"InternetMedia"},
        {&BookRightsTableName, &GetBookRightsTableName, u"bookrights"},
        {&AnnotationTableName, &GetAnnotationTableName, u"annotation"},
        {&AnnotationPacketsTableName, &GetAnnotationPacketsTableName, u"anpackets"},
        {&PacketAnnotationsTableName, &GetPacketAnnotationsTableName, u"anofpackt"},
        {&PacketInfoTableName, &GetPacketInfoTableName, u"anpcktinfo"},
        {&ExportFolderName, &GetExportFolderName, u"Export"},
        {&AnnotationPacketsFolderName, &GetAnnotationPacketsFolderName, u"AnnotationPackets"},
        {&NewBriefcaseTableName, &GetNewBriefcaseTableName, u"briefcasenew"},
        {&BookIconFileName, &GetBookIconFileName, u"BookIcon.bmp"},
        {&SwapTableName, &GetSwapTableName, u"swap"},
        {&NetworkUsersTableName, &GetNetworkUsersTableName, u"networkusr"},
        {&NetworkFolderName, &GetNetworkFolderName, u"Network"},
        {&ExternalFilesFolderName, &GetExternalFilesFolderName, u"ExternalFiles"},
        {&ToolsFolderName, &GetToolsFolderName, u"tools"},
        {&ProgramFontsFolderName, &GetProgramFontsFolderName, u"Fonts"},
        {&TemplateFolderName, &GetTemplateFolderName, u"Template"},
        {&BooksFolderName, &GetBooksFolderName, u"Books"},
        {&DataFolderName, &GetDataFolderName, u"Data"},
        {&HelpFolderName, &GetHelpFolderName, u"Help"},
        {&HelpFileName, &GetHelpFileName, u"Quillora.hlp"},
        {&HelpIndexFileName, &GetHelpIndexFileName, u"Quillora.cnt"},
        {&QueryFolderName, &GetQueryFolderName, u"qlqry"},
        {&QxbSizesTableName, &GetQxbSizesTableName, u"QXBsizes"},
        {&DataSubfolderName, &GetDataSubfolderName, u"data"},
        {&TreeIconsFolderName, &GetTreeIconsFolderName, u"TreeIcons"},
        {&ViewerIconsFolderName, &GetViewerIconsFolderName, u"ViewerIcons"},
        {&IndexFileExtension, &GetIndexFileExtension, u".cdx"},
        {&MacTemplateFolderName, &GetMacTemplateFolderName, u"MAC TEMPLATE"},
        {&MacFontsFolderName, &GetMacFontsFolderName, u"MAC FONTS"},
        {&TempFolderName, &GetTempFolderName, u"Temp"},
        {&VerityFolderName, &GetVerityFolderName, u"Verity"},
        {&VerityStylesFolderName, &GetVerityStylesFolderName, u"VerityStyles"},
        {&BookVectorFileName, &GetBookVectorFileName, u"book.vec"},
        {&FileListFileName, &GetFileListFileName, u"FileList.txt"},
        {&MasterHtmlName, &GetMasterHtmlName, u"MasterHTML"},
        {&EmbeddedMarker, &GetEmbeddedMarker, u"<!EMBEDDED="},
        {&DefaultUpdateServerName, &GetDefaultUpdateServerName, u"QuilloraStore"},
        {&KeywordQueryTypeName, &GetKeywordQueryTypeName, u"KEYWORD"},
        {&TextQueryTypeName, &GetTextQueryTypeName, u"TEXT"},
        {&TitleQueryTypeName, &GetTitleQueryTypeName, u"TITLE"},
        {&SubjectQueryTypeName, &GetSubjectQueryTypeName, u"SUBJECT"},
        {&MediaQueryTypeName, &GetMediaQueryTypeName, u"MEDIA"},
        {&CompilerSourceFolder, &GetCompilerSourceFolder, u"\\quillora\\articles\\BookCompiler"},
        {&CompilerExternalFilesFolder, &GetCompilerExternalFilesFolder,
         u"\\quillora\\articles\\ExternalFiles"},
        {&CompilerToolsFolder, &GetCompilerToolsFolder, u"\\quillora\\articles\\Tools"},
    };
    // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run reports every
    // wrong name. The narrowed expected text labels the failure; rows with equal values, such as
    // the two for "query", print the same label.
    for (const NameCase& c : cases) {
        // The left side is a wstring, so this compares the characters and not the two addresses.
        EXPECT_EQ(*c.m_pConstant, c.m_pValue) << NarrowText(c.m_pValue);
        EXPECT_EQ(c.m_pAccessor(), c.m_pValue) << NarrowText(c.m_pValue);
    }
    // These two names are checked through their accessors only, so they stand outside the table,
    // whose rows each need the address of a constant.
    EXPECT_EQ(GetAdminName(), u"Admin");
    EXPECT_EQ(GetBinderImportsName(), u"BinderImports");
}

// Kinds are compared with each other here, not with a literal: 7 equals 11 and 11 equals 43, so
// all three give one text.
TEST(LibraryNames, KindsThatShareAValueReachItThroughTheirOwnConstants) {
    // The library is constructed but not opened, so GetKindName has to answer without any folder
    // or table being set. Being const, it also requires GetKindName to be a const method.
    const KrdLibrary library;
    // "query" of a template set (7) and of a book (11) and of the binder imports (43).
    EXPECT_EQ(library.GetKindName(7), library.GetKindName(11));
    EXPECT_EQ(library.GetKindName(11), library.GetKindName(43));
    // Different addresses prove two separate objects behind the equal text. Merging them into one
    // constant would pass the value checks above but fail here.
    EXPECT_NE(&QueryTableName, &QueryTypeTableName);
    EXPECT_EQ(library.GetKindName(31), library.GetKindName(54));
    // The same check for the two constants whose value is "Fonts".
    EXPECT_NE(&BookFontsFolderName, &ProgramFontsFolderName);
    EXPECT_EQ(library.GetKindName(41), u"BinderImports");
    // An accessor hands out a copy: changing it leaves the constant alone.
    wstring copy = GetQueryTableName();
    // The local text is now "queryx", while the constant read in the next check must still be
    // "query".
    copy += u"x";
    EXPECT_EQ(QueryTableName, u"query");
}

}  // namespace
