// The media-code conversions of KrdQLTable (declared in KrdQLTable.h, the codes in
// KrdMediaCodes.h).
#include <array>
#include <string>

#include "foundation/KruText.h"
#include "foundation/config/KruSettings.h"
#include "storage/KrdMediaCodes.h"
#include "storage/KrdQLTable.h"

namespace {

// The byte of a category in the name tables and lists below, and that of the first listed one.
constexpr std::uint8_t CategoryCode(MediaCategory in_Category) {
    return StoredMediaType(in_Category).GetValue();
}
constexpr std::uint8_t kFirstListedCode = CategoryCode(KrdMediaType::kFirstListed);

// A name that a book source uses, and the code it reads as.
struct NamedCode {
    wstring_view m_Name;
    std::uint8_t m_Code;
};

// Several names may read as one code; the first match decides.
constexpr NamedCode kFormatNames[] = {
    {u"gif", 1},      {u"jpg", 2},       {u"400x300", 2},   {u"thumbnail", 2}, {u"avi", 3},
    {u"quick", 4},    {u"mpg1", 5},      {u"mpg2", 6},      {u"vob", 6},       {u"wav", 7},
    {u"html", 8},     {u"na", 9},        {u"swf", 10},      {u"swa", 11},      {u"ac3", 12},
    {u"midi", 13},    {u"mid", 13},      {u"fpx", 14},      {u"ipx", 15},      {u"swf sf", 16},
    {u"wav16", 17},   {u"atlswf", 18},   {u"chimepdb", 19}, {u"chimemol", 20}, {u"quickvr", 21},
    {u"realaud", 22}, {u"dirshock", 23},
};

// The page and media code reads "jpeg" as JPG as well; the table conversions do not (see
// KrdMediaCodes.h).
constexpr NamedCode kPageFormatNames[] = {{u"jpeg", 2}};

// The code words of formats 0 to 23, by code. Most are five characters padded with blanks;
// the four longer ones stand as they are.
constexpr std::array<wstring_view, 24> kFormatWords = {
    u"UNDEF", u"GIF  ", u"JPG  ", u"AVI  ",    u"QUICK",    u"MPG1 ",   u"MPG2 ", u"WAV  ",
    u"HTML ", u"NONE ", u"FLASH", u"SWA  ",    u"AC3  ",    u"MIDI ",   u"FPIX ", u"IPIX ",
    u"FLASF", u"WAV16", u"FLAHL", u"CHIMEPDB", u"CHIMEMOL", u"QUICKVR", u"REALA", u"DSHOCK",
};

// "other" reads as 10, the code of "na"; code 11 ("OTHER") is only ever written.
constexpr NamedCode kCategoryNames[] = {
    {u"animation", CategoryCode(KrdMediaType::kAnimation)},
    {u"flag", CategoryCode(KrdMediaType::kFlag)},
    {u"map", CategoryCode(KrdMediaType::kMap)},
    {u"sound", CategoryCode(KrdMediaType::kSound)},
    {u"music", CategoryCode(KrdMediaType::kMusic)},
    {u"photo", CategoryCode(KrdMediaType::kPhoto)},
    {u"speech", CategoryCode(KrdMediaType::kSpeech)},
    {u"video", CategoryCode(KrdMediaType::kVideo)},
    {u"text", CategoryCode(KrdMediaType::kText)},
    {u"na", CategoryCode(KrdMediaType::kNone)},
    {u"other", CategoryCode(KrdMediaType::kNone)},
    {u"bubble", CategoryCode(KrdMediaType::kBubble)},
};

// The code words of categories 0 to 16, by code; the empty ones have none of their own.
constexpr std::array<wstring_view, 17> kCategoryWords = {
    u"UNDEF", u"ANIMA", u"FLAG ", u"MAP  ", u"SOUND", u"MUSIC", u"PHOTO", u"SPECH", u"VIDEO",
    u"TEXT ", u"NONE ", u"OTHER", u"URL  ", u"BUBLE", u"",      u"",      u"FROZN",
};

constexpr NamedCode kPlacementNames[] = {
    {u"mc", 1}, {u"me", 2}, {u"ami", 3}, {u"embedded", 4}, {u"mb", 5}, {u"mg", 6},
};

constexpr std::array<wstring_view, 7> kPlacementWords = {
    u"UND", u"MC ", u"ME ", u"AMI", u"EMB", u"MB ", u"MG ",
};

constexpr std::array<wstring_view, 5> kLocationWords = {
    u"UNDEF", u"MEDDB", u"FILE ", u"TABLE", u"INTER",
};

constexpr std::array<wstring_view, 2> kLanguageWords = {u"UND", u"ENG"};

constexpr NamedCode kUpdateActionNames[] = {
    {u"add", kUpdateActionAdd},
    {u"delete", kUpdateActionDelete},
    {u"update", kUpdateActionUpdate},
};

constexpr wstring_view kCorruptWord = u"CORUP";
constexpr wstring_view kShortCorruptWord = u"COR";

// The longest value of a list entry that is kept.
constexpr std::size_t kMaxListedNameLength = 99;
// List keys end at the largest code.
constexpr int kLastListKey = 255;

// The code of the first fixed name equal to the lower-case name; false when none is.
template <std::size_t N>
bool FindFixedName(const NamedCode (&in_Names)[N], wstring_view in_LowerName,
                   std::uint8_t& io_Code) {
    for (const NamedCode& named : in_Names) {
        if (named.m_Name == in_LowerName) {
            io_Code = named.m_Code;
            return true;
        }
    }
    return false;
}

// The code of a name without a list: the fixed name's code, else 0.
template <std::size_t N>
std::uint8_t FixedCodeOf(const NamedCode (&in_Names)[N], wstring_view in_Name) {
    std::uint8_t code = 0;
    FindFixedName(in_Names, ToLowerText(in_Name), code);
    return code;
}

// The position of the first entry equal, lower-cased, to the lower-case name; -1 when none.
int FindInList(const std::vector<wstring>& in_List, wstring_view in_LowerName) {
    for (std::size_t p = 0; p < in_List.size(); ++p) {
        if (ToLowerText(in_List[p]) == in_LowerName) {
            return static_cast<int>(p);
        }
    }
    return -1;
}

// The code of a lower-case name in a list (loaded first when empty): its position plus the
// list's first code; 0 when it is not listed.
template <typename Loader>
std::uint8_t ListedCodeOf(std::vector<wstring>& io_List, Loader in_Load, int in_lFirstCode,
                          wstring_view in_LowerName) {
    if (io_List.empty()) {
        in_Load();
    }
    const int lPosition = FindInList(io_List, in_LowerName);
    return lPosition < 0 ? 0 : static_cast<std::uint8_t>(in_lFirstCode + lPosition);
}

// The list entry of a code (loaded first when empty): the entry at (code - first code) taken
// as a byte, so codes below the first code wrap beyond any list; empty when there is none.
template <typename Loader>
wstring ListedNameOf(std::vector<wstring>& io_List, Loader in_Load, int in_lFirstCode,
                     std::uint32_t in_lCode) {
    if (io_List.empty()) {
        in_Load();
    }
    const std::size_t position = static_cast<std::uint8_t>(in_lCode - in_lFirstCode);
    return position < io_List.size() ? io_List[position] : wstring();
}

// Name to code of formats and categories: the fixed names, then the list lookup.
template <std::size_t N, typename Finder>
std::uint8_t ExtensibleCodeOf(const NamedCode (&in_Names)[N], wstring_view in_LowerName,
                              Finder in_FindListed) {
    std::uint8_t code = 0;
    if (FindFixedName(in_Names, in_LowerName, code)) {
        return code;
    }
    return in_FindListed(in_LowerName);
}

// The word of a format code: fixed for 0 to 23, else the listed name; the corrupt word when
// that is empty.
template <typename Lister>
void FormatWordOf(std::uint8_t in_Code, Lister in_ListedName, wstring& io_Text) {
    io_Text =
        in_Code < kFormatWords.size() ? wstring(kFormatWords[in_Code]) : in_ListedName(in_Code);
    if (io_Text.empty()) {
        io_Text = kCorruptWord;
    }
}

// The word of a category code: fixed where the table has one, else the listed name; the
// corrupt word when that is empty.
template <typename Lister>
void CategoryWordOf(std::uint8_t in_Code, Lister in_ListedName, wstring& io_Text) {
    io_Text = in_Code < kCategoryWords.size() ? wstring(kCategoryWords[in_Code]) : wstring();
    if (io_Text.empty()) {
        io_Text = in_ListedName(in_Code);
    }
    if (io_Text.empty()) {
        io_Text = kCorruptWord;
    }
}

// The program-wide lists of the page and media code; they live until the program ends.
std::vector<wstring>& ExtraFormatList() {
    static std::vector<wstring> list;
    return list;
}

std::vector<wstring>& ExtraTypeList() {
    static std::vector<wstring> list;
    return list;
}

// The word of a code from a table indexed by code; the corrupt word outside it.
template <std::size_t N>
void WordOf(const std::array<wstring_view, N>& in_Words, std::uint8_t in_Code,
            wstring_view in_Corrupt, wstring& io_Text) {
    io_Text = wstring(in_Code < N ? in_Words[in_Code] : in_Corrupt);
}

}  // namespace

bool ReadNumberedSettingList(const std::string& in_Section, std::vector<wstring>& io_List,
                             int in_lFirst) {
    io_List.clear();
    for (int n = in_lFirst; n <= kLastListKey; ++n) {
        std::string value;
        if (!ReadSetting(in_Section, std::to_string(n), value, kMediaSettingsFile, 4) ||
            value.empty()) {
            break;
        }
        if (value.size() > kMaxListedNameLength) {
            value.resize(kMaxListedNameLength);
        }
        io_List.push_back(WidenText(value));
    }
    return true;
}

bool KrdQLTable::LoadMediaFormatList() {
    return ReadNumberedSettingList(kMediaFormatSection, m_MediaFormatNames, 0);
}

bool KrdQLTable::LoadMediaCategoryList() {
    return ReadNumberedSettingList(kMediaCategorySection, m_MediaCategoryNames, kFirstListedCode);
}

MediaFormat KrdQLTable::FindListedMediaFormat(wstring_view in_LowerName) {
    return ListedCodeOf(
        m_MediaFormatNames, [this] { LoadMediaFormatList(); }, 0, in_LowerName);
}

MediaCategory KrdQLTable::FindListedMediaCategory(wstring_view in_LowerName) {
    return MediaTypeFromStored(ListedCodeOf(
        m_MediaCategoryNames, [this] { LoadMediaCategoryList(); }, kFirstListedCode, in_LowerName));
}

wstring KrdQLTable::ListedMediaFormatName(MediaFormat in_Code) {
    return ListedNameOf(
        m_MediaFormatNames, [this] { LoadMediaFormatList(); }, 0, in_Code);
}

wstring KrdQLTable::ListedMediaCategoryName(MediaCategory in_Code) {
    return ListedNameOf(
        m_MediaCategoryNames, [this] { LoadMediaCategoryList(); }, kFirstListedCode,
        KindNumber(in_Code));
}

MediaFormat KrdQLTable::MediaFormatFromName(wstring_view in_Name) {
    return ExtensibleCodeOf(kFormatNames, ToLowerText(in_Name), [this](wstring_view in_Lower) {
        return FindListedMediaFormat(in_Lower);
    });
}

MediaCategory KrdQLTable::MediaCategoryFromName(wstring_view in_Name) {
    return MediaTypeFromStored(ExtensibleCodeOf(
        kCategoryNames, ToLowerText(in_Name),
        [this](wstring_view in_Lower) { return CategoryCode(FindListedMediaCategory(in_Lower)); }));
}

MediaPlacement KrdQLTable::MediaPlacementFromName(wstring_view in_Name) {
    return FixedCodeOf(kPlacementNames, in_Name);
}

LanguageCode KrdQLTable::LanguageFromName(wstring_view in_Name) {
    return ToLowerText(in_Name) == u"english" ? kLanguageEnglish : kLanguageOther;
}

UpdateAction KrdQLTable::UpdateActionFromName(wstring_view in_Name) {
    return FixedCodeOf(kUpdateActionNames, in_Name);
}

void KrdQLTable::MediaFormatText(MediaFormat in_Code, wstring& io_Text) {
    FormatWordOf(
        in_Code, [this](MediaFormat in_Listed) { return ListedMediaFormatName(in_Listed); },
        io_Text);
}

void KrdQLTable::MediaCategoryText(MediaCategory in_Code, wstring& io_Text) {
    CategoryWordOf(
        CategoryCode(in_Code),
        [this](std::uint8_t in_Listed) {
            return ListedMediaCategoryName(MediaTypeFromStored(in_Listed));
        },
        io_Text);
}

void KrdQLTable::MediaPlacementText(MediaPlacement in_Code, wstring& io_Text) {
    WordOf(kPlacementWords, in_Code, kShortCorruptWord, io_Text);
}

void KrdQLTable::MediaLocationText(MediaLocation in_Code, wstring& io_Text) {
    WordOf(kLocationWords, in_Code, kCorruptWord, io_Text);
}

void KrdQLTable::LanguageText(LanguageCode in_Code, wstring& io_Text) {
    WordOf(kLanguageWords, in_Code, kShortCorruptWord, io_Text);
}

wstring KrdQLTable::DefaultMediaExtension(MediaFormat in_Code) {
    switch (in_Code) {
        case kMediaFormatQuickTime:
        case kMediaFormatQuickTimeVR:
            return u"mov";
        case kMediaFormatMpeg2:
            return u"vob";
        case kMediaFormatChimePdb:
            return u"pdb";
        case kMediaFormatChimeMol:
            return u"mol";
        default:
            break;
    }
    std::string value;
    if (!ReadSetting(kMediaExtensionSection, std::to_string(in_Code), value, kMediaSettingsFile,
                     4)) {
        return wstring();
    }
    return WidenText(value);
}

// ---- program-wide conversions

bool LoadExtraMediaFormats() {
    return ReadNumberedSettingList(kMediaFormatSection, ExtraFormatList(), 0);
}

bool LoadExtraMediaTypes() {
    return ReadNumberedSettingList(kMediaCategorySection, ExtraTypeList(), kFirstListedCode);
}

MediaFormat FindExtraMediaFormat(wstring_view in_LowerName) {
    return ListedCodeOf(ExtraFormatList(), LoadExtraMediaFormats, 0, in_LowerName);
}

wstring ExtraMediaFormatName(MediaFormat in_Code) {
    return ListedNameOf(ExtraFormatList(), LoadExtraMediaFormats, 0, in_Code);
}

MediaCategory FindExtraMediaType(wstring_view in_LowerName) {
    return MediaTypeFromStored(
        ListedCodeOf(ExtraTypeList(), LoadExtraMediaTypes, kFirstListedCode, in_LowerName));
}

wstring ExtraMediaTypeName(MediaType in_Type) {
    return ListedNameOf(ExtraTypeList(), LoadExtraMediaTypes, kFirstListedCode,
                        KindNumber(in_Type));
}

MediaFormat MediaFormatFromName(wstring_view in_Name) {
    const wstring lower = ToLowerText(in_Name);
    MediaFormat code = kMediaFormatUndefined;
    if (FindFixedName(kPageFormatNames, lower, code)) {
        return code;
    }
    return ExtensibleCodeOf(kFormatNames, lower, FindExtraMediaFormat);
}

void MediaFormatName(wstring& io_Out, MediaFormat in_Code) {
    FormatWordOf(in_Code, ExtraMediaFormatName, io_Out);
}

MediaCategory MediaTypeFromName(wstring_view in_Name) {
    return MediaTypeFromStored(ExtensibleCodeOf(
        kCategoryNames, ToLowerText(in_Name),
        [](wstring_view in_Lower) { return CategoryCode(FindExtraMediaType(in_Lower)); }));
}

void MediaTypeName(wstring& io_Out, MediaType in_Type) {
    CategoryWordOf(
        CategoryCode(in_Type),
        [](std::uint8_t in_Listed) { return ExtraMediaTypeName(MediaTypeFromStored(in_Listed)); },
        io_Out);
}

MediaPlacement MediaPlacementFromName(wstring_view in_Name) {
    return KrdQLTable::MediaPlacementFromName(in_Name);
}

void MediaPlacementName(wstring& io_Out, MediaPlacement in_Code) {
    KrdQLTable::MediaPlacementText(in_Code, io_Out);
}
