// KrdBinderDO: a binder of the briefcase (DO type 2), the user's collection of references to
// books, articles and web pages; its children are listed by data-source type 7.
//
// A binder adds to the tree fields its identifier ("ID", a KrdBinderID) and a description
// ("DESCRIPT"). WriteRecord leaves the tree fields to the tree data source, which maintains
// them.
#pragma once

#include <memory>

#include "datamodel/KrdHierarchicalDO.h"

class KrdBinderDO : public KrdHierarchicalDO {
public:
    // Hierarchical defaults, no identifier, empty description.
    KrdBinderDO();
    KrdBinderDO(const KrdBinderDO& in_Other);
    ~KrdBinderDO() override;

    int GetReserved() const override;
    std::unique_ptr<KrdDO> Clone() const override;
    // The other must be a binder whose identifier has this one's value (no identifier on
    // either side: false); then the base rule (same DO type, same name).
    bool IsSame(const KrdDO& in_Other) const override;
    void SetOwner(KrdDSFactory* in_pOwner) override;
    // "ID", "DESCRIPT", then the tree fields and the name. True.
    [[nodiscard]] bool ReadRecord(KrdTable& io_Table) override;
    // An object without an identifier takes the record's "ID" first; then "DESCRIPT",
    // "NAME", "NAMESORT" and "DOTYPE". True.
    [[nodiscard]] bool WriteRecord(KrdTable& io_Table) override;
    // The identifier, whatever table in_pWhich names; with in_bCreate and none, a new one of
    // value kNoDOID first.
    KrdDOID* GetID(const wstring* in_pWhich, bool in_bCreate) override;
    // Takes a copy of a KrdBinderID; other kinds: false.
    bool SetID(const KrdDOID& in_ID) override;
    KrdDOID* GetBookID() override;
    wstring& GetQueryValue(wstring& io_Out) const override;

    const wstring& GetDescription() const { return m_Description; }
    void SetDescription(const wstring& in_Text) { m_Description = in_Text; }

private:
    std::unique_ptr<KrdDOID> m_pID;
    wstring m_Description;
};
