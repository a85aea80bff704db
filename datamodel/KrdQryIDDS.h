// KrdQryIDDS: the media types of a named media-type query restricted to those a search found.
// The source's own table is the query's id results ("ID", "COUNT"); the full list is a data
// source of its own over the query's list of (identifier, name) pairs, in "NAME" order
// (OpenIds). A media type is shown when the results hold its identifier.
//
// The list has no positions of its own: GoTo gives none, GetCount and GetPosition 0. Next and
// Previous start from the object given (found in the full list by its identifier), so the
// walk does not depend on where any table stands. Every object answered is new and belongs to
// the caller.
#pragma once

#include <cstdint>
#include <memory>

#include "datamodel/KrdListDS.h"

class KrdTagListDS;

class KrdQryIDDS : public KrdListDS {
public:
    explicit KrdQryIDDS(int in_lDSType);
    ~KrdQryIDDS() override;

    bool UpdateDO(KrdDO& io_Object) override;
    // The next (previous) media type of the full list after (before) the given one that is a
    // hit; none at the end, or when the given one is not in the list.
    std::unique_ptr<KrdDO> Next(KrdDO* in_pCurrent) override;
    std::unique_ptr<KrdDO> Previous(KrdDO* in_pCurrent) override;
    using KrdListDS::Next;
    using KrdListDS::Previous;
    // The full list's FindByName (bounds not used, the last allowed); that media type when it
    // is a hit, else the next hit after it.
    std::unique_ptr<KrdDO> FindByName(const wstring& in_Name, int in_lLow, int in_lHigh,
                                      bool in_bAllowLast) override;
    std::unique_ptr<KrdDO> GoTo(std::uint32_t in_lPosition) override;
    std::uint32_t GetCount(int* io_pFirst, int* io_pSecond) override;
    using KrdListDS::GetCount;
    std::unique_ptr<KrdDO> First() override;
    std::unique_ptr<KrdDO> Last() override;
    // Deletes the result record of the object's media type and packs the results; false when
    // it is not there.
    bool RemoveCurrent(KrdDO& io_Object) override;
    std::uint32_t GetPosition() override;

    // Replaces the full list by one opened at the path with the table kind (media-type
    // criteria, DO type 7, shareable, tag "NAME"). True even when the open fails: the list
    // then gives nothing.
    bool OpenIds(const wstring& in_Path, int in_lTableKind);
    bool IsHit(KrdDO& io_Object);

private:
    // From the full list's record at which its table stands, steps in "NAME" order (first the
    // record itself when in_bIncludeCurrent) to the first hit.
    std::unique_ptr<KrdDO> WalkToHit(bool in_bForward, bool in_bIncludeCurrent);
    // Stands the full list's table on the object's record; false when it is not there.
    bool SeekInList(KrdDO* in_pObject);

    std::unique_ptr<KrdTagListDS> m_pMediaTypes;
};
