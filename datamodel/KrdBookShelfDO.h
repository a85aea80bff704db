// KrdBookShelfDO: a bookshelf of the bookcase (DO type 3). The bookcase is a tree table whose
// inner nodes are bookshelves and whose leaves are the books placed on them; its children are
// listed by data-source type 2.
//
// A shelf adds to the tree fields its identifier ("ID", a KrdBookShelfID), an internal name
// ("INTRNAME"), a description ("DESCRIPT") and a shelf type (the byte "SHELFTYP", 1 for a new
// shelf). WriteRecord leaves the tree fields to the tree data source, which maintains them.
//
// Order: with sort mode 3 shelves stand by the rank of their types (2, 4, 1, 3, then any
// other), then by name; otherwise by name. Between equal names the internal names decide.
#pragma once

#include <memory>

#include "datamodel/KrdHierarchicalDO.h"
#include "datamodel/KrdShelfType.h"

class KrdBookShelfDO : public KrdHierarchicalDO {
public:
    // Hierarchical defaults, no identifier, empty texts, shelf type 1.
    KrdBookShelfDO();
    KrdBookShelfDO(const KrdBookShelfDO& in_Other);
    ~KrdBookShelfDO() override;

    // See the order above; kDONotComparable against an object that is not a bookshelf whose
    // sort key is equal.
    KrdDOCompareResult Compare(const KrdDO& in_Other, bool in_bDeep) const override;
    int GetReserved() const override;
    std::unique_ptr<KrdDO> Clone() const override;
    // The other must be a bookshelf; then the base rule (same DO type, same name).
    bool IsSame(const KrdDO& in_Other) const override;
    void SetOwner(KrdDSFactory* in_pOwner) override;
    // "ID", "SHELFTYP", "INTRNAME", "DESCRIPT", then the tree fields and the name. True.
    [[nodiscard]] bool ReadRecord(KrdTable& io_Table) override;
    // An object without an identifier takes the record's "ID" first; then "SHELFTYP",
    // "INTRNAME", "DESCRIPT", "NAME", "NAMESORT" and "DOTYPE". True.
    [[nodiscard]] bool WriteRecord(KrdTable& io_Table) override;
    // The identifier, whatever table in_pWhich names; with in_bCreate and none, a new one of
    // value kNoDOID first.
    KrdDOID* GetID(const wstring* in_pWhich, bool in_bCreate) override;
    // Takes a copy of a KrdBookShelfID; other kinds: false.
    bool SetID(const KrdDOID& in_ID) override;
    KrdDOID* GetBookID() override;
    wstring& GetQueryValue(wstring& io_Out) const override;

    wstring& GetInternalName(wstring& io_Out) const;
    void SetInternalName(const wstring& in_Name) { m_InternalName = in_Name; }
    const wstring& GetDescription() const { return m_Description; }
    void SetDescription(const wstring& in_Text) { m_Description = in_Text; }
    KrdShelfType GetShelfType() const { return m_lShelfType; }
    void SetShelfType(KrdShelfType in_lType) { m_lShelfType = in_lType; }

    // The place of a shelf type in the shelf order: 2 gives 0, 4 gives 1, 1 gives 2, 3 gives
    // 3, any other type 4.
    static int GetShelfTypeRank(KrdShelfType in_lShelfType);
    // kDOBefore when this shelf's type ranks lower than the other's, kDOAfter when higher,
    // kDOEqual when equal or when the other is not a bookshelf.
    KrdDOCompareResult CompareShelfType(const KrdDO& in_Other) const;

private:
    std::unique_ptr<KrdDOID> m_pID;
    wstring m_InternalName;
    wstring m_Description;
    KrdShelfType m_lShelfType = KrdShelfType::kUser;
};
