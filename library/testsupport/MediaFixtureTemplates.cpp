// The template sets of the fixture book: the book's own set (the installed book's "Basic",
// describing the built-in media formats) and a set with "FlexibleFormats" that describes its
// formats itself. The templates are small but complete: every element is closed, every
// placeholder sits where the page code replaces it, so that a generated page can be read by
// the page checker as it stands.
#include <cstdint>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

#include "datamodel/KrdLibraryKind.h"
#include "foundation/KruText.h"
#include "library/testsupport/MediaFixtureBook.h"
#include "library/testsupport/SampleContent.h"
#include "library/testsupport/SampleLibrary.h"
#include "preferences/KrdPreferences.h"

namespace quillora::testing {

namespace {

// A value of a set's table, stored the way the set reads it back.
struct Flag {
    bool m_bValue;
};
struct Short {
    std::int16_t m_sValue;
};
struct Byte {
    std::uint8_t m_Value;
};
using TemplateValue = std::variant<const char16_t*, std::int32_t, Flag, Short, Byte, std::string>;
using TemplateEntries = std::vector<std::pair<wstring, TemplateValue>>;

// A GIF of one white pixel: the set's pictures for a medium that is missing or offline.
std::string OnePixelGif() {
    static const unsigned char kGif[] = {
        0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xFF, 0xFF,
        0xFF, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00,
        0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
    return std::string(std::begin(kGif), std::end(kGif));
}

// ---- templates shared by both sets

// Pictures: the size attributes are removed on a medium's own page, the article's attributes
// go in before the first tag's ">".
constexpr char16_t kGifHtml[] =
    u"<IMG SRC=\"**Kovetz**\" WIDTH=**rochav** HEIGHT=**gova** BORDER=0 ALT=\"picture\">";
constexpr char16_t kGifGallery[] =
    u"<IMG SRC=\"**Kovetz**\" WIDTH=**rochav** HEIGHT=**gova** BORDER=0 ALT=\"picture\">";
constexpr char16_t kJpgHtml[] =
    u"<IMG SRC=\"**Kovetz**\" WIDTH=**rochav** HEIGHT=**gova** BORDER=0>";
constexpr char16_t kJpgGallery[] =
    u"<IMG SRC=\"**Kovetz**\" WIDTH=**rochav** HEIGHT=**gova** BORDER=0 ALT=**ShemHaSeret**>";
// A film whose player this computer lacks.
constexpr char16_t kAviHtml[] =
    u"<EMBED SRC=\"**Kovetz**\" WIDTH=**rochav** HEIGHT=**gova** AUTOSTART=FALSE>";
// QuickTime: the article's further attributes become parameters of the player.
constexpr char16_t kQuickHtml[] =
    u"<OBJECT CLASSID=\"clsid:02BF25D5-8C17-4B23-BC80-D3488ABDDC6B\" WIDTH=**rochav** "
    u"HEIGHT=**gova**><PARAM NAME=\"src\" VALUE=\"**Kovetz**\"><!**TchunotNosafot**></OBJECT>";
constexpr char16_t kQuickGallery[] =
    u"<OBJECT CLASSID=\"clsid:02BF25D5-8C17-4B23-BC80-D3488ABDDC6B\" WIDTH=**rochav** "
    u"HEIGHT=**gova**><PARAM NAME=\"src\" VALUE=\"**Kovetz**\"><PARAM NAME=\"controller\" "
    u"VALUE=\"true\"><!**TchunotNosafot**></OBJECT>";
// Flash: the tool bar is commented out until the player markup makes it active.
constexpr char16_t kFlashHtml[] =
    u"<OBJECT ID=\"**shem**\" WIDTH=**rochav** HEIGHT=**gova**><PARAM NAME=\"movie\" "
    u"VALUE=\"**Kovetz**\">**media**</OBJECT><!-- <TABLE CLASS=\"toolbar\"><TR><TD><IMG "
    u"SRC=\"**shvil**play.gif\" ALT=\"Play\"></TD><TD><IMG SRC=\"**shvil**stop.gif\" "
    u"ALT=\"Stop\"></TD><TD><IMG SRC=\"**icon**\" ALT=\"Full Screen\"></TD></TR></TABLE> -->";
constexpr char16_t kFlashFsHtml[] =
    u"<OBJECT ID=\"**shem**\" WIDTH=\"**rochav**\" HEIGHT=\"**gova**\"><PARAM NAME=\"movie\" "
    u"VALUE=\"**Kovetz**\">**media**</OBJECT><!-- <TABLE CLASS=\"toolbar\"><TR><TD><IMG "
    u"SRC=\"**shvil**play.gif\" ALT=\"Play\"></TD><TD><IMG SRC=\"**icon**\" "
    u"ALT=\"Original Size\"></TD></TR></TABLE> -->";
// A sound, and a molecule viewer that the built-in formats cannot show full screen.
constexpr char16_t kSoundHtml[] =
    u"<EMBED SRC=\"**Kovetz**\" WIDTH=**rochav** HEIGHT=**gova** AUTOSTART=FALSE>";
constexpr char16_t kMoleculeFsHtml[] =
    u"<EMBED SRC=\"**Kovetz**\" WIDTH=\"**rochav**\" HEIGHT=\"**gova**\">";
// The flexible set's full-screen Flash player: its sizing fills no "**media**".
constexpr char16_t kFlexibleFlashFsHtml[] =
    u"<OBJECT ID=\"**shem**\" WIDTH=\"**rochav**\" HEIGHT=\"**gova**\"><PARAM NAME=\"movie\" "
    u"VALUE=\"**Kovetz**\"></OBJECT><!-- <TABLE CLASS=\"toolbar\"><TR><TD><IMG "
    u"SRC=\"**shvil**play.gif\" ALT=\"Play\"></TD><TD><IMG SRC=\"**icon**\" "
    u"ALT=\"Original Size\"></TD></TR></TABLE> -->";
constexpr char16_t kFlashObjHtml[] = u"<PARAM NAME=\"quality\" VALUE=\"high\">";
// Flash with zooming.
constexpr char16_t kFlasfHtml[] =
    u"<OBJECT ID=\"**shem**\" WIDTH=**rochav** HEIGHT=**gova**><PARAM NAME=\"movie\" "
    u"VALUE=\"**Kovetz**\">**media**</OBJECT><!-- <TABLE CLASS=\"toolbar\"><TR><TD><IMG "
    u"SRC=\"**shvil**zoomin.gif\" ALT=\"Zoom In\"></TD><TD><IMG SRC=\"**shvil**zoomout.gif\" "
    u"ALT=\"Zoom Out\"></TD><TD><IMG SRC=\"**icon**\" ALT=\"Full Screen\"></TD></TR></TABLE> -->";
// FlashPix: the viewer is filled by a script of the page.
constexpr char16_t kFpixHtml[] =
    u"<OBJECT ID=\"**shem**\" CLASSID=\"clsid:flashpix\" WIDTH=**rochav** HEIGHT=**gova**>"
    u"<PARAM NAME=\"src\" VALUE=\"**Kovetz**\"></OBJECT>";
constexpr char16_t kFpixFsHtml[] =
    u"<OBJECT ID=\"**shem**\" CLASSID=\"clsid:flashpix\" WIDTH=\"**rochav**\" "
    u"HEIGHT=\"**gova**\"><PARAM NAME=\"src\" VALUE=\"**Kovetz**\"></OBJECT>";
constexpr char16_t kFpixScript[] = u"**shem**.Load \"**Kovetz**\"";

// An object in an article: the medium (or two), its caption and, for an object that has a
// page of its own, the link to that page.
constexpr char16_t kEmbedded1[] =
    u"<TABLE ALIGN=\"**yishur**\" WIDTH=**rochav** BORDER=**safa** CELLSPACING=**RevachBeTa** "
    u"BGCOLOR=**tzeva**><TR><TD>**media**</TD></TR><TR><TD TITLE=**ShemHaSeret**><FONT "
    u"COLOR=**tzeva2**>**koteret**</FONT></TD></TR></TABLE>";
constexpr char16_t kEmbedded2[] =
    u"<TABLE ALIGN=\"**yishur**\" WIDTH=**rochav** BORDER=**safa** CELLSPACING=**RevachBeTa** "
    u"BGCOLOR=**tzeva**><TR><TD>**media**</TD><TD>**media2**</TD></TR><TR><TD COLSPAN=2 "
    u"TITLE=**ShemHaSeret**><FONT COLOR=**tzeva2**>**koteret**</FONT></TD></TR></TABLE>";
constexpr char16_t kEmbedAmi1[] =
    u"<TABLE ALIGN=\"**yishur**\" WIDTH=**rochav** BORDER=**safa** CELLSPACING=**RevachBeTa** "
    u"BGCOLOR=**tzeva**><TR><TD>**media**</TD></TR><TR><TD CLASS=\"**SugIcon**\"><A "
    u"HREF=\"ql:**aidee**\">**laAMI**</A> <FONT COLOR=**tzeva2**>**koteret**</FONT></TD></TR>"
    u"</TABLE>";
constexpr char16_t kEmbedAmi2[] =
    u"<TABLE ALIGN=\"**yishur**\" WIDTH=**rochav** BORDER=**safa** CELLSPACING=**RevachBeTa** "
    u"BGCOLOR=**tzeva**><TR><TD>**media**</TD><TD>**media2**</TD></TR><TR><TD COLSPAN=2 "
    u"CLASS=\"**SugIcon**\"><A HREF=\"ql:**aidee**\">**laAMI**</A> <FONT "
    u"COLOR=**tzeva2**>**koteret**</FONT></TD></TR></TABLE>";
constexpr char16_t kLeftWrapStart[] = u"<TABLE ALIGN=LEFT WIDTH=**rochav**><TR><TD>";
constexpr char16_t kLeftWrapEnd[] = u"</TD></TR></TABLE>";

// A medium's own page.
constexpr char16_t kAmiPage1[] =
    u"<TABLE WIDTH=**rochav** BORDER=**safa** CELLSPACING=**RevachBeTa** BGCOLOR=**tzeva**>"
    u"<TR><TD><A HREF=\"ql:**aba**\">**shem**</A></TD></TR><TR><TD>**media**</TD></TR><TR><TD "
    u"CLASS=\"caption**tzeva**\"><H2>**ShemHaSeret**</H2><FONT COLOR=**tzeva2**>**koteret**"
    u"</FONT><!**KolHaMasach**><!**flashpix**></TD></TR><TR><TD CLASS=\"**SugIcon**\">"
    u"<!**zchuyot yotzrim**></TD></TR></TABLE>";
constexpr char16_t kAmiPage2[] =
    u"<TABLE WIDTH=**rochav** BORDER=**safa** CELLSPACING=**RevachBeTa** BGCOLOR=**tzeva**>"
    u"<TR><TD COLSPAN=2><A HREF=\"ql:**aba**\">**shem**</A></TD></TR><TR><TD>**media**</TD>"
    u"<TD>**media2**</TD></TR><TR><TD COLSPAN=2 CLASS=\"caption**tzeva**\"><H2>**ShemHaSeret**"
    u"</H2><FONT COLOR=**tzeva2**>**koteret**</FONT><!**KolHaMasach**><!**flashpix**></TD>"
    u"</TR><TR><TD COLSPAN=2 CLASS=\"**SugIcon**\"><!**zchuyot yotzrim**></TD></TR></TABLE>";

constexpr char16_t kNotConnected[] =
    u"<P CLASS=\"offline\">The medium <A HREF=\"ql:**aidee**\">of this page</A> is kept on the "
    u"product's server, which cannot be reached now.</P>";
constexpr char16_t kAviNotPlayable[] =
    u"<P CLASS=\"notplayable\">This film needs a player that is not installed.</P>";

// The values that both sets hold.
TemplateEntries CommonEntries() {
    return {
        {u"Prtrt  Def Wid Emb", 250},
        {u"Ldscpe Def Wid Emb", 400},
        {u"Square Def Wid Emb", 300},
        {u"Prtrt  Def Wid Ami", 350},
        {u"Min Jpg AMI Wid", 500},
        {u"Alignment default", u"RIGHT"},
        {u"Embedded - 1 media", kEmbedded1},
        {u"Embedded - 2 medias", kEmbedded2},
        {u"EmbedAMI - 1 media", kEmbedAmi1},
        {u"EmbedAMI - 2 medias", kEmbedAmi2},
        {u"Embed- left wrap S", kLeftWrapStart},
        {u"Embed- left wrap E", kLeftWrapEnd},
        {u"Before Embedded", u"<HR CLASS=\"before\">"},
        {u"After Embedded", u"<HR CLASS=\"after\">"},
        {u"AMI html - 1 media", kAmiPage1},
        {u"AMI html - 2 medias", kAmiPage2},
        {u"Not Connected HTML", kNotConnected},
        {u"Flash Obj Html", kFlashObjHtml},
        {u"FlPix VBScript", kFpixScript},
        {u"OnLoad Function", u"Sub window_onLoad()\r\n'**goof**\r\nEnd Sub"},
        {u"Flash width", 550},
        {u"Flash height", 400},
        {u"Flash (Embd) width", 275},
        {u"Flash (Embd) height", 200},
        {u"Flash SFr width", u"100%"},
        {u"Flash SFr height", u"90%"},
        {u"Video width", 320},
        {u"Video height", 240},
        {u"Video (Embd) width", 160},
        {u"Video (Embd) height", 120},
        {u"Sound width", 200},
        {u"Sound height", 16},
    };
}

// The language table of both sets: the texts in the reader's language.
TemplateEntries LanguageEntries() {
    return {
        {u"NotPlayableHTML #3", kAviNotPlayable},
        {u"Play TT", u"Abspielen"},
        {u"Stop TT", u"Anhalten"},
        {u"Rewind TT", u"Zur\u00FCckspulen"},
        {u"FullScreen TT", u"Ganzer Bildschirm"},
        {u"OrigSize TT", u"Originalgr\u00F6\u00DFe"},
        {u"ZoomIn TT", u"Vergr\u00F6\u00DFern"},
        {u"ZoomOut TT", u"Verkleinern"},
        {u"No Swap Gif", OnePixelGif()},
        {u"No connection Gif", OnePixelGif()},
    };
}

// The book's set: the built-in formats 1 GIF, 2 JPG, 3 AVI (no player here), 4 QUICK,
// 10 FLASH, 14 FPIX and 16 FLASF.
TemplateEntries BuiltInEntries() {
    TemplateEntries entries = CommonEntries();
    const TemplateEntries own = {
        {u"Media HTML #1", kGifHtml},
        {u"Gallery HTML #1", kGifGallery},
        {u"Media HTML #2", kJpgHtml},
        {u"Gallery HTML #2", kJpgGallery},
        {u"Media HTML #3", kAviHtml},
        {u"MediaDLLDirType #3", Byte{7}},
        {u"Media HTML #4", kQuickHtml},
        {u"Gallery HTML #4", kQuickGallery},
        {u"MediaDLLDirType #4", Byte{0}},
        {u"Media HTML #7", kSoundHtml},
        {u"MediaDLLDirType #7", Byte{0}},
        {u"FS Media HTML #19", kMoleculeFsHtml},
        {u"Width4", 480},
        {u"Height4", 360},
        {u"(Embd) width4", 240},
        {u"(Embd) height4", 180},
        {u"Media HTML #10", kFlashHtml},
        {u"FS Media HTML #10", kFlashFsHtml},
        {u"MediaDLLDirType #10", Byte{0}},
        {u"Media HTML #14", kFpixHtml},
        {u"FS Media HTML #14", kFpixFsHtml},
        {u"MediaDLLDirType #14", Byte{0}},
        {u"Media HTML #16", kFlasfHtml},
        {u"FS Media HTML #16", kFlashFsHtml},
        {u"MediaDLLDirType #16", Byte{0}},
    };
    entries.insert(entries.end(), own.begin(), own.end());
    return entries;
}

// The flexible set: its formats are those of its lists. 1 GIF and 2 JPG pictures, 4 a film
// player without embedded sizes, 8 an HTML medium, 10 a player with embedded sizes and a tool
// bar, 24 a medium whose file is its own player HTML.
TemplateEntries FlexibleEntries() {
    TemplateEntries entries = CommonEntries();
    const TemplateEntries own = {
        {u"FlexibleFormats", Byte{1}},
        {u"Max Media Format", Short{24}},
        {u"SpecialFormat #1", Short{5}},
        {u"Media HTML #1", kGifHtml},
        {u"Gallery HTML #1", kGifGallery},
        {u"SpecialFormat #2", Short{4}},
        {u"Media HTML #2", kJpgHtml},
        {u"Gallery HTML #2", kJpgGallery},
        {u"SpecialFormat #4", Short{2}},
        {u"Media HTML #4", kQuickHtml},
        {u"Gallery HTML #4", kQuickGallery},
        {u"FS Media HTML #4", kQuickHtml},
        {u"FSCapable #4", Flag{true}},
        {u"FullScreenButton #4", Flag{true}},
        {u"FormatExtension #4", u"mov"},
        {u"NeedExtension #4", Flag{true}},
        {u"Width4", 480},
        {u"Height4", 360},
        {u"SpecialFormat #8", Short{3}},
        {u"SpecialFormat #10", Short{2}},
        {u"Media HTML #10", kFlashHtml},
        {u"FS Media HTML #10", kFlexibleFlashFsHtml},
        {u"FSCapable #10", Flag{true}},
        {u"UsesToolBar #10", Flag{true}},
        {u"FullScreenButton #10", Flag{true}},
        {u"Width10", 550},
        {u"Height10", 400},
        {u"(Embd) width10", 275},
        {u"(Embd) height10", 200},
        {u"SpecialFormat #24", Short{6}},
        {u"FormatExtension #24", u"htm"},
        {u"NeedExtension #24", Flag{true}},
        {u"Width24", 300},
        {u"Height24", 200},
    };
    entries.insert(entries.end(), own.begin(), own.end());
    for (std::uint16_t wFormat = 1; wFormat <= 24; ++wFormat) {
        entries.emplace_back(u"MediaDLLDirType #" + WidenText(std::to_string(wFormat)), Byte{0});
    }
    return entries;
}

void PutEntries(const wstring& in_Table, const TemplateEntries& in_Entries) {
    KrdPreferences table;
    CheckSample(table.Open(in_Table), "a template table of the fixture");
    for (const auto& [key, value] : in_Entries) {
        bool bStored = false;
        if (const auto* pText = std::get_if<const char16_t*>(&value)) {
            bStored = table.SetString(key, *pText);
        } else if (const auto* plNumber = std::get_if<std::int32_t>(&value)) {
            bStored = table.SetLong(key, *plNumber);
        } else if (const auto* pFlag = std::get_if<Flag>(&value)) {
            bStored = table.SetBool(key, pFlag->m_bValue);
        } else if (const auto* pShort = std::get_if<Short>(&value)) {
            bStored = table.SetShort(key, pShort->m_sValue);
        } else if (const auto* pByte = std::get_if<Byte>(&value)) {
            bStored = table.SetByte(key, pByte->m_Value);
        } else if (const auto* pBytes = std::get_if<std::string>(&value)) {
            bStored = table.SetBytes(key, reinterpret_cast<const std::uint8_t*>(pBytes->data()),
                                     static_cast<std::uint32_t>(pBytes->size()));
        }
        CheckSample(bStored, "a template value of the fixture");
    }
}

void WriteSet(KrdLibrary& io_Library, const wstring& in_Name, const TemplateEntries& in_Entries) {
    const wstring folder = SampleBookPath(io_Library, KrdLibraryKind::kTemplateFolder, in_Name,
                                          KrdPathLocation::kDataOnly);
    PutEntries(JoinSamplePath(folder, u"preferences"), in_Entries);
    PutEntries(JoinSamplePath(JoinSamplePath(folder, u"English"), u"preferences"),
               LanguageEntries());
}

}  // namespace

void WriteFixtureTemplateSet(KrdLibrary& io_Library) {
    WriteSet(io_Library, kInstalledBookSet, BuiltInEntries());
    const wstring flexible = SampleBookPath(io_Library, KrdLibraryKind::kTemplateFolder,
                                            kFixtureFlexibleSet, KrdPathLocation::kDataOnly);
    WriteSampleTemplateSet(flexible, u"1");
    WriteSet(io_Library, kFixtureFlexibleSet, FlexibleEntries());
}

}  // namespace quillora::testing
