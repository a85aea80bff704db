// KrdQLBookContent: the content of a book source in the product's own format. Its tree table
// reads the source's tree file itself and takes the articles of the source's master article
// list (KrdNativeBookSource).
#pragma once

#include <memory>

#include "compiler/KrdBookContent.h"
#include "storage/tables/KrdNativeBookSource.h"

class KrdQLBookContent : public KrdBookContent, public KrdNativeBookSource {
public:
    KrdQLBookContent();
    ~KrdQLBookContent() override;

    // ---- KrdNativeBookSource: what the native tree table reads of the source
    // The base's tree file path (source folder + "\" + "Tree.txt").
    void GetTreeFilePath(wstring& io_Path) const override;
    // A new KrdMasterHtmlFile, no list loaded.
    std::unique_ptr<KrdMasterArticleList> MakeMasterArticleList() const override;
};
