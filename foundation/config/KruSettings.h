// Numbered settings files: values of the program's ini files chosen by a number, a section and
// a key, never by a file name or folder.
//
// | number    | file          | folder                                                   |
// |-----------|---------------|----------------------------------------------------------|
// | 0, 2, 3,  | "Product.ini" | product root + "SetUp\", or the program's folder when no |
// | any other | ("Swap.ini"   | product root is known; the language variant first        |
// |           |  for 2)       | (3: only once the language name has been read)           |
// | 1         | "Engine.ini"  | the program's folder, then product root + "SetUp\"       |
// | 4         | "BCEtc.ini"   | the folder that [Directories] "IniLocation" of 5 names   |
// | 5         | "BC.ini"      | the program's folder                                     |
// | 6         | "Product.ini" | the program's folder                                     |
//
// The language variant of a file is folder + language name + "\" + file name, used when it
// exists. The language name is the registry's "Language" value of the product, read on the
// first lookup that needs it and kept once it is not empty.
//
// Files, sections and keys are found without regard to letter case. A value read is the text
// after "=" with blanks and one pair of quotes removed (platform/ini); an empty value counts as
// missing, so every read answers false for it and the caller takes its default. Texts are
// 8-bit code page 1252; paths are Windows form. Every read opens the file anew; only the
// network-edition flag, the language name, the server's user name and password and the paths
// of "Annotation.ini" and "MSWORDLang.ini" are kept. Nothing here throws.
#pragma once

#include <list>
#include <string>

#include "foundation/WideString.h"

// The drive kind that every caller of the system hands to the product root's search: any
// drive (the network edition scans only for this kind).
inline constexpr int kDriveKindAny = 4;

// [in_Section] in_Key of the file that the number chooses (table above) into io_Value. True
// when a non-empty value was read. Otherwise io_Value is empty, except for number 4 when
// [Directories] "IniLocation" is not set: then it is left as it was. in_lDriveKind is handed to
// the product root's search (GetProductRootA); every caller of the system passes
// kDriveKindAny.
bool ReadSetting(const std::string& in_Section, const std::string& in_Key, std::string& io_Value,
                 int in_lNumber, int in_lDriveKind);
// The file of the number, searched in the caller's order: 0 as ReadSetting (drive kind 4);
// 1 product root + "SetUp\", then the program's folder; 2 the program's folder, then product
// root + "SetUp\"; 3 product root + "SetUp\" only; 4 the program's folder only. In each folder
// the language variant first when in_bUseLanguage; the second folder only when the first
// gave no value.
bool ReadSettingInOrder(const std::string& in_Section, const std::string& in_Key,
                        std::string& io_Value, int in_lNumber, int in_lOrder, bool in_bUseLanguage);
// The file name of the number.
void GetSettingsFileName(std::string& io_Name, int in_lNumber);
// Writes into file 4 (false while "IniLocation" is not set) or file 5; false for any other
// number.
bool WriteSetting(const std::string& in_Section, const std::string& in_Key,
                  const std::string& in_Value, int in_lNumber);
// The full path of file 4; false for any other number or while "IniLocation" is not set.
bool GetSettingsFilePath(std::string& io_Path, int in_lNumber);

// One value of a named ini file; true when it is not empty (io_Value is then the value, else
// empty). The file may be missing.
bool ReadIniValue(const std::string& in_File, const std::string& in_Section,
                  const std::string& in_Key, std::string& io_Value);
// Writes one value (the file is replaced whole, never left half written); true on success.
bool WriteIniValue(const std::string& in_File, const std::string& in_Section,
                   const std::string& in_Key, const std::string& in_Value);

// The network edition: [ProductInformation] "NE2000" of the program folder's "Product.ini"
// (number 6) is exactly "99". Read once for the life of the process.
bool GetNE2000Flag();

// Replaces the path by its language variant when that file exists. True.
bool UseLanguageVariant(wstring& io_Path);
// The language name (empty when none), read from the registry when it is not known yet and
// in_bLookUp is set.
std::string GetLanguageName(bool in_bLookUp);

// [ServerInformation] "Username" and "Password" of "C:\Server.ini", kept once not empty.
wstring GetServerUserName();
wstring GetServerPassword();
// The paths of "Annotation.ini" and "MSWORDLang.ini" as FindGraphicsFile finds them with
// [graphics] "LeafviewPath"; kept once found, empty while not found.
wstring GetAnnotationIniPath();
wstring GetWordLangIniPath();
// Key "pages" (in_lWhich 0) or "right" (1) of the section of "MSWORDLang.ini"; when empty, the
// section name cut at its first blank is tried. Empty for any other in_lWhich or no file.
wstring ReadWordLangValue(const std::string& in_Section, int in_lWhich);

// Names shared with other units.
const std::string& GraphicsSectionName();     // "graphics"
const std::string& LeafviewPathKeyName();     // "LeafviewPath"
const std::string& DirectoriesSectionName();  // "Directories"
const std::string& IniLocationKeyName();      // "IniLocation"

// Frees every record of a list of plain records and empties the list.
template <class T>
void ClearPlainList(std::list<T*>& io_List) {
    for (T* pRecord : io_List) {
        delete pRecord;
    }
    io_List.clear();
}

// Forgets every kept value, as at the start of the process (tests).
void ResetSettingsForTest();
