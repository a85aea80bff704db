/*
 * Checks KruProduct, and the two list helpers of its header, against settings files and registry
 * values that the tests write themselves. Several tests ask once, change the source and ask again,
 * which tells a kept answer from one looked up anew. The product cache outlives the KruProduct
 * objects, so the fixture clears it around each test. The list test needs neither settings nor
 * registry and does without the fixture.
 */
#include "foundation/config/KruProduct.h"

#include <gtest/gtest.h>

#include <list>
#include <string>

#include "foundation/KruText.h"
#include "foundation/config/ConfigTestSupport.h"

namespace {

using plat::registry::Key;
using plat::registry::Root;
using plat::registry::Value;
using quillora::testing::ConfigTest;
using quillora::testing::kAlphaProductKey;

// Without the resets a name or SKU found by one test would answer in the next one run in the same
// process.
class ProductTest : public ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        KruProduct::ResetForTest();
    }
    void TearDown() override {
        KruProduct::ResetForTest();
        ConfigTest::TearDown();
    }

    // The program folder's "product.ini" and the disk's "Setup\Product.ini", each with the
    // product's name in front of the given lines.
    void Install(const std::string& in_ProgramLines, const std::string& in_DiskLines) {
        // Both files begin inside [ProductInformation], so a given line such as "SKU=A1" belongs
        // to that section until the lines open another one.
        InstallProgram("[ProductInformation]\nProduct=Alpha\n" + in_ProgramLines);
        m_Disk = MountDisk('D', "cdrom", "[ProductInformation]\nProduct=Alpha\n" + in_DiskLines);
    }

    // Kept so that a test can rewrite the disk's settings after Install.
    std::filesystem::path m_Disk;
};

TEST_F(ProductTest, TokensOfAUrlTemplateAreFilled) {
    Install("", "SKU=A1\n[RegistrationInformation]\nSite=S9\n");
    KruProduct product;
    // The name is Alpha in both files. The SKU and the site stand only on the disk, so the site is
    // found although the program folder is asked first.
    wstring url = u"http://books.example/reg?ProductID=**zavivo**&SKU=**$SKU$**&Site=$SiteID$";
    EXPECT_TRUE(product.SubstituteProductName(url));
    EXPECT_TRUE(product.SubstituteSKU(url));
    EXPECT_TRUE(product.SubstituteSiteID(url));
    EXPECT_EQ(url, u"http://books.example/reg?ProductID=Alpha&SKU=A1&Site=S9");

    // Every occurrence, with regard to case, and a token of the caller's.
    wstring text = u"**zavivo**/**ZAVIVO**/**zavivo**";
    product.SubstituteProductName(text);
    EXPECT_EQ(text, u"Alpha/**ZAVIVO**/Alpha");
    text = u"<name> and <name>";
    product.SubstituteProductName(text, u"<name>");
    EXPECT_EQ(text, u"Alpha and Alpha");
}

TEST_F(ProductTest, AnEmptySkuRemovesItsToken) {
    Install("", "");
    KruProduct product;
    wstring url = u"http://books.example/reg?ProductID=**zavivo**&SKU=**$SKU$**";
    product.SubstituteProductName(url);
    product.SubstituteSKU(url);
    // Only the token goes; the "SKU=" in front of it stays.
    EXPECT_EQ(url, u"http://books.example/reg?ProductID=Alpha&SKU=");

    // An empty answer is looked up again: a value added later is seen.
    WriteIni(m_Disk / "Setup" / "Product.ini", "[ProductInformation]\nProduct=Alpha\nSKU=B2\n");
    wstring sku;
    product.GetSKU(sku);
    EXPECT_EQ(sku, u"B2");
    // Kept once found.
    WriteIni(m_Disk / "Setup" / "Product.ini", "[ProductInformation]\nProduct=Alpha\nSKU=C3\n");
    product.GetSKU(sku);
    EXPECT_EQ(sku, u"B2");
}

TEST_F(ProductTest, SkuPrefersTheDiskAndSitePrefersTheProgramFolder) {
    // Each source carries its own text, so the answer itself tells which source won.
    Install("SKU=PROGRAM\n[RegistrationInformation]\nSite=program\n",
            "SKU=DISK\n[RegistrationInformation]\nSite=disk\n");
    KruProduct product;
    wstring sku;
    wstring site;
    product.GetSKU(sku);
    product.GetSiteID(site);
    EXPECT_EQ(sku, u"DISK");
    EXPECT_EQ(site, u"program");

    // The site of the program folder's language variant comes first; the SKU takes no variant.
    KruProduct::ResetForTest();
    ResetSettingsForTest();
    // The "Language" value of the product key is what brings the "French" variant folders into
    // play.
    SetRegistryText(Root::LocalMachine, kAlphaProductKey, "Language", "French");
    WriteIni(DriveC("Program Files/Quillora/French/Product.ini"),
             "[ProductInformation]\nSKU=FRENCH\n[RegistrationInformation]\nSite=program-fr\n");
    // Both variants offer SKU=FRENCH, so DISK below proves that the SKU lookup passes over
    // language variants in either place.
    WriteIni(m_Disk / "Setup" / "French" / "Product.ini", "[ProductInformation]\nSKU=FRENCH\n");
    product.GetSKU(sku);
    product.GetSiteID(site);
    EXPECT_EQ(sku, u"DISK");
    EXPECT_EQ(site, u"program-fr");
}

TEST_F(ProductTest, NudgeFactorIsKeptOnceReadAndItsDefaultIsNot) {
    Install("[RegistrationInformation]\nNudgeFactor=3 days\n", "");
    KruProduct product;
    EXPECT_EQ(product.GetNudgeFactor(), 3);
    InstallProgram(
        "[ProductInformation]\nProduct=Alpha\n[RegistrationInformation]\nNudgeFactor=5\n");
    // The file now says 5, yet the kept 3 answers.
    EXPECT_EQ(product.GetNudgeFactor(), 3);

    KruProduct::ResetForTest();
    InstallProgram("[ProductInformation]\nProduct=Alpha\n");
    EXPECT_EQ(product.GetNudgeFactor(), 7);
    // No reset comes before this step. Had the default 7 been kept, the check below would see 7
    // and not the 0 read from "x".
    InstallProgram(
        "[ProductInformation]\nProduct=Alpha\n[RegistrationInformation]\nNudgeFactor=x\n");
    EXPECT_EQ(product.GetNudgeFactor(), 0);  // no leading number
}

TEST_F(ProductTest, PrimaryBookComesFromOneSourceOnly) {
    Install("", "PrimaryBook=0-12-345678-9\n");
    KruProduct product;
    wstring book;
    product.GetPrimaryBook(book);
    EXPECT_EQ(book, u"0-12-345678-9");

    // With a language folder set, only the registry is asked.
    KruProduct::ResetForTest();
    SetGraphicsFolders(u"", u"French");
    // The disk still offers 0-12-345678-9, so the empty answer shows that there is no fallback to
    // the settings.
    product.GetPrimaryBook(book);
    EXPECT_EQ(book, u"");
    // No reset is needed here, because the empty answer before was not kept.
    SetRegistryText(Root::LocalMachine, std::string(kAlphaProductKey) + "\\SKU\\French",
                    "PrimaryBook", "FR-BOOK");
    product.GetPrimaryBook(book);
    EXPECT_EQ(book, u"FR-BOOK");
}

TEST_F(ProductTest, VersionInTheProductKey) {
    Install("", "");
    KruProduct product;
    // The text starts filled to show that a failed read overwrites it with an empty one.
    wstring version = u"before";
    product.GetVersion(version);
    EXPECT_EQ(version, u"");
    EXPECT_FALSE(product.SetVersion(u"5.1"));  // no product key yet

    MakeRegistryKey(Root::LocalMachine, kAlphaProductKey);
    EXPECT_TRUE(product.SetVersion(u"5.1"));
    product.GetVersion(version);
    EXPECT_EQ(version, u"5.1");
    // Read back through the registry layer itself, which checks the stored type as well as the
    // text.
    EXPECT_EQ(*Key::Open(Root::LocalMachine, kAlphaProductKey)->ReadValue("Version"),
              Value::String("5.1"));
    // Not kept: a change is seen at once.
    SetRegistryText(Root::LocalMachine, kAlphaProductKey, "Version", "6.0");
    product.GetVersion(version);
    EXPECT_EQ(version, u"6.0");
}

TEST(ProductListsTest, OwnedElementsAreDeleted) {
    struct Counted {
        explicit Counted(int& io_lDeleted) : m_plDeleted(&io_lDeleted) {}
        // Counts through a pointer to the test's own variable, so the total can be read after the
        // objects are gone.
        virtual ~Counted() { ++*m_plDeleted; }
        int* m_plDeleted;
    };
    int lDeleted = 0;
    // The first delete leaves the null and the last object, hence size 2; clearing the rest then
    // raises the count by one only, to 2.
    std::list<Counted*> list = {new Counted(lDeleted), nullptr, new Counted(lDeleted)};
    DeleteFirstListItem(list);
    EXPECT_EQ(lDeleted, 1);
    EXPECT_EQ(list.size(), 2u);
    DeleteListItems(list);
    EXPECT_EQ(lDeleted, 2);
    EXPECT_TRUE(list.empty());
    DeleteFirstListItem(list);  // nothing on an empty list
    EXPECT_TRUE(list.empty());
}

}  // namespace
