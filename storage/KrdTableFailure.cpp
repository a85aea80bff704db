// The reasons a table operation records when it fails (see KrdTable::GetLastStatus).
#include "foundation/KruText.h"
#include "platform/fs/CodePage.h"
#include "storage/KrdTableCodebase.h"
#include "storage/KrdTableLock.h"

using plat::xbase::EngineResult;

namespace {

// "cannot <action> <path>": the table's base path as its caller gave it, or "the table" when
// none is open.
std::string WhatFailed(const char* in_pAction, const wstring& in_Path) {
    return std::string("cannot ") + in_pAction + " " +
           (in_Path.empty() ? std::string("the table")
                            : plat::fs::Cp1252ToUtf8(NarrowText(in_Path)));
}

}  // namespace

KrdTableAnswer KrdTableCodebase::NotThere(const char* in_pAction, const std::string& in_Why) {
    return Cannot(plat::ErrorCode::NotFound, in_pAction, in_Why);
}

KrdTableAnswer KrdTableCodebase::Cannot(plat::ErrorCode in_Code, const char* in_pAction,
                                        const std::string& in_Why) {
    return Failed(plat::Status::Failure(in_Code, WhatFailed(in_pAction, m_Path) + ": " + in_Why));
}

KrdTableAnswer KrdTableCodebase::Unrecorded(plat::ErrorCode in_Code, const char* in_pAction,
                                            const std::string& in_Why) const {
    return KrdTableAnswer(
        plat::Status::Failure(in_Code, WhatFailed(in_pAction, m_Path) + ": " + in_Why));
}

KrdTableAnswer KrdTableCodebase::FieldRefused(bool in_bLocked, const char* in_pAction,
                                              const char* in_pField) {
    if (!in_bLocked) {
        return Refused(false, in_pAction);
    }
    if (!m_Handle) {
        return Unrecorded(plat::ErrorCode::NotFound, in_pAction, "it is not open");
    }
    return Unrecorded(
        plat::ErrorCode::NotFound, in_pAction,
        std::string("it has no field ") + (in_pField != nullptr ? in_pField : "(none)"));
}

KrdTableAnswer KrdTableCodebase::Failed(plat::Status in_Cause) {
    SetLastStatus(in_Cause);
    return KrdTableAnswer(std::move(in_Cause));
}

plat::Status KrdTableCodebase::LockNotGiven(const std::string& in_What) const {
    // The wait is bounded: its holder may be stopped. The message names the lock that guards
    // the tables and who holds it.
    const std::string holder = m_pSemaphore->DescribeHolder();
    return plat::Status::Failure(
        plat::ErrorCode::InUse,
        in_What + ": the lock of the tables, " + m_pSemaphore->LockPath().string() +
            ", was not given within " +
            std::to_string(KrdTableLockGuard::kWaitMilliseconds / 1000) + " seconds" +
            (holder.empty() ? std::string() : " (" + holder + " holds it)"));
}

KrdTableAnswer KrdTableCodebase::Refused(bool in_bLocked, const char* in_pAction,
                                         bool in_bWriting) {
    const std::string what = WhatFailed(in_pAction, m_Path);
    if (!in_bLocked) {
        return Failed(LockNotGiven(what));
    }
    if (!m_Handle) {
        // A table whose Open failed: the reason the caller needs is why it is not open, which
        // that Open kept, not that this operation found it closed.
        if (!GetLastStatus().IsOk()) {
            return Failed(GetLastStatus());
        }
        return Failed(plat::Status::Failure(plat::ErrorCode::NotFound, what + ": it is not open"));
    }
    if (in_bWriting && m_bReadOnly) {
        // When the open for writing failed, its cause says why (a read-only file system,
        // another program that keeps others from writing the table, ...), and its code too.
        const std::string why =
            m_ReadOnlyCause.IsOk() ? std::string() : ": " + m_ReadOnlyCause.Message();
        const plat::ErrorCode code =
            m_ReadOnlyCause.IsOk() ? plat::ErrorCode::ReadOnly : m_ReadOnlyCause.Code();
        return Failed(plat::Status::Failure(code, what + ": it is open read-only" + why));
    }
    return Failed(plat::Status::Failure(plat::ErrorCode::Io, what));
}

bool KrdTableCodebase::NamesOwnFile(const std::string& in_Text) const {
    if (!m_Handle) {
        return false;
    }
    for (const std::string& file :
         {m_Location.GetHostBase(), m_Handle->DataPath().string(), m_Handle->MemoPath().string()}) {
        if (!file.empty() && in_Text.find(file) != std::string::npos) {
            return true;
        }
    }
    return false;
}

KrdTableAnswer KrdTableCodebase::EngineFailed(EngineResult in_Result, const char* in_pAction) {
    // The engine's text names the host file and the cause (a lock: the record and the file
    // another open holds it in); its code and host error number stay with it. The file is
    // named once: by the engine's text when it names a file of this table.
    const plat::Status cause = m_pContext->LastFailure();
    const std::string what =
        WhatFailed(in_pAction, NamesOwnFile(cause.Message()) ? wstring() : m_Path);
    if (in_Result == EngineResult::kEof || in_Result == EngineResult::kBof) {
        return Failed(plat::Status::Failure(plat::ErrorCode::NotFound,
                                            WhatFailed(in_pAction, m_Path) + ": no such record"));
    }
    if (in_Result == EngineResult::kLocked) {
        return Failed(plat::Status::Failure(
            plat::ErrorCode::InUse,
            what + ": " +
                (cause.IsOk() ? std::string("another open holds its lock") : cause.Message())));
    }
    return Failed(
        plat::Status::Failure(cause.Code(), what + ": " + cause.Message(), cause.HostError()));
}
