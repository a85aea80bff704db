/*
 * Tests keys backed by store files on disk: values that outlive the object that wrote them, error
 * codes, enumeration and deletion, processes sharing a store, failed writes and damaged files. A
 * Key acts as a name for a place in a root, so the tests change a store through one Key, another
 * process or the raw file, and then look at it through a Key opened earlier. Child processes
 * report through their exit codes, because a failed expectation inside a child would not reach the
 * parent. Several checks list the store folder and need it to start without files.
 */
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/fs/File.h"
#include "testsupport/TestEnvironment.h"

namespace plat::registry {
namespace {

using quillora::testing::ReadFileBytes;
using quillora::testing::WriteFileBytes;

const char kProductPath[] = "SOFTWARE\\Quillora Ltd\\Quillora\\Alpha";

class RegistryTest : public quillora::testing::FileTest {
protected:
    // Used with deep paths on a root that has no keys yet, so Create is expected to make the
    // missing parents as well.
    static Key MakeKey(Root in_Root, std::string_view in_Path) {
        Result<Key> key = Key::Create(in_Root, in_Path);
        EXPECT_TRUE(key) << key.Message();
        return *key;
    }

    // Runs in_Body in a child process; answers the child's exit code (its body's result).
    template <class Body>
    static pid_t StartChild(Body in_Body) {
        const pid_t pid = fork();
        if (pid == 0) {
            // _exit ends the child at once. A normal return would let it carry on with the rest of
            // the tests, and exit would flush output buffers copied from the parent and run its
            // exit handlers.
            _exit(in_Body());
        }
        return pid;
    }
    static int WaitChild(pid_t in_Pid) {
        int lStatus = 0;
        // A child ended by a signal has no exit code and gives -1, so a crash cannot pass for the
        // 0 of success.
        if (waitpid(in_Pid, &lStatus, 0) != in_Pid || !WIFEXITED(lStatus)) {
            return -1;
        }
        return WEXITSTATUS(lStatus);
    }
};

TEST_F(RegistryTest, ValuesOfEveryTypeAreReadBackInThisAndAnotherProcess) {
    Key product = MakeKey(Root::LocalMachine, kProductPath);
    // The literal is split because a hex escape takes every hex digit that follows: in one piece,
    // the 'a' of "ais" would become part of the escape.
    ASSERT_TRUE(product.SetValue("Language", Value::String("Fran\xe7"
                                                           "ais")));
    // The top bit is set, so handling the number as signed would show; it would be -2.
    ASSERT_TRUE(product.SetValue("Level", Value::Number(0xfffffffe)));
    // The length is given because the data begins with a NUL, which would otherwise end the string
    // at once.
    ASSERT_TRUE(product.SetValue("Blob", Value::Binary(std::string("\0\1\2", 3))));
    ASSERT_TRUE(product.SetValue("", Value::String("default")));

    // Names and paths without regard to case.
    Result<Key> again = Key::Open(Root::LocalMachine, "software\\QUILLORA LTD\\quillora\\alpha\\");
    ASSERT_TRUE(again) << again.Message();
    EXPECT_EQ(again->ReadValue("LANGUAGE")->m_Data,
              "Fran\xe7"
              "ais");
    EXPECT_EQ(again->ReadValue("level")->m_Type, ValueType::Number);
    EXPECT_EQ(again->ReadValue("level")->AsNumber(), 0xfffffffeu);
    EXPECT_EQ(*again->ReadValue("blob"), Value::Binary(std::string("\0\1\2", 3)));
    EXPECT_EQ(again->ReadValue("")->m_Data, "default");
    EXPECT_EQ(*again->ValueNames(), (std::vector<std::string>{"Language", "Level", "Blob", ""}));

    // Another process sees the values, and its own change is seen here.
    const pid_t child = StartChild([] {
        // The child opens the key by itself, so what it reads has to come from the store and not
        // from an object of the parent.
        Result<Key> key = Key::Open(Root::LocalMachine, kProductPath);
        if (!key ||
            key->ReadValue("Language")->m_Data !=
                "Fran\xe7"
                "ais" ||
            key->ReadValue("Level")->AsNumber() != 0xfffffffe) {
            return 1;
        }
        // The code 2 tells a failed write from a failed read, which gives 1.
        return key->SetValue("FromChild", Value::Number(7)) ? 0 : 2;
    });
    ASSERT_EQ(WaitChild(child), 0);
    // product was made before the child wrote, so this holds only if reading picks up changes made
    // to the file since then.
    EXPECT_EQ(product.ReadValue("fromchild")->AsNumber(), 7u);

    // Each root is a file of its own.
    EXPECT_FALSE(Key::Open(Root::CurrentUser, kProductPath));
    EXPECT_TRUE(std::filesystem::exists(StoreFilePath(Root::LocalMachine)));
    // The failed Open just above must not have created a store for this root.
    EXPECT_FALSE(std::filesystem::exists(StoreFilePath(Root::CurrentUser)));
    EXPECT_EQ(StoreFilePath(Root::LocalMachine),
              (m_Prefix.Path() / "registry" / "hkey_local_machine.reg").string());
}

TEST_F(RegistryTest, MissingKeysAndValuesAndBadNames) {
    // Open does not create: a missing key is an error here, unlike with Create.
    EXPECT_EQ(Key::Open(Root::CurrentUser, "Nothing").Code(), ErrorCode::NotFound);
    // Nothing has been written to this root, and it still opens as an empty key.
    Result<Key> root = Key::Open(Root::Users, "");
    ASSERT_TRUE(root);  // the root always exists
    EXPECT_TRUE(root->SubKeyNames()->empty());

    Key key = MakeKey(Root::CurrentUser, "Software\\Test");
    Result<Value> missing = key.ReadValue("Absent");
    EXPECT_EQ(missing.Code(), ErrorCode::NotFound);
    // The message names the key by its full path, beginning with the root's long name.
    EXPECT_NE(missing.Message().find("HKEY_CURRENT_USER\\Software\\Test"), std::string::npos);
    EXPECT_EQ(key.DeleteValue("Absent").Code(), ErrorCode::NotFound);
    // The name is three bytes with a NUL in the middle. The text form could carry it, but a Key
    // refuses it.
    EXPECT_EQ(key.SetValue(std::string("a\0b", 3), Value::String("x")).Code(),
              ErrorCode::InvalidName);
    EXPECT_EQ(Key::Create(Root::CurrentUser, "A\\\\B").Code(), ErrorCode::InvalidName);
    // One character over the limit of 255.
    EXPECT_EQ(Key::Create(Root::CurrentUser, std::string(256, 'k')).Code(), ErrorCode::TooLong);
}

TEST_F(RegistryTest, EnumerationAndDeletion) {
    Key fonts = MakeKey(Root::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Fonts");
    // This key was never created by name; it exists because it is a parent of Fonts.
    Key parent = *Key::Open(Root::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion");
    // A path of two names makes both keys, which is why "App Paths" appears in the list below.
    ASSERT_TRUE(parent.CreateSubKey("App Paths\\IEXPLORE.EXE"));
    ASSERT_TRUE(parent.CreateSubKey("setup"));
    EXPECT_EQ(*parent.SubKeyNames(), (std::vector<std::string>{"App Paths", "Fonts", "setup"}));

    ASSERT_TRUE(fonts.SetValue("Arial (TrueType)", Value::String("arial.ttf")));
    ASSERT_TRUE(fonts.SetValue("Gill", Value::String("gill.ttf")));
    ASSERT_TRUE(fonts.DeleteValue("arial (truetype)"));
    EXPECT_EQ(*fonts.ValueNames(), (std::vector<std::string>{"Gill"}));

    // A key with subkeys is not deleted; a leaf goes with its values.
    EXPECT_EQ(parent.DeleteSubKey("App Paths").Code(), ErrorCode::NotEmpty);
    // Once its only subkey is gone, "App Paths" is a leaf, and the next call can delete it.
    EXPECT_TRUE(parent.DeleteSubKey("APP PATHS\\iexplore.exe"));
    EXPECT_TRUE(parent.DeleteSubKey("App Paths"));
    EXPECT_TRUE(parent.DeleteSubKey("Fonts"));
    EXPECT_EQ(parent.DeleteSubKey("Fonts").Code(), ErrorCode::NotFound);
    EXPECT_EQ(*parent.SubKeyNames(), (std::vector<std::string>{"setup"}));

    // The deleted key's name still names it: its operations answer NotFound.
    EXPECT_EQ(fonts.ReadValue("Gill").Code(), ErrorCode::NotFound);
    // Writing through the old Key must not bring the deleted key back.
    EXPECT_EQ(fonts.SetValue("Gill", Value::String("x")).Code(), ErrorCode::NotFound);
    EXPECT_EQ(fonts.ValueNames().Code(), ErrorCode::NotFound);
    EXPECT_FALSE(
        Key::Open(Root::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Fonts"));
}

TEST_F(RegistryTest, TwoProcessesWritingOneKeyAtOnceLoseNothing) {
    Key key = MakeKey(Root::LocalMachine, kProductPath);
    constexpr int kRounds = 10;
    constexpr int kWritesEach = 10;
    for (int lRound = 0; lRound < kRounds; ++lRound) {
        std::vector<pid_t> children;
        for (const char* pWho : {"a", "b"}) {
            // Both children are started before either is waited for, so their writes can overlap.
            // A write that saved a tree read before the other's change would drop that change, and
            // the count below would fall short.
            children.push_back(StartChild([pWho, lRound] {
                Result<Key> mine = Key::Open(Root::LocalMachine, kProductPath);
                // If the open failed, the loop is skipped and the child answers 2.
                for (int i = 0; i < kWritesEach && mine; ++i) {
                    // Writer, round and index make names such as "a0-3" unique, so each successful
                    // write adds one value.
                    const std::string name =
                        std::string(pWho) + std::to_string(lRound) + "-" + std::to_string(i);
                    if (!mine->SetValue(name, Value::Number(static_cast<std::uint32_t>(i)))) {
                        return 1;
                    }
                }
                return mine ? 0 : 2;
            }));
        }
        for (pid_t child : children) {
            ASSERT_EQ(WaitChild(child), 0) << "round " << lRound;
        }
        Result<std::vector<std::string>> names = key.ValueNames();
        ASSERT_TRUE(names) << names.Message();
        // Values pile up over the rounds: 2 * 10 * 1 = 20 after the first and 200 after the tenth.
        ASSERT_EQ(names->size(), static_cast<std::size_t>(2 * kWritesEach * (lRound + 1)))
            << "round " << lRound;
    }
    // The count alone would not notice a value stored under the wrong name, so each number is
    // compared too.
    for (int lRound = 0; lRound < kRounds; ++lRound) {
        for (const char* pWho : {"a", "b"}) {
            for (int i = 0; i < kWritesEach; ++i) {
                const std::string name =
                    std::string(pWho) + std::to_string(lRound) + "-" + std::to_string(i);
                Result<Value> value = key.ReadValue(name);
                ASSERT_TRUE(value) << name;
                EXPECT_EQ(value->AsNumber(), static_cast<std::uint32_t>(i)) << name;
            }
        }
    }
    // Only the store file is left in the folder: no temporary file stays behind.
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(m_Prefix.Path() / "registry")) {
        files.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(files, std::vector<std::string>{"hkey_local_machine.reg"});
}

TEST_F(RegistryTest, AFailedWriteLeavesTheOldFileWhole) {
    Key key = MakeKey(Root::CurrentUser, "Software\\Test");
    ASSERT_TRUE(key.SetValue("Kept", Value::String("old")));
    // The raw bytes are kept so that the file can be compared as a whole, not only through the
    // values read from it.
    const std::string before = ReadFileBytes(StoreFilePath(Root::CurrentUser));

    // The disk fills up half way through the new file.
    plat::fs::File::FailWritesAfterForTesting(static_cast<std::int64_t>(before.size() / 2));
    // The new text is longer than the old one, so a limit of half the old size is reached before
    // it is complete.
    const Status failed = key.SetValue("Big", Value::String(std::string(4096, 'x')));
    // The limit is set on File itself and not on one object, so it is lifted at once, before it
    // can disturb later writes.
    plat::fs::File::FailWritesAfterForTesting(-1);
    EXPECT_EQ(failed.Code(), ErrorCode::DiskFull);
    EXPECT_EQ(ReadFileBytes(StoreFilePath(Root::CurrentUser)), before);
    EXPECT_EQ(key.ReadValue("Kept")->m_Data, "old");
    EXPECT_EQ(key.ReadValue("Big").Code(), ErrorCode::NotFound);

    // The first file of a root that fails half way leaves no file and no temporary behind.
    plat::fs::File::FailWritesAfterForTesting(8);
    // The header line alone has 19 characters, so a limit of 8 bytes stops the write inside it.
    EXPECT_EQ(Key::Create(Root::Users, "Software").Code(), ErrorCode::DiskFull);
    plat::fs::File::FailWritesAfterForTesting(-1);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(m_Prefix.Path() / "registry")) {
        files.push_back(entry.path().filename().string());
    }
    // The file left over is from the first half of the test; the failed root adds nothing to the
    // folder.
    EXPECT_EQ(files, std::vector<std::string>{"hkey_current_user.reg"});
}

TEST_F(RegistryTest, ADamagedFileIsRefusedAndNeverRewritten) {
    Key key = MakeKey(Root::CurrentUser, "Software\\Test");
    ASSERT_TRUE(key.SetValue("Kept", Value::String("old")));
    const std::string path = StoreFilePath(Root::CurrentUser);
    // The added line has neither a closing quote nor a line end. The lines before it, with "Kept"
    // among them, are still well formed.
    const std::string damaged = ReadFileBytes(path) + "\"Torn\"=\"no end";
    WriteFileBytes(path, damaged);

    Result<Value> read = key.ReadValue("Kept");
    // The read fails although "Kept" itself is intact, since Parse gives no partial tree.
    EXPECT_EQ(read.Code(), ErrorCode::Corrupt);
    EXPECT_NE(read.Message().find(path), std::string::npos) << read.Message();
    // A write has to refuse as well: starting from an empty tree, it would replace the file and
    // lose "Kept".
    EXPECT_EQ(key.SetValue("New", Value::String("x")).Code(), ErrorCode::Corrupt);
    EXPECT_EQ(ReadFileBytes(path), damaged);
    // Other roots are not touched by the damage.
    EXPECT_TRUE(MakeKey(Root::LocalMachine, "A").SetValue("x", Value::Number(1)));
}

}  // namespace
}  // namespace plat::registry
