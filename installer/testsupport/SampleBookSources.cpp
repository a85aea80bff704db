#include "installer/testsupport/SampleBookSources.h"

#include <iterator>
#include <string_view>

#include "foundation/KruText.h"
#include "platform/fs/CodePage.h"

namespace {

// The written texts, in code page 1252 (é E9, è E8, û FB), by book index. Where a word a
// reader searches for stands:
//   café              Tides and Harbours "The Harbour Café", Bread at Home "The Village Café"
//   crème brûlée      Tides and Harbours "The Harbour Café", Bread at Home "A Sunday Bake"
//   node.js           A Book of Knots "Drawing Knots with node.js", The Clockmaker's Notes
//                     "A Timer in node.js"
//   well-known        Tides and Harbours "Reading a Tide Table", A Book of Knots "The Bowline",
//                     Lighthouse Keeping "The Lamp Room"
//   slow green light  Mosses of the Uplands "Under the Canopy" (Lighthouse Keeping "Night
//                     Watches" holds the three words, not the phrase)
//   mosses            Mosses of the Uplands "Where Mosses Grow", "Under the Canopy"
//   für (FC)          Mosses of the Uplands "Collecting Samples" (the Open eBook package's
//                     documents are written in UTF-8)
struct WrittenBook {
    const char* m_pOverview;
    std::vector<SampleArticle> m_Articles;
    const char* m_pPictureTitle;
};

const std::vector<WrittenBook>& WrittenBooks() {
    static const std::vector<WrittenBook> s_Books = {
        {"<p>A short guide to the daily rise and fall of the sea, and to the harbours that "
         "live by it.</p>",
         {{"Spring and Neap Tides",
           "<p>Twice a month the sun and the moon pull together and the tides run high; between "
           "those days they work against each other and the water barely moves.</p>"},
          {"The Harbour Caf\xE9",
           "<p>Before dawn the fishermen meet at the harbour caf\xE9. The owner bakes at four "
           "and serves cr\xE8me br\xFBl\xE9"
           "e on Sundays, when the boats stay in.</p>"},
          {"Reading a Tide Table",
           "<p>The rule of twelfths is well-known to every skipper: the water rises a twelfth "
           "in the first hour, two in the second and three in the third.</p>"}},
         "A Harbour at Dawn"},
        {"<p>Knots for boats, tents and parcels, each drawn step by step.</p>",
         {{"The Bowline",
           "<p>The bowline is a well-known loop that neither slips nor jams, and it comes "
           "undone easily after a heavy load.</p>"},
          {"Drawing Knots with node.js",
           "<p>The drawings of this book were made by a small node.js script that traces "
           "each crossing of the rope.</p>"},
          {"The Reef Knot",
           "<p>Right over left, then left over right: the reef knot joins two ends of one "
           "rope around a parcel.</p>"}},
         "A Bowline Drawn"},
        {"<p>A walker's notes on the small plants of the high ground.</p>",
         {{"Where Mosses Grow",
           "<p>On the high moor the mosses hold water like a sponge and feed the streams "
           "through the dry weeks.</p>"},
          {"Under the Canopy",
           "<p>In the old oak woods the mosses live in a slow green light, and every stone "
           "wears a coat of them.</p>"},
          {"Collecting Samples",
           "<p>Take a small piece only, dry it in a paper bag, and write the place and the "
           "date on the bag, as the old label of a German collection does: Moos f\xFCr die "
           "Sammlung.</p>"}},
         "Moss on a Stone"},
        {"<p>Workshop notes on keeping old clocks going.</p>",
         {{"Setting the Escapement",
           "<p>A clock keeps time only as well as its escapement lets the wheels turn, one "
           "tooth at a time.</p>"},
          {"A Timer in node.js",
           "<p>To test a pendulum the clockmaker wrote a timer in node.js that counts each "
           "swing against the computer's clock.</p>"}},
         "A Wheel and its Teeth"},
        {"<p>The daily work of a lighthouse keeper.</p>",
         {{"The Lamp Room",
           "<p>The keeper polishes the great lens every morning; a well-known rule says that "
           "a dirty lens loses a third of its beam.</p>"},
          {"Night Watches",
           "<p>The light turns slow and steady through the night, green on the harbour side "
           "and white towards the open sea.</p>"}},
         "The Tower at Night"},
        {"<p>Simple loaves for a home oven.</p>",
         {{"A Sunday Bake",
           "<p>Bake the loaf on Saturday night and keep the oven warm for a cr\xE8me "
           "br\xFBl\xE9"
           "e on Sunday.</p>"},
          {"The Village Caf\xE9",
           "<p>The village caf\xE9 buys its loaves from three kitchens on the hill.</p>"}},
         "A Loaf on the Board"},
        {"<p>Birds that stay through the cold months.</p>",
         {{"Feeding in Frost", "<p>Seeds and fat help small birds through the coldest nights.</p>"},
          {"Counting the Flocks",
           "<p>Count the birds at the same hour each week and note the weather beside the "
           "count.</p>"}},
         "A Robin in Snow"},
        {"<p>Making and keeping a small pond.</p>",
         {{"Digging a Pond",
           "<p>Dig one end shallow, so that frogs and birds can come and go.</p>"},
          {"Frogs in Spring", "<p>The first spawn comes with the first mild nights of March.</p>"}},
         "Lilies on the Water"},
        {"<p>Islands near and far, drawn with their harbours.</p>",
         {{"Islands of the North",
           "<p>Low islands of rock and grass, where the ferries call twice a week.</p>"},
          {"Reading a Chart",
           "<p>Depths are given in metres below the lowest tide; the dotted lines mark "
           "channels.</p>"}},
         "An Island Chart"},
        {"<p>How people lit their rooms before the electric bulb.</p>",
         {{"Oil and Wick", "<p>A flat wick in a glass chimney gives a steady, clean flame.</p>"},
          {"The First Gas Lamps",
           "<p>Town gas came through iron pipes, and a mantle made its flame bright.</p>"}},
         "A Lamp with its Chimney"},
    };
    return s_Books;
}

// The colours of every picture: a sky, a sea, a sail or a leaf whose colour follows the book.
std::vector<SampleColour> PictureColours(int in_lIndex) {
    const std::uint8_t shade = static_cast<std::uint8_t>(0x40 + (in_lIndex * 53) % 0xC0);
    return {{0x90, 0xC0, 0xE8},
            {0x20, 0x50, 0x98},
            {shade, 0x30, static_cast<std::uint8_t>(0xFF - shade)}};
}

// A picture of the book: a sky, a sea and a sail. Its file is larger than the compiler keeps
// in a table, so each book has a data folder, which a compact install leaves on the disk.
std::string BookPicture(int in_lIndex) {
    constexpr std::uint32_t kWidth = 512;
    constexpr std::uint32_t kHeight = 400;
    constexpr std::uint32_t kHorizon = 290;
    return DrawSampleGif(
        kWidth, kHeight, PictureColours(in_lIndex), [](std::uint32_t in_lX, std::uint32_t in_lY) {
            if (in_lY > kHorizon) {
                return std::uint8_t{1};
            }
            const bool bSail =
                in_lX >= 192 && in_lX < 320 && in_lY >= 64 && in_lX - 192 <= in_lY - 64;
            return bSail ? std::uint8_t{2} : std::uint8_t{0};
        });
}

// The generic texts of a book past the written ones.
void FillGenericTexts(const std::string& in_Title, SampleBookSource& io_Book) {
    io_Book.m_Overview = "<p>A short sample book: " + in_Title + ".</p>";
    io_Book.m_Articles = {
        {"About this Book", "<p>This book of the sample set is called " + in_Title + ".</p>"},
        {"A Second Chapter", "<p>The second chapter of " + in_Title + " is short as well.</p>"}};
    io_Book.m_PictureTitle = "A Picture of " + in_Title;
}

// ---- native source files

const char* const kLineEnd = "\r\n";
const char* const kMasterFile = "book.htm";
const char* const kPictureFile = "picture.gif";

// One line of "Tree.txt": the level, the ID, the placement and category, the first medium
// (kind, format, file), no second medium, the caption, no hotspot, the paragraph number, the
// HTML level, the language, the version and the name.
struct TreeEntry {
    int m_lLevel;
    int m_lId;
    const char* m_pPlacement;
    const char* m_pCategory;
    const char* m_pFormat;
    const char* m_pFile;
    std::string m_Caption;
    int m_lParagraph;
    int m_lHtmlLevel;
    std::string m_Name;
};

std::string TreeLine(const TreeEntry& in_Entry) {
    return std::to_string(in_Entry.m_lLevel) + "|" + std::to_string(in_Entry.m_lId) + "|" +
           in_Entry.m_pPlacement + "|" + in_Entry.m_pCategory + "|book|" + in_Entry.m_pFormat +
           "|" + in_Entry.m_pFile + "|na|na||" + in_Entry.m_Caption + "||" +
           std::to_string(in_Entry.m_lParagraph) + "|" + std::to_string(in_Entry.m_lHtmlLevel) +
           "|english|1|" + in_Entry.m_Name;
}

// The book's attributes as attribute source lines ("name|Field|value"), a blank line after each.
std::string AttributeLines(const SampleBookSource& in_Book) {
    std::string lines;
    for (const auto& [name, value] : in_Book.m_Attributes) {
        lines += NarrowText(name) + "|Field|" + NarrowText(value) + kLineEnd + kLineEnd;
    }
    return lines;
}

void WriteNativeSource(const wstring& in_Folder, const SampleBookSource& in_Book) {
    auto write = [&](const char* in_pName, const std::string& in_Bytes) {
        WriteSampleFile(JoinSamplePath(in_Folder, WidenText(in_pName)), in_Bytes);
    };
    const std::string title = NarrowText(in_Book.m_Title);
    write("lib.txt", NarrowText(in_Book.m_Set) + " |" + NarrowText(in_Book.m_Isbn) + " |" + title +
                         " |1 |" + kLineEnd);

    // The first article holds the overview; the others follow it, the picture below the first
    // of them, shown in that article's page after its first paragraph and on a page of its
    // own. Every article's text is in the one master file. Headings are of HTML level 1 (the
    // book's title) and 2 (its articles).
    std::vector<std::string> lines = {
        TreeLine({0, 1, "mc", "text", "html", "MasterHTML", "", 0, 1, title})};
    std::string master = "<!Article=1>\r\n" + in_Book.m_Overview + kLineEnd;
    int lId = 1;
    for (std::size_t lArticle = 0; lArticle < in_Book.m_Articles.size(); ++lArticle) {
        const SampleArticle& article = in_Book.m_Articles[lArticle];
        ++lId;
        lines.push_back(
            TreeLine({1, lId, "mc", "text", "html", "MasterHTML", "", 0, 2, article.m_Title}));
        master += "<!Article=" + std::to_string(lId) + ">\r\n" + article.m_Text + kLineEnd;
        if (lArticle == 0) {
            ++lId;
            lines.push_back(TreeLine({2, lId, "ami", "photo", "gif", kPictureFile,
                                      in_Book.m_PictureTitle, 1, 3, in_Book.m_PictureTitle}));
        }
    }
    std::string tree;
    for (const std::string& line : lines) {
        tree += line + kLineEnd;
    }
    write("Tree.txt", tree);
    // The tree's first line and its two closing lines, which a compile writes back into
    // "Tree.txt" in place of the lines they stand for.
    write("line1.txt", lines.front() + kLineEnd);
    write("EndLines.txt", lines[lines.size() - 2] + kLineEnd + lines.back() + kLineEnd);
    write("FileList.txt", std::string(kMasterFile) + kLineEnd);
    write(kMasterFile, master);
    write(kPictureFile, in_Book.m_Picture);

    write("attributes.txt", AttributeLines(in_Book));
}

// ---- Open eBook package

void WriteOebSource(const wstring& in_Folder, const SampleBookSource& in_Book) {
    auto write = [&](const std::string& in_Name, const std::string& in_Bytes) {
        WriteSampleFile(JoinSamplePath(in_Folder, WidenText(in_Name)), in_Bytes);
    };
    std::string manifest;
    std::string spine;
    for (std::size_t lArticle = 0; lArticle < in_Book.m_Articles.size(); ++lArticle) {
        const SampleArticle& article = in_Book.m_Articles[lArticle];
        const std::string id = "a" + std::to_string(lArticle + 1);
        manifest += "<item id=\"" + id + "\" href=\"" + id + ".html\" media-type=\"text/html\"/>\n";
        spine += "<itemref idref=\"" + id + "\"/>\n";
        std::string body = "<h1>" + article.m_Title + "</h1>" + article.m_Text;
        if (lArticle == 0) {
            body += "<p><img src=\"" + std::string(kPictureFile) + "\" alt=\"" +
                    in_Book.m_PictureTitle + "\"></p>";
        }
        // The package's documents are UTF-8, as most packages are: the compile takes them into
        // the book's code page.
        write(id + ".html", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html><head><title>" +
                                plat::fs::Cp1252ToUtf8(article.m_Title) + "</title></head><body>" +
                                plat::fs::Cp1252ToUtf8(body) + "</body></html>\n");
    }
    manifest += "<item id=\"picture\" href=\"" + std::string(kPictureFile) +
                "\" media-type=\"image/gif\"/>\n";
    write("book.opf",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package>\n<metadata><dc:title>" +
              plat::fs::Cp1252ToUtf8(NarrowText(in_Book.m_Title)) + "</dc:title><dc:identifier>" +
              NarrowText(in_Book.m_Isbn) +
              "</dc:identifier><dc:language>en</dc:language></metadata>\n"
              "<manifest>\n" +
              manifest + "</manifest>\n<spine>\n" + spine + "</spine>\n</package>\n");
    write(kPictureFile, in_Book.m_Picture);
}

}  // namespace

void FillSampleBookTexts(int in_lIndex, SampleBookSource& io_Book) {
    const std::vector<WrittenBook>& written = WrittenBooks();
    if (in_lIndex < static_cast<int>(written.size())) {
        const WrittenBook& book = written[static_cast<std::size_t>(in_lIndex)];
        io_Book.m_Overview = book.m_pOverview;
        io_Book.m_Articles = book.m_Articles;
        io_Book.m_PictureTitle = book.m_pPictureTitle;
    } else {
        FillGenericTexts(NarrowText(io_Book.m_Title), io_Book);
    }
    io_Book.m_Picture = BookPicture(in_lIndex);
}

void WriteSampleBookSource(const wstring& in_Folder, const SampleBookSource& in_Book) {
    RemoveSampleFolder(in_Folder);
    MakeSampleFolder(in_Folder);
    if (in_Book.m_bOpenEBook) {
        WriteOebSource(in_Folder, in_Book);
    } else {
        WriteNativeSource(in_Folder, in_Book);
    }
    WriteSampleFile(JoinSamplePath(in_Folder, kSampleSetAttributesFile), AttributeLines(in_Book));
}

std::string DrawSampleGif(
    std::uint32_t in_lWidth, std::uint32_t in_lHeight, const std::vector<SampleColour>& in_Palette,
    const std::function<std::uint8_t(std::uint32_t, std::uint32_t)>& in_Pixel) {
    // Codes of 8 bits over a minimum code size of 7: colour indexes 0 to 127 are literal codes,
    // 128 clears the table and 129 ends the picture. A clear before the table would grow to
    // 256 entries keeps every code 8 bits wide, so no compression is needed at all.
    constexpr std::uint8_t kMinCodeSize = 7;
    constexpr std::uint8_t kClear = 128;
    constexpr std::uint8_t kEnd = 129;
    constexpr std::uint32_t kLiteralsPerClear = 126;
    std::string bytes = "GIF87a";
    auto put16 = [&](std::uint32_t in_lValue) {
        bytes.push_back(static_cast<char>(in_lValue & 0xFF));
        bytes.push_back(static_cast<char>((in_lValue >> 8) & 0xFF));
    };
    put16(in_lWidth);
    put16(in_lHeight);
    bytes.push_back(static_cast<char>(0x80 | 0x60 | (kMinCodeSize - 1)));  // a table of 128
    bytes.push_back(0);                                                    // background
    bytes.push_back(0);                                                    // aspect
    for (std::size_t lColour = 0; lColour < 128; ++lColour) {
        const SampleColour colour =
            lColour < in_Palette.size() ? in_Palette[lColour] : SampleColour{};
        bytes.push_back(static_cast<char>(colour.m_Red));
        bytes.push_back(static_cast<char>(colour.m_Green));
        bytes.push_back(static_cast<char>(colour.m_Blue));
    }
    bytes.push_back(',');
    put16(0);
    put16(0);
    put16(in_lWidth);
    put16(in_lHeight);
    bytes.push_back(0);  // no local table, not interlaced
    bytes.push_back(static_cast<char>(kMinCodeSize));

    std::string codes;
    for (std::uint32_t lY = 0; lY < in_lHeight; ++lY) {
        for (std::uint32_t lX = 0; lX < in_lWidth; ++lX) {
            const std::uint32_t lPixel = lY * in_lWidth + lX;
            if (lPixel % kLiteralsPerClear == 0) {
                codes.push_back(static_cast<char>(kClear));
            }
            codes.push_back(static_cast<char>(in_Pixel(lX, lY) & 0x7F));
        }
    }
    codes.push_back(static_cast<char>(kEnd));
    for (std::size_t lStart = 0; lStart < codes.size(); lStart += 255) {
        const std::string_view block = std::string_view(codes).substr(lStart, 255);
        bytes.push_back(static_cast<char>(block.size()));
        bytes.append(block);
    }
    bytes.push_back(0);  // the end of the data
    bytes.push_back(';');
    return bytes;
}
