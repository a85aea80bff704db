// SampleBookSources: the book sources of the sample disk set, our own short texts, written as
// the book compiler reads them: a native source folder ("lib.txt", "line1.txt",
// "EndLines.txt", "attributes.txt", "Tree.txt", "FileList.txt" with one master HTML file of
// every article, and a picture) or an Open eBook package (a package file, one document per
// article, a picture).
//
// The texts carry words a reader searches for: "café" and "crème brûlée" (accented), "node.js"
// (dotted), "well-known" (hyphenated) and the phrase "slow green light", each in a few
// articles of a few books (see SampleBookSources.cpp). Source files are 8-bit text (code page
// 1252), as the compiler reads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/WideString.h"
#include "library/testsupport/SampleContent.h"

// One article of a sample book: its title and its text (HTML paragraphs, UTF-8).
struct SampleArticle {
    std::string m_Title;
    std::string m_Text;
};

// The source of one book of the set.
struct SampleBookSource {
    wstring m_Isbn;
    wstring m_Title;
    wstring m_Set;             // the template set the source names (an Open eBook book has "OEB")
    SamplePairs m_Attributes;  // the attributes the source gives (native sources only)
    bool m_bOpenEBook = false;
    std::string m_Overview;                 // the text of the book's first article (UTF-8)
    std::vector<SampleArticle> m_Articles;  // the articles below it, in order
    std::string m_PictureTitle;             // the picture's article, below the first article
    std::string m_Picture;                  // the picture's bytes (a GIF)
};

// The index of the book of the set that is written as an Open eBook package.
inline constexpr int kSampleOebBook = 2;

// The texts of the book of the index (0 for the first book of the set): its overview and
// articles. Books past the written ones take generic texts made from their titles.
void FillSampleBookTexts(int in_lIndex, SampleBookSource& io_Book);

// The file of a source that holds the attributes the disk set gives every book (its version,
// shelf and search language) as attribute source lines, applied to the compiled book's
// attributes table: an Open eBook package has no place for them.
inline constexpr char16_t kSampleSetAttributesFile[] = u"SetAttributes.txt";

// Writes the source into the folder (made afresh), with its set attributes file.
void WriteSampleBookSource(const wstring& in_Folder, const SampleBookSource& in_Book);

// A GIF picture (87a, one colour table of up to 128 colours) of the size, each pixel (x from the
// left, y from the top) the index of its colour in the table.
std::string DrawSampleGif(
    std::uint32_t in_lWidth, std::uint32_t in_lHeight, const std::vector<SampleColour>& in_Palette,
    const std::function<std::uint8_t(std::uint32_t, std::uint32_t)>& in_Pixel);
