#include "installer/testsupport/SampleBookCompile.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "compiler/KrdBookCompiler.h"
#include "datamodel/KrdLibraryNames.h"
#include "foundation/KruText.h"
#include "preferences/KrdPreferences.h"

namespace {

// The compiler's messages that tell of something not done: an item the full-text handler
// refused (20), a table that was not written whole (30) or not made (31), a missing source
// file (142), a name refused (240), a step whose files could not be written (247).
const std::set<std::int32_t> kFaultMessages = {20,
                                               30,
                                               KrdBookCompiler::kTableNotMadeMessage,
                                               KrdBookCompiler::kFileMissingMessage,
                                               KrdBookCompiler::kRefusedNameMessage,
                                               KrdBookCompiler::kTableStepFailedMessage};

// The markup of a template set's pictures, which a book's pages name their pictures with: a GIF
// or JPEG medium, an object in an article's text (with the link to its own page when it has
// one) and a picture's own page; and the width an object in a text takes (a landscape picture,
// a portrait and a square one).
void WritePictureTemplates(const wstring& in_Set) {
    constexpr char16_t kPicture[] =
        u"<IMG SRC=\"**Kovetz**\" WIDTH=**rochav** HEIGHT=**gova** BORDER=0>";
    const std::pair<const char16_t*, const char16_t*> texts[] = {
        {u"Media HTML #1", kPicture},
        {u"Media HTML #2", kPicture},
        {u"Alignment default", u"RIGHT"},
        {u"Embedded - 1 media",
         u"<TABLE ALIGN=\"**yishur**\" WIDTH=**rochav**><TR><TD>**media**</TD></TR><TR><TD>"
         u"**koteret**</TD></TR></TABLE>"},
        {u"EmbedAMI - 1 media",
         u"<TABLE ALIGN=\"**yishur**\" WIDTH=**rochav**><TR><TD>**media**</TD></TR><TR><TD><A "
         u"HREF=\"ql:**aidee**\">**koteret**</A></TD></TR></TABLE>"},
        {u"AMI html - 1 media",
         u"<TABLE><TR><TD>**media**</TD></TR><TR><TD><H2>**ShemHaSeret**</H2>**koteret**</TD>"
         u"</TR></TABLE>"},
    };
    const std::pair<const char16_t*, std::int32_t> widths[] = {
        {u"Ldscpe Def Wid Emb", 320}, {u"Prtrt  Def Wid Emb", 200}, {u"Square Def Wid Emb", 240}};
    KrdPreferences set;
    bool bDone = set.Open(JoinSamplePath(in_Set, PreferencesTableName));
    for (const auto& [pKey, pText] : texts) {
        bDone = bDone && set.SetString(pKey, pText);
    }
    for (const auto& [pKey, lWidth] : widths) {
        bDone = bDone && set.SetLong(pKey, lWidth);
    }
    CheckSample(bDone, "the picture templates of a template set");
}

class SampleCompile {
public:
    SampleCompile(const SampleBookSource& in_Book, const wstring& in_BookFolder)
        : m_Book(in_Book), m_BookFolder(in_BookFolder) {}

    void Run(const wstring& in_Program, const wstring& in_SourceFolder) {
        MakeSampleFolder(m_BookFolder);

        KrdBookCompiler compiler(m_Book.m_bOpenEBook ? KrdBookCompiler::kOebSource
                                                     : KrdBookCompiler::kNativeSource);
        compiler.SetMessageCallback([this](std::uint32_t, std::int32_t in_lNumber,
                                           const wstring* in_pText1, const wstring* in_pText2,
                                           const wstring*, KrdMessageKind) {
            if (kFaultMessages.count(in_lNumber) != 0) {
                // The texts: the file, and the cause when the message carries one.
                m_Faults += " (message " + std::to_string(in_lNumber) +
                            (in_pText1 != nullptr ? ": " + NarrowText(*in_pText1) : "") +
                            (in_pText2 != nullptr ? ": " + NarrowText(*in_pText2) : "") + ")";
            }
            return 0;
        });
        compiler.SetFolders(in_SourceFolder, m_BookFolder, m_BookFolder, 0);
        Check(compiler.CreateBook(in_Program, nullptr, -1, false, false), "the book object");
        Check(compiler.ImportBookSource(in_SourceFolder, false), "the import");
        if (!m_Book.m_bOpenEBook) {
            Check(compiler.UpdateTreeFromSource(), "the tree file");
        }
        Check(compiler.BuildLibraryEntry(), "the library entry");
        Check(compiler.BuildAttributesTable(), "the attributes");
        Check(compiler.ApplyAttributeFile(JoinSamplePath(in_SourceFolder, kSampleSetAttributesFile),
                                          JoinSamplePath(m_BookFolder, AttributesTableName)),
              "the set's attributes");
        // The template set the library entry names, with the query types a search offers.
        const wstring set = JoinSamplePath(m_BookFolder, compiler.GetTemplateName());
        WriteSampleTemplateSet(set, VersionOf(m_Book));
        WritePictureTemplates(set);
        Check(compiler.BuildTreeTable(), "the sorted tree");
        Check(compiler.BuildFullTextIndex(), "the full-text collection");
        Check(compiler.BuildQueryTables(), "the query tables");
        Check(compiler.BuildMediaQueryTable(), "the media query table");
        Check(compiler.UpdateLists(true, true, true, true, true, true, true), "the lists");
    }

private:
    // The template set's version: the book's "Update Version #".
    static wstring VersionOf(const SampleBookSource& in_Book) {
        for (const auto& [name, value] : in_Book.m_Attributes) {
            if (name == u"Update Version #") {
                return value;
            }
        }
        return u"1";
    }

    void Check(bool in_bDone, const char* in_pStep) {
        if (!in_bDone || !m_Faults.empty()) {
            throw SampleFailure("the compile of " + NarrowText(m_Book.m_Isbn) + " failed at " +
                                in_pStep + m_Faults);
        }
    }

    const SampleBookSource& m_Book;
    wstring m_BookFolder;
    std::string m_Faults;
};

}  // namespace

void CompileSampleBook(const wstring& in_Program, const wstring& in_SourceFolder,
                       const wstring& in_BookFolder, const SampleBookSource& in_Book) {
    SampleCompile(in_Book, in_BookFolder).Run(in_Program, in_SourceFolder);
    // The compiler's library goes with the compiler; its folder stays behind it.
    RemoveSampleFolder(JoinSamplePath(in_BookFolder, u"Temp"));
}
