// The engines of the reader's book, media and binder tabs. Each shows the display navigator of
// its handler (the book handler, the media-types handler, the binder handler), taken from the
// GUI engine singleton each time it is asked, and holds nothing of its own. The tabs differ
// only in the images of their roots and, for binders, of the books' items at the top level.
// Without a singleton or handler the tab shows nothing. One thread (the GUI thread).
#pragma once

#include <cstdint>

#include "engines/KreTreeEngine.h"

class KreBookTabEngine : public KreTopicEngine {
public:
    // The book handler's display navigator.
    KrnDONav* GetNavigator() override;
    // The root (19, 19); anything else by the topic rule.
    KreImagePair ClassifyDO(KrdDO* in_pDO) override;
};

class KreMediaTabEngine : public KreTopicEngine {
public:
    // The media-types handler's display navigator.
    KrnDONav* GetNavigator() override;
    // The root (15, 15); anything else by the topic rule.
    KreImagePair ClassifyDO(KrdDO* in_pDO) override;
};

class KreBinderTabEngine : public KreTopicEngine {
public:
    // The binder handler's display navigator.
    KrnDONav* GetNavigator() override;
    // A binder or the root (16, 16). A media item of media type 9 or 10 at the top level
    // (tree level 1) takes its book's image, (4, 4) where that image is 0; one without a book,
    // and anything else, the topic rule.
    KreImagePair ClassifyDO(KrdDO* in_pDO) override;
    // The first item below the hidden root is selected; the root is shown afterwards.
    void SelectFirst() override;
};
