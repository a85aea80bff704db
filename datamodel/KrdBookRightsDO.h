// KrdBookRightsDO: the purchase and download record of one book, a record of the
// purchase-record table: where and when the book was bought, where it can be downloaded
// again, how many updates it may receive, whether it is backed up and installed. The name is
// the record's "NAME" (the book's title).
//
// The object leaves its DO type at 0: the table has no "DOTYPE", and the factory makes it
// under DO type 12 for the data sources over that table.
//
// Dates are kept as texts in the table ("MM/DD/YYYY"); "UPDPERIOD" is read as a duration. The
// download user and password are kept as the stored format has them, for the download that
// uses them; they are never written to a log or a dump.
#pragma once

#include <cstdint>
#include <memory>

#include "datamodel/KrdDO.h"
#include "foundation/KruDate.h"

class KrdBookRightsDO : public KrdDO {
public:
    // Empty texts, types 0 except book source 1, may download again, cleared dates, every
    // number 0, neither backed up nor installed.
    KrdBookRightsDO();
    KrdBookRightsDO(const KrdBookRightsDO& in_Other);
    ~KrdBookRightsDO() override;

    // Whether two records describe the same purchase: kDOEqual or kDOAfter, never kDOBefore.
    // A purchase of type 2 is one ISBN and purchase number; any other type is its ISBN when
    // both have one, else its download address. in_bDeep plays no part.
    KrdDOCompareResult Compare(const KrdDO& in_Other, bool in_bDeep) const override;
    std::unique_ptr<KrdDO> Clone() const override;
    // Compare(other, true) is kDOEqual.
    bool IsSame(const KrdDO& in_Other) const override;
    void SetOwner(KrdDSFactory* in_pOwner) override;
    [[nodiscard]] bool ReadRecord(KrdTable& io_Table) override;
    // Every field; "ID" only when the object has an identifier. True.
    [[nodiscard]] bool WriteRecord(KrdTable& io_Table) override;
    // The identifier; with in_bCreate and none, a new one of value kNoDOID first.
    KrdDOID* GetID(const wstring* in_pWhich, bool in_bCreate) override;
    // Keeps a plain KrdDOID of any identifier's value. True.
    bool SetID(const KrdDOID& in_ID) override;

    // The purchase type whose purchases are told apart by ISBN and purchase number together.
    static constexpr int kNumberedPurchase = 2;

    const wstring& GetISBN() const { return m_ISBN; }
    void SetISBN(const wstring& in_Text) { m_ISBN = in_Text; }
    int GetPurchaseType() const { return m_lPurchaseType; }
    void SetPurchaseType(int in_lType) { m_lPurchaseType = in_lType; }
    int GetBookSource() const { return m_lBookSource; }
    void SetBookSource(int in_lSource) { m_lBookSource = in_lSource; }
    const wstring& GetPurchaseSiteID() const { return m_PurchaseSiteID; }
    void SetPurchaseSiteID(const wstring& in_Text) { m_PurchaseSiteID = in_Text; }
    const wstring& GetPurchaseSiteName() const { return m_PurchaseSiteName; }
    void SetPurchaseSiteName(const wstring& in_Text) { m_PurchaseSiteName = in_Text; }
    const KruDate& GetPurchaseDate() const { return m_PurchaseDate; }
    void SetPurchaseDate(const KruDate& in_Date) { m_PurchaseDate = in_Date; }
    const wstring& GetPurchaseNumber() const { return m_PurchaseNumber; }
    void SetPurchaseNumber(const wstring& in_Text) { m_PurchaseNumber = in_Text; }
    bool MayDownloadAgain() const { return m_bRedownload; }
    void SetMayDownloadAgain(bool in_bMay) { m_bRedownload = in_bMay; }
    const wstring& GetDownloadAddress() const { return m_DownloadAddress; }
    void SetDownloadAddress(const wstring& in_Text) { m_DownloadAddress = in_Text; }
    std::uint32_t GetDownloadSize() const { return m_lDownloadSize; }
    void SetDownloadSize(std::uint32_t in_lSize) { m_lDownloadSize = in_lSize; }
    const wstring& GetDownloadUser() const { return m_DownloadUser; }
    void SetDownloadUser(const wstring& in_Text) { m_DownloadUser = in_Text; }
    const wstring& GetDownloadPassword() const { return m_DownloadPassword; }
    void SetDownloadPassword(const wstring& in_Text) { m_DownloadPassword = in_Text; }
    std::int16_t GetNumberOfUpdates() const { return m_sNumberOfUpdates; }
    void SetNumberOfUpdates(std::int16_t in_sCount) { m_sNumberOfUpdates = in_sCount; }
    const KruDate& GetUpdatePeriod() const { return m_UpdatePeriod; }
    void SetUpdatePeriod(const KruDate& in_Period) { m_UpdatePeriod = in_Period; }
    std::int16_t GetMaxUpdateVersion() const { return m_sMaxUpdateVersion; }
    void SetMaxUpdateVersion(std::int16_t in_sVersion) { m_sMaxUpdateVersion = in_sVersion; }
    const KruDate& GetLastUpdateDate() const { return m_LastUpdateDate; }
    void SetLastUpdateDate(const KruDate& in_Date) { m_LastUpdateDate = in_Date; }
    bool IsBackedUp() const { return m_bBackedUp; }
    void SetBackedUp(bool in_bBackedUp) { m_bBackedUp = in_bBackedUp; }
    bool IsInstalled() const { return m_bInstalled; }
    void SetInstalled(bool in_bInstalled) { m_bInstalled = in_bInstalled; }

private:
    std::unique_ptr<KrdDOID> m_pID;
    wstring m_ISBN;
    int m_lPurchaseType = 0;
    int m_lBookSource = 1;
    wstring m_PurchaseSiteID;
    wstring m_PurchaseSiteName;
    KruDate m_PurchaseDate{false};
    wstring m_PurchaseNumber;
    bool m_bRedownload = true;
    wstring m_DownloadAddress;
    std::uint32_t m_lDownloadSize = 0;
    wstring m_DownloadUser;
    wstring m_DownloadPassword;
    std::int16_t m_sNumberOfUpdates = 0;
    KruDate m_UpdatePeriod{false};
    std::int16_t m_sMaxUpdateVersion = 0;
    KruDate m_LastUpdateDate{false};
    bool m_bBackedUp = false;
    bool m_bInstalled = false;
};
