// KrdOEBMetaData: the metadata of an Open eBook package (source kind 1). Its values come from
// the package's Dublin Core metadata (KrdOEBPackage) or are fixed; nothing is ever written
// back, so every setter does nothing and Close and RenameBook only answer true.
//
//   GetAuthor      the "aut" creators, joined by " ; "  }  markup and comments removed,
//   GetCopyright   "dc:rights"                          }  entities and character references
//   GetPublisher   "dc:publisher"                       }  decoded (NormaliseText 0x207)
//   GetTextDate, GetOverviewText: as read
//   GetTitle       "dc:title", blanks and line breaks collapsed
//   GetIsbn        the first "dc:identifier" as one plain file name (IdentifierName): the
//                  book's archive and the library entry's 30-character ISBN field take it
//   GetRealIsbn    the "isbn" identifiers, joined by " ; "
//   GetSearchLanguage  the package's language code (decimal text)
//   GetTemplateName "OEB", GetBookVersion "1.0", GetMergingLevel "2", GetOpenLevel "1",
//   GetBodyAttributes "text=\"black\" bgcolor=\"white\" ", GetOverviewPage "999999998" when
//   there is an overview text (the ID of the overview article), else empty; every other
//   value empty, no extra attributes.
//
// Without a package file Open answers false, the object counts as open and every package
// value is empty.
#pragma once

#include <memory>

#include "compiler/KrdMetaData.h"

class KrdOEBPackage;

class KrdOEBMetaData : public KrdMetaData {
public:
    // The file kind of the package file.
    static constexpr std::uint16_t kPackageFile = 1;

    KrdOEBMetaData();
    ~KrdOEBMetaData() override;

    // Sets the source folder, the development root and the authoring folders all to the
    // folder up to its last "\quillora\articles\BookCompiler" (the whole folder when that
    // does not occur); a folder equal to the development root changes nothing. Clears the
    // open flag; the package is kept.
    void SetSourceFolder(const wstring& in_Folder) override;
    // Makes the package when there is none, looks its file up in the source folder and reads
    // it; sets the open flag. False when no folder is set, the object is open already, or
    // the package file cannot be read.
    bool Open() override;
    bool Close() override;
    // The package file, when the last Open refused it for leading outside the source folder.
    std::vector<wstring> GetRefusedFiles() const override;
    bool RenameBook(const wstring& in_Folder, const wstring& in_Title) override;
    wstring ReadTemplateNameOf(const wstring& in_Folder) override;
    wstring ReadTitleOf(const wstring& in_Folder) override;

    wstring GetAuthor() override;
    wstring GetCopyright() override;
    wstring GetPublisher() override;
    wstring GetBookVersion() override;
    wstring GetTextDate() override;
    wstring GetMergingLevel() override;
    wstring GetOpenLevel() override;
    wstring GetOverviewText() override;
    wstring GetSearchLanguage() override;
    wstring GetRealIsbn() override;
    wstring GetTemplateName() override;
    wstring GetIsbn() override;
    wstring GetTitle() override;
    wstring GetBodyAttributes() override;
    wstring GetOverviewPage() override;
    // Kind 0: empty. Any other kind: the name of the first file with the extension "opf"
    // directly in the folder (names in sorted order); empty when there is none.
    wstring GetFileName(std::uint16_t in_wKind, const wstring& in_Folder) override;

    // The longest identifier kept as it is: the width of the library entry's ISBN field.
    static constexpr std::size_t kLongestIdentifierName = 30;
    // The identifier (blanks collapsed) when it is a plain file name of ASCII letters, digits,
    // "-", "_" and "." of at most kLongestIdentifierName characters (an ISBN); otherwise (a
    // URI, a "urn:uuid:" identifier) "OEB-" and the 16 upper-case hexadecimal digits of the
    // 64-bit FNV-1a hash of its UTF-16 code units, so that one package always gets one name
    // and different identifiers different names. Empty for an empty identifier.
    static wstring IdentifierName(const wstring& in_Identifier);

private:
    std::unique_ptr<KrdOEBPackage> m_pPackage;
};
