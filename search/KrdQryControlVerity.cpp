#include "search/KrdQryControlVerity.h"

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>

#include "datamodel/KrdDOID.h"
#include "foundation/KruText.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruWholeFile.h"
#include "library/KrdBook.h"
#include "library/KrdBookDO.h"
#include "library/KrdLibraryKind.h"
#include "search/KrdSearchLanguage.h"

namespace {

// Per language: the engine's locale folder, and the name under which the notes list it.
struct LanguageNames {
    const char16_t* m_pLocale;
    const char16_t* m_pNoteName;
};

constexpr std::array<LanguageNames, KrdSearchLanguage::kCount> kLanguages = {{
    {u"english", u"undefined"},
    {u"dutch", u"dutch"},
    {u"english", u"english"},
    {u"french", u"french"},
    {u"german", u"german"},
    {u"italian", u"italian"},
    {u"portug", u"portuguese"},
    {u"spanish", u"spanish"},
    {u"bokmal", u"bokmal"},
    {u"danish", u"danish"},
    {u"finnish", u"finnish"},
    {u"nynorsk", u"nynorsk"},
    {u"svenska", u"svenska"},
    {u"turkish", u"turkish"},
    {u"polish", u"polish"},
    {u"czech", u"czech"},
    {u"slovak", u"slovak"},
}};

constexpr wstring_view kLanguageListStart = u",";
constexpr wstring_view kBookListStart = u";";

// The availability of one language: looked up once, then kept.
enum class Availability : std::uint8_t { kMissing = 0, kAvailable = 1, kUnknown = 2 };

// What every control of the process shares, under one mutex.
struct SharedState {
    std::mutex m_Mutex;
    bool m_bBaseSet = false;
    wstring m_Base;  // the first opened control's kit folder + "\"
    std::array<Availability, KrdSearchLanguage::kCount> m_Availability{};
    wstring m_Languages{kLanguageListStart};
    wstring m_Books{kBookListStart};

    SharedState() { m_Availability.fill(Availability::kUnknown); }

    void Reset() {
        m_bBaseSet = false;
        m_Base.clear();
        m_Availability.fill(Availability::kUnknown);
        m_Languages = kLanguageListStart;
        m_Books = kBookListStart;
    }
};

SharedState& Shared() {
    static SharedState s_State;
    return s_State;
}

// The line of the highlight element in a style zone file, and the zone list it joins.
constexpr wstring_view kHighlightZoneLine = u"\r\n\telement: high";
constexpr wstring_view kZoneListMarker = u"allmedia";

// The ID of the book's library record; false when the book has none.
bool BookIDOf(KrdBook* in_pBook, std::uint32_t& io_lID) {
    KrdBookDO* pRecord = in_pBook != nullptr ? in_pBook->GetBookDO() : nullptr;
    KrdDOID* pID = pRecord != nullptr ? pRecord->GetBookID() : nullptr;
    if (pID == nullptr) {
        return false;
    }
    io_lID = pID->GetValue();
    return true;
}

// The book's collection folder (its "query" folder in the data folder); false when the book
// cannot name it or it does not exist.
bool CollectionFolderOf(KrdBook* in_pBook, wstring& io_Folder) {
    return in_pBook != nullptr &&
           in_pBook->GetKindPath(io_Folder, KrdLibraryKind::kQueryTypeTable,
                                 KrdPathLocation::kDataOnly, true) &&
           FolderExists(io_Folder, true);
}

// The search language of the book's collection. The book does not tell its "Search
// Language" yet: every collection is in the language of a book without the attribute.
std::int32_t SearchLanguageOf(KrdBook*) {
    return KrdSearchLanguage::kDefault;
}

}  // namespace

KrdQryControlVerity::KrdQryControlVerity() = default;

KrdQryControlVerity::~KrdQryControlVerity() = default;

bool KrdQryControlVerity::Open(const wstring& in_ConfigPath, const wstring& in_QueryFolder,
                               KrdCompiler* in_pCompiler) {
    m_pCompiler = in_pCompiler;
    m_QueryFolder = in_QueryFolder;
    m_KitFolder.clear();
    if (!in_ConfigPath.empty()) {
        m_KitFolder = in_ConfigPath;
        if (m_KitFolder.back() != u'\\') {
            m_KitFolder += u'\\';
        }
        m_KitFolder += u"Verity";
    }
    IsLanguageAvailable(KrdSearchLanguage::kUndefined);
    return true;
}

const KrdBookCollection* KrdQryControlVerity::OpenBookCollection(KrdBook* in_pBook) {
    std::uint32_t lBookID = 0;
    if (!BookIDOf(in_pBook, lBookID)) {
        return nullptr;
    }
    const std::int32_t lLanguage = SearchLanguageOf(in_pBook);
    auto found = FindCollection(lBookID, lLanguage);
    if (found != m_Collections.end()) {
        return found->get();
    }
    wstring folder;
    if (!CollectionFolderOf(in_pBook, folder)) {
        return nullptr;
    }
    m_Collections.push_back(
        std::make_unique<KrdBookCollection>(KrdBookCollection{lBookID, lLanguage, folder}));
    return m_Collections.back().get();
}

bool KrdQryControlVerity::CloseBookCollection(KrdBook* in_pBook) {
    std::uint32_t lBookID = 0;
    if (BookIDOf(in_pBook, lBookID)) {
        auto found = FindCollection(lBookID, SearchLanguageOf(in_pBook));
        if (found != m_Collections.end()) {
            m_Collections.erase(found);
        }
    }
    return true;
}

bool KrdQryControlVerity::IsLanguageAvailable(std::int32_t in_lLanguage) {
    SharedState& shared = Shared();
    std::lock_guard<std::mutex> lock(shared.m_Mutex);
    if (!shared.m_bBaseSet) {
        if (m_KitFolder.empty()) {
            return true;  // no control has a kit folder yet
        }
        shared.m_bBaseSet = true;
        shared.m_Base = m_KitFolder + u"\\";
        shared.m_Availability.fill(Availability::kUnknown);
    }
    if (!KrdSearchLanguage::IsValid(in_lLanguage)) {
        return false;
    }
    Availability& entry = shared.m_Availability[static_cast<std::size_t>(in_lLanguage)];
    if (entry == Availability::kUnknown) {
        const wstring locale = shared.m_Base + kLanguages[in_lLanguage].m_pLocale;
        entry = FolderExists(locale, true) ? Availability::kAvailable : Availability::kMissing;
    }
    return entry == Availability::kAvailable;
}

bool KrdQryControlVerity::CheckBookLanguage(std::int32_t in_lLanguage, const wstring& in_BookName) {
    if (IsLanguageAvailable(in_lLanguage)) {
        return true;
    }
    wstring languages;
    wstring book = in_BookName;
    CollectMissingLanguages(languages, in_lLanguage, book, false);
    return false;
}

wstring& KrdQryControlVerity::CollectMissingLanguages(wstring& io_Languages,
                                                      std::int32_t in_lLanguage,
                                                      wstring& io_BookName, bool in_bTake) {
    SharedState& shared = Shared();
    std::lock_guard<std::mutex> lock(shared.m_Mutex);
    if (in_bTake) {
        io_BookName = shared.m_Books;
        io_Languages = shared.m_Languages;
        shared.m_Books = kBookListStart;
        shared.m_Languages = kLanguageListStart;
        return io_Languages;
    }
    const wstring name =
        KrdSearchLanguage::IsValid(in_lLanguage) ? kLanguages[in_lLanguage].m_pNoteName : u"";
    // ";" ends an entry of the book list: a book's own ";" would split it.
    wstring book = io_BookName;
    std::replace(book.begin(), book.end(), u';', u',');
    shared.m_Books += name + u"-" + book + u";";
    const wstring entry = u"," + name + u",";
    if (shared.m_Languages.find(entry) == wstring::npos) {
        shared.m_Languages += name + u",";
    }
    io_Languages.clear();
    return io_Languages;
}

bool KrdQryControlVerity::PatchStyleZones(KrdBook* in_pBook) {
    wstring path;
    if (!CollectionFolderOf(in_pBook, path)) {
        return false;
    }
    path += u"\\Style\\Style.zon";
    wstring text;
    if (!ReadTextFile(path, text)) {
        return false;
    }
    if (text.find(kHighlightZoneLine) != wstring::npos) {
        return true;
    }
    const std::size_t lMarker = text.find(kZoneListMarker);
    if (lMarker == wstring::npos) {
        return false;
    }
    text.insert(lMarker + kZoneListMarker.size(), kHighlightZoneLine);
    ClearReadOnly(path);
    return WriteTextToFile(path, text);
}

void KrdQryControlVerity::ResetForTest() {
    SharedState& shared = Shared();
    std::lock_guard<std::mutex> lock(shared.m_Mutex);
    shared.Reset();
}

KrdQryControlVerity::CollectionList::iterator KrdQryControlVerity::FindCollection(
    std::uint32_t in_lBookID, std::int32_t in_lLanguage) {
    return std::find_if(m_Collections.begin(), m_Collections.end(),
                        [&](const std::unique_ptr<KrdBookCollection>& in_pRecord) {
                            return in_pRecord->m_lBookID == in_lBookID &&
                                   in_pRecord->m_lLanguage == in_lLanguage;
                        });
}
