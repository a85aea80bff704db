// The Open eBook package reader: the package file ("opf") of a book source, its three
// sections and its Dublin Core values (KrdOEBPackage), the file list (KrdOebPackageManifest)
// and the reading order (KrdOebPackageSpine).
//
// The reader is a text scanner, not an XML parser; it accepts exactly this:
//   - The package file is the first file with the extension "opf" directly in the source
//     folder (names in sorted order); one in a subfolder is not found.
//   - A section or a single value is the content of the first element of that name, found
//     in any letter case ("<" + name, its content from the next ">" to the first
//     "</" + name + ">", or to the end); the content keeps its case and its markup. The
//     sections are "metadata", "manifest" and "spine"; the values "dc:title", "dc:date",
//     "dc:language", "dc:publisher", "dc:rights", "dc:description" and "dc:identifier"
//     (the first one) in the metadata section. No entity or character reference is decoded.
//   - Authors are the "dc:creator" elements whose "role" is "aut", the ISBN list the
//     "dc:identifier" elements whose "scheme" is "isbn"; each joined by " ; ". This scan is
//     case-sensitive and reads the attribute only inside the element's tag (in double
//     quotes).
//   - Manifest items ("<item" to the next "/>") and spine entries ("<itemref") outside
//     comments; a manifest item's "id", "href" and "media-type" among its first three
//     attributes, in any order; a spine entry's "idref". Values in double quotes.
//   - The language code: the first two letters of the language, in any case ("nl" 1, "en" 2,
//     "fr" 3, "de" 4, "it" 5, "pt" 6, "es" 7, "da" 9, "fi" 10, "sv" 12, "tr" 13, "pl" 14,
//     "cs" 15, "sk" 16; "no" 11, but "no-" 8 unless "nynorsk" follows); 2 otherwise.
//
// Values are computed on their first request and kept; an empty value is computed again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/WideString.h"

class KrdOEBPackage {
public:
    KrdOEBPackage();
    KrdOEBPackage(const KrdOEBPackage&) = delete;
    KrdOEBPackage& operator=(const KrdOEBPackage&) = delete;
    ~KrdOEBPackage();

    // Looks up the package file in the folder and appends its path to the package file path
    // (empty on a fresh package). Always false: the answer is not used.
    bool SetFolder(const wstring& in_Folder);
    const wstring& GetFilePath() const { return m_FilePath; }
    // Reads the package file, decoded into code page 1252 as its documents are
    // (KrdSourceText.h), and cuts its sections. False when it cannot be read, or when it
    // is a symbolic link leading outside its folder (IsSourceFileInside), which IsRefused
    // then tells.
    bool Read();
    bool IsRefused() const { return m_bRefused; }
    // The character set the package file's XML declaration names (its label, lower case);
    // empty when it names none. The documents of the package that declare none are read in
    // it (KrdSourceText.h).
    const std::string& GetDeclaredCharset() const { return m_DeclaredCharset; }

    wstring GetTitle();
    wstring GetAuthors();
    wstring GetPublisher();
    wstring GetIdentifier();
    wstring GetIsbn();
    wstring GetDate();
    // The language code as a decimal text.
    wstring GetLanguageCode();
    wstring GetRights();
    wstring GetDescription();
    wstring GetTemplateName() const { return m_TemplateName; }
    wstring GetMergingLevel() const { return m_MergingLevel; }
    wstring GetOpenLevel() const { return m_OpenLevel; }

    const wstring& GetMetadataSection() const { return m_Metadata; }
    const wstring& GetManifestSection() const { return m_Manifest; }
    const wstring& GetSpineSection() const { return m_Spine; }

    // The content of the first element of the name in the text, the name found in any case.
    static wstring FindElement(wstring_view in_Text, wstring_view in_Name);
    // The contents of the elements of the name whose attribute has the value, joined by
    // " ; " (case-sensitive).
    static wstring FindFilteredElements(wstring_view in_Text, wstring_view in_Name,
                                        wstring_view in_Attribute, wstring_view in_Value);
    // The code of a language text.
    static int LanguageCode(wstring_view in_Language);

private:
    wstring Cached(wstring& io_Value, wstring_view in_Element);

    wstring m_FilePath;
    bool m_bRefused = false;
    std::string m_DeclaredCharset;
    wstring m_Metadata;
    wstring m_Manifest;
    wstring m_Spine;
    wstring m_Authors;
    wstring m_Rights;
    wstring m_IsbnList;
    wstring m_LanguageCode;
    wstring m_Publisher;
    wstring m_Date;
    wstring m_Title;
    wstring m_Identifier;
    wstring m_Description;
    wstring m_TemplateName;
    wstring m_MergingLevel;
    wstring m_OpenLevel;
};

// One file of the package.
class KrdOebPackageManifestItem {
public:
    wstring GetId() const { return m_Id; }
    wstring GetHref() const { return m_Href; }
    wstring GetMediaType() const { return m_MediaType; }

    wstring m_Id;
    wstring m_Href;
    wstring m_MediaType;
    // Set when an "object" element of a document refers to the item.
    std::uint8_t m_bObject = 0;
    // Set when the item has been taken: as a document, as an embedded medium, or handed to
    // the files import.
    std::uint8_t m_bUsed = 0;
};

class KrdOebPackageManifest {
public:
    // Builds the item list from the manifest section; the cursor on the first item.
    void Load(const wstring& in_Section);
    // From the first item, the first whose id (in_bById) or href equals the key exactly; the
    // cursor moves there. False when none does.
    bool FindItem(wstring_view in_Key, bool in_bById);
    // The cursor on item n (0-based); false when there is none.
    bool SelectIndex(std::size_t in_lIndex);
    std::size_t GetItemCount() const { return m_Items.size(); }
    std::size_t GetIndex() const { return m_lIndex; }
    // The item at the cursor; null when the list is empty.
    KrdOebPackageManifestItem* GetCurrentItem();
    KrdOebPackageManifestItem& GetItem(std::size_t in_lIndex) { return m_Items[in_lIndex]; }

private:
    std::vector<KrdOebPackageManifestItem> m_Items;
    std::size_t m_lIndex = 0;
    // The first item of each id and of each href, so that a book with many media finds each
    // in one step.
    std::unordered_map<wstring, std::size_t> m_FirstById;
    std::unordered_map<wstring, std::size_t> m_FirstByHref;
};

class KrdOebPackageSpine {
public:
    // Builds the idref list from the spine section (entries without an idref add nothing);
    // the cursor on the first idref.
    void Load(const wstring& in_Section);
    // The idref at the cursor, and the cursor moves on; empty once all have been given.
    wstring Next();
    const std::vector<wstring>& GetIdrefs() const { return m_Idrefs; }

private:
    std::vector<wstring> m_Idrefs;
    std::size_t m_lNext = 0;
};
