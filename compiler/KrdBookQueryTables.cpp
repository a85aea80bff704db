// The query tables of a compiled book: one table per query type of the book's query-type
// table that is answered from a table, named after the type's query name, listing for each
// media object of the book the values it has for that field.
#include <string>

#include "compiler/KrdBookCompiler.h"
#include "datamodel/KrdFactory.h"
#include "datamodel/KrdLibraryKind.h"
#include "datamodel/KrdQryCriteria.h"
#include "datamodel/KrdQueryType.h"
#include "foundation/KruException.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruFolderTree.h"
#include "foundation/files/KruPathText.h"
#include "foundation/files/KruWholeFile.h"
#include "library/KrdOpenTable.h"
#include "library/KrdQLBook.h"
#include "pages/KrdQLMediaDO.h"
#include "platform/TestKillPoint.h"
#include "search/IndexBookItems.h"
#include "search/KrdQryHandlerVerity.h"
#include "storage/KrdTable.h"
#include "storage/tables/KrdQryTable.h"

namespace {

// The query name whose table holds each object's media type number.
const wstring kMediaQueryName = u"MEDIA";

}  // namespace

bool KrdBookCompiler::LoadQueryTypes(KrdQryTypeList& io_Types) {
    if (!m_pBook) {
        return true;
    }
    wstring path;
    if (!m_pBook->GetKindPath(path, KrdLibraryKind::kTemplateQueryTable,
                              KrdPathLocation::kDataOrSecondary, false)) {
        return true;  // no query-type table: no query tables
    }
    std::unique_ptr<KrdTable> pTable = OpenExistingTable(kTableType, path);
    if (!pTable || pTable->Top(nullptr) != 0) {
        return true;
    }
    while (!pTable->IsEof()) {
        auto pType = std::make_unique<KrdQryTypeDO>();
        if (!pType->ReadRecord(*pTable)) {
            return TableStepFailed(path, CauseOf(pTable->GetLastStatus()));
        }
        const KrdQueryType lCode = pType->GetQueryType();
        // Codes 0 and 5 to 8 are full-text fields; above 8 there is no table class.
        if (lCode >= KrdQueryType::kFirstWithTable && lCode <= KrdQueryType::kLastWithTable) {
            const wstring name = pType->GetQueryName();
            if (KrdQryHandlerVerity::IsZoneName(name)) {
                io_Types.push_back(std::move(pType));
            } else {
                // The name becomes a file name of the compile folder: only a plain one does.
                AskMessage(kRefusedNameMessage, &name);
            }
        }
        if (pTable->Skip(nullptr, 1) != 0) {
            break;
        }
    }
    return true;
}

bool KrdBookCompiler::QueryTablesExist() {
    KrdQryTypeList types;
    LoadQueryTypes(types);
    for (const std::unique_ptr<KrdQryTypeDO>& pType : types) {
        if (!FileExists(CompilePath(pType->GetQueryName()), false)) {
            return false;
        }
    }
    return true;
}

void KrdBookCompiler::DeleteQueryTables(const wstring& in_sFolder) {
    // The mark goes first: tables without it are never taken for complete ones.
    wstring mark = in_sFolder;
    AppendBackslash(mark);
    DeleteFileAt(mark + kCompletionMarkName);
    KrdQryTypeList types;
    LoadQueryTypes(types);
    for (const std::unique_ptr<KrdQryTypeDO>& pType : types) {
        DeleteTableFiles(in_sFolder, pType->GetQueryName(), false);
    }
}

bool KrdBookCompiler::IsRoadComplete() {
    return FileExists(CompilePath(kCompletionMarkName), true) && QueryTablesExist();
}

bool KrdBookCompiler::MarkRoadComplete() {
    static constexpr char kMarkText[] = "complete\r\n";
    return WriteBytesToFile(CompilePath(kCompletionMarkName), kMarkText, sizeof kMarkText - 1);
}

void KrdBookCompiler::KillPoint(const char* in_pPoint) {
    plat::KillAtTestPoint("QUILLORA_COMPILE_KILL_AT", in_pPoint);
}

void KrdBookCompiler::TableNotMade(const KrdQLTable& in_Table) {
    AskTableMessage(kTableNotMadeMessage, in_Table);
}

void KrdBookCompiler::AskTableMessage(std::int32_t in_lMessage, const KrdQLTable& in_Table) {
    const wstring& path = in_Table.GetBasePath();
    const KrdTable* pTable = in_Table.GetTable();
    if (pTable == nullptr || pTable->GetLastStatus().IsOk()) {
        AskMessage(in_lMessage, &path);
        return;
    }
    const wstring cause = WidenText(CauseOf(pTable->GetLastStatus()));
    AskMessage(in_lMessage, &path, &cause);
}

bool KrdBookCompiler::ReindexTable(KrdQLTable& io_Table, bool in_bPack) {
    const wstring& path = io_Table.GetBasePath();
    try {
        if (!io_Table.Reindex(false)) {
            const KrdTable* pTable = io_Table.GetTable();
            return TableStepFailed(path, pTable != nullptr ? CauseOf(pTable->GetLastStatus())
                                                           : std::string("no table object"));
        }
        // A table the re-index left closed has no deletion of its object pending: a pack
        // would have nothing to remove.
        if (KrdTable* pTable = io_Table.GetTable();
            in_bPack && pTable != nullptr && pTable->IsOpen() && pTable->Pack() != 0) {
            return TableStepFailed(path, CauseOf(pTable->GetLastStatus()));
        }
    } catch (const KruException& error) {
        // The table layer refused the files (code 9: they do not open again).
        return TableStepFailed(path, error);
    }
    return true;
}

std::unique_ptr<KrdQryTable> KrdBookCompiler::OpenQueryTable(const KrdQryTypeDO& in_Type) {
    std::unique_ptr<KrdQryTable> pTable =
        KrdFactory().CreateQryTable(static_cast<unsigned>(KindNumber(in_Type.GetQueryType())));
    if (!pTable || !m_pBook) {
        return pTable;
    }
    wstring templatePath;
    m_pBook->GetKindPath(templatePath, KrdLibraryKind::kTemplatePath,
                         KrdPathLocation::kDataOrSecondary, false);
    pTable->AttachInFolder(CompilePath(in_Type.GetQueryName()), templatePath, kTableType, this);
    return pTable;
}

void KrdBookCompiler::OpenQueryTables(const KrdQryTypeList& in_Types, bool in_bCreate,
                                      KrdQryTableList& io_Tables) {
    OpenEveryQueryTable(in_Types, in_bCreate, io_Tables);
}

bool KrdBookCompiler::OpenEveryQueryTable(const KrdQryTypeList& in_Types, bool in_bCreate,
                                          KrdQryTableList& io_Tables) {
    bool bAllOpen = true;
    for (const std::unique_ptr<KrdQryTypeDO>& pType : in_Types) {
        std::unique_ptr<KrdQryTable> pTable = OpenQueryTable(*pType);
        bool bOpen = false;
        if (pTable) {
            try {
                if (in_bCreate) {
                    pTable->CreateTable();
                }
                bOpen = pTable->OpenIfClosed(pType->GetQueryName());
            } catch (const KruException& error) {
                bOpen = TableStepFailed(pTable->GetBasePath(), error);  // files the layer refuses
            }
        }
        bAllOpen = bAllOpen && bOpen;
        io_Tables.push_back(std::move(pTable));
    }
    return bAllOpen;
}

void KrdBookCompiler::AddMediaToQueryTables(const KrdQryTypeList& in_Types,
                                            KrdQryTableList& io_Tables, KrdMediaDO& io_Media,
                                            std::int32_t in_lAdd) {
    const std::size_t lCount = std::min(in_Types.size(), io_Tables.size());
    for (std::size_t i = 0; i < lCount; ++i) {
        KrdQryTable* pTable = io_Tables[i].get();
        if (pTable == nullptr) {
            continue;
        }
        const wstring name = in_Types[i]->GetQueryName();
        std::vector<wstring> values;
        if (name == kMediaQueryName) {
            const std::string number = std::to_string(KindNumber(io_Media.GetMediaType()));
            values.emplace_back(number.begin(), number.end());
        } else {
            io_Media.GetIndexFieldText(name, values);
        }
        for (const wstring& value : values) {
            if (in_lAdd == 1) {
                pTable->AddHit(value);
            } else {
                pTable->RemoveHit(value);
            }
        }
    }
}

bool KrdBookCompiler::CloseQueryTables(KrdQryTableList& io_Tables) {
    bool bClosed = true;
    for (std::unique_ptr<KrdQryTable>& pTable : io_Tables) {
        if (!pTable) {
            continue;
        }
        // CloseTree answers true in every table class: it only ends the walk of a tree.
        static_cast<void>(pTable->CloseTree());
        // A table that did not open (an update's book may lack one) holds no change to index.
        if (KrdTable* pOpen = pTable->GetTable(); pOpen != nullptr && pOpen->IsOpen()) {
            bClosed = ReindexTable(*pTable, true) && bClosed;
        }
        pTable.reset();
    }
    io_Tables.clear();
    return bClosed;
}

bool KrdBookCompiler::BuildQueryTables() {
    bool bResult = true;
    DeleteQueryTables(m_Folder2);
    AskMessage(18);
    KrdQryTypeList types;
    LoadQueryTypes(types);
    KrdQryTableList tables;
    if (!OpenEveryQueryTable(types, true, tables)) {
        bResult = false;
    }

    std::unique_ptr<KrdTable> pTree;
    if (m_pBook) {
        try {
            pTree = m_pBook->OpenTreeTable(0);
        } catch (const KruException& error) {
            bResult = TableStepFailed(CompilePath(u"tree"), error);
            pTree.reset();
        }
    }
    const std::int32_t lCount = pTree ? std::max(pTree->GetRecordCount(), 0) : 0;
    ReportProgress(1, lCount, 2, 0, 0);
    std::int32_t lCounter = 1;
    if (bResult && pTree && pTree->Top(nullptr) == 0) {
        KrdQLMediaDO item;
        item.SetOwner(m_pBook.get());
        while (!pTree->IsEof()) {
            // A record that cannot be read would go on with the previous item's id.
            if (!item.ReadRecord(*pTree)) {
                bResult = TableStepFailed(CompilePath(u"tree"), CauseOf(pTree->GetLastStatus()));
                break;
            }
            const unsigned placement = item.GetPlacement();
            const bool bMoved = pTree->Skip(nullptr, 1) == 0;
            ++lCounter;
            if (placement != kEmbeddedPlacement && placement != kSecondMediumPlacement) {
                AddMediaToQueryTables(types, tables, item, 1);
                KillPoint("query-record");
                if (!ReportProgress(lCounter, lCount, 2, 0, 0)) {
                    bResult = false;
                    break;
                }
            }
            if (!bMoved) {
                break;
            }
        }
    }
    pTree.reset();
    ReportProgress(lCount, lCount, 2, 0, 0);
    if (!CloseQueryTables(tables)) {
        bResult = false;
    }
    KillPoint("query-built");
    AskMessage(152);
    if (!bResult) {
        // Partly filled tables would pass for complete ones: the next compile builds them.
        for (const std::unique_ptr<KrdQryTypeDO>& pType : types) {
            DeleteTableFiles(m_Folder2, pType->GetQueryName(), false);
        }
    }
    return bResult;
}
