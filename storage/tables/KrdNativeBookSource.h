// KrdNativeBookSource: what the native tree table (KrdQlTreeTable) needs of a book source in
// the product's own format, beyond the items every content gives (KrdTreeContent): the path
// of the source's tree file, which the table reads itself, and a master article list of the
// source, from which it takes the articles that the tree file names "MasterHTML". Only the
// content reader of the product's own format implements it; a content that does not is no
// native source, and the native tree table has nothing to build from.
#pragma once

#include <memory>

#include "foundation/WideString.h"
#include "storage/tables/KrdMasterArticleList.h"

class KrdNativeBookSource {
public:
    virtual ~KrdNativeBookSource() = default;

    // The source's tree file: source folder + "\" + "Tree.txt".
    virtual void GetTreeFilePath(wstring& io_Path) const = 0;
    // A new master article list, owned by the caller, with no list loaded yet.
    virtual std::unique_ptr<KrdMasterArticleList> MakeMasterArticleList() const = 0;
};
