// The reader's engine layer as the bookshelf engine sees it: one singleton that the reader
// creates and the installer never does. Until the engine layer itself is built nothing creates
// it, so GetGuiEngine answers null everywhere and every shelf operation that would reach
// another engine through it takes its "none" branch.
#pragma once

class KrdLibrary;
class KreShelfEngine;
class KrnControlTower;

class KrGuiEngine {
public:
    virtual ~KrGuiEngine() = default;
    virtual KrnControlTower* GetControlTower() = 0;
    virtual KrdLibrary* GetLibrary() = 0;
    virtual KreShelfEngine* GetShelfEngine() = 0;
};

// The engine layer's singleton, or null when none was created (always null in the installer).
KrGuiEngine* GetGuiEngine();
