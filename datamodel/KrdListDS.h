// KrdListDS: the list protocol over a data source: first, last, next, previous, go to a
// position, count, find by name, append, remove, update. The navigator, the merged lists and
// the library walk every list through it.
//
// The list has one current position. Next and Previous move it and answer the object there
// (null at the end or the beginning); the table lists ignore the object passed in, the merged
// lists use it. Every object answered is new and belongs to the caller.
//
// Appending draws the record's ID and appends the record as one step under the table's lock
// (AppendRecord), so that two threads or processes appending to one table never store the
// same ID. While that lock is held the object writes its fields into the record buffer: a
// data object's WriteRecord must not use another table object (the lock is not re-entrant).
#pragma once

#include <cstdint>
#include <memory>

#include "datamodel/KrdDS.h"

class KrdListDS : public KrdDS {
public:
    explicit KrdListDS(int in_lDSType);
    ~KrdListDS() override;

    // Adds a record for the object; true without doing anything in a list that holds no table
    // records of its own.
    virtual bool Append(KrdDO& io_Object);
    // Removes the object's record; true without doing anything in such a list.
    virtual bool Remove(KrdDO& io_Object);
    virtual std::unique_ptr<KrdDO> Next(KrdDO* in_pCurrent) = 0;
    virtual std::unique_ptr<KrdDO> Previous(KrdDO* in_pCurrent) = 0;
    // The first object whose name key is not less than in_Name; in_bAllowLast answers the last
    // object when every key is less. The bounds serve lists of other kinds; null here.
    virtual std::unique_ptr<KrdDO> FindByName(const wstring& in_Name, int in_lLow, int in_lHigh,
                                              bool in_bAllowLast);
    // FindByName with the object's display name, the bounds and in_bAllowLast set.
    virtual std::unique_ptr<KrdDO> FindLike(const KrdDO& in_Object, int in_lLow, int in_lHigh);
    // Operations that only the merged lists give a meaning: null, false, null here.
    virtual std::unique_ptr<KrdDO> OnEvent(int in_lCode, KrdDO* in_pObject);
    virtual bool HasCursor();
    virtual std::unique_ptr<KrdDO> GetPending();
    // The object at the 1-based position in_lPosition, or null.
    virtual std::unique_ptr<KrdDO> GoTo(std::uint32_t in_lPosition) = 0;
    // The number of objects; the table lists set both further counts to 0.
    virtual std::uint32_t GetCount(int* io_pFirst, int* io_pSecond) = 0;
    virtual std::unique_ptr<KrdDO> First() = 0;
    virtual std::unique_ptr<KrdDO> Last() = 0;
    // Deletes the record at which the table stands.
    virtual bool RemoveCurrent(KrdDO& io_Object) = 0;
    // The 1-based position of the current object.
    virtual std::uint32_t GetPosition() = 0;

    // Next and Previous with a throwaway empty bookshelf object (made by the object factory)
    // as the current object; the table lists ignore it.
    std::unique_ptr<KrdDO> Next();
    std::unique_ptr<KrdDO> Previous();
    using KrdDS::GetCount;

protected:
    // Appends a record for the object under one hold of the table's lock: when the table has
    // "ID", the object's identifier value is used unless it is absent, the no-identifier value
    // kNoDOID or already in the table, in which case NewID draws one (given to the object:
    // to its identifier, or offered through SetID). Then a blank record with that "ID" and the
    // object's fields is appended. false, and nothing appended, when no ID can be drawn, the
    // object's write fails or the table reports a failure; GetLastStatus then says why.
    bool AppendRecord(KrdDO& io_Object);
    // The object writes itself into the record at which the table stands, and the record is
    // written back; false when either fails, and GetLastStatus says why.
    bool WriteObjectIntoCurrent(KrdDO& io_Object);
    // The place of the in_lPosition-th of in_lCount objects on the table's scale of positions,
    // where the first object stands at 0.0 and the last at 1.0.
    static double PositionFraction(std::uint32_t in_lPosition, std::uint32_t in_lCount);
    // Stores the further counts of GetCount into the out-values that are given.
    static void ReportFurtherCounts(int* io_pFirst, int* io_pSecond, int in_lFirst, int in_lSecond);
};
