/*
 * Exercises loading, formatting, dialog layouts and the current-library pointer against the
 * library file that lies beside the test program. Each test loads its own instance, and the
 * fixture resets the process-wide pointer afterwards. The refusal test builds folders with missing
 * or unsuitable files and checks both the error code and the message.
 */
#include "installer/KrgResourceLibrary.h"

#include <gtest/gtest.h>

#include "foundation/KruRCString.h"
#include "testsupport/TestEnvironment.h"

namespace {

std::filesystem::path ResourceFolder() {
    return plat::module::ExecutableFolder().Value();
}

class KrgResourceLibraryTest : public quillora::testing::FileTest {
protected:
    // The pointer outlives a single test, and two of the tests begin by expecting that no library
    // is current.
    void TearDown() override { KrgResourceLibrary::SetCurrent(nullptr); }
};

TEST_F(KrgResourceLibraryTest, TheBuiltLibraryHasEveryStringWithItsArguments) {
    plat::Result<KrgResourceLibrary> library = KrgResourceLibrary::LoadFrom(ResourceFolder());
    // An assertion, not an expectation: the lines below dereference the result, which is only
    // valid after a successful load.
    ASSERT_TRUE(library) << library.Message();
    EXPECT_EQ(library->LoadedFrom(), (ResourceFolder() / "libSLRes.so").string());
    const KrgStringTable& strings = library->Strings();
    const std::string table = strings.Format(26, {"/home/u/Data/swap"});
    EXPECT_NE(table.find("/home/u/Data/swap"), std::string::npos) << table;
    EXPECT_EQ(strings.Format(42, {12}), "12 MB");
    const std::string prompt = strings.Format(39, {"Books 2", "D:"});
    // Compares positions instead of the whole sentence, so the wording is free to change while the
    // name must come before the drive.
    EXPECT_LT(prompt.find("Books 2"), prompt.find("D:")) << prompt;
    const std::string refusal = strings.Format(24, {3.5, 120.25});
    // Searching for "120.2" accepts 120.25 written in full as well as cut to one decimal.
    EXPECT_LT(refusal.find("3.5"), refusal.find("120.2")) << refusal;
}

TEST_F(KrgResourceLibraryTest, DialogLayoutsComeFromTheCurrentLibraryByTemplateNumber) {
    EXPECT_EQ(KrgResourceLibrary::CurrentDialogLayout(133), "");  // no library is current
    plat::Result<KrgResourceLibrary> library = KrgResourceLibrary::LoadFrom(ResourceFolder());
    ASSERT_TRUE(library) << library.Message();
    KrgResourceLibrary::SetCurrent(&*library);
    // Pairs each template number with a control its layout must contain. The quotes are part of
    // the search text, so a longer identifier with the same beginning does not match.
    for (const auto& [lTemplate, pControl] :
         {std::pair{133, "\"ID_1005\""}, std::pair{134, "\"ID_1008\""},
          std::pair{137, "\"ID_1011\""}, std::pair{140, "\"ID_1025\""},
          std::pair{141, "\"ID_1026\""}}) {
        const std::string layout = KrgResourceLibrary::CurrentDialogLayout(lTemplate);
        EXPECT_EQ(layout, library->DialogLayout(lTemplate));
        // With a start position of 0, rfind can match only at the very beginning, which makes this
        // a prefix test.
        EXPECT_EQ(layout.rfind("<?xml", 0), 0U) << lTemplate;
        EXPECT_NE(layout.find("name=\"ID_" + std::to_string(lTemplate) + "\""), std::string::npos);
        EXPECT_NE(layout.find(pControl), std::string::npos) << lTemplate;
        // Catches a reported size that counts a terminator, since DialogLayout copies exactly that
        // many bytes.
        EXPECT_EQ(layout.find('\0'), std::string::npos) << lTemplate;
    }
    EXPECT_EQ(library->DialogLayout(135), "");  // not a layout of this library
}

TEST_F(KrgResourceLibraryTest, KruRCStringAnswersFromTheCurrentLibraryOnly) {
    {
        // Declared in an inner block so that it is destroyed while still current; the checks after
        // the block depend on that.
        plat::Result<KrgResourceLibrary> library = KrgResourceLibrary::LoadFrom(ResourceFolder());
        ASSERT_TRUE(library) << library.Message();
        EXPECT_STREQ(KruRCString::Get(27), "");
        KrgResourceLibrary::SetCurrent(&*library);
        EXPECT_EQ(KrgResourceLibrary::GetCurrent(), &*library);
        // Compares with the stored text, not a formatted one, because the loader copies it with
        // its placeholders.
        EXPECT_EQ(KruRCString::Get(27), *library->Strings().FindText(27));
        EXPECT_NE(std::string(KruRCString::Get(27)), "");
        EXPECT_STREQ(KruRCString::Get(13), "");  // no such string
    }
    // The library was destroyed while current: it no longer is, and no text comes from it.
    EXPECT_EQ(KrgResourceLibrary::GetCurrent(), nullptr);
    EXPECT_STREQ(KruRCString::Get(27), "");
}

TEST_F(KrgResourceLibraryTest, RefusesAMissingOrUnusableFileNamingIt) {
    const std::filesystem::path empty = TempPath("empty");
    std::filesystem::create_directories(empty);
    const std::filesystem::path notALibrary = TempPath("not-a-library");
    std::filesystem::create_directories(notALibrary);
    // The file exists under the right name, so the failure must come from loading it and not from
    // finding it.
    quillora::testing::WriteFileBytes(notALibrary / "libSLRes.so", "not a library\n");
    const std::filesystem::path otherLibrary = TempPath("other-library");
    std::filesystem::create_directories(otherLibrary);
    // A genuine shared library under the expected name: it loads, and is refused only when the
    // entry points are bound.
    std::filesystem::copy_file(ResourceFolder() / "libModuleFixture.so",
                               otherLibrary / "libSLRes.so");

    struct Case {
        std::filesystem::path m_Folder;
        plat::ErrorCode m_Code;
        const char* m_pReason;
    };
    // The cases follow the stages of LoadFrom: no file, a file that does not load, a missing entry
    // point, and last a string table whose declared arguments do not match.
    const Case cases[] = {
        {empty, plat::ErrorCode::NotFound, ""},
        {notALibrary, plat::ErrorCode::Corrupt, ""},
        {otherLibrary, plat::ErrorCode::Corrupt, "SLResInterfaceVersion"},
        {ResourceFolder() / "slres-wrong-arguments", plat::ErrorCode::Corrupt,
         "string 26 declares the arguments \"i\""},
    };
    for (const Case& c : cases) {
        plat::Result<KrgResourceLibrary> library = KrgResourceLibrary::LoadFrom(c.m_Folder);
        EXPECT_EQ(library.Code(), c.m_Code) << c.m_Folder;
        // Every refusal must carry the full path of the file, whichever stage it came from.
        EXPECT_NE(library.Message().find((c.m_Folder / "libSLRes.so").string()), std::string::npos)
            << library.Message();
        EXPECT_NE(library.Message().find(c.m_pReason), std::string::npos) << library.Message();
    }
}

}  // namespace
