// The media codes of a book's content tables: one-byte numbers for a medium's format, its
// category, its placement in the article, where it is stored, the language of an item and the
// action of an item in a book update.
//
// Each code has up to three forms: the number stored in the tables, the lower-case names that
// book sources use ("gif", "animation", "embedded", "english", "add") and the short upper-case
// code word that the tables' text dumps show ("GIF  ", "ANIMA", "EMB", "ENG"). The conversions
// are members of KrdQLTable (KrdQLTable.h), because formats and categories beyond the fixed
// ones come from name lists that each table object loads from settings file 4 ("BCEtc.ini"):
// section "MediaFormat" keys "0", "1", ... (the key is the format code) and section
// "MediaType" keys "100", "101", ... (the key is the category code).
//
// The numbers are the media vocabulary of the whole system: the page and media code uses the
// same ones, through the program-wide conversions at the end of this header. Both sets of
// conversions share one table of names and one list reader; they differ in two points:
//   - "jpeg": the page and media code (MediaFormatFromName below: the media objects, the
//     engines, the search layer and the book compiler) reads it as the fixed format 2 (JPG);
//     the table conversions (KrdQLTable::MediaFormatFromName: text dumps and imports of the
//     content tables) do not know it and read it through the format list, like any other
//     unknown name.
//   - the lists: each table object loads and keeps its own pair; the program-wide conversions
//     share one pair that lives until the program ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/WideString.h"
#include "storage/KrdMediaType.h"

// The format of a medium (viewdata "FORMAT" and "FORMAT2"). 0 to 23 are fixed; 24 to 255 are
// the positions of the settings file's format list.
using MediaFormat = std::uint8_t;
// The category of an item (tree "MEDIATYP"). 0 to 16 are fixed; 100 to 255 are 100 + the
// position in the settings file's category list. The type and its numbers: KrdMediaType.h.
using MediaCategory = KrdMediaType;
// The placement of a medium in its article (tree "MOTYPE"), 0 to 6.
using MediaPlacement = std::uint8_t;
// Where a medium is kept (viewdata "LOCATION" and "LOCATION2"), 0 to 4.
using MediaLocation = std::uint8_t;
// The language of an item (tree "LANG"): 1 English, 0 any other.
using LanguageCode = std::uint8_t;
// The action of an item of a book update (tree "UPDTACTION"): 0 none, 1 add, 2 delete,
// 3 update.
using UpdateAction = std::uint8_t;

// The codes that the table code itself names.
inline constexpr MediaFormat kMediaFormatUndefined = 0;
inline constexpr MediaFormat kMediaFormatQuickTime = 4;
inline constexpr MediaFormat kMediaFormatMpeg2 = 6;
inline constexpr MediaFormat kMediaFormatHtml = 8;
inline constexpr MediaFormat kMediaFormatChimePdb = 19;
inline constexpr MediaFormat kMediaFormatChimeMol = 20;
inline constexpr MediaFormat kMediaFormatQuickTimeVR = 21;

inline constexpr MediaPlacement kMediaPlacementUndefined = 0;
inline constexpr MediaPlacement kMediaPlacementMC = 1;
inline constexpr MediaPlacement kMediaPlacementME = 2;
inline constexpr MediaPlacement kMediaPlacementAMI = 3;
inline constexpr MediaPlacement kMediaPlacementEmbedded = 4;
inline constexpr MediaPlacement kMediaPlacementMB = 5;
inline constexpr MediaPlacement kMediaPlacementMG = 6;

inline constexpr MediaLocation kMediaLocationUndefined = 0;
inline constexpr MediaLocation kMediaLocationMediaDB = 1;
inline constexpr MediaLocation kMediaLocationFile = 2;
inline constexpr MediaLocation kMediaLocationTable = 3;
inline constexpr MediaLocation kMediaLocationInternet = 4;

inline constexpr LanguageCode kLanguageOther = 0;
inline constexpr LanguageCode kLanguageEnglish = 1;

inline constexpr UpdateAction kUpdateActionNone = 0;
inline constexpr UpdateAction kUpdateActionAdd = 1;
inline constexpr UpdateAction kUpdateActionDelete = 2;
inline constexpr UpdateAction kUpdateActionUpdate = 3;

// The settings file of the media lists and extensions, and its sections.
inline constexpr int kMediaSettingsFile = 4;
inline constexpr const char* kMediaFormatSection = "MediaFormat";
inline constexpr const char* kMediaCategorySection = "MediaType";
inline constexpr const char* kMediaExtensionSection = "MediaExtension";

// Empties the list, then appends the values of the keys in_lFirst, in_lFirst + 1, ... up to
// "255" of the section of settings file 4, stopping at the first key whose value is missing or
// empty. A value longer than 99 characters keeps its first 99. Always true.
bool ReadNumberedSettingList(const std::string& in_Section, std::vector<wstring>& io_List,
                             int in_lFirst);

// ---- program-wide conversions of the page and media code
//
// The media type of a media object is a 32-bit value (KrdMediaType.h); its names use the low
// byte. Names are
// compared after lower-casing, exactly. A format or type name that no fixed name matches is
// looked up in the program-wide list (loaded first when it is empty; an empty settings section
// leaves it empty, so every later lookup reads the file again); a name found nowhere gives 0.
// The lists are shared without a lock: the page and media work runs on one thread.
using MediaType = KrdMediaType;

// The code of a format name ("jpeg" included, see above); 0 for an unknown one.
MediaFormat MediaFormatFromName(wstring_view in_Name);
// The name of a format code: the fixed names of 0 to 23 ("GIF  ", "CHIMEPDB", ...); from 24 up
// the program-wide list's entry at that position; "CORUP" for a position the list lacks or
// an empty entry.
void MediaFormatName(wstring& io_Out, MediaFormat in_Code);
// The code of a type name: 1 to 13 for the fixed words ("other" and "na" both give 10), 100 +
// the list position for a listed word, else 0.
MediaCategory MediaTypeFromName(wstring_view in_Name);
// The name of a type from its low byte: the fixed names ("ANIMA", ..., 16 "FROZN"); other
// codes take (code - 100) as a byte as a list position, so 14, 15 and 17 to 99 fall beyond
// any list; "CORUP" for a position the list lacks.
void MediaTypeName(wstring& io_Out, MediaType in_Type);
// Placements: 1 "mc" to 6 "mg", any other word 0; names "UND", "MC ", ... "MG ", any other
// code "COR".
MediaPlacement MediaPlacementFromName(wstring_view in_Name);
void MediaPlacementName(wstring& io_Out, MediaPlacement in_Code);

// The list lookups behind the conversions above: the code of a lower-case name in the
// program-wide list (0 when not listed) and the list entry of a code (empty when none).
MediaFormat FindExtraMediaFormat(wstring_view in_LowerName);
wstring ExtraMediaFormatName(MediaFormat in_Code);
MediaCategory FindExtraMediaType(wstring_view in_LowerName);
wstring ExtraMediaTypeName(MediaType in_Type);
// Read the program-wide lists anew from settings file 4 (ReadNumberedSettingList with
// "MediaFormat" from key 0 and "MediaType" from key 100). True.
bool LoadExtraMediaFormats();
bool LoadExtraMediaTypes();
