#include "storage/KrdTableCodebase.h"

#include <chrono>
#include <thread>

#include "foundation/KruException.h"
#include "foundation/KruText.h"
#include "foundation/sync/KruSemaphore.h"
#include "platform/fs/CodePage.h"
#include "storage/KrdSettings.h"
#include "storage/KrdTableFiles.h"
#include "storage/KrdTableLock.h"
#include "storage/KrdTableManager.h"
#include "storage/KrdThreadTableState.h"
#include "storage/compress/KrdCompress.h"

using plat::xbase::AccessMode;
using plat::xbase::Collation;
using plat::xbase::DataFile;
using plat::xbase::EngineResult;

namespace {

// What a failing end of a batch could not do, for its message.
constexpr const char* kEndBatchAction = "write the batch's records of";
// What a failing definition of a field or tag could not do, for its message.
constexpr const char* kDefineAction = "define a field or tag of";

// The thread's engine context, created with the thread's first table object.
KrdSettingsCodeBase& ThreadSettings() {
    KrdSettingsCodeBase* pSettings = GetThreadCodeBaseSettings();
    if (pSettings == nullptr) {
        pSettings = new KrdSettingsCodeBase;
        SetThreadCodeBaseSettings(pSettings);
    }
    return *pSettings;
}

void EnsureThreadManager() {
    if (dynamic_cast<KrdTableManager*>(GetThreadCurrentObject()) == nullptr) {
        RegisterTableManager(new KrdTableManager);
    }
}

}  // namespace

KrdTable::~KrdTable() = default;

KrdTableAnswer KrdTable::SeekStringPair(wstring_view, wstring_view, const char*, bool) {
    return KrdTableAnswer::NoneThere();
}

KrdTableAnswer KrdTable::SeekStringIntPair(std::int32_t, wstring_view, const char*, bool) {
    return KrdTableAnswer::NoneThere();
}

KrdTableAnswer KrdTable::Seek(wstring_view in_Key, const char* in_pTag, bool in_bFromStart) {
    return SeekString(in_Key, in_pTag, in_bFromStart);
}

wstring TableOpenFailedMessage(wstring_view in_Path, const plat::Status& in_Cause) {
    wstring message(in_Path);
    switch (in_Cause.Code()) {
        case plat::ErrorCode::None:
        case plat::ErrorCode::NotFound:
        case plat::ErrorCode::PathNotFound:
            // A table that is not there: the path says it all, as it always did.
            return message;
        default:
            break;
    }
    // The status speaks UTF-8 (host paths); the system's texts are code page 1252.
    std::string cause;
    if (!plat::fs::Utf8ToCp1252(in_Cause.Message(), cause)) {
        cause = in_Cause.Message();
    }
    message += u": " + WidenText(cause);
    return message;
}

KrdTableCodebase::KrdTableCodebase() {
    bool bNoSharing = GetThreadTableFlag() != 0;
    m_bUnlockAfterAppend = !bNoSharing;
    m_pContext = ThreadSettings().GetSharedContext();
    if (!bNoSharing) {
        EnsureThreadManager();
        m_bUsesManager = true;
    }
    m_CompressHold.Ensure();
    m_pSemaphore = std::make_unique<KruSemaphore>();
}

KrdTableCodebase::~KrdTableCodebase() {
    // Nothing may leave a destructor: a pack that cannot reopen the table (code 9) or a
    // semaphore failure (code 12) ends here, and the files are disposed of all the same.
    try {
        // Nobody is left to hear a pack that fails: the marked records stay, still marked.
        static_cast<void>(Pack());
    } catch (...) {
    }
    try {
        KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
        // Nobody is left to hear a close that fails: the files are let go all the same.
        DisposeHandle().IgnoreError();
    } catch (...) {
        DisposeHandle().IgnoreError();
    }
    if (m_bLockHeldByCaller) {
        try {
            // The lock goes with the semaphore object whatever the release answers.
            static_cast<void>(ReleaseLock());
        } catch (...) {
        }
    }
}

bool KrdTableCodebase::HoldLock() {
    constexpr const char* kAction = "hold the lock of";
    if (m_bLockHeld) {
        return Cannot(plat::ErrorCode::InUse, kAction, "this table object holds it already")
            .IsDone();
    }
    if (!m_pSemaphore->Wait(KrdTableLockGuard::kWaitMilliseconds)) {
        return Refused(false, kAction).IsDone();
    }
    m_bLockHeld = true;
    m_bLockHeldByCaller = true;
    return true;
}

bool KrdTableCodebase::ReleaseLock() {
    if (!m_bLockHeldByCaller) {
        return false;
    }
    m_bLockHeldByCaller = false;
    m_bLockHeld = false;
    return m_pSemaphore->Release();
}

bool KrdTableCodebase::BeginBatch() {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    if (!lock || !m_Handle || !WritableAgain()) {
        return Refused(static_cast<bool>(lock), "begin a batch of", true) == 0;
    }
    return Checked(m_Handle->BeginBatch(DataFile::BatchKind::kPrivate), "begin a batch of") == 0;
}

bool KrdTableCodebase::EndBatch() {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    if (!lock || !m_Handle) {
        return Refused(static_cast<bool>(lock), kEndBatchAction) == 0;
    }
    if (!m_Handle->IsInBatch()) {
        return Cannot(plat::ErrorCode::Unsupported, "end a batch of", "none was begun").IsDone();
    }
    // The records the batch held are lost when they cannot be written: the cause names the
    // file and why (a full disk).
    return Checked(m_Handle->EndBatch(), kEndBatchAction) == 0;
}

KrdTableManager* KrdTableCodebase::Manager() const {
    return m_bUsesManager ? dynamic_cast<KrdTableManager*>(GetThreadCurrentObject()) : nullptr;
}

// ---- the thread's engine state ----------------------------------------------------------

void KrdTableCodebase::DeleteSettings() {
    // The thread's record is cleared too, so that a later table object of the thread starts
    // a new context instead of reaching the deleted one. Open tables and kept files keep
    // the old context alive until they close.
    delete GetThreadCodeBaseSettings();
    SetThreadCodeBaseSettings(nullptr);
}

void KrdTableCodebase::DeleteTableManager() {
    auto* pManager = dynamic_cast<KrdTableManager*>(GetThreadCurrentObject());
    if (pManager == nullptr) {
        return;
    }
    // Unregistered first: from then on no announcement of another thread can reach it.
    UnregisterTableManager(pManager);
    pManager->CloseAll();
    delete pManager;
    m_bUsesManager = false;
}

// ---- definitions -------------------------------------------------------------------------

bool KrdTableCodebase::IsOpen() {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    return lock && static_cast<bool>(m_Handle);
}

KrdTableAnswer KrdTableCodebase::AddFieldInfo(const KrdFieldInfo* in_pInfo) {
    if (in_pInfo == nullptr) {
        return Cannot(plat::ErrorCode::InvalidName, kDefineAction, "no field given");
    }
    return AddField(in_pInfo->m_Name.c_str(), in_pInfo->m_cType, in_pInfo->m_wLength,
                    in_pInfo->m_wDecimals);
}

KrdTableAnswer KrdTableCodebase::AddField(const char* in_pName, char in_cType,
                                          std::uint16_t in_wLength, std::uint16_t in_wDecimals) {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    if (!lock) {
        return DefinitionLost();
    }
    if (in_pName == nullptr) {
        return Cannot(plat::ErrorCode::InvalidName, kDefineAction, "a field without a name");
    }
    std::string name(in_pName);
    if (name.size() > KrdFieldInfo::kMaxNameLength) {
        name.resize(KrdFieldInfo::kMaxNameLength);
    }
    m_Fields.Add(KrdFieldInfo{name, in_cType, in_wLength, in_wDecimals});
    return {};
}

KrdTableAnswer KrdTableCodebase::AddTagInfo(const KrdTagInfo* in_pInfo) {
    if (in_pInfo == nullptr) {
        return Cannot(plat::ErrorCode::InvalidName, kDefineAction, "no tag given");
    }
    return AddTag(in_pInfo->m_Name.c_str(), in_pInfo->m_Expression.c_str(),
                  in_pInfo->m_Filter ? in_pInfo->m_Filter->c_str() : nullptr,
                  in_pInfo->m_sUnique == KrdTagInfo::kUniqueCode,
                  in_pInfo->m_sDescending == KrdTagInfo::kDescendingCode, false);
}

KrdTableAnswer KrdTableCodebase::AddTag(const char* in_pName, const char* in_pExpression,
                                        const char* in_pFilter, bool in_bUnique,
                                        bool in_bDescending, bool in_bUpper) {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    if (!lock) {
        return DefinitionLost();
    }
    if (in_pName == nullptr || in_pExpression == nullptr) {
        return Cannot(plat::ErrorCode::InvalidName, kDefineAction,
                      "a tag without a name or an expression");
    }
    KrdTagInfo tag;
    tag.m_Name = in_pName;
    if (tag.m_Name.size() > KrdTagInfo::kMaxNameLength) {
        // A name cut short would no longer select its tag: walks and seeks by the name given
        // would find no tag.
        return Failed(plat::Status::Failure(plat::ErrorCode::TooLong,
                                            "tag name \"" + tag.m_Name + "\" is longer than " +
                                                std::to_string(KrdTagInfo::kMaxNameLength) +
                                                " characters, the most an index tag name holds"));
    }
    tag.m_Expression = in_bUpper ? "UPPER(" + std::string(in_pExpression) + ")" : in_pExpression;
    if (in_pFilter != nullptr) {
        tag.m_Filter = in_pFilter;
    }
    tag.m_sUnique = in_bUnique ? KrdTagInfo::kUniqueCode : 0;
    tag.m_sDescending = in_bDescending ? KrdTagInfo::kDescendingCode : 0;
    m_Tags.Add(std::move(tag));
    return {};
}

std::unique_ptr<KrdFieldInfo> KrdTableCodebase::GetFieldInfo() {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    if (!lock || !m_Handle) {
        return nullptr;
    }
    m_Fields.Clear();
    for (const plat::xbase::FieldLayout& field : m_Handle->Layout().m_Fields) {
        m_Fields.Add(KrdFieldInfo{field.m_Name, field.m_cType, field.m_sLength, field.m_Decimals});
    }
    return GetNextFieldInfo();
}

std::unique_ptr<KrdFieldInfo> KrdTableCodebase::GetNextFieldInfo() {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    const KrdFieldInfo* pField = lock ? m_Fields.Next() : nullptr;
    return pField != nullptr ? std::make_unique<KrdFieldInfo>(*pField) : nullptr;
}

bool KrdTableCodebase::SetAutoOpen(bool in_bAutoOpen) {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    if (!lock) {
        return false;
    }
    m_pContext->GetSettings().m_bAutoOpenIndex = in_bAutoOpen;
    return true;
}

KrdTableAnswer KrdTableCodebase::DefinitionLost() {
    KrdTableAnswer refused = Refused(false, kDefineAction);
    if (m_LostDefinition.IsOk()) {
        m_LostDefinition = refused.GetStatus();
    }
    return refused;
}

// ---- opening and closing -----------------------------------------------------------------

KrdTableAnswer KrdTableCodebase::Open(wstring_view in_Path, std::uint8_t in_Create,
                                      std::uint8_t /*in_Reserved*/, std::uint8_t in_CreationOption,
                                      std::uint8_t in_Shareable) {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    if (!lock) {
        return Failed(LockNotGiven("cannot open " + plat::fs::Cp1252ToUtf8(NarrowText(in_Path))));
    }
    // A table opened again lets go of the files it had first; whether they could be let go
    // has no bearing on the open, which answers for itself.
    DisposeHandle().IgnoreError();
    m_Path = wstring(in_Path);
    // The data file's name as the caller gave it, without folder (the extension is not part
    // of a base path): made once here, as every item read from the table asks for it.
    const std::size_t lNameStart = m_Path.find_last_of(u"\\/:");
    m_TableName = ToLowerText(lNameStart == wstring::npos ? m_Path : m_Path.substr(lNameStart + 1));
    m_CreationOption = in_CreationOption;
    m_Shareable = in_Shareable;
    plat::xbase::Settings& settings = m_pContext->GetSettings();
    settings.m_Access = in_Shareable != 0 ? AccessMode::kShared : AccessMode::kDenyWrite;

    // The path is mapped as the drive map stands now: a kept file is the table only while the
    // path still leads to it (TakeByKey closes it otherwise).
    const plat::Status mapped = m_Location.Find(in_Path);
    const std::string& base = m_Location.GetBase();
    const std::string& hostBase = m_Location.GetHostBase();
    if (in_Create != 0) {
        settings.m_Collation = in_CreationOption == 1 ? Collation::kGeneral : Collation::kMachine;
        m_bReadOnly = false;
        if (!mapped) {
            return Failed(mapped);
        }
        if (!m_LostDefinition.IsOk()) {
            return Failed(m_LostDefinition);
        }
        return CreateTable(base, hostBase);
    }

    settings.m_bReadOnly = false;
    m_bReadOnly = false;
    m_ReadOnlyCause = {};
    KrdTableManager* pManager = Manager();
    if (pManager != nullptr && mapped) {
        m_Handle = pManager->TakeByKey(m_Location.GetKey(), m_Location.GetDataIdentity());
        if (m_Handle) {
            m_bReadOnly = m_Handle->IsReadOnly();
            SetLastStatus({});
            return {};
        }
    }
    std::unique_ptr<DataFile> pFile;
    // Why the last attempt failed: the engine's number is cleared between the attempts, the
    // reason is kept here.
    plat::Status cause = mapped;
    if (mapped) {
        pFile = OpenDataFile(hostBase, cause);
        if (pFile && pFile->IsReadOnly()) {
            // A file of the table is read-only (tables copied from a CD keep the attribute):
            // it is cleared and the table opened for writing; where it cannot be cleared the
            // table stays open for reading. The engine's open has looked at every file, so a
            // table whose files are writable costs no look of its own here.
            pFile = WritableAfterClearingReadOnly(std::move(pFile), base, hostBase, cause);
        }
        if (!pFile && pManager != nullptr) {
            // A cached copy of this thread or another may hold the files: close them, try again.
            m_pContext->ClearError();
            NotifyFileReplacedA(base.c_str());
            pFile = OpenDataFile(hostBase, cause);
        }
        if (!pFile) {
            m_pContext->ClearError();
            settings.m_bReadOnly = true;
            m_bReadOnly = true;
            // Kept for a write refused later: why the table could only be opened for reading.
            m_ReadOnlyCause = cause;
            pFile = OpenDataFile(hostBase, cause);
        }
    }
    if (!pFile) {
        // The message is the path; the cause follows it unless the table is simply not there.
        SetLastStatus(cause);
        throw KruException(KruExceptionCode::kTableOpenFailed,
                           TableOpenFailedMessage(in_Path, cause), cause);
    }
    m_bReadOnly = m_bReadOnly || pFile->IsReadOnly();
    m_Handle = KrdTableHandle(m_pContext, std::move(pFile));
    SetLastStatus({});
    return {};
}

bool KrdTableCodebase::WritableAgain() {
    if (!m_bReadOnly) {
        return true;
    }
    if (!m_Handle || m_Handle->IsInBatch()) {
        return false;
    }
    // The path as the drive map stands now, as an open maps it.
    if (!m_Location.Find(m_Path)) {
        return false;
    }
    const std::string hostBase = m_Location.GetHostBase();
    // Nothing was ever changed through a read-only handle, so the new handle only needs the
    // record the old one stood on.
    const std::int32_t lRecord = m_Handle->RecordNumber();
    plat::xbase::Settings& settings = m_pContext->GetSettings();
    using Clock = std::chrono::steady_clock;
    const Clock::time_point giveUpAt = Clock::now() + plat::xbase::FileHandle::kLockWait;
    constexpr auto kPause = std::chrono::milliseconds(20);
    for (;;) {
        settings.m_Access = m_Shareable != 0 ? AccessMode::kShared : AccessMode::kDenyWrite;
        settings.m_bReadOnly = false;
        // A handle of this table that denies writing would deny this one too: it goes first.
        if (m_Shareable == 0) {
            static_cast<void>(m_Handle.Close());  // read-only: it has nothing to write
        }
        plat::Status cause;
        std::unique_ptr<DataFile> pFile = OpenDataFile(hostBase, cause);
        m_pContext->ClearError();
        if (pFile && !pFile->IsReadOnly()) {
            static_cast<void>(m_Handle.Close());  // read-only: it has nothing to write
            m_Handle = KrdTableHandle(m_pContext, std::move(pFile));
            m_bReadOnly = false;
            m_ReadOnlyCause = {};
            m_bTagSelected = false;
            if (lRecord > 0) {
                static_cast<void>(m_Handle->Go(lRecord));
            }
            return true;
        }
        if (!m_Handle) {
            // Opened for reading again, as before the attempt.
            settings.m_bReadOnly = true;
            plat::Status again;
            if (std::unique_ptr<DataFile> pReading = OpenDataFile(hostBase, again)) {
                m_Handle = KrdTableHandle(m_pContext, std::move(pReading));
                if (lRecord > 0) {
                    static_cast<void>(m_Handle->Go(lRecord));
                }
            }
            m_pContext->ClearError();
        }
        // Only another program that keeps others from writing is waited for, as a lock is.
        if (pFile || cause.Code() != plat::ErrorCode::InUse || Clock::now() >= giveUpAt ||
            !m_Handle) {
            if (!pFile && !cause.IsOk()) {
                m_ReadOnlyCause = cause;
            }
            return false;
        }
        std::this_thread::sleep_for(kPause);
    }
}

KrdTableAnswer KrdTableCodebase::Close() {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    if (!lock) {
        return Refused(false, "close");
    }
    return KrdTableAnswer(DisposeHandle());
}

plat::Status KrdTableCodebase::DisposeHandle() {
    m_bTagSelected = false;
    if (!m_Handle) {
        return {};
    }
    // A batch ends with this object's use of the handle (a kept handle is no longer this
    // object's to write with); records it could not write make the close fail, with the cause.
    plat::Status ended;
    if (m_Handle->IsInBatch()) {
        ended = Checked(m_Handle->EndBatch(), kEndBatchAction).GetStatus();
    }
    KrdTableManager* pManager = Manager();
    if (pManager != nullptr && m_Shareable != 0) {
        // Kept under the key its open made.
        pManager->KeepByKey(m_Location.GetKey(), std::move(m_Handle));
        m_Handle = KrdTableHandle();
        return ended;
    }
    if (!m_Handle.Close() && ended.IsOk()) {
        return EngineFailed(EngineResult::kFailed, "close").GetStatus();
    }
    return ended;
}

// ---- records -----------------------------------------------------------------------------

KrdTableAnswer KrdTableCodebase::LockRecord() {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    if (!lock || !m_Handle) {
        return Refused(static_cast<bool>(lock), "lock a record of");
    }
    if (m_Handle->RecordNumber() < 1) {
        return EngineFailed(EngineResult::kEof, "lock a record of");
    }
    return Kept(m_Handle->LockRecord(), "lock a record of");
}

KrdTableAnswer KrdTableCodebase::Flush() {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    if (!lock || !m_Handle) {
        return Refused(static_cast<bool>(lock), "flush");
    }
    return Kept(m_Handle->Flush(), "flush");
}

KrdTableAnswer KrdTableCodebase::AppendStart() {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    if (!lock || !m_Handle || !WritableAgain()) {
        return Refused(static_cast<bool>(lock), "start a record of", true);
    }
    return Checked(m_Handle->AppendStart(), "start a record of");
}

KrdTableAnswer KrdTableCodebase::Blank() {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    if (!lock || !m_Handle) {
        return Refused(static_cast<bool>(lock), "blank the record of");
    }
    return Checked(m_Handle->Blank(), "blank the record of");
}

KrdTableAnswer KrdTableCodebase::Append() {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    if (!lock || !m_Handle) {
        return Refused(static_cast<bool>(lock), "append a record to");
    }
    // The engine writes the header's count and date with the record.
    EngineResult result = m_Handle->Append();
    if (result != EngineResult::kOk) {
        return Kept(result, "append a record to");
    }
    // A record that cannot be unlocked or flushed is not known to be in the file: the append
    // fails with that cause.
    if (m_bUnlockAfterAppend) {
        if (KrdTableAnswer unlocked = Unlock(); !unlocked.IsDone()) {
            return unlocked;
        }
    }
    return Checked(m_Handle->Flush(), "append a record to");
}

KrdTableAnswer KrdTableCodebase::WriteRecord() {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    if (!lock || !m_Handle || !WritableAgain()) {
        return Refused(static_cast<bool>(lock), "write a record of", true);
    }
    if (m_Handle->Write() != EngineResult::kOk) {
        return EngineFailed(EngineResult::kFailed, "write a record of");
    }
    return Checked(m_Handle->Flush(), "write a record of");
}

KrdTableAnswer KrdTableCodebase::Unlock() {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    if (!lock || !m_Handle || m_bReadOnly) {
        return Refused(static_cast<bool>(lock), "unlock", true);
    }
    if (KrdTableAnswer unlocked = Checked(m_Handle->Unlock(), "unlock"); !unlocked.IsDone()) {
        return unlocked;
    }
    // The flush writes the changed record: its failure is that write's.
    return Checked(m_Handle->Flush(), "write a record of");
}

std::int32_t KrdTableCodebase::GetRecordCount() {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    if (!lock) {
        return -1;
    }
    return m_Handle ? m_Handle->RecordCount() : 0;
}

std::int32_t KrdTableCodebase::GetRecordNumber() {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    if (!lock) {
        return -1;
    }
    return m_Handle ? m_Handle->RecordNumber() : 0;
}

// ---- names -------------------------------------------------------------------------------

bool KrdTableCodebase::GetTableName(wstring& io_Name) {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    io_Name.clear();
    if (!lock || !m_Handle) {
        return false;
    }
    io_Name = m_TableName;
    return true;
}

bool KrdTableCodebase::HasField(const char* in_pField) {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    return lock && FindField(in_pField) != nullptr;
}
