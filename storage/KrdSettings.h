// The engine context of a thread.
//
// KrdSettings is the base of engine context objects; KrdSettingsCodeBase holds one context of
// the xBase engine, set up the way every table of the data layer expects it (see the
// constructor). A thread keeps one in its table state (KrdThreadTableState.h), created by the
// first table object of the thread; table objects only use it.
//
// The context itself is shared: every data file opened in it keeps it alive, so a table object
// or a kept handle that outlives the settings object never reaches a context that is gone.
#pragma once

#include <memory>

namespace plat::xbase {
class Context;
}

class KrdSettings {
public:
    virtual ~KrdSettings();
};

class KrdSettingsCodeBase : public KrdSettings {
public:
    // Starts an engine context with the data layer's settings: no error reports of the
    // engine's own, memo blocks of 33 bytes, code page mark 3 (Windows ANSI) on new data files,
    // create replaces existing files, several handles of one data file allowed, every write at
    // once (the engine never buffers across calls).
    KrdSettingsCodeBase();
    ~KrdSettingsCodeBase() override;
    KrdSettingsCodeBase(const KrdSettingsCodeBase&) = delete;
    KrdSettingsCodeBase& operator=(const KrdSettingsCodeBase&) = delete;

    plat::xbase::Context& GetContext() { return *m_pContext; }
    const std::shared_ptr<plat::xbase::Context>& GetSharedContext() const { return m_pContext; }

private:
    std::shared_ptr<plat::xbase::Context> m_pContext;
};
