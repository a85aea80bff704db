// The criteria of a search: each condition names what is searched (a KrdQryTypeDO: a field or
// zone of the full-text collection) and the value searched for (a free text, a media type, a
// date or date range, the constant "true", or a node of a book's hierarchy). They are data
// objects, so that they can be listed, compared, cloned and read from the query result tables
// like any other record.
//
// The search code turns a condition into query text through GetQueryValue of the value and
// GetQueryName / GetQueryType of the type object; it alone gives the type codes and date
// kinds their meaning, these classes only carry them.
//
// Ownership: a criterion owns its id and date objects; Clone copies them deeply. The owner
// (the data-source factory given to SetOwner) is copied by Clone and never owned.
#pragma once

#include <cstdint>
#include <memory>

#include "datamodel/KrdDO.h"
#include "datamodel/KrdDOID.h"
#include "datamodel/KrdHierarchicalDO.h"
#include "datamodel/KrdQueryType.h"
#include "foundation/KruDate.h"
#include "storage/KrdMediaType.h"

// The query names of the query kinds.
extern const wstring QueryNameKeyword;
extern const wstring QueryNameText;
extern const wstring QueryNameTitle;
extern const wstring QueryNameSubject;
extern const wstring QueryNameMedia;

// The kinds a KrdQryTypeDO can be made from, with their query name and type code:
// 1 "KEYWORD" 1, 2 "TEXT" 6, 3 "TITLE" 5, 4 "SUBJECT" 2, 5 "MEDIA" 4; any other: empty, 0.
struct KrdQueryKind {
    static constexpr int kKeyword = 1;
    static constexpr int kText = 2;
    static constexpr int kTitle = 3;
    static constexpr int kSubject = 4;
    static constexpr int kMedia = 5;
};

// Date kinds: 0 no range set; 1 a range from the from date to the to date; any other kind
// uses the from date alone.
struct KrdQryDateKind {
    static constexpr int kNone = 0;
    static constexpr int kRange = 1;
};

// The field or zone searched (DO type 8; its children are query results, DS type 11).
class KrdQryTypeDO : public KrdDO {
public:
    KrdQryTypeDO();
    explicit KrdQryTypeDO(int in_lKind);
    KrdQryTypeDO(const KrdQryTypeDO& in_Other);
    ~KrdQryTypeDO() override;

    // By the query names without regard to case, then as stored (a capital before its
    // lower-case form); kDONotComparable for another class.
    KrdDOCompareResult Compare(const KrdDO& in_Other, bool in_bDeep) const override;
    int GetReserved() const override;
    std::unique_ptr<KrdDO> Clone() const override;
    // The query names equal unit for unit; NAME and type are not compared. False for another
    // class.
    bool IsSame(const KrdDO& in_Other) const override;
    // "QRYNAME" and the first character of "QRYTYPE" (0 when blank); a type 0 with the name
    // exactly "TITLE" becomes 5, exactly "TEXT" 6. Then the base fields. True.
    [[nodiscard]] bool ReadRecord(KrdTable& io_Table) override;
    // "QRYNAME", the low byte of the type into "QRYTYPE", then the base fields. True.
    [[nodiscard]] bool WriteRecord(KrdTable& io_Table) override;
    KrdDOID* GetID(const wstring* in_pWhich, bool in_bCreate) override;
    // Stores nothing; true.
    bool SetID(const KrdDOID& in_ID) override;

    wstring GetQueryName() const { return m_QueryName; }
    KrdQueryType GetQueryType() const { return m_lQueryType; }

private:
    wstring m_QueryName;
    KrdQueryType m_lQueryType = KrdQueryType::kNone;
};

// A free text searched for, or a string hit of a result table with its count (DO type 6).
class KrdQryStringDO : public KrdDO {
public:
    KrdQryStringDO();
    // NAME := the text (through SetName), count 0.
    explicit KrdQryStringDO(const wstring& in_Text);
    KrdQryStringDO(const KrdQryStringDO& in_Other);
    ~KrdQryStringDO() override;

    int GetReserved() const override;
    std::unique_ptr<KrdDO> Clone() const override;
    // "COUNT", then the base fields. True.
    [[nodiscard]] bool ReadRecord(KrdTable& io_Table) override;
    // Writes nothing; true.
    [[nodiscard]] bool WriteRecord(KrdTable& io_Table) override;
    bool SetID(const KrdDOID& in_ID) override;
    // The text (a copy of NAME).
    wstring& GetQueryValue(wstring& io_Out) const override;

    std::uint32_t GetCount() const { return m_lCount; }

private:
    std::uint32_t m_lCount = 0;
};

// A media type searched for (DO type 7).
class KrdQryIDDO : public KrdDO {
public:
    KrdQryIDDO();
    explicit KrdQryIDDO(KrdMediaType in_lMediaType);
    KrdQryIDDO(const KrdQryIDDO& in_Other);
    ~KrdQryIDDO() override;

    int GetReserved() const override;
    std::unique_ptr<KrdDO> Clone() const override;
    // Both hold a media type of one value, then the base sameness; false otherwise.
    bool IsSame(const KrdDO& in_Other) const override;
    void SetOwner(KrdDSFactory* in_pOwner) override;
    // "ID" into a new media-type id, then the base fields. True.
    [[nodiscard]] bool ReadRecord(KrdTable& io_Table) override;
    [[nodiscard]] bool WriteRecord(KrdTable& io_Table) override;
    // The media-type id; with in_bCreate and none held, a new one of value kNoDOID first.
    KrdDOID* GetID(const wstring* in_pWhich, bool in_bCreate) override;
    // Takes the value of a KrdMediaTypeID; false for any other class.
    bool SetID(const KrdDOID& in_ID) override;
    // The media type's search word ("QLMED" and the value); empty when none is held.
    wstring& GetQueryValue(wstring& io_Out) const override;

    // The media type; KrdMediaType::kUndefined when none is held.
    KrdMediaType GetMediaTypeValue() const;
    KrdDSFactory* GetOwner() const { return m_pOwner; }

private:
    std::unique_ptr<KrdMediaTypeID> m_pMediaTypeID;
    KrdDSFactory* m_pOwner = nullptr;
};

// A date or a date range searched for (DO type 17).
class KrdQryDateDO : public KrdDO {
public:
    KrdQryDateDO();
    KrdQryDateDO(const KrdQryDateDO& in_Other);
    ~KrdQryDateDO() override;

    int GetReserved() const override;
    std::unique_ptr<KrdDO> Clone() const override;
    // No record holds a date criterion: false.
    [[nodiscard]] bool ReadRecord(KrdTable& io_Table) override;
    [[nodiscard]] bool WriteRecord(KrdTable& io_Table) override;
    bool SetID(const KrdDOID& in_ID) override;

    // Stores the kind and a copy of the from date; a copy of the to date for a range (kind 1,
    // none when in_pTo is null), else no to date.
    void SetRange(std::int32_t in_lKind, const KruDate& in_From, const KruDate* in_pTo);
    // False while no range is set; else the kind and the dates themselves (not copies; the to
    // date may be null).
    bool GetRange(std::int32_t& io_lKind, const KruDate*& io_pFrom, const KruDate*& io_pTo) const;

private:
    std::int32_t m_lKind = KrdQryDateKind::kNone;
    std::unique_ptr<KruDate> m_pFrom;
    std::unique_ptr<KruDate> m_pTo;
};

// The constant condition "true" (DO type 18).
class KrdQryFixedDO : public KrdDO {
public:
    KrdQryFixedDO();
    KrdQryFixedDO(const KrdQryFixedDO& in_Other);
    ~KrdQryFixedDO() override;

    int GetReserved() const override;
    std::unique_ptr<KrdDO> Clone() const override;
    [[nodiscard]] bool ReadRecord(KrdTable& io_Table) override;
    [[nodiscard]] bool WriteRecord(KrdTable& io_Table) override;
    bool SetID(const KrdDOID& in_ID) override;
    // "true".
    wstring& GetQueryValue(wstring& io_Out) const override;
};

// A node of a book's hierarchy searched for, or a hierarchy hit of a result table (DO type 5).
class KrdQryHierarchicalDO : public KrdHierarchicalDO {
public:
    KrdQryHierarchicalDO();
    explicit KrdQryHierarchicalDO(std::uint32_t in_lNodeId);
    KrdQryHierarchicalDO(const KrdQryHierarchicalDO& in_Other);
    ~KrdQryHierarchicalDO() override;

    int GetReserved() const override;
    std::unique_ptr<KrdDO> Clone() const override;
    // Both hold a node id of one value, then the base sameness; false otherwise.
    bool IsSame(const KrdDO& in_Other) const override;
    void SetOwner(KrdDSFactory* in_pOwner) override;
    // "ID" into a new node id, then the tree fields and NAME. True.
    [[nodiscard]] bool ReadRecord(KrdTable& io_Table) override;
    [[nodiscard]] bool WriteRecord(KrdTable& io_Table) override;
    // The node id; with in_bCreate and none held, a new one of value kNoDOID first.
    KrdDOID* GetID(const wstring* in_pWhich, bool in_bCreate) override;
    // Takes the value of any identifier; true.
    bool SetID(const KrdDOID& in_ID) override;
    // The node id in at least nine zero-padded decimal digits; empty when none is held.
    wstring& GetQueryValue(wstring& io_Out) const override;

    // True when the other is a hierarchy criterion and both hold node ids of one value.
    bool IsSameID(const KrdDO& in_Other) const;
    KrdDSFactory* GetOwner() const { return m_pOwner; }

private:
    std::unique_ptr<KrdDOID> m_pNodeID;
    KrdDSFactory* m_pOwner = nullptr;
};
