// KrdListedMedia: a media object as the data layer's sources list it. The media objects
// (KrdMediaDO and the classes built on it) implement it with their own operations.
//
// The search hit lists stamp each hit with its rank byte, the query's sort kind and the query
// handler that found it; the annotated media tree counts a media item's annotations, passes
// the handler on to its children and keeps the rank byte when it reads an item again; the id
// lists read the media type; the merged-list cursor lists the parents of media items. The
// handler is borrowed.
#pragma once

#include <cstdint>
#include <memory>

#include "storage/KrdMediaType.h"

class KrdDO;
class KrdQryHitSource;

class KrdListedMedia {
public:
    virtual ~KrdListedMedia() = default;

    // The rank byte of a hit (its relevance score); 0 for none.
    virtual void SetResultRank(std::uint8_t in_Rank) = 0;
    virtual std::uint8_t GetResultRank() const = 0;
    // The query's sort kind (the media sort mode).
    virtual void SetSortKind(int in_lKind) = 0;
    // The query handler that found the object.
    virtual void SetQueryHandler(KrdQryHitSource* in_pHandler) = 0;
    virtual KrdQryHitSource* GetQueryHandler() const = 0;
    // The number of annotations attached to the item.
    virtual std::uint16_t GetAnnotationCount() const = 0;
    // The media type code ("MEDIATYP"); 0 for an object that read none.
    virtual KrdMediaType GetMediaType() const = 0;
    // The parent record as a new object; null for none.
    virtual std::unique_ptr<KrdDO> GetParent() const = 0;
};
