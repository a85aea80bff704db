/*
 * Checks the tree and its text form in memory, with no store file involved. The first tests build
 * a tree, format it and parse it back, comparing both the exact text and the values. The others
 * cover name matching and order, texts that Parse must refuse with the right line, and the
 * splitting of key paths. Values hold raw bytes, so strings with a NUL inside are built with an
 * explicit length.
 */
#include "platform/registry/RegistryTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plat::registry {
namespace {

// A failed parse is recorded as a test failure and answered with an empty tree, so the caller can
// still dereference the pointer.
std::unique_ptr<KeyNode> ParseOk(const std::string& in_Text) {
    Result<std::unique_ptr<KeyNode>> tree = RegistryText::Parse(in_Text, "test.reg");
    EXPECT_TRUE(tree) << tree.Message();
    return tree ? std::move(*tree) : std::make_unique<KeyNode>();
}

TEST(RegistryTreeTest, TextFormIsExactAndReadsBack) {
    KeyNode root;
    KeyNode& product = root.MakeSubKey("SOFTWARE").MakeSubKey("Quillora Ltd").MakeSubKey("Alpha");
    product.SetValue("Language", Value::String("French"));
    // Four different bytes, so that a mix-up in byte order would show in the text.
    product.SetValue("Level", Value::Number(0x01020304));
    product.SetValue("Blob", Value::Binary(std::string("\x00\xff\x10", 3)));
    product.SetValue("", Value::String("default"));
    root.MakeSubKey("Empty");

    const std::string text = RegistryText::Format(root);
    // "Empty" comes before "SOFTWARE" although it was made later, since subkeys are sorted; the
    // values stand as they were set, with the default last.
    EXPECT_EQ(text,
              "QUILLORA REGISTRY 1\n"
              "[]\n"
              "[Empty]\n"
              "[SOFTWARE]\n"
              "[SOFTWARE\\Quillora Ltd]\n"
              "[SOFTWARE\\Quillora Ltd\\Alpha]\n"
              "\"Language\"=\"French\"\n"
              "\"Level\"=dword:01020304\n"
              "\"Blob\"=hex:00,ff,10\n"
              "@=\"default\"\n");
    std::unique_ptr<KeyNode> back = ParseOk(text);
    // Formatting again catches losses that single lookups would miss, such as a changed order or
    // spelling.
    EXPECT_EQ(RegistryText::Format(*back), text);
    ASSERT_NE(back->FindSubKey("Empty"), nullptr);
    EXPECT_EQ(back->FindSubKey("software")
                  ->FindSubKey("QUILLORA LTD")
                  ->FindSubKey("alpha")
                  ->FindValue("level")
                  ->AsNumber(),
              0x01020304u);
}

TEST(RegistryTreeTest, AwkwardNamesAndTextsSurviveTheTextForm) {
    // Every byte a name or a text may hold, the escapes' own characters among them.
    std::string allBytes;
    // Starts at 1; a NUL is covered by one of the texts below and by the key name.
    for (int i = 1; i < 256; ++i) {
        allBytes += static_cast<char>(i);
    }
    std::string keyName;  // a key name holds no backslash
    for (char c : allBytes) {
        if (c != '\\') {
            keyName += c;
        }
    }
    // The 255 bytes without the backslash make 254, so this appends one NUL and brings the name to
    // the longest length Parse accepts.
    keyName.resize(kMaxKeyNameLength);
    // Several of these look like escapes or syntax themselves: \x41 and %41 must come back as
    // written and not as "A".
    const std::vector<std::string> texts = {
        "",      "\"", "\\",  "\\x41",     "a\r\nb",
        "%41",   "]",  "[x]", "\xe9t\xe9", std::string("nul\0in", 6),
        allBytes};
    KeyNode root;
    // If '%' were written raw, "%25" would read back as "%". The brackets, '@', quote and '='
    // check that none of them ends the key line early.
    KeyNode& key = root.MakeSubKey(keyName).MakeSubKey("%25[]@\"=");
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // The "v" keeps the name of the empty text from being the default value, and the index
        // keeps names apart.
        key.SetValue("v" + texts[i] + std::to_string(i), Value::String(texts[i]));
        key.SetValue("b" + std::to_string(i), Value::Binary(texts[i]));
    }
    std::unique_ptr<KeyNode> back = ParseOk(RegistryText::Format(root));
    const KeyNode* pKey = back->FindSubKey(keyName);
    ASSERT_NE(pKey, nullptr);
    pKey = pKey->FindSubKey("%25[]@\"=");
    ASSERT_NE(pKey, nullptr);
    EXPECT_EQ(pKey->ValueNames(), key.ValueNames());
    for (const std::string& name : key.ValueNames()) {
        ASSERT_NE(pKey->FindValue(name), nullptr) << name;
        EXPECT_EQ(*pKey->FindValue(name), *key.FindValue(name)) << name;
    }
}

TEST(RegistryTreeTest, NamesIgnoreCaseAndKeepTheirFirstForm) {
    KeyNode root;
    root.MakeSubKey("Fonts");
    root.MakeSubKey("FONTS").SetValue("Arial", Value::String("a.ttf"));
    root.MakeSubKey("\xc9t\xc9");  // code page 1252 capitals fold too
    root.MakeSubKey("beta");
    // By plain byte value "Fonts" would come before "beta"; the folded order puts it after. The
    // names shown are the spellings first used, not "FONTS".
    EXPECT_EQ(root.SubKeyNames(), (std::vector<std::string>{"beta", "Fonts", "\xc9t\xc9"}));
    EXPECT_NE(root.FindSubKey("\xe9t\xe9"), nullptr);

    KeyNode& fonts = *root.FindSubKey("fonts");
    fonts.SetValue("ZZ", Value::Number(1));
    fonts.SetValue("ARIAL", Value::String("b.ttf"));  // replaces, keeps place and name
    EXPECT_EQ(fonts.ValueNames(), (std::vector<std::string>{"Arial", "ZZ"}));
    EXPECT_EQ(fonts.FindValue("arial")->m_Data, "b.ttf");
    EXPECT_TRUE(fonts.RemoveValue("aRiAl"));
    EXPECT_FALSE(fonts.RemoveValue("arial"));
    // Destroys the node that fonts refers to, so the reference must not be used from here on.
    EXPECT_TRUE(root.RemoveSubKey("FONTS"));
    EXPECT_EQ(root.FindSubKey("Fonts"), nullptr);
}

TEST(RegistryTreeTest, DamagedTextsAreRefusedWithTheLine) {
    struct Case {
        const char* m_pText;
        const char* m_pLine;
    };
    const Case cases[] = {
        {"", "line 1"},
        {"REGEDIT4\n", "line 1"},
        {"QUILLORA REGISTRY 1\n[A]\n\"x\"=\"cut", "line 3"},  // no line end: cut off
        {"QUILLORA REGISTRY 1\n[A\n", "line 2"},
        {"QUILLORA REGISTRY 1\n[A\\\\B]\n", "line 2"},
        {"QUILLORA REGISTRY 1\n[A%4]\n", "line 2"},
        {"QUILLORA REGISTRY 1\n[A]\nplain=1\n", "line 3"},
        {"QUILLORA REGISTRY 1\n[A]\n\"\"=\"x\"\n", "line 3"},
        {"QUILLORA REGISTRY 1\n[A]\n\"x\"=\"a\\q\"\n", "line 3"},
        {"QUILLORA REGISTRY 1\n[A]\n\"x\"=\"a\"b\n", "line 3"},
        {"QUILLORA REGISTRY 1\n[A]\n\"x\"=dword:123\n", "line 3"},
        {"QUILLORA REGISTRY 1\n[A]\n\"x\"=dword:1234567g\n", "line 3"},
        {"QUILLORA REGISTRY 1\n[A]\n\"x\"=hex:01,\n", "line 3"},
        {"QUILLORA REGISTRY 1\n[A]\n\"x\"=hex:1\n", "line 3"},
        {"QUILLORA REGISTRY 1\n[A]\n\"x\"=sz:a\n", "line 3"},
    };
    for (const Case& c : cases) {
        Result<std::unique_ptr<KeyNode>> tree = RegistryText::Parse(c.m_pText, "hkcu.reg");
        ASSERT_FALSE(tree) << c.m_pText;
        EXPECT_EQ(tree.Code(), ErrorCode::Corrupt) << c.m_pText;
        EXPECT_NE(tree.Message().find("hkcu.reg"), std::string::npos) << tree.Message();
        EXPECT_NE(tree.Message().find(c.m_pLine), std::string::npos) << tree.Message();
    }
    // Comments, blank lines, CR LF line ends and an empty binary value are fine.
    std::unique_ptr<KeyNode> tree =
        ParseOk("QUILLORA REGISTRY 1\r\n; note\r\n\r\n[A]\r\n\"x\"=hex:\r\n\"y\"=\"\"\r\n");
    ASSERT_NE(tree->FindSubKey("a"), nullptr);
    // Equality covers the type as well, so an empty binary value and an empty string are told
    // apart.
    EXPECT_EQ(*tree->FindSubKey("a")->FindValue("x"), Value::Binary(""));
    EXPECT_EQ(*tree->FindSubKey("a")->FindValue("y"), Value::String(""));
}

TEST(RegistryTreeTest, KeyPathsSplitAsWindowsTakesThem) {
    struct Case {
        std::string m_Path;
        std::vector<std::string> m_Names;  // empty with m_Code set: refused
        ErrorCode m_Code = ErrorCode::None;
    };
    // One backslash at the end is accepted, two are not, and a lone one does not mean the root.
    // The lengths 255 and 256 lie on either side of the limit.
    const Case cases[] = {
        {"", {}},
        {"A", {"A"}},
        {"Software\\Microsoft\\Office\\9.0\\Word\\Security\\",
         {"Software", "Microsoft", "Office", "9.0", "Word", "Security"}},
        {"\\A", {}, ErrorCode::InvalidName},
        {"A\\\\B", {}, ErrorCode::InvalidName},
        {"A\\\\", {}, ErrorCode::InvalidName},
        {"\\", {}, ErrorCode::InvalidName},
        {std::string("A\0B", 3), {}, ErrorCode::InvalidName},
        {std::string(255, 'k'), {std::string(255, 'k')}},
        {"A\\" + std::string(256, 'k'), {}, ErrorCode::TooLong},
    };
    for (const Case& c : cases) {
        Result<std::vector<std::string>> names = SplitKeyPath(c.m_Path);
        // A case without an explicit code is one that must be accepted.
        if (c.m_Code == ErrorCode::None) {
            ASSERT_TRUE(names) << c.m_Path << ": " << names.Message();
            EXPECT_EQ(*names, c.m_Names) << c.m_Path;
        } else {
            EXPECT_EQ(names.Code(), c.m_Code) << c.m_Path;
        }
    }
}

}  // namespace
}  // namespace plat::registry
