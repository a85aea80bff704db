/*
 * Puts a set of test items into a book's media tree and view data, and can later replace the text
 * of one of them. The shorter overloads of AppendIndexFixtureItems hand on to the longest one,
 * filling in the installed book's folder and the built-in list where the caller gives none. Each
 * item becomes one tree record and one view data record, joined by the same ID. The book's two
 * tables must exist beforehand.
 */
#include "search/IndexFixtureItems.h"

#include <memory>

#include "datamodel/KrdDOType.h"
#include "datamodel/KrdLibraryKind.h"
#include "foundation/KruNormalise.h"
#include "library/KrdLibrary.h"
#include "library/KrdOpenTable.h"
#include "library/testsupport/SampleContent.h"
#include "library/testsupport/SampleLibrary.h"
#include "storage/KrdTable.h"

namespace quillora::testing {

namespace {

// Appending and SetIndexFixtureText both resolve their tables at this location, so a text change
// in the installed book reaches the records appended there.
constexpr std::int32_t kLibraryLocation = KrdPathLocation::kDataOnly;
constexpr std::uint8_t kHtmlFormat = 8;
constexpr std::uint8_t kTextInRecord = 3;

// Columns are ID, MOTYPE, MEDIATYP, name and text: item 27 is stored with MOTYPE 3, MEDIATYP 101
// and the name "Harbour picture". IDs must stay unique, since SetIndexFixtureText finds a record
// by ID alone. Similar rows differ in one respect on purpose to the data: 21 gives two dates, 22
// only the first.
const std::vector<IndexFixtureItem> kItems = {
    {20, 1, 4, u"Keyword article", u"<!keyword=Caf&eacute; society;Rare books><p>Keyword body</p>"},
    {21, 1, 4, u"Dated article", u"<!Publication (date)=07/04/1776|12/31/1799><p>Dated body</p>"},
    {22, 1, 4, u"Open range", u"<!Publication (date)=07/04/1776><p>Open body</p>"},
    {23, 2, 5, u"Ides of March", u"<!Era (date)=-03/15/0044|01/01/2001><p>Era body</p>"},
    {24, 1, 4, u"Embedded stop",
     u"<!Author=Ada><!embedded=yes><!Subject=Hidden><p>Embedded body</p>"},
    {25, 1, 4, u"Markers inside",
     u"<p>Maps</p><!Subject=Maps><p>More</p><!Region=North;South><p>End</p>"},
    {26, 1, 4, u"Comment first", u"<!-- note --><!Subject=Lost><p>Comment body</p>"},
    {27, 3, 101, u"Harbour picture", u"<!Photographer=Lee>Harbour"},
    {28, 1, 9, u"Timeline", u"<!Bad-Name=x><!Subject=Kept><p>Timeline body</p>"},
    {29, 1, 4, u"Unreadable date", u"<!Issue (date)=13/45/2001|01/02/2003><p>Issue body</p>"},
    {30, 4, 101, u"Embedded picture", u"<!Subject=Inside>Inside"},
    {31, 5, 3, u"Second medium", u"Second"},
};

// Gives null and a reason that names the table kind when the table cannot be opened; on success
// io_Error is left as it was.
std::unique_ptr<KrdTable> OpenBookTable(KrdLibrary& io_Library, std::int32_t in_lKind,
                                        std::string& io_Error,
                                        const wstring& in_BookFolder = kInstalledBookIsbn) {
    const wstring path = SampleBookPath(io_Library, in_lKind, in_BookFolder, kLibraryLocation);
    std::unique_ptr<KrdTable> pTable = OpenExistingTable(1, path);
    if (pTable == nullptr) {
        io_Error = "cannot open the fixture's table of kind " + std::to_string(in_lKind);
    }
    return pTable;
}

}  // namespace

const std::vector<IndexFixtureItem>& IndexFixtureItems() {
    return kItems;
}

bool AppendIndexFixtureItems(KrdLibrary& io_Library, std::string& io_Error) {
    return AppendIndexFixtureItems(io_Library, kItems, io_Error);
}

bool AppendIndexFixtureItems(KrdLibrary& io_Library, const std::vector<IndexFixtureItem>& in_Items,
                             std::string& io_Error) {
    return AppendIndexFixtureItems(io_Library, kInstalledBookIsbn, in_Items, io_Error);
}

bool AppendIndexFixtureItems(KrdLibrary& io_Library, const wstring& in_BookFolder,
                             const std::vector<IndexFixtureItem>& in_Items, std::string& io_Error) {
    // The view data is tried only once the tree is open. A failed tree therefore keeps its own
    // message in io_Error, and the single null check below covers both tables.
    std::unique_ptr<KrdTable> pTree =
        OpenBookTable(io_Library, KrdLibraryKind::kMediaTable, io_Error, in_BookFolder);
    std::unique_ptr<KrdTable> pViewData =
        pTree != nullptr
            ? OpenBookTable(io_Library, KrdLibraryKind::kViewdataTable, io_Error, in_BookFolder)
            : nullptr;
    if (pViewData == nullptr) {
        return false;
    }
    // Numbering starts at 4 on each call and follows the order of the list: in the built-in list
    // item 20 gets CHILDNUM 4 and item 31 gets 15.
    std::uint32_t lChild = 4;
    for (const IndexFixtureItem& item : in_Items) {
        KrdTable& tree = *pTree;
        KrdTable& viewData = *pViewData;
        // The chain stops at the first call that does not return 0, so its order matters: a record
        // is started and blanked before its fields are assigned, and Append comes last. The tree
        // record is complete before the view data record begins.
        const bool bDone =
            tree.AppendStart() == 0 && tree.Blank() == 0 &&
            tree.AssignUInt32("ID", item.m_lID) == 0 &&
            tree.AssignString("NAME", item.m_pName) == 0 &&
            tree.AssignString("NAMESORT", MakeCompareKey(item.m_pName)) == 0 &&
            tree.AssignUInt32("PARENTID", 1) == 0 && tree.AssignUInt32("CHILDNUM", lChild++) == 0 &&
            tree.AssignUInt32("NUMCHILD", 0) == 0 &&
            tree.AssignByte("MOTYPE", item.m_Placement) == 0 &&
            tree.AssignByte("MEDIATYP", KrdKindByte::Copied(item.m_MediaType)) == 0 &&
            tree.AssignByte("HTMLLEVEL", 2) == 0 &&
            tree.AssignByte("DOTYPE", StoredDOType(KrdDOType::kQLMedia)) == 0 &&
            tree.AssignString("DUPLICAT", u"0") == 0 && tree.Append() == 0 &&
            viewData.AppendStart() == 0 && viewData.Blank() == 0 &&
            viewData.AssignUInt32("ID", item.m_lID) == 0 &&
            viewData.AssignByte("FORMAT", kHtmlFormat) == 0 &&
            viewData.AssignByte("LOCATION", kTextInRecord) == 0 &&
            viewData.AssignString("VIEWDATA", item.m_pText) == 0 &&
            viewData.AssignString("CAPTION", item.m_pText) == 0 && viewData.Append() == 0;
        // Items appended before the failing one are not taken out again, so a caller should not go
        // on using the tables as if nothing had been added.
        if (!bDone) {
            io_Error = "cannot append the index fixture item " + std::to_string(item.m_lID);
            return false;
        }
    }
    return pTree->Flush() == 0 && pViewData->Flush() == 0;
}

// Seeks the record first, because the assignments apply to the record the seek found. VIEWDATA and
// CAPTION are changed together to keep them equal, as they were when appended. The tree is not
// touched, so the item's name and sort key remain.
bool SetIndexFixtureText(KrdLibrary& io_Library, std::uint32_t in_lID, const wstring& in_Text,
                         std::string& io_Error) {
    std::unique_ptr<KrdTable> pViewData =
        OpenBookTable(io_Library, KrdLibraryKind::kViewdataTable, io_Error);
    if (pViewData == nullptr) {
        return false;
    }
    if (pViewData->SeekUInt32(in_lID, "ID", true) != 0 ||
        pViewData->AssignString("VIEWDATA", in_Text) != 0 ||
        pViewData->AssignString("CAPTION", in_Text) != 0 || pViewData->Flush() != 0) {
        io_Error = "cannot write the text of item " + std::to_string(in_lID);
        return false;
    }
    return true;
}

}  // namespace quillora::testing
