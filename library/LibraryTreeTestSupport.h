// Test support for the library's tree tables (the bookcase, the briefcase): a snapshot of
// every live record's tree fields, read straight from the table, and the check that the
// numbering of every node's children is whole.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "datamodel/KrdFactory.h"
#include "foundation/files/FilesTestSupport.h"
#include "storage/KrdTable.h"

namespace quillora::testing {

struct TreeNode {
    std::uint32_t m_lParent = 0;
    std::uint32_t m_lChildNumber = 0;
    std::uint32_t m_lChildren = 0;
    std::uint8_t m_Type = 0;
    std::uint32_t m_lBookId = 0;
};

// Every record not marked deleted, by its ID.
inline std::map<std::uint32_t, TreeNode> ReadTreeNodes(const std::filesystem::path& in_Base) {
    std::map<std::uint32_t, TreeNode> nodes;
    std::unique_ptr<KrdTable> pTable = KrdFactory().CreateTable(1);
    EXPECT_EQ(0, pTable->Open(WinPath(in_Base), 0, 0, 0, 1));
    for (int rc = pTable->Top(nullptr); rc == 0 && !pTable->IsEof();
         rc = pTable->Skip(nullptr, 1)) {
        std::uint32_t lId = 0;
        TreeNode node;
        char cType = 0;
        EXPECT_EQ(0, pTable->GetUInt32("ID", lId));
        EXPECT_EQ(0, pTable->GetUInt32("PARENTID", node.m_lParent));
        EXPECT_EQ(0, pTable->GetUInt32("CHILDNUM", node.m_lChildNumber));
        EXPECT_EQ(0, pTable->GetUInt32("NUMCHILD", node.m_lChildren));
        EXPECT_EQ(0, pTable->GetChar("DOTYPE", cType));
        EXPECT_EQ(0, pTable->GetUInt32("BOOKID", node.m_lBookId));
        node.m_Type = static_cast<std::uint8_t>(cType);
        EXPECT_TRUE(nodes.emplace(lId, node).second) << "ID " << lId << " twice";
    }
    return nodes;
}

// The children of the node in their order; fails the test unless they are numbered 1 to the
// node's NUMCHILD without a gap or a repeat.
inline std::vector<std::uint32_t> ChildrenOf(const std::map<std::uint32_t, TreeNode>& in_Nodes,
                                             std::uint32_t in_lParent) {
    std::map<std::uint32_t, std::uint32_t> byNumber;
    for (const auto& [lId, node] : in_Nodes) {
        if (node.m_lParent == in_lParent) {
            EXPECT_TRUE(byNumber.emplace(node.m_lChildNumber, lId).second)
                << "two children numbered " << node.m_lChildNumber << " under " << in_lParent;
        }
    }
    std::vector<std::uint32_t> children;
    std::uint32_t lExpected = 1;
    for (const auto& [lNumber, lId] : byNumber) {
        EXPECT_EQ(lExpected++, lNumber) << "under " << in_lParent;
        children.push_back(lId);
    }
    auto parent = in_Nodes.find(in_lParent);
    if (parent != in_Nodes.end()) {
        EXPECT_EQ(parent->second.m_lChildren, children.size()) << "NUMCHILD of " << in_lParent;
    }
    return children;
}

// Checks the whole tree and answers the children of every node that has any.
inline std::map<std::uint32_t, std::vector<std::uint32_t>> TreeShape(
    const std::map<std::uint32_t, TreeNode>& in_Nodes) {
    std::map<std::uint32_t, std::vector<std::uint32_t>> shape;
    for (const auto& [lId, node] : in_Nodes) {
        std::vector<std::uint32_t> children = ChildrenOf(in_Nodes, lId);
        if (!children.empty()) {
            shape[lId] = children;
        }
    }
    return shape;
}

}  // namespace quillora::testing
