// An open data file of the engine together with the engine context it was opened in.
//
// The data file refers to its context, so the handle keeps the context alive for as long as
// the file is open: a handle kept by an open-table manager or held by a table object stays
// valid even after its thread's settings object is deleted. An empty handle holds nothing.
#pragma once

#include <memory>

#include "platform/xbase/Context.h"
#include "platform/xbase/DataFile.h"

class KrdTableHandle {
public:
    KrdTableHandle() = default;
    KrdTableHandle(std::shared_ptr<plat::xbase::Context> in_pContext,
                   std::unique_ptr<plat::xbase::DataFile> in_pFile)
        : m_pContext(std::move(in_pContext)), m_pFile(std::move(in_pFile)) {}
    KrdTableHandle(KrdTableHandle&&) noexcept = default;
    KrdTableHandle& operator=(KrdTableHandle&& io_Other) noexcept {
        if (this != &io_Other) {
            m_pFile = std::move(io_Other.m_pFile);  // the old file closes before its context goes
            m_pContext = std::move(io_Other.m_pContext);
        }
        return *this;
    }
    ~KrdTableHandle() { m_pFile.reset(); }

    explicit operator bool() const { return m_pFile != nullptr; }
    plat::xbase::DataFile* operator->() const { return m_pFile.get(); }
    plat::xbase::DataFile& operator*() const { return *m_pFile; }
    plat::xbase::Context& GetContext() const { return *m_pContext; }

    // Closes the file (it is closed whatever the engine reports) and empties the handle;
    // true when the engine reports success or the handle was empty.
    bool Close() {
        if (!m_pFile) {
            return true;
        }
        bool bClosed = m_pFile->Close() == plat::xbase::EngineResult::kOk;
        m_pFile.reset();
        m_pContext.reset();
        return bClosed;
    }

private:
    // Declared first, destroyed last: the file never outlives its context.
    std::shared_ptr<plat::xbase::Context> m_pContext;
    std::unique_ptr<plat::xbase::DataFile> m_pFile;
};
