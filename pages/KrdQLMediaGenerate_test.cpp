// Article page generation over the fixture book: the page as text or as a file and its reuse,
// the full-screen page, the exported text with its span, and the merged children.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "foundation/KruText.h"
#include "pages/KrdMediaFlags.h"
#include "pages/KrdQLMediaDO.h"
#include "pages/MediaPageTestSupport.h"
#include "storage/KrdMediaType.h"

namespace quillora::testing {
namespace {

// Counts regular files at every depth, so a page in a subfolder counts and an empty subfolder does
// not. The folder must exist, since the iterator's constructor throws on a missing one.
std::size_t FileCount(const std::filesystem::path& in_Folder) {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(in_Folder)) {
        count += entry.is_regular_file() ? 1 : 0;
    }
    return count;
}

class GenerateTest : public MediaPageTest {};

TEST_F(GenerateTest, PageAsTextWritesNoFile) {
    std::unique_ptr<KrdQLMediaDO> pObject = Object(2);
    pObject->SetMediaFlags(MediaFlagsDefault | kMediaFlagInlinePage);
    wstring result;
    // Starts as true so that the false checked below can only have been written by GeneratePage.
    bool bDisk = true;
    ASSERT_TRUE(pObject->GeneratePage(WinPath(PageFolder()), result, 0, false, &bDisk));
    EXPECT_FALSE(bDisk);
    EXPECT_TRUE(result.starts_with(u"<HTML><HEAD>")) << NarrowText(result);
    // The tag is cut off after the H, so a heading of whatever level passes.
    EXPECT_NE(wstring::npos, result.find(u"Cataloguing</H")) << NarrowText(result);
    EXPECT_NE(wstring::npos, result.find(u"<!p1><p>Cataloguing, as installed.</p>"))
        << NarrowText(result);
    EXPECT_EQ(0u, FileCount(PageFolder()));
    // The locator keeps its tables open until CloseCachedTables, so a place that is not null would
    // mean that the call returned with a table still open.
    for (std::size_t i = 0; i < KrdQLMediaLocator::kCachedTableCount; ++i) {
        EXPECT_EQ(nullptr, pObject->GetLocator().GetCachedTable(
                               static_cast<KrdQLMediaLocator::CachedTable>(i)));
    }
}

TEST_F(GenerateTest, PageFileIsWrittenThenReused) {
    std::unique_ptr<KrdQLMediaDO> pObject = Object(2);
    pObject->SetMediaFlags(MediaFlagsDefault);
    wstring link;
    ASSERT_TRUE(pObject->GeneratePage(WinPath(PageFolder()), link, 0, false, nullptr));
    // Under 0x4 the link is a file URL of the page written.
    EXPECT_TRUE(link.starts_with(u"file:///")) << NarrowText(link);
    // This has to stop the test on failure: the next statement dereferences an iterator over the
    // folder, which is undefined when the folder is empty.
    ASSERT_EQ(1u, FileCount(PageFolder()));
    const std::filesystem::path written =
        std::filesystem::recursive_directory_iterator(PageFolder())->path();
    const std::string page = ReadFileBytes(written);
    EXPECT_TRUE(page.starts_with("<HTML><HEAD>")) << page;
    EXPECT_NE(std::string::npos, page.find("Cataloguing, as installed.")) << page;
    // Asked again, the page is found and its path given as it is.
    wstring again;
    // A fresh object that gets no flags here, so the page can only be found through the folder and
    // not through state left in pObject.
    ASSERT_TRUE(Object(2)->GeneratePage(WinPath(PageFolder()), again, 0, false, nullptr));
    EXPECT_EQ(WinPath(written), again);
    EXPECT_EQ(1u, FileCount(PageFolder()));
}

TEST_F(GenerateTest, FullScreenPageGetsItsMargins) {
    WriteFileBytes(BookFolder() / "reading.jpg", MakeFixtureJpeg(800, 600));
    std::unique_ptr<KrdQLMediaDO> pObject = Object(13);
    wstring link;
    ASSERT_TRUE(pObject->WriteFullScreenPage(WinPath(PageFolder()) + u"\\", link, false, nullptr));
    // The full-screen state must not outlast the call, or it would still be set for the next page
    // made with this object.
    EXPECT_FALSE(pObject->GetExporter().IsFullScreenPage());
    std::string page;
    // The page is searched for by extension instead of through the link. Without an .htm file the
    // string stays empty and the check below fails.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(PageFolder())) {
        if (entry.path().extension() == ".htm") {
            page = ReadFileBytes(entry.path());
        }
    }
    EXPECT_NE(std::string::npos, page.find("<BODY LEFTMARGIN=0 TOPMARGIN=0")) << page;
}

TEST_F(GenerateTest, ExportedTextRecordsItsSpan) {
    std::unique_ptr<KrdQLMediaDO> pObject = Object(2);
    // Read before anything is stored, as the reference for the last check on article 2.
    const std::uint16_t wNotes = pObject->GetNoteCount();
    pObject->SetMediaFlags(MediaFlagsDefault);
    wstring text;
    // Goes in as the position where the text starts and comes back as the position just behind it:
    // a text of 250 characters would turn 100 into 350.
    int lOffset = 100;
    ASSERT_TRUE(pObject->ExtractArticleText(WinPath(PageFolder()), text, &lOffset));
    // The export flags stay set on the object afterwards, so a caller that goes on using it must
    // set its own flags again.
    EXPECT_EQ(kMediaFlagsArticleExport, pObject->GetMediaFlags());
    EXPECT_NE(wstring::npos, text.find(u"Cataloguing, as installed.")) << NarrowText(text);
    EXPECT_EQ(100 + static_cast<int>(text.size()), lOffset);
    int lStored = -1;
    // Read through a new object, so the span must come from the stored record. The length is the
    // return value and the start goes to the argument.
    EXPECT_EQ(static_cast<int>(text.size()), Object(2)->GetTextSpan(&lStored));
    EXPECT_EQ(100, lStored);

    // A 40-character text at 100 leaves 140 and stores (100, 40); the note count stays.
    lOffset = 100;
    pObject->StoreTextSpan(wstring(40, u'x'), &lOffset);
    EXPECT_EQ(140, lOffset);
    EXPECT_EQ(40, Object(2)->GetTextSpan(&lStored));
    EXPECT_EQ(100, lStored);
    EXPECT_EQ(wNotes, Object(2)->GetNoteCount());

    // Without a record: nothing stored, nothing read.
    lOffset = 100;
    Object(999)->StoreTextSpan(wstring(40, u'x'), &lOffset);
    EXPECT_EQ(100, lOffset);
    lStored = -1;
    // The start is written even when there is no record: it changes from -1 to 0.
    EXPECT_EQ(0, Object(999)->GetTextSpan(&lStored));
    EXPECT_EQ(0, lStored);
}

TEST_F(GenerateTest, TextChildrenAreMergedInChildOrder) {
    // Article 1's children: 2 "Cataloguing" (a text), 3 "Shelving" (placement ME, not a
    // text), 4 "Lending" (made a text here).
    SetArticle(4, {}, {}, KrdMediaType::kText);
    std::unique_ptr<KrdQLMediaDO> pObject = Object(1);
    pObject->SetMediaFlags(MediaFlagsDefault);
    pObject->EnsureTemplatePrefs();
    // Articles 2 and 4 are texts by now and the answer is still false; it becomes true at the end,
    // once article 3 is a text too.
    EXPECT_FALSE(pObject->HasMergeableChild(1));
    wstring text = u"<p>start</p>";
    ASSERT_TRUE(pObject->AppendMergedChildren(1, text));
    EXPECT_EQ(MediaFlagsDefault, pObject->GetMediaFlags());
    const std::size_t cataloguing = text.find(u"Cataloguing, as installed.");
    const std::size_t lending = text.find(u"Lending, as installed.");
    // Both positions must be found before they are compared: npos is the largest value, so a
    // missing "Lending" would pass the order check.
    ASSERT_NE(wstring::npos, cataloguing) << NarrowText(text);
    ASSERT_NE(wstring::npos, lending) << NarrowText(text);
    EXPECT_LT(cataloguing, lending);
    EXPECT_TRUE(text.starts_with(u"<p>start</p>"));
    // Each child has its own heading with its name.
    EXPECT_NE(wstring::npos, text.find(u"Cataloguing</H2>")) << NarrowText(text);
    EXPECT_NE(wstring::npos, text.find(u"Lending</H2>")) << NarrowText(text);
    // Searches the whole text, so neither a heading nor a body of article 3 may have been merged.
    EXPECT_EQ(wstring::npos, text.find(u"Shelving")) << NarrowText(text);

    SetArticle(3, {}, {}, KrdMediaType::kText);
    EXPECT_TRUE(Object(1)->HasMergeableChild(1));
}

}  // namespace
}  // namespace quillora::testing
