// KrdTagValueListDS: the records of a tag whose key equals one value: the children of one
// parent, the entries of one packet.
//
// The key is a value read as 32, 16 or 8 bits (the key kind), optionally followed by a second
// 32-bit key. Whoever creates the list sets the key with SetKey before the first use; a list
// without a key kind finds nothing. The count and the record number of the first match are
// cached; Append and RemoveCurrent keep them up.
#pragma once

#include <cstdint>

#include "datamodel/KrdTagListDS.h"

// Key kinds.
inline constexpr int kKeyKind32 = 1;
inline constexpr int kKeyKind16 = 2;
inline constexpr int kKeyKind8 = 3;
// The second key of a list that has none.
inline constexpr std::int32_t kNoSecondKey = -1;

class KrdTagValueListDS : public KrdTagListDS {
public:
    // Key value and second key -1, key kind 0, nothing cached.
    explicit KrdTagValueListDS(int in_lDSType);
    ~KrdTagValueListDS() override;

    // Sets what the list lists: the records whose tag key is in_lValue (read by in_lKind), or
    // the pair (in_lValue, in_lSecond) when in_lSecond is not kNoSecondKey. Drops the caches.
    void SetKey(std::uint32_t in_lValue, std::int32_t in_lSecond, int in_lKind);
    std::uint32_t GetKeyValue() const { return m_lKeyValue; }
    std::int32_t GetSecondKey() const { return m_lSecondKey; }
    int GetKeyKind() const { return m_lKeyKind; }

    bool Append(KrdDO& io_Object) override;
    // Counts the matches once, then answers the cached count.
    std::uint32_t GetCount(int* io_pFirst, int* io_pSecond) override;
    std::unique_ptr<KrdDO> First() override;
    std::unique_ptr<KrdDO> Last() override;
    bool RemoveCurrent(KrdDO& io_Object) override;

    // The "ID" of the current record; 0 when it cannot be read.
    std::uint32_t ReadCurrentID();

protected:
    // Forward: the next match after the current record. Backward: the record before it in the
    // tag, unless the current record is the first match.
    bool StepToNeighbour(bool in_bForward) override;

private:
    // Seeks the list's key in the tag: the first match, or (not in_bFromStart) the next one
    // after the current record.
    bool SeekValue(bool in_bFromStart);
    // The record number of the first match, cached; -1 for none. The table goes back to the
    // record at which it stood.
    std::int32_t FirstMatchRecord();

    std::uint32_t m_lKeyValue = 0xFFFFFFFFu;
    std::int32_t m_lSecondKey = kNoSecondKey;
    int m_lKeyKind = 0;
    std::int32_t m_lCachedCount = -1;
    std::int32_t m_lCachedFirstRecord = -1;
};
