// KrdDS: a data source, which presents one table as a sequence (or a tree) of data objects.
//
// A source owns one table object, knows which DO type its records have (0: each record's own
// "DOTYPE" byte decides), builds a data object from the table's current record through the
// object factory, finds records by their "ID" and draws new IDs. The creator owns the source;
// the source owns its table and deletes it (which closes it) when it goes.
//
// Ownership: every data object that a source returns is new and belongs to the caller
// (std::unique_ptr). The source keeps its own copy of the book identifier, so that a source
// held past its book still answers it; the owner is borrowed.
//
// Failures are answered by the result (false, null, 0) and leave the source usable. Why the
// last Open failed, and why a later write through the table (a list source's append or the
// write of an object into its record) failed, is kept beside the answer (GetLastStatus), for
// whoever shows the failure.
// The table's exceptions, one rule for every data source: code 9 (the table cannot be opened)
// is an answer, not a fault, and is caught by the source operation that made the table open,
// Open and the removals whose pack reopens the table, which then fail. Every other exception
// of the table (code 12: the system refused the named semaphore) passes through every
// operation of the source unchanged, with no lock held and no object leaked.
//
// Concurrency: a source and its table object are used by one thread at a time. The table takes
// its own lock around each of its operations; an append holds it from drawing the new ID to
// writing the record (KrdListDS::AppendRecord).
#pragma once

#include <cstdint>
#include <memory>

#include "datamodel/KrdDOType.h"
#include "foundation/WideString.h"
#include "platform/Status.h"

class KrdDO;
class KrdDOID;
class KrdDSFactory;
class KrdHierarchicalDS;
class KrdTable;

class KrdDS {
public:
    // No table, no book identifier, no owner, empty path, table kind 0, share count 0, DO
    // type 0.
    explicit KrdDS(int in_lDSType);
    KrdDS(const KrdDS&) = delete;
    KrdDS& operator=(const KrdDS&) = delete;
    // Deletes the table object, which closes the table.
    virtual ~KrdDS();

    virtual bool SetDOType(KrdDOType in_lDOType);
    virtual KrdDOType GetDOType() const;
    // Takes an open table in place of the current one, sets the DO type, runs OnOpen. true.
    virtual bool Attach(std::unique_ptr<KrdTable> in_pTable, KrdDOType in_lDOType);
    // Makes a table of in_lTableKind through the object factory and opens the table at the base
    // path in_Path (no create). false when the kind is unknown or the table cannot be opened;
    // the unopened table object then stays until the next Open, Attach or the destructor.
    virtual bool Open(const wstring& in_Path, int in_lTableKind, int in_lMode, KrdDOType in_lDOType,
                      bool in_bShareable);
    // Why the last Open answered false: the table's own reason (its GetLastStatus: the file,
    // and not found, read-only, in use or a damaged index), or that no table of the kind can
    // be made. Success after an Open that succeeded, and before the first. A write through the
    // table that fails afterwards (KeepTableFailure) replaces it with its own reason.
    const plat::Status& GetLastStatus() const { return m_LastStatus; }
    // Runs after Attach and after a successful Open; the base does nothing.
    virtual void OnOpen();
    virtual void SetOwner(KrdDSFactory* in_pOwner);
    // Writes a changed object back into its record.
    virtual bool UpdateDO(KrdDO& io_Object) = 0;
    // The source as a tree source (this), or null when it is none: the answer a dynamic_cast
    // gives, without the run-time search, for the navigator that asks it of every son it
    // makes. KrdHierarchicalDS answers itself; every other class keeps these.
    virtual KrdHierarchicalDS* AsHierarchical() { return nullptr; }
    virtual const KrdHierarchicalDS* AsHierarchical() const { return nullptr; }

    // A new object built from the table's current record, or null (no table, no current
    // record, an unknown DO type, a failed read).
    std::unique_ptr<KrdDO> MakeCurrentDO();
    // The same for a table known to stand on a record (a seek has just found it), which is
    // not asked for its record number again: null for an unknown DO type or a failed read.
    std::unique_ptr<KrdDO> MakeFoundDO();
    // A number for a new record: one above the highest "ID", or, when the highest is the
    // no-identifier value kNoDOID or one below it, the first gap from 1. Never kNoDOID;
    // 1 for an empty table; 0 when no number can be found (no table, unreadable IDs, no gap).
    std::uint32_t NewID();
    // Positions the table on the record whose "ID" is the identifier's value; false for none.
    bool SeekID(const KrdDOID* in_pID);
    // The object of the record whose "ID" is the identifier's value, or null.
    std::unique_ptr<KrdDO> GetDOByID(const KrdDOID& in_ID);
    // The table's record count, records marked deleted included; 0 without a table.
    std::uint32_t GetCount();

    KrdTable* GetTable() const { return m_pTable.get(); }
    KrdDSFactory* GetOwner() const { return m_pOwner; }
    // Keeps a copy of the identifier (none for null).
    void SetBookID(const KrdDOID* in_pBookID);
    const KrdDOID* GetBookID() const { return m_pBookID.get(); }
    const wstring& GetTablePath() const { return m_TablePath; }
    int GetTableKind() const { return m_lTableKind; }
    int GetDSType() const { return m_lDSType; }
    void SetDSType(int in_lDSType) { m_lDSType = in_lDSType; }
    // The factory's count of hand-outs of a cached source.
    std::uint16_t GetShareCount() const { return m_wShareCount; }
    void AddShare() { ++m_wShareCount; }
    // Takes one hand-out back; the new count.
    std::uint16_t ReleaseShare() { return m_wShareCount > 0 ? --m_wShareCount : 0; }

protected:
    // Keeps why a step through the table failed (GetLastStatus): the table's own reason, or
    // one naming the table and the step (in_pStep, "append to") when it gave none, or when
    // there is no table. false, the step's answer.
    bool KeepTableFailure(const char* in_pStep);

private:
    // The table's reason for its failed step, or a general one naming the table and the step
    // when it gave none.
    plat::Status TableFailure(const char* in_pStep) const;

    std::unique_ptr<KrdTable> m_pTable;
    std::unique_ptr<KrdDOID> m_pBookID;
    KrdDSFactory* m_pOwner = nullptr;
    wstring m_TablePath;
    int m_lTableKind = 0;
    std::uint16_t m_wShareCount = 0;
    int m_lDSType;
    KrdDOType m_lDOType{};
    plat::Status m_LastStatus;
};
