// Index tags: creating the table and its production index, listing tags, selecting the order,
// positions and seeks.
#include <algorithm>
#include <cmath>
#include "foundation/KruText.h"

#include "platform/fs/FileOperations.h"
#include "platform/xbase/DbfHeader.h"
#include "platform/xbase/IndexedTable.h"
#include "platform/xbase/TableFileName.h"
#include "storage/KrdBigEndianKey.h"
#include "storage/KrdTableCodebase.h"
#include "storage/KrdTableFiles.h"
#include "storage/KrdTableLock.h"
#include "storage/KrdTablePaths.h"
#include "storage/KrdThreadTableState.h"

using plat::xbase::DataFile;
using plat::xbase::EngineResult;

namespace {

plat::xbase::IndexedTable* IndexOf(const KrdTableHandle& in_Handle) {
    return in_Handle ? dynamic_cast<plat::xbase::IndexedTable*>(in_Handle->AttachedIndex())
                     : nullptr;
}

// The collation of the creation option an opener gives (see KrdTable::Open).
plat::xbase::CdxCollation CreationCollation(std::uint8_t in_CreationOption) {
    return in_CreationOption == 1 ? plat::xbase::CdxCollation::kNoCase
                                  : plat::xbase::CdxCollation::kMachine;
}

std::vector<plat::xbase::CdxTagDefinition> TagDefinitions(const KrdTagList& in_Tags) {
    std::vector<plat::xbase::CdxTagDefinition> tags;
    for (const KrdTagInfo& tag : in_Tags.GetTags()) {
        tags.push_back(plat::xbase::CdxTagDefinition{
            tag.m_Name, tag.m_Expression, tag.m_Filter.value_or(std::string()),
            tag.m_sUnique == KrdTagInfo::kUniqueCode,
            tag.m_sDescending == KrdTagInfo::kDescendingCode});
    }
    return tags;
}

// Record-number order of a table without an index: the place of the current record.
double RecordOrderPosition(plat::xbase::DataFile& io_File) {
    std::int32_t lCount = io_File.RecordCount();
    std::int32_t lAt = io_File.RecordNumber();
    if (lAt < 1) {
        return io_File.IsEof() ? 1.0 : 0.0;
    }
    return lCount <= 1 ? 0.0 : static_cast<double>(lAt - 1) / (lCount - 1);
}

EngineResult GoToRecordOrderPosition(plat::xbase::DataFile& io_File, double in_Position) {
    std::int32_t lCount = io_File.RecordCount();
    if (lCount < 1) {
        return io_File.Top();
    }
    double position = std::clamp(in_Position, 0.0, 1.0);
    return io_File.Go(1 + static_cast<std::int32_t>(std::llround(position * (lCount - 1))));
}

// A table whose data file was made but whose index could not be (a full disk) leaves no
// files: a data file without its index would be taken for the table by the next run, which
// then could neither open it nor create it anew. (The data file's own create removes what
// it made when it fails; a create refused before it touched anything removes nothing.)
// What a seek that fails could not do, for its message.
constexpr const char* kSeekAction = "seek a key in";

void RemoveHalfMadeTable(const std::string& in_HostBase) {
    for (const char* pExtension : {".dbf", ".fpt", ".cdx"}) {
        // Best effort: the index's failure is the one reported.
        plat::fs::RemoveHostFile(plat::xbase::TableFileName(in_HostBase, pExtension).string())
            .IgnoreError();
    }
}

}  // namespace

KrdTableAnswer KrdTableCodebase::CreateTable(const std::string& in_Base,
                                             const std::string& in_HostBase) {
    m_pContext->GetSettings().m_bReadOnly = false;
    // No manager may keep the files that are about to be replaced.
    NotifyFileReplacedA(in_Base.c_str());
    // A read-only file is never replaced, whoever runs the program.
    if (HasReadOnlyTableFileA(in_Base.c_str())) {
        return Failed(plat::Status::Failure(
            plat::ErrorCode::ReadOnly,
            "cannot replace the table " + in_HostBase + ": a file of it is read-only"));
    }
    std::vector<plat::xbase::FieldDefinition> fields;
    for (const KrdFieldInfo& field : m_Fields.GetFields()) {
        fields.push_back(
            plat::xbase::FieldDefinition{field.m_Name, field.m_cType, field.m_wLength,
                                         static_cast<std::uint8_t>(field.m_wDecimals)});
    }
    m_pContext->ClearError();
    std::unique_ptr<DataFile> pFile = DataFile::Create(*m_pContext, in_HostBase, fields);
    if (!pFile) {
        return Failed(m_pContext->LastFailure());
    }
    if (!m_Tags.IsEmpty() &&
        (!plat::xbase::IndexedTable::Create(*pFile, TagDefinitions(m_Tags),
                                            CreationCollation(m_CreationOption)) ||
         pFile->SetProductionIndexFlag(true) != EngineResult::kOk)) {
        KrdTableAnswer failed = Failed(m_pContext->LastFailure());
        pFile.reset();
        RemoveHalfMadeTable(in_HostBase);
        return failed;
    }
    m_Handle = KrdTableHandle(m_pContext, std::move(pFile));
    SetLastStatus({});
    return {};
}

std::unique_ptr<DataFile> KrdTableCodebase::OpenDataFile(const std::string& in_HostBase,
                                                         plat::Status& io_Cause) {
    m_pContext->ClearError();
    std::unique_ptr<DataFile> pFile = DataFile::Open(*m_pContext, in_HostBase);
    if (!pFile) {
        // The file layer's reason: not found, read-only, in use, damaged, with the file's path.
        io_Cause = m_pContext->LastFailure();
        return nullptr;
    }
    // The production index opens with its table; a table whose index cannot be opened is
    // not opened (its tags would go out of step with its records).
    m_pContext->ClearError();
    if (!plat::xbase::IndexedTable::OpenProduction(*pFile) && m_pContext->ErrorCode() != 0) {
        // The engine's text names the index, and for a tag it cannot evaluate the tag, its
        // expression and why.
        io_Cause = m_pContext->LastFailure();
        return nullptr;
    }
    return pFile;
}

std::unique_ptr<DataFile> KrdTableCodebase::WritableAfterClearingReadOnly(
    std::unique_ptr<DataFile> in_pOpen, const std::string& in_Base, const std::string& in_HostBase,
    plat::Status& io_Cause) {
    if (!ClearTableFilesReadOnlyA(in_Base.c_str())) {
        return in_pOpen;
    }
    // The reader's handle and its locks go before the table is opened for writing.
    in_pOpen.reset();
    return OpenDataFile(in_HostBase, io_Cause);
}

void KrdTableCodebase::SelectTagAnew(const char* in_pTag) {
    std::string_view tag = in_pTag != nullptr ? in_pTag : "";
    if (plat::xbase::IndexedTable* pIndex = IndexOf(m_Handle)) {
        pIndex->Select(tag);
    } else {
        m_Handle->SelectOrder(nullptr);
    }
    m_SelectedTag = tag;
    m_bTagSelected = true;
}

std::unique_ptr<KrdTagInfo> KrdTableCodebase::FirstTag() {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    if (!lock) {
        return nullptr;
    }
    m_lTagCursor = 0;
    return NextTag();
}

std::unique_ptr<KrdTagInfo> KrdTableCodebase::NextTag() {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    plat::xbase::IndexedTable* pIndex = lock ? IndexOf(m_Handle) : nullptr;
    if (pIndex == nullptr) {
        return nullptr;
    }
    std::vector<plat::xbase::IndexTagInfo> tags = pIndex->Tags();
    if (m_lTagCursor >= tags.size()) {
        return nullptr;
    }
    const plat::xbase::IndexTagInfo& tag = tags[m_lTagCursor++];
    auto pTag = std::make_unique<KrdTagInfo>();
    pTag->m_Name = tag.m_Name;
    pTag->m_Expression = tag.m_Expression;
    if (!tag.m_Filter.empty()) {
        pTag->m_Filter = tag.m_Filter;
    }
    pTag->m_sUnique = tag.m_sUnique;
    pTag->m_sDescending = tag.m_bDescending ? KrdTagInfo::kDescendingCode : std::int16_t{0};
    return pTag;
}

KrdTableAnswer KrdTableCodebase::CreateIndex(wstring_view in_Name) {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    constexpr const char* kAction = "create the index of";
    if (!lock || !m_Handle || m_bReadOnly) {
        return Refused(static_cast<bool>(lock), kAction, true);
    }
    if (!m_LostDefinition.IsOk()) {
        return Failed(m_LostDefinition);
    }
    // The engine keeps one index per table, its production index base + ".cdx".
    if (!in_Name.empty()) {
        return Cannot(plat::ErrorCode::Unsupported, kAction,
                      "a table has one index, its production index, not " + NarrowText(in_Name));
    }
    m_bTagSelected = false;
    // The tags' collation is the one the opener gives for the table (its definition), never
    // the thread's setting for new tables nor what an old or half-written index file says:
    // binary keys made under the letters collation fold together (letters of either case)
    // and seeks land on other records.
    auto pIndex = plat::xbase::IndexedTable::Create(*m_Handle, TagDefinitions(m_Tags),
                                                    CreationCollation(m_CreationOption));
    if (pIndex && m_Handle->SetProductionIndexFlag(true) == EngineResult::kOk) {
        return {};
    }
    return EngineFailed(EngineResult::kFailed, kAction);
}

KrdTableAnswer KrdTableCodebase::CheckIndex() {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    if (!lock || !m_Handle) {
        return Refused(static_cast<bool>(lock), "check the index of");
    }
    plat::xbase::IndexedTable* pIndex = IndexOf(m_Handle);
    if (pIndex == nullptr) {
        return {};
    }
    plat::Status checked = pIndex->CheckAgainstRecords();
    if (!checked) {
        return Failed(std::move(checked));
    }
    return {};
}

double KrdTableCodebase::GetPosition(const char* in_pTag) {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    if (!lock) {
        return -1.0;
    }
    if (!m_Handle) {
        return 0.0;
    }
    SelectTag(in_pTag);
    plat::xbase::IndexedTable* pIndex = IndexOf(m_Handle);
    return pIndex != nullptr ? pIndex->Position() : RecordOrderPosition(*m_Handle);
}

KrdTableAnswer KrdTableCodebase::SetPosition(double in_Position, const char* in_pTag) {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    if (!lock || !m_Handle) {
        return Refused(static_cast<bool>(lock), "move in the records of");
    }
    SelectTag(in_pTag);
    plat::xbase::IndexedTable* pIndex = IndexOf(m_Handle);
    EngineResult result = pIndex != nullptr ? pIndex->SetPosition(in_Position)
                                            : GoToRecordOrderPosition(*m_Handle, in_Position);
    // Never left on a marked record: on to the next live one, or back to the last.
    KrdTableAnswer reached = SkipDeleted(1, result);
    if (reached.IsDone() || !m_Handle->IsEof()) {
        return reached;
    }
    return Bottom(in_pTag);
}

KrdTableAnswer KrdTableCodebase::SeekKey(const std::string& in_Key, const char* in_pTag,
                                         bool in_bFromStart) {
    KrdTableLockGuard lock(*m_pSemaphore, m_bLockHeld);
    if (!lock || !m_Handle) {
        return Refused(static_cast<bool>(lock), kSeekAction);
    }
    SelectTag(in_pTag);
    plat::xbase::IndexedTable* pIndex = IndexOf(m_Handle);
    if (pIndex == nullptr) {
        // Keys are sought in a tag: a table without its index cannot answer whether the key
        // is there.
        return Cannot(plat::ErrorCode::NotFound, kSeekAction, "it has no index");
    }
    using plat::xbase::IndexSeek;
    IndexSeek found = pIndex->Seek(in_Key, in_bFromStart);
    while (found == IndexSeek::kExact && m_Handle->IsDeleted()) {
        found = pIndex->Seek(in_Key, false);
    }
    if (found == IndexSeek::kFailed) {
        // The index could not be read (damaged, or the host refused): not a key not found.
        return EngineFailed(EngineResult::kFailed, kSeekAction);
    }
    // A key not found is no failure: the answer says so, and GetLastStatus is success.
    SetLastStatus({});
    return found == IndexSeek::kExact ? KrdTableAnswer() : KrdTableAnswer::NoneThere();
}

// ---- the seek kinds: each builds its key --------------------------------------------------

KrdTableAnswer KrdTableCodebase::SeekStringPair(wstring_view in_First, wstring_view in_Second,
                                                const char* in_pTag, bool in_bFromStart) {
    return SeekKey(NarrowText(in_First) + NarrowText(in_Second), in_pTag, in_bFromStart);
}

KrdTableAnswer KrdTableCodebase::SeekStringIntPair(std::int32_t in_lValue, wstring_view in_Text,
                                                   const char* in_pTag, bool in_bFromStart) {
    std::string key;
    KrdBigEndianKey::Append32(key, static_cast<std::uint32_t>(in_lValue));
    return SeekKey(key + NarrowText(in_Text), in_pTag, in_bFromStart);
}

KrdTableAnswer KrdTableCodebase::SeekByteString(std::uint8_t in_Value, wstring_view in_Text,
                                                const char* in_pTag, bool in_bFromStart) {
    return SeekKey(static_cast<char>(in_Value) + NarrowText(in_Text), in_pTag, in_bFromStart);
}

KrdTableAnswer KrdTableCodebase::SeekStringByte(wstring_view in_Text, std::uint8_t in_Value,
                                                const char* in_pTag, bool in_bFromStart) {
    return SeekKey(NarrowText(in_Text) + static_cast<char>(in_Value), in_pTag, in_bFromStart);
}

KrdTableAnswer KrdTableCodebase::SeekInt32Pair(std::int32_t in_lFirst, std::int32_t in_lSecond,
                                               const char* in_pTag, bool in_bFromStart) {
    std::string key;
    KrdBigEndianKey::Append32(key, static_cast<std::uint32_t>(in_lFirst));
    KrdBigEndianKey::Append32(key, static_cast<std::uint32_t>(in_lSecond));
    return SeekKey(key, in_pTag, in_bFromStart);
}

KrdTableAnswer KrdTableCodebase::SeekUInt32(std::uint32_t in_lValue, const char* in_pTag,
                                            bool in_bFromStart) {
    std::string key;
    KrdBigEndianKey::Append32(key, in_lValue);
    return SeekKey(key, in_pTag, in_bFromStart);
}

KrdTableAnswer KrdTableCodebase::SeekInt16(std::int16_t in_sValue, const char* in_pTag,
                                           bool in_bFromStart) {
    std::string key;
    KrdBigEndianKey::Append16(key, static_cast<std::uint16_t>(in_sValue));
    return SeekKey(key, in_pTag, in_bFromStart);
}

KrdTableAnswer KrdTableCodebase::SeekByte(std::uint8_t in_Value, const char* in_pTag,
                                          bool in_bFromStart) {
    return SeekKey(std::string(1, static_cast<char>(in_Value)), in_pTag, in_bFromStart);
}

KrdTableAnswer KrdTableCodebase::SeekInt32(std::int32_t in_lValue, const char* in_pTag,
                                           bool in_bFromStart) {
    return SeekUInt32(static_cast<std::uint32_t>(in_lValue), in_pTag, in_bFromStart);
}

KrdTableAnswer KrdTableCodebase::SeekBytes(const std::uint8_t* in_pKey, std::uint32_t in_lLength,
                                           const char* in_pTag, bool in_bFromStart) {
    if (in_pKey == nullptr && in_lLength != 0) {
        return Cannot(plat::ErrorCode::InvalidName, kSeekAction, "no key bytes given");
    }
    return SeekKey(std::string(reinterpret_cast<const char*>(in_pKey), in_lLength), in_pTag,
                   in_bFromStart);
}

KrdTableAnswer KrdTableCodebase::SeekString(wstring_view in_Text, const char* in_pTag,
                                            bool in_bFromStart) {
    return SeekKey(NarrowText(in_Text), in_pTag, in_bFromStart);
}

KrdTableAnswer KrdTableCodebase::Seek(wstring_view in_Key, const char* in_pTag,
                                      bool in_bFromStart) {
    NarrowText(m_SoughtKey, in_Key);
    return SeekKey(m_SoughtKey, in_pTag, in_bFromStart);
}
