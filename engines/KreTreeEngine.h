// Engines: the model behind one tree pane of the reader. An engine names the navigator whose
// items the pane shows, tells which images each data object gets, and decides what happens
// when the user activates an item. Engines own no window: the pane asks and draws.
//
// KreTreeEngine is the abstract root; KreTopicEngine shows the current handler's display
// navigator (a tree control navigator with a selection) and classifies objects by the topic
// rule: media items by their media type, books by their registered book images.
//
// The image tables (book images by book identifier, media-type images by media type code
// minus 100) and the current handler are process-wide; the window code fills the tables while
// it loads its image list. One thread (the GUI thread).
#pragma once

#include <cstdint>

#include "foundation/WideString.h"
#include "storage/KrdMediaType.h"

class KrdDO;
class KrdBookDO;
class KrnDONav;
class KreHandlerBase;

// The images of a tree item: the image and the selected image, indices into the pane's image
// list. kNoImage: none; kUnregistered: an image the window code has not registered.
struct KreImagePair {
    static constexpr std::int32_t kNoImage = -2;
    static constexpr std::int32_t kUnregistered = -1;

    std::int32_t m_lImage = kNoImage;
    std::int32_t m_lSelectedImage = kNoImage;

    bool operator==(const KreImagePair&) const = default;
};

// What Activate answers.
struct KreActivation {
    static constexpr std::int32_t kNothing = 0;
    static constexpr std::int32_t kOpenedInReader = 1;
    static constexpr std::int32_t kCriterionSearched = 4;
    static constexpr std::int32_t kStringItem = 5;
    static constexpr std::int32_t kInternetPage = 6;
    static constexpr std::int32_t kBookOpened = 7;
};

class KreTreeEngine {
public:
    KreTreeEngine() = default;
    virtual ~KreTreeEngine() = default;
    KreTreeEngine(const KreTreeEngine&) = delete;
    KreTreeEngine& operator=(const KreTreeEngine&) = delete;

    // The navigator the pane shows; may be null.
    virtual KrnDONav* GetNavigator() = 0;
    // The user activated the item at io_pNav's position; a KreActivation code.
    virtual std::int32_t Activate(KrnDONav* io_pNav) = 0;
    virtual std::int32_t ReservedQuery(std::int32_t) { return 0; }
    virtual KreImagePair ClassifyDO(KrdDO* in_pDO) = 0;
    virtual void ReservedNotify(std::int32_t, std::int32_t) {}
    virtual void ReservedNotify2(std::int32_t, std::int32_t) {}
};

class KreTopicEngine : public KreTreeEngine {
public:
    // The current handler's display navigator; null without a current handler.
    KrnDONav* GetNavigator() override;
    // A media item is opened in the singleton's reading context (when there is one): a web
    // page (media type 0, 12 or 16 of a URL media object) answers kInternetPage, any other
    // item kOpenedInReader; other items of those types open nothing (kNothing). Anything
    // else: kNothing.
    std::int32_t Activate(KrnDONav* io_pNav) override;
    // The topic rule: media items by their type (placed items by their book), books by their
    // book image (unloaded books by where they are kept), packets, shelves, else no image.
    KreImagePair ClassifyDO(KrdDO* in_pDO) override;

    // The selection of the navigator (a tree control navigator); null otherwise.
    virtual KrnDONav* GetSelectionNav();
    // Rebuild, then Activate on the navigator.
    virtual std::int32_t Refresh();
    // The navigator goes to its first item that is no annotation and selects it; its root is
    // shown afterwards.
    virtual void Rebuild();
    virtual KrdDO* GetSelectedDO();
    // The selection moves to the navigator's current item.
    virtual bool SelectCurrent();
    virtual void GoToLocation(const wstring& in_Location);
    virtual void SelectFirst();

    // The images of a media type code (codes 100 and above from the media-type image table).
    static KreImagePair GetMediaTypeImage(KrdMediaType in_lMediaType);
    // A media object of a book: the book's image (kUnregistered, kNoImage beyond the table);
    // anything else: ClassifyDO.
    KreImagePair GetBookImage(KrdDO* in_pDO);

private:
    static KreImagePair BookImage(KrdBookDO& in_Book);
};

// ---- Image tables and the current handler ----------------------------------------------------
// Appends the image to its table; the registered image counter's new value.
std::int32_t KreRegisterBookImage(std::int32_t in_lImage);
std::int32_t KreRegisterMediaTypeImage(std::int32_t in_lImage);
// Replaces the entry at the index, or appends kUnregistered entries up to it and then the
// image (each appended entry counts as registered).
void KreSetBookImage(std::uint32_t in_lIndex, std::int32_t in_lImage);
void KreSetMediaTypeImage(std::uint32_t in_lIndex, std::int32_t in_lImage);
std::int32_t KreGetRegisteredImageCount();
// Empties both tables and the counter (for the window code's reload and for tests).
void KreResetImageTables();
KreHandlerBase* KreSetCurrentHandler(KreHandlerBase* in_pHandler);
// The root of a navigator's tree (shown from now on) takes the name; false without a navigator
// or a root.
bool KreRenameNavigatorRoot(KrnDONav* io_pNav, const wstring& in_Name);
KreHandlerBase* KreGetCurrentHandler();
