// KrdIdListDS: a list of ids presented as the media objects they name, in the list's order,
// over a book's media table (the table that also holds the book's tree: fields "ID",
// "MEDIATYP", "MEDIADBID", "NAMESORT"; tags "ID", "MEDIA" on media type + sort key,
// "MEDIADBID" and "UMDBID" on the media-database number).
//
// An id with the top bit clear names the media object of that "ID". An id with the top bit
// set names the media-database record whose number is the low 31 bits: the list shows it as a
// KrdMediaDBDO carrying a copy of the book's media object that refers to that number
// (GetDOByMediaDBID); none when no media object refers to it. Every media object handed out
// carries the list's sort kind.
//
// The position is 1-based, the item given last; 1 at construction, so Next from a fresh list
// gives the second item (walks start with First). Positions outside 1 to the count answer
// none and leave the position alone. Nothing is updated or removed through this list.
//
// The ids are the list's own copy, taken by SetSource from the stored form of an id list
// (4 bytes per id, little-endian). The table is the data source's; a list without a table
// answers none for every item.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "datamodel/KrdListDS.h"
#include "storage/KrdMediaType.h"

class KrdIdListDS : public KrdListDS {
public:
    explicit KrdIdListDS(int in_lDSType);
    ~KrdIdListDS() override;

    bool UpdateDO(KrdDO& io_Object) override;
    // The item after the position (the object passed in is not used); none at the end.
    std::unique_ptr<KrdDO> Next(KrdDO* in_pCurrent) override;
    // The item before the position; none at position 1 or in an empty list.
    std::unique_ptr<KrdDO> Previous(KrdDO* in_pCurrent) override;
    using KrdListDS::Next;
    using KrdListDS::Previous;
    // With a media type set: the media table's record at or after (media type, the name in
    // lower case) in its "MEDIA" tag; past the end the tag's last record, before the beginning
    // its first. Without: a bisection of the items between in_lLow and in_lHigh (1-based, 0
    // for the list's ends) by sort key, the name normalised; the first item whose sort key is
    // not before the name, or the item at the high bound. The list must be in sort-key order
    // for the bisection to mean anything. in_bAllowLast is not used.
    std::unique_ptr<KrdDO> FindByName(const wstring& in_Name, int in_lLow, int in_lHigh,
                                      bool in_bAllowLast) override;
    // The same bisection by KrdDO::Compare (deep): the first item the object does not come
    // after, or the item at the high bound.
    std::unique_ptr<KrdDO> FindLike(const KrdDO& in_Object, int in_lLow, int in_lHigh) override;
    // The item at the 1-based position, which becomes the position; none outside 1 to count.
    std::unique_ptr<KrdDO> GoTo(std::uint32_t in_lPosition) override;
    // The count, also in both further counts.
    std::uint32_t GetCount(int* io_pFirst, int* io_pSecond) override;
    using KrdListDS::GetCount;
    std::unique_ptr<KrdDO> First() override;
    std::unique_ptr<KrdDO> Last() override;
    bool RemoveCurrent(KrdDO& io_Object) override;
    std::uint32_t GetPosition() override;

    virtual void SetSortKind(int in_lSortKind);
    virtual void SetMediaType(KrdMediaType in_MediaType);
    // The media object whose "MEDIADBID" is in_lNumber, found in the "MEDIADBID" tag; of
    // several such records the one with the lowest "NAMESORT" (the first of equals). None when
    // no record has it.
    virtual std::unique_ptr<KrdDO> GetDOByMediaDBID(std::uint32_t in_lNumber);

    // Takes the ids from the stored form of an id list: in_lCount ids of 4 bytes each,
    // little-endian, at the start of in_IdBytes. A count larger than the bytes hold is cut to
    // what they hold. The position goes back to 1.
    void SetSource(std::uint32_t in_lCount, std::span<const std::uint8_t> in_IdBytes);

    int GetSortKind() const { return m_lSortKind; }
    KrdMediaType GetMediaType() const { return m_MediaType; }

    // The top bit of an id: set, the id names a media-database number by its low 31 bits.
    static constexpr std::uint32_t kMediaDBFlag = 0x80000000u;

protected:
    // The media object of the record whose value in in_pTag is in_lNumber: the seek is tried
    // again from the tag's top when it fails; with in_bLowestNameSort the records of the same
    // key are visited and the one with the lowest "NAMESORT" taken. None when not found.
    std::unique_ptr<KrdDO> FindByMediaDBID(std::uint32_t in_lNumber, const char* in_pTag,
                                           bool in_bLowestNameSort);
    // Gives a media object the sort kind; other objects pass unchanged.
    std::unique_ptr<KrdDO> WithSortKind(std::unique_ptr<KrdDO> in_pObject) const;
    // A KrdMediaDBDO of the number, showing the media object that refers to it (the holder is
    // used up), with the sort kind.
    std::unique_ptr<KrdDO> MediaDBObject(std::uint32_t in_lNumber,
                                         std::unique_ptr<KrdDO> in_pHolder) const;
    // The first item between the 1-based bounds (0: the list's ends) for which in_IsAfter is
    // false, found by bisection; the item at the high bound when every earlier one is passed.
    std::unique_ptr<KrdDO> Bisect(int in_lLow, int in_lHigh,
                                  const std::function<bool(const KrdDO&)>& in_IsAfter);
    // The 1-based place of the id, searched from the position to the end and then from 1 up to
    // the position; 0 when the list does not hold it.
    std::uint32_t PositionOf(std::uint32_t in_lId) const;
    std::uint32_t GetIdCount() const { return static_cast<std::uint32_t>(m_Ids.size()); }
    void SetPosition(std::uint32_t in_lPosition) { m_lPosition = in_lPosition; }

private:
    std::vector<std::uint32_t> m_Ids;
    std::uint32_t m_lPosition = 1;
    int m_lSortKind = 0;
    KrdMediaType m_MediaType{};
};
