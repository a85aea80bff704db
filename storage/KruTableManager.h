// KruTableManager: what an announcement (NotifyFileReplaced, KrdThreadTableState.h) asks of a
// cache of open tables: close every table kept on or below a path, or all of them.
#pragma once

#include "foundation/WideString.h"

class KruTableManager {
public:
    virtual ~KruTableManager();
    // Closes the tables kept under every path that begins with in_Path (letter case aside).
    virtual void CloseTablesUnder(wstring_view in_Path) = 0;
    // The same for a narrow (code page 1252) path; nothing for null.
    virtual void CloseTablesUnderA(const char* in_pPath) = 0;
    virtual void CloseAll() = 0;
};
