/*
 * Stores one maker function per key; the book key must equal what KrdQLBook::GetBookKind answers.
 */
#include "library/KrdRegisterLibraryTypes.h"

#include "datamodel/KrdDOType.h"
#include "datamodel/KrdFactoryMakers.h"
#include "library/KrdBookDO.h"
#include "library/KrdQLBook.h"

void RegisterLibraryTypes() {
    using M = KrdFactoryMakers;
    M::SetDOMaker(KrdDOType::kBook, &M::Make<KrdDO, KrdBookDO>);
    M::SetBookMaker(1, &M::Make<KrdBook, KrdQLBook>);
}
