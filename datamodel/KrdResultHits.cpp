/*
 * Tests whether a results table holds an object by seeking the value of its identifier under "ID".
 */
#include "datamodel/KrdResultHits.h"

#include "datamodel/KrdDO.h"
#include "datamodel/KrdDOID.h"
#include "storage/KrdTable.h"

bool ResultValueOf(KrdDO& io_Object, std::uint32_t& io_lValue) {
    // A media-type criterion answers its media type as its identifier.
    const KrdDOID* pID = io_Object.GetID(nullptr, false);
    // Without an identifier io_lValue is left untouched, so callers check the result before using
    // it.
    if (pID == nullptr) {
        return false;
    }
    io_lValue = pID->GetValue();
    return true;
}

bool IsResultHit(KrdTable* io_pResults, KrdDO& io_Object) {
    std::uint32_t lValue = 0;
    return io_pResults != nullptr && ResultValueOf(io_Object, lValue) &&
           io_pResults->SeekUInt32(lValue, "ID", true) == 0;
}
