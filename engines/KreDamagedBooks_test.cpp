// The reader over a library with a damaged book: the navigator's library fixture (three books,
// the sample's installed book 1 among them) with book 1's tree table cut or emptied.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Navigator/Source/NavigatorLibraryFixture.h"
#include "engines/KrGuiEngine.h"
#include "engines/KreHandlerBase.h"
#include "foundation/KruException.h"
#include "foundation/KruText.h"
#include "library/KrdLibrary.h"

namespace {

class DamagedBookTest : public krn::testing::NavigatorLibraryTest {
protected:
    void TearDown() override {
        DestroyGuiEngine();
        NavigatorLibraryTest::TearDown();
    }
};

TEST_F(DamagedBookTest, ACutTreeTableDoesNotStopTheReader) {
    const std::filesystem::path tree = BookFolder() / "tree.dbf";
    ASSERT_TRUE(std::filesystem::exists(tree));
    for (const std::uintmax_t lSize : {std::filesystem::file_size(tree) / 2, std::uintmax_t{0}}) {
        SCOPED_TRACE(lSize);
        std::filesystem::resize_file(tree, lSize);
        KrGuiEngine* pEngine =
            CreateGuiEngine(quillora::testing::WinPath(m_Root / "Program" / "Engine.dll"));
        ASSERT_NE(nullptr, pEngine);
        pEngine->SetRootFallback(true);
        ASSERT_TRUE(pEngine->OpenLibrary(8));
        try {
            pEngine->CreateEngines(false);
        } catch (const KruException& error) {
            ADD_FAILURE() << "CreateEngines threw " << error.GetCode() << ": "
                          << NarrowText(error.GetMessage());
        }
        // The book is noted once, by its name and the cause, however often it is walked.
        ASSERT_NE(nullptr, pEngine->GetLibrary());
        KreBookHandler* pBooks = pEngine->GetBookHandler();
        ASSERT_NE(nullptr, pBooks);
        const std::vector<wstring>& notes = pEngine->GetLibrary()->GetUnreadableBooks();
        ASSERT_EQ(1u, notes.size());
        EXPECT_NE(wstring::npos, notes[0].find(u"Handbook")) << NarrowText(notes[0]);
        EXPECT_NE(wstring::npos, notes[0].find(u"tree")) << NarrowText(notes[0]);
        DestroyGuiEngine();
    }
}

}  // namespace
