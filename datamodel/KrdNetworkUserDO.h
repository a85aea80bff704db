// KrdNetworkUserDO: one user of a library shared over a network (DO type 20), a record of the
// network-users table; its children are listed by data-source type 24. The name is the
// record's "NAME"; the object adds an identifier ("ID", a plain KrdDOID), a last name, a first
// name and the password as the table holds it ("PASSWORD").
//
// The password field holds what the table holds (the check value of the password, or an older
// version's clear password), for the login code that checks it; it is never written to a log
// or a dump.
#pragma once

#include <memory>

#include "datamodel/KrdDO.h"

class KrdNetworkUserDO : public KrdDO {
public:
    // Base defaults, DO type 20, no identifier, empty texts.
    KrdNetworkUserDO();
    KrdNetworkUserDO(const KrdNetworkUserDO& in_Other);
    ~KrdNetworkUserDO() override;

    int GetReserved() const override;
    std::unique_ptr<KrdDO> Clone() const override;
    // The same DO type and the same text (GetText) in lower case.
    bool IsSame(const KrdDO& in_Other) const override;
    void SetOwner(KrdDSFactory* in_pOwner) override;
    // "ID", "LASTNAME", "FIRSTNAME", "PASSWORD", then "NAME". True.
    [[nodiscard]] bool ReadRecord(KrdTable& io_Table) override;
    // An object without an identifier takes the record's "ID" first; then "LASTNAME",
    // "FIRSTNAME", "PASSWORD" and the base fields. True.
    [[nodiscard]] bool WriteRecord(KrdTable& io_Table) override;
    // The identifier; with in_bCreate and none, a new one of value kNoDOID first.
    KrdDOID* GetID(const wstring* in_pWhich, bool in_bCreate) override;
    // Keeps a plain KrdDOID of any identifier's value. True.
    bool SetID(const KrdDOID& in_ID) override;
    wstring& GetQueryValue(wstring& io_Out) const override;

    const wstring& GetLastName() const { return m_LastName; }
    void SetLastName(const wstring& in_Name) { m_LastName = in_Name; }
    const wstring& GetFirstName() const { return m_FirstName; }
    void SetFirstName(const wstring& in_Name) { m_FirstName = in_Name; }
    const wstring& GetPassword() const { return m_Password; }
    void SetPassword(const wstring& in_Password) { m_Password = in_Password; }

private:
    std::unique_ptr<KrdDOID> m_pID;
    wstring m_LastName;
    wstring m_FirstName;
    wstring m_Password;
};
