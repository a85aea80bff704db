#include "storage/KrdCompiler.h"

#include "foundation/KruException.h"
#include "foundation/KruText.h"
#include "platform/fs/CodePage.h"

wstring MessageNumberText(std::uint32_t in_lValue) {
    wstring text;
    FormatULong(text, in_lValue, true);
    return text;
}

void KrdCompiler::SetFolders(const wstring& in_Folder1, const wstring& in_Folder2,
                             const wstring& in_Folder3, std::uint32_t in_lUserData) {
    m_Folder1 = in_Folder1;
    m_Folder2 = in_Folder2;
    m_Folder3 = in_Folder3;
    m_lUserData = in_lUserData;
}

std::int32_t KrdCompiler::AskMessage(std::int32_t in_lNumber, const wstring* in_pText1,
                                     const wstring* in_pText2, const wstring* in_pText3) {
    if (!m_MessageCallback) {
        return 0;
    }
    return m_MessageCallback(m_lUserData, in_lNumber, in_pText1, in_pText2, in_pText3,
                             KrdMessageKind::kAsk);
}

void KrdCompiler::NotifyMessage(std::int32_t in_lNumber, const wstring* in_pText1,
                                const wstring* in_pText2, const wstring* in_pText3) {
    if (m_MessageCallback) {
        m_MessageCallback(m_lUserData, in_lNumber, in_pText1, in_pText2, in_pText3,
                          KrdMessageKind::kNotify);
    }
}

std::int32_t KrdCompiler::AskNumberMessage(std::int32_t in_lNumber, std::uint32_t in_lValue) {
    const wstring value = MessageNumberText(in_lValue);
    return AskMessage(in_lNumber, &value);
}

bool KrdCompiler::AskTwoNumberMessage(std::int32_t in_lNumber, std::uint32_t in_lValue1,
                                      std::uint32_t in_lValue2) {
    const wstring value1 = MessageNumberText(in_lValue1);
    const wstring value2 = MessageNumberText(in_lValue2);
    return AskMessage(in_lNumber, &value1, &value2) != 0;
}

bool KrdCompiler::ReportProgress(std::int32_t in_lA, std::int32_t in_lB, std::int32_t in_lC,
                                 std::int32_t in_lD, std::int32_t in_lE) {
    return !m_ProgressCallback || m_ProgressCallback(in_lA, in_lB, in_lC, in_lD, in_lE);
}

std::int32_t KrdCompiler::CallStepCallback(std::int32_t in_lValue) {
    return m_StepCallback ? m_StepCallback(in_lValue) : 0;
}

bool KrdCompiler::TableStepFailed(const wstring& in_Path, const std::string& in_Cause) {
    const wstring cause = WidenText(in_Cause);
    AskMessage(kTableStepFailedMessage, &in_Path, &cause);
    return false;
}

bool KrdCompiler::TableStepFailed(const wstring& in_Path, const KruException& in_Error) {
    return TableStepFailed(in_Path, CauseOf(in_Error));
}

std::string KrdCompiler::CauseOf(const KruException& in_Error) {
    return in_Error.GetStatus().IsOk() ? std::string(in_Error.what())
                                       : CauseOf(in_Error.GetStatus());
}

std::string KrdCompiler::CauseOf(const plat::Status& in_Cause) {
    std::string cause;
    if (!plat::fs::Utf8ToCp1252(in_Cause.Message(), cause)) {
        cause = in_Cause.Message();
    }
    return cause;
}
