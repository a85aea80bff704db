// KrdBookContent: the content of a book source (its items in tree order), reached through its
// virtual operations. One class per source format; the object factory makes them by format
// (0 the product's own, 1 Open eBook).
#pragma once

class KrdBookContent {
public:
    KrdBookContent();
    KrdBookContent(const KrdBookContent&) = delete;
    KrdBookContent& operator=(const KrdBookContent&) = delete;
    virtual ~KrdBookContent();
};
