// The engines of the reader's media pane:
// - KreMediaEngine shows the media items beside the one being read (its siblings) and opens
//   the one the user activates. The reading context tells it what is read through the
//   KreMediaShow seam, which this engine implements: the context is built and tested without
//   a media engine, and the GUI engine hands it this one (KrGuiEngine::CreateEngines).
// - KreRelatedEngine is a media engine that can also list the objects related to the reading
//   context's current media (navigator types 20 and 21).
//
// Both reach the reading context, the control tower and the work folder through the GUI
// engine singleton; without one, activating opens nothing and ShowRelated lists nothing.
// Nothing is thrown or reported. One thread (the GUI thread).
#pragma once

#include <cstdint>
#include <memory>

#include "engines/KreMediaShow.h"
#include "engines/KreTreeEngine.h"
#include "foundation/WideString.h"

class KrdDO;
class KrnDONav;
class KreTreeCtrlNav;

class KreMediaEngine : public KreTopicEngine, public KreMediaShow {
public:
    // No navigator, position 0, no reference object.
    KreMediaEngine();
    // A media navigator on the other's tree (shared), the other's position, no reference.
    KreMediaEngine(const KreMediaEngine& in_Other);
    KreMediaEngine& operator=(const KreMediaEngine&) = delete;
    ~KreMediaEngine() override;

    // The media navigator; null until SetFromNavigator found siblings.
    KrnDONav* GetNavigator() override;
    // Opens an item of placement ME, AMI, MB or MG in the reading context and empties the
    // work folder of its files (kOpenedInReader). Any other item opens nothing: a web page
    // answers kInternetPage, anything else kNothing; so does any item without a reading
    // context.
    std::int32_t Activate(KrnDONav* io_pNav) override;

    virtual bool IsMediaEngine() { return true; }
    // The pane lists the siblings of the navigator's current media item, the root shown, and
    // stands on that item; for an AMI item it stands on the first sibling and the position
    // keeps the item's place among the siblings (0 otherwise). Null, or an item without
    // siblings, empties the pane. The navigator is only read.
    void SetFromNavigator(KrnDONav* in_pNavigator) override;

    // The media navigator's current object; null without a navigator.
    KrdDO* GetCurrentDO();
    bool HasPrevious();
    bool HasNext();
    // The current object is a media item other than a media-table record and the list holds
    // an item besides the shown root.
    bool HasListedItems();
    // A copy of the object (of the media object a media-table record wraps) is kept; null
    // keeps the one there is.
    void SetReference(const KrdDO* in_pDO);
    const KrdDO* GetReference() const { return m_pReference.get(); }
    // The list's root (shown from now on) takes the name; false without navigator or root.
    bool RenameRoot(const wstring& in_Name);
    // The place of the item that was current when the navigator was set, counted from the
    // first item.
    std::int32_t GetPosition() const { return m_lPosition; }

protected:
    std::unique_ptr<KreTreeCtrlNav> m_pMediaNav;
    std::int32_t m_lPosition = 0;
    std::unique_ptr<KrdDO> m_pReference;
};

class KreRelatedEngine : public KreMediaEngine {
public:
    KreRelatedEngine() = default;

    // The pane lists the objects related to the reading context's current media (type 21
    // with in_bRelated, else 20) and stands on the first; that object, or null. Without a
    // current media (or a singleton) the pane is emptied and the answer is null.
    KrdDO* ShowRelated(std::int32_t in_lIgnored, bool in_bRelated);
};
