// An open data file of the engine together with the engine context it was opened in.
//
// The data file refers to its context, so the handle keeps the context alive for as long as
// the file is open: a handle kept by an open-table manager or held by a table object stays
// valid even after its thread's settings object is deleted. An empty handle holds nothing.
//
// A handle also notes which file its data file is (its identity, taken when the handle is made
// from a file just opened or created, under the tables' lock), so that a file kept open between
// uses can tell whether a path still leads to it (IsFile): another process may have deleted
// the table and made a new one there, or the path's drive may now lead to another folder.
//
// Fields are looked up by name through the handle (Field), which remembers what it found for
// each name's address: the layout of an open file never changes, and what is remembered goes
// with the file.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/fs/Attributes.h"
#include "platform/xbase/Context.h"
#include "platform/xbase/DataFile.h"

class KrdTableHandle {
public:
    KrdTableHandle() = default;
    KrdTableHandle(std::shared_ptr<plat::xbase::Context> in_pContext,
                   std::unique_ptr<plat::xbase::DataFile> in_pFile);
    KrdTableHandle(KrdTableHandle&&) noexcept = default;
    KrdTableHandle& operator=(KrdTableHandle&& io_Other) noexcept {
        if (this != &io_Other) {
            m_pFile = std::move(io_Other.m_pFile);  // the old file closes before its context goes
            m_pContext = std::move(io_Other.m_pContext);
            m_Identity = io_Other.m_Identity;
            m_Found = io_Other.m_Found;
        }
        return *this;
    }
    ~KrdTableHandle() { m_pFile.reset(); }

    explicit operator bool() const { return m_pFile != nullptr; }
    plat::xbase::DataFile* operator->() const { return m_pFile.get(); }
    plat::xbase::DataFile& operator*() const { return *m_pFile; }
    plat::xbase::Context& GetContext() const { return *m_pContext; }

    // The field of that name, as the data file's Field finds it; null when there is none or the
    // handle is empty. Table code names its fields by literals, one lookup for every value it
    // writes, so the field found is remembered by the name's address and answered again while
    // the text there still names it.
    const plat::xbase::FieldLayout* Field(const char* in_pName) const;

    // Whether the file open here is the one a look at its path found (none: nothing there).
    // False when the file there is another, nothing is there, or the identity of the open file
    // was not learnt when it was opened.
    bool IsFile(const std::optional<plat::fs::FileIdentity>& in_Found) const {
        return m_pFile && m_Identity && in_Found && *in_Found == *m_Identity;
    }

    // Closes the file (it is closed whatever the engine reports) and empties the handle;
    // true when the engine reports success or the handle was empty.
    bool Close() {
        if (!m_pFile) {
            return true;
        }
        bool bClosed = m_pFile->Close() == plat::xbase::EngineResult::kOk;
        m_pFile.reset();
        m_Found = {};
        m_pContext.reset();
        return bClosed;
    }

private:
    // Declared first, destroyed last: the file never outlives its context.
    std::shared_ptr<plat::xbase::Context> m_pContext;
    std::unique_ptr<plat::xbase::DataFile> m_pFile;
    std::optional<plat::fs::FileIdentity> m_Identity;  // of the data file when opened

    // A field found by Field, with the address of the name it was asked by.
    struct FoundField {
        const char* m_pName = nullptr;
        const plat::xbase::FieldLayout* m_pField = nullptr;
    };
    // Fields found lately, by a hash of their names' addresses (one table's fields fit).
    static constexpr std::size_t kFoundFields = 64;
    mutable std::array<FoundField, kFoundFields> m_Found{};
};
