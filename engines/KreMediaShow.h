// KreMediaShow: what the reading context needs of the reader's media engine, the engine that
// shows the item a navigator stands on. KreMediaEngine implements it; the GUI engine hands its
// own media engine to the reading context (or another through KrGuiEngine::SetMediaShow,
// borrowed). The seam keeps the reading context free of the media engine's class, so that it
// is built and tested on its own; without a media engine nothing is shown and the topic still
// moves.
#pragma once

class KrnDONav;

class KreMediaShow {
public:
    virtual ~KreMediaShow() = default;
    // Shows the current item of the navigator (borrowed for the call); null shows nothing.
    virtual void SetFromNavigator(KrnDONav* in_pNavigator) = 0;
    // The navigator the media engine shows from, or null when it has none.
    virtual KrnDONav* GetNavigator() = 0;
};
