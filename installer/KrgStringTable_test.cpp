/*
 * Tests building a string table from declared strings and formatting from it. Each test starts
 * from MatchingStrings, a set generated from the roles themselves and so accepted as it stands,
 * and changes single entries through StringNumber or adds or removes one. A refusal can therefore
 * be traced to that one change, and a new role needs no edit to the generated set.
 */
#include "installer/KrgStringTable.h"

#include <gtest/gtest.h>

namespace {

// A table that matches every role: each string's text names each of its arguments.
std::vector<KrgDeclaredString> MatchingStrings() {
    std::vector<KrgDeclaredString> strings;
    for (const KrgStringRole& role : GetStringRoles()) {
        std::string text = "s" + std::to_string(role.m_lNumber);
        // Placeholders count from 1, so string 24 with "ff" gets the text "s24 {1} {2}" and string
        // 23 without arguments gets "s23".
        for (std::size_t i = 1; i <= role.m_Arguments.size(); ++i) {
            text += " {" + std::to_string(i) + "}";
        }
        strings.push_back({role.m_lNumber, std::string(role.m_Arguments), text});
    }
    return strings;
}

// Returns a reference into the vector, so it must not be kept across an insertion or removal. A
// number that is not there throws and so fails the test rather than changing nothing unnoticed.
KrgDeclaredString& StringNumber(std::vector<KrgDeclaredString>& io_Strings, int in_lNumber) {
    for (KrgDeclaredString& string : io_Strings) {
        if (string.m_lNumber == in_lNumber) {
            return string;
        }
    }
    throw std::logic_error("no string " + std::to_string(in_lNumber));
}

TEST(KrgStringTableTest, RefusesAStringThatDoesNotMatchItsRoleNamingTheFileAndTheString) {
    struct Case {
        int m_lNumber;
        const char* m_pArguments;  // null: keep the matching declaration
        const char* m_pText;       // null: keep the matching text
        const char* m_pReason;
    };
    // The first three rows fail on the declaration, which is compared before the text is read. The
    // others keep a matching declaration, so their refusal comes from the placeholder checks.
    const Case cases[] = {
        {26, "i", nullptr, "declares the arguments \"i\""},  // the path passed as an integer
        {26, "", "The table cannot be opened.", "declares the arguments \"\""},
        {24, "f", "{1} MB", "declares the arguments \"f\""},
        {39, "tt", "Insert {1} into {3}.", "refers to argument 3 of 2"},
        {42, "i", "{0} MB", "refers to argument 0 of 1"},
        {42, "i", "{1 MB", "no placeholder"},
        {42, "i", "{} MB", "no placeholder"},
        {42, "i", "{one} MB", "no placeholder"},
        {42, "i", "{1} MB {", "no placeholder"},
        {23, "", "{1}", "refers to argument 1 of 0"},
    };
    for (const Case& c : cases) {
        // A fresh set for each case, so that the fault of one case cannot cause the refusal of the
        // next.
        std::vector<KrgDeclaredString> strings = MatchingStrings();
        KrgDeclaredString& string = StringNumber(strings, c.m_lNumber);
        if (c.m_pArguments != nullptr) {
            string.m_Arguments = c.m_pArguments;
        }
        if (c.m_pText != nullptr) {
            string.m_Text = c.m_pText;
        }
        plat::Result<KrgStringTable> table = KrgStringTable::Make(strings, "/opt/x/libSLRes.so");
        // Ends the test here if the table was accepted, since the checks below read the failure's
        // code and message. The streamed pointer difference is the index of the case.
        ASSERT_FALSE(table) << &c - cases;
        EXPECT_EQ(table.Code(), plat::ErrorCode::Corrupt);
        // The trailing space ends the number, so that a message about string 26 would not pass for
        // string 2.
        const std::string expected =
            "/opt/x/libSLRes.so is not usable: string " + std::to_string(c.m_lNumber) + " ";
        EXPECT_NE(table.Message().find(expected), std::string::npos)
            << &c - cases << ": " << table.Message();
        EXPECT_NE(table.Message().find(c.m_pReason), std::string::npos)
            << &c - cases << ": " << table.Message();
    }
}

TEST(KrgStringTableTest, RefusesAMissingARepeatedAndAnUnknownString) {
    std::vector<KrgDeclaredString> missing = MatchingStrings();
    // 141 lies in the middle of the roles, and the strings around it are intact, so the final pass
    // over the roles is what finds the gap.
    std::erase_if(missing, [](const KrgDeclaredString& in_S) { return in_S.m_lNumber == 141; });
    EXPECT_NE(KrgStringTable::Make(missing, "f").Message().find("string 141 is missing"),
              std::string::npos);

    std::vector<KrgDeclaredString> twice = MatchingStrings();
    // Appends a copy of string 1 at the end, far from the first, which shows that repeats need not
    // be neighbours to be noticed.
    twice.push_back(twice.front());
    EXPECT_NE(KrgStringTable::Make(twice, "f").Message().find("string 1 is given twice"),
              std::string::npos);

    std::vector<KrgDeclaredString> unknown = MatchingStrings();
    // The roles skip 13, so a number inside their range is refused as well as one beyond it.
    unknown.push_back({13, "", "thirteen"});
    EXPECT_NE(KrgStringTable::Make(unknown, "f").Message().find("string 13 is not a string"),
              std::string::npos);
}

TEST(KrgStringTableTest, FormatsByTheDeclaredKindsAndRefusesArgumentsOfOtherKinds) {
    std::vector<KrgDeclaredString> strings = MatchingStrings();
    // Covers a repeated argument, an escaped brace and closing braces that are plain text, all in
    // one string.
    StringNumber(strings, 24).m_Text = "Need {1} MB, {{free}} {2} MB; again {1}";
    // Adjacent placeholders in reverse order: no literal text stands between them, and the text
    // decides the order of the output.
    StringNumber(strings, 39).m_Text = "{2}{1}";
    plat::Result<KrgStringTable> table = KrgStringTable::Make(strings, "f");
    ASSERT_TRUE(table) << table.Message();

    // A double and a float are both accepted for "f", since the argument's constructor takes any
    // floating type.
    EXPECT_EQ(table->Format(24, {3.5, 1024.0f}), "Need 3.5 MB, {free}} 1024.0 MB; again 3.5");
    // Rounding to one decimal, not truncation: cutting off the digits would give -2.9 for -2.96.
    EXPECT_EQ(table->Format(24, {0.04, -2.96}), "Need 0.0 MB, {free}} -3.0 MB; again 0.0");
    EXPECT_EQ(table->Format(39, {"Books 1", "D:"}), "D:Books 1");
    // A text argument is written as it is: a "%s" or "{1}" in it is no format.
    EXPECT_EQ(table->Format(26, {std::string("C:\\%s\\{1}\\swap")}), "s26 C:\\%s\\{1}\\swap");
    EXPECT_EQ(table->Format(42, {-12L}), "s42 -12");
    EXPECT_EQ(table->Format(23, {}), "s23");
    // The stored text comes back unformatted, with "{{" still doubled.
    EXPECT_EQ(*table->FindText(24), "Need {1} MB, {{free}} {2} MB; again {1}");
    EXPECT_EQ(table->FindText(13), nullptr);

    // The first two calls pass the right count and fail on the kind, the next two fail on the
    // count, and the last finds no entry at all.
    EXPECT_THROW(table->Format(42, {12.0}), plat::UsageError);     // floating for integer
    EXPECT_THROW(table->Format(26, {9}), plat::UsageError);        // integer for text
    EXPECT_THROW(table->Format(24, {1.0}), plat::UsageError);      // too few
    EXPECT_THROW(table->Format(23, {"extra"}), plat::UsageError);  // too many
    EXPECT_THROW(table->Format(13, {}), plat::UsageError);         // no such string
}

}  // namespace
