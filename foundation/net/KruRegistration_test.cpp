/*
 * Runs KruRegistration against settings files and registry values that each test lays down through
 * the configuration fixture. A test first installs its files, then stores an id where it needs
 * one, and then compares the finished texts. That order matters because the path of key 4 ends in
 * the site, which the installed files supply. Output texts often start as "stale", which shows
 * that the methods clear or overwrite what they are given.
 */
#include "foundation/net/KruRegistration.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/KruText.h"
#include "foundation/config/ConfigTestSupport.h"
#include "foundation/config/KruProduct.h"
#include "foundation/config/KruRegistery.h"

namespace {

using quillora::testing::ConfigTest;

// These numbers repeat constants private to the implementation, so a change there must be made
// here as well.
constexpr int kRegistrationKey = 4;   // "SOFTWARE\Pirl\" + site
constexpr int kSkuKey = 12;           // product key + "\SKU\" + SKU
constexpr int kIdValue = 2;           // "cdcd"
constexpr int kRegisteredValue = 10;  // "RegisteredKTRN"

class RegistrationTest : public ConfigTest {
protected:
    // The resets sit inside the base fixture's set-up and tear-down: KruProduct is reset after the
    // first and before the second, so product state from one test is not carried into the next.
    void SetUp() override {
        ConfigTest::SetUp();
        KruProduct::ResetForTest();
    }
    void TearDown() override {
        KruProduct::ResetForTest();
        ConfigTest::TearDown();
    }

    // The program folder's "product.ini" and "Engine.ini", and the disk's "Setup\Product.ini".
    void Install(const std::string& in_ProgramLines, const std::string& in_EngineLines,
                 const std::string& in_DiskLines = "") {
        // The extra lines continue the [ProductInformation] section unless they open one of their
        // own. "SKU=A 1" passed for the disk therefore becomes a product value, while the program
        // lines begin with their own header.
        InstallProgram("[ProductInformation]\nProduct=Alpha\n" + in_ProgramLines);
        WriteIni(DriveC("Program Files/Quillora/Engine.ini"), in_EngineLines);
        MountDisk('D', "cdrom", "[ProductInformation]\nProduct=Alpha\n" + in_DiskLines);
    }

    // Writes "cdcd" under key 4 straight through the registry object.
    static void StoreIdInRegistry(const std::string& in_Id) {
        // Uses a registry object of its own, so m_Registration has to find the id in the registry
        // itself and not in state shared with the helper. A failed ASSERT leaves only this helper,
        // not the calling test.
        KruRegistery registry;
        ASSERT_TRUE(registry.CreateKey(kRegistrationKey, 2));
        ASSERT_TRUE(registry.SetValueText(kIdValue, in_Id));
    }

    KruRegistration m_Registration;
};

TEST_F(RegistrationTest, TheRegistryIdWinsOverTheSettings) {
    Install("[RegistrationInformation]\nSite=S7\nRegistrationID=999\n", "");
    wstring id = u"stale";
    ASSERT_TRUE(m_Registration.GetRegistrationId(id));
    EXPECT_EQ(id, u"999");

    StoreIdInRegistry("12345");
    ASSERT_TRUE(m_Registration.GetRegistrationId(id));
    EXPECT_EQ(id, u"12345");

    // An empty stored id does not hide the settings: the answer falls back to 999.
    StoreIdInRegistry("");
    ASSERT_TRUE(m_Registration.GetRegistrationId(id));
    EXPECT_EQ(id, u"999");
}

TEST_F(RegistrationTest, WithoutAnIdNothingIsFilled) {
    Install("[RegistrationInformation]\nSite=S7\n", "");
    // The old text must be gone even though the lookup fails.
    wstring id = u"stale";
    EXPECT_FALSE(m_Registration.GetRegistrationId(id));
    EXPECT_EQ(id, u"");

    wstring link = u"ql:register?id=**aidee**";
    EXPECT_FALSE(m_Registration.SubstituteId(link));
    EXPECT_EQ(link, u"ql:register?id=**aidee**");
}

TEST_F(RegistrationTest, IdsAreFilledEverywhereAndEscaped) {
    Install("[RegistrationInformation]\nSite=S7\n", "");
    StoreIdInRegistry("12345");
    // The token stands twice to show that every occurrence is filled; the upper-case one must
    // survive because case counts.
    wstring link = u"http://reg.example/a?id=**aidee**&again=**aidee**&keep=**AIDEE**";
    EXPECT_TRUE(m_Registration.SubstituteId(link));
    EXPECT_EQ(link, u"http://reg.example/a?id=12345&again=12345&keep=**AIDEE**");

    // An id that would change the request's meaning stays one value.
    StoreIdInRegistry("1 2&admin=1#x");
    link = u"http://reg.example/a?id=<id>";
    EXPECT_TRUE(m_Registration.SubstituteId(link, u"<id>"));
    // The blank becomes %20, "&" %26, "=" %3D and "#" %23, so no second parameter or fragment
    // arises.
    EXPECT_EQ(link, u"http://reg.example/a?id=1%202%26admin%3D1%23x");
}

TEST_F(RegistrationTest, AddressesOfEachKindTakeTheirTemplateAndTokens) {
    // Holds all six tokens, so each expected address shows both which ones its kind fills and
    // which it leaves alone.
    const std::string tokens =
        "p=$ProductID$&s=**$SKU$**&site=$SiteID$&v=**girsa**&pf=**platforma**&id=**aidee**";
    // The update template stands in both program files with different addresses. Kind 3 must take
    // the one from Engine.ini, so the "wrong.example" address must never appear.
    Install(
        "[RegistrationInformation]\nSite=S7\n"
        "SiteRegisterCgi=http://reg.example/site?" +
            tokens +
            "\n"
            "ProductRegisterCgi=http://reg.example/product?" +
            tokens +
            "\n"
            "UpdateRegistrationCgi=http://wrong.example/fromProductIni\n",
        "[RegistrationInformation]\n"
        "RestoreRegistrationCgi=http://reg.example/restore?" +
            tokens +
            "\n"
            "UpdateRegistrationCgi=http://reg.example/update?" +
            tokens +
            "\n"
            "ConfirmRegistrationCgi=http://reg.example/confirm?id=**aidee**\n",
        "SKU=A 1\n");
    StoreIdInRegistry("42");

    // Kind 1 keeps "**aidee**" although id 42 is stored, since its row does not list the id. The
    // version comes out empty in this set-up, leaving "v=". Kinds 0 and 6 lie just outside the
    // range on either side.
    const std::pair<int, const char16_t*> cases[] = {
        {1, u"http://reg.example/site?p=Alpha&s=A%201&site=S7&v=&pf=PC&id=**aidee**"},
        {2,
         u"http://reg.example/restore?p=Alpha&s=A%201&site=$SiteID$&v=**girsa**"
         u"&pf=**platforma**&id=**aidee**"},
        {3,
         u"http://reg.example/update?p=$ProductID$&s=**$SKU$**&site=$SiteID$&v=**girsa**"
         u"&pf=**platforma**&id=42"},
        {4, u"http://reg.example/confirm?id=42"},
        {5, u"http://reg.example/product?p=Alpha&s=**$SKU$**&site=S7&v=&pf=PC&id=42"},
        {0, u""},
        {6, u""},
    };
    for (const auto& [lKind, pExpected] : cases) {
        SCOPED_TRACE(lKind);
        wstring url = u"stale";
        EXPECT_TRUE(m_Registration.BuildRegistrationUrl(url, lKind));
        EXPECT_EQ(url, pExpected);
    }
    EXPECT_TRUE(m_Registration.HasSiteRegisterUrl());
}

TEST_F(RegistrationTest, AMissingTemplateGivesAnEmptyAddress) {
    Install("[RegistrationInformation]\nSite=S7\n", "");
    wstring url = u"stale";
    EXPECT_TRUE(m_Registration.BuildRegistrationUrl(url, 4));
    EXPECT_EQ(url, u"");
    EXPECT_FALSE(m_Registration.HasSiteRegisterUrl());
}

TEST_F(RegistrationTest, ProductNamesAreEscapedForAddresses) {
    InstallProgram("[ProductInformation]\nProduct=Books & Co\n");
    wstring url = u"http://reg.example/?p=$ProductID$&q=<p>";
    EXPECT_TRUE(m_Registration.SubstituteProductId(url));
    // The first call left "<p>" alone because it looks only for the default token; this one names
    // the other token itself.
    EXPECT_TRUE(m_Registration.SubstituteProductId(url, u"<p>"));
    EXPECT_EQ(url, u"http://reg.example/?p=Books%20%26%20Co&q=Books%20%26%20Co");
}

TEST_F(RegistrationTest, SavingTheIdMakesItsKeyAndMarksTheSku) {
    Install("[RegistrationInformation]\nSite=S7\n", "", "SKU=A1\n");
    // Key 12 has not been created yet, so this save must succeed without marking anything.
    ASSERT_TRUE(m_Registration.SaveRegistrationId(u"777"));
    wstring id;
    ASSERT_TRUE(m_Registration.GetRegistrationId(id));
    EXPECT_EQ(id, u"777");

    // With key 12 present, it is marked as registered.
    KruRegistery registry;
    // The key's path ends in the SKU, which is why this test installs "SKU=A1" on the disk.
    ASSERT_TRUE(registry.CreateKey(kSkuKey, 2));
    ASSERT_TRUE(m_Registration.SaveRegistrationId(u"778"));
    ASSERT_TRUE(registry.OpenMachineKey(kSkuKey));
    std::string marked;
    ASSERT_TRUE(registry.ReadValueText(kRegisteredValue, marked));
    EXPECT_EQ(marked, "1");
    // The registry object still has key 12 open from the check above, so key 4 must be opened
    // before the id is read.
    ASSERT_TRUE(registry.OpenMachineKey(kRegistrationKey));
    std::string stored;
    ASSERT_TRUE(registry.ReadValueText(kIdValue, stored));
    EXPECT_EQ(stored, "778");
}

TEST_F(RegistrationTest, CaptionsComeFromTheirFiles) {
    Install(
        "[RegistrationInformation]\nSite=S7\nRegistration_Caption=Register now\n"
        "Update_Registration_Caption=wrong file\n",
        "[RegistrationInformation]\nUpdate_Registration_Caption=Update your details\n");
    // Kind 2 has no caption in either file and must still answer true with an empty text. The
    // update caption in product.ini is a decoy for kind 3, which reads Engine.ini.
    const std::pair<int, const char*> cases[] = {
        {1, "Register now"},
        {2, ""},
        {3, "Update your details"},
    };
    for (const auto& [lKind, pExpected] : cases) {
        std::string caption = "stale";
        EXPECT_TRUE(m_Registration.ReadRegistrationCaption(lKind, &caption));
        EXPECT_EQ(caption, pExpected) << lKind;
    }
    std::string caption;
    // Kind 4 is a valid address kind but has no caption, so the two ranges differ.
    EXPECT_FALSE(m_Registration.ReadRegistrationCaption(4, &caption));
    EXPECT_FALSE(m_Registration.ReadRegistrationCaption(1, nullptr));
}

}  // namespace
