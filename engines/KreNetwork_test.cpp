// The network users over a library in a temporary prefix: the result codes in the order a
// reader meets them, hostile user names, administration without the administrator, the users'
// folders with sentinel files around the network folder, and the stored form of passwords.
#include "engines/KreNetwork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Navigator/Source/KrnDONav.h"
#include "Navigator/Source/NavigatorLibraryFixture.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdNetworkUserDO.h"
#include "datamodel/KrdTagListDS.h"
#include "library/KrdLibrary.h"
#include "platform/password/PasswordHash.h"
#include "storage/tables/KrdNetworkUsersTable.h"

namespace {

namespace fs = std::filesystem;
using quillora::testing::WinPath;

std::string ReadBytes(const fs::path& in_Path) {
    std::ifstream stream(in_Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

void WriteText(const fs::path& in_Path, const std::string& in_Text) {
    fs::create_directories(in_Path.parent_path());
    std::ofstream(in_Path, std::ios::binary) << in_Text;
}

class NetworkUsersTest : public krn::testing::NavigatorLibraryTest {
protected:
    void SetUp() override {
        NavigatorLibraryTest::SetUp();
        plat::password::SetCost(plat::password::Cost::kMinimum);
        m_pNetwork = std::make_unique<KreNetwork>(&m_Library, m_pTower.get());
    }
    void TearDown() override {
        m_pNetwork.reset();
        plat::password::SetCost(plat::password::Cost::kInteractive);
        NavigatorLibraryTest::TearDown();
    }

    fs::path NetworkFolder() const { return DataFolder() / "Network"; }

    // Adds "Admin" to the empty table and logs it in.
    void AddAdmin() {
        ASSERT_EQ(7, m_pNetwork->AddUser(u"Admin", u"root", u"root", u"", u"", false));
        ASSERT_EQ(7, m_pNetwork->Login(u"Admin", u"root"));
    }

    // Every user record as the table holds it, read after the network object is gone.
    std::vector<KrdNetworkUserDO> StoredUsers() {
        m_pNetwork.reset();
        KrdTagListDS list(KrdDSType::kNetworkUsers);
        EXPECT_TRUE(
            list.Open(WinPath(DataFolder() / "networkusr"), 1, 0, KrdDOType::kNetworkUser, true));
        list.SetTagName("ID");
        std::vector<KrdNetworkUserDO> users;
        for (std::unique_ptr<KrdDO> pDO = list.First(); pDO; pDO = list.Next(pDO.get())) {
            users.push_back(dynamic_cast<KrdNetworkUserDO&>(*pDO));
        }
        return users;
    }

    std::unique_ptr<KreNetwork> m_pNetwork;
};

// One step of a reader's session: the operation, its texts and the code it must answer.
enum class Op { kLogin, kAdd, kUpdate, kChange };
struct Step {
    Op m_Op;
    wstring m_Name, m_First, m_Second, m_Third;
    std::int32_t m_lExpected;
};

TEST_F(NetworkUsersTest, ResultCodesInTheOrderOfASession) {
    const wstring longName(300, u'n');
    const Step steps[] = {
        // An empty table takes "Admin" first and nobody else, without a login.
        {Op::kAdd, u"bob", u"b1", u"b1", {}, 11},
        {Op::kAdd, u"admin", u"root", u"root", {}, 11},
        {Op::kAdd, u"Admin", u"root", u"root", {}, 7},
        // Management without the administrator's login is refused.
        {Op::kAdd, u"bob", u"b1", u"b1", {}, 11},
        {Op::kUpdate, u"Admin", u"x", u"x", {}, 11},
        // Login checks in order: name, password, user, password match.
        {Op::kLogin, u"a:b", u"x|y", {}, {}, 3},
        {Op::kLogin, u"Admin", u"x|y", {}, {}, 4},
        {Op::kLogin, u"nobody", u"root", {}, {}, 1},
        {Op::kLogin, u"Admin", u"wrong", {}, {}, 2},
        {Op::kLogin, u"Admin", u"root", {}, {}, 7},
        // Adding: the mismatch before the name's use, names without regard to case.
        {Op::kAdd, u"Admin", u"p", u"q", {}, 2},
        {Op::kAdd, u"Admin", u"p", u"p", {}, 5},
        {Op::kAdd, u"admin", u"p", u"p", {}, 5},
        {Op::kAdd, u"ADMIN", u"p", u"p", {}, 5},
        {Op::kAdd, u"carol", u"a|b", u"a|b", {}, 4},
        {Op::kAdd, u"carol", u"ok", u"x:", {}, 4},
        {Op::kAdd, u"bob", u"b1", u"b1", {}, 6},
        {Op::kAdd, u"Bob", u"b1", u"b1", {}, 5},
        // Hostile names never reach a folder.
        {Op::kAdd, u"", u"p", u"p", {}, 3},
        {Op::kAdd, u".", u"p", u"p", {}, 3},
        {Op::kAdd, u"..", u"p", u"p", {}, 3},
        {Op::kAdd, u"a\\..\\b", u"p", u"p", {}, 3},
        {Op::kAdd, u"a/b", u"p", u"p", {}, 3},
        {Op::kAdd, u"C:x", u"p", u"p", {}, 3},
        {Op::kAdd, longName, u"p", u"p", {}, 3},
        {Op::kAdd, wstring(41, u'm'), u"p", u"p", {}, 3},
        {Op::kAdd, wstring(40, u'm'), u"p", u"p", {}, 6},
        // A trailing dot or blank would name the folder of the name without it.
        {Op::kAdd, u"bob.", u"p", u"p", {}, 3},
        {Op::kAdd, u"ann ", u"p", u"p", {}, 3},

        {Op::kLogin, u"..", u"p", {}, {}, 3},
        // Updating: text checks first, then the user.
        {Op::kUpdate, u"nobody", u"x", u"x", {}, 1},
        {Op::kUpdate, u"bob", u"x", u"y", {}, 2},
        {Op::kUpdate, u"bob", u"b2", u"b2", {}, 12},
        {Op::kLogin, u"bob", u"b1", {}, {}, 2},
        {Op::kLogin, u"BOB", u"b2", {}, {}, 6},
        // Bob is logged in now, not the administrator.
        {Op::kAdd, u"dave", u"d", u"d", {}, 11},
        {Op::kUpdate, u"bob", u"z", u"z", {}, 11},
        // Changing one's own password needs no administrator.
        {Op::kChange, u"bob", u"wrong", u"b3", u"b3", 2},
        {Op::kChange, u"bob", u"b2", u"b3", u"b4", 10},
        {Op::kChange, u"bob", u"b2", u"a|b", u"a|b", 4},
        {Op::kChange, u"nobody", u"b2", u"b3", u"b3", 1},
        {Op::kChange, u"bob", u"b2", u"b3", u"b3", 12},
        {Op::kLogin, u"bob", u"b2", {}, {}, 2},
        {Op::kLogin, u"bob", u"b3", {}, {}, 6},
        // The administrator's record under any spelling.
        {Op::kLogin, u"admin", u"root", {}, {}, 7},
    };
    KreNetwork& network = *m_pNetwork;
    int lStep = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE("step " + std::to_string(lStep++) + " " + NarrowText(step.m_Name));
        std::int32_t lCode = 0;
        switch (step.m_Op) {
            case Op::kLogin:
                lCode = network.Login(step.m_Name, step.m_First);
                break;
            case Op::kAdd:
                lCode = network.AddUser(step.m_Name, step.m_First, step.m_Second, u"Last", u"First",
                                        false);
                break;
            case Op::kUpdate:
                lCode = network.UpdateUser(step.m_Name, step.m_First, step.m_Second, u"L", u"F");
                break;
            case Op::kChange:
                lCode =
                    network.ChangePassword(step.m_Name, step.m_First, step.m_Second, step.m_Third);
                break;
        }
        EXPECT_EQ(step.m_lExpected, lCode);
    }
    // The last login took the record's spelling.
    EXPECT_EQ(u"Admin", m_Library.GetNetworkUserName());
    EXPECT_EQ(u"root", m_Library.GetNetworkUserPassword());
    EXPECT_EQ(3, network.GetState());
    EXPECT_TRUE(network.HasSeveralUsers());
    EXPECT_TRUE(KreNetwork::IsAdminName(u"aDMIN"));
    EXPECT_FALSE(KreNetwork::IsAdminName(u"Admin2"));

    // Three users and the folders of the two added ones; nothing of the refused names.
    const std::vector<KrdNetworkUserDO> users = StoredUsers();
    ASSERT_EQ(3u, users.size());
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(NetworkFolder())) {
        entries.push_back(entry.path().filename().string());
    }
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ((std::vector<std::string>{"Admin", "bob", std::string(40, 'm')}), entries);
}

TEST_F(NetworkUsersTest, AFailedChangeStillLoggedTheUserIn) {
    AddAdmin();
    ASSERT_EQ(6, m_pNetwork->AddUser(u"bob", u"b1", u"b1", u"", u"", false));
    ASSERT_EQ(7, m_pNetwork->Login(u"Admin", u"root"));
    EXPECT_EQ(10, m_pNetwork->ChangePassword(u"bob", u"b1", u"n1", u"n2"));
    EXPECT_EQ(u"bob", m_Library.GetNetworkUserName());
    EXPECT_EQ(u"b1", m_Library.GetNetworkUserPassword());
    EXPECT_FALSE(m_pNetwork->IsAdminLoggedIn());
    EXPECT_EQ(12, m_pNetwork->ChangePassword(u"bob", u"b1", u"n1", u"n1"));
    EXPECT_EQ(u"n1", m_Library.GetNetworkUserPassword());
}

// Adding the first administrator with make-current set is its login; adding another user
// with make-current set ends it.
TEST_F(NetworkUsersTest, TheFirstAdministratorAddedAsCurrentIsLoggedIn) {
    ASSERT_FALSE(m_pNetwork->HasUsers());
    EXPECT_EQ(7, m_pNetwork->AddUser(u"Admin", u"r", u"r", u"", u"", true));
    EXPECT_TRUE(m_pNetwork->IsAdminLoggedIn());
    EXPECT_EQ(u"Admin", m_Library.GetNetworkUserName());
    EXPECT_EQ(6, m_pNetwork->AddUser(u"eve", u"e", u"e", u"", u"", true));
    EXPECT_FALSE(m_pNetwork->IsAdminLoggedIn());
    EXPECT_EQ(u"eve", m_Library.GetNetworkUserName());
    EXPECT_EQ(u"e", m_Library.GetNetworkUserPassword());
    EXPECT_EQ(11, m_pNetwork->AddUser(u"fay", u"f", u"f", u"", u"", false));
}

TEST_F(NetworkUsersTest, FoldersStayInsideTheNetworkFolder) {
    // Sentinels above the network folder, beside it and inside it beside the user folders.
    const fs::path sentinels[] = {m_Root / "Program" / "above.txt", DataFolder() / "beside.txt",
                                  NetworkFolder() / "inside.txt"};
    for (const fs::path& path : sentinels) {
        WriteText(path, "keep");
    }
    AddAdmin();
    WriteText(NetworkFolder() / "Admin" / "mine.txt", "admin's");
    EXPECT_TRUE(fs::exists(NetworkFolder() / "Admin" / "briefcase.dbf"));
    EXPECT_TRUE(fs::exists(NetworkFolder() / "Admin" / "preferences.dbf"));

    // The hostile names through every door: the codes, and the folder object's own check.
    const wstring hostile[] = {u"", u".", u"..", u"a\\..\\b", u"..\\..", wstring(300, u'x')};
    KrdNetwork folders(&m_Library);
    for (const wstring& name : hostile) {
        SCOPED_TRACE(NarrowText(name));
        EXPECT_EQ(3, m_pNetwork->AddUser(name, u"p", u"p", u"", u"", false));
        EXPECT_EQ(3, m_pNetwork->Login(name, u"p"));
        EXPECT_FALSE(folders.CreateUserFolder(name));
        EXPECT_FALSE(folders.RemoveUserFolder(name));
    }
    // "admin" beside "Admin": refused, Admin's folder kept as it was.
    EXPECT_EQ(5, m_pNetwork->AddUser(u"admin", u"p", u"p", u"", u"", false));
    EXPECT_EQ("admin's", ReadBytes(NetworkFolder() / "Admin" / "mine.txt"));

    // Deleting: never the administrator; another user with their folder.
    ASSERT_EQ(6, m_pNetwork->AddUser(u"bob", u"b", u"b", u"", u"", false));
    ASSERT_TRUE(fs::is_directory(NetworkFolder() / "bob"));
    KrdNetworkUserDO admin, bob, nobody;
    admin.SetName(u"admin");
    bob.SetName(u"BOB");
    nobody.SetName(u"nobody");
    EXPECT_FALSE(m_pNetwork->DeleteUser(&admin));
    EXPECT_FALSE(m_pNetwork->DeleteUser(&nobody));
    EXPECT_FALSE(m_pNetwork->DeleteUser(nullptr));
    ASSERT_EQ(6, m_pNetwork->Login(u"bob", u"b"));
    EXPECT_FALSE(m_pNetwork->DeleteUser(&bob));  // not the administrator
    ASSERT_EQ(7, m_pNetwork->Login(u"Admin", u"root"));
    EXPECT_TRUE(m_pNetwork->DeleteUser(&bob));
    EXPECT_FALSE(fs::exists(NetworkFolder() / "bob"));
    EXPECT_FALSE(m_pNetwork->FindUser(u"bob"));

    for (const fs::path& path : sentinels) {
        EXPECT_EQ("keep", ReadBytes(path)) << path;
    }
    EXPECT_EQ("admin's", ReadBytes(NetworkFolder() / "Admin" / "mine.txt"));
    EXPECT_TRUE(fs::exists(DataFolder() / "briefcase.dbf"));
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(NetworkFolder())) {
        entries.push_back(entry.path().filename().string());
    }
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ((std::vector<std::string>{"Admin", "inside.txt"}), entries);
}

TEST_F(NetworkUsersTest, MakingAnExistingFolderEmptiesItAndCopiesTheSharedFiles) {
    WriteText(NetworkFolder() / "carol" / "Old" / "left.txt", "earlier carol");
    WriteText(DataFolder() / "BinderImports" / "000000001" / "Index.html", "<p>x</p>");
    KrdNetwork folders(&m_Library);
    ASSERT_TRUE(folders.CreateUserFolder(u"carol"));
    EXPECT_FALSE(fs::exists(NetworkFolder() / "carol" / "Old"));
    EXPECT_TRUE(fs::exists(NetworkFolder() / "carol" / "briefcase.dbf"));
    EXPECT_TRUE(fs::exists(NetworkFolder() / "carol" / "preferences.dbf"));
    EXPECT_EQ("<p>x</p>",
              ReadBytes(NetworkFolder() / "carol" / "BinderImports" / "000000001" / "Index.html"));
    // Without the data folder's preferences the folder cannot be made.
    for (const char* pExt : {".dbf", ".cdx", ".fpt"}) {
        fs::remove(DataFolder() / (std::string("preferences") + pExt));
    }
    EXPECT_FALSE(folders.CreateUserFolder(u"dave"));
    EXPECT_TRUE(folders.RemoveUserFolder(u"carol"));
    EXPECT_FALSE(fs::exists(NetworkFolder() / "carol"));
    EXPECT_FALSE(KrdNetwork(nullptr).CreateUserFolder(u"carol"));
}

TEST_F(NetworkUsersTest, PasswordsAreStoredAsCheckValuesOnly) {
    AddAdmin();
    ASSERT_EQ(6, m_pNetwork->AddUser(u"bob", u"Sesame42", u"Sesame42", u"Builder", u"Bob", false));
    ASSERT_EQ(12, m_pNetwork->UpdateUser(u"bob", u"Opensesame", u"Opensesame", u"B", u"B"));
    const std::vector<KrdNetworkUserDO> users = StoredUsers();
    ASSERT_EQ(2u, users.size());
    for (const KrdNetworkUserDO& user : users) {
        EXPECT_EQ(12u, user.GetPassword().size());
        EXPECT_EQ(u':', user.GetPassword()[0]);
    }
    EXPECT_EQ(KreNetwork::MakeCheckValue(users[1], u"Opensesame"), users[1].GetPassword());
    // Equal passwords of two users give two values (the salt is the user's).
    KrdNetworkUserDO twin(users[1]);
    twin.SetName(u"bob2");
    EXPECT_NE(KreNetwork::MakeCheckValue(twin, u"Opensesame"), users[1].GetPassword());

    // Neither the table's files nor its text dump hold a password.
    {
        KrdNetworkUsersTable table;
        table.Attach(WinPath(DataFolder() / "networkusr"), 1, nullptr);
        ASSERT_TRUE(table.ExportText(WinPath(TempPath("users.txt")), false));
    }
    const std::string dump = ReadBytes(TempPath("users.txt"));
    EXPECT_NE(std::string::npos, dump.find("bob\t"));
    for (const fs::path& path : {DataFolder() / "networkusr.dbf", DataFolder() / "networkusr.cdx",
                                 TempPath("users.txt")}) {
        const std::string bytes = ReadBytes(path);
        for (const char* pSecret : {"root", "Sesame42", "Opensesame"}) {
            EXPECT_EQ(std::string::npos, bytes.find(pSecret)) << path << " " << pSecret;
        }
    }
    EXPECT_EQ(std::string::npos, dump.find(NarrowText(users[1].GetPassword())));
}

TEST_F(NetworkUsersTest, AClearValueOfAnOlderVersionLogsInOnceAndIsRewritten) {
    // Records as an older version wrote them: passwords in the clear.
    {
        KrdDS* pSource = m_Library.CreateDS(24, nullptr);
        auto* pUsers = dynamic_cast<KrdListDS*>(pSource);
        ASSERT_NE(nullptr, pUsers);
        for (const auto& [name, password] :
             {std::pair<wstring, wstring>{u"Admin", u"old1"}, {u"reader", u""}}) {
            KrdNetworkUserDO user;
            user.SetName(name);
            user.SetPassword(password);
            ASSERT_TRUE(pUsers->Append(user));
        }
        m_Library.ReleaseDS(pSource);
    }
    m_pNetwork = std::make_unique<KreNetwork>(&m_Library, m_pTower.get());
    EXPECT_EQ(2, m_pNetwork->Login(u"Admin", u"wrong"));
    EXPECT_EQ(7, m_pNetwork->Login(u"Admin", u"old1"));
    EXPECT_EQ(6, m_pNetwork->Login(u"reader", u""));
    std::vector<KrdNetworkUserDO> users = StoredUsers();
    ASSERT_EQ(2u, users.size());
    EXPECT_EQ(KreNetwork::MakeCheckValue(users[0], u"old1"), users[0].GetPassword());
    EXPECT_EQ(KreNetwork::MakeCheckValue(users[1], u""), users[1].GetPassword());
    EXPECT_EQ(std::string::npos, ReadBytes(DataFolder() / "networkusr.dbf").find("old1"));
    // The check value logs in from now on; the stored text itself is no valid password.
    m_pNetwork = std::make_unique<KreNetwork>(&m_Library, m_pTower.get());
    EXPECT_EQ(7, m_pNetwork->Login(u"Admin", u"old1"));
    EXPECT_EQ(4, m_pNetwork->Login(u"Admin", users[0].GetPassword()));
    EXPECT_EQ(6, m_pNetwork->Login(u"reader", u""));
    EXPECT_EQ(2, m_pNetwork->Login(u"reader", u"x"));
}

}  // namespace
