/*
 * Runs the full-text engine's control: finds which languages are installed, opens kit sessions per
 * language, and passes book collections through the collection list. Open must come first, since
 * it sets the kit folder that sessions and language checks are built on and makes the collection
 * list. Availability answers and missing-language notes sit in one process-wide state under a
 * mutex, while sessions, use counts and the last failure belong to each control. The rest turns
 * item ids into document keys and back, normalises zone values, and patches a collection's style
 * file.
 */
#include "search/KrdQryControlVerity.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <mutex>

#include "datamodel/KrdDOID.h"
#include "datamodel/KrdLibraryKind.h"
#include "foundation/KruNormalise.h"
#include "foundation/KruText.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruFolderTree.h"
#include "foundation/files/KruWholeFile.h"
#include "html/KruHTMLTextScan.h"
#include "library/KrdBinderImportsName.h"
#include "library/KrdBook.h"
#include "library/KrdBookDO.h"
#include "library/KrdBriefCase.h"
#include "platform/fs/Composition.h"
#include "platform/fs/PathMap.h"
#include "search/KrdCollectionList.h"
#include "search/KrdIndexGateway.h"

namespace {

constexpr char16_t kNoBreakSpace = 0xA0;

// Per language: the engine's locale folder, and the name under which the notes list it.
struct LanguageNames {
    const char16_t* m_pLocale;
    const char16_t* m_pNoteName;
};

// Indexed directly by language number, so the order of the rows must match KrdSearchLanguage.
// Number 0 and English share the "english" folder but are noted under different names.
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

    // The braces on the array would leave every entry at 0, which is kMissing; without this fill
    // no language would ever be looked up on disk.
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
    // A function-local static is built once, on first use, even when several threads arrive
    // together, so the mutex exists before anyone locks it.
    static SharedState s_State;
    return s_State;
}

// The line of the highlight element in a style zone file, and the zone list it joins.
constexpr wstring_view kHighlightZoneLine = u"\r\n\telement: high";
constexpr wstring_view kZoneListMarker = u"allmedia";

// The book's collection folder (its "query" folder in the data folder); false when the book
// cannot name it or it does not exist.
bool CollectionFolderOf(KrdBook* in_pBook, wstring& io_Folder) {
    // The null test must stay first, as the operands run left to right: the path is asked for only
    // from a real book, and the folder is tested only once io_Folder has been filled.
    return in_pBook != nullptr &&
           in_pBook->GetKindPath(io_Folder, KrdLibraryKind::kQueryTypeTable,
                                 KrdPathLocation::kDataOnly, true) &&
           FolderExists(io_Folder, true);
}

// The kit folder of a configuration path: the path + "\Verity".
wstring KitFolderOf(const wstring& in_ConfigPath) {
    // Needs a non-empty path, because back() on an empty string is undefined; both callers test
    // for that first. "C:\Lib" and "C:\Lib\" both give "C:\Lib\Verity".
    wstring folder = in_ConfigPath;
    if (folder.back() != u'\\') {
        folder += u'\\';
    }
    return folder + u"Verity";
}

plat::Status NoSuchLanguage(std::int32_t in_lLanguage) {
    return plat::Status::Failure(plat::ErrorCode::InvalidName,
                                 "search language " + std::to_string(in_lLanguage) +
                                     " is not one of the languages 0 to " +
                                     std::to_string(KrdSearchLanguage::kCount - 1));
}

}  // namespace

KrdQryControlVerity::KrdQryControlVerity()
    : m_pIndexGateway(std::make_unique<KrdIndexGateway>(*this)) {
    // Two nulls select the control's own gateway for both roles. It relies on m_pIndexGateway
    // having been made in the initialiser list.
    SetIndexing(nullptr, nullptr);
}

KrdQryControlVerity::~KrdQryControlVerity() {
    // The collections first: they were opened with the sessions.
    m_pCollections.reset();
    for (std::unique_ptr<plat::fulltext::Session>& pSession : m_Sessions) {
        pSession.reset();
    }
    m_RetiredSessions.clear();
}

bool KrdQryControlVerity::Open(const wstring& in_ConfigPath, const wstring& in_QueryFolder,
                               KrdCompiler* in_pCompiler) {
    m_pCompiler = in_pCompiler;
    m_QueryFolder = in_QueryFolder;
    m_KitFolder = in_ConfigPath.empty() ? wstring() : KitFolderOf(in_ConfigPath);
    // A second Open keeps the existing list, and with it the collections already open, while the
    // compiler and folders are replaced.
    if (m_pCollections == nullptr) {
        m_pCollections = std::make_unique<KrdCollectionList>(this);
    }
    // Called for its side effect, the answer being ignored: the first control with a kit folder
    // fixes the shared base here. It must follow the assignment of m_KitFolder, which the call
    // reads.
    IsLanguageAvailable(KrdSearchLanguage::kUndefined);
    return true;
}

bool KrdQryControlVerity::OpenBookCollection(KrdBook* in_pBook) {
    plat::fulltext::Collection* pCollection = nullptr;
    return GetBookCollection(in_pBook, false, pCollection);
}

bool KrdQryControlVerity::GetBookCollection(KrdBook* in_pBook, bool in_bCreate,
                                            plat::fulltext::Collection*& io_pCollection) {
    // Cleared before any test, so a caller never keeps a stale pointer after a failure.
    io_pCollection = nullptr;
    if (m_pCollections == nullptr) {
        NoteFailure(plat::Status::Failure(plat::ErrorCode::Unsupported,
                                          "the full-text control is not open"));
        return false;
    }
    return m_pCollections->FindOrOpen(in_pBook, in_bCreate, io_pCollection);
}

bool KrdQryControlVerity::CloseBookCollection(KrdBook* in_pBook) {
    if (m_pCollections != nullptr && in_pBook != nullptr) {
        m_pCollections->Close(in_pBook, in_pBook->GetSearchLanguage());
    }
    return true;
}

bool KrdQryControlVerity::IsLanguageAvailable(std::int32_t in_lLanguage) {
    SharedState& shared = Shared();
    std::lock_guard<std::mutex> lock(shared.m_Mutex);
    if (!shared.m_bBaseSet) {
        // Nothing is stored on this path, so an early question neither fixes the base nor caches
        // an answer. The test also precedes the range check, so even an invalid number gets true
        // here.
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
    // The disk is asked only while the entry is unknown. A locale folder added or removed later
    // goes unnoticed for the rest of the process, unless the shared state is reset.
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
    // IsLanguageAvailable has released the mutex by now, which matters because the next call locks
    // it again and std::mutex is not recursive. The name is copied only because that call takes a
    // non-const reference.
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
    // Both lists are copied out and restarted under the same lock, so a note made by another
    // thread lands either in this batch or in the next. The language number is ignored here.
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
    // Each note is appended, repeats included: French with the book "A;B" turns ";" into
    // ";french-A,B;".
    shared.m_Books += name + u"-" + book + u";";
    const wstring entry = u"," + name + u",";
    // The list starts and ends with a comma, so searching for the name with a comma on both sides
    // matches whole names only. On "," the entry ",french," is not found, and appending "french,"
    // gives ",french,"; a second French book leaves it unchanged.
    if (shared.m_Languages.find(entry) == wstring::npos) {
        shared.m_Languages += name + u",";
    }
    io_Languages.clear();
    return io_Languages;
}

wstring KrdQryControlVerity::TakeMissingLanguages(wstring& io_Books) {
    wstring languages;
    CollectMissingLanguages(languages, KrdSearchLanguage::kUndefined, io_Books, true);
    return languages;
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
    // Makes the patch repeatable: a file that already has the line is neither changed nor written.
    if (text.find(kHighlightZoneLine) != wstring::npos) {
        return true;
    }
    const std::size_t lMarker = text.find(kZoneListMarker);
    if (lMarker == wstring::npos) {
        text += kHighlightZoneLine;
    } else {
        // The inserted text begins with its own line break, so it starts a new line wherever the
        // marker stands.
        text.insert(lMarker + kZoneListMarker.size(), kHighlightZoneLine);
    }
    ClearReadOnly(path).IgnoreError();  // the write below reports a file it cannot write
    return WriteTextToFile(path, text);
}

plat::fulltext::Session* KrdQryControlVerity::GetLanguageSession(std::int32_t in_lLanguage) {
    if (!KrdSearchLanguage::IsValid(in_lLanguage)) {
        NoteFailure(NoSuchLanguage(in_lLanguage));
        return nullptr;
    }
    const auto lIndex = static_cast<std::size_t>(in_lLanguage);
    // The count rises in CountCollectionOpened, not here. At 1 to 127 the current session is
    // returned; at 0, 128 or 256 a new one is opened. If that opening fails the count stays put,
    // so the next call tries again.
    if (m_UseCounts[lIndex] % kCollectionsPerSession != 0) {
        return m_Sessions[lIndex].get();
    }
    if (m_Sessions[lIndex] != nullptr) {
        // The old session is moved aside rather than freed, since collections opened with it may
        // still be in use. The slot is null from here until the new session is stored, so a
        // failure below leaves it empty.
        m_RetiredSessions.push_back(std::move(m_Sessions[lIndex]));
    }
    if (m_KitFolder.empty()) {
        NoteFailure(plat::Status::Failure(plat::ErrorCode::Unsupported,
                                          "the full-text control has no kit folder"));
        return nullptr;
    }
    plat::Result<plat::fulltext::Kit*> kit = plat::fulltext::LoadKit();
    if (!kit) {
        NoteFailure(kit.GetStatus());
        return nullptr;
    }
    const wstring locale = m_KitFolder + u"\\" + kLanguages[lIndex].m_pLocale;
    plat::Result<std::string> host = plat::fs::ToHostPath(NarrowText(locale));
    if (!host) {
        NoteFailure(host.GetStatus());
        return nullptr;
    }
    plat::Result<std::unique_ptr<plat::fulltext::Session>> session =
        (*kit)->OpenSession({in_lLanguage, *host, m_pGateway, m_pStatusSink});
    if (!session) {
        NoteFailure(session.GetStatus());
        return nullptr;
    }
    m_Sessions[lIndex] = std::move(session).Value();
    return m_Sessions[lIndex].get();
}

std::string KrdQryControlVerity::GetLocaleName(std::int32_t in_lLanguage) {
    return KrdSearchLanguage::IsValid(in_lLanguage) ? NarrowText(kLanguages[in_lLanguage].m_pLocale)
                                                    : std::string();
}

bool KrdQryControlVerity::CreateLocaleFolders(const wstring& in_ConfigPath) {
    if (in_ConfigPath.empty()) {
        return false;
    }
    const wstring kit = KitFolderOf(in_ConfigPath);
    // Stops at the first folder that fails and leaves those already made. "english" comes up
    // twice, as two languages share it.
    for (const LanguageNames& names : kLanguages) {
        if (!CreateFolderPath(kit + u"\\" + names.m_pLocale)) {
            return false;
        }
    }
    return true;
}

std::string KrdQryControlVerity::MakeDocumentKey(KrdBook* in_pBook, std::uint32_t in_lID) {
    char digits[16];
    // Zero padding gives a fixed width, which lets ParseDocumentKey cut the id off without a
    // separator: id 42 becomes "0000000042". The largest 32-bit id, 4294967295, has exactly ten
    // digits, so none is longer.
    std::snprintf(digits, sizeof digits, "%010lu", static_cast<unsigned long>(in_lID));
    std::string key = digits;
    // The briefcase is tested before the record, so its key ends in the imports name whether or
    // not it has a record. A null book fails the cast and the test below, leaving the digits
    // alone.
    if (dynamic_cast<KrdBriefCase*>(in_pBook) != nullptr) {
        key += NarrowText(GetBinderImportsName());
    } else if (KrdBookDO* pRecord = in_pBook != nullptr ? in_pBook->GetBookDO() : nullptr) {
        // The book's identifier text (its ISBN), not its id: the id is the book's place among
        // the loaded books, which changes as books come and go, and a book compiled outside
        // the library has none.
        key += NarrowText(pRecord->GetISBN());
    }
    return key;
}

std::uint32_t KrdQryControlVerity::ParseDocumentKey(std::string_view in_Key) {
    if (in_Key.size() < 10) {
        return 0;
    }
    std::uint64_t lValue = 0;
    for (const char c : in_Key.substr(0, 10)) {
        if (c < '0' || c > '9') {
            return 0;
        }
        lValue = lValue * 10 + static_cast<std::uint64_t>(c - '0');
    }
    // Ten digits can reach 9999999999, which fits the 64-bit sum but not an id, so larger values
    // give 0 instead of being cut down. Zero therefore means "no id" to callers.
    return lValue > 0xFFFFFFFFu ? 0 : static_cast<std::uint32_t>(lValue);
}

void KrdQryControlVerity::NormaliseZoneValue(wstring& io_Value) {
    // Every character reference is decoded once, before the options run: "&amp;" is the "&"
    // it stands for (so "AT&amp;T" is asked for as "AT&T"), never the word "amp", and
    // "&amp;eacute;" stays the text "&eacute;". A no-break space separates words as a blank
    // does, so it becomes one.
    wstring decoded;
    decoded.reserve(io_Value.size());
    for (TextPosition lAt = 0; lAt < io_Value.size();) {
        TextPosition lConsumed = 0;
        const char16_t unit = DecodeCharAt(io_Value, lAt, lConsumed);
        decoded += unit == kNoBreakSpace ? u' ' : unit;
        // Advances by at least one unit even if the decoder reports none consumed, so the loop
        // always ends.
        lAt += std::max<TextPosition>(lConsumed, 1);
    }
    io_Value = std::move(decoded);
    // Runs after decoding, so that a letter and an accent that came from separate references can
    // be joined too, and before the options see the text.
    plat::fs::ComposeCharacters(io_Value);
    NormaliseText(io_Value, kZoneValueOptions);
}

void KrdQryControlVerity::SetIndexing(plat::fulltext::Gateway* in_pGateway,
                                      plat::fulltext::StatusSink* in_pSink) {
    // The two fall back independently, so a caller may replace the gateway and keep the control's
    // own status sink, or the reverse.
    m_pGateway = in_pGateway != nullptr ? in_pGateway : m_pIndexGateway.get();
    m_pStatusSink = in_pSink != nullptr ? in_pSink : m_pIndexGateway.get();
}

std::int16_t KrdQryControlVerity::GetUseCount(std::int32_t in_lLanguage) const {
    return KrdSearchLanguage::IsValid(in_lLanguage)
               ? m_UseCounts[static_cast<std::size_t>(in_lLanguage)]
               : std::int16_t{0};
}

void KrdQryControlVerity::CountCollectionOpened(std::int32_t in_lLanguage) {
    if (KrdSearchLanguage::IsValid(in_lLanguage)) {
        std::int16_t& lCount = m_UseCounts[static_cast<std::size_t>(in_lLanguage)];
        // After 32767 comes -32768, which is still a multiple of 128, so sessions go on being
        // replaced at the same interval after the wrap.
        lCount = static_cast<std::int16_t>(lCount + 1);  // wraps as a signed 16-bit count
    }
}

void KrdQryControlVerity::ResetForTest() {
    SharedState& shared = Shared();
    std::lock_guard<std::mutex> lock(shared.m_Mutex);
    shared.Reset();
}
