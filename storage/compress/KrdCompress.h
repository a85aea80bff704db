// KrdCompress: the compression library, loaded at run time and bound by name.
//
// One object per loaded copy of the library: the first compressor alive loads "DaRuvor.dll",
// a second one alive at the same time loads "DaRuvor2.dll", so that the two share no state; a
// third is refused. A copy stays loaded once loaded; each compressor's end cleans its state. Book
// archives are packed, extracted, expanded and measured through it, and memo values are compressed
// and expanded through the process-wide compressor.
//
// Every operation reports failure by its result, never by an exception; only construction
// throws (KrdCompressError naming the library or entry point) when the library is missing,
// incomplete, or both copies are already in use. Paths are narrowed to code page 1252
// and must fit in 259 characters; a longer path, or one holding a zero unit, fails the
// operation.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <stdexcept>
#include <vector>

#include "foundation/WideString.h"

using KrdByteBuffer = std::vector<std::uint8_t>;

// A compressor that cannot be made: the message names the library or the entry point.
class KrdCompressError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class KrdCompress {
public:
    // The most a compressed memo value may expand to. Longer values are stored uncompressed,
    // so a header above it can only come from a damaged value and is never allocated.
    static constexpr std::uint32_t kMaxExpandedLength = 256u * 1024u * 1024u;

    KrdCompress();
    virtual ~KrdCompress();
    KrdCompress(const KrdCompress&) = delete;
    KrdCompress& operator=(const KrdCompress&) = delete;

    // 0 for the copy "DaRuvor.dll", 1 for "DaRuvor2.dll".
    std::uint8_t GetSlot() const { return m_Slot; }

    // Packs every file of the folder (and its subfolders) into a new archive, which takes the
    // place of an archive of that name only once it is complete. False when anything fails.
    bool PackFile(const wstring& in_Folder, const wstring& in_Archive);
    // Extracts the entries named in_Name with any extension into the folder. False when the
    // archive cannot be read, an entry name would leave the folder, or a file cannot be written.
    bool ExtractFile(const wstring& in_Archive, const wstring& in_Name, const wstring& in_Folder);
    // Extracts every entry into the folder, which must exist; false as for ExtractFile.
    bool ExpandArchive(const wstring& in_Archive, const wstring& in_Folder);
    // The sum of the entries' expanded sizes (at most 0xFFFFFFFF). False when the archive
    // cannot be read; io_lSize is then 0.
    bool GetArchiveSize(const wstring& in_Archive, std::uint32_t& io_lSize);

    // Compresses the input. io_lLength is the compressed length and io_Buffer holds the
    // compressed bytes; both are 0 and empty for an empty input or when the compressed form
    // would not be shorter than the input.
    void CompressBuffer(KrdByteBuffer& io_Buffer, std::uint32_t& io_lLength,
                        const std::uint8_t* in_pInput, std::uint32_t in_lInputLength);
    // Expands a compressed input into io_Buffer of exactly in_lUncompressedLength bytes. False
    // (io_Buffer empty) when the length is beyond what the input can expand to or
    // kMaxExpandedLength, or the input does not expand to exactly that length.
    bool ExpandBuffer(KrdByteBuffer& io_Buffer, std::uint32_t in_lUncompressedLength,
                      const std::uint8_t* in_pInput, std::uint32_t in_lInputLength);

    // The stored form of a memo value: a 4-byte big-endian header holding the value's length
    // followed by the compressed value, or a header 0 followed by the value as it is when
    // compressing does not make it shorter. An empty value is the header 0 alone.
    void MemoCompress(KrdByteBuffer& io_Stored, const std::uint8_t* in_pValue,
                      std::uint32_t in_lLength);
    // The value of a stored memo form. A stored length of 0 is the empty value. False (value
    // empty) when the stored form is damaged: shorter than its header, or its payload does not
    // expand to exactly the header's length. A compressed form expanded lately is answered
    // from the copy kept of its value (see ExpandedMemo).
    bool MemoExpand(KrdByteBuffer& io_Value, const std::uint8_t* in_pStored,
                    std::uint32_t in_lStoredLength);

private:
    struct Binding;

    // A compressed memo form expanded lately and its value. The same values are read again
    // and again (the user's preferences read the same keys at every open), and expanding
    // one costs far more than copying it. An entry answers only the very same stored bytes,
    // header and payload alike, so a value changed in its file never meets a stale copy.
    struct ExpandedMemo {
        KrdByteBuffer m_Stored;
        KrdByteBuffer m_Value;
    };
    // How many expanded memo values are kept, and the longest value kept: small values are
    // the ones read repeatedly, and the copies together stay within a few pages.
    static constexpr std::size_t kExpandedMemoCount = 16;
    static constexpr std::uint32_t kMostExpandedMemoLength = 4096;

    // Copies the kept value of the stored form into io_Value; false when none is kept.
    bool FindExpandedMemo(KrdByteBuffer& io_Value, const std::uint8_t* in_pStored,
                          std::uint32_t in_lStoredLength);
    // Keeps the stored form and its value in place of the oldest entry.
    void KeepExpandedMemo(const KrdByteBuffer& in_Value, const std::uint8_t* in_pStored,
                          std::uint32_t in_lStoredLength);

    // The copy of the library for the slot, loaded and bound the first time; throws
    // KrdCompressError naming the library or entry point when it cannot be.
    static Binding& BindingOf(std::uint8_t in_Slot);

    // Compresses the input into io_pOutput, which has room for in_lInputLength bytes: the
    // compressed length, or 0 for an empty input or when the compressed form would not be
    // shorter than the input.
    std::uint32_t CompressInto(std::uint8_t* io_pOutput, const std::uint8_t* in_pInput,
                               std::uint32_t in_lInputLength);

    // Extracts the entries of the archive that the file pattern's last component matches,
    // with the progress value registered around it when in_bProgress.
    bool ExtractMatching(const wstring& in_Archive, const wstring& in_Spec,
                         const wstring& in_Folder, bool in_bProgress);

    Binding* m_pBinding = nullptr;  // the slot's copy of the library, which outlives this
    std::uint8_t m_Slot = 0;
    std::mutex m_Mutex;  // one library call sequence at a time
    std::array<ExpandedMemo, kExpandedMemoCount> m_ExpandedMemos;
    std::size_t m_lNextExpandedMemo = 0;  // the oldest entry, replaced next
    std::mutex m_ExpandedMemoMutex;       // guards the two above
};

// The process-wide compressor of memo values.
//
// Ownership is explicit: whoever makes a compressor frees it, and frees only that one. The
// user's library publishes its own member and clears the pointer when it goes
// (MakeGlobalCompress, then DeleteGlobalCompress(false)). Table objects that find none set
// share one compressor of their own making, the tables' compressor (KrdTablesCompressHold):
// the last of them to go frees it, even when another compressor was published meanwhile, and
// never frees another's. So tables never need more than one copy of the library between them.
//
// The pointer is guarded: a caller uses the compressor through a KrdGlobalCompressUse, which
// holds it for the length of the call, and clearing or freeing waits until the uses in flight
// have ended, so no thread frees a compressor under another one's call.
//
// MakeGlobalCompress sets it to the given compressor, or to a new one when given null (the
// caller owns that one), and returns it; the compressor is remembered as published until it is
// withdrawn. DeleteGlobalCompress clears it, deleting it first when in_bOwned is true: only its
// maker may pass true.
//
// Several libraries may live at once, each publishing its own compressor; the last one
// published is in use. A library that goes withdraws its own (WithdrawGlobalCompress): when
// that one is in use, the latest publication still alive takes its place (none when there is
// none), so a surviving library's memo values keep their compressor; when another one is in
// use, nothing changes but the withdrawal.
KrdCompress* MakeGlobalCompress(KrdCompress* in_pCompress);
void DeleteGlobalCompress(bool in_bOwned);
void WithdrawGlobalCompress(KrdCompress* in_pCompress);
// The compressor set now, or null. Only a snapshot: use it through KrdGlobalCompressUse.
KrdCompress* GetGlobalCompress();

// A table object's hold on the tables' compressor: empty until Ensure finds no compressor set.
class KrdTablesCompressHold {
public:
    KrdTablesCompressHold() = default;
    // Lets go of the tables' compressor; the last hold frees it, clearing the process-wide
    // pointer first when it is still that one.
    ~KrdTablesCompressHold();
    KrdTablesCompressHold(const KrdTablesCompressHold&) = delete;
    KrdTablesCompressHold& operator=(const KrdTablesCompressHold&) = delete;

    // When no compressor is set, publishes the tables' compressor, making it when no table
    // holds it (which throws as KrdCompress() does when none can be made), and holds it.
    void Ensure();

private:
    bool m_bHeld = false;
};

// One use of the process-wide compressor: holds it until the use ends, publishing the tables'
// compressor through io_Hold first when none is set.
class KrdGlobalCompressUse {
public:
    explicit KrdGlobalCompressUse(KrdTablesCompressHold& io_Hold);
    KrdGlobalCompressUse(const KrdGlobalCompressUse&) = delete;
    KrdGlobalCompressUse& operator=(const KrdGlobalCompressUse&) = delete;

    KrdCompress& operator*() const { return *m_pCompress; }
    KrdCompress* operator->() const { return m_pCompress; }

private:
    std::shared_lock<std::shared_mutex> m_Lock;
    KrdCompress* m_pCompress = nullptr;
};

// The process-wide progress value registered with the library around packing and expanding;
// 0 unless set.
std::int32_t GetProgressUserData();
void SetProgressUserData(std::int32_t in_lValue);
