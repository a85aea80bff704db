/*
 * Keeps one key list per media type in the book's media query table and answers media-type queries
 * from those lists. An update runs BeginIndexUpdate, AddDocument per item, then EndIndexUpdate;
 * the keys gather in memory and reach the table only in the last step. A query needs Open first,
 * then RunQuery turns conditions into sources of one merged list, through which the result methods
 * page. Both paths share the open table, and EndIndexUpdate and FreeSearch both close it, so Open
 * must come again before a later query.
 */
#include "search/KrdQryHandlerMedia.h"

#include <span>

#include "datamodel/KrdDOType.h"
#include "datamodel/KrdDSListDS.h"
#include "datamodel/KrdFactory.h"
#include "datamodel/KrdLibraryKind.h"
#include "datamodel/KrdMediaIDListDS.h"
#include "datamodel/KrdQryCriteria.h"
#include "foundation/KruException.h"
#include "foundation/files/KruFileUtils.h"
#include "library/KrdBook.h"
#include "pages/KrdMediaDO.h"
#include "platform/ByteOrder.h"
#include "search/KrdQuery.h"
#include "storage/KrdTable.h"

namespace {

// The media query table in the book's folder.
constexpr wstring_view kMediaQueryTableName = u"\\MEDIA";
// The table kind of the media query table.
constexpr int kMediaQueryTableKind = 1;
// Open arguments: no create, not the safety mode, collation by bytes, shareable.
constexpr std::uint8_t kNoCreate = 0;
constexpr std::uint8_t kNoSafety = 0;
constexpr std::uint8_t kByteCollation = 0;
constexpr std::uint8_t kShareable = 1;
// LOCATION of a row whose keys stand in its IDLIST.
constexpr std::uint8_t kListedLocation = 3;
// DUPLICAT of a tree record: a later copy of a media-table item, or its first copy.
constexpr std::uint8_t kLaterCopy = 1;
// Written as text, so the stored byte is 48, the character 0, while a later copy holds the raw
// byte 1.
constexpr wstring_view kFirstCopy = u"0";
// A key that names a media-table item rather than a tree item.
constexpr std::uint32_t kMediaTableKeyBit = 0x80000000u;
constexpr std::uint32_t kKeyBytes = 4;

}  // namespace

KrdQryHandlerMedia::KrdQryHandlerMedia(KrdBook* in_pOwner) : KrdQryHandler(in_pOwner, nullptr) {}

// Defined here, where KrdTable and KrdDSListDS are complete types; the header only declares them,
// and the unique_ptr members need the full types to delete them.
KrdQryHandlerMedia::~KrdQryHandlerMedia() = default;

bool KrdQryHandlerMedia::OpenMediaQueryTable() {
    if (m_pMediaTable) {
        return true;
    }
    wstring path;
    if (m_pOwner != nullptr) {
        // The first location that has the file wins; if that file then fails to open, the second
        // location is not tried.
        for (const int lLocation : {KrdPathLocation::kDataOnly, KrdPathLocation::kSecondaryOnly}) {
            wstring candidate;
            m_pOwner->GetKindPath(candidate, KrdLibraryKind::kBookFolder, lLocation, true);
            if (candidate.empty()) {
                continue;
            }
            candidate += kMediaQueryTableName;
            if (TableFileExists(candidate, false)) {
                path = std::move(candidate);
                break;
            }
        }
    }
    // Also reached without an owner, since no location is searched then.
    if (path.empty()) {
        throw KruException(KruExceptionCode::kMediaTablesMissing);
    }
    // The table stays local until it has opened, so a failure leaves m_pMediaTable null and a
    // later call tries again.
    std::unique_ptr<KrdTable> pTable = KrdFactory().CreateTable(kMediaQueryTableKind);
    try {
        if (!pTable || pTable->Open(path, kNoCreate, kNoSafety, kByteCollation, kShareable) != 0) {
            return false;
        }
    } catch (const KruException& error) {
        if (error.GetCode() != KruExceptionCode::kTableOpenFailed) {
            throw;
        }
        // A damaged table: the book is noted for the reader to tell, with the table and why.
        if (m_pOwner != nullptr) {
            m_pOwner->NoteUnreadable(error.GetMessage());
        }
        return false;
    }
    m_pMediaTable = std::move(pTable);
    return true;
}

bool KrdQryHandlerMedia::Open() {
    if (!OpenMediaQueryTable()) {
        return false;
    }
    // A second Open keeps the existing list with its sources; FreeSearch is what drops them.
    if (!m_pMergedList) {
        m_pMergedList = std::make_unique<KrdDSListDS>(KrdDSType::kQuery, m_pOwner);
    }
    return true;
}

bool KrdQryHandlerMedia::Close() {
    return FreeSearch();
}

bool KrdQryHandlerMedia::AddAllDocuments() {
    return false;
}

bool KrdQryHandlerMedia::BeginIndexUpdate(std::uint32_t, std::int32_t, bool) {
    // The old state goes before the first step that can fail, so after a failed begin both
    // AddDocument and EndIndexUpdate refuse to work.
    m_Lists.clear();
    m_bUpdateOpen = false;
    if (KrdTable* pTarget = GetTarget()) {
        std::int16_t sAt = pTarget->Top(nullptr);
        for (; sAt == 0 && !pTarget->IsEof(); sAt = pTarget->Skip(nullptr, 1)) {
            // Every record starts as a later copy, so AddDocument has to mark only the first ones;
            // records refused or not fed keep this value.
            if (pTarget->AssignByte("DUPLICAT", kLaterCopy) != 0) {
                return false;  // the target keeps the cause
            }
        }
        if (!pTarget->IsEof()) {
            return false;  // a move failed short of the end: the target keeps the cause
        }
    }
    if (!OpenMediaQueryTable()) {
        return false;
    }
    KrdTable& table = *m_pMediaTable;
    m_lLargestType = 0;
    std::int16_t sAt = table.Top(nullptr);
    for (; sAt == 0 && !table.IsEof(); sAt = table.Skip(nullptr, 1)) {
        std::uint32_t lType = 0;
        // A row whose ID cannot be read does not raise the maximum but is still emptied below.
        if (table.GetUInt32("ID", lType) == 0 && lType > m_lLargestType) {
            m_lLargestType = lType;
        }
        if (table.AssignByte("LOCATION", kListedLocation) != 0 ||
            table.AssignBytes("IDLIST", nullptr, 0) != 0 || table.AssignUInt32("COUNT", 0) != 0) {
            return false;
        }
    }
    if (!table.IsEof()) {
        return false;  // a move failed short of the end: the table keeps the cause
    }
    // Lists are indexed directly by media type, so a largest type of 101 needs 102 slots, 0 to
    // 101.
    m_Lists.resize(static_cast<std::size_t>(m_lLargestType) + 1);
    m_bUpdateOpen = true;
    return true;
}

bool KrdQryHandlerMedia::AddDocument(KrdDO& io_Item) {
    auto* pMedia = dynamic_cast<KrdMediaDO*>(&io_Item);
    if (!m_bUpdateOpen || pMedia == nullptr) {
        return false;
    }
    const auto lType = static_cast<int>(KindNumber(pMedia->GetMediaType()));
    // The lists end at the table's largest media type: an item above it has no row to be
    // written into, and no list.
    if (lType < 0 || static_cast<std::uint32_t>(lType) > m_lLargestType) {
        return false;
    }
    const KrdDOID* pID = io_Item.GetID(nullptr, false);
    const std::uint32_t lItemID = pID != nullptr ? pID->GetValue() : 0;
    const std::uint32_t lMediaDBID = pMedia->GetMediaDBID();
    // Bit 31 keeps the two kinds of id apart: media-table id 501 becomes 0x800001F5, while a tree
    // item with id 501 and no media-table id stays 0x000001F5.
    const std::uint32_t lKey = lMediaDBID != 0 ? (lMediaDBID | kMediaTableKeyBit) : lItemID;
    KeyList& list = m_Lists[static_cast<std::size_t>(lType)];
    // A repeated key returns before the marking below, which is why a later copy keeps its
    // DUPLICAT value of 1. The check is per media type, so the same key under two types is listed
    // in both.
    if (!list.m_Seen.insert(lKey).second) {
        return true;
    }
    list.m_Keys.push_back(lKey);
    KrdTable* pTarget = GetTarget();
    // The item is listed; a first-copy mark that cannot be written makes the answer false.
    return pTarget == nullptr || pTarget->SeekUInt32(lItemID, "ID", true) != 0 ||
           pTarget->AssignString("DUPLICAT", kFirstCopy) == 0;
}

bool KrdQryHandlerMedia::EndIndexUpdate(bool) {
    if (!m_bUpdateOpen || !m_pMediaTable) {
        return false;
    }
    bool bWritten = true;
    KrdTable& table = *m_pMediaTable;
    // A type without a row is skipped, while a row whose type got no keys is written with an empty
    // list and COUNT 0.
    for (std::uint32_t lType = 1; lType <= m_lLargestType; ++lType) {
        if (table.SeekUInt32(lType, "ID", true) != 0) {
            continue;
        }
        const std::vector<std::uint32_t>& keys = m_Lists[lType].m_Keys;
        std::vector<std::uint8_t> bytes(keys.size() * kKeyBytes);
        for (std::size_t l = 0; l < keys.size(); ++l) {
            // Keys are stored low byte first: 0x009D8D81 becomes the bytes 81 8D 9D 00.
            plat::StoreLe32(bytes.data() + l * kKeyBytes, keys[l]);
        }
        // The earlier result stands last in the chain, so a failed row does not stop later rows
        // from being written, yet the final answer stays false. COUNT is written only after its
        // IDLIST succeeded.
        bWritten = table.AssignBytes("IDLIST", bytes.data(),
                                     static_cast<std::uint32_t>(bytes.size())) == 0 &&
                   table.AssignUInt32("COUNT", static_cast<std::uint32_t>(keys.size())) == 0 &&
                   bWritten;
    }
    m_Lists.clear();
    m_bUpdateOpen = false;
    // The table is closed even when a write failed; the next update opens it again.
    m_pMediaTable.reset();
    return bWritten;
}

bool KrdQryHandlerMedia::RunQuery(KrdQuery& io_Query) {
    // Both come from Open, so a query before it, or after FreeSearch, answers false.
    if (!m_pMergedList || !m_pMediaTable) {
        return false;
    }
    for (std::size_t l = 0; l < io_Query.GetConditionCount(); ++l) {
        const auto* pType =
            dynamic_cast<const KrdQryIDDO*>(io_Query.GetCondition(l)->GetCriterion());
        if (pType == nullptr || m_pOwner == nullptr) {
            continue;
        }
        const std::uint32_t lType = KindNumber(pType->GetMediaTypeValue());
        std::uint32_t lCount = 0;
        std::vector<std::uint8_t> bytes;
        // A missing row or a COUNT that cannot be read leaves the bytes empty and the query goes
        // on; only an IDLIST that fails to read stops it. Sources added for earlier conditions
        // then stay in the merged list.
        if (m_pMediaTable->SeekUInt32(lType, "ID", true) == 0 &&
            m_pMediaTable->GetUInt32("COUNT", lCount) == 0 &&
            !ReadFieldBytes(*m_pMediaTable, "IDLIST", bytes)) {
            return false;  // a list the table refuses is no empty list; the table keeps why
        }
        auto pSource = std::make_unique<KrdMediaIDListDS>(KrdDSType::kQuery);
        // Each source gets a tree table object of its own, so the sources do not share a record
        // position.
        std::unique_ptr<KrdTable> pTree = m_pOwner->OpenMediaTable();
        if (pTree) {
            pSource->Attach(std::move(pTree), KrdDOType::kQLMedia);
        }
        pSource->SetTagName("MEDIA");
        pSource->SetOwner(m_pOwner);
        pSource->SetSortKind(io_Query.GetOrderMode());
        pSource->SetMediaType(MediaTypeFromStored(static_cast<std::uint8_t>(lType)));
        // SetSource cuts the count to the ids the bytes hold.
        pSource->SetSource(lCount, std::span<const std::uint8_t>(bytes));
        // The release ends this function's ownership, leaving the source to the list. Sources add
        // up: another query without FreeSearch and Open between them extends the same list.
        m_pMergedList->AddSource(pSource.release());
    }
    return true;
}

bool KrdQryHandlerMedia::FreeSearch() {
    // Dropping the table also cuts off an update in progress, whose EndIndexUpdate then answers
    // false.
    m_pMergedList.reset();
    m_pMediaTable.reset();
    return true;
}

std::unique_ptr<KrdDO> KrdQryHandlerMedia::FirstResult(std::uint8_t& io_Score) {
    // The score is set even when no hit follows, so a caller's old value does not survive a null
    // answer.
    io_Score = 0;
    return m_pMergedList ? m_pMergedList->First() : nullptr;
}

std::unique_ptr<KrdDO> KrdQryHandlerMedia::NextResult(std::uint8_t& io_Score) {
    io_Score = 0;
    return m_pMergedList ? m_pMergedList->Next(nullptr) : nullptr;
}

std::unique_ptr<KrdDO> KrdQryHandlerMedia::PreviousResult(std::uint8_t& io_Score) {
    io_Score = 0;
    return m_pMergedList ? m_pMergedList->Previous(nullptr) : nullptr;
}

std::unique_ptr<KrdDO> KrdQryHandlerMedia::LastResult(std::uint8_t& io_Score) {
    io_Score = 0;
    return m_pMergedList ? m_pMergedList->Last() : nullptr;
}

std::unique_ptr<KrdDO> KrdQryHandlerMedia::FetchResult(std::uint32_t in_lIndex,
                                                       std::uint8_t& io_Score) {
    io_Score = 0;
    return m_pMergedList ? m_pMergedList->GoTo(in_lIndex) : nullptr;
}

std::uint32_t KrdQryHandlerMedia::GetSearchCounts(int* io_pSearched, int* io_pTotal) {
    if (m_pMergedList) {
        return m_pMergedList->GetCount(io_pSearched, io_pTotal);
    }
    // Without a list both outputs become 0 and thus equal, which ends a caller's polling at once.
    if (io_pSearched != nullptr) {
        *io_pSearched = 0;
    }
    if (io_pTotal != nullptr) {
        *io_pTotal = 0;
    }
    return 0;
}

bool KrdQryHandlerMedia::IsReady() {
    return true;
}

std::uint32_t KrdQryHandlerMedia::GetCurrentIndex() {
    return m_pMergedList ? m_pMergedList->GetPosition() : 0;
}

std::unique_ptr<KrdDO> KrdQryHandlerMedia::FindResultByText(const wstring& in_Text, int in_lFirst,
                                                            int in_lLast, bool in_bClamp,
                                                            std::uint8_t& io_Score) {
    io_Score = 0;
    return m_pMergedList ? m_pMergedList->FindByName(in_Text, in_lFirst, in_lLast, in_bClamp)
                         : nullptr;
}

std::unique_ptr<KrdDO> KrdQryHandlerMedia::NotifyChange(int in_lKind, KrdDO* in_pItem) {
    return m_pMergedList ? m_pMergedList->OnEvent(in_lKind, in_pItem) : nullptr;
}

bool KrdQryHandlerMedia::HasMergedList() {
    // A list alone is not enough: after Open the answer still depends on the list having a cursor.
    return m_pMergedList && m_pMergedList->HasCursor();
}

std::unique_ptr<KrdDO> KrdQryHandlerMedia::GetLastItem() {
    return m_pMergedList ? m_pMergedList->GetPending() : nullptr;
}

bool KrdQryHandlerMedia::ConfirmQuery(KrdQuery*, std::int32_t) {
    return true;
}
