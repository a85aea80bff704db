// KrdTableCodebase: the table of the data layer over the xBase engine (platform/xbase).
//
// A table object belongs to the thread that created it and uses that thread's engine context
// and open-table manager (KrdThreadTableState.h). It is closed after construction; Open makes
// it open (writable or read-only), Close closes its files or, for a shareable table, hands them
// to the thread's manager; Pack closes and reopens it with the arguments of the last Open.
//
// Locking: every public operation holds the named semaphore "KrdSemaphore", so table work is
// serialised across threads and processes. An operation called from inside another operation
// of the same object runs under the lock already held. The lock is a scope guard: it is
// given back on every way out of the operation that took it, an exception included. Two table
// objects' operations must never nest (the second would wait out the lock's bounded wait and
// fail).
//
// Files: paths are Windows-form base paths, mapped to host paths through platform/fs. A table
// whose files are read-only is made writable when their attributes can be cleared, else it
// opens read-only, as it does while another program keeps others from writing it. A write to a
// table open read-only first opens it for writing again (WritableAgain); while that fails,
// changes of fields, AppendStart, WriteRecord, BeginBatch and Unlock are refused.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "storage/KrdTable.h"
#include "storage/KrdTableHandle.h"
#include "storage/KrdTableLocation.h"
#include "storage/compress/KrdCompress.h"

class KruSemaphore;
class KrdTableManager;

namespace plat::xbase {
struct FieldLayout;
enum class CdxCollation : std::uint8_t;
}  // namespace plat::xbase

class KrdTableCodebase : public KrdTable {
public:
    // Ensures the thread's engine context and (unless the thread's no-sharing flag is set) its
    // manager, and the process-wide memo compressor.
    KrdTableCodebase();
    // Packs pending deletions and closes (or hands on) the files; never throws.
    ~KrdTableCodebase() override;
    KrdTableCodebase(const KrdTableCodebase&) = delete;
    KrdTableCodebase& operator=(const KrdTableCodebase&) = delete;

    void DeleteSettings() override;
    void DeleteTableManager() override;

    bool IsOpen() override;
    KrdTableAnswer AddFieldInfo(const KrdFieldInfo* in_pInfo) override;
    KrdTableAnswer AddField(const char* in_pName, char in_cType, std::uint16_t in_wLength,
                            std::uint16_t in_wDecimals) override;
    KrdTableAnswer AddTagInfo(const KrdTagInfo* in_pInfo) override;
    KrdTableAnswer AddTag(const char* in_pName, const char* in_pExpression, const char* in_pFilter,
                          bool in_bUnique, bool in_bDescending, bool in_bUpper) override;
    std::unique_ptr<KrdFieldInfo> GetFieldInfo() override;
    std::unique_ptr<KrdFieldInfo> GetNextFieldInfo() override;
    std::unique_ptr<KrdTagInfo> FirstTag() override;
    std::unique_ptr<KrdTagInfo> NextTag() override;
    KrdTableAnswer CreateIndex(wstring_view in_Name) override;
    KrdTableAnswer CheckIndex() override;
    bool SetAutoOpen(bool in_bAutoOpen) override;
    KrdTableAnswer Open(wstring_view in_Path, std::uint8_t in_Create, std::uint8_t in_Reserved,
                        std::uint8_t in_CreationOption, std::uint8_t in_Shareable) override;
    KrdTableAnswer Close() override;

    KrdTableAnswer LockRecord() override;
    KrdTableAnswer Flush() override;
    KrdTableAnswer AppendStart() override;
    KrdTableAnswer Blank() override;
    KrdTableAnswer Append() override;

    std::uint32_t GetFieldLength(const char* in_pField) override;
    KrdTableAnswer ExportFieldToFile(const char* in_pField, wstring_view in_Path) override;
    KrdTableAnswer ExportFieldToStream(const char* in_pField, std::ostream& io_Stream) override;
    KrdTableAnswer GetChar(const char* in_pField, char& io_cValue) override;
    KrdTableAnswer GetUInt32(const char* in_pField, std::uint32_t& io_lValue) override;
    KrdTableAnswer GetInt16(const char* in_pField, std::int16_t& io_sValue) override;
    KrdTableAnswer GetInt32(const char* in_pField, std::int32_t& io_lValue) override;
    KrdTableAnswer GetString(const char* in_pField, wstring& io_Value) override;
    [[nodiscard]] std::int32_t GetBytes(const char* in_pField, std::uint8_t* io_pBuffer,
                                        std::uint32_t in_lLength) override;
    KrdTableAnswer AssignFromFile(const char* in_pField, wstring_view in_Path) override;
    KrdTableAnswer AssignFromStream(const char* in_pField, std::istream& io_Stream) override;
    KrdTableAnswer AssignText(const char* in_pField, const char* in_pText,
                              const char* in_pPicture) override;
    using KrdTable::AssignByte;
    KrdTableAnswer AssignByte(KrdByteField in_Field, std::uint8_t in_Value) override;
    KrdTableAnswer AssignUInt32(const char* in_pField, std::uint32_t in_lValue) override;
    KrdTableAnswer AssignInt16(const char* in_pField, std::int16_t in_sValue) override;
    KrdTableAnswer AssignInt32(const char* in_pField, std::int32_t in_lValue) override;
    KrdTableAnswer AssignString(const char* in_pField, wstring_view in_Value) override;
    KrdTableAnswer AssignBytes(const char* in_pField, const std::uint8_t* in_pBytes,
                               std::uint32_t in_lLength) override;

    KrdTableAnswer GoTo(std::int32_t in_lRecord) override;
    KrdTableAnswer Top(const char* in_pTag) override;
    KrdTableAnswer Bottom(const char* in_pTag) override;
    KrdTableAnswer Skip(const char* in_pTag, std::int32_t in_lCount) override;
    bool IsBof() override;
    bool IsEof() override;
    double GetPosition(const char* in_pTag) override;
    KrdTableAnswer SetPosition(double in_Position, const char* in_pTag) override;

    KrdTableAnswer SeekStringPair(wstring_view in_First, wstring_view in_Second,
                                  const char* in_pTag, bool in_bFromStart) override;
    KrdTableAnswer SeekStringIntPair(std::int32_t in_lValue, wstring_view in_Text,
                                     const char* in_pTag, bool in_bFromStart) override;
    KrdTableAnswer SeekByteString(std::uint8_t in_Value, wstring_view in_Text, const char* in_pTag,
                                  bool in_bFromStart) override;
    KrdTableAnswer SeekStringByte(wstring_view in_Text, std::uint8_t in_Value, const char* in_pTag,
                                  bool in_bFromStart) override;
    KrdTableAnswer SeekInt32Pair(std::int32_t in_lFirst, std::int32_t in_lSecond,
                                 const char* in_pTag, bool in_bFromStart) override;
    KrdTableAnswer SeekUInt32(std::uint32_t in_lValue, const char* in_pTag,
                              bool in_bFromStart) override;
    KrdTableAnswer SeekInt16(std::int16_t in_sValue, const char* in_pTag,
                             bool in_bFromStart) override;
    KrdTableAnswer SeekByte(std::uint8_t in_Value, const char* in_pTag,
                            bool in_bFromStart) override;
    KrdTableAnswer SeekInt32(std::int32_t in_lValue, const char* in_pTag,
                             bool in_bFromStart) override;
    KrdTableAnswer SeekBytes(const std::uint8_t* in_pKey, std::uint32_t in_lLength,
                             const char* in_pTag, bool in_bFromStart) override;
    KrdTableAnswer SeekString(wstring_view in_Text, const char* in_pTag,
                              bool in_bFromStart) override;
    KrdTableAnswer Seek(wstring_view in_Key, const char* in_pTag, bool in_bFromStart) override;

    KrdTableAnswer DeleteRecord(std::int32_t in_lRecord) override;
    std::int32_t GetRecordCount() override;
    std::int32_t GetRecordNumber() override;
    KrdTableAnswer WriteRecord() override;
    KrdTableAnswer Unlock() override;
    KrdTableAnswer Pack(std::int32_t in_lIgnored = 0) override;

    bool GetTableName(wstring& io_Name) override;
    bool HasField(const char* in_pField) override;
    bool PadToFieldWidth(const char* in_pField, wstring& io_Text) override;

    [[nodiscard]] bool HoldLock() override;
    [[nodiscard]] bool ReleaseLock() override;
    [[nodiscard]] bool BeginBatch() override;
    [[nodiscard]] bool EndBatch() override;

    // The base path given to the last Open, as given (empty before the first Open): the name
    // under which the thread's open-table manager keeps the table's files. Appending ".dbf"
    // gives the data file. Reads only the object's own state, so it takes no lock.
    const wstring& GetFileName() const { return m_Path; }

private:
    // The thread's manager when this table uses one (see KrdThreadTableState.h), else null.
    KrdTableManager* Manager() const;
    // Hands the open file to the manager (shareable table) or closes it; the file is let go
    // whatever fails. The cause (recorded as the last status) when a batch's records cannot be
    // written or the engine's close fails, else success.
    plat::Status DisposeHandle();
    // The gate of every write: true for a table open for writing. A table open read-only (its
    // open for writing was refused, or a kept handle was read-only) is opened again for
    // writing, standing on the same record; while another program keeps others from writing
    // it, that is tried again as a lock is waited for (plat::xbase::FileHandle::kLockWait),
    // so that a table is never kept read-only for a program that has let it go since. False,
    // the table still read-only (the cause kept for the refusal), otherwise.
    bool WritableAgain();
    // Creates the table's files from the field and tag lists and keeps them open; records the
    // outcome as the last status.
    KrdTableAnswer CreateTable(const std::string& in_Base, const std::string& in_HostBase);
    // Opens the data file with its production index; null on failure, with the engine's
    // reason in io_Cause: the file layer's (not found, read-only, in use, with the file's
    // path), or, when the data file opens but its index does not, the index's (the tag, its
    // expression and why).
    std::unique_ptr<plat::xbase::DataFile> OpenDataFile(const std::string& in_HostBase,
                                                        plat::Status& io_Cause);
    // For a table the engine opened for reading because one of its files is read-only: clears
    // the attribute on the table's files and opens the table anew, for writing (null on
    // failure, with the reason in io_Cause). Answers in_pOpen, still open for reading, when an
    // attribute cannot be cleared.
    std::unique_ptr<plat::xbase::DataFile> WritableAfterClearingReadOnly(
        std::unique_ptr<plat::xbase::DataFile> in_pOpen, const std::string& in_Base,
        const std::string& in_HostBase, plat::Status& io_Cause);

    // Failures (KrdTableFailure.cpp). Each records the reason of a failing operation as the
    // last status (GetLastStatus) and answers the operation's failure value, -1, with that
    // reason. in_pAction says what was being done ("write a record of"); the table's path
    // follows it in the message.
    // The table refused before reaching the engine: the tables' lock not obtained
    // (in_bLocked false), no table open, or (in_bWriting) a table opened read-only.
    KrdTableAnswer Refused(bool in_bLocked, const char* in_pAction, bool in_bWriting = false);
    // The failure of an operation (in_What: "cannot <action> <path>") whose wait for the
    // tables' lock ended without it: the lock file and its holder named.
    plat::Status LockNotGiven(const std::string& in_What) const;
    // The engine answered in_Result (not kOk): its reason, from the thread's engine context,
    // after "cannot <action>" and the table's path unless the reason names a file of the
    // table already (NamesOwnFile): the message names the file once.
    KrdTableAnswer EngineFailed(plat::xbase::EngineResult in_Result, const char* in_pAction);
    // Whether in_Text names a file of the open table (its host base path, data or memo file).
    bool NamesOwnFile(const std::string& in_Text) const;
    // 0 for kOk, else EngineFailed.
    KrdTableAnswer Checked(plat::xbase::EngineResult in_Result, const char* in_pAction) {
        return in_Result == plat::xbase::EngineResult::kOk ? KrdTableAnswer()
                                                           : EngineFailed(in_Result, in_pAction);
    }
    // The engine's own number for in_Result, as the operations that answer it do; a result
    // other than kOk is recorded as by EngineFailed and carried with the number.
    KrdTableAnswer Kept(plat::xbase::EngineResult in_Result, const char* in_pAction) {
        if (in_Result == plat::xbase::EngineResult::kOk) {
            return {};
        }
        return KrdTableAnswer(static_cast<std::int16_t>(in_Result),
                              EngineFailed(in_Result, in_pAction).GetStatus());
    }
    // The operation found no record to stand on (ErrorCode::NotFound), in_Why saying why.
    KrdTableAnswer NotThere(const char* in_pAction, const std::string& in_Why);
    // The operation cannot be done (in_Code), in_Why saying why.
    KrdTableAnswer Cannot(plat::ErrorCode in_Code, const char* in_pAction,
                          const std::string& in_Why);
    // The caller asked for what the table does not have or gave nothing to work with (a field
    // it lacks, a field of another kind, no name, no key): the answer carries why, and the
    // table records nothing, as a question answered (HasField) records nothing.
    KrdTableAnswer Unrecorded(plat::ErrorCode in_Code, const char* in_pAction,
                              const std::string& in_Why) const;
    // A value operation that found no field in_pField to work on: the tables' lock not
    // obtained (Refused), no table open or no such field (Unrecorded).
    KrdTableAnswer FieldRefused(bool in_bLocked, const char* in_pAction, const char* in_pField);
    // Records in_Cause (a failure) as above and answers -1 with it.
    KrdTableAnswer Failed(plat::Status in_Cause);

    // A field or tag not defined for want of the tables' lock: Refused, and the cause kept as
    // the lost definition (the first one lost).
    KrdTableAnswer DefinitionLost();

    // Values (KrdTableValues.cpp).
    const plat::xbase::FieldLayout* FindField(const char* in_pField) const;
    // The field's value without a copy: a character field's bytes where the current record
    // holds them, a memo field's value where its stored form holds it plainly, else expanded
    // into m_MemoValue. Valid until the next operation of this object. False on a failed read
    // (damaged memo value).
    bool ReadValue(const plat::xbase::FieldLayout& in_Field,
                   std::span<const std::uint8_t>& io_Value);
    // Why an export of in_pFieldName (in_pField as found) cannot begin: done (0) when it can,
    // else FieldRefused, or a field that is no memo (carried only).
    KrdTableAnswer ExportRefused(bool in_bLocked, const plat::xbase::FieldLayout* in_pField,
                                 const char* in_pFieldName);
    // Stores bytes as a field's value: blank-padded into a character field, as a memo value
    // into a memo field.
    KrdTableAnswer StoreValue(const char* in_pField, std::span<const std::uint8_t> in_Value);

    // Navigation (KrdTableNavigation.cpp).
    // Selects the order of in_pTag (null or "": record-number order) unless it is the one
    // selected last: the compare is inline, as every navigation call makes it.
    void SelectTag(const char* in_pTag) {
        if (!m_bTagSelected || !IsSelectedTag(in_pTag)) {
            SelectTagAnew(in_pTag);
        }
    }
    bool IsSelectedTag(const char* in_pTag) const {
        const char* pName = in_pTag != nullptr ? in_pTag : "";
        for (char c : m_SelectedTag) {
            if (*pName++ != c) {
                return false;
            }
        }
        return *pName == '\0';
    }
    void SelectTagAnew(const char* in_pTag);
    // From the record reached, steps on in_lCount at a time past records marked deleted. The
    // engine reads a record a step reached at its first use, its mark alone when asked for it
    // first: a mark that cannot be read leaves the handle on no record, and the move fails.
    // Each mark is asked for as a walk asks it (IsDeletedInWalk), so the marks of the records
    // ahead are loading while the steps to them are made.
    KrdTableAnswer SkipDeleted(std::int32_t in_lCount, plat::xbase::EngineResult in_Reached);
    KrdTableAnswer SeekKey(const std::string& in_Key, const char* in_pTag, bool in_bFromStart);
    std::unique_ptr<KruSemaphore> m_pSemaphore;
    std::shared_ptr<plat::xbase::Context> m_pContext;  // the thread's engine context
    bool m_bUnlockAfterAppend = false;
    bool m_bUsesManager = false;
    KrdTableHandle m_Handle;  // the open data file; empty while closed
    KrdFieldList m_Fields;
    KrdTagList m_Tags;
    // Why a field or tag was not defined for want of the tables' lock, or success: the lists
    // lack it for good, so every create from them (Open with create, CreateIndex) fails with
    // that cause instead of making a table or index without it. A definition the caller's
    // own input made fail (no name, a tag name too long) is the caller's to mend and redo.
    plat::Status m_LostDefinition;
    bool m_bPackPending = false;
    std::size_t m_lTagCursor = 0;
    // The order last selected on the open file ("" for record-number order), valid while
    // m_bTagSelected; unknown with no file, or a file just opened, taken from the manager or
    // given a new index. A navigation call selects again only when its tag differs: selecting
    // a tag anew would drop the engine's position in it.
    std::string m_SelectedTag;
    bool m_bTagSelected = false;
    bool m_bReadOnly = false;
    // Why the table could only be opened for reading (the open for writing failed), or success.
    plat::Status m_ReadOnlyCause;
    wstring m_Path;
    // The name GetTableName gives: m_Path's file name, lower-cased.
    wstring m_TableName;
    // Where the table's files lie, with the forms of m_Path made once for every open.
    KrdTableLocation m_Location;
    std::uint8_t m_CreationOption = 0;
    std::uint8_t m_Shareable = 0;
    // This object's hold on the tables' compressor, taken when it found no compressor set.
    KrdTablesCompressHold m_CompressHold;
    // The stored form of the memo value being assigned or read, kept from one to the next so
    // that its room is used again; used only under the table's lock.
    std::vector<std::uint8_t> m_StoredMemo;
    // The expanded value of the compressed memo read last, its room used again the same way.
    std::vector<std::uint8_t> m_MemoValue;
    // The narrowed key of the last text seek, kept so that a seek reuses its room.
    std::string m_SoughtKey;
    bool m_bLockHeld = false;
    bool m_bLockHeldByCaller = false;  // HoldLock took the lock; ReleaseLock gives it back
};
