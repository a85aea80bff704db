/*
 * Reads and writes the attributes of one book, each stored under a text key in a table that a
 * KrdPreferences store handles. Open or OpenPath comes first: both go through OpenStore, which
 * puts the store in m_pPreferences, and while that pointer is null the getters and setters answer
 * false, except GetHyperQueryStatus, which answers 0. Close, and an Open that finds no table, move
 * the store to m_pClosed, from which the next open takes it again. Most accessors are thin calls
 * of a few shared forms, which differ in what an absent key gives: a plain false, a default with
 * true, or a default with false. The cause of a failed open is kept in m_OpenStatus for
 * GetLastStatus.
 */
#include "attributes/KrdBookAttribs.h"

#include <string>

#include "attributes/KrdBookAttribKeys.h"
#include "datamodel/KrdLibraryKind.h"
#include "datamodel/KrdLibraryNames.h"
#include "foundation/KruException.h"
#include "foundation/KruText.h"
#include "foundation/config/KruServiceRoots.h"
#include "foundation/config/KruSettings.h"
#include "foundation/files/KruFileUtils.h"
#include "preferences/KrdLibraryPaths.h"
#include "preferences/KrdPreferences.h"

namespace {

// The redirect script on each server, and the fixed parts of the built-in addresses; the
// words between double asterisks are filled in by the code that sends the request.
constexpr const char16_t* kCgiRedirectScript = u"/scripts/redirectcgi.exe";
// Takes the place of the CGI script's path when GetUrlBase and GetSubscriptionSite rewrite an
// address. The query behind the script name is left as it was.
constexpr const char16_t* kWebRedirectScript = u"/TheScrutinex/Scripts/Redirect.asp";
// Follows the CGI script in the default of an absent "URL Base". It starts with the question mark,
// so it must be joined directly to the script path.
constexpr const char16_t* kBookMediaQuery =
    u"?function=bookmedia&ISBN=**isbn**&RegistrationID=**aidee**&Embed=**kenOlo**"
    u"&Format=**Sug**&BookMediaID=**bookmediaaidee**";
// The same for an absent "Subscription Site", with the book's current update version among the
// words to fill in.
constexpr const char16_t* kSubscriptionQuery =
    u"?function=subscription&ISBN=**isbn**&CurrentUpdateVersion=**version**"
    u"&RegistrationID=**aidee**";
// A path without a server, and with its query already attached: GetUpdatesCgiPath hands it out as
// it stands, without the rewriting that the full addresses go through.
constexpr const char16_t* kDefaultUpdatesCgiPath = u"/scripts/redirectcgi.exe?function=Update";

// Defaults of absent keys.
constexpr std::uint8_t kDefaultSearchEngineType = 1;
// Differs from the default of the text search engine, so the two byte keys cannot share one
// constant.
constexpr std::uint8_t kDefaultMediaSearchEngineType = 2;
// Passed to ReadDefaultedByte, hence the unsigned byte type, although the getter answers a 32-bit
// number.
constexpr std::uint8_t kDefaultTableType = 1;
// Signed 16 bits, because it is loaded into the variable that GetShort fills.
constexpr std::int16_t kDefaultSearchLanguage = 2;
// Given by GetFullScreenWidth together with true, so a caller cannot tell it from a stored 62.
constexpr std::int32_t kDefaultFullScreenWidth = 62;
// Given by GetUpdateStatus together with false, so here the caller can tell the default from a
// stored 1.
constexpr std::int32_t kDefaultUpdateStatus = 1;
// Already in the form that is answered, counting from 0: it equals a stored value of 2, not of 1.
constexpr std::uint16_t kDefaultOpenLevel = 1;
// Text and not a number, because the key itself is read and written as text. It applies when the
// key is absent.
constexpr const char16_t* kDefaultRecheckDays = u"14";
// Applies when the key is there but its value does not amount to at least one day.
constexpr const char16_t* kShortestRecheckDays = u"1";

// The update-state keys that stay with one copy of a book and are not carried to another.
const wstring* const kUpdateStateKeys[] = {
    &BookAttribUpdateLastCheckedKey, &BookAttribHowOftenToRecheckKey,
    &BookAttribUpdateStatusKey,      &BookAttribUpdateActiveStatusKey,
    &BookAttribUpdateFilenameKey,    &BookAttribTurnedUpdateOffKey,
};

}  // namespace

// A new object has no store, so nothing can be read or written until one of the opens has been
// called.
KrdBookAttribs::KrdBookAttribs() = default;

// Only a store in use is copied. A store set aside by Close stays with the source, and so does the
// status of the source's last open; a copy of a closed object therefore starts without a store,
// and its first open makes a new one.
KrdBookAttribs::KrdBookAttribs(const KrdBookAttribs& in_Source) {
    if (in_Source.m_pPreferences) {
        m_pPreferences = std::make_unique<KrdPreferences>(*in_Source.m_pPreferences);
    }
}

// Defined here, where the full KrdPreferences type is included: deleting the store through a
// unique_ptr needs the complete type.
KrdBookAttribs::~KrdBookAttribs() = default;

// Has three outcomes: true when the table is open, false when the book has no table or the store
// declines to open it, and an exception for other failures. Callers can thus treat a book without
// attributes as ordinary and still hear of a damaged or blocked table. After false, GetLastStatus
// tells the cause.
bool KrdBookAttribs::Open(KrdLibraryPaths* in_pLibrary, const wstring& in_BookFolder,
                          std::int32_t in_lLocation) {
    // Only the path matters: the answer of the existence test is taken from the table file
    // itself, so that a table found by the library's fallback is opened where it lies.
    wstring path;
    // Without a library the path stays empty and the call ends in the same "not found" answer as a
    // book whose table has no path.
    if (in_pLibrary != nullptr) {
        in_pLibrary->GetBookKindPath(path, KrdLibraryKind::kAttributesTable, in_BookFolder,
                                     in_lLocation, false);
    }
    // An empty path is caught here, before the store sees it, so no open is tried without a name.
    if (path.empty()) {
        // The status is made here because no store was asked, and it names the book so that the
        // cause can be understood later, away from this call.
        m_OpenStatus = plat::Status::Failure(
            plat::ErrorCode::NotFound,
            "no attribute table is named for the book " + NarrowText(in_BookFolder));
        return false;
    }
    // The table's open is the existence test: at each lock it looks at the data file's path
    // once, both to find the table there and to tell whether a file kept open from the last
    // lock is still the one there (another process may have deleted the table, or made a new
    // one), so no look of its own is made first.
    try {
        // Returned from inside the try block, so that exceptions from the store's open reach the
        // handler below.
        return OpenStore(path);
    } catch (const KruException& error) {
        // Recorded before the failure is sorted, so GetLastStatus has the cause both when the
        // exception goes on and when it ends here as a plain false.
        m_OpenStatus = error.GetStatus();
        // Copied out because it is compared twice below, once for a missing file and once for a
        // missing folder.
        const plat::ErrorCode code = error.GetStatus().Code();
        // Both conditions must hold for the failure to count as "no table": the exception comes
        // from opening the table, and its cause is a missing file or folder. A table that is there
        // but cannot be opened, or a "not found" raised for some other reason, is passed on to the
        // caller.
        if (error.GetCode() != KruExceptionCode::kTableOpenFailed ||
            (code != plat::ErrorCode::NotFound && code != plat::ErrorCode::PathNotFound)) {
            // A bare throw passes on the original exception object, with its own type and status,
            // rather than a copy made from the reference.
            throw;
        }
        // OpenStore had already put the store in m_pPreferences. Moving it out makes the getters
        // answer false, as they should for a book without a table, and keeps the object for the
        // next open.
        m_pClosed = std::move(m_pPreferences);
        return false;
    }
}

// For callers that name the table file themselves. Unlike Open it passes on every KruException, so
// a missing table is an exception here and not a plain false.
bool KrdBookAttribs::OpenPath(const wstring& in_Path) {
    // Ends the store in use before anything else is tried. A store set aside in m_pClosed is not
    // touched and is the one OpenStore takes next.
    m_pPreferences.reset();
    try {
        return OpenStore(in_Path);
    } catch (const KruException& error) {
        // Keeps the cause for GetLastStatus too, since the caller that catches the exception need
        // not be the one that asks for the status.
        m_OpenStatus = error.GetStatus();
        throw;
    }
}

// The common end of both opens. It lets exceptions through, because the two callers treat them
// differently: Open turns a missing table into false, OpenPath does not.
bool KrdBookAttribs::OpenStore(const wstring& in_Path) {
    // Clears the cause left by an earlier open; otherwise GetLastStatus would go on reporting it
    // after this one succeeds.
    m_OpenStatus = plat::Status();
    // Takes the store set aside earlier, if there is one, and makes a new one only when there is
    // none. The move leaves m_pClosed null, so one store is never held by both pointers. The
    // assignment also ends a store still in m_pPreferences.
    m_pPreferences = m_pClosed ? std::move(m_pClosed) : std::make_unique<KrdPreferences>();
    if (m_pPreferences->Open(in_Path)) {
        return true;
    }
    // The store said no without an exception, so there is no finer cause to pass on and a general
    // input/output error is recorded with the path. The store stays in m_pPreferences, unlike
    // after a missing table in Open.
    m_OpenStatus = plat::Status::Failure(plat::ErrorCode::Io,
                                         "cannot open the attribute table " + NarrowText(in_Path));
    return false;
}

// Joins two sources: the store's own status for reads and writes, and m_OpenStatus for the open.
// With no store the first counts as success, so the answer is then the status of the last open.
plat::Status KrdBookAttribs::GetLastStatus() const {
    // A store whose table did not open answers success of its own: the open's cause stands.
    plat::Status store = m_pPreferences ? m_pPreferences->GetLastStatus() : plat::Status();
    // The store's failure goes first because it is the more recent one: operations on the store
    // come after its open.
    return store.IsOk() ? m_OpenStatus : store;
}

// May be called more than once: with no store in use it does nothing, and the store set aside
// earlier stays where it is. The status of the last open is not changed.
void KrdBookAttribs::Close() {
    if (m_pPreferences) {
        // Closed before it is moved, since the move leaves m_pPreferences null.
        m_pPreferences->Close();
        m_pClosed = std::move(m_pPreferences);
    }
}

// For code that carries attributes from one copy of a book to another. It needs no open table.
// "Update Status" gives false and "Author" gives true; "How Often To Check" may be copied while
// "How Often To Recheck" may not.
bool KrdBookAttribs::IsCopyableKey(wstring_view in_Name) {
    // The list holds pointers to the key constants, so their text is read at the time of the call
    // and not when the list is built.
    for (const wstring* pKey : kUpdateStateKeys) {
        if (in_Name == *pKey) {
            return false;
        }
    }
    // A key not in the list may be copied, so a new key that belongs to one copy only has to be
    // added to the list.
    return true;
}

// ---- shared forms ----------------------------------------------------------------------

bool KrdBookAttribs::ReadText(const wstring& in_Key, wstring& io_Text) {
    // The test of the pointer comes first and ends the expression, so an object without a store
    // answers false and the caller's text is not touched. There is no default: an absent key is
    // for the caller to handle.
    return m_pPreferences && m_pPreferences->GetString(in_Key, io_Text);
}

// The counterpart of ReadText. False means either that there is no store or that the store did not
// take the value; GetLastStatus helps to tell which.
bool KrdBookAttribs::WriteText(const wstring& in_Key, const wstring& in_Text) {
    return m_pPreferences && m_pPreferences->SetString(in_Key, in_Text);
}

// Tells an empty piece from an absent one. With "Before <H3>" stored empty and "Before <H2-6>"
// holding "<hr>", the answer is "<hr>"; with "Before <H3>" absent, the answer is false and the
// common key is not read.
bool KrdBookAttribs::ReadHeading(const wstring& in_LevelKey, const wstring& in_CommonKey,
                                 wstring& io_Text) {
    // The level's own key decides first, so a level with text of its own costs one read.
    if (!ReadText(in_LevelKey, io_Text)) {
        return false;
    }
    // An empty piece of its own means "as every other level": the common piece.
    if (io_Text.empty()) {
        // From here the answer is that of the common key: false when it is absent, although the
        // level's own key was found.
        return ReadText(in_CommonKey, io_Text);
    }
    // The level's own text is not empty and is used as it is, without anything added from the
    // common piece.
    return true;
}

// True means only that there is a store: a default and a stored value look the same to the caller.
// A text that is found is kept as it is, even an empty one.
bool KrdBookAttribs::ReadDefaultedText(const wstring& in_Key, const wstring& in_Default,
                                       wstring& io_Text) {
    if (!m_pPreferences) {
        return false;
    }
    if (!m_pPreferences->GetString(in_Key, io_Text)) {
        // Set after the read has failed, so whatever the caller had in the text before does not
        // show through.
        io_Text = in_Default;
    }
    return true;
}

// The same rule as for texts: false only without a store, and then the caller's value is left
// alone.
bool KrdBookAttribs::ReadDefaultedBool(const wstring& in_Key, bool in_bDefault, bool& io_bValue) {
    if (!m_pPreferences) {
        return false;
    }
    if (!m_pPreferences->GetBool(in_Key, io_bValue)) {
        io_bValue = in_bDefault;
    }
    return true;
}

// Reads a byte but answers a 32-bit number. The byte is unsigned, so a stored 255 comes out as 255
// and not as -1.
bool KrdBookAttribs::ReadDefaultedByte(const wstring& in_Key, std::uint8_t in_Default,
                                       std::int32_t& io_lValue) {
    if (!m_pPreferences) {
        return false;
    }
    // Loaded with the default before the read, and the answer of GetByte is not looked at. This
    // relies on GetByte leaving the value alone when the key is absent.
    std::uint8_t value = in_Default;
    m_pPreferences->GetByte(in_Key, value);
    io_lValue = value;
    return true;
}

// Differs from ReadDefaultedBool in its answer: an absent key sets the default but still gives
// false, so the caller can tell whether the flag was stored. Without a store the value is not set
// at all.
bool KrdBookAttribs::ReadLongFlag(const wstring& in_Key, bool in_bDefault, bool& io_bValue) {
    if (!m_pPreferences) {
        return false;
    }
    std::int32_t lValue = 0;
    if (!m_pPreferences->GetLong(in_Key, lValue)) {
        io_bValue = in_bDefault;
        return false;
    }
    // Any number but 0 counts as true, so a stored -1 reads the same as a 1.
    io_bValue = lValue != 0;
    return true;
}

// Stored as the number 1 or 0 through SetLong, not through SetBool, so that ReadLongFlag, which
// asks for a long, reads it back.
bool KrdBookAttribs::WriteLongFlag(const wstring& in_Key, bool in_bValue) {
    return m_pPreferences && m_pPreferences->SetLong(in_Key, in_bValue ? 1 : 0);
}

// The replacement is made in the text that is handed out and is not written back, so the table
// keeps the address it had. An address that does not contain in_Find comes out unchanged.
bool KrdBookAttribs::ReadRedirect(const wstring& in_Key, const wstring& in_Default,
                                  const wstring& in_Find, const wstring& in_Replacement,
                                  wstring& io_Text) {
    // Read or defaulted first, so the replacement below applies to stored addresses and to the
    // default alike. That is why callers can pass a default that is still written for the CGI
    // server.
    if (!ReadDefaultedText(in_Key, in_Default, io_Text)) {
        return false;
    }
    // Addresses written for the old CGI server are sent to the web server's redirect.
    ReplaceAll(io_Text, in_Find, in_Replacement, true);
    return true;
}

// ---- headings of levels 2 to 6 -----------------------------------------------------------

bool KrdBookAttribs::GetBeforeH2(wstring& io_Text) {
    // The getters of this group pair a level's key with the common key of the same place: before,
    // after or end. A mixed pair would compile and would show only in books that leave the level's
    // own piece empty.
    return ReadHeading(BookAttribBeforeH2Key, BookAttribBeforeH2To6Key, io_Text);
}

bool KrdBookAttribs::GetAfterH2(wstring& io_Text) {
    return ReadHeading(BookAttribAfterH2Key, BookAttribAfterH2To6Key, io_Text);
}

bool KrdBookAttribs::GetEndH2(wstring& io_Text) {
    return ReadHeading(BookAttribEndH2Key, BookAttribEndH2To6Key, io_Text);
}

bool KrdBookAttribs::GetBeforeH3(wstring& io_Text) {
    // Levels 2 to 6 fall back on the same common key, so one change of "Before <H2-6>" shows at
    // each of these levels whose own piece is stored empty.
    return ReadHeading(BookAttribBeforeH3Key, BookAttribBeforeH2To6Key, io_Text);
}

bool KrdBookAttribs::GetAfterH3(wstring& io_Text) {
    return ReadHeading(BookAttribAfterH3Key, BookAttribAfterH2To6Key, io_Text);
}

bool KrdBookAttribs::GetEndH3(wstring& io_Text) {
    return ReadHeading(BookAttribEndH3Key, BookAttribEndH2To6Key, io_Text);
}

bool KrdBookAttribs::GetBeforeH4(wstring& io_Text) {
    return ReadHeading(BookAttribBeforeH4Key, BookAttribBeforeH2To6Key, io_Text);
}

bool KrdBookAttribs::GetAfterH4(wstring& io_Text) {
    return ReadHeading(BookAttribAfterH4Key, BookAttribAfterH2To6Key, io_Text);
}

bool KrdBookAttribs::GetEndH4(wstring& io_Text) {
    return ReadHeading(BookAttribEndH4Key, BookAttribEndH2To6Key, io_Text);
}

bool KrdBookAttribs::GetBeforeH5(wstring& io_Text) {
    return ReadHeading(BookAttribBeforeH5Key, BookAttribBeforeH2To6Key, io_Text);
}

bool KrdBookAttribs::GetAfterH5(wstring& io_Text) {
    return ReadHeading(BookAttribAfterH5Key, BookAttribAfterH2To6Key, io_Text);
}

bool KrdBookAttribs::GetEndH5(wstring& io_Text) {
    return ReadHeading(BookAttribEndH5Key, BookAttribEndH2To6Key, io_Text);
}

bool KrdBookAttribs::GetBeforeH6(wstring& io_Text) {
    return ReadHeading(BookAttribBeforeH6Key, BookAttribBeforeH2To6Key, io_Text);
}

bool KrdBookAttribs::GetAfterH6(wstring& io_Text) {
    return ReadHeading(BookAttribAfterH6Key, BookAttribAfterH2To6Key, io_Text);
}

bool KrdBookAttribs::GetEndH6(wstring& io_Text) {
    // The last level with a common piece; level 1 has keys of its own and is read without this
    // fallback.
    return ReadHeading(BookAttribEndH6Key, BookAttribEndH2To6Key, io_Text);
}

// ---- plain texts and their setters ---------------------------------------------------------

bool KrdBookAttribs::GetDeweyDecimal(wstring& io_Text) {
    // A plain read, as in most of this group: false when the key is absent, with no default and no
    // change to the stored text.
    return ReadText(BookAttribDeweyDecimalKey, io_Text);
}

bool KrdBookAttribs::GetCaptionBackgrnd(wstring& io_Text) {
    return ReadText(BookAttribCaptionBackgrndKey, io_Text);
}

bool KrdBookAttribs::GetAfterBody(wstring& io_Text) {
    return ReadText(BookAttribAfterBodyKey, io_Text);
}

bool KrdBookAttribs::GetBeforeH1(wstring& io_Text) {
    // Level 1 lies outside the common "H2-6" pieces, so an empty text here stays empty.
    return ReadText(BookAttribBeforeH1Key, io_Text);
}

bool KrdBookAttribs::SetBeforeH1(const wstring& in_Text) {
    return WriteText(BookAttribBeforeH1Key, in_Text);
}

bool KrdBookAttribs::GetAfterH1(wstring& io_Text) {
    return ReadText(BookAttribAfterH1Key, io_Text);
}

bool KrdBookAttribs::GetEndH1(wstring& io_Text) {
    return ReadText(BookAttribEndH1Key, io_Text);
}

bool KrdBookAttribs::GetBeforeH2To6(wstring& io_Text) {
    // Reads the common piece itself. The level getters use it only as a replacement for an empty
    // piece of their own.
    return ReadText(BookAttribBeforeH2To6Key, io_Text);
}

bool KrdBookAttribs::GetAfterH2To6(wstring& io_Text) {
    return ReadText(BookAttribAfterH2To6Key, io_Text);
}

bool KrdBookAttribs::GetEndH2To6(wstring& io_Text) {
    return ReadText(BookAttribEndH2To6Key, io_Text);
}

bool KrdBookAttribs::GetH1Attributes(wstring& io_Text) {
    return ReadText(BookAttribH1AttributesKey, io_Text);
}

bool KrdBookAttribs::GetH2Attributes(wstring& io_Text) {
    // Heading attributes do not go through ReadHeading: there is no common key for them, and an
    // empty value means that the level has none.
    return ReadText(BookAttribH2AttributesKey, io_Text);
}

bool KrdBookAttribs::GetH3Attributes(wstring& io_Text) {
    return ReadText(BookAttribH3AttributesKey, io_Text);
}

bool KrdBookAttribs::GetH4Attributes(wstring& io_Text) {
    return ReadText(BookAttribH4AttributesKey, io_Text);
}

bool KrdBookAttribs::GetH5Attributes(wstring& io_Text) {
    return ReadText(BookAttribH5AttributesKey, io_Text);
}

bool KrdBookAttribs::GetH6Attributes(wstring& io_Text) {
    return ReadText(BookAttribH6AttributesKey, io_Text);
}

bool KrdBookAttribs::GetBodyAttributes(wstring& io_Text) {
    return ReadText(BookAttribBodyAttributesKey, io_Text);
}

bool KrdBookAttribs::SetBodyAttributes(const wstring& in_Text) {
    // Replaces the whole text: to add to it, a caller has to read the old text first and write
    // both together.
    return WriteText(BookAttribBodyAttributesKey, in_Text);
}

bool KrdBookAttribs::GetTableAttributes(wstring& io_Text) {
    return ReadText(BookAttribTableAttributesKey, io_Text);
}

bool KrdBookAttribs::GetBorder(wstring& io_Text) {
    return ReadText(BookAttribBorderKey, io_Text);
}

bool KrdBookAttribs::GetCaptionColor(wstring& io_Text) {
    return ReadText(BookAttribCaptionColorKey, io_Text);
}

bool KrdBookAttribs::GetCopyright(wstring& io_Text) {
    return ReadText(BookAttribCopyrightKey, io_Text);
}

bool KrdBookAttribs::SetCopyright(const wstring& in_Text) {
    return WriteText(BookAttribCopyrightKey, in_Text);
}

bool KrdBookAttribs::GetCopyrightHLinkTxt(wstring& io_Text) {
    return ReadText(BookAttribCopyrightHLinkTxtKey, io_Text);
}

bool KrdBookAttribs::SetCopyrightHLinkTxt(const wstring& in_Text) {
    return WriteText(BookAttribCopyrightHLinkTxtKey, in_Text);
}

bool KrdBookAttribs::GetBeforeCopyright(wstring& io_Text) {
    return ReadText(BookAttribBeforeCopyrightKey, io_Text);
}

bool KrdBookAttribs::GetAfterCopyright(wstring& io_Text) {
    return ReadText(BookAttribAfterCopyrightKey, io_Text);
}

bool KrdBookAttribs::GetAuthor(wstring& io_Text) {
    return ReadText(BookAttribAuthorKey, io_Text);
}

bool KrdBookAttribs::SetAuthor(const wstring& in_Text) {
    return WriteText(BookAttribAuthorKey, in_Text);
}

bool KrdBookAttribs::GetPublisher(wstring& io_Text) {
    return ReadText(BookAttribPublisherKey, io_Text);
}

bool KrdBookAttribs::GetLocNumber(wstring& io_Text) {
    return ReadText(BookAttribLocNumberKey, io_Text);
}

bool KrdBookAttribs::SetLocNumber(const wstring& in_Text) {
    return WriteText(BookAttribLocNumberKey, in_Text);
}

bool KrdBookAttribs::GetBookVersion(wstring& io_Text) {
    return ReadText(BookAttribBookVersionKey, io_Text);
}

bool KrdBookAttribs::GetMinPcEngineVersion(wstring& io_Text) {
    return ReadText(BookAttribMinPcEngineVersionKey, io_Text);
}

bool KrdBookAttribs::SetOriginalVersion(const wstring& in_Text) {
    // Overwrites without asking whether an original version is already kept. GetOriginalVersion
    // calls it only after finding none.
    return WriteText(BookAttribOriginalVersionKey, in_Text);
}

bool KrdBookAttribs::GetCellSpacing(wstring& io_Text) {
    return ReadText(BookAttribCellSpacingKey, io_Text);
}

bool KrdBookAttribs::GetTextDate(wstring& io_Text) {
    // Handed out as the text that is stored; the date is neither parsed nor checked here.
    return ReadText(BookAttribTextDateKey, io_Text);
}

bool KrdBookAttribs::GetCompileDate(wstring& io_Text) {
    return ReadText(BookAttribCompileDateKey, io_Text);
}

bool KrdBookAttribs::GetUpdatePacketCreated(wstring& io_Text) {
    return ReadText(BookAttribUpdatePacketCreatedKey, io_Text);
}

bool KrdBookAttribs::SetUpdatePacketCreated(const wstring& in_Text) {
    return WriteText(BookAttribUpdatePacketCreatedKey, in_Text);
}

bool KrdBookAttribs::GetLastLookedForPacket(wstring& io_Text) {
    return ReadText(BookAttribLastLookedForPacketKey, io_Text);
}

bool KrdBookAttribs::SetLastLookedForPacket(const wstring& in_Text) {
    return WriteText(BookAttribLastLookedForPacketKey, in_Text);
}

bool KrdBookAttribs::GetUpdateLastChecked(wstring& io_Text) {
    // One of the keys that IsCopyableKey holds back: it tells when this copy of the book was
    // checked, which says nothing about another copy.
    return ReadText(BookAttribUpdateLastCheckedKey, io_Text);
}

bool KrdBookAttribs::SetUpdateLastChecked(const wstring& in_Text) {
    return WriteText(BookAttribUpdateLastCheckedKey, in_Text);
}

bool KrdBookAttribs::GetHowOftenToCheck(wstring& io_Text) {
    // Has no default, unlike the recheck interval: an absent key gives false and the caller has to
    // choose.
    return ReadText(BookAttribHowOftenToCheckKey, io_Text);
}

bool KrdBookAttribs::SetHowOftenToCheck(const wstring& in_Text) {
    return WriteText(BookAttribHowOftenToCheckKey, in_Text);
}

bool KrdBookAttribs::SetHowOftenToRecheck(const wstring& in_Text) {
    // The text is stored unchecked. GetHowOftenToRecheck replaces an unusable value when it reads,
    // so what comes back can differ from what was written: "0" comes back as "1".
    return WriteText(BookAttribHowOftenToRecheckKey, in_Text);
}

bool KrdBookAttribs::SetUrlForUpdates(const wstring& in_Text) {
    // Stored as given. GetUrlForUpdates swaps the server's root on reading, so an address on the
    // CGI server does not come back in the same form.
    return WriteText(BookAttribUrlForUpdatesKey, in_Text);
}

bool KrdBookAttribs::SetUpdatesSiteUser(const wstring& in_Text) {
    // Once a user name is stored, GetUpdatesSiteUser gives it in place of the server's general
    // one, even when the stored text is empty.
    return WriteText(BookAttribUpdatesSiteUserKey, in_Text);
}

bool KrdBookAttribs::SetUpdatesSitePasswrd(const wstring& in_Text) {
    return WriteText(BookAttribUpdatesSitePasswrdKey, in_Text);
}

bool KrdBookAttribs::GetUpdateVersion(wstring& io_Text) {
    // Also the source from which GetOriginalVersion takes its value when no original version has
    // been kept.
    return ReadText(BookAttribUpdateVersionKey, io_Text);
}

bool KrdBookAttribs::SetUpdateVersion(const wstring& in_Text) {
    // Does not touch the original version. A caller that wants the present number kept as the
    // original one has to ask for the original version before it writes a new number here.
    return WriteText(BookAttribUpdateVersionKey, in_Text);
}

bool KrdBookAttribs::GetUpdateFilename(wstring& io_Text) {
    return ReadText(BookAttribUpdateFilenameKey, io_Text);
}

bool KrdBookAttribs::SetUpdateFilename(const wstring& in_Text) {
    return WriteText(BookAttribUpdateFilenameKey, in_Text);
}

bool KrdBookAttribs::GetUpdatesRegistInfo(wstring& io_Text) {
    return ReadText(BookAttribUpdatesRegistInfoKey, io_Text);
}

bool KrdBookAttribs::SetUpdatesRegistInfo(const wstring& in_Text) {
    return WriteText(BookAttribUpdatesRegistInfoKey, in_Text);
}

bool KrdBookAttribs::GetUpdateNextExpected(wstring& io_Text) {
    return ReadText(BookAttribUpdateNextExpectedKey, io_Text);
}

bool KrdBookAttribs::SetUpdateNextExpected(const wstring& in_Text) {
    return WriteText(BookAttribUpdateNextExpectedKey, in_Text);
}

bool KrdBookAttribs::SetSubscriptionSite(const wstring& in_Text) {
    // Stored unchanged, and rewritten only on reading by GetSubscriptionSite.
    return WriteText(BookAttribSubscriptionSiteKey, in_Text);
}

bool KrdBookAttribs::GetDefaultBookshelf(wstring& io_Text) {
    return ReadText(BookAttribDefaultBookshelfKey, io_Text);
}

bool KrdBookAttribs::SetDefaultBookshelf(const wstring& in_Text) {
    return WriteText(BookAttribDefaultBookshelfKey, in_Text);
}

bool KrdBookAttribs::GetDefShelfInternal(wstring& io_Text) {
    return ReadText(BookAttribDefShelfInternalKey, io_Text);
}

bool KrdBookAttribs::SetIsbn(const wstring& in_Text) {
    // Writes the key "ISBN", while GetRealIsbn reads "RealISBN": they are two records, and a value
    // set here does not come back from that getter.
    return WriteText(BookAttribIsbnKey, in_Text);
}

bool KrdBookAttribs::GetRealIsbn(wstring& io_Text) {
    return ReadText(BookAttribRealIsbnKey, io_Text);
}

bool KrdBookAttribs::GetBeforeP(wstring& io_Text) {
    return ReadText(BookAttribBeforePKey, io_Text);
}

bool KrdBookAttribs::GetAfterP(wstring& io_Text) {
    // The key holds the closing tag, "After </p>", while its counterpart has the opening one,
    // "Before <p>".
    return ReadText(BookAttribAfterPKey, io_Text);
}

bool KrdBookAttribs::GetBeforeCaption(wstring& io_Text) {
    return ReadText(BookAttribBeforeCaptionKey, io_Text);
}

bool KrdBookAttribs::GetAfterCaption(wstring& io_Text) {
    return ReadText(BookAttribAfterCaptionKey, io_Text);
}

bool KrdBookAttribs::GetWebSiteName(wstring& io_Text) {
    return ReadText(BookAttribWebSiteNameKey, io_Text);
}

bool KrdBookAttribs::GetWebSiteUrl(wstring& io_Text) {
    // Given as stored, without the server replacement that the update and subscription addresses
    // go through.
    return ReadText(BookAttribWebSiteUrlKey, io_Text);
}

bool KrdBookAttribs::GetBeforeTable(wstring& io_Text) {
    return ReadText(BookAttribBeforeTableKey, io_Text);
}

bool KrdBookAttribs::GetAfterTable(wstring& io_Text) {
    return ReadText(BookAttribAfterTableKey, io_Text);
}

bool KrdBookAttribs::GetBeforeChildHyperlinks(wstring& io_Text) {
    return ReadText(BookAttribBeforeChildHyperlinksKey, io_Text);
}

bool KrdBookAttribs::GetBeforeIndexLevel(wstring& io_Text) {
    return ReadText(BookAttribBeforeIndexLevelKey, io_Text);
}

bool KrdBookAttribs::GetAfterIndexLevel(wstring& io_Text) {
    return ReadText(BookAttribAfterIndexLevelKey, io_Text);
}

bool KrdBookAttribs::GetBeforeIndexList(wstring& io_Text) {
    return ReadText(BookAttribBeforeIndexListKey, io_Text);
}

bool KrdBookAttribs::GetAfterIndexList(wstring& io_Text) {
    return ReadText(BookAttribAfterIndexListKey, io_Text);
}

bool KrdBookAttribs::GetIndexItem(wstring& io_Text) {
    return ReadText(BookAttribIndexItemKey, io_Text);
}

bool KrdBookAttribs::GetHyperlinkNextPage(wstring& io_Text) {
    return ReadText(BookAttribHyperlinkNextPageKey, io_Text);
}

bool KrdBookAttribs::GetHyperlinkPrevPage(wstring& io_Text) {
    return ReadText(BookAttribHyperlinkPrevPageKey, io_Text);
}

bool KrdBookAttribs::GetBeforeTocList(wstring& io_Text) {
    return ReadText(BookAttribBeforeTocListKey, io_Text);
}

bool KrdBookAttribs::GetAfterTocList(wstring& io_Text) {
    return ReadText(BookAttribAfterTocListKey, io_Text);
}

bool KrdBookAttribs::GetFirstTocItem(wstring& io_Text) {
    return ReadText(BookAttribFirstTocItemKey, io_Text);
}

bool KrdBookAttribs::GetLastTocItem(wstring& io_Text) {
    return ReadText(BookAttribLastTocItemKey, io_Text);
}

bool KrdBookAttribs::GetAspPrefix(wstring& io_Text) {
    return ReadText(BookAttribAspPrefixKey, io_Text);
}

bool KrdBookAttribs::GetBeforeMediaList(wstring& io_Text) {
    return ReadText(BookAttribBeforeMediaListKey, io_Text);
}

bool KrdBookAttribs::GetBeforeMediaListOnlyTitle(wstring& io_Text) {
    return ReadText(BookAttribBeforeMediaListOnlyTitleKey, io_Text);
}

bool KrdBookAttribs::GetAfterMediaList(wstring& io_Text) {
    return ReadText(BookAttribAfterMediaListKey, io_Text);
}

bool KrdBookAttribs::GetHyperlinkAttributes(wstring& io_Text) {
    return ReadText(BookAttribHyperlinkAttributesKey, io_Text);
}

// ---- special and defaulted accessors -------------------------------------------------------

bool KrdBookAttribs::GetJava(wstring& io_Text) {
    // The PC's own key goes first, and the general one is read only when the first read fails. An
    // empty "JavaPC" that is found therefore wins over a filled "Java"; this differs from the
    // headings, where an empty text leads on to the common key.
    return ReadText(BookAttribJavaPcKey, io_Text) || ReadText(BookAttribJavaKey, io_Text);
}

bool KrdBookAttribs::GetTableAttributeType(std::vector<wstring>& io_Names,
                                           std::vector<wstring>& io_Values) {
    // One key yields two lists, names and values, so it needs the store's pair reader and not
    // ReadText.
    return m_pPreferences &&
           m_pPreferences->GetPairs(BookAttribTableAttributeTypeKey, io_Names, io_Values);
}

bool KrdBookAttribs::GetFullScreenWidth(std::int32_t& io_lWidth) {
    // Tested apart from the read, because the two failures have different answers: no store is
    // false, an absent key is the default with true.
    if (!m_pPreferences) {
        return false;
    }
    if (!m_pPreferences->GetLong(BookAttribFullScreenWidthKey, io_lWidth)) {
        io_lWidth = kDefaultFullScreenWidth;
    }
    return true;
}

bool KrdBookAttribs::GetMergingLevel(std::uint16_t& io_wLevel) {
    // Read into a local variable first: the store works with signed shorts and the caller's level
    // is unsigned. On failure the caller's value stays as it was.
    std::int16_t sLevel = 0;
    if (!m_pPreferences || !m_pPreferences->GetShort(BookAttribMergingLevelKey, sLevel)) {
        return false;
    }
    // The cast keeps the 16 bits, so a stored -1 comes out as 65535.
    io_wLevel = static_cast<std::uint16_t>(sLevel);
    return true;
}

bool KrdBookAttribs::GetOpenLevel(std::uint16_t& io_wLevel) {
    if (!m_pPreferences) {
        return false;
    }
    std::int16_t sLevel = 0;
    // A stored 1 becomes 0 and a stored 3 becomes 2. The subtraction is unsigned, so a stored 0
    // wraps round to 65535 and not to a negative level.
    if (m_pPreferences->GetShort(BookAttribOpenLevelKey, sLevel)) {
        // Stored counting from 1, answered counting from 0.
        io_wLevel = static_cast<std::uint16_t>(static_cast<std::uint16_t>(sLevel) - 1U);
    } else {
        // No subtraction here: the default already counts from 0, so taking 1 away would open one
        // level too few.
        io_wLevel = kDefaultOpenLevel;
    }
    return true;
}

bool KrdBookAttribs::GetCopyrightsPage(wstring& io_Text) {
    if (!m_pPreferences) {
        return false;
    }
    // Cleared before the read, so an absent key leaves an empty page name and not the text of an
    // earlier call. Without a store the text is left alone.
    io_Text.clear();
    std::int32_t lPage = 0;
    if (!m_pPreferences->GetLong(BookAttribCopyrightsPageKey, lPage)) {
        return false;
    }
    // Ten padded digits, of which the page name keeps the last nine.
    wstring digits;
    // Page 42 becomes "0000000042", and the next line makes it "000000042". The largest 32-bit
    // number has ten digits, so the length does not change with the value.
    FormatULong(digits, static_cast<std::uint32_t>(lPage), true);
    // Drops the billions digit: 1234567890 would give "234567890". The padding matters, since
    // without it page 42 would lose its 4.
    io_Text = digits.substr(1);
    return true;
}

bool KrdBookAttribs::GetOverviewPage(std::int32_t& io_lPage) {
    return m_pPreferences && m_pPreferences->GetLong(BookAttribOverviewPageKey, io_lPage);
}

bool KrdBookAttribs::GetSearchMdbFirst(bool& io_bValue) {
    // An absent key reads as false, with true as the answer, so only a missing store makes the
    // call fail.
    return ReadDefaultedBool(BookAttribSearchMdbFirstKey, false, io_bValue);
}

bool KrdBookAttribs::GetSearchEngineType(std::int32_t& io_lType) {
    // Absent means type 1. The answer is true even then, so callers need no default of their own.
    return ReadDefaultedByte(BookAttribSearchEngineTypeKey, kDefaultSearchEngineType, io_lType);
}

bool KrdBookAttribs::GetMediaSearchEngineType(std::int32_t& io_lType) {
    return ReadDefaultedByte(BookAttribMediaSearchEngineTypeKey, kDefaultMediaSearchEngineType,
                             io_lType);
}

bool KrdBookAttribs::GetTableType(std::int32_t& io_lType) {
    return ReadDefaultedByte(BookAttribTableTypeKey, kDefaultTableType, io_lType);
}

bool KrdBookAttribs::GetSearchLanguage(std::int32_t& io_lLanguage) {
    if (!m_pPreferences) {
        return false;
    }
    // Loaded with the default, which stands when GetShort does not set another value; its answer
    // is not looked at.
    std::int16_t sLanguage = kDefaultSearchLanguage;
    m_pPreferences->GetShort(BookAttribSearchLanguageKey, sLanguage);
    // Goes through the unsigned type before widening, so a stored -1 becomes 65535; a direct
    // assignment would give -1.
    io_lLanguage = static_cast<std::uint16_t>(sLanguage);
    return true;
}

std::uint16_t KrdBookAttribs::GetHyperQueryStatus() {
    // The status is the return value itself, so there is no room for a failure: a missing store,
    // an absent key and a stored 0 all give 0.
    std::int16_t sStatus = 0;
    if (m_pPreferences) {
        m_pPreferences->GetShort(BookAttribHyperQueryStatusKey, sStatus);
    }
    return static_cast<std::uint16_t>(sStatus);
}

bool KrdBookAttribs::GetHighlightQry(bool& io_bValue) {
    return ReadDefaultedBool(BookAttribHighlightQryKey, false, io_bValue);
}

bool KrdBookAttribs::GetNoOfHighlights(std::uint16_t& io_wCount) {
    std::int16_t sCount = 0;
    // No default: a book without this key gives false and leaves the count to the caller.
    if (!m_pPreferences || !m_pPreferences->GetShort(BookAttribNoOfHighlightsKey, sCount)) {
        return false;
    }
    // Undoes the cast made in SetNoOfHighlights: 40000 is stored as -25536 and comes back as
    // 40000.
    io_wCount = static_cast<std::uint16_t>(sCount);
    return true;
}

bool KrdBookAttribs::SetNoOfHighlights(std::uint16_t in_wCount) {
    // The store has only signed shorts, so counts above 32767 are stored as negative numbers and
    // turned back by the getter.
    return m_pPreferences && m_pPreferences->SetShort(BookAttribNoOfHighlightsKey,
                                                      static_cast<std::int16_t>(in_wCount));
}

bool KrdBookAttribs::GetWebSiteAttached(bool& io_bValue) {
    return ReadDefaultedBool(BookAttribWebSiteAttachedKey, false, io_bValue);
}

bool KrdBookAttribs::GetOriginalVersion(wstring& io_Text) {
    if (!m_pPreferences) {
        return false;
    }
    // A value already kept is final: later changes of the update version do not reach it through
    // this getter.
    if (ReadText(BookAttribOriginalVersionKey, io_Text)) {
        return true;
    }
    // With neither key present there is nothing to answer and nothing to keep, so no record is
    // written.
    if (!GetUpdateVersion(io_Text)) {
        return false;
    }
    // The first update number asked for is kept as the original one. A copy that cannot be
    // written (a distribution disk's) still knows the value: the record is only not kept.
    SetOriginalVersion(io_Text);
    return true;
}

bool KrdBookAttribs::GetPacketFree(bool& io_bValue) {
    // Unlike most of the yes-or-no getters it has no default: an absent key makes the call itself
    // answer false, so the caller has to look at the answer before the value.
    return m_pPreferences && m_pPreferences->GetBool(BookAttribPacketFreeKey, io_bValue);
}

bool KrdBookAttribs::SetPacketFree(bool in_bValue) {
    return m_pPreferences && m_pPreferences->SetBool(BookAttribPacketFreeKey, in_bValue);
}

bool KrdBookAttribs::GetHowOftenToRecheck(wstring& io_Text) {
    if (!m_pPreferences) {
        return false;
    }
    // Three cases: an absent key gives "14", a value that does not come to a day gives "1", and
    // anything else is handed out as the stored text. A stored "0" thus reads as "1" and "30"
    // stays "30". The table is not corrected.
    if (!m_pPreferences->GetString(BookAttribHowOftenToRecheckKey, io_Text)) {
        io_Text = kDefaultRecheckDays;
    } else if (static_cast<std::uint16_t>(TextToLong(io_Text)) < 1) {
        // Not a day count: check again the next day.
        io_Text = kShortestRecheckDays;
    }
    return true;
}

bool KrdBookAttribs::GetUrlBase(wstring& io_Text) {
    // Held in a variable because the default and the text to find must begin with the same root.
    // Only then does the replacement match in the default too, which comes out as the web server's
    // root, its redirect script and the unchanged query.
    const wstring cgiRoot = GetScriptServerRoot();
    return ReadRedirect(BookAttribUrlBaseKey, cgiRoot + kCgiRedirectScript + kBookMediaQuery,
                        cgiRoot + kCgiRedirectScript, GetWebServerRoot() + kWebRedirectScript,
                        io_Text);
}

bool KrdBookAttribs::GetSubscriptionSite(wstring& io_Text) {
    // The same steps as for the base address: a stored or default address that holds the CGI root
    // and script gets the web server's root and script in their place.
    const wstring cgiRoot = GetScriptServerRoot();
    return ReadRedirect(
        BookAttribSubscriptionSiteKey, cgiRoot + kCgiRedirectScript + kSubscriptionQuery,
        cgiRoot + kCgiRedirectScript, GetWebServerRoot() + kWebRedirectScript, io_Text);
}

bool KrdBookAttribs::GetUrlForUpdates(wstring& io_Text) {
    // Here the root alone is exchanged and the script path behind it is kept. The default is the
    // CGI root itself, so an absent key gives just the root of the web server.
    const wstring cgiRoot = GetScriptServerRoot();
    return ReadRedirect(BookAttribUrlForUpdatesKey, cgiRoot, cgiRoot, GetWebServerRoot(), io_Text);
}

bool KrdBookAttribs::GetUpdatesSiteUser(wstring& io_Text) {
    // The book's own user name wins over the general one of the server. The default is fetched
    // before the read, whether or not it is needed.
    return ReadDefaultedText(BookAttribUpdatesSiteUserKey, GetServerUserName(), io_Text);
}

bool KrdBookAttribs::GetUpdatesSitePasswrd(wstring& io_Text) {
    // Falls back separately from the user name, so a book that stores only one of the two gets the
    // other from the server's settings.
    return ReadDefaultedText(BookAttribUpdatesSitePasswrdKey, GetServerPassword(), io_Text);
}

bool KrdBookAttribs::GetLastVersionFound(std::int32_t& io_lVersion) {
    // Sets 0 even without a store, where most getters leave the caller's value alone. An absent
    // key has no default set here; the answer is the store's.
    if (!m_pPreferences) {
        io_lVersion = 0;
        return false;
    }
    return m_pPreferences->GetLong(BookAttribLastVersionFoundKey, io_lVersion);
}

bool KrdBookAttribs::SetLastVersionFound(std::int32_t in_lVersion) {
    return m_pPreferences && m_pPreferences->SetLong(BookAttribLastVersionFoundKey, in_lVersion);
}

bool KrdBookAttribs::GetCurrentPacketVersion(std::int32_t& io_lVersion) {
    // Handled like the last version found, so the two numbers start from the same 0 when there is
    // no store.
    if (!m_pPreferences) {
        io_lVersion = 0;
        return false;
    }
    return m_pPreferences->GetLong(BookAttribCurrentPacketVersionKey, io_lVersion);
}

bool KrdBookAttribs::SetCurrentPacketVersion(std::int32_t in_lVersion) {
    return m_pPreferences &&
           m_pPreferences->SetLong(BookAttribCurrentPacketVersionKey, in_lVersion);
}

bool KrdBookAttribs::GetUpdateStatus(std::int32_t& io_lStatus) {
    if (!m_pPreferences) {
        return false;
    }
    // An absent key gives both the default 1 and the answer false: a caller may use the value
    // without looking at the answer, or use the answer to see that no status was ever stored.
    if (!m_pPreferences->GetLong(BookAttribUpdateStatusKey, io_lStatus)) {
        io_lStatus = kDefaultUpdateStatus;
        return false;
    }
    return true;
}

bool KrdBookAttribs::SetUpdateStatus(std::int32_t in_lStatus) {
    return m_pPreferences && m_pPreferences->SetLong(BookAttribUpdateStatusKey, in_lStatus);
}

bool KrdBookAttribs::GetUpdateActiveStatus(bool& io_bActive) {
    // The answer is dropped on purpose, because it is false for an absent key. Here absent simply
    // means active, and the value has already been set to true.
    ReadLongFlag(BookAttribUpdateActiveStatusKey, true, io_bActive);
    // Reports only whether there was a store; without one the flag has not been set and must not
    // be used.
    return m_pPreferences != nullptr;
}

bool KrdBookAttribs::SetUpdateActiveStatus(bool in_bActive) {
    // Must go through the long form, as the getter does, since the two share one way of storing
    // the flag.
    return WriteLongFlag(BookAttribUpdateActiveStatusKey, in_bActive);
}

bool KrdBookAttribs::GetUpdatesCgiPath(wstring& io_Text) {
    // The default is a path only; it names no server.
    return ReadDefaultedText(BookAttribUpdatesCgiPathKey, kDefaultUpdatesCgiPath, io_Text);
}

bool KrdBookAttribs::GetUpdateServerName(wstring& io_Text) {
    // The default comes from outside this class and is given for an absent key with the answer
    // true.
    return ReadDefaultedText(BookAttribUpdateServerNameKey, DefaultUpdateServerName, io_Text);
}

bool KrdBookAttribs::GetTurnedUpdateOff(bool& io_bOff) {
    // Here the answer of ReadLongFlag is passed on: an absent key gives "not turned off" together
    // with false, in contrast to the active status, which answers true in that case.
    return ReadLongFlag(BookAttribTurnedUpdateOffKey, false, io_bOff);
}

bool KrdBookAttribs::SetTurnedUpdateOff(bool in_bOff) {
    // Turning updates off writes only this flag; the active status is a separate record and keeps
    // its value.
    return WriteLongFlag(BookAttribTurnedUpdateOffKey, in_bOff);
}

bool KrdBookAttribs::GetInvisibleUpdate(bool& io_bValue) {
    // Read as a bool, not as a long like the two update flags before it, to match
    // SetInvisibleUpdate, which writes it with SetBool.
    return ReadDefaultedBool(BookAttribInvisibleUpdateKey, false, io_bValue);
}

bool KrdBookAttribs::SetInvisibleUpdate(bool in_bValue) {
    return m_pPreferences && m_pPreferences->SetBool(BookAttribInvisibleUpdateKey, in_bValue);
}

bool KrdBookAttribs::GetUpdatePacketSize(std::int32_t& io_lSize) {
    if (!m_pPreferences) {
        return false;
    }
    // An absent size reads as 0 with the answer true, so a caller cannot tell an unknown size from
    // a stored 0.
    if (!m_pPreferences->GetLong(BookAttribUpdatePacketSizeKey, io_lSize)) {
        io_lSize = 0;
    }
    return true;
}

bool KrdBookAttribs::SetUpdatePacketSize(std::int32_t in_lSize) {
    return m_pPreferences && m_pPreferences->SetLong(BookAttribUpdatePacketSizeKey, in_lSize);
}

// ---- pictures ------------------------------------------------------------------------------

bool KrdBookAttribs::ExportBackground(const wstring& in_Path) {
    // The picture goes from the table to a file and does not pass through the caller's memory as a
    // text would. False covers both a missing store and an export that did not succeed.
    return m_pPreferences && m_pPreferences->ExportValueToFile(BookAttribBackgroundKey, in_Path);
}

bool KrdBookAttribs::ExportAdditionalGifFile(const wstring& in_Path) {
    return m_pPreferences &&
           m_pPreferences->ExportValueToFile(BookAttribAdditionalGifFileKey, in_Path);
}

bool KrdBookAttribs::ExportGifFiles(const wstring& in_PathPrefix) {
    // The one case that answers false. Once there is a store the answer is true, even for a book
    // that has no numbered pictures at all.
    if (!m_pPreferences) {
        return false;
    }
    // The answer does not say which pictures were written: a reader finds the files or not.
    m_pPreferences->ExportIndexedValues(BookAttribGifFileKey, in_PathPrefix, kHighestGifFile);
    return true;
}
