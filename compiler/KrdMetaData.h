// KrdMetaData: the metadata of a book source (its name, identity and attributes), reached
// through its virtual operations. One class per source format; the object factory makes them
// by format (0 the product's own, 1 Open eBook).
#pragma once

class KrdMetaData {
public:
    KrdMetaData();
    KrdMetaData(const KrdMetaData&) = delete;
    KrdMetaData& operator=(const KrdMetaData&) = delete;
    virtual ~KrdMetaData();
};
