// KrdPageFields: the table field names, location codes and small table readers that several
// source files of the media and annotation objects read alike, defined once here instead of
// in each file. The media-flag bits are in pages/KrdMediaFlags.h.
#pragma once

#include <cstdint>

#include "datamodel/KrdIdentityField.h"
#include "datamodel/KrdLibraryKind.h"
#include "foundation/KruDate.h"
#include "foundation/KruText.h"
#include "foundation/WideString.h"
#include "pages/KrdMediaFlags.h"
#include "storage/KrdTable.h"

// ---- field names of the view-data, media, tree and annotation records
inline constexpr const char* kIDField = "ID";
inline constexpr const char* kParentField = "PARENTID";
inline constexpr const char* kNameField = "NAME";
inline constexpr const char* kBookIDField = "BOOKID";
inline constexpr const char* kDOTypeField = "DOTYPE";
inline constexpr const char* kVersionField = "VERSION";
inline constexpr const char* kParagraphField = "PARAGRPHNO";
inline constexpr const char* kCaptionField = "CAPTION";
inline constexpr const char* kFormatField = "FORMAT";
inline constexpr const char* kFormat2Field = "FORMAT2";
inline constexpr const char* kLocationField = "LOCATION";
inline constexpr const char* kLocation2Field = "LOCATION2";
inline constexpr const char* kViewDataField = "VIEWDATA";
inline constexpr const char* kViewData2Field = "VIEWDATA2";
inline constexpr const char* kHtmlLevelField = "HTMLLEVEL";
inline constexpr const char* kMediaDBField = "MEDIADBID";
inline constexpr const char* kMediaTypeField = "MEDIATYP";
inline constexpr const char* kPlacementField = "MOTYPE";
// The key tag of view-data, media and tree records.
inline constexpr const char* kIDTag = "ID";

// ---- "LOCATION" codes of a medium
inline constexpr int kInMediaDatabase = 1;
inline constexpr int kInBookFile = 2;
inline constexpr int kInRecord = 3;
inline constexpr int kElsewhere = 4;

// ---- where a medium is looked up: the user's library and the book's distribution disk
inline constexpr int kLibrary = KrdPathLocation::kDataOnly;
inline constexpr int kDisk = KrdPathLocation::kSecondaryOnly;

// ---- disk request kinds
inline constexpr int kRequestBookDisk = 1;
inline constexpr int kRequestMediaDisk = 2;

// ---- presentation kinds, formats and placements
inline constexpr int kHtmlPresentation = 3;
// The view-data format of HTML text.
inline constexpr std::uint16_t kHtmlFormat = 8;
inline constexpr std::uint8_t kPlacementMC = 1;
inline constexpr std::uint8_t kPlacementME = 2;
inline constexpr std::uint8_t kPlacementAMI = 3;

// ---- annotations
inline constexpr std::uint32_t kDefaultPacketID = 1;
// The date style in which annotation dates are stored.
inline constexpr std::uint8_t kNumericDateStyle = 0;

// ---- texts
// The line end of generated text, and the line break of generated HTML.
inline constexpr wstring_view kLineEnd = u"\r\n";
inline constexpr wstring_view kHtmlLineBreak = u"<BR>";

// A number as ten digits with leading zeros.
inline wstring TenDigits(std::uint32_t in_lValue) {
    wstring text;
    FormatULong(text, in_lValue, true);
    return text;
}

// A date field read back as written; a text that is no date leaves the date cleared.
inline void ReadDate(KrdTable& io_Table, const char* in_pField, KruDate& io_Date) {
    wstring text;
    // A failed read leaves the default: an empty text, which clears the date.
    static_cast<void>(io_Table.GetString(in_pField, text));
    io_Date.ParseText(text, 0, 0, 0, 0);
}

// A date field written in the numeric date style; true when it was stored or the table has
// no such field, false when the table refused it (it keeps the cause).
inline bool WriteDate(KrdTable& io_Table, const char* in_pField, const KruDate& in_Date) {
    wstring text;
    in_Date.FormatText(text, kNumericDateStyle);
    return io_Table.AssignString(in_pField, text) == 0 || !io_Table.HasField(in_pField);
}
