#include "engines/KrGuiEngine.h"

KrGuiEngine* GetGuiEngine() {
    // The installer never creates the engine layer; the reader's engine layer will set it.
    return nullptr;
}
