/*
 * Checks KruRegistery's numbered keys and values, its roots and its direct paths, looking at what
 * is stored as well as at what is returned. The fixture supplies a program and a disk that both
 * name the product Alpha, since the product key's path is built from such a file. An object holds
 * one open key: a test first creates or opens a key, and the reads, writes and listings after it
 * act on that key until it is closed or replaced. One test also forks, to show that values pass
 * between two processes in both directions.
 */
#include "foundation/config/KruRegistery.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "foundation/KruText.h"
#include "foundation/config/ConfigTestSupport.h"

namespace {

using plat::registry::Key;
using plat::registry::Root;
using plat::registry::Value;
using quillora::testing::ConfigTest;
using quillora::testing::kAlphaProductKey;

class RegisteryTest : public ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        InstallProgram("[ProductInformation]\nProduct=Alpha\n");
        // The expected paths lean on this text: key 0 ends in the product name, key 12 in the SKU
        // and key 4 in the site.
        MountDisk('D', "cdrom",
                  "[ProductInformation]\nProduct=Alpha\nSKU=QL-100\n"
                  "[RegistrationInformation]\nSite=disk\n");
    }
};

TEST_F(RegisteryTest, KeyPathsByNumber) {
    struct Case {
        int m_lKey;
        // Shows up in the path for key 13, where null leaves a trailing backslash. Keys 0 and 12
        // are given "ignored" to show that their ending does not come from here.
        const char* m_pSuffix;
        const char* m_pPath;  // null: the number names no key
    };
    const Case cases[] = {
        {0, "ignored", "SOFTWARE\\Quillora Ltd\\Quillora\\Alpha"},
        {1, nullptr, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Setup"},
        {2, nullptr, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Fonts"},
        {3, nullptr, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts"},
        {4, nullptr, "SOFTWARE\\Pirl\\disk"},
        {5, nullptr, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE"},
        {6, nullptr, "SOFTWARE\\Microsoft\\Internet Explorer\\PageSetup"},
        {7, nullptr, "SOFTWARE\\Quillora Ltd\\Quillora\\"},
        {8, nullptr, "SOFTWARE\\Microsoft\\Internet Explorer\\Main\\"},
        {9, nullptr, "Software\\Microsoft\\Office\\9.0\\Word\\Security\\"},
        {10, nullptr, "SOFTWARE\\LiveRenew\\Quillora"},
        {11, nullptr, "SOFTWARE\\LiveRenew\\Settings"},
        {12, "ignored", "SOFTWARE\\Quillora Ltd\\Quillora\\Alpha\\SKU\\QL-100"},
        {13, "French", "SOFTWARE\\Quillora Ltd\\Quillora\\Alpha\\SKU\\French"},
        {13, nullptr, "SOFTWARE\\Quillora Ltd\\Quillora\\Alpha\\SKU\\"},
        {14, nullptr, nullptr},
        {-1, nullptr, nullptr},
    };
    // One object serves the whole table, so the rows for 14 and -1 also check that a failed build
    // empties the path; otherwise KeyPath would still give the text ending in "SKU\" from the row
    // before.
    KruRegistery registry;
    for (const Case& c : cases) {
        EXPECT_EQ(registry.BuildKeyPath(c.m_lKey, c.m_pSuffix), c.m_pPath != nullptr) << c.m_lKey;
        EXPECT_EQ(registry.KeyPath(), c.m_pPath == nullptr ? "" : c.m_pPath) << c.m_lKey;
    }
    // The table text is not the built path: key 0 ends in "1.0" here but in "Alpha" once built,
    // and key 12 is empty here although BuildKeyPath gives it a full path.
    EXPECT_EQ(KruRegistery::GetKeyTableText(0), "Software\\Quillora Ltd\\Quillora\\1.0");
    EXPECT_EQ(KruRegistery::GetKeyTableText(8), "SOFTWARE\\Microsoft\\Internet Explorer\\Main\\");
    EXPECT_EQ(KruRegistery::GetKeyTableText(12), "");

    std::string name = "before";
    KruRegistery::GetValueName(9, name);
    EXPECT_EQ(name, "Language");
    KruRegistery::GetValueName(22, name);
    EXPECT_EQ(name, "FontStatus");
    // Number 6 has no name, and "FontStatus" from the call before must not be left in the text.
    KruRegistery::GetValueName(6, name);
    EXPECT_EQ(name, "");
}

TEST_F(RegisteryTest, ProductNameDefaultsAndIsReadOncePerObject) {
    // A disk whose product file names no product: the product's key ends in "1.0".
    InstallProgram("[ProductInformation]\nDisk_Name=Disk\n");
    // The folder name matters: the file rewritten further down is the one in "nameless", behind
    // drive D.
    MountDisk('D', "nameless", "[ProductInformation]\nSKU=X\n");
    KruRegistery registry;
    ASSERT_TRUE(registry.BuildKeyPath(0, nullptr));
    EXPECT_EQ(registry.KeyPath(), "SOFTWARE\\Quillora Ltd\\Quillora\\1.0");
    // Kept by the object: a later change of the file is not seen.
    WriteIni(m_Temp.Path() / "nameless" / "Setup" / "Product.ini",
             "[ProductInformation]\nProduct=Beta\n");
    // If the file were read again, the path would now end in "Beta".
    ASSERT_TRUE(registry.BuildKeyPath(0, nullptr));
    EXPECT_EQ(registry.KeyPath(), "SOFTWARE\\Quillora Ltd\\Quillora\\1.0");
}

TEST_F(RegisteryTest, ValuesWrittenByNumberAreReadBackInAnotherProcess) {
    KruRegistery registry;
    EXPECT_FALSE(registry.OpenMachineKey(0));  // the key must exist
    EXPECT_EQ(registry.LastResult(), kRegErrorNotFound);
    // The first number picks the key and the second the root; 2 is the local machine, as the
    // look-up with Root::LocalMachine below confirms.
    ASSERT_TRUE(registry.CreateKey(0, 2));
    EXPECT_EQ(registry.LastResult(), kRegSuccess);
    ASSERT_TRUE(registry.SetValueText(9, "French"));
    // The type decides which argument carries the data: the last one for REG_DWORD, the text for
    // REG_SZ and REG_BINARY. So the 99 passed with "Custom" leaves no trace.
    ASSERT_TRUE(registry.SetValue(21, "", REG_DWORD, 3));
    // The length is given because a string made from the literal alone would stop at the zero byte
    // and hold one byte instead of three.
    ASSERT_TRUE(registry.SetValue(12, std::string("\x01\x00\x02", 3), REG_BINARY, 0));
    ASSERT_TRUE(registry.SetNamedValue("Custom", "text", REG_SZ, 99));
    EXPECT_EQ(MakeRegistryKey(Root::LocalMachine, kAlphaProductKey).ReadValue("Language")->m_Data,
              "French");

    // Failed expectations in the child would not reach the parent's test result, so the outcome
    // travels in the exit code, and _exit skips the exit handlers inherited from the parent. Value
    // 8 proves the way back: a change to memory copied at the fork would not be seen by the
    // parent.
    const pid_t child = fork();
    if (child == 0) {
        KruRegistery other;
        std::string language;
        std::uint32_t lRequest = 0;
        const bool bOk = other.OpenMachineKey(0) && other.ReadValueText(9, language) &&
                         language == "French" && other.ReadValue(21, &lRequest, 4) &&
                         lRequest == 3 && other.SetValueText(8, "2.1");
        _exit(bOk ? 0 : 1);
    }
    int lStatus = -1;
    // The wait has to come before value 8 is read, or the child might not have written "2.1" yet.
    ASSERT_EQ(waitpid(child, &lStatus, 0), child);
    ASSERT_TRUE(WIFEXITED(lStatus) && WEXITSTATUS(lStatus) == 0);
    std::string version;
    EXPECT_TRUE(registry.ReadValueText(8, version));
    EXPECT_EQ(version, "2.1");

    // Each type comes back as it went in.
    std::uint32_t lNumber = 0;
    EXPECT_TRUE(registry.ReadValue(21, &lNumber, sizeof lNumber));
    EXPECT_EQ(lNumber, 3u);
    EXPECT_FALSE(registry.ReadValue(21, &lNumber, 3));  // does not fit
    char bytes[8] = {};
    // Binary data gets no ending zero, so three bytes fit a size of 3. "text" needs 5 bytes, which
    // is why a size of 4 fails below.
    EXPECT_TRUE(registry.ReadValue(12, bytes, 3));
    EXPECT_EQ(std::string(bytes, 3), std::string("\x01\x00\x02", 3));
    char text[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
    // Written as "Custom" and found as "custom": case does not matter in value names.
    EXPECT_TRUE(registry.QueryValue("custom", text, sizeof text));
    EXPECT_STREQ(text, "text");
    EXPECT_FALSE(registry.QueryValue("custom", text, 4));  // no room for the zero

    // Deleting, and a value number that names no value.
    EXPECT_TRUE(registry.DeleteValue(12));
    EXPECT_FALSE(registry.DeleteValue(12));
    EXPECT_FALSE(registry.ReadValue(12, bytes, sizeof bytes));
    EXPECT_FALSE(registry.SetValueText(6, "x"));
    std::string missing = "before";
    EXPECT_FALSE(registry.ReadValueText(5, missing));
    EXPECT_EQ(missing, "");
}

TEST_F(RegisteryTest, TextsUpTo259BytesAreRead) {
    KruRegistery registry;
    ASSERT_TRUE(registry.CreateKey(0, 2));
    std::string text;
    ASSERT_TRUE(registry.SetValueText(9, std::string(259, 'a')));
    EXPECT_TRUE(registry.ReadValueText(9, text));
    EXPECT_EQ(text, std::string(259, 'a'));
    // The limit lies in reading: 260 bytes are stored, but ReadValueText refuses them.
    ASSERT_TRUE(registry.SetValueText(9, std::string(260, 'a')));
    EXPECT_FALSE(registry.ReadValueText(9, text));
    wstring wide;
    // The literal is split because "a" is a hex digit and would otherwise be taken into the
    // escape.
    ASSERT_TRUE(registry.SetValueText(9,
                                      "Fran\xe7"
                                      "ais"));
    EXPECT_TRUE(registry.ReadValueWide(9, wide));
    EXPECT_EQ(wide, u"Fran\u00e7ais");

    registry.CloseKey();
    EXPECT_FALSE(registry.ReadValueText(9, text));
    EXPECT_FALSE(registry.SetValueText(9, "x"));
    EXPECT_NE(registry.SetDefaultValue("x"), kRegSuccess);
}

TEST_F(RegisteryTest, RootsByNumberAndByName) {
    // The two keys lie under different roots, so the one that opens tells which root a name was
    // mapped to.
    MakeRegistryKey(Root::LocalMachine, "Software\\Only Machine");
    MakeRegistryKey(Root::ClassesRoot, "Software\\Only Classes");
    const std::pair<const char16_t*, bool> names[] = {
        {u"HKEY_LOCAL_MACHINE", true}, {u"hkey_local_machine", true},
        {u"Hkey_Local_Machine", true}, {u"", false},
        {u"HKEY_LOCAL_MACHIN", false}, {u"HKLM", false},
    };
    KruRegistery registry;
    for (const auto& [pName, bMachine] : names) {
        EXPECT_EQ(registry.OpenPath(u"Software\\Only Machine", pName), bMachine)
            << NarrowText(pName);
        // A name that is not recognised falls back to the classes root, so "HKLM" and the empty
        // name open this key.
        EXPECT_EQ(registry.OpenPath(u"Software\\Only Classes", pName), !bMachine)
            << NarrowText(pName);
    }
    EXPECT_EQ(KruRegistery::RootByName(u"HKEY_USERS"), Root::Users);
    EXPECT_EQ(KruRegistery::RootByName(u"hkey_current_config"), Root::CurrentConfig);
    EXPECT_EQ(KruRegistery::RootByName(u"HKEY_DYN_DATA"), Root::DynData);
    EXPECT_EQ(KruRegistery::RootByName(u"hkey_current_user"), Root::CurrentUser);

    EXPECT_TRUE(registry.OpenKeyPath("SOFTWARE\\ONLY MACHINE", 2));
    EXPECT_FALSE(registry.OpenKeyPath("Software\\Only Machine", 1));
    // Root numbers outside 0 to 3 have no root.
    EXPECT_FALSE(registry.Open(1, 4));
    EXPECT_EQ(registry.LastResult(), kRegErrorInvalidHandle);
    EXPECT_FALSE(registry.CreateKey(1, -1));
    // The key opened with root 2 above must not still be open after the failed calls.
    EXPECT_FALSE(registry.IsOpen());
}

TEST_F(RegisteryTest, SubKeysDefaultValuesAndNoLeftOverPaths) {
    KruRegistery registry;
    ASSERT_TRUE(registry.CreateKey(7, 2));
    ASSERT_TRUE(registry.CreateSubKey("Beta"));
    EXPECT_EQ(registry.SetDefaultValue("the beta"), kRegSuccess);
    char text[16] = {};
    EXPECT_TRUE(registry.QueryDefaultValue(text, sizeof text));
    EXPECT_STREQ(text, "the beta");

    ASSERT_TRUE(registry.CreateKey(0, 2));  // Alpha, beside Beta
    // CreateKey left Alpha open, so the parent has to be opened before its subkeys can be listed.
    // Alpha was made after Beta yet has index 0: the order is not that of creation.
    ASSERT_TRUE(registry.OpenMachineKey(7));
    std::string name;
    EXPECT_TRUE(registry.EnumSubKey(0, name));
    EXPECT_EQ(name, "Alpha");
    EXPECT_TRUE(registry.EnumSubKey(1, name));
    EXPECT_EQ(name, "Beta");
    EXPECT_FALSE(registry.EnumSubKey(2, name));

    // A number that names no key closes the open key and opens nothing.
    EXPECT_FALSE(registry.OpenMachineKey(14));
    EXPECT_FALSE(registry.IsOpen());
    EXPECT_FALSE(registry.EnumSubKey(0, name));
    EXPECT_FALSE(registry.CreateSubKey("x"));
}

}  // namespace
