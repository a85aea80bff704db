// KrdTagListDS: the records of a table in the order of one named index tag.
//
// The list's position is the table record number at which it last stood. It holds only while
// no one else moves the same table object: Next and Previous answer null when the table stands
// elsewhere. After a removal the position is -1 (the pack leaves the table on no record) and
// the IDs of the removed record's neighbours carry the walk on. GoTo and GetPosition are
// proportional (fractions of the tag's order), so with records marked deleted in the table
// they are approximate. Walks never stand on a record marked deleted.
#pragma once

#include <cstdint>
#include <string>

#include "datamodel/KrdDOID.h"
#include "datamodel/KrdListDS.h"

class KrdTagListDS : public KrdListDS {
public:
    // No tag name, position 0, no neighbour IDs.
    explicit KrdTagListDS(int in_lDSType);
    ~KrdTagListDS() override;

    // Seeks the object's "ID" and writes the object into that record; false when not found,
    // when the object has no identifier, or when the write fails.
    bool UpdateDO(KrdDO& io_Object) override;
    bool Append(KrdDO& io_Object) override;
    // Removes the record whose "ID" is the object's; when there is none, the table goes back to
    // where it stood and the answer is false.
    bool Remove(KrdDO& io_Object) override;
    std::unique_ptr<KrdDO> Next(KrdDO* in_pCurrent) override;
    std::unique_ptr<KrdDO> Previous(KrdDO* in_pCurrent) override;
    using KrdListDS::Next;
    using KrdListDS::Previous;
    // Seeks the name's key (normalised and upper-cased, as the name tags index upper-cased
    // sort keys) in the list's tag.
    std::unique_ptr<KrdDO> FindByName(const wstring& in_Name, int in_lLow, int in_lHigh,
                                      bool in_bAllowLast) override;
    std::unique_ptr<KrdDO> GoTo(std::uint32_t in_lPosition) override;
    std::uint32_t GetCount(int* io_pFirst, int* io_pSecond) override;
    std::unique_ptr<KrdDO> First() override;
    std::unique_ptr<KrdDO> Last() override;
    // Deletes the current record and packs the table. The record's neighbours in the list are
    // remembered first; a record of the annotation table lets its object tidy up first.
    bool RemoveCurrent(KrdDO& io_Object) override;
    std::uint32_t GetPosition() override;

    virtual bool SetTagName(const char* in_pTag);
    // Seeks in_lKey in the list's tag and writes the object into that record.
    virtual bool UpdateByKey(KrdDO& io_Object, std::uint32_t in_lKey);
    // With a key, seeks it in the list's tag first (false when not found); then writes the
    // object into the record at which the table stands.
    virtual bool UpdateByString(KrdDO& io_Object, const wstring* in_pKey);

    bool SeekKey(std::uint32_t in_lKey);
    std::unique_ptr<KrdDO> GetDOByKey(const std::uint32_t* in_pKey);
    std::unique_ptr<KrdDO> GetDOByString(const wstring& in_Key);

    // The tag name, or null for record order.
    const char* GetTagName() const { return m_bHasTag ? m_TagName.c_str() : nullptr; }

protected:
    // Remembers the table's record number as the list's position.
    void RememberPosition();
    // The remembered record number: 0 before the first move, -1 after a removal.
    std::int32_t GetRememberedRecord() const { return m_lCurrentRecord; }
    void SetRememberedRecord(std::int32_t in_lRecord) { m_lCurrentRecord = in_lRecord; }
    // The "ID" of the record at which the table stands; kNoDOID when it cannot be read.
    std::uint32_t CurrentRecordID();
    // Remembers the position and builds the object of the current record.
    std::unique_ptr<KrdDO> TakeCurrent();
    // Steps 1 and 2 of Next and Previous: null when someone else moved the table; after a
    // removal, the remembered neighbour (in_bForward: the next one). in_bHandled tells whether
    // the answer is final.
    std::unique_ptr<KrdDO> AfterRemoval(bool in_bForward, bool& io_bHandled);
    // Moves the table to the next (in_bForward) or previous record of the list; false at the
    // end or the beginning of the list.
    virtual bool StepToNeighbour(bool in_bForward);

private:
    std::string m_TagName;
    bool m_bHasTag = false;
    std::int32_t m_lCurrentRecord = 0;
    std::uint32_t m_lNextID = kNoDOID;
    std::uint32_t m_lPreviousID = kNoDOID;
};
