// KrdOEBBookContent: the content of an Open eBook package (content kind 1), article by
// article: first the title article (level 0, ID 1, named by the package's title, no view),
// then the articles the converter cuts from the documents (KrdOEBParser), then, when the
// package has a description, the overview article (ID 999999998, outside the tree at level
// 300, the description as its HTML). The walk goes once; a second import needs a new object.
//
// How a converted article reaches the tree table: a text article's view is its HTML
// (IsViewInFile false), held in the view-data record up to 204,800 characters (location 3),
// else written by the tree table into a file of the book (location 2); an embedded-media
// article's view is the medium's file (IsViewInFile true), read into the record up to
// 204,800 bytes, else copied into the book. An embedded-media article lies one level below
// the text article it stands in.
//
// Open answers false (the walk then gives the title article alone, with an empty name) when
// no source folder is set or the folder holds no readable package file. The title article's
// name is the package's title with its blanks and line breaks collapsed.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "compiler/KrdBookContent.h"

class KrdOEBPackage;
class KrdOEBParser;

class KrdOEBBookContent : public KrdBookContent {
public:
    // The ID of the overview article, and its level (outside the tree).
    static constexpr std::uint32_t kOverviewID = 999999998;
    static constexpr std::uint16_t kOverviewLevel = 300;

    KrdOEBBookContent();
    ~KrdOEBBookContent() override;

    bool Open() override;
    bool MoveNext() override;
    bool GetNextFile(wstring& io_Name) override;

    std::uint16_t GetLevel() override;
    std::uint32_t GetID() override;
    std::int32_t GetMOType() override;
    KrdMediaType GetMediaType() override;
    std::uint8_t GetFormat() override;
    wstring GetName() override;
    wstring GetCaption() override;
    std::uint8_t GetHtmlLevel() override;
    wstring GetViewText() override;
    std::int32_t GetLocation() override;
    wstring GetViewFile() override;
    bool IsViewInFile() override;

    // Why Open failed (no package file: the compiler's missing-file message with the source
    // folder + "\*.opf"), then what the converter refused or skipped.
    std::vector<KrdSourceMessage> GetMessages() const override;
    // Whether the documents gave any text article.
    bool HasSourceArticles() const override;

private:
    enum State { kNotStarted = 0, kTitle = 1, kConverted = 2, kOverview = 3 };

    std::unique_ptr<KrdOEBParser> m_pConverter;
    std::unique_ptr<KrdOEBPackage> m_pPackage;
    State m_State = kNotStarted;
    std::optional<KrdSourceMessage> m_OpenMessage;
};
