/*
 * Keeps node containers on four change lists and sends change kinds along them. Registering and
 * unregistering run through one routine that reads the container's own flags, so those flags must
 * answer the same both times, or an entry stays behind on a list. The broadcasts share a helper
 * that copes with a list already gone. The factory is borrowed, and it is looked at as a
 * KrdLibrary just to read user preferences.
 */
#include "Navigator/Source/KrnImpControlTower.h"

#include "Navigator/Source/KrnBaseList.h"
#include "Navigator/Source/KrnCheck.h"
#include "Navigator/Source/KrnConnectable.h"
#include "Navigator/Source/KrnContainer.h"
#include "library/KrdLibrary.h"

#define KRN_CHECK_UNIT "Navigator\\Source\\KrnImpControlTower"

namespace {

// Broadcasts on a list that may be missing.
bool BroadcastOn(KrnBaseList* in_pList, int in_lKind) {
    // A list is missing once the destructor has released it, so a broadcast set off during the
    // teardown ends here with false.
    if (!in_pList) {
        KRN_REPORT("false");
        return false;
    }
    // The null argument means that a broadcast names no node.
    return in_pList->Broadcast(in_lKind, nullptr);
}

}  // namespace

KrnImpControlTower::KrnImpControlTower(KrdDSFactory* in_pDSFactory)
    : m_pDSFactory(in_pDSFactory),
      m_pBookActivationChangeList(std::make_unique<KrnBaseList>()),
      m_pBookshelfChangeList(std::make_unique<KrnBaseList>()),
      m_pAnnotationChangeList(std::make_unique<KrnBaseList>()),
      m_pBinderChangeList(std::make_unique<KrnBaseList>()) {
    // A null factory and one of another class both give null here: "pLibrary" is reported, the
    // four lists still exist and long names keep their default. The preference is read this once,
    // so a later change does not reach the tower, unlike GetSubArticles.
    auto* pLibrary = dynamic_cast<KrdLibrary*>(in_pDSFactory);
    if (KRN_CHECK(pLibrary) && pLibrary->IsUserPreferencesOpen()) {
        m_bUseLongNames = pLibrary->GetUserPreferences().GetUseLongNames() ? 1 : 0;
    }
}

KrnImpControlTower::~KrnImpControlTower() {
    KRN_CHECK(m_pDSFactory);
    m_pDSFactory = nullptr;
    // Each list is cleared from its member before it is deleted, so that a container that a
    // list tears down and that unregisters itself meets no list half deleted.
    for (std::unique_ptr<KrnBaseList>* pList :
         {&m_pBookActivationChangeList, &m_pBookshelfChangeList, &m_pAnnotationChangeList,
          &m_pBinderChangeList}) {
        // From here on ForListsOf passes over this list after a report, while the lists later in
        // the row can still be used.
        KrnBaseList* pDoomed = pList->release();
        delete pDoomed;
    }
}

void KrnImpControlTower::RegisterContainer(KrnConnectable* in_pContainer) {
    ForListsOf(in_pContainer,
               [](KrnBaseList& io_List, KrnContainer* in_pMember) { io_List.Add(in_pMember); });
}

void KrnImpControlTower::UnregisterContainer(KrnConnectable* in_pContainer) {
    ForListsOf(in_pContainer,
               [](KrnBaseList& io_List, KrnContainer* in_pMember) { io_List.Remove(in_pMember); });
}

template <typename Action>
void KrnImpControlTower::ForListsOf(KrnConnectable* in_pContainer, Action in_Act) {
    // A null argument gives a null cast too, so it is reported and no list is touched.
    auto* pContainer = dynamic_cast<KrnContainer*>(in_pContainer);
    if (!KRN_CHECK(pContainer)) {
        return;
    }
    // The flag comes first, so that a missing list is reported just for a container that belongs
    // on it. The four tests are independent: a container with two flags set is handed to the
    // action twice, once per list.
    if (pContainer->HasBooksAsRootNodes() && KRN_CHECK(m_pBookActivationChangeList)) {
        in_Act(*m_pBookActivationChangeList, pContainer);
    }
    if (pContainer->UsesBookshelfList() && KRN_CHECK(m_pBookshelfChangeList)) {
        in_Act(*m_pBookshelfChangeList, pContainer);
    }
    if (pContainer->UsesAnnotationList() && KRN_CHECK(m_pAnnotationChangeList)) {
        in_Act(*m_pAnnotationChangeList, pContainer);
    }
    if (pContainer->UsesBinderList() && KRN_CHECK(m_pBinderChangeList)) {
        in_Act(*m_pBinderChangeList, pContainer);
    }
}

bool KrnImpControlTower::BroadcastBookActivation(int in_lKind) {
    return BroadcastOn(m_pBookActivationChangeList.get(), in_lKind);
}

bool KrnImpControlTower::BroadcastBookshelf(int in_lKind) {
    return BroadcastOn(m_pBookshelfChangeList.get(), in_lKind);
}

bool KrnImpControlTower::BroadcastBinder(int in_lKind) {
    return BroadcastOn(m_pBinderChangeList.get(), in_lKind);
}

bool KrnImpControlTower::BroadcastAnnotation() {
    return BroadcastOn(m_pAnnotationChangeList.get(), kChangeAnnotations);
}

bool KrnImpControlTower::BroadcastBinderFlag(bool in_bFlag) {
    return BroadcastOn(m_pBinderChangeList.get(), in_bFlag ? kChangeBinderWithFlag : kChangeBinder);
}

bool KrnImpControlTower::GetSubArticles() const {
    // Asked anew at each call, and without a report when the factory is no library.
    auto* pLibrary = dynamic_cast<KrdLibrary*>(m_pDSFactory);
    return pLibrary && pLibrary->IsUserPreferencesOpen() &&
           pLibrary->GetUserPreferences().GetSubArticles();
}

const KrnBaseList* KrnImpControlTower::GetBookActivationChangeList() const {
    return m_pBookActivationChangeList.get();
}
const KrnBaseList* KrnImpControlTower::GetBookshelfChangeList() const {
    return m_pBookshelfChangeList.get();
}
const KrnBaseList* KrnImpControlTower::GetAnnotationChangeList() const {
    return m_pAnnotationChangeList.get();
}
const KrnBaseList* KrnImpControlTower::GetBinderChangeList() const {
    return m_pBinderChangeList.get();
}

#undef KRN_CHECK_UNIT
