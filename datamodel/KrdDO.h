// KrdDO: one record of one of the library's tables held in memory (a book, a bookshelf, a
// media object, an annotation, a swap record, ...). The abstract base of every data object.
//
// An object carries its type numbers, its name (the record's "NAME") and three forms derived
// from the name, built on first use and cached: the display form, the second form and the
// sort key (the value of "NAMESORT"). It reads itself from and writes itself to the current
// record of a table; appending and committing the record are the data source's and the
// table's business.
//
// Invariants: each cache is absent or equal to the form the name gives now (a sort key put in
// by SetSortKey excepted); every change of the name (SetName, ReadRecord) drops all three.
// The getters fill the caches also from operations that are otherwise read-only (Compare),
// so the caches are mutable.
//
// Ownership: an object that a factory, a data source or Clone hands out belongs to the
// receiver. Identifiers that a subclass keeps belong to the object and die with it.
#pragma once

#include <cstdint>
#include <memory>

#include "datamodel/KrdDOType.h"
#include "foundation/WideString.h"
#include "storage/KrdRecordObject.h"

class KrdDOID;
class KrdDSFactory;
class KrdHierarchicalDO;
class KrdMediaDO;
class KrdTable;

// The result of Compare.
enum KrdDOCompareResult : int {
    kDOBefore = 0,
    kDOEqual = 1,
    kDOAfter = 2,
    kDONotComparable = 3,  // only subclasses that cannot compare with the other's class
};

// Flag of GetDisplayName: every word of the answer starts with a capital.
inline constexpr int kDisplayCapitalised = 2;

// Error numbers of Verify: the first difference found.
struct KrdVerifyError {
    static constexpr int kNoOther = 88;
    static constexpr int kSortKeyOnlyHere = 124;
    static constexpr int kSortKeysDiffer = 125;
    static constexpr int kSortKeyOnlyThere = 126;
    static constexpr int kDisplayOnlyHere = 127;
    static constexpr int kDisplaysDiffer = 128;
    static constexpr int kDisplayOnlyThere = 129;
    static constexpr int kNamesDiffer = 130;
};

class KrdDO : public KrdRecordObject {
public:
    // Child data-source type 0, DO type 0, empty name, no cached forms, sort mode 1.
    KrdDO();
    // Copies both type numbers, the name, the sort mode and each cached form the other holds.
    KrdDO(const KrdDO& in_Other);
    KrdDO& operator=(const KrdDO&) = delete;
    virtual ~KrdDO();

    // Orders by sort key; with in_bDeep, equal sort keys are decided by the secondary texts,
    // the second forms and the display forms.
    virtual KrdDOCompareResult Compare(const KrdDO& in_Other, bool in_bDeep) const;
    virtual int GetReserved() const;
    // A new object of the same class and content, owned by the caller.
    virtual std::unique_ptr<KrdDO> Clone() const = 0;
    // The display form (cached); with kDisplayCapitalised in in_lFlags every word of the
    // answer is capitalised (the cache keeps the plain form).
    virtual wstring& GetDisplayName(wstring& io_Out, int in_lFlags) const;
    // Assigns the name and drops the cached forms.
    virtual void SetName(const wstring& in_Name);
    // Same DO type and the same name, unit for unit.
    virtual bool IsSame(const KrdDO& in_Other) const;
    // Hands the object the data-source factory that owns it; the base ignores it.
    virtual void SetOwner(KrdDSFactory* in_pOwner);
    // Reads "NAME" of the table's current record and drops the cached forms. Always true.
    [[nodiscard]] virtual bool ReadRecord(KrdTable& io_Table);
    // Compares the caches and names with another object; false with the first difference as
    // a KrdVerifyError number in *io_pError (no io_pError: false, nothing reported).
    virtual bool Verify(const KrdDO* in_pOther, int* io_pError) const;
    // Fills the table's record buffer: "NAME", and "NAMESORT" and "DOTYPE" where the table has
    // them. Always true. (KrdRecordObject: how the table layer has the object write itself.)
    [[nodiscard]] bool WriteRecord(KrdTable& io_Table) override;
    // The object's identifier for the table named in_pWhich (null: the object's own); with
    // in_bCreate a subclass that holds none makes one of value kNoDOID first. The object keeps
    // it. The base has none.
    virtual KrdDOID* GetID(const wstring* in_pWhich, bool in_bCreate);
    // Takes a copy of an identifier of the subclass's own kind (true); the base refuses.
    virtual bool SetID(const KrdDOID& in_ID);
    // The identifier of the book that holds the object; null outside books.
    virtual KrdDOID* GetBookID();
    virtual KrdDOType GetDOType() const;
    // The value text of a query criterion; empty in the base.
    virtual wstring& GetQueryValue(wstring& io_Out) const;
    // A copy of the name in the base; media objects compose texts by the flags.
    virtual wstring& GetText(wstring& io_Out, int in_lFlags) const;
    // Runs just before the object's record is deleted, so that the object can remove what it
    // keeps outside its record. The base has nothing to do: true.
    virtual bool PrepareRemoval();
    // A second ordering text owned by the object, or null.
    virtual const wstring* GetSecondaryText() const;
    // The object as a tree node or as a media object (this), or null when it is none: the
    // answer a dynamic_cast gives, for the callers that ask it of every object they list,
    // without the run-time search of the class hierarchy. KrdHierarchicalDO and KrdMediaDO
    // answer themselves; every other class keeps these.
    virtual KrdHierarchicalDO* AsHierarchical() { return nullptr; }
    virtual const KrdHierarchicalDO* AsHierarchical() const { return nullptr; }
    virtual KrdMediaDO* AsMedia() { return nullptr; }
    virtual const KrdMediaDO* AsMedia() const { return nullptr; }

    const wstring& GetName() const { return m_Name; }
    int GetChildDSType() const { return m_lChildDSType; }
    // A data source that shows the object in another kind of list names its children's kind.
    void SetChildDSType(int in_lDSType) { m_lChildDSType = in_lDSType; }
    // The second form and the sort key, built and cached on first use.
    wstring& GetNameForm2(wstring& io_Out) const;
    wstring& GetSortKey(wstring& io_Out) const;
    // Replaces the cached sort key without touching the name or the other caches.
    void SetSortKey(const wstring& in_Key);
    // -1, 0 or 1 by the secondary texts: none sorts before one.
    int CompareSecondary(const KrdDO& in_Other) const;
    int GetSortMode() const { return m_lSortMode; }
    bool SetSortMode(int in_lMode);

protected:
    // Drops the three cached forms (the name changed).
    void DropCachedForms();
    // For WriteRecord, in_sAnswer being the answer of assigning the field: true when the value
    // was stored or the table has no such field (an object writes the fields its table holds);
    // false when the table refused the value (it keeps the cause).
    static bool FieldStored(KrdTable& io_Table, const char* in_pField, std::int16_t in_sAnswer);
    // AssignString, AssignByte, AssignUInt32 and AssignInt16 answered as FieldStored does.
    static bool StoreString(KrdTable& io_Table, const char* in_pField, wstring_view in_Value);
    static bool StoreByte(KrdTable& io_Table, KrdByteField in_Field, std::uint8_t in_Value);
    static bool StoreByte(KrdTable& io_Table, const char* in_pField, KrdKindByte in_Value);
    static bool StoreUInt32(KrdTable& io_Table, const char* in_pField, std::uint32_t in_lValue);
    static bool StoreInt16(KrdTable& io_Table, const char* in_pField, std::int16_t in_sValue);

    int m_lChildDSType = 0;
    KrdDOType m_lDOType{};

private:
    const wstring& DisplayForm() const;
    const wstring& SecondForm() const;
    const wstring& SortKey() const;

    wstring m_Name;
    mutable std::unique_ptr<wstring> m_pDisplayForm;
    mutable std::unique_ptr<wstring> m_pSecondForm;
    mutable std::unique_ptr<wstring> m_pSortKey;
    int m_lSortMode = 1;
};
