// Test support for the compiler's tests: a word searched in a book's full text as the reader
// searches it, and the compression libraries held loaded for a whole test process.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>

#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDS.h"
#include "datamodel/KrdLibraryKind.h"
#include "datamodel/KrdQryCriteria.h"
#include "foundation/WideString.h"
#include "library/KrdBook.h"
#include "library/KrdLibrary.h"
#include "library/KrdOpenTable.h"
#include "platform/compress/CompressTestSupport.h"
#include "search/KrdQryControlVerity.h"
#include "search/KrdQryHandlerVerity.h"
#include "search/KrdQuery.h"
#include "storage/KrdTable.h"

namespace quillora::testing {

// The ids of the book's items whose full text holds the word: a full-text handler over the
// book's hit source, with the TEXT type of the book's query-type table. A query that does not
// run is a test failure (with the control's last failure) and gives no ids.
inline std::set<std::uint32_t> FullTextIds(KrdLibrary& io_Library, KrdBook* in_pBook,
                                           const wstring& in_Word) {
    std::set<std::uint32_t> ids;
    auto* pControl = dynamic_cast<KrdQryControlVerity*>(io_Library.GetQryControl());
    if (pControl == nullptr) {
        ADD_FAILURE() << "the library has no full-text control";
        return ids;
    }
    KrdQryHandlerVerity handler(in_pBook, pControl);
    std::unique_ptr<KrdDS> pSource(in_pBook->CreateDS(3, nullptr));
    handler.SetDataSource(pSource.get());
    EXPECT_TRUE(handler.Open());
    KrdQryTypeDO text;
    wstring typesPath;
    EXPECT_TRUE(in_pBook->GetKindPath(typesPath, KrdLibraryKind::kTemplateQueryTable,
                                      KrdPathLocation::kDataOrSecondary, true));
    std::unique_ptr<KrdTable> pTypes = OpenExistingTable(1, typesPath);
    if (pTypes == nullptr) {
        ADD_FAILURE() << "the book has no query-type table";
        return ids;
    }
    for (std::int16_t sAt = pTypes->Top(nullptr);
         sAt == 0 && !pTypes->IsEof() && text.GetQueryName() != u"TEXT";
         sAt = pTypes->Skip(nullptr, 1)) {
        EXPECT_TRUE(text.ReadRecord(*pTypes));
    }
    pTypes.reset();
    EXPECT_EQ(text.GetQueryType(), KrdQueryType::kText);
    KrdQryStringDO word;
    word.SetName(in_Word);
    KrdQueryCondition condition(&word, text, KrdQueryCondition::kNoConnector, false);
    KrdQuery query;
    query.AddCondition(&condition);
    if (!handler.RunQuery(query)) {
        ADD_FAILURE() << "the query did not run: " << pControl->GetLastFailure().Message();
        return ids;
    }
    std::uint8_t score = 0;
    for (std::unique_ptr<KrdDO> pHit = handler.FirstResult(score); pHit;
         pHit = handler.NextResult(score)) {
        const KrdDOID* pID = pHit->GetID(nullptr, false);
        ids.insert(pID != nullptr ? pID->GetValue() : 0);
    }
    return ids;
}

}  // namespace quillora::testing
