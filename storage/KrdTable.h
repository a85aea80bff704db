// KrdTable: the one interface through which every table of the data layer is reached.
//
// A table is a data file with its production index (every tag of the table) and its memo file,
// sharing one base path: base + ".dbf", base + ".cdx", base + ".fpt". Through it callers open
// or create a table, define fields and index tags, read and write typed values of the current
// record, move through the records in the order of a tag, seek keys, lock, delete and pack.
// KrdTableCodebase (KrdTableCodebase.h) is its implementation over the xBase engine.
//
// Results: a status is a KrdTableAnswer (KrdTableAnswer.h): a signed 16-bit value, 0 for
// success and -1 for failure (table closed, field or tag not found, engine failure, or the
// table's lock not obtained), that carries the cause of its failure with it; bool results are
// false in those cases. Only Open of an existing table throws (KruException code 9 with the
// path, its status the cause), and a failing semaphore call throws code 12. No answer may be
// dropped unread: a caller acts on a failure, or says in a comment why it need not. A failed
// move does not always leave the table at its end (a move refused for want of the lock stays
// where it was), so a walk stops on a move's answer, not on IsEof alone.
//
// Reasons: each answer carries its own cause (KrdTableAnswer::GetStatus), which nothing the
// table does later changes: a seek answers found, no key (none there: no live record has it)
// or cannot seek (the lock not obtained, no table open, no index, a tag the index does not
// have, a damaged index), and a walk answers a record, its end, or why it stopped early. The
// message of a cause names the table's path and why (not found, read-only, in use by another
// open, a full disk, a damaged index and its tag). Beside the answers a table keeps the status
// of its last failure (GetLastStatus), for callers that read it at once: Open records its
// outcome, success included; every operation that fails records its cause, except where the
// caller asked for what the table does not have or gave nothing to work with (a field it lacks,
// which HasField answers, a field of another kind, no name, no key) and where an export cannot
// write its file. An answer of none there is no failure and records none (a seek that finds no
// key records success). The objects that work through a table hand that status up with their
// own failures (the library's book operator, KrdBookOperator::GetLastStatus), which is how the
// installer names the cause of a book that fails at a table step.
//
// Names of fields and tags are 8-bit texts; paths and texts of values are wide and are narrowed
// (code page 1252) before they reach the engine. A null tag name selects record-number order,
// and so does a name the table does not have. Records that are marked deleted are never stood
// on by a navigation or seek. Records returned as pointers are new and belong to the caller.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/WideString.h"
#include "platform/Status.h"
#include "storage/KrdFieldInfo.h"
#include "storage/KrdTableAnswer.h"
#include "storage/KrdKindField.h"

class KrdTable {
public:
    virtual ~KrdTable();

    // ---- the thread's engine state
    // Ends the calling thread's engine context; the next table object of the thread starts a
    // new one.
    virtual void DeleteSettings() = 0;
    // Closes and removes the calling thread's open-table manager.
    virtual void DeleteTableManager() = 0;

    // ---- definition, opening and closing
    virtual bool IsOpen() = 0;
    virtual KrdTableAnswer AddFieldInfo(const KrdFieldInfo* in_pInfo) = 0;
    virtual KrdTableAnswer AddField(const char* in_pName, char in_cType, std::uint16_t in_wLength,
                                    std::uint16_t in_wDecimals) = 0;
    virtual KrdTableAnswer AddTagInfo(const KrdTagInfo* in_pInfo) = 0;
    // With in_bUpper the expression is stored wrapped in "UPPER(" and ")". -1 when the name or
    // the expression is missing, the name is too long for a tag, or the tables' lock is not
    // obtained (the cause naming the lock and its holder): the tag is then not defined.
    virtual KrdTableAnswer AddTag(const char* in_pName, const char* in_pExpression,
                                  const char* in_pFilter, bool in_bUnique, bool in_bDescending,
                                  bool in_bUpper) = 0;
    // The open table's first field (rebuilding the field list), then the next ones; null when
    // closed or after the last.
    virtual std::unique_ptr<KrdFieldInfo> GetFieldInfo() = 0;
    virtual std::unique_ptr<KrdFieldInfo> GetNextFieldInfo() = 0;
    // The open table's first tag, then the next ones; null when closed or after the last.
    virtual std::unique_ptr<KrdTagInfo> FirstTag() = 0;
    virtual std::unique_ptr<KrdTagInfo> NextTag() = 0;
    // Creates an index from the tag list on the open table; empty name: the production index.
    // Its tags take the collation of the creation option given to the last Open, whatever an
    // index file there was or the thread's last create said.
    virtual KrdTableAnswer CreateIndex(wstring_view in_Name) = 0;
    // Whether the production index opens with its data file (on by default).
    virtual bool SetAutoOpen(bool in_bAutoOpen) = 0;
    // Whether the open table's production index lists what the records in its data file give
    // it, read under the tables' lock without writing: 0 when it does or the table has no
    // index; -1 otherwise (an index left from another copy of the data file, or not told of a
    // change), with the cause naming the index, the tag and the first difference. It reads every
    // record: for small tables, at their open.
    virtual KrdTableAnswer CheckIndex() = 0;
    // Opens (or with in_Create, creates) the table at a base path. in_CreationOption chooses the
    // collation of the tags the create or a later CreateIndex makes: 0 key bytes in machine
    // order, 1 letters without regard to case.
    // A shareable table hands its files to the thread's manager when it closes.
    virtual KrdTableAnswer Open(wstring_view in_Path, std::uint8_t in_Create,
                                std::uint8_t in_Reserved, std::uint8_t in_CreationOption,
                                std::uint8_t in_Shareable) = 0;
    virtual KrdTableAnswer Close() = 0;

    // ---- records
    // The engine's lock result for the current record (0 locked).
    virtual KrdTableAnswer LockRecord() = 0;
    virtual KrdTableAnswer Flush() = 0;
    virtual KrdTableAnswer AppendStart() = 0;
    virtual KrdTableAnswer Blank() = 0;
    virtual KrdTableAnswer Append() = 0;

    // ---- values of the current record
    // A memo's length is that of the value a read gives: 0, the reason kept (GetLastStatus),
    // where the read is refused (a memo not in this layer's stored form), as for an empty one.
    virtual std::uint32_t GetFieldLength(const char* in_pField) = 0;
    virtual KrdTableAnswer ExportFieldToFile(const char* in_pField, wstring_view in_Path) = 0;
    virtual KrdTableAnswer ExportFieldToStream(const char* in_pField, std::ostream& io_Stream) = 0;
    virtual KrdTableAnswer GetChar(const char* in_pField, char& io_cValue) = 0;
    virtual KrdTableAnswer GetUInt32(const char* in_pField, std::uint32_t& io_lValue) = 0;
    virtual KrdTableAnswer GetInt16(const char* in_pField, std::int16_t& io_sValue) = 0;
    virtual KrdTableAnswer GetInt32(const char* in_pField, std::int32_t& io_lValue) = 0;
    virtual KrdTableAnswer GetString(const char* in_pField, wstring& io_Value) = 0;
    // The count of bytes written to the buffer: 0 when closed or in_lLength is 0, -1 when the
    // field does not exist.
    [[nodiscard]] virtual std::int32_t GetBytes(const char* in_pField, std::uint8_t* io_pBuffer,
                                                std::uint32_t in_lLength) = 0;
    virtual KrdTableAnswer AssignFromFile(const char* in_pField, wstring_view in_Path) = 0;
    virtual KrdTableAnswer AssignFromStream(const char* in_pField, std::istream& io_Stream) = 0;
    // With a picture, in_pText is a date laid out as the picture says, stored as CCYYMMDD.
    virtual KrdTableAnswer AssignText(const char* in_pField, const char* in_pText,
                                      const char* in_pPicture) = 0;
    // A field of a kind (KrdKindField.h) is written from its kind's byte only: a plain byte
    // written to one by its name does not compile.
    virtual KrdTableAnswer AssignByte(KrdByteField in_Field, std::uint8_t in_Value) = 0;
    KrdTableAnswer AssignByte(const char* in_pField, KrdKindByte in_Value) {
        return AssignByte(KrdByteField::Computed(in_pField), in_Value.GetValue());
    }
    virtual KrdTableAnswer AssignUInt32(const char* in_pField, std::uint32_t in_lValue) = 0;
    virtual KrdTableAnswer AssignInt16(const char* in_pField, std::int16_t in_sValue) = 0;
    virtual KrdTableAnswer AssignInt32(const char* in_pField, std::int32_t in_lValue) = 0;
    virtual KrdTableAnswer AssignString(const char* in_pField, wstring_view in_Value) = 0;
    virtual KrdTableAnswer AssignBytes(const char* in_pField, const std::uint8_t* in_pBytes,
                                       std::uint32_t in_lLength) = 0;

    // ---- navigation
    virtual KrdTableAnswer GoTo(std::int32_t in_lRecord) = 0;
    virtual KrdTableAnswer Top(const char* in_pTag) = 0;
    virtual KrdTableAnswer Bottom(const char* in_pTag) = 0;
    virtual KrdTableAnswer Skip(const char* in_pTag, std::int32_t in_lCount) = 0;
    virtual bool IsBof() = 0;
    virtual bool IsEof() = 0;
    // The current record's place in the tag's order, 0.0 (first) to 1.0 (last).
    virtual double GetPosition(const char* in_pTag) = 0;
    virtual KrdTableAnswer SetPosition(double in_Position, const char* in_pTag) = 0;

    // ---- seeks: 0 when a live record whose key matches is current, else -1: none there
    // when no live record has the key, a failure with its cause when the table cannot seek.
    // With in_bFromStart clear, the next such record after the current one.
    virtual KrdTableAnswer SeekStringPair(wstring_view in_First, wstring_view in_Second,
                                          const char* in_pTag, bool in_bFromStart);
    virtual KrdTableAnswer SeekStringIntPair(std::int32_t in_lValue, wstring_view in_Text,
                                             const char* in_pTag, bool in_bFromStart);
    virtual KrdTableAnswer SeekByteString(std::uint8_t in_Value, wstring_view in_Text,
                                          const char* in_pTag, bool in_bFromStart) = 0;
    virtual KrdTableAnswer SeekStringByte(wstring_view in_Text, std::uint8_t in_Value,
                                          const char* in_pTag, bool in_bFromStart) = 0;
    virtual KrdTableAnswer SeekInt32Pair(std::int32_t in_lFirst, std::int32_t in_lSecond,
                                         const char* in_pTag, bool in_bFromStart) = 0;
    virtual KrdTableAnswer SeekUInt32(std::uint32_t in_lValue, const char* in_pTag,
                                      bool in_bFromStart) = 0;
    virtual KrdTableAnswer SeekInt16(std::int16_t in_sValue, const char* in_pTag,
                                     bool in_bFromStart) = 0;
    virtual KrdTableAnswer SeekByte(std::uint8_t in_Value, const char* in_pTag,
                                    bool in_bFromStart) = 0;
    virtual KrdTableAnswer SeekInt32(std::int32_t in_lValue, const char* in_pTag,
                                     bool in_bFromStart) = 0;
    virtual KrdTableAnswer SeekBytes(const std::uint8_t* in_pKey, std::uint32_t in_lLength,
                                     const char* in_pTag, bool in_bFromStart) = 0;
    virtual KrdTableAnswer SeekString(wstring_view in_Text, const char* in_pTag,
                                      bool in_bFromStart) = 0;
    // A text key compared as it is (no case folding, no blanks added) on at most the tag's key
    // width: the same seek as SeekString.
    virtual KrdTableAnswer Seek(wstring_view in_Key, const char* in_pTag, bool in_bFromStart);

    // ---- deletion, counts, writing
    // Marks the record (-1: the current one) deleted; the next Pack removes it.
    virtual KrdTableAnswer DeleteRecord(std::int32_t in_lRecord) = 0;
    // Records in the data file, marked ones included.
    virtual std::int32_t GetRecordCount() = 0;
    // The current record's number from 1; -1 on no record; 0 when closed.
    virtual std::int32_t GetRecordNumber() = 0;
    virtual KrdTableAnswer WriteRecord() = 0;
    virtual KrdTableAnswer Unlock() = 0;
    // Removes the marked records and reopens the table; record numbers change.
    virtual KrdTableAnswer Pack(std::int32_t in_lIgnored = 0) = 0;

    // ---- names
    // The open data file's name without folder and extension, lower-cased.
    virtual bool GetTableName(wstring& io_Name) = 0;
    virtual bool HasField(const char* in_pField) = 0;
    // Appends blanks until the text is as long as GetFieldLength of the field; false when it
    // is longer already.
    virtual bool PadToFieldWidth(const char* in_pField, wstring& io_Text) = 0;

    // ---- several operations as one step
    // Takes the table's lock and keeps it until ReleaseLock: the operations of this object in
    // between run under it without waiting again, so no other thread or process sees or
    // changes the table between them (drawing a new identifier and appending its record).
    // While it is held, no operation of another table object may be called: the lock is not
    // re-entrant and that call would wait for the lock's whole bounded wait, then fail. false when
    // the lock is not obtained or this object holds it already, the cause kept (GetLastStatus).
    [[nodiscard]] virtual bool HoldLock() = 0;
    // Gives back the lock that HoldLock took; false when HoldLock did not take it.
    [[nodiscard]] virtual bool ReleaseLock() = 0;
    // Many appends and writes as one batch (a table being built, which nobody reads before
    // the build ends): from BeginBatch to EndBatch other writers of the table, in this
    // process or another, wait, and each change of this object takes no lock of its own. The
    // batch's records reach the files in large writes and its indexes list them at the end
    // (plat::xbase::DataFile::BatchKind::kPrivate): this object reads and seeks them at once
    // (a seek brings the index up to date first), other objects and processes see them when
    // the batch ends. A process that dies inside leaves the indexes marked for repair. Close
    // ends a batch. false when the table is not open for writing or is in a batch already;
    // EndBatch false also when the batch's records or indexes could not be written whole.
    [[nodiscard]] virtual bool BeginBatch() = 0;
    [[nodiscard]] virtual bool EndBatch() = 0;

    // ---- the reason of a failure
    // Why the last failing operation failed (see "Reasons" above; also the last Open, the
    // reopening of a Pack, a CheckIndex): success after an Open that succeeded and before the
    // first one; otherwise a failure whose message names the table and the cause. The next
    // failure replaces it: a cause read later is the answer's own (KrdTableAnswer::GetStatus).
    // A later operation that succeeds, other than Open and a seek (a seek that finds no key
    // has not failed), leaves it as it is.
    const plat::Status& GetLastStatus() const { return m_LastStatus; }

protected:
    void SetLastStatus(plat::Status in_Status) { m_LastStatus = std::move(in_Status); }

private:
    plat::Status m_LastStatus;
};

// The whole value of a field of the current record, as GetBytes gives it, in a buffer of
// GetFieldLength bytes: false where the table refuses the value (a memo not in this layer's
// stored form, a failed read), the table keeping why (GetLastStatus); an empty value is none.
inline bool ReadFieldBytes(KrdTable& io_Table, const char* in_pField,
                           std::vector<std::uint8_t>& io_Bytes) {
    // One byte at least: a read into no room reads nothing and so refuses nothing.
    io_Bytes.resize(std::max<std::uint32_t>(io_Table.GetFieldLength(in_pField), 1));
    const std::int32_t lRead =
        io_Table.GetBytes(in_pField, io_Bytes.data(), static_cast<std::uint32_t>(io_Bytes.size()));
    io_Bytes.resize(lRead > 0 ? static_cast<std::size_t>(lRead) : 0);
    return lRead >= 0;
}

// The message of the exception code 9 for a table at in_Path that cannot be opened, in_Cause
// being why: the path as passed; when the cause says more than that the table is not there,
// ": " and the cause's message follow the path (a path of the system never holds ": ").
wstring TableOpenFailedMessage(wstring_view in_Path, const plat::Status& in_Cause);
