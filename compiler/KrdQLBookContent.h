// KrdQLBookContent: the content of a book source in the product's own format (content kind
// 0). Its tree table reads the source's tree file itself and takes the articles of the
// source's master article list (KrdNativeBookSource); the content only names the tree file.
// Any other caller gets the neutral answers: level and ID -1 (all bits set), the codes 0,
// empty texts, no view file, and no article (MoveNext false).
#pragma once

#include <memory>

#include "compiler/KrdBookContent.h"
#include "storage/tables/KrdNativeBookSource.h"

class KrdQLBookContent : public KrdBookContent, public KrdNativeBookSource {
public:
    KrdQLBookContent();
    ~KrdQLBookContent() override;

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

    // ---- KrdNativeBookSource: what the native tree table reads of the source
    // The base's tree file path (source folder + "\" + "Tree.txt").
    void GetTreeFilePath(wstring& io_Path) const override;
    // A new KrdMasterHtmlFile, no list loaded.
    std::unique_ptr<KrdMasterArticleList> MakeMasterArticleList() const override;
};
