// KrdQLMediaLocator: the media lookup of one KrdQLMediaDO. It finds the view-data and
// media-table records of the object's media, in the user's copy of the book's tables first
// and on the book's distribution disk second, asks the host (through the library's message
// callback) to bring a disk in when a record or medium is only there, and keeps the tables it
// opened in its table cache so that one page opens each table once.
//
// Ownership: owned by its media object, made in the object's constructor and never shared
// (a copy of the object gets a locator of its own with an empty cache). It owns the cached
// tables; the object's lookup state (may-load, first-load, disk-requested, embedded, the
// view-data suffix and the media records) stays in the object, which callers steer and read.
//
// Invariants: each cache place holds at most one open table; CloseCachedTables (which every
// page operation calls at its end) and the destructor close them all. Under media flag
// kMediaFlagBarePage, or while the object's may-load flag is clear, the host is never asked.
//
// Failure: a record that is not found, a table that does not open or a disk the host refuses
// answers null or false, as each operation says; nothing is thrown.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "pages/KrdQLMediaDO.h"

class KrdQLMediaLocator {
public:
    // Works for io_Media, which owns it and outlives it.
    explicit KrdQLMediaLocator(KrdQLMediaDO& io_Media);
    ~KrdQLMediaLocator();
    KrdQLMediaLocator(const KrdQLMediaLocator&) = delete;
    KrdQLMediaLocator& operator=(const KrdQLMediaLocator&) = delete;

    // The table at that place of the cache; null when none is open there.
    KrdTable* GetCachedTable(KrdQLMediaDO::CachedTable in_Which) const;
    // The owner book's attributes loaded (by the host, the object then read again from its
    // briefcase entry) when they are not; false when that fails or there is no book.
    bool LoadBookAttributes();
    // Asks the host for the medium's disk (the media disk under media flags 0x400000,
    // 0x800000 or 0x2000000, else the book's) until the medium is available; false when the
    // host refuses.
    bool WaitForDisk();
    KrdTable* OpenBookTable(int in_lKind, int in_lLocation);
    KrdTable* OpenViewDataTable(const wstring& in_Path, int in_lLocation);
    // Kind 9: FindViewDataRecord, kind 12: FindMediaTableRecord, other kinds: null.
    KrdTable* FindRecordInKind(int in_lKind, std::uint32_t in_lID, int* out_plWhere);
    KrdTable* FindViewDataRecord(std::uint32_t in_lID, int* out_plWhere);
    KrdTable* FindMediaTableRecord(std::uint32_t in_lID, int* out_plWhere);
    KrdTable* OpenDiskMediaTable(std::uint32_t in_lID);
    // As KrdQLMediaDO::LoadMediaRecord (the contract stands there).
    KrdTable* LoadMediaRecord(std::uint32_t in_lMediaRecordID, bool in_bSecond, int* out_plLocation,
                              int* out_plWhere);
    // As KrdQLMediaDO::LocateViewData (the contract stands there).
    KrdTable* LocateViewData(std::uint32_t in_lID, int* out_plLocation, int* out_plWhere);
    // Asks the host (true: it did what was asked, try again).
    bool RequestDisk(int in_lRequestKind, int in_lValue);
    // Tells the host about the book; the host's answer.
    bool NotifyHost(int in_lKind);
    // The text of a view-data record by its location code.
    bool LoadViewData(KrdTable& io_Table, int in_lLocationCode, const wstring& in_Folder,
                      wstring& io_Text);
    // The object's text for the search indexer and the book compiler.
    bool ReadIndexText(wstring& io_Text);
    bool OpenIndexText();
    bool CloseIndexText();
    // As KrdQLMediaDO::GetMediaFormat (the contract stands there).
    std::uint16_t GetMediaFormat() const;
    // Whether the object's first medium can be shown full screen (by the template set).
    bool CanShowFullScreen();
    void CloseCachedTables();
    void CloseMediaDBTable();
    bool SelectSecondMedium(KrdTable*& io_pTable, int& io_lLocation, bool in_bRequest);
    // kQLMediaDiskAvailable, kQLMediaDiskNeeded or kQLMediaBookNotLoaded.
    int CheckDiskNeeded();
    // As KrdQLMediaDO::GetInsertDiskText (the contract stands there).
    wstring& GetInsertDiskText(wstring& io_Out);

private:
    // An existing table of the book opened; null when it cannot be, the cause kept in the
    // object when the table is there and the table layer refuses it.
    std::unique_ptr<KrdTable> OpenTableOrNote(const wstring& in_Path);
    // A text field of the current record; false with the cause kept in the object when the
    // table cannot give it (a damaged memo).
    bool ReadMemoText(KrdTable& io_Table, const char* in_pField, wstring& io_Text);

    KrdQLMediaDO& m_Media;
    // The tables opened by lookups, by place (KrdQLMediaDO::CachedTable).
    std::array<std::unique_ptr<KrdTable>, KrdQLMediaDO::kCachedTableCount> m_TableCache;
};
