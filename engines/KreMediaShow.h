// KreMediaShow: what the reading context needs of the reader's media engine, the engine that
// shows the item a navigator stands on. The media engine implements it; the GUI engine holds
// the one in use (KrGuiEngine::SetMediaShow, borrowed) and hands it to the reading context.
// Until a media engine is there, nothing is shown and the topic still moves.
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
