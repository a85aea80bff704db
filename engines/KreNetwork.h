// KreNetwork and KrdNetwork: the users of a library that several readers share in the network
// edition. Each user has a name, an optional password and a folder of their own below the
// library's network folder ("Network\<name>\"). KreNetwork logs a user in, adds, updates and
// deletes users and changes passwords, answering a result code; KrdNetwork makes and removes a
// user's folder. The administrator's account is the one named "Admin" (GetAdminName).
//
// The records are KrdNetworkUserDO of the library's network-users table, reached through a
// navigator of type 36 over the control tower.
//
// Names. A user name is valid when it holds none of \ / : * ? " < > |, is one entry of the
// folder it is joined to (IsSingleName: not empty, not "." or "..", no separator, no drive) and
// has at most 40 characters (the table's NAME field), and does not end with a dot or a blank
// (a folder name drops them, so "bob." would be bob's folder, and the table drops trailing
// blanks); it is the name of the user's folder, so anything else could reach the network
// folder itself, a folder above it or another user's. User names compare without
// regard to letter case everywhere, as the folders they name do: "admin" is Admin's name (and
// folder) spelled otherwise, and a second user of that name is refused (5). Where an older
// table holds two records whose names differ only in case, a lookup prefers the record written
// exactly as asked.
//
// Passwords. The table's PASSWORD field (12 characters) holds no password, only a check value:
// ":" followed by the first 11 characters of the base64 form of an argon2id hash of the
// password (plat::password), salted per user with 16 bytes derived from the record's ID and its
// name in lower case. A login recomputes the value and compares. No valid password holds ":",
// so a stored value without it is a password kept in the clear by an older version: it is
// accepted once, when it matches, and replaced by its check value at that login. A record that
// holds ":" alone matches no password (a user whose check value could not be written yet).
// The library keeps the logged-in user's password in memory (SetNetworkUser); it is never
// written or logged.
//
// Administration. AddUser, UpdateUser and DeleteUser need the administrator to be logged in:
// the last login of this object that succeeded answered 7 (a later login of another user ends
// that). While the table holds no user, "Admin" (exactly so) may be added without a login, and
// adding it with make-current set counts as its login. The administrator's record cannot be
// deleted. ChangePassword needs no administrator: it logs the user in with the old password.
// A request refused for want of the administrator's login answers 11 (failed) and changes
// nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/WideString.h"

class KrdDO;
class KrdLibrary;
class KrdNetworkUserDO;
class KrnControlTower;
class KrnDONav;

class KreNetwork {
public:
    // Result codes.
    static constexpr std::int32_t kNoSuchUser = 1;
    static constexpr std::int32_t kPasswordMismatch = 2;
    static constexpr std::int32_t kInvalidName = 3;
    static constexpr std::int32_t kInvalidPassword = 4;
    static constexpr std::int32_t kUserExists = 5;
    static constexpr std::int32_t kDoneForUser = 6;
    static constexpr std::int32_t kDoneForAdmin = 7;
    static constexpr std::int32_t kNewPasswordMismatch = 10;
    static constexpr std::int32_t kFailed = 11;
    static constexpr std::int32_t kSaved = 12;
    // CheckEntries' answer when name, password and confirmation pass (no result code).
    static constexpr std::int32_t kEntriesValid = 0;
    // The longest user name, in characters.
    static constexpr std::size_t kMaxNameLength = 40;

    // The users navigator (type 36) is built over the control tower; none without a tower.
    KreNetwork(KrdLibrary* in_pLibrary, KrnControlTower* in_pControlTower);
    virtual ~KreNetwork();
    KreNetwork(const KreNetwork&) = delete;
    KreNetwork& operator=(const KreNetwork&) = delete;

    // The users navigator exists and holds at least one (more than one) user.
    bool HasUsers();
    bool HasSeveralUsers();
    // Makes the user of that name (letter case aside; the exact spelling first) the users
    // navigator's current item; false when there is none, or no navigator.
    bool FindUser(const wstring& in_Name);

    // Checks in order: name (3), password (4), user (1), record (11), password match (2),
    // library (11). Then the user becomes the library's current user, under the name the
    // record holds, and the answer is 7 for the administrator's record, else 6.
    std::int32_t Login(const wstring& in_Name, const wstring& in_Password);
    // 11 without navigator or library or without the administrator's login (see above); name
    // (3), confirmation and password (4), password and confirmation differ (2), a user of the
    // name exists (5), the record cannot be inserted or its check value saved (11); with
    // in_bMakeCurrent the user becomes the library's current user; the user's folder is made
    // (11 when it cannot be, the record staying); 7 for "Admin", else 6.
    std::int32_t AddUser(const wstring& in_Name, const wstring& in_Password,
                         const wstring& in_Confirmation, const wstring& in_LastName,
                         const wstring& in_FirstName, bool in_bMakeCurrent);
    // 11 without navigator or administrator's login; name (3), confirmation and password (4),
    // mismatch (2), no such user (1); then sets the names and the password's check value and
    // saves: 12, else 11. The library's current user is not changed.
    std::int32_t UpdateUser(const wstring& in_Name, const wstring& in_Password,
                            const wstring& in_Confirmation, const wstring& in_LastName,
                            const wstring& in_FirstName);
    // 11 without navigator; Login's answer unless 6 or 7; new password and confirmation differ
    // (10); new password not valid (4); record (11); saves the new check value (11 on failure);
    // the library's current password becomes the new one: 12.
    std::int32_t ChangePassword(const wstring& in_Name, const wstring& in_OldPassword,
                                const wstring& in_NewPassword, const wstring& in_Confirmation);
    // False for null, without navigator or administrator's login, for the administrator's own
    // record and when the user is not found or cannot be deleted. The user's folder is removed
    // afterwards, unless another record of the same name (an older table's) still uses it.
    bool DeleteUser(KrdDO* in_pUser);

    // The name equals "Admin" without regard to letter case.
    static bool IsAdminName(const wstring& in_Name);
    // A user name as described above: valid characters, one folder entry, at most 40
    // characters, no trailing dot or blank.
    static bool IsValidUserName(const wstring& in_Name);
    // A password holds none of \ / : * ? " < > |.
    static bool IsValidPassword(const wstring& in_Password);
    // The check value of the password for the record's ID and name: ":" and 11 characters;
    // empty when the hash cannot be made.
    static wstring MakeCheckValue(const KrdNetworkUserDO& in_User, const wstring& in_Password);

    // 3 at construction; no operation changes it.
    std::int32_t GetState() const { return m_lState; }
    KrnDONav* GetUsersNavigator() { return m_pUsers.get(); }
    // Whether the administrator is logged in through this object.
    bool IsAdminLoggedIn() const { return m_bAdminLoggedIn; }

private:
    // The checks AddUser and UpdateUser make first, in order: the name (kInvalidName), both
    // passwords (kInvalidPassword), their agreement (kPasswordMismatch); kEntriesValid when
    // all pass.
    static std::int32_t CheckEntries(const wstring& in_Name, const wstring& in_Password,
                                     const wstring& in_Confirmation);
    // The navigator's current item as a user record; null when it is none.
    KrdNetworkUserDO* CurrentUser();
    // Whether the password matches the record's stored value; a matching clear value is
    // replaced by its check value and saved.
    bool CheckPassword(KrdNetworkUserDO& io_User, const wstring& in_Password);
    // Sets the record's check value for the password and saves the current item.
    bool SavePassword(KrdNetworkUserDO& io_User, const wstring& in_Password);

    KrdLibrary* m_pLibrary = nullptr;
    std::unique_ptr<KrnDONav> m_pUsers;
    std::int32_t m_lState = 3;
    bool m_bAdminLoggedIn = false;
};

// A user's folder below the library's network folder (library kind 47): one object per
// operation.
class KrdNetwork {
public:
    explicit KrdNetwork(KrdLibrary* in_pLibrary) : m_pLibrary(in_pLibrary) {}
    virtual ~KrdNetwork() = default;

    // The network folder, "\", the name and "\"; false, io_Folder empty, without a library or
    // for a name that KreNetwork::IsValidUserName refuses.
    bool GetUserFolder(const wstring& in_Name, wstring& io_Folder);
    // Empties the user's folder when it exists (else makes it with every missing level), copies
    // the library's imported binder items (library kind 48) into its "BinderImports" (the
    // copy's result is not checked), then the data folder's "briefcase.*" and "preferences.*"
    // files into it. False without a library, for a refused name, or when the folder cannot be
    // made or emptied or either group of files cannot be copied.
    bool CreateUserFolder(const wstring& in_Name);
    // Removes the user's folder with everything in it; false without a library, for a refused
    // name, or when the removal fails.
    bool RemoveUserFolder(const wstring& in_Name);

private:
    KrdLibrary* m_pLibrary = nullptr;
};
