#include "preferences/KrdPreferences.h"

#include <algorithm>
#include <cstring>

#include "datamodel/KrdFactory.h"
#include "foundation/CodePage1252.h"
#include "foundation/KruText.h"
#include "foundation/files/KrdInputFile.h"
#include "storage/KrdSettings.h"
#include "storage/KrdTable.h"
#include "storage/KrdThreadTableState.h"
#include "storage/compress/KrdCompress.h"

namespace {

constexpr const char* kNameField = "NAME";
constexpr const char* kValueField = "VALUE";
constexpr const char* kNameTag = "NAME";

// Whether every unit of the text has a code page 1252 byte of its own: units up to 255 are
// their own byte; above that only the code page's extra characters have one.
bool HasCodePage1252Form(wstring_view in_Text) {
    return std::all_of(in_Text.begin(), in_Text.end(), [](char16_t wUnit) {
        return wUnit <= 0xFF || UnitToCodePage1252(wUnit) != '?';
    });
}

// The stored form of a text, or nothing when it has none.
bool StoredText(wstring_view in_Text, std::string& io_Bytes) {
    if (!HasCodePage1252Form(in_Text)) {
        return false;
    }
    io_Bytes = NarrowText(in_Text);
    return true;
}

std::string UnsignedText(std::uint32_t in_lValue) {
    return std::to_string(in_lValue);
}

// The engine context of the calling thread's tables; null before the thread's first table.
std::shared_ptr<const void> ThreadTableContext() {
    const KrdSettingsCodeBase* pSettings = GetThreadCodeBaseSettings();
    return pSettings != nullptr ? pSettings->GetSharedContext() : nullptr;
}

// Deletes a closed table object. Its destructor finds no file to pack and notes that in the
// object's own status, which goes with it: the caller's operation did not fail.
void DeleteClosedTable(std::unique_ptr<KrdTable>& io_pTable) {
    io_pTable.reset();
}

wstring IndexedPreferenceKey(wstring_view in_Base, std::uint32_t in_lIndex) {
    wstring key(in_Base);
    key += WidenText(std::to_string(in_lIndex));
    return key;
}

}  // namespace

// One write as a single step under the table's lock: nobody else reads or changes the table
// in between, and what was written reaches the files before the lock goes back.
class KrdPreferences::WriteStep {
public:
    explicit WriteStep(KrdTable& io_Table) : m_Table(io_Table), m_bHeld(io_Table.HoldLock()) {}
    ~WriteStep() {
        if (m_bHeld) {
            if (!m_bFlushed) {
                // Only a step that changed nothing, or ended by an exception that tells its
                // failure, gets here: the flush has nothing to add to what the caller learns.
                static_cast<void>(m_Table.Flush());
            }
            // It answers false only for a lock this step did not take (m_bHeld says it did).
            static_cast<void>(m_Table.ReleaseLock());
        }
    }
    WriteStep(const WriteStep&) = delete;
    WriteStep& operator=(const WriteStep&) = delete;
    explicit operator bool() const { return m_bHeld; }
    // Writes the step's changes to the files: true when in_bDone (the step's changes were
    // made) and they are written; the table keeps the cause of a failure.
    bool Done(bool in_bDone) {
        m_bFlushed = true;
        return m_Table.Flush() == 0 && in_bDone;
    }

private:
    KrdTable& m_Table;
    bool m_bHeld;
    bool m_bFlushed = false;
};

KrdPreferences::KrdPreferences() = default;

KrdPreferences::KrdPreferences(const KrdPreferences& in_Source) {
    if (in_Source.IsOpen()) {
        Open(in_Source.m_sPath);
    }
}

KrdPreferences::~KrdPreferences() {
    m_pTable.reset();
    DeleteClosedTable(m_pSpareTable);
}

bool KrdPreferences::Open(const wstring& in_Path) {
    m_pTable.reset();
    m_sPath = in_Path;
    const std::shared_ptr<const void> pContext = ThreadTableContext();
    std::unique_ptr<KrdTable> pTable;
    if (m_pSpareTable && pContext && pContext == m_pTableContext) {
        pTable = std::move(m_pSpareTable);
    } else {
        DeleteClosedTable(m_pSpareTable);
        // A table object made while no compressor is published holds the tables' own.
        m_pTableCompressor = GetGlobalCompress();
        pTable = KrdFactory().CreateTable(1);
        // The factory's table set up this thread's context if it had none.
        m_pTableContext = ThreadTableContext();
    }
    if (!pTable || pTable->Open(in_Path, 0, 0, 0, 1) != 0) {
        return false;
    }
    m_pTable = std::move(pTable);
    return true;
}

void KrdPreferences::Close() {
    std::unique_ptr<KrdTable> pTable = std::move(m_pTable);
    if (!pTable) {
        return;
    }
    try {
        // As the destructor does: deletions still pending are packed before the files go. A pack
        // that fails leaves them marked, which no read stands on; the next pack takes them out.
        static_cast<void>(pTable->Pack(1));
        if (pTable->Close() != 0) {
            return;  // the object is dropped: its destructor lets go of what it still holds
        }
    } catch (...) {
        // A close has no answer to give: a pack or close the table layer refuses leaves the
        // pending deletions marked, which no read stands on, and the object is dropped.
        return;
    }
    // A table object that may hold the tables' compressor is not kept: keeping it would keep
    // that compressor alive. A use while none is published takes it; with the same one
    // published at the table's making and now, none was taken.
    if (m_pTableCompressor == nullptr || GetGlobalCompress() != m_pTableCompressor) {
        DeleteClosedTable(pTable);
        return;
    }
    m_pSpareTable = std::move(pTable);
}

// ---- key look-up -------------------------------------------------------------------------

const wstring& KrdPreferences::SoughtKey(wstring_view in_Key) {
    // The tag holds UPPER(NAME) blank-padded to the field's width: a shorter key is padded so
    // that it does not match longer keys that begin with it.
    ToUpperText(m_sSoughtKey, in_Key);
    if (m_sSoughtKey.size() < kKeyWidth) {
        m_sSoughtKey.resize(kKeyWidth, u' ');
    }
    return m_sSoughtKey;
}

bool KrdPreferences::FindKey(wstring_view in_Key) {
    if (!m_pTable || !HasCodePage1252Form(in_Key)) {
        return false;
    }
    return m_pTable->Seek(SoughtKey(in_Key), kNameTag, true) == 0;
}

bool KrdPreferences::FindNextOfKey(wstring_view in_Key) {
    return m_pTable->Seek(SoughtKey(in_Key), kNameTag, false) == 0;
}

bool KrdPreferences::ReadValue(std::vector<std::uint8_t>& io_Bytes) {
    const std::uint32_t lLength = m_pTable->GetFieldLength(kValueField);
    io_Bytes.assign(lLength, 0);
    if (lLength == 0) {
        return true;
    }
    return m_pTable->GetBytes(kValueField, io_Bytes.data(), lLength) ==
           static_cast<std::int32_t>(lLength);
}

bool KrdPreferences::ReadText(wstring& io_Text) {
    return m_pTable->GetString(kValueField, io_Text) == 0;
}

bool KrdPreferences::ValueEquals(const std::string& in_Bytes) {
    std::vector<std::uint8_t> stored;
    return ReadValue(stored) && stored.size() == in_Bytes.size() &&
           std::equal(stored.begin(), stored.end(), in_Bytes.begin(),
                      [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
}

// ---- setters -----------------------------------------------------------------------------

bool KrdPreferences::AppendRecord(wstring_view in_Key, const std::string& in_Bytes) {
    // The key is stored as written: the field pads it and cuts it at its width.
    return m_pTable->AppendStart() == 0 && m_pTable->Blank() == 0 &&
           m_pTable->AssignString(kNameField, in_Key) == 0 &&
           m_pTable->AssignBytes(kValueField,
                                 reinterpret_cast<const std::uint8_t*>(in_Bytes.data()),
                                 static_cast<std::uint32_t>(in_Bytes.size())) == 0 &&
           m_pTable->Append() == 0;
}

bool KrdPreferences::StoreValue(wstring_view in_Key, const std::string& in_Bytes) {
    if (!m_pTable || !HasCodePage1252Form(in_Key)) {
        return false;
    }
    WriteStep step(*m_pTable);
    if (!step) {
        return false;
    }
    if (!FindKey(in_Key)) {
        return step.Done(AppendRecord(in_Key, in_Bytes));
    }
    if (ValueEquals(in_Bytes)) {
        return true;
    }
    return step.Done(m_pTable->AssignBytes(kValueField,
                                           reinterpret_cast<const std::uint8_t*>(in_Bytes.data()),
                                           static_cast<std::uint32_t>(in_Bytes.size())) == 0);
}

bool KrdPreferences::SetString(wstring_view in_Key, wstring_view in_Text) {
    std::string bytes;
    return StoredText(in_Text, bytes) && StoreValue(in_Key, bytes);
}

bool KrdPreferences::SetLong(wstring_view in_Key, std::int32_t in_lValue) {
    return StoreValue(in_Key, UnsignedText(static_cast<std::uint32_t>(in_lValue)));
}

bool KrdPreferences::SetShort(wstring_view in_Key, std::int16_t in_sValue) {
    return StoreValue(in_Key, UnsignedText(static_cast<std::uint16_t>(in_sValue)));
}

bool KrdPreferences::SetByte(wstring_view in_Key, std::uint8_t in_Value) {
    return StoreValue(in_Key, UnsignedText(in_Value));
}

bool KrdPreferences::SetBool(wstring_view in_Key, bool in_bValue) {
    return SetByte(in_Key, in_bValue ? 1 : 0);
}

plat::Status KrdPreferences::GetLastStatus() const {
    return m_pTable ? m_pTable->GetLastStatus() : plat::Status();
}

bool KrdPreferences::SetBytes(wstring_view in_Key, const std::uint8_t* in_pBytes,
                              std::uint32_t in_lLength) {
    if (in_pBytes == nullptr && in_lLength != 0) {
        return false;
    }
    return StoreValue(in_Key,
                      in_lLength == 0
                          ? std::string()
                          : std::string(reinterpret_cast<const char*>(in_pBytes), in_lLength));
}

bool KrdPreferences::SetFromFile(wstring_view in_Key, const wstring& in_Path) {
    if (!m_pTable || !HasCodePage1252Form(in_Key)) {
        return false;
    }
    WriteStep step(*m_pTable);
    if (!step) {
        return false;
    }
    if (FindKey(in_Key)) {
        return step.Done(m_pTable->AssignFromFile(kValueField, in_Path) == 0);
    }
    return step.Done(m_pTable->AppendStart() == 0 && m_pTable->Blank() == 0 &&
                     m_pTable->AssignString(kNameField, in_Key) == 0 &&
                     m_pTable->AssignFromFile(kValueField, in_Path) == 0 &&
                     m_pTable->Append() == 0);
}

// ---- getters -----------------------------------------------------------------------------

bool KrdPreferences::GetString(wstring_view in_Key, wstring& io_Text) {
    io_Text.clear();
    return FindKey(in_Key) && ReadText(io_Text);
}

bool KrdPreferences::GetLong(wstring_view in_Key, std::int32_t& io_lValue) {
    wstring text;
    if (!FindKey(in_Key) || !ReadText(text)) {
        return false;
    }
    io_lValue = ParseDecimal(text);
    return true;
}

bool KrdPreferences::GetShort(wstring_view in_Key, std::int16_t& io_sValue) {
    wstring text;
    if (!FindKey(in_Key) || !ReadText(text)) {
        return false;
    }
    io_sValue = static_cast<std::int16_t>(TextToLong(text));
    return true;
}

bool KrdPreferences::GetByte(wstring_view in_Key, std::uint8_t& io_Value) {
    wstring text;
    if (!FindKey(in_Key) || !ReadText(text)) {
        return false;
    }
    io_Value = static_cast<std::uint8_t>(TextToLong(text));
    return true;
}

bool KrdPreferences::GetBool(wstring_view in_Key, bool& io_bValue) {
    wstring text;
    if (!FindKey(in_Key) || !ReadText(text)) {
        return false;
    }
    io_bValue = TextToLong(text) != 0;
    return true;
}

bool KrdPreferences::GetBytes(wstring_view in_Key, std::uint8_t* io_pBuffer,
                              std::uint32_t in_lLength) {
    if (!FindKey(in_Key)) {
        return false;
    }
    if (in_lLength == 0) {
        return true;
    }
    return io_pBuffer != nullptr && m_pTable->GetBytes(kValueField, io_pBuffer, in_lLength) >= 0;
}

std::int32_t KrdPreferences::GetValueLength(wstring_view in_Key) {
    if (!FindKey(in_Key)) {
        return -1;
    }
    return static_cast<std::int32_t>(m_pTable->GetFieldLength(kValueField));
}

bool KrdPreferences::ExportValueToFile(wstring_view in_Key, const wstring& in_Path) {
    // An empty value is no file's content (a book's picture left empty names no picture): an
    // empty file would stand where the caller's own default belongs.
    return FindKey(in_Key) && m_pTable->GetFieldLength(kValueField) > 0 &&
           m_pTable->ExportFieldToFile(kValueField, in_Path) == 0;
}

// ---- numbered keys -----------------------------------------------------------------------

bool KrdPreferences::HasIndexedKey(wstring_view in_Base, std::uint32_t in_lIndex) {
    return FindKey(IndexedPreferenceKey(in_Base, in_lIndex));
}

bool KrdPreferences::GetIndexedString(wstring_view in_Base, std::uint32_t in_lIndex,
                                      wstring& io_Text) {
    return GetString(IndexedPreferenceKey(in_Base, in_lIndex), io_Text);
}

bool KrdPreferences::GetIndexedByte(wstring_view in_Base, std::uint32_t in_lIndex,
                                    std::uint8_t& io_Value) {
    io_Value = 0;
    return GetByte(IndexedPreferenceKey(in_Base, in_lIndex), io_Value);
}

template <class T, class Read>
bool KrdPreferences::ReadList(wstring_view in_Base, std::vector<T>& io_List,
                              std::uint32_t in_lHighest, const T& in_Gap, Read in_Read) {
    io_List.clear();
    if (!m_pTable) {
        return false;
    }
    for (std::uint32_t i = 0;; ++i) {
        if (in_lHighest != 0 && i > in_lHighest) {
            break;
        }
        if (!FindKey(IndexedPreferenceKey(in_Base, i))) {
            if (in_lHighest == 0) {
                break;
            }
            io_List.push_back(in_Gap);
            continue;
        }
        wstring text;
        if (!ReadText(text)) {
            return false;
        }
        io_List.push_back(in_Read(text));
    }
    return true;
}

bool KrdPreferences::GetStringList(wstring_view in_Base, std::vector<wstring>& io_List,
                                   std::uint32_t in_lHighest) {
    return ReadList(in_Base, io_List, in_lHighest, wstring(),
                    [](const wstring& in_Text) { return in_Text; });
}

bool KrdPreferences::GetLongList(wstring_view in_Base, std::vector<std::int32_t>& io_List,
                                 std::uint32_t in_lHighest) {
    return ReadList(in_Base, io_List, in_lHighest, std::int32_t{0},
                    [](const wstring& in_Text) { return ParseDecimal(in_Text); });
}

bool KrdPreferences::GetShortList(wstring_view in_Base, std::vector<std::int16_t>& io_List,
                                  std::uint32_t in_lHighest) {
    return ReadList(in_Base, io_List, in_lHighest, std::int16_t{0}, [](const wstring& in_Text) {
        return static_cast<std::int16_t>(TextToLong(in_Text));
    });
}

bool KrdPreferences::GetByteList(wstring_view in_Base, std::vector<std::uint8_t>& io_List,
                                 std::uint32_t in_lHighest) {
    return ReadList(in_Base, io_List, in_lHighest, std::uint8_t{0}, [](const wstring& in_Text) {
        return static_cast<std::uint8_t>(TextToLong(in_Text));
    });
}

bool KrdPreferences::GetBoolList(wstring_view in_Base, std::vector<bool>& io_List,
                                 std::uint32_t in_lHighest, bool in_bGapValue) {
    std::vector<std::uint8_t> flags;
    const bool bRead =
        ReadList(in_Base, flags, in_lHighest, static_cast<std::uint8_t>(in_bGapValue),
                 [](const wstring& in_Text) { return std::uint8_t{TextToLong(in_Text) != 0}; });
    io_List.assign(flags.begin(), flags.end());
    return bRead;
}

bool KrdPreferences::ExportIndexedValues(wstring_view in_Base, const wstring& in_PathPrefix,
                                         std::uint32_t in_lHighest) {
    if (!m_pTable) {
        return false;
    }
    for (std::uint32_t i = 1; in_lHighest == 0 || i <= in_lHighest; ++i) {
        if (!FindKey(IndexedPreferenceKey(in_Base, i))) {
            if (in_lHighest == 0) {
                break;
            }
            continue;
        }
        if (m_pTable->ExportFieldToFile(kValueField,
                                        in_PathPrefix + WidenText(std::to_string(i))) != 0) {
            return false;
        }
    }
    return true;
}

// ---- several records under one key -------------------------------------------------------

bool KrdPreferences::AppendEntry(wstring_view in_Key, wstring_view in_Text) {
    std::string bytes;
    if (!m_pTable || !HasCodePage1252Form(in_Key) || !StoredText(in_Text, bytes)) {
        return false;
    }
    WriteStep step(*m_pTable);
    return step && step.Done(AppendRecord(in_Key, bytes));
}

bool KrdPreferences::GetAllValues(wstring_view in_Key, std::vector<wstring>& io_Values) {
    io_Values.clear();
    if (!m_pTable) {
        return false;
    }
    if (!FindKey(in_Key)) {
        return true;
    }
    do {
        wstring text;
        ReadText(text);
        io_Values.push_back(std::move(text));
    } while (FindNextOfKey(in_Key));
    return true;
}

bool KrdPreferences::SetAllValues(wstring_view in_Key, const std::vector<wstring>& in_Values) {
    if (!m_pTable || !HasCodePage1252Form(in_Key)) {
        return false;
    }
    std::vector<std::string> stored(in_Values.size());
    for (std::size_t i = 0; i < in_Values.size(); ++i) {
        if (!StoredText(in_Values[i], stored[i])) {
            return false;
        }
    }
    WriteStep step(*m_pTable);
    if (!step) {
        return false;
    }
    // The key's records in index order (their record order), taken before any change.
    std::vector<std::int32_t> records;
    for (bool bFound = FindKey(in_Key); bFound; bFound = FindNextOfKey(in_Key)) {
        records.push_back(m_pTable->GetRecordNumber());
    }
    bool bAll = true;
    // The existing records take the first values in place, so the list is never absent.
    const std::size_t lKept = std::min(records.size(), stored.size());
    for (std::size_t i = 0; i < lKept; ++i) {
        if (m_pTable->GoTo(records[i]) != 0) {
            bAll = false;
            continue;
        }
        if (!ValueEquals(stored[i]) &&
            m_pTable->AssignBytes(kValueField,
                                  reinterpret_cast<const std::uint8_t*>(stored[i].data()),
                                  static_cast<std::uint32_t>(stored[i].size())) != 0) {
            bAll = false;
        }
    }
    // Further values follow as new records, after every existing one in record order.
    for (std::size_t i = lKept; i < stored.size(); ++i) {
        bAll = AppendRecord(in_Key, stored[i]) && bAll;
    }
    // Surplus records go last; the pack runs only once the new list is whole in the files.
    if (records.size() > stored.size()) {
        for (std::size_t i = lKept; i < records.size(); ++i) {
            bAll = m_pTable->DeleteRecord(records[i]) == 0 && bAll;
        }
        bAll = m_pTable->Pack(1) == 0 && bAll;
    }
    return step.Done(bAll);
}

bool KrdPreferences::FindEntry(wstring_view in_Key, wstring_view in_Text) {
    for (bool bFound = FindKey(in_Key); bFound; bFound = FindNextOfKey(in_Key)) {
        wstring value;
        if (ReadText(value) && value == in_Text) {
            return true;
        }
    }
    return false;
}

bool KrdPreferences::RemoveEntry(wstring_view in_Key, wstring_view in_Text) {
    if (!m_pTable) {
        return false;
    }
    WriteStep step(*m_pTable);
    return step && step.Done(FindEntry(in_Key, in_Text) && m_pTable->DeleteRecord(-1) == 0 &&
                             m_pTable->Pack(1) == 0);
}

bool KrdPreferences::ReplaceEntryValue(wstring_view in_Key, wstring_view in_OldText,
                                       wstring_view in_NewText) {
    std::string bytes;
    if (!m_pTable || !StoredText(in_NewText, bytes)) {
        return false;
    }
    WriteStep step(*m_pTable);
    return step && step.Done(FindEntry(in_Key, in_OldText) &&
                             m_pTable->AssignBytes(
                                 kValueField, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                 static_cast<std::uint32_t>(bytes.size())) == 0);
}

bool KrdPreferences::GetAllNames(std::vector<wstring>& io_Names) {
    io_Names.clear();
    if (!m_pTable) {
        return false;
    }
    for (std::int16_t sAt = m_pTable->Top(nullptr); sAt == 0 && !m_pTable->IsEof();
         sAt = m_pTable->Skip(nullptr, 1)) {
        wstring name;
        if (m_pTable->GetString(kNameField, name) != 0) {
            return false;  // the table keeps the cause
        }
        io_Names.push_back(std::move(name));
    }
    // A move that fails short of the end leaves the table on a record: names would be missing.
    return m_pTable->IsEof();
}

bool KrdPreferences::GetPairs(wstring_view in_Key, std::vector<wstring>& io_Names,
                              std::vector<wstring>& io_Values) {
    io_Names.clear();
    io_Values.clear();
    wstring text;
    if (!FindKey(in_Key) || !ReadText(text)) {
        return false;
    }
    KrdInputFile input;
    input.SetText(NarrowText(text).c_str());
    while (input.ReadLine()) {
        wstring name;
        wstring value;
        if (!input.NextToken(name) || name.empty()) {
            continue;
        }
        input.NextToken(value);
        io_Names.push_back(std::move(name));
        io_Values.push_back(std::move(value));
    }
    return true;
}
