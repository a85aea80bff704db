// Helpers shared by the data-object tests: a table laid out like the library's tree tables.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datamodel/KrdDO.h"
#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdListDS.h"
#include "storage/TableTestSupport.h"

namespace krd::testing {

// One record of the sample tree table.
struct SampleRecord {
    std::uint32_t m_lId;
    std::string m_Name;
    std::uint32_t m_lParent = 0;
    std::uint32_t m_lChildNum = 0;
    std::uint8_t m_DOType = StoredDOType(KrdDOType::kAnnotation).GetValue();  // as stored
};

class DataSourceTest : public TableTest {
protected:
    // A table at Base(in_Name) with the fields ID, NAME, NAMESORT, DOTYPE, PARENTID, CHILDNUM,
    // NUMCHILD and the tags ID, NAME (UPPER(NAMESORT)) and TREE (PARENTID+CHILDNUM), holding
    // the records in order. Closed again; answers its base path.
    wstring CreateTreeTable(const std::vector<SampleRecord>& in_Records,
                            const std::string& in_Name = "tree") {
        KrdTableCodebase table;
        AddTreeFields(table);
        EXPECT_EQ(0, table.Open(Base(in_Name), 1, 0, 0, 0));
        for (const SampleRecord& record : in_Records) {
            EXPECT_TRUE(AppendTreeRecord(table, record));
        }
        return Base(in_Name);
    }

    static void AddTreeFields(KrdTable& io_Table) {
        EXPECT_EQ(0, io_Table.AddField("ID", 'C', 4, 0));
        EXPECT_EQ(0, io_Table.AddField("NAME", 'C', 20, 0));
        EXPECT_EQ(0, io_Table.AddField("NAMESORT", 'C', 20, 0));
        EXPECT_EQ(0, io_Table.AddField("DOTYPE", 'C', 1, 0));
        EXPECT_EQ(0, io_Table.AddField("PARENTID", 'C', 4, 0));
        EXPECT_EQ(0, io_Table.AddField("CHILDNUM", 'C', 4, 0));
        EXPECT_EQ(0, io_Table.AddField("NUMCHILD", 'C', 4, 0));
        EXPECT_EQ(0, io_Table.AddTag("ID", "ID", nullptr, false, false, false));
        EXPECT_EQ(0, io_Table.AddTag("NAME", "NAMESORT", nullptr, false, false, true));
        EXPECT_EQ(0, io_Table.AddTag("TREE", "PARENTID+CHILDNUM", nullptr, false, false, false));
    }

    static bool AppendTreeRecord(KrdTable& io_Table, const SampleRecord& in_Record) {
        wstring name = WidenText(in_Record.m_Name);
        return io_Table.AppendStart() == 0 && io_Table.Blank() == 0 &&
               io_Table.AssignUInt32("ID", in_Record.m_lId) == 0 &&
               io_Table.AssignString("NAME", name) == 0 &&
               io_Table.AssignString("NAMESORT", name) == 0 &&
               io_Table.AssignByte("DOTYPE", KrdKindByte::Copied(in_Record.m_DOType)) == 0 &&
               io_Table.AssignUInt32("PARENTID", in_Record.m_lParent) == 0 &&
               io_Table.AssignUInt32("CHILDNUM", in_Record.m_lChildNum) == 0 &&
               io_Table.AssignUInt32("NUMCHILD", 0) == 0 && io_Table.Append() == 0;
    }

    // The names of the objects, in the order given; "-" for a null object.
    static std::string Names(const std::vector<std::unique_ptr<KrdDO>>& in_Objects) {
        std::string names;
        for (const auto& pObject : in_Objects) {
            names += names.empty() ? "" : " ";
            names += pObject ? NarrowText(pObject->GetName()) : "-";
        }
        return names;
    }

    // The names met walking the list from First with Next (or from Last with Previous).
    static std::string Walk(KrdListDS& io_List, bool in_bBackwards = false) {
        std::vector<std::unique_ptr<KrdDO>> objects;
        for (auto pObject = in_bBackwards ? io_List.Last() : io_List.First(); pObject;
             pObject = in_bBackwards ? io_List.Previous(nullptr) : io_List.Next(nullptr)) {
            objects.push_back(std::move(pObject));
        }
        return Names(objects);
    }

    static std::string NameOf(const std::unique_ptr<KrdDO>& in_pObject) {
        return in_pObject ? NarrowText(in_pObject->GetName()) : "-";
    }

    static std::uint32_t IdOf(KrdDO& io_Object) {
        KrdDOID* pId = io_Object.GetID(nullptr, false);
        return pId != nullptr ? pId->GetValue() : 0;
    }
};

}  // namespace krd::testing
