// Test support of the media markup and media pages: the fixture book with the book attributes
// that its templates use, objects of its articles with a page folder of the test, records of
// the book changed for a case, and generated HTML compared with golden files and read by the
// page checker.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/KrdDOID.h"
#include "datamodel/KrdLibraryKind.h"
#include "foundation/KruText.h"
#include "library/KrdBook.h"
#include "library/KrdOpenTable.h"
#include "library/testsupport/MediaFixtureBook.h"
#include "pages/KrdQLMediaDO.h"
#include "platform/fs/DriveMap.h"
#include "storage/KrdTable.h"
#include "testsupport/PageChecker.h"

namespace quillora::testing {

// A title that would run a script if it reached the page as markup.
inline const std::string kHostileTitle = "<script>alert(1)</script> & \"x\"";

class MediaPageTest : public MediaFixtureBookTest {
protected:
    void SetUp() override {
        MediaFixtureBookTest::SetUp();
        // The book's texts that the fixture's templates place around a medium.
        WriteBookAttribute(false, u"Caption Backgrnd", u"\"#FFFFCC\"");
        WriteBookAttribute(false, u"Caption Color", u"\"#000080\"");
        WriteBookAttribute(false, u"Border", u"1");
        WriteBookAttribute(false, u"Cell Spacing", u"2");
        std::filesystem::create_directories(PageFolder());
    }

    std::filesystem::path PageFolder() const { return m_Root / "Pages"; }

    // An article of the fixture book with the test's page folder.
    std::unique_ptr<KrdQLMediaDO> Object(std::uint32_t in_lID) {
        auto pObject = std::make_unique<KrdQLMediaDO>(Book(), KrdLocalMOID(in_lID));
        pObject->GetExporter().SetPageFolder(WinPath(PageFolder()) + u"\\");
        return pObject;
    }

    // Changes fields of an article in the book's tree.
    void SetArticle(std::uint32_t in_lID, const std::optional<wstring>& in_Name,
                    std::optional<std::uint8_t> in_Placement = {},
                    std::optional<KrdMediaType> in_Category = {}) {
        std::unique_ptr<KrdTable> pTree = Book()->OpenTreeTable(1);
        ASSERT_NE(nullptr, pTree);
        ASSERT_EQ(0, pTree->SeekUInt32(in_lID, "ID", true)) << in_lID;
        if (in_Name) {
            ASSERT_EQ(0, pTree->AssignString("NAME", *in_Name));
        }
        if (in_Placement) {
            ASSERT_EQ(0, pTree->AssignByte("MOTYPE", *in_Placement));
        }
        if (in_Category) {
            ASSERT_EQ(0, pTree->AssignByte("MEDIATYP", StoredMediaType(*in_Category)));
        }
        ASSERT_EQ(0, pTree->Flush());
    }

    // The user's copy of an article's view-data record (appended when the copy lacks it): a
    // file of the book folder (location 2) with its format, and a second medium of the book
    // folder when in_Format2 is not 0.
    void WriteViewDataRecord(std::uint32_t in_lID, std::uint8_t in_Format, const wstring& in_File,
                             const wstring& in_Caption, std::uint8_t in_Format2,
                             const wstring& in_File2) {
        wstring path;
        ASSERT_TRUE(Book()->GetKindPath(path, KrdLibraryKind::kViewdataTable, 1, false));
        std::unique_ptr<KrdTable> pTable = OpenExistingTable(1, path);
        ASSERT_NE(nullptr, pTable);
        if (pTable->SeekUInt32(in_lID, "ID", true) != 0) {
            ASSERT_EQ(0, pTable->AppendStart());
            ASSERT_EQ(0, pTable->Blank());
            ASSERT_EQ(0, pTable->AssignUInt32("ID", in_lID));
            ASSERT_EQ(0, pTable->Append());
            ASSERT_EQ(0, pTable->SeekUInt32(in_lID, "ID", true));
        }
        ASSERT_EQ(0, pTable->AssignByte("FORMAT", in_Format));
        ASSERT_EQ(0, pTable->AssignByte("LOCATION", 2));
        ASSERT_EQ(0, pTable->AssignString("VIEWDATA", in_File));
        ASSERT_EQ(0, pTable->AssignString("CAPTION", in_Caption));
        ASSERT_EQ(0, pTable->AssignByte("FORMAT2", in_Format2));
        ASSERT_EQ(0, pTable->AssignByte("LOCATION2", in_Format2 != 0 ? 2 : 0));
        ASSERT_EQ(0, pTable->AssignString("VIEWDATA2", in_File2));
        ASSERT_EQ(0, pTable->Flush());
    }

    // The paragraph byte of an article: bits 0 to 6 the paragraph, bit 7 left alignment.
    void SetParagraph(std::uint32_t in_lID, std::uint8_t in_Paragraph) {
        std::unique_ptr<KrdTable> pTree = Book()->OpenTreeTable(1);
        ASSERT_NE(nullptr, pTree);
        ASSERT_EQ(0, pTree->SeekUInt32(in_lID, "ID", true)) << in_lID;
        ASSERT_EQ(0, pTree->AssignByte("PARAGRPHNO", in_Paragraph));
        ASSERT_EQ(0, pTree->Flush());
    }

    // The generated text with the test's folders written as "{ROOT}", in each form a page
    // may hold them (the Windows path, with forward slashes, with "|" for the drive's colon),
    // and as "{HOST}" where a page names them by their host path ("file://{HOST}/Program").
    std::string Normalised(const wstring& in_Html) const {
        std::string text = NarrowText(in_Html);
        const std::string windows = NarrowText(WinPath(m_Root));
        std::string url = windows;
        for (char& c : url) {
            if (c == '\\') {
                c = '/';
            }
        }
        std::string barUrl = url;
        barUrl[1] = '|';
        for (const std::string& form :
             {windows, url, barUrl, ToLower(windows), ToLower(url), ToLower(barUrl)}) {
            for (std::size_t lAt = text.find(form); lAt != std::string::npos;
                 lAt = text.find(form, lAt)) {
                text.replace(lAt, form.size(), "{ROOT}");
            }
        }
        std::vector<std::pair<std::string, std::string>> hostForms = {
            {"file://" + m_Root.string(), "file://{HOST}"}};
        // Drive C: is a folder of the test's own prefix.
        if (const plat::Result<std::string> driveC = plat::fs::DriveRoot('c')) {
            hostForms.emplace_back("file://" + *driveC, "file://{DRIVE_C}");
        }
        for (const auto& [form, name] : hostForms) {
            for (std::size_t lAt = text.find(form); lAt != std::string::npos;
                 lAt = text.find(form, lAt)) {
                text.replace(lAt, form.size(), name);
            }
        }
        return text;
    }

    // Compares the text (normalised) with the golden file pages/testdata/media/<name>.htm and
    // runs the page checker over it (no script element; the title, when given, visible).
    // QUILLORA_UPDATE_GOLDEN=1 rewrites the golden file.
    void ExpectGolden(const std::string& in_Name, const wstring& in_Html,
                      const std::optional<std::string>& in_Title = {}, bool in_bCheck = true) {
        const std::string text = Normalised(in_Html);
        const std::filesystem::path golden =
            std::filesystem::path(QUILLORA_MEDIA_GOLDEN) / (in_Name + ".htm");
        const char* pUpdate = std::getenv("QUILLORA_UPDATE_GOLDEN");
        if (pUpdate != nullptr && std::string(pUpdate) == "1") {
            std::ofstream(golden, std::ios::binary) << text;
        }
        ASSERT_TRUE(std::filesystem::exists(golden)) << "no golden file " << golden;
        std::ifstream stream(golden, std::ios::binary);
        std::ostringstream expected;
        expected << stream.rdbuf();
        EXPECT_EQ(expected.str(), text) << "golden file " << golden;
        if (in_bCheck) {
            EXPECT_TRUE(PageTextIsWellFormed(TempPath(in_Name + ".htm"), text, in_Title, true));
        }
    }

private:
    static std::string ToLower(std::string in_Text) {
        for (char& c : in_Text) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        return in_Text;
    }
};

}  // namespace quillora::testing
