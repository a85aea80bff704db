/*
 * Supplies a book's metadata from its package file, behind the KrdMetaData interface.
 * SetSourceFolder sets the folders and clears the open flag; Open then builds a KrdOEBPackage,
 * which finds and reads the file. The getters draw on that one package, passing its values on as
 * read, normalised, or turned into a file name, while a few answers are constants. Before Open has
 * made a package, they fall back to empty text, or to 2 for the language.
 */
#include "compiler/KrdOEBMetaData.h"

#include <algorithm>
#include <vector>

#include "compiler/KrdOEBPackage.h"
#include "compiler/KrdOEBParser.h"
#include "compiler/KrdSourceText.h"
#include "datamodel/KrdLibraryNames.h"
#include "foundation/KruNormalise.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruPathText.h"

namespace {

// Markup and comments out, named entities and character references decoded.
constexpr std::uint16_t kPersonOptions = 0x0207;

// The decoded references that the book's code page lacks become references again, as the title
// keeps them.
wstring Normalised(wstring in_Text) {
    if (in_Text.empty()) {
        return in_Text;
    }
    NormaliseText(in_Text, kPersonOptions);
    return UnitsToBookText(in_Text);
}

}  // namespace

// Makes no package here: KrdOEBPackage::SetFolder itself builds a temporary object of this class
// to look up the path.
KrdOEBMetaData::KrdOEBMetaData() = default;

// Defined here because the header only forward-declares KrdOEBPackage, and unique_ptr needs the
// complete type to delete it.
KrdOEBMetaData::~KrdOEBMetaData() = default;

void KrdOEBMetaData::SetSourceFolder(const wstring& in_Folder) {
    if (in_Folder == GetDevelopmentRoot()) {
        return;
    }
    const std::size_t lMarker = in_Folder.rfind(GetCompilerSourceFolder());
    const wstring root = lMarker == wstring::npos ? in_Folder : in_Folder.substr(0, lMarker);
    SetFolders(root, root, root, root);
    // Lets Open run again; until it does, the getters still answer from the previous package.
    SetOpen(false);
}

bool KrdOEBMetaData::Open() {
    if (GetSourceFolder().empty() || IsOpen()) {
        return false;
    }
    // A fresh package each time: a kept one would append a second file path.
    m_pPackage = std::make_unique<KrdOEBPackage>();
    m_pPackage->SetFolder(GetSourceFolder());
    // Set before the read, so a failed read also counts as open, and a second Open answers false
    // without trying again until the flag is cleared.
    SetOpen(true);
    return m_pPackage->Read();
}

std::vector<wstring> KrdOEBMetaData::GetRefusedFiles() const {
    if (m_pPackage != nullptr && m_pPackage->IsRefused()) {
        return {m_pPackage->GetFilePath()};
    }
    return {};
}

bool KrdOEBMetaData::Close() {
    return true;
}

bool KrdOEBMetaData::RenameBook(const wstring&, const wstring&) {
    return true;
}

wstring KrdOEBMetaData::ReadTemplateNameOf(const wstring&) {
    return wstring();
}

wstring KrdOEBMetaData::ReadTitleOf(const wstring&) {
    return wstring();
}

#define KRD_PACKAGE_VALUE(Call) (m_pPackage != nullptr ? m_pPackage->Call() : wstring())

wstring KrdOEBMetaData::GetAuthor() {
    return Normalised(KRD_PACKAGE_VALUE(GetAuthors));
}

wstring KrdOEBMetaData::GetCopyright() {
    return Normalised(KRD_PACKAGE_VALUE(GetRights));
}

wstring KrdOEBMetaData::GetPublisher() {
    return Normalised(KRD_PACKAGE_VALUE(GetPublisher));
}

wstring KrdOEBMetaData::GetBookVersion() {
    return u"1.0";
}

wstring KrdOEBMetaData::GetTextDate() {
    return KRD_PACKAGE_VALUE(GetDate);
}

wstring KrdOEBMetaData::GetMergingLevel() {
    return u"2";
}

wstring KrdOEBMetaData::GetOpenLevel() {
    return u"1";
}

wstring KrdOEBMetaData::GetOverviewText() {
    return KRD_PACKAGE_VALUE(GetDescription);
}

wstring KrdOEBMetaData::GetSearchLanguage() {
    // Without a package the language is the empty text, which gives English.
    return m_pPackage != nullptr ? m_pPackage->GetLanguageCode() : wstring(u"2");
}

wstring KrdOEBMetaData::GetRealIsbn() {
    return KRD_PACKAGE_VALUE(GetIsbn);
}

wstring KrdOEBMetaData::GetTemplateName() {
    return u"OEB";
}

wstring KrdOEBMetaData::GetIsbn() {
    return IdentifierName(KRD_PACKAGE_VALUE(GetIdentifier));
}

wstring KrdOEBMetaData::GetTitle() {
    return KrdOEBParser::CollapseBlanks(KRD_PACKAGE_VALUE(GetTitle));
}

#undef KRD_PACKAGE_VALUE

wstring KrdOEBMetaData::IdentifierName(const wstring& in_Identifier) {
    const wstring identifier = KrdOEBParser::CollapseBlanks(in_Identifier);
    // The character test alone would pass "..", so IsSingleName is asked too. "978-3-16-148410-0"
    // (17 characters) is kept, while the colons of a "urn:uuid:" identifier send it to the hash.
    const bool bPlain =
        identifier.size() <= kLongestIdentifierName && IsSingleName(identifier) &&
        std::all_of(identifier.begin(), identifier.end(), [](char16_t in_c) {
            return (in_c >= u'0' && in_c <= u'9') || (in_c >= u'a' && in_c <= u'z') ||
                   (in_c >= u'A' && in_c <= u'Z') || in_c == u'-' || in_c == u'_' || in_c == u'.';
        });
    // Empty must leave here, or a package without an identifier would get the hash of nothing as
    // its name.
    if (identifier.empty() || bPlain) {
        return identifier;
    }
    // 64-bit FNV-1a over the UTF-16 code units of the identifier.
    std::uint64_t lHash = 0xcbf29ce484222325ull;
    for (const char16_t cUnit : identifier) {
        // Each 16-bit unit goes in whole, so the result differs from a byte-wise FNV-1a; the
        // product wraps modulo 2^64.
        lHash = (lHash ^ static_cast<std::uint64_t>(cUnit)) * 0x100000001b3ull;
    }
    static const char16_t kHexDigits[] = u"0123456789ABCDEF";
    wstring name = u"OEB-";
    // Shifts 60 down to 0 give 16 digits with leading zeros kept, so the name has 20 characters
    // and fits the limit of 30.
    for (int lShift = 60; lShift >= 0; lShift -= 4) {
        name += kHexDigits[(lHash >> lShift) & 0xF];
    }
    return name;
}

wstring KrdOEBMetaData::GetBodyAttributes() {
    return u"text=\"black\" bgcolor=\"white\" ";
}

wstring KrdOEBMetaData::GetOverviewPage() {
    // Tests the description as read, so one holding only blanks still counts as an overview.
    return GetOverviewText().empty() ? wstring() : wstring(u"999999998");
}

wstring KrdOEBMetaData::GetFileName(std::uint16_t in_wKind, const wstring& in_Folder) {
    if (in_wKind == kNoFile) {
        return wstring();
    }
    std::vector<wstring> paths;
    const wstring extension = u"opf";
    if (!FindFilesByExtension(in_Folder, paths, &extension) || paths.empty()) {
        return wstring();
    }
    // Makes the choice independent of the order in which the files were found; the order is by
    // code unit, so "B.opf" comes before "a.opf".
    std::sort(paths.begin(), paths.end());
    const wstring& path = paths.front();
    const std::size_t lSlash = path.find_last_of(u"\\/");
    return lSlash == wstring::npos ? path : path.substr(lSlash + 1);
}
