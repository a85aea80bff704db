/*
 * Gives media objects their shared behaviour, with many slots answering empty, null or false until
 * a derived class overrides them. The owner leads to the book and from there to the library, whose
 * preferences, folders and templates decide on printing, the navigation bar and the body tag;
 * callers cope with a missing owner. Titles and texts start from the plain or numbered form and
 * pass through DecorateText. The media flags steer printability, file references and the page
 * frame, and copies take them along. Ordering tries type rank, score or media type, as the sort
 * modes ask, before the general comparison.
 */
#include "pages/KrdMediaDO.h"

#include <array>

#include "attributes/KrdTemplatePrefs.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdHierarchicalListDS.h"
#include "datamodel/KrdLibraryKind.h"
#include "datamodel/KrdMediaTypeSortKey.h"
#include "foundation/KruRCString.h"
#include "foundation/KruText.h"
#include "foundation/files/KruWholeFile.h"
#include "html/KruHTMLUtils.h"
#include "library/KrdBook.h"
#include "library/KrdLibrary.h"
#include "pages/KrdMediaFlags.h"
#include "preferences/KrdUserPreferences.h"
#include "storage/KrdMediaCodes.h"
#include "storage/KrdMediaType.h"
#include "storage/KrdTable.h"

namespace {

// The printing programs of the user preference "PrintingApp".
constexpr std::int16_t kPrintThroughWordProcessor = 0;
// IsPrintable accepts these two programs and refuses any other stored value.
constexpr std::int16_t kPrintThroughBrowser = 1;

// The resource texts of the navigation images.
constexpr int kPreviousPageText = 235;
// Both numbers are looked up when the bar is built and give the alternative texts of its images.
constexpr int kNextPageText = 236;

// The formats that print through the browser (and under the fixed table): GIF, JPG, HTML,
// FLASH, FLASF and FLAHL; through the word processor: GIF, JPG and HTML.
constexpr std::array<std::uint16_t, 6> kBrowserPrintable = {1, 2, 8, 10, 16, 18};
// Formats 10, 16 and 18 are thus printable through the browser alone. Format 0 is in neither
// table, as FixedPrintable settles it first.
constexpr std::array<std::uint16_t, 3> kWordPrintable = {1, 2, 8};

// The link constructor strips this prefix, while NavigationLink spells the same one out in its
// text, so a change has to be made in both places.
const wstring kLinkPrefix = u"ql:";
// The search for these marks is exact: a lower-case tag or one with attributes is not found.
const wstring kStyleOpen = u"<STYLE>";
const wstring kStyleClose = u"</STYLE>";

// The size is a template parameter so that the table of six and the table of three share one
// search.
template <std::size_t N>
bool Contains(const std::array<std::uint16_t, N>& in_Formats, std::uint16_t in_wFormat) {
    for (std::uint16_t wFormat : in_Formats) {
        if (wFormat == in_wFormat) {
            return true;
        }
    }
    return false;
}

// A fixed table of printable formats: format 0 (the object's page) prints for a text and
// gives in_lNoFormat otherwise.
template <std::size_t N>
int FixedPrintable(const std::array<std::uint16_t, N>& in_Formats, std::uint16_t in_wFormat,
                   bool in_bText, int in_lNoFormat) {
    // For a photo with format 0 the caller's answer counts: kNotPrintable for a bare page,
    // kPrintableAsPage under the fixed tables of a book. A text gives kPrintable in both cases.
    if (in_wFormat == 0) {
        return in_bText ? kPrintable : in_lNoFormat;
    }
    return Contains(in_Formats, in_wFormat) ? kPrintable : kNotPrintable;
}

// A null id stays null, so a copy can be told from one that was given an id.
std::unique_ptr<KrdDOID> CloneID(const std::unique_ptr<KrdDOID>& in_pID) {
    return in_pID ? in_pID->Clone() : nullptr;
}

// The narrow resource text, widened.
wstring ResourceText(int in_lNumber) {
    return WidenText(std::string_view(KruRCString::Get(in_lNumber)));
}

// The link of a navigation cell: "<a href=\"ql:<target>\"><img src=\"..\" alt=\"..\"
// border=0></a>".
wstring NavigationLink(const wstring& in_Target, const wstring& in_Image, const wstring& in_Alt) {
    return u"<a href=\"ql:" + in_Target + u"\"><img src=\"" + in_Image + u"\" alt=\"" + in_Alt +
           u"\" border=0></a>";
}

}  // namespace

KrdMediaDO::KrdMediaDO() = default;

// The two ids are cloned, so each copy owns its own, while library, owner, associated object and
// query handler are copied as they stand. The generating mark starts false, since the copy is not
// in the middle of a page. A new member has to be added to this list by hand, or copies lose its
// value.
KrdMediaDO::KrdMediaDO(const KrdMediaDO& in_Other)
    : KrdHierarchicalDO(in_Other),
      m_pLibrary(in_Other.m_pLibrary),
      m_pOwner(in_Other.m_pOwner),
      m_pLocalID(CloneID(in_Other.m_pLocalID)),
      m_pBinderID(CloneID(in_Other.m_pBinderID)),
      m_pAssociatedObject(in_Other.m_pAssociatedObject),
      m_Score(in_Other.m_Score),
      m_bNumberedTitles(in_Other.m_bNumberedTitles),
      m_lMediaSortMode(in_Other.m_lMediaSortMode),
      m_lMediaFlags(in_Other.m_lMediaFlags),
      m_ExtraText(in_Other.m_ExtraText),
      m_lNavigationMode(in_Other.m_lNavigationMode),
      m_bGenerating(false),
      m_bShowCopyright(in_Other.m_bShowCopyright),
      m_bAlternatePage(in_Other.m_bAlternatePage),
      m_Placement(in_Other.m_Placement),
      m_lMediaType(in_Other.m_lMediaType),
      m_wNoteCount(in_Other.m_wNoteCount),
      m_pQueryHandler(in_Other.m_pQueryHandler) {}

// A link "ql:25" gives local id 25. The prefix is cut out where it is first found, and a text
// without it is parsed as it stands, so a plain "25" gives the same id.
KrdMediaDO::KrdMediaDO(const wstring& in_Link) {
    wstring rest = in_Link;
    const std::size_t lPrefix = rest.find(kLinkPrefix);
    if (lPrefix != wstring::npos) {
        rest.erase(lPrefix, kLinkPrefix.size());
    }
    m_pLocalID = std::make_unique<KrdLocalMOID>(static_cast<std::uint32_t>(ParseDecimal(rest)));
}

// SetOwner does nothing in this class, so an owner given here stays unless a derived class
// replaces it.
KrdMediaDO::KrdMediaDO(KrdDSFactory* in_pOwner) : m_pOwner(in_pOwner) {}

KrdMediaDO::~KrdMediaDO() = default;

// ---- the slots of KrdDO and KrdHierarchicalDO

KrdDOCompareResult KrdMediaDO::Compare(const KrdDO& in_Other, bool in_bDeep) const {
    // Each key decides only when it differs; otherwise the next one is tried. The type rank
    // depends on the general sort mode and the two keys after it on the media sort mode, so rank
    // and score can both apply to one pair.
    const auto* pOther = dynamic_cast<const KrdMediaDO*>(&in_Other);
    if (pOther == nullptr) {
        return kDONotComparable;
    }
    if (GetSortMode() == kDOSortByTypeRank) {
        const int lRank = CompareTypeRank(*pOther);
        if (lRank != kDOEqual) {
            return static_cast<KrdDOCompareResult>(lRank);
        }
    }
    // The higher score comes first: 90 stands before 40. A score of 0 means none, so 90 against 0
    // is left to the general comparison.
    if (m_lMediaSortMode == kMediaSortByScore) {
        const std::uint8_t mine = GetScore();
        const std::uint8_t theirs = pOther->GetScore();
        if (mine != 0 && theirs != 0 && mine != theirs) {
            return mine > theirs ? kDOBefore : kDOAfter;
        }
    }
    // The lower key comes first, and a key of 0 on either side leaves the decision to the general
    // comparison. Just the low byte of the key counts.
    if (m_lMediaSortMode == kMediaSortByType) {
        const int lMine = MediaTypeSortKey(GetMediaType()) & 0xFF;
        const int lTheirs = MediaTypeSortKey(pOther->GetMediaType()) & 0xFF;
        if (lMine != 0 && lTheirs != 0 && lMine != lTheirs) {
            return lMine < lTheirs ? kDOBefore : kDOAfter;
        }
    }
    return KrdDO::Compare(in_Other, in_bDeep);
}

int KrdMediaDO::GetReserved() const {
    return 0;
}

// A derived class has to override this to be copied; CloneObject rests on it and gives null as
// well until then.
std::unique_ptr<KrdDO> KrdMediaDO::Clone() const {
    return nullptr;
}

wstring& KrdMediaDO::GetDisplayName(wstring& io_Out, int in_lFlags) const {
    return KrdHierarchicalDO::GetDisplayName(io_Out, in_lFlags);
}

void KrdMediaDO::SetName(const wstring& in_Name) {
    KrdHierarchicalDO::SetName(in_Name);
}

bool KrdMediaDO::IsSame(const KrdDO& in_Other) const {
    // GetID is not const because it can create an id. The cast is harmless here, as both calls
    // below pass false and so ask for no creation.
    auto* pOther = const_cast<KrdMediaDO*>(dynamic_cast<const KrdMediaDO*>(&in_Other));
    if (pOther == nullptr) {
        return false;
    }
    // Each class keeps its identifier where it likes (an annotation its own): ask GetID.
    const KrdDOID* pMine = const_cast<KrdMediaDO*>(this)->GetID(nullptr, false);
    const KrdDOID* pTheirs = pOther->GetID(nullptr, false);
    if (pMine == nullptr && pTheirs == nullptr) {
        // Record buffers that name no record yet: the same by type and name.
        return KrdHierarchicalDO::IsSame(in_Other);
    }
    // An object with an id and one without are different. Two ids are compared by value alone;
    // neither type nor book takes part.
    return pMine != nullptr && pTheirs != nullptr && pMine->GetValue() == pTheirs->GetValue();
}

void KrdMediaDO::SetOwner(KrdDSFactory*) {}

bool KrdMediaDO::ReadRecord(KrdTable& io_Table) {
    if (!KrdHierarchicalDO::ReadRecord(io_Table)) {
        return false;
    }
    // The count is cleared first so that an object reused for another row does not keep the old
    // one. A table without the field, or a failed read, therefore leaves 0.
    m_wNoteCount = 0;
    std::int16_t sCount = 0;
    if (io_Table.HasField("USERNOTE") && io_Table.GetInt16("USERNOTE", sCount) == 0) {
        // The field is signed and the member is not, so a stored -1 would become 65535.
        m_wNoteCount = static_cast<std::uint16_t>(sCount);
    }
    return true;
}

bool KrdMediaDO::Verify(const KrdDO* in_pOther, int* io_pError) const {
    return KrdHierarchicalDO::Verify(in_pOther, io_pError);
}

bool KrdMediaDO::WriteRecord(KrdTable& io_Table) {
    return KrdHierarchicalDO::WriteRecord(io_Table);
}

KrdDOID* KrdMediaDO::GetID(const wstring*, bool in_bCreate) {
    // Without in_bCreate a missing id is reported as null. With it, an id of value kNoDOID is made
    // and kept, so later calls find it too. The object owns what it returns.
    if (!m_pLocalID && in_bCreate) {
        m_pLocalID = std::make_unique<KrdLocalMOID>(kNoDOID);
    }
    return m_pLocalID.get();
}

bool KrdMediaDO::SetID(const KrdDOID&) {
    return false;
}

KrdDOID* KrdMediaDO::GetBookID() {
    return nullptr;
}

KrdDOType KrdMediaDO::GetDOType() const {
    return KrdHierarchicalDO::GetDOType();
}

wstring& KrdMediaDO::GetQueryValue(wstring& io_Out) const {
    io_Out.clear();
    return io_Out;
}

wstring& KrdMediaDO::GetText(wstring& io_Out, int in_lFlags) const {
    // Flag 0 goes straight to the plain text. GetNumberedText calls back with 0, so this branch is
    // what ends the round trip between the two methods.
    if (in_lFlags == 0) {
        return KrdHierarchicalDO::GetText(io_Out, 0);
    }
    if (m_bNumberedTitles && (in_lFlags & kMediaTextNumbered) != 0) {
        GetNumberedText(io_Out, false);
    } else {
        KrdHierarchicalDO::GetText(io_Out, 0);
    }
    return DecorateText(io_Out, in_lFlags);
}

bool KrdMediaDO::PrepareRemoval() {
    return true;
}

const wstring* KrdMediaDO::GetSecondaryText() const {
    return nullptr;
}

std::uint32_t KrdMediaDO::GetNumChildren() const {
    return KrdHierarchicalDO::GetNumChildren();
}

// ---- the media slots

bool KrdMediaDO::GeneratePage(const wstring&, wstring&, int, bool, bool*) {
    return false;
}

void KrdMediaDO::AppendPageFooter(wstring&, bool) {}

bool KrdMediaDO::WriteFullScreenPage(const wstring&, wstring&, bool, bool*) {
    return false;
}

// Only the text is cleared; the file name and the up-to-date mark keep the caller's values.
wstring& KrdMediaDO::GetPageText(wstring& io_Text, const wstring&, wstring&, int, bool&, int) {
    io_Text.clear();
    return io_Text;
}

bool KrdMediaDO::ExtractArticleText(const wstring&, wstring&, int*) {
    return false;
}

int KrdMediaDO::GetTextSpan(int*) {
    return 0;
}

bool KrdMediaDO::GetMediaFilePath(const wstring&, wstring&, std::int16_t*) {
    return false;
}

bool KrdMediaDO::ReservedCheck(const KrdDO*, int) {
    return false;
}

bool KrdMediaDO::CanShowFullScreen() {
    return false;
}

std::uint16_t KrdMediaDO::GetIndexFieldText(const wstring&, std::vector<wstring>&) {
    return 0;
}

KrdMediaType KrdMediaDO::GetMediaType() const {
    return m_lMediaType;
}

std::uint16_t KrdMediaDO::GetMediaFormat() const {
    return 0;
}

bool KrdMediaDO::IsMergedIntoParent() const {
    return false;
}

bool KrdMediaDO::IsArticleType() const {
    return false;
}

void KrdMediaDO::SetMediaType(KrdMediaType in_lMediaType) {
    m_lMediaType = in_lMediaType;
}

// The format is dropped, so GetMediaFormat here goes on giving 0 after the call.
void KrdMediaDO::SetMediaFormat(std::uint16_t) {}

std::uint8_t KrdMediaDO::GetPlacement() const {
    return m_Placement;
}

bool KrdMediaDO::IsEmbeddedMedium() const {
    return GetPlacement() == kMediaPlacementEmbedded;
}

wstring& KrdMediaDO::GetAuthor(wstring& io_Out) const {
    io_Out.clear();
    return io_Out;
}

wstring& KrdMediaDO::GetCopyDate(wstring& io_Out) const {
    io_Out.clear();
    return io_Out;
}

wstring& KrdMediaDO::GetCopyOwner(wstring& io_Out) const {
    io_Out.clear();
    return io_Out;
}

KrdBookDO* KrdMediaDO::GetBookDO() {
    return nullptr;
}

std::unique_ptr<KrdDOPath> KrdMediaDO::GetAncestors() {
    if (m_pOwner == nullptr) {
        return nullptr;
    }
    // The source belongs to the owner and has to go back through ReleaseDS, even when it turns out
    // not to be a hierarchical list.
    KrdDS* pSource = m_pOwner->CreateDS(KrdDSType::kAnnotatedTree, nullptr);
    std::unique_ptr<KrdDOPath> pAncestors;
    if (auto* pTree = dynamic_cast<KrdHierarchicalListDS*>(pSource)) {
        // The path is fetched before the source is released and belongs to the caller. It stays
        // null when the source is missing or of another kind.
        pAncestors = pTree->GetPath(*this);
    }
    if (pSource != nullptr) {
        m_pOwner->ReleaseDS(pSource);
    }
    return pAncestors;
}

std::unique_ptr<KrdDO> KrdMediaDO::GetParent() const {
    return nullptr;
}

wstring& KrdMediaDO::GetTitle(wstring& io_Out, int in_lFlags, int) const {
    // As in GetText, flag 0 ends the round trip with GetNumberedTitle, and no score or capitals
    // are added.
    if (in_lFlags == 0) {
        return GetDisplayName(io_Out, 0);
    }
    if (m_bNumberedTitles && (in_lFlags & kMediaTextNumbered) != 0) {
        GetNumberedTitle(io_Out, false);
    } else {
        GetDisplayName(io_Out, 0);
    }
    return DecorateText(io_Out, in_lFlags);
}

void KrdMediaDO::SetNumberedTitles(bool in_bNumbered) {
    m_bNumberedTitles = in_bNumbered;
}

bool KrdMediaDO::IsSameInBook(const KrdDO&) const {
    return false;
}

bool KrdMediaDO::IsMediaTableRecord() const {
    return false;
}

void KrdMediaDO::SetShowCopyright(bool in_bShow) {
    m_bShowCopyright = in_bShow;
}

bool KrdMediaDO::SetSecondaryText(const wstring&) {
    return false;
}

int KrdMediaDO::CheckDiskNeeded() {
    return 0;
}

bool KrdMediaDO::GenerateFullScreenPage(const wstring&, wstring&, const wstring*) {
    return false;
}

int KrdMediaDO::IsPrintable(std::uint16_t in_wFormat, bool in_bAskObject) {
    // The checks run from the cheapest to the book's own table, and the first that applies
    // decides. An object without an owner is refused at once, whatever its format.
    if (m_pOwner == nullptr) {
        return kNotPrintable;
    }
    const bool bText = GetMediaType() == KrdMediaType::kText;
    std::uint16_t wFormat = in_wFormat;
    // When the object is asked, its own format replaces the argument and may be 0, which the fixed
    // tables handle. A 0 passed by the caller is refused for anything but a text.
    if (in_bAskObject) {
        wFormat = GetMediaFormat();
    } else if (wFormat == 0 && !bText) {
        return kNotPrintable;
    }
    // A bare page is judged by the browser table before library, preference and templates are
    // consulted.
    if ((m_lMediaFlags & kMediaFlagBarePage) != 0) {
        return FixedPrintable(kBrowserPrintable, wFormat, bText, kNotPrintable);
    }
    KrdLibrary* pLibrary = GetLibrary();
    if (pLibrary == nullptr) {
        return kNotPrintable;
    }
    const std::int16_t sProgram = pLibrary->GetUserPreferences().GetPrintingApp();
    if (sProgram != kPrintThroughBrowser && sProgram != kPrintThroughWordProcessor) {
        return kNotPrintable;
    }
    const bool bBrowser = sProgram == kPrintThroughBrowser;
    KrdBook* pBook = GetOwnerBook();
    const KrdTemplatePrefs* pTemplates = pBook != nullptr ? pBook->GetTemplatePrefs() : nullptr;
    // Flexible templates replace the fixed tables altogether and know just yes or no, so
    // kPrintableAsPage cannot come from here.
    if (pTemplates != nullptr && pTemplates->IsFlexibleFormats()) {
        const bool bPrintable = bBrowser ? pTemplates->GetFmtIePrintable(wFormat)
                                         : pTemplates->GetFmtWordPrintable(wFormat);
        return bPrintable ? kPrintable : kNotPrintable;
    }
    // Format 10 shows the difference between the programs: kPrintable through the browser,
    // kNotPrintable through the word processor.
    return bBrowser ? FixedPrintable(kBrowserPrintable, wFormat, bText, kPrintableAsPage)
                    : FixedPrintable(kWordPrintable, wFormat, bText, kPrintableAsPage);
}

bool KrdMediaDO::SetOverridePlayable(std::uint16_t, bool) {
    return false;
}

wstring& KrdMediaDO::GetInsertDiskText(wstring& io_Out) {
    io_Out.clear();
    return io_Out;
}

// 0 stands for no score: such an object shows no percentage and is not ordered by score.
void KrdMediaDO::SetScore(std::uint8_t in_Score) {
    m_Score = in_Score;
}

std::uint8_t KrdMediaDO::GetScore() const {
    return m_Score;
}

void KrdMediaDO::SetMediaSortMode(int in_lMode) {
    m_lMediaSortMode = in_lMode;
}

void KrdMediaDO::SetAssociatedObject(void* in_pObject) {
    m_pAssociatedObject = in_pObject;
}

void* KrdMediaDO::GetAssociatedObject() const {
    return m_pAssociatedObject;
}

// In this class the numbered title equals the plain one; a derived class that has numbers
// overrides it. The 0 keeps GetTitle from calling back here.
wstring& KrdMediaDO::GetNumberedTitle(wstring& io_Out, bool) const {
    return GetTitle(io_Out, 0, 0);
}

wstring& KrdMediaDO::GetNumberedText(wstring& io_Out, bool) const {
    return GetText(io_Out, 0);
}

std::uint32_t KrdMediaDO::GetMediaDBID() const {
    return 0;
}

bool KrdMediaDO::CheckViewDataLocations() {
    return false;
}

std::unique_ptr<KrdDO> KrdMediaDO::CloneObject() const {
    return Clone();
}

std::uint16_t KrdMediaDO::GetNoteCount() const {
    return m_wNoteCount;
}

wstring& KrdMediaDO::GetPageFileName(wstring& io_Out) const {
    io_Out.clear();
    return io_Out;
}

std::unique_ptr<KrdMediaDO> KrdMediaDO::GetContainingPage(bool, bool) {
    return nullptr;
}

// ---- members

KrdBook* KrdMediaDO::GetOwnerBook() const {
    // The result can be null, and the methods here that use it check for that.
    return KrdBook::FromFactory(m_pOwner);
}

KrdLibrary* KrdMediaDO::GetLibrary() {
    // The library is looked up once and then kept, and copies inherit it. A failed lookup is not
    // remembered, so a later call tries again.
    if (m_pLibrary == nullptr) {
        if (KrdBook* pBook = GetOwnerBook()) {
            m_pLibrary = pBook->GetLibrary();
        }
    }
    return m_pLibrary;
}

void KrdMediaDO::SetBinderID(const KrdDOID* in_pID) {
    // The id is copied into one of the object's own, so the caller keeps its argument. Null
    // removes the present one.
    m_pBinderID = in_pID != nullptr ? std::make_unique<KrdBinderID>(*in_pID) : nullptr;
}

std::uint32_t KrdMediaDO::GetLocalIDValue() const {
    // A missing id gives 0 here, while one created by GetID holds kNoDOID, so the two states can
    // be told apart.
    return m_pLocalID ? m_pLocalID->GetValue() : 0;
}

std::unique_ptr<KrdMediaDO> KrdMediaDO::GetParentMediaDO() const {
    std::unique_ptr<KrdDO> pParent = GetParent();
    // The type is checked while the pointer still owns the parent, so a parent of another kind is
    // destroyed on return. Ownership is released only after the check has passed.
    if (dynamic_cast<KrdMediaDO*>(pParent.get()) == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<KrdMediaDO>(static_cast<KrdMediaDO*>(pParent.release()));
}

wstring& KrdMediaDO::DecorateText(wstring& io_Text, int in_lFlags) const {
    // With score 40 the title "Sea" becomes "Sea (40%)". The score goes on first, so capitalising
    // works on the complete text.
    const std::uint8_t score = GetScore();
    if (score != 0 && (in_lFlags & kMediaTextWithScore) != 0) {
        io_Text += u" (" + WidenText(std::to_string(score)) + u"%)";
    }
    if ((in_lFlags & kMediaTextCapitalised) != 0) {
        CapitaliseWords(io_Text);
    }
    return io_Text;
}

// ---- ordering by type

int KrdMediaDO::GetTypeRank(KrdMediaType in_lMediaType) {
    switch (in_lMediaType) {
        case KrdMediaType::kText:
            return 0;
        case KrdMediaType::kAnnotation:
            return 1;
        case KrdMediaType::kFrozenPage:
            return 2;
        case KrdMediaType::kUrl:
            return 3;
        default:
            // Adding 4 moves the remaining types behind the four listed above, whose ranks are 0
            // to 3: kind number 0 gives rank 4.
            return static_cast<int>(KindNumber(in_lMediaType)) + 4;
    }
}

int KrdMediaDO::CompareTypeRank(const KrdMediaDO& in_Other) const {
    const int lMine = GetTypeRank(GetMediaType());
    const int lTheirs = GetTypeRank(in_Other.GetMediaType());
    if (lMine == lTheirs) {
        return kDOEqual;
    }
    return lMine < lTheirs ? kDOBefore : kDOAfter;
}

// ---- page pieces

wstring& KrdMediaDO::MakeFileReference(wstring& io_Out, const wstring& in_Path,
                                       bool in_bBarForColon) const {
    // With neither flag set the path stays a plain path. Export implies a URL as well, and the
    // finished URL is then put in lower case.
    if ((m_lMediaFlags & (kMediaFlagFileUrls | kMediaFlagExport)) == 0) {
        io_Out = in_Path;
        return io_Out;
    }
    KruHTMLUtils::MakeURL(io_Out, in_Path, in_bBarForColon);
    if ((m_lMediaFlags & kMediaFlagExport) != 0) {
        io_Out = ToLowerText(io_Out);
    }
    return io_Out;
}

wstring& KrdMediaDO::MakePageFileReference(wstring& io_Out, const wstring& in_Path) const {
    // Unlike MakeFileReference, this makes a URL whatever the flags say. For export the path is
    // put in lower case before the conversion, not after it.
    if ((m_lMediaFlags & kMediaFlagExport) != 0) {
        KruHTMLUtils::MakeHostURL(io_Out, ToLowerText(in_Path));
    } else {
        KruHTMLUtils::MakeHostURL(io_Out, in_Path);
    }
    return io_Out;
}

wstring& KrdMediaDO::GetNavigationBar(wstring& io_Out) {
    io_Out.clear();
    if (m_lNavigationMode == kNoNavigationBar) {
        return io_Out;
    }
    wstring icons;
    // Without a library the folder stays empty, and the image names are then built from the file
    // part alone.
    if (KrdLibrary* pLibrary = GetLibrary()) {
        pLibrary->GetKindPath(icons, KrdLibraryKind::kIconsFolder,
                              KrdPathLocation::kDataOrSecondary, true);
    }
    wstring previous;
    wstring next;
    MakePageFileReference(previous, icons + u"\\prevpage");
    MakePageFileReference(next, icons + u"\\nextpage");
    const wstring previousText = ResourceText(kPreviousPageText);
    const wstring nextText = ResourceText(kNextPageText);
    // The outer cells take 33% each and the empty middle one 34%, which keeps the two links apart.
    // The targets are the words prevpage and nextpage, not ids as in other links.
    io_Out =
        u"<BR><table width=100% cellspacing='2' cellpadding='2' border='0'><tr>"
        u"<td width='33%' align='right'>" +
        NavigationLink(u"prevpage", previous, previousText) +
        u"</td><td width='34%' align='center'></td><td width='33%'>" +
        NavigationLink(u"nextpage", next, nextText) + u"</td></tr></table>";
    return io_Out;
}

void KrdMediaDO::AddPageFrame(wstring& io_Page, const wstring* in_pBackground) {
    wstring body;
    GetBodyTag(body, in_pBackground);
    // The frame goes in front of text already present, so the page body must be there first;
    // AppendPageEnd supplies the matching end. Without an owner book the body tag is empty and the
    // rest is still inserted.
    io_Page.insert(0, u"<HTML><HEAD>" + wstring(KruHTMLUtils::kCodePageDeclaration) +
                          u"\r\n<!**tasrit**></HEAD>\r\n" + body +
                          u"\r\n<!**AchreiGuf**>\r\n<!**HosafaElyona**>");
}

wstring& KrdMediaDO::GetBodyTag(wstring& io_Out, const wstring* in_pBackground) {
    io_Out.clear();
    KrdBook* pBook = GetOwnerBook();
    if (pBook == nullptr) {
        return io_Out;
    }
    io_Out = u"<BODY";
    // Either flag drops the background image. Printing also asks for white, while leaving out
    // images alone sets no colour.
    if ((m_lMediaFlags & (kMediaFlagNoImages | kMediaFlagPrinting)) != 0) {
        if ((m_lMediaFlags & kMediaFlagPrinting) != 0) {
            io_Out += u" BGCOLOR = \"white\" ";
        }
    } else {
        wstring background;
        // A background from the caller is used exactly as given, so it has to be a finished
        // reference; the book's own file is turned into one first.
        if (in_pBackground != nullptr) {
            background = *in_pBackground;
        } else {
            MakePageFileReference(background, pBook->GetBackgroundFile());
        }
        io_Out += u" BACKGROUND=\"" + background + u"\" ";
    }
    // This is a local copy, so removing the style block for a printed page leaves the book's
    // attributes as they were.
    wstring attributes = pBook->GetBodyAttributes();
    if ((m_lMediaFlags & kMediaFlagPrintedPage) != 0) {
        RemoveStyleBlock(attributes);
    }
    io_Out += u" " + attributes + u">";
    return io_Out;
}

void KrdMediaDO::RemoveStyleBlock(wstring& io_Text) {
    const std::size_t lOpen = io_Text.find(kStyleOpen);
    const std::size_t lClose = io_Text.find(kStyleClose);
    // Text with a missing mark, or with the closing mark ahead of the opening one, is left
    // unchanged. Just the first block is removed.
    if (lOpen == wstring::npos || lClose == wstring::npos || lClose < lOpen) {
        return;
    }
    // The closing mark goes too: with the opening mark at 2 and the closing one at 15, 15 + 8 - 2
    // = 21 characters are erased from position 2.
    io_Text.erase(lOpen, lClose + kStyleClose.size() - lOpen);
}

void KrdMediaDO::PreparePrintText(wstring& io_Text) {
    RemoveStyleBlock(io_Text);
}

void KrdMediaDO::AppendPageEnd(wstring& io_Page) {
    // Closes what AddPageFrame opened, so it belongs after the last piece of the page.
    io_Page += u"</BODY></HTML>";
}

// ---- whole-file helpers

bool KrdMediaDO::WriteTextFile(const wstring& in_Path, const wstring& in_Text) {
    return WriteTextToFile(in_Path, in_Text);
}

bool KrdMediaDO::WriteBytesFile(const wstring& in_Path, const void* in_pBytes,
                                std::uint32_t in_lLength) {
    return WriteBytesToFile(in_Path, in_pBytes, in_lLength);
}

bool KrdMediaDO::ReadTextFile(const wstring& in_Path, wstring& io_Text) {
    // The leading colons are needed: the member has the same name as the free function, and
    // without them it would call itself without end.
    return ::ReadTextFile(in_Path, io_Text);
}
