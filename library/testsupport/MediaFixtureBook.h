// MediaFixtureBook: a small book of articles and media for the tests of the media objects,
// laid over the sample library's installed book (0-00-000001-X) with the product's own table
// classes.
//
// The book is installed in compact form: the user's library (location 1) holds the tree, the
// first articles' view data, the update's view data of one article and one media record; the
// distribution disk (location 2, the library's secondary data folder) holds the whole view
// data, both media records and the files that view data names. The disk is a folder of the
// test that a drive letter of the drive map brings in: the fixture maps the letter only while
// it writes, so that a test starts with the disk out, and its host callback (the library's
// message callback) maps it again when a test's script of answers says so.
//
// Tree (id: parent, placement, author; level 1 is the book's title):
//   1 "The Librarian's Handbook"       0, MC,  "Ada Archer"  (also copy date and owner)
//     2 "Cataloguing"                  1, MC
//       5 "Card catalogue picture"     2, AMI, media record 501 (library and disk)
//       6 "Index card"                 2, EMB
//       7 "Catalogue drawer photo"     2, AMI, media record 502 (disk only)
//     3 "Shelving"                     1, ME,  "Ben Binder"
//       8 "Shelf marks"                3, MC
//       9 "Shelf plan"                 3, MB   (a second medium linked to record 5)
//     4 "Lending"                      1, MG
//       10 "Loan slip"                 4, ME
//       11 "Return desk photo"         4, AMI, media record 503 (nowhere)
//       12 "Overdue notice"            4, MG
//       13 "Reading room"              4, AMI  (pictures: view data of the library, files below)
//       14 "Book stamp"                4, AMI
//       15 "Torn picture"              4, AMI
//       16 "Library seal"              4, AMI
//       17 "Reserve stacks"            4, AMI
//       18 "Stray picture"             4, AMI  (names that lead outside the book folder)
//       19 <script>alert(1)</script> & "x"  4, AMI (a title that is no HTML)
// The tree table carries "AUTHOR", "COPYDATE" and "COPYOWNR" besides the product's layout.
//
// View data ("LOCATION": 0 nothing, 1 media record, 2 file of the book folder, 3 text, 4
// elsewhere):
//   library (kind 9, location 1): 1 L3, 2 L2 "cataloguing.htm", 3 L0, 4 L3, 5 L1, 6 L4, 7 L1,
//     13 L2 "reading.jpg" (JPEG 800 x 600), 14 L2 "stamp.jpg" (JPEG 600 x 580) with a second
//     medium L2 "seal.gif", 15 L2 "torn.jpg" (a JPEG whose frame header holds height 0),
//     16 L2 "seal.gif" (GIF), 17 L2 "stacks.jpg" (JPEG 580 x 600, only in the disk's book
//     folder), 18 L2 "..\..\outside.jpg" with a second medium L2 "..\outside.jpg", 19 L2
//     "reading.jpg"
//   update (kind 16, location 1): 1 L3 (its text differs from both copies of the book's)
//   disk (kind 9, location 2): 1 to 7 as in the library with other texts, 8 L2
//     "shelfmarks.htm", 9 L3 with LOCATION2 1 and VIEWDATA2 "5", 10 L4 with LOCATION2 1 and
//     VIEWDATA2 "99" (a record that no table holds), 11 L1, 12 L0
// Media records (kind 12): library 501; disk 501 and 502.
// Briefcase (library kind 18): under its root 1, entries 2 (article 3), 3 (article 8) and 4 (an
// article of book 7, which the library does not hold).
// Swap table (library kind 45, location 1): the installed book on the disk "Quillora Disk".
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "foundation/WideString.h"
#include "foundation/config/ConfigTestSupport.h"
#include "foundation/files/FilesTestSupport.h"
#include "library/KrdBook.h"
#include "library/KrdLibrary.h"
#include "library/testsupport/SampleLibrary.h"
#include "platform/fs/DriveMap.h"

namespace quillora::testing {

// The drive letter and name of the fixture's distribution disk.
inline constexpr char kFixtureDiskDrive = 'Q';
inline constexpr char16_t kFixtureDiskName[] = u"Quillora Disk";
// The book's id in the library and the briefcase entry ids.
inline constexpr std::uint32_t kFixtureBookID = 1;
inline constexpr std::uint32_t kFixtureMissingBookID = 7;

// One article of the tree.
struct MediaFixtureArticle {
    std::uint32_t m_lID = 0;
    std::uint32_t m_lParent = 0;
    std::uint32_t m_lChildNumber = 0;
    std::uint32_t m_lChildren = 0;
    std::uint8_t m_Placement = 0;
    std::uint8_t m_MediaType = 0;
    std::uint8_t m_HtmlLevel = 1;
    std::uint32_t m_lMediaDBID = 0;
    const char16_t* m_pName = u"";
    const char16_t* m_pAuthor = u"";
    const char16_t* m_pCopyDate = u"";
    const char16_t* m_pCopyOwner = u"";
    // The name as lists show it (its display form), when it differs from the name.
    const char16_t* m_pDisplayName = nullptr;
};

// One view-data record.
struct MediaFixtureViewData {
    std::uint32_t m_lID = 0;
    std::uint8_t m_Format = 0;
    std::uint8_t m_Location = 0;
    const char16_t* m_pViewData = u"";
    const char16_t* m_pCaption = u"";
    std::uint8_t m_Format2 = 0;
    std::uint8_t m_Location2 = 0;
    const char16_t* m_pViewData2 = u"";
};

// One media record.
struct MediaFixtureMedia {
    std::uint32_t m_lID = 0;
    std::uint8_t m_Format = 0;
    std::uint8_t m_Location = 0;
    const char16_t* m_pName = u"";
    const char16_t* m_pViewData = u"";
};

// The bytes of a JPEG file that holds only the markers that its size is read from, and of a
// GIF file of that size.
std::string MakeFixtureJpeg(std::uint16_t in_wWidth, std::uint16_t in_wHeight);
std::string MakeFixtureGif(std::uint16_t in_wWidth, std::uint16_t in_wHeight);

// The fixture's content, as written.
const std::vector<MediaFixtureArticle>& MediaFixtureArticles();
const std::vector<MediaFixtureViewData>& MediaFixtureLibraryViewData();
const std::vector<MediaFixtureViewData>& MediaFixtureUpdateViewData();
const std::vector<MediaFixtureViewData>& MediaFixtureDiskViewData();
const std::vector<MediaFixtureMedia>& MediaFixtureLibraryMedia();
const std::vector<MediaFixtureMedia>& MediaFixtureDiskMedia();
// The files that view data of location 2 names: (name, content) in the book folder of the
// library and of the disk.
const std::vector<std::pair<wstring, std::string>>& MediaFixtureLibraryFiles();
const std::vector<std::pair<wstring, std::string>>& MediaFixtureDiskFiles();

// Writes the fixture book into the library's folders: the library must be open on the sample
// library with its secondary data folder on the disk, which must be reachable while this runs.
// False, with the reason in io_Error, when anything cannot be written.
bool WriteMediaFixtureBook(KrdLibrary& io_Library, std::string& io_Error);

// Writes the template set of the fixture book (the templates of its media formats and a set with
// "FlexibleFormats"). Called by WriteMediaFixtureBook inside its step: a failure throws as the
// sample writers do (CheckSample).
void WriteFixtureTemplateSet(KrdLibrary& io_Library);
// The fixture's second template set (beside the book's own "Basic"): one with
// "FlexibleFormats", reached through KrdLibrary::GetTemplatePrefs.
inline constexpr char16_t kFixtureFlexibleSet[] = u"Flexible";

// One call of the library's message callback.
struct DiskRequest {
    wstring m_Text;
    std::int32_t m_lKind = 0;
    std::int32_t m_lValue = 0;
    bool m_bFlag = false;
    void* m_pObject = nullptr;
    // The library's busy mark while the host was asked.
    std::uint8_t m_StateByte = 0;
    bool operator==(const DiskRequest&) const = default;
};

// What the host does with the next request.
enum class DiskAnswer {
    kInsert,         // maps the disk's drive and answers yes
    kRefuse,         // answers no
    kYesWithoutDisk  // answers yes and brings nothing
};

// The sample library with the fixture book, opened as the reader opens it (its books loaded),
// the disk out, and the host callback recording every request.
// The book is built once per process; every case works in a fresh copy of it, always in the same
// folder (m_Root, outside the case's temporary folder), so that it starts from the book as built
// whatever the cases before it changed.
class MediaFixtureBookTest : public ConfigTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs just before the library is opened (the registry and settings are in place).
    virtual void BeforeLibraryOpens() {}

    KrdBook* Book() const { return m_Library.GetBookOfID(kFixtureBookID); }
    std::filesystem::path ProgramFolder() const { return m_Root / "Program"; }
    std::filesystem::path DataFolder() const { return m_Root / "Program" / "Data"; }
    std::filesystem::path DiskFolder() const { return m_Root / "Disk"; }
    std::filesystem::path BookFolder() const { return DataFolder() / "Books" / "0-00-000001-X"; }
    std::filesystem::path DiskBookFolder() const {
        return DiskFolder() / "Data" / "Books" / "0-00-000001-X";
    }

    // The disk in or out of its drive.
    void InsertDisk();
    // Ejecting also makes the book compare itself with its disk again.
    void EjectDisk();
    // Makes the product CD-less (its registry value "cdless") or not.
    void SetCdless(bool in_bCdless);
    // Sets a key of the book's attribute store in the library or on the disk to the value alone
    // (an empty value removes the key).
    void WriteBookAttribute(bool in_bDisk, const wstring& in_Key, const wstring& in_Value);
    // Sets keys of the book's template set (its template table, or with in_bLanguage its
    // language table) to the values alone and loads the set again.
    // An empty value removes the key.
    void WriteTemplateValues(
        bool in_bLanguage,
        const std::vector<std::pair<const char16_t*, const char16_t*>>& in_Values);
    // The next answers of the host, in order; an empty script refuses.
    void Answer(std::initializer_list<DiskAnswer> in_Answers) {
        m_Answers.insert(m_Answers.end(), in_Answers);
    }

    std::filesystem::path m_Root;
    KrdLibrary m_Library;
    std::vector<DiskRequest> m_Requests;
    std::deque<DiskAnswer> m_Answers;

private:
    static std::uint8_t HostCallback(std::int32_t in_lUserData, const wstring& in_Text,
                                     std::int32_t in_lNumber, std::int32_t in_lValue, bool in_bFlag,
                                     void* in_pObject);
    static inline MediaFixtureBookTest* s_pCurrent = nullptr;
};

}  // namespace quillora::testing
