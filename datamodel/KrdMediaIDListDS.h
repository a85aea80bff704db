// KrdMediaIDListDS: the hits of one media type of a media search in one book, as an id list
// (KrdIdListDS) whose name seeks run in the media table's tag of that media type.
//
// The media query handler sets one up per media-type condition of a query: construct, attach
// the book's media table, SetTagName ("MEDIA": media type + sort key, only first copies of
// duplicated records), SetOwner (the book), SetSortKind (the query's), SetMediaType (the
// condition's), SetSource (the COUNT and IDLIST of the media query table's row); then it goes
// into the handler's merged list (KrdDSListDS), which seeks it with FindLike.
//
// The ids of such a list are the keys of the media query table: a record's "MEDIADBID" with
// the top bit set when it has one, else its own "ID"; found records are placed in the list by
// that key.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "datamodel/KrdIdListDS.h"

class KrdMediaIDListDS : public KrdIdListDS {
public:
    explicit KrdMediaIDListDS(int in_lDSType);
    ~KrdMediaIDListDS() override;

    // The record at or after (media type, the name normalised) in the list's tag. When that
    // record is of another media type: none, or with in_bAllowLast the record before it (the
    // tag's last record at the end of the table). The position becomes the record's place in
    // the list (0 when the list does not hold it). A record with a media-database number is
    // answered as that KrdMediaDBDO showing the record. None for an empty list.
    std::unique_ptr<KrdDO> FindByName(const wstring& in_Name, int in_lLow, int in_lHigh,
                                      bool in_bAllowLast) override;
    // In media order (sort kind 3), an object of a media type sorting before the list's
    // answers the first item and after it the last; a non-media object answers none. Else the
    // item found by name (allow-last) with the object's sort key; when that item is not the
    // object itself (by identifier value), the items of the same sort key after it are tried,
    // and the found item stays the answer (and the position) when none matches.
    std::unique_ptr<KrdDO> FindLike(const KrdDO& in_Object, int in_lLow, int in_lHigh) override;
    // The first copy of the media object of that number, through the "UMDBID" tag.
    std::unique_ptr<KrdDO> GetDOByMediaDBID(std::uint32_t in_lNumber) override;

    // Keeps a copy of the tag name (null: no tag, record order). true.
    bool SetTagName(const char* in_pTag);
    const char* GetTagName() const { return m_TagName ? m_TagName->c_str() : nullptr; }

    // The sort kind of media order.
    static constexpr int kMediaOrder = 3;

private:
    std::optional<std::string> m_TagName;
};
