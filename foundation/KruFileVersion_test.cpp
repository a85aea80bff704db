#include "foundation/KruFileVersion.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/KruText.h"
#include "platform/version/VersionTestSupport.h"
#include "testsupport/TestEnvironment.h"

namespace {

KruVersion64 Parts(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
    return MakeVersion64(static_cast<std::uint32_t>(a) << 16 | b,
                         static_cast<std::uint32_t>(c) << 16 | d);
}

}  // namespace

TEST(VersionText, TextsToVersions) {
    const struct {
        const char16_t* pText;
        KruVersion64 expected;
    } kCases[] = {
        {u"1.2.3.4", Parts(1, 2, 3, 4)},
        {u"4.0.0.1", Parts(4, 0, 0, 1)},
        {u"4", Parts(4, 0, 0, 0)},
        {u"4.1", Parts(4, 1, 0, 0)},
        {u"1.2.3.4.5", Parts(1, 2, 3, 4)},  // further components are ignored
        {u"4.1a.2", Parts(4, 10, 2, 0)},    // a non-digit counts as digit 0
        {u"70000", Parts(4464, 0, 0, 0)},   // kept to 16 bits
        {u"65535.65535.65535.65535", ~KruVersion64{0}},
        {u"..5", Parts(0, 0, 5, 0)},
        {u"", 0},
        {u"v", 0},
        {u" 5", Parts(5, 0, 0, 0)},
    };
    for (const auto& c : kCases) {
        KruVersion64 version = 12345;
        EXPECT_TRUE(VersionTextTo64(wstring_view(c.pText), version));
        EXPECT_EQ(version, c.expected) << NarrowText(c.pText);
        KruVersion64 narrow = 12345;
        EXPECT_TRUE(VersionTextTo64(std::string_view(NarrowText(c.pText)), narrow));
        EXPECT_EQ(narrow, c.expected) << NarrowText(c.pText);
    }
    // The high word holds the first two parts, the low word the last two.
    EXPECT_EQ(VersionHighWord(Parts(1, 2, 3, 4)), 0x00010002u);
    EXPECT_EQ(VersionLowWord(Parts(1, 2, 3, 4)), 0x00030004u);
}

TEST(VersionText, ComparisonsOfTexts) {
    const struct {
        const char16_t* pA;
        const char16_t* pB;
        int lExpected;  // 0 equal, 1 a greater, 2 b greater
    } kCases[] = {
        {u"4.0.0.1", u"4.0.0.10", 2}, {u"4.1", u"4.0.9.9", 1},
        {u"4", u"4.0.0.0", 0},        {u"5.0", u"10.0", 2},
        {u"10.0", u"5.0", 1},         {u"", u"0.0.0.0", 0},
        {u"0.0.0.1", u"", 1},         {u"65535", u"65534.9", 1},
        {u"1.0.65535", u"1.1", 2},    {u"2.0.0.0", u"1.65535.65535.65535", 1},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(CompareVersionTexts(c.pA, c.pB), c.lExpected)
            << NarrowText(c.pA) << " vs " << NarrowText(c.pB);
    }
    // The words compare unsigned, high words first.
    EXPECT_EQ(CompareVersions64(0, 0x80000000u, 0xFFFFFFFFu, 0x7FFFFFFFu), 1);
    EXPECT_EQ(CompareVersions64(0xFFFFFFFFu, 1, 0, 2), 2);
    EXPECT_EQ(CompareVersions64(7, 1, 7, 1), 0);
    EXPECT_EQ(CompareVersions64(8, 1, 7, 1), 1);
}

TEST(VersionText, LooseVersionsAndTheReferenceVersion) {
    const struct {
        const char16_t* pText;
        KruVersion64 expected;
    } kCases[] = {
        {u"Version 5, build 12", Parts(5, 12, 0, 0)},
        {u"release 4.0 build 17", Parts(4, 0, 17, 0)},
        {u"4.0.0.1", Parts(4, 0, 0, 1)},
        {u"v1..2", Parts(1, 2, 0, 0)},  // a single "." between runs
        {u"1 2 3 4 5", Parts(1, 2, 3, 4)},
        {u"", 0},
        {u"no digits here", 0},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(LooseVersionTo64(c.pText), c.expected) << NarrowText(c.pText);
    }

    // A text without digits sets the reference version to 0, which is where a process starts.
    EXPECT_EQ(ReferenceVersion(u"none"), 0u);
    EXPECT_FALSE(HasReferenceVersion());
    EXPECT_FALSE(IsVersionNotAbove(u"1.0"));
    EXPECT_TRUE(IsVersionNotAbove(u""));
    // An empty text only asks.
    EXPECT_EQ(ReferenceVersion(u""), 0u);

    EXPECT_EQ(SetReferenceVersion("Release 4.5"), Parts(4, 5, 0, 0));
    EXPECT_TRUE(HasReferenceVersion());
    EXPECT_EQ(ReferenceVersion(u""), Parts(4, 5, 0, 0));
    EXPECT_TRUE(IsVersionNotAbove(u"4.5"));
    EXPECT_TRUE(IsVersionNotAbove(u"version 4.4.99"));
    EXPECT_FALSE(IsVersionNotAbove(u"4.5.0.1"));
    EXPECT_FALSE(IsVersionNotAbove(u"10"));
    ReferenceVersion(u"none");
}

class FileVersionTest : public quillora::testing::FileTest {};

TEST_F(FileVersionTest, VersionsOfFiles) {
    using namespace quillora::testing;
    const auto library = BuildLibrary(m_Temp.Path(), "plugin",
                                      VersionScript("5,50,4134,600", "9,9,9,9"), PeBits::k32);
    const std::string narrow = WindowsFormPath(library);
    const wstring wide = WidenText(narrow);

    wstring text = u"old";
    EXPECT_TRUE(FileVersionTextA(narrow, text, 0));
    EXPECT_EQ(text, u"5.50.4134.600");  // the file version, not the product version
    EXPECT_TRUE(FileVersionText(wide, text, 1));
    EXPECT_EQ(text, u"5.50");
    EXPECT_TRUE(FileVersionTextW(wide, text, 0));
    EXPECT_EQ(text, u"5.50.4134.600");

    KruVersion64 version = 0;
    EXPECT_TRUE(FileVersion64(narrow, version));
    EXPECT_EQ(version, Parts(5, 50, 4134, 600));
    version = 0;
    EXPECT_TRUE(FileVersion64W(wide, version));
    EXPECT_EQ(version, Parts(5, 50, 4134, 600));

    const auto four =
        BuildLibrary(m_Temp.Path(), "four", VersionScript("4,0,0,1", "4,0,0,1"), PeBits::k64);
    EXPECT_TRUE(FileVersionTextA(WindowsFormPath(four), text, 1));
    EXPECT_EQ(text, u"4.00");
    EXPECT_TRUE(FileVersionTextA(WindowsFormPath(four), text, 0));
    EXPECT_EQ(text, u"4.0.0.1");
}

TEST_F(FileVersionTest, FilesWithoutAVersionAnswerFalse) {
    using namespace quillora::testing;
    const auto strings = BuildLibrary(m_Temp.Path(), "strings",
                                      "STRINGTABLE\nBEGIN\n  1 \"one\"\nEND\n", PeBits::k32);
    WriteFileBytes(m_Temp / "font.ttf", std::string(300, '\x01'));
    for (const auto& path : {strings, m_Temp / "font.ttf", m_Temp / "missing.dll"}) {
        const std::string narrow = WindowsFormPath(path);
        wstring text = u"old";
        EXPECT_FALSE(FileVersionTextA(narrow, text, 0)) << narrow;
        EXPECT_TRUE(text.empty()) << narrow;
        KruVersion64 version = 99;
        EXPECT_FALSE(FileVersion64(narrow, version)) << narrow;
        EXPECT_EQ(version, 0u) << narrow;
    }
}
