#include "compiler/KrdQLBookContent.h"

#include "compiler/KrdMasterHtmlFile.h"

KrdQLBookContent::KrdQLBookContent() = default;

KrdQLBookContent::~KrdQLBookContent() = default;

void KrdQLBookContent::GetTreeFilePath(wstring& io_Path) const {
    KrdBookContent::GetTreeFilePath(io_Path);
}

std::unique_ptr<KrdMasterArticleList> KrdQLBookContent::MakeMasterArticleList() const {
    return std::make_unique<KrdMasterHtmlFile>();
}
