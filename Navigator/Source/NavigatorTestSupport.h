// Support for the navigator's tests: a sink that collects the checks reported, data objects
// named after their place, a node creator double that makes sons of sequentially numbered
// nodes on demand, and a connectable that records what reaches it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Navigator/Source/KrnCheck.h"
#include "Navigator/Source/KrnConnectable.h"
#include "Navigator/Source/KrnContainer.h"
#include "Navigator/Source/KrnNode.h"
#include "Navigator/Source/KrnNodeCreator.h"
#include "datamodel/KrdRootDO.h"
#include "foundation/KruText.h"

namespace krn::testing {

// Collects the checks reported while it lives, instead of printing them.
class CheckCapture {
public:
    CheckCapture() {
        m_Previous = KrnSetCheckSink(
            [this](const KrnCheckReport& in_Report) { m_Reports.push_back(in_Report); });
    }
    ~CheckCapture() { KrnSetCheckSink(std::move(m_Previous)); }
    CheckCapture(const CheckCapture&) = delete;
    CheckCapture& operator=(const CheckCapture&) = delete;

    // The expressions reported, joined by " | ", and forgotten.
    std::string Take() {
        std::string text;
        for (const KrnCheckReport& report : m_Reports) {
            text += text.empty() ? "" : " | ";
            text += report.m_Expression;
        }
        m_Reports.clear();
        return text;
    }
    const std::vector<KrnCheckReport>& Reports() const { return m_Reports; }

private:
    KrnCheckSink m_Previous;
    std::vector<KrnCheckReport> m_Reports;
};

// A data object named so that names order as the numbers do ("item 000042").
inline std::unique_ptr<KrdDO> MakeItem(const std::string& in_Name) {
    auto pDO = std::make_unique<KrdRootDO>();
    pDO->SetName(WidenText(in_Name));
    return pDO;
}

inline std::string ItemName(std::int32_t in_lNumber) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "item %06d", static_cast<int>(in_lNumber));
    return buffer;
}

inline std::string NameOf(const KrnNode* in_pNode) {
    return in_pNode && in_pNode->GetDO() ? NarrowText(in_pNode->GetDO()->GetName()) : "null";
}

// The path of numbers from the root to the node ("3/0"); "root" for the root, "null".
inline std::string PathOf(const KrnNode* in_pNode) {
    if (!in_pNode) {
        return "null";
    }
    if (!in_pNode->GetParent()) {
        return "root";
    }
    std::string path;
    for (const KrnNode* pNode = in_pNode; pNode->GetParent(); pNode = pNode->GetParent()) {
        path = std::to_string(pNode->GetNumberAmongBrothers()) + (path.empty() ? "" : "/") + path;
    }
    return path;
}

// Deletes a node and its subtree as the node creator does: sons first, each node collapsed,
// the navigators asked (when a container is given), the parent's weights lowered, then the
// node deleted. Answers whether every node went.
inline bool DeleteSubtree(KrnNode* in_pNode, KrnContainer* in_pContainer = nullptr,
                          int in_lKind = 2) {
    bool bAll = true;
    for (KrnNode* pSon = in_pNode->GetLeftSon(); pSon;) {
        KrnNode* pNext = pSon->GetRightBrother();
        bAll = DeleteSubtree(pSon, in_pContainer, in_lKind) && bAll;
        pSon = pNext;
    }
    if (!bAll || (in_pContainer && !in_pContainer->NotifyNavigators(in_pNode, in_lKind))) {
        return false;
    }
    in_pNode->SetCollapsed(true);
    if (KrnNode* pParent = in_pNode->GetParent()) {
        pParent->AddToWeights(false, true);
    }
    delete in_pNode;
    return true;
}

// What a TestCreator is made with.
struct CreatorSettings {
    int m_lType = 8;
    bool m_bBooksAsRootNodes = false;
    bool m_bBookshelfList = true;
    bool m_bAnnotationList = false;
    bool m_bBinderList = false;
    bool m_bRootVisible = false;
    std::int16_t m_sMaxLevel = -1;  // negative: none
    bool m_bMayCreateNodes = true;
    bool m_bAutoExpand = false;
    bool m_bHandlesBookActivation = false;
    // The root numbers this many sons; a son's own son count comes from m_SonsOf (0: none).
    std::int32_t m_lRootSons = 10;
    std::function<std::int32_t(const KrnNode* in_pParent, std::int32_t in_lNumber)> m_SonsOf;
};

// The small tree of the walking cases: the root numbers six sons; son 0 numbers two sons of
// its own and son 5 three; the others none.
inline CreatorSettings SmallWalkTree() {
    CreatorSettings settings;
    settings.m_lRootSons = 6;
    settings.m_SonsOf = [](const KrnNode* in_pParent, std::int32_t in_lNumber) {
        if (in_pParent->Level() != 0) {
            return 0;
        }
        return in_lNumber == 0 ? 2 : in_lNumber == 5 ? 3 : 0;
    };
    return settings;
}

// A node creator double: a root numbering m_lRootSons sons, each son numbering the sons that
// m_SonsOf gives it, named by their path; it counts the calls the container makes.
class TestCreator : public KrnNodeCreator {
public:
    TestCreator(KrnContainer& io_Container, KrnControlTower* in_pTower, CreatorSettings in_Settings)
        : KrnNodeCreator(io_Container),
          m_Settings(std::move(in_Settings)),
          m_rContainer(io_Container),
          m_pTower(in_pTower) {
        // Root visibility and the maximum level stay the base's, so that navigators can
        // change them.
        SetRootVisible(m_Settings.m_bRootVisible);
        SetMaxLevel(m_Settings.m_sMaxLevel);
        BuildRoot();
    }

    static KrnContainer::CreatorMaker Maker(KrnControlTower* in_pTower, CreatorSettings in_Settings,
                                            TestCreator** io_ppCreator = nullptr) {
        return [=](KrnContainer& io_Container) {
            auto pCreator = std::make_unique<TestCreator>(io_Container, in_pTower, in_Settings);
            if (io_ppCreator) {
                *io_ppCreator = pCreator.get();
            }
            return pCreator;
        };
    }

    std::uint32_t GetResultCount(bool* io_pExact) override {
        if (io_pExact) {
            *io_pExact = true;
        }
        return static_cast<std::uint32_t>(m_Settings.m_lRootSons);
    }
    int GetType() const override { return m_Settings.m_lType; }
    KrnControlTower* GetControlTower() const override { return m_pTower; }
    bool HasBooksAsRootNodes() const override { return m_Settings.m_bBooksAsRootNodes; }
    bool UsesBookshelfList() const override { return m_Settings.m_bBookshelfList; }
    bool UsesAnnotationList() const override { return m_Settings.m_bAnnotationList; }
    bool UsesBinderList() const override { return m_Settings.m_bBinderList; }
    bool MayCreateNodes() const override { return m_Settings.m_bMayCreateNodes; }
    bool AutoExpands() const override { return m_Settings.m_bAutoExpand; }
    bool UsesApproximateScroller() const override { return false; }

    bool Rebuild(bool, bool) override {
        ++m_lRebuilds;
        if (!m_rContainer.GetRoot()) {
            BuildRoot();
        }
        return true;
    }
    void Refresh() override {
        ++m_lRefreshes;
        DeleteAllNodes();
    }
    void OnAnnotationChange() override { ++m_lAnnotationChanges; }
    void OnBinderChange(bool in_bFlag) override { m_BinderChanges += in_bFlag ? "9" : "8"; }
    bool HandlesBookActivation() const override { return m_Settings.m_bHandlesBookActivation; }
    bool HasPendingWork() override { return m_bPendingWork; }

    KrnNode* CreateSon(KrnNode* in_pParent, std::int32_t in_lNumber,
                       KrnNode* in_pLeftBrother) override {
        if (!in_pParent || in_lNumber < 0 || in_lNumber >= in_pParent->GetNumberOfChildren()) {
            return nullptr;
        }
        ++m_lCreated;
        std::string name = in_pParent->GetParent() ? NameOf(in_pParent) + "/" : "";
        name += ItemName(in_lNumber);
        std::int32_t lSons = m_Settings.m_SonsOf ? m_Settings.m_SonsOf(in_pParent, in_lNumber) : 0;
        return new KrnNode(in_pParent, in_lNumber, lSons, MakeItem(name), nullptr, in_pLeftBrother,
                           true);
    }
    bool DeleteSons(KrnNode* in_pNode, int in_lKind) override {
        bool bAll = true;
        for (KrnNode* pSon = in_pNode->GetLeftSon(); pSon;) {
            KrnNode* pNext = pSon->GetRightBrother();
            bAll = krn::testing::DeleteSubtree(pSon, &m_rContainer, in_lKind) && bAll;
            pSon = pNext;
        }
        return bAll;
    }
    void DeleteAllNodes() override {
        if (KrnNode* pRoot = m_rContainer.GetRoot()) {
            krn::testing::DeleteSubtree(pRoot, nullptr, 3);
            m_rContainer.SetRoot(nullptr);
        }
    }
    KrnNode* FindApproximate(KrdDO*, int) override { return nullptr; }

    CreatorSettings m_Settings;
    int m_lRebuilds = 0;
    int m_lRefreshes = 0;
    int m_lAnnotationChanges = 0;
    int m_lCreated = 0;
    std::string m_BinderChanges;
    bool m_bPendingWork = false;

private:
    void BuildRoot() {
        auto* pRoot = new KrnNode(nullptr, 0, m_Settings.m_lRootSons, MakeItem("root"), nullptr,
                                  nullptr, true);
        pRoot->SetCollapsed(false);
        m_rContainer.SetRoot(pRoot);
    }

    KrnContainer& m_rContainer;
    KrnControlTower* m_pTower;
};

// A connectable that records the kinds that reach it into a shared log ("name:kind"),
// answers as told and may run an action first.
class RecordingConnectable : public KrnConnectable {
public:
    RecordingConnectable(std::string in_Name, std::string* io_pLog)
        : m_Name(std::move(in_Name)), m_pLog(io_pLog) {}

    bool OnChange(int in_lKind, KrnNode*) override {
        if (m_pLog) {
            *m_pLog += (m_pLog->empty() ? "" : " ") + m_Name + ":" + std::to_string(in_lKind);
        }
        if (m_OnChange) {
            m_OnChange();
        }
        return m_bAnswer;
    }
    void Detach() override { ++m_lDetached; }

    std::string m_Name;
    std::string* m_pLog;
    bool m_bAnswer = true;
    int m_lDetached = 0;
    std::function<void()> m_OnChange;
};

}  // namespace krn::testing
