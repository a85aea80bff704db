/*
 * Keeps the accounts of a shared library: it checks names and passwords, turns a password into a
 * short salted check value and gives a user a folder. Most account operations first move the users
 * navigator to a record, then read, change, save or delete whatever item it stands on, so the
 * navigator's position is shared state between the steps. A successful login passes name and
 * password to the library and sets the administrator flag that adding, updating and deleting
 * consult. The folder half refuses bad names itself before it creates or removes anything on disk.
 */
#include "engines/KreNetwork.h"

#include <vector>

#include "Navigator/Source/KrnDONav.h"
#include "Navigator/Source/KrnNavigatorType.h"
#include "datamodel/KrdDOID.h"
#include "datamodel/KrdLibraryKind.h"
#include "datamodel/KrdLibraryNames.h"
#include "datamodel/KrdNetworkUserDO.h"
#include "foundation/KruText.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruFolderTree.h"
#include "foundation/files/KruPathText.h"
#include "library/KrdBinderImportsName.h"
#include "library/KrdLibrary.h"
#include "platform/ByteOrder.h"
#include "platform/password/PasswordHash.h"
#include "preferences/KreNetworkAccounts.h"

namespace {

// The characters of base64 kept after the ":" of a check value (the field holds 12).
constexpr std::size_t kCheckCharacters = 11;
// The bytes of the hash the characters are taken from.
constexpr std::size_t kHashBytes = 16;
constexpr char16_t kCheckMark = u':';

// Writes the low byte first whatever the machine, so that a check value made on one computer
// matches on another: "a" becomes 61 00.
void AppendUnits(std::vector<std::uint8_t>& io_Bytes, const wstring& in_Text) {
    for (char16_t c : in_Text) {
        std::uint8_t unit[2];
        plat::StoreLe16(unit, static_cast<std::uint16_t>(c));
        io_Bytes.insert(io_Bytes.end(), unit, unit + 2);
    }
}

// The cast is needed because GetID is not const. A record without an ID gives 0, so a value
// computed before the record has its ID would differ from the one computed at login.
std::uint32_t IDOf(const KrdNetworkUserDO& in_User) {
    KrdDOID* pID = const_cast<KrdNetworkUserDO&>(in_User).GetID(nullptr, false);
    return pID != nullptr ? pID->GetValue() : 0;
}

}  // namespace

// ---- KreNetwork ---------------------------------------------------------------------------

KreNetwork::KreNetwork(KrdLibrary* in_pLibrary, KrnControlTower* in_pControlTower)
    : m_pLibrary(in_pLibrary) {
    // Without a tower m_pUsers stays null. Each method that uses it tests for that, directly or
    // through FindUser, and Login then answers kNoSuchUser for valid entries.
    if (in_pControlTower != nullptr) {
        m_pUsers = std::make_unique<KrnDONav>(in_pControlTower, KrnNavigatorType::kNetworkUsers,
                                              nullptr, nullptr, 0);
    }
}

// Defined here because the header only declares KrnDONav, and the unique_ptr needs the complete
// class to delete it.
KreNetwork::~KreNetwork() = default;

bool KreNetwork::HasUsers() {
    return m_pUsers != nullptr && m_pUsers->GetNumberOfObjects() > 0;
}

bool KreNetwork::HasSeveralUsers() {
    return m_pUsers != nullptr && m_pUsers->GetNumberOfObjects() > 1;
}

// Both searches leave the navigator on the record they find, which is what CurrentUser then
// returns. With "Bob" and "BOB" in an older table, asking for "BOB" passes over "Bob" in the first
// loop; asking for "bob" matches neither exactly and falls to the second search.
bool KreNetwork::FindUser(const wstring& in_Name) {
    if (m_pUsers == nullptr) {
        return false;
    }
    // The exact spelling first: an older table may hold names that differ only in case.
    for (KrdDO* pDO = m_pUsers->GoToFirst(); pDO != nullptr; pDO = m_pUsers->GoToNext()) {
        if (dynamic_cast<KrdNetworkUserDO*>(pDO) != nullptr && pDO->GetName() == in_Name) {
            return true;
        }
    }
    // Then any spelling (the record's own comparison ignores case).
    KrdNetworkUserDO probe;
    probe.SetName(in_Name);
    return m_pUsers->GoToDO(&probe);
}

// Looser than the tests in Login, AddUser and DeleteUser, which compare a name with GetAdminName()
// exactly.
bool KreNetwork::IsAdminName(const wstring& in_Name) {
    return ToLowerText(in_Name) == ToLowerText(GetAdminName());
}

// The order of the tests matters: IsSingleName refuses an empty name, so back() is not reached on
// one.
bool KreNetwork::IsValidUserName(const wstring& in_Name) {
    // A trailing dot or blank is dropped from a folder name ("bob." names the folder "bob"),
    // and the table drops trailing blanks: such a name would share another user's folder or
    // lose its record.
    return in_Name.size() <= kMaxNameLength && IsValidFileName(in_Name) && IsSingleName(in_Name) &&
           in_Name.back() != u'.' && in_Name.back() != u' ';
}

// An empty password passes, since a user may have none. A stored check value typed as a password
// fails, because it holds ":".
bool KreNetwork::IsValidPassword(const wstring& in_Password) {
    return IsValidFileName(in_Password);
}

// The salt material is the ID in 4 bytes and the lower-case name in 2 bytes a character: for ID 5
// and "Bob", 4 + 6 = 10 bytes. Changing a record's ID or the letters of its name makes its stored
// value useless, while changing only letter case does not. The password itself keeps its case.
wstring KreNetwork::MakeCheckValue(const KrdNetworkUserDO& in_User, const wstring& in_Password) {
    std::vector<std::uint8_t> material(4);
    plat::StoreLe32(material.data(), IDOf(in_User));
    AppendUnits(material, ToLowerText(in_User.GetName()));
    std::vector<std::uint8_t> password;
    AppendUnits(password, in_Password);
    auto hash =
        plat::password::HashPassword(password, plat::password::DeriveSalt(material), kHashBytes);
    if (!hash.IsOk()) {
        return {};
    }
    // 16 bytes encode to more than 20 base64 characters, so taking 11 stays within the text. With
    // the mark that makes 12, the full width of the field.
    const std::string text = plat::password::EncodeBase64(hash.Value());
    wstring value(1, kCheckMark);
    value.append(text.begin(), text.begin() + kCheckCharacters);
    return value;
}

KrdNetworkUserDO* KreNetwork::CurrentUser() {
    return m_pUsers != nullptr ? dynamic_cast<KrdNetworkUserDO*>(m_pUsers->GetCurrentDO())
                               : nullptr;
}

// io_User must be the navigator's current item, because SaveCurrent writes that one. Other changes
// already made to the record go out with the same save. The value is computed first, so a failed
// hash leaves the stored password untouched.
bool KreNetwork::SavePassword(KrdNetworkUserDO& io_User, const wstring& in_Password) {
    const wstring value = MakeCheckValue(io_User, in_Password);
    if (value.empty()) {
        return false;
    }
    io_User.SetPassword(value);
    return m_pUsers->SaveCurrent();
}

bool KreNetwork::CheckPassword(KrdNetworkUserDO& io_User, const wstring& in_Password) {
    const wstring stored = io_User.GetPassword();
    // A record holding ":" alone also takes this branch, and its 1 character cannot equal the 12
    // computed.
    if (!stored.empty() && stored[0] == kCheckMark) {
        const wstring value = MakeCheckValue(io_User, in_Password);
        return !value.empty() &&
               plat::password::EqualInConstantTime(NarrowText(value), NarrowText(stored));
    }
    // A clear value of an older version: accepted once, then replaced by its check value. A
    // failed rewrite leaves the clear value, to be replaced at the next login.
    if (stored != in_Password) {
        return false;
    }
    SavePassword(io_User, in_Password);
    return true;
}

std::int32_t KreNetwork::CheckEntries(const wstring& in_Name, const wstring& in_Password,
                                      const wstring& in_Confirmation) {
    if (!IsValidUserName(in_Name)) {
        return kInvalidName;
    }
    // Validity comes before agreement: "ok" with the confirmation "x:" answers kInvalidPassword,
    // not kPasswordMismatch.
    if (!IsValidPassword(in_Confirmation) || !IsValidPassword(in_Password)) {
        return kInvalidPassword;
    }
    if (in_Password != in_Confirmation) {
        return kPasswordMismatch;
    }
    return kEntriesValid;
}

// A refused login returns before the library's user and the administrator flag are touched, so an
// earlier login stays in force. The navigator may have moved all the same.
std::int32_t KreNetwork::Login(const wstring& in_Name, const wstring& in_Password) {
    if (!IsValidUserName(in_Name)) {
        return kInvalidName;
    }
    if (!IsValidPassword(in_Password)) {
        return kInvalidPassword;
    }
    if (!FindUser(in_Name)) {
        return kNoSuchUser;
    }
    KrdNetworkUserDO* pUser = CurrentUser();
    if (pUser == nullptr) {
        return kFailed;
    }
    if (!CheckPassword(*pUser, in_Password)) {
        return kPasswordMismatch;
    }
    if (m_pLibrary == nullptr) {
        return kFailed;
    }
    // The name as the record holds it: the library's per-user paths and the administrator's
    // test then see one spelling, whatever the user typed.
    const wstring name = pUser->GetName();
    m_pLibrary->SetNetworkUser(name, in_Password);
    // Typing "admin" finds the record "Admin", whose own spelling passes this exact test.
    m_bAdminLoggedIn = name == GetAdminName();
    return m_bAdminLoggedIn ? kDoneForAdmin : kDoneForUser;
}

std::int32_t KreNetwork::AddUser(const wstring& in_Name, const wstring& in_Password,
                                 const wstring& in_Confirmation, const wstring& in_LastName,
                                 const wstring& in_FirstName, bool in_bMakeCurrent) {
    if (m_pUsers == nullptr || m_pLibrary == nullptr) {
        return kFailed;
    }
    // Worked out before the insert, since HasUsers is true afterwards, and used again below when
    // the new user becomes current.
    const bool bFirstAdmin = !HasUsers() && in_Name == GetAdminName();
    if (!m_bAdminLoggedIn && !bFirstAdmin) {
        return kFailed;
    }
    if (const std::int32_t lCode = CheckEntries(in_Name, in_Password, in_Confirmation);
        lCode != kEntriesValid) {
        return lCode;
    }
    KrdNetworkUserDO record;
    record.SetName(in_Name);
    record.SetLastName(in_LastName);
    record.SetFirstName(in_FirstName);
    // Matches no password until the check value, which needs the record's ID, is saved.
    record.SetPassword(wstring(1, kCheckMark));
    m_pUsers->GoToLast();
    // Compares without regard to case, so "Bob" is refused when "bob" exists.
    if (m_pUsers->GoToDO(&record)) {
        return kUserExists;
    }
    if (!m_pUsers->InsertDO(&record, true, true)) {
        return kFailed;
    }
    KrdNetworkUserDO* pUser = CurrentUser();
    // The insert comes first because the salt needs the record's ID. If this step fails the record
    // remains with ":" alone, and UpdateUser can still give it a password.
    if (pUser == nullptr || !SavePassword(*pUser, in_Password)) {
        return kFailed;
    }
    if (in_bMakeCurrent) {
        m_pLibrary->SetNetworkUser(in_Name, in_Password);
        // The library's user has changed, so an administrator who adds somebody else as current
        // loses the right to manage users.
        m_bAdminLoggedIn = bFirstAdmin;
    }
    if (!KrdNetwork(m_pLibrary).CreateUserFolder(in_Name)) {
        return kFailed;
    }
    return in_Name == GetAdminName() ? kDoneForAdmin : kDoneForUser;
}

std::int32_t KreNetwork::UpdateUser(const wstring& in_Name, const wstring& in_Password,
                                    const wstring& in_Confirmation, const wstring& in_LastName,
                                    const wstring& in_FirstName) {
    if (m_pUsers == nullptr || !m_bAdminLoggedIn) {
        return kFailed;
    }
    if (const std::int32_t lCode = CheckEntries(in_Name, in_Password, in_Confirmation);
        lCode != kEntriesValid) {
        return lCode;
    }
    if (!FindUser(in_Name)) {
        return kNoSuchUser;
    }
    KrdNetworkUserDO* pUser = CurrentUser();
    if (pUser == nullptr) {
        return kFailed;
    }
    // The names are set before SavePassword, whose single save writes them together with the check
    // value.
    pUser->SetLastName(in_LastName);
    pUser->SetFirstName(in_FirstName);
    return SavePassword(*pUser, in_Password) ? kSaved : kFailed;
}

std::int32_t KreNetwork::ChangePassword(const wstring& in_Name, const wstring& in_OldPassword,
                                        const wstring& in_NewPassword,
                                        const wstring& in_Confirmation) {
    if (m_pUsers == nullptr) {
        return kFailed;
    }
    // This is a real login with its full effect: even if the new password is refused below, the
    // user stays logged in, and an administrator who changes another user's password this way is
    // no longer logged in as one.
    const std::int32_t lLogin = Login(in_Name, in_OldPassword);
    if (lLogin != kDoneForUser && lLogin != kDoneForAdmin) {
        return lLogin;
    }
    if (in_NewPassword != in_Confirmation) {
        return kNewPasswordMismatch;
    }
    if (!IsValidPassword(in_NewPassword)) {
        return kInvalidPassword;
    }
    KrdNetworkUserDO* pUser = CurrentUser();
    if (pUser == nullptr || !SavePassword(*pUser, in_NewPassword)) {
        return kFailed;
    }
    // Login has already refused a null library. The name is read back from it to keep the record's
    // spelling: "BOB" typed for "bob" stays "bob".
    m_pLibrary->SetNetworkUser(m_pLibrary->GetNetworkUserName(), in_NewPassword);
    return kSaved;
}

bool KreNetwork::DeleteUser(KrdDO* in_pUser) {
    if (in_pUser == nullptr || m_pUsers == nullptr || !m_bAdminLoggedIn) {
        return false;
    }
    const wstring asked = in_pUser->GetName();
    if (!FindUser(asked)) {
        return false;
    }
    KrdNetworkUserDO* pUser = CurrentUser();
    // Tested on the record found, not on the name asked for, so a request for "admin" that leads
    // to the record "Admin" is refused too.
    if (pUser == nullptr || pUser->GetName() == GetAdminName()) {
        return false;
    }
    // Copied before the delete, which takes away the item pUser points to; the folder step still
    // needs the name.
    const wstring name = pUser->GetName();
    if (!m_pUsers->DeleteCurrent(true)) {
        return false;
    }
    // An older table's second record of this name (letter case aside) still owns the folder.
    if (m_pLibrary != nullptr && !FindUser(name)) {
        KrdNetwork(m_pLibrary).RemoveUserFolder(name);
    }
    return true;
}

// ---- KrdNetwork ---------------------------------------------------------------------------

bool KrdNetwork::GetUserFolder(const wstring& in_Name, wstring& io_Folder) {
    // Cleared at the start and filled only at the end, so a false return leaves no partial path
    // that a caller could create or delete.
    io_Folder.clear();
    if (m_pLibrary == nullptr || !KreNetwork::IsValidUserName(in_Name)) {
        return false;
    }
    wstring folder;
    m_pLibrary->GetKindPath(folder, KrdLibraryKind::kNetworkFolder, KrdPathLocation::kDataOnly,
                            true);
    if (folder.empty()) {
        return false;
    }
    AppendBackslash(folder);
    folder += in_Name;
    AppendBackslash(folder);
    io_Folder = std::move(folder);
    return true;
}

bool KrdNetwork::CreateUserFolder(const wstring& in_Name) {
    wstring folder;
    if (!GetUserFolder(in_Name, folder)) {
        return false;
    }
    // An existing folder is emptied so that a new user does not inherit files left by an earlier
    // one of the same name.
    if (FolderExists(folder, false)) {
        if (!EmptyFolderTree(folder)) {
            return false;
        }
    } else if (!CreateFolderPath(folder)) {
        return false;
    }
    wstring imports;
    m_pLibrary->GetBookKindPath(imports, KrdLibraryKind::kSharedBinderImportsFolder, wstring(),
                                KrdPathLocation::kDataOnly, true);
    // The imported binder items are a convenience: a failed copy leaves the user without them.
    if (!imports.empty()) {
        CopyFolderTree(imports, folder + GetBinderImportsName() + u"\\", 0, nullptr, 0, nullptr);
    }
    wstring data;
    m_pLibrary->GetKindPath(data, KrdLibraryKind::kDataFolder, KrdPathLocation::kDataOnly, true);
    // The first failure ends the chain, and a group without files counts as one: if the data
    // folder has no preferences files the result is false, though the folder and the briefcase
    // files are already there.
    return !data.empty() &&
           CopyFilesWithBaseName(BriefcaseTableName, data, folder, nullptr, 0, nullptr) &&
           CopyFilesWithBaseName(PreferencesTableName, data, folder, nullptr, 0, nullptr);
}

// Touches the disk only. DeleteUser calls it once the record is gone, so a failed removal leaves a
// folder without a user, which CreateUserFolder would empty if the name were added again.
bool KrdNetwork::RemoveUserFolder(const wstring& in_Name) {
    wstring folder;
    return GetUserFolder(in_Name, folder) && RemoveFolderTree(folder);
}
