// Loads the kit library on first use and keeps it for the rest of the process: sessions and
// collections are objects of the library, so it must never be unloaded while one lives.
//
// The kit writes its files itself, through its own copy of the file layer: the program's test
// hook of a full disk (plat::fs::File::FailWritesAfterForTesting) does not reach them there. The
// program therefore holds the kit's objects in wrappers that charge what each of the kit's
// writes (a collection made, a submission, a commit) added to the collection folder to the hook,
// and fail a write whose bytes its budget could not hold as a full disk fails it, naming the
// collection. Without the hook they only pass each call on.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/fs/File.h"
#include "platform/fulltext/FullText.h"
#include "platform/module/Library.h"

namespace plat::fulltext {

namespace {

constexpr std::string_view kKitLibrary = "vdk200.dll";

// The bytes of the files under the folder (none when it is not there).
std::uint64_t FolderBytes(const std::filesystem::path& in_Folder) {
    std::uint64_t lBytes = 0;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(in_Folder, error), end;
         !error && it != end; it.increment(error)) {
        std::error_code sizeError;
        const bool bFile = it->is_regular_file(sizeError);
        const std::uintmax_t lSize = bFile ? it->file_size(sizeError) : 0;
        lBytes += sizeError ? 0 : lSize;
    }
    return lBytes;
}

// The status of a write of the kit into the folder, with what the write added charged to the
// test hook's full disk.
template <class Write>
Status ChargedWrite(const std::filesystem::path& in_Folder, Write in_Write) {
    if (!plat::fs::File::IsFailingWritesForTesting()) {
        return in_Write();
    }
    const std::uint64_t lBefore = FolderBytes(in_Folder);
    if (Status written = in_Write(); !written) {
        return written;
    }
    const std::uint64_t lAfter = FolderBytes(in_Folder);
    return plat::fs::File::ChargeWritesForTesting(lAfter > lBefore ? lAfter - lBefore : 0,
                                                  "the collection " + in_Folder.string());
}

class ChargedCollection : public Collection {
public:
    explicit ChargedCollection(std::unique_ptr<Collection> in_pKit) : m_pKit(std::move(in_pKit)) {}

    void* Context() const override { return m_pKit->Context(); }
    const std::filesystem::path& Folder() const override { return m_pKit->Folder(); }
    Status Submit(std::span<const std::string> in_Keys, SubmitKind in_Kind) override {
        return ChargedWrite(Folder(), [&] { return m_pKit->Submit(in_Keys, in_Kind); });
    }
    Status Commit() override {
        return ChargedWrite(Folder(), [&] { return m_pKit->Commit(); });
    }
    Status Maintain() override {
        return ChargedWrite(Folder(), [&] { return m_pKit->Maintain(); });
    }
    Result<std::uint32_t> DocumentCount() override { return m_pKit->DocumentCount(); }
    Result<std::uint32_t> FindDocument(std::string_view in_Key) override {
        return m_pKit->FindDocument(in_Key);
    }
    Result<std::string> DocumentKey(std::uint32_t in_lDocument) override {
        return m_pKit->DocumentKey(in_lDocument);
    }
    Result<std::string> FieldValue(std::uint32_t in_lDocument, std::string_view in_Field) override {
        return m_pKit->FieldValue(in_lDocument, in_Field);
    }
    Result<std::unique_ptr<Search>> NewSearch(const SearchRequest& in_Request) override {
        return m_pKit->NewSearch(in_Request);
    }

private:
    std::unique_ptr<Collection> m_pKit;
};

class ChargedSession : public Session {
public:
    explicit ChargedSession(std::unique_ptr<Session> in_pKit) : m_pKit(std::move(in_pKit)) {}

    int Language() const override { return m_pKit->Language(); }
    std::string StemmerName() const override { return m_pKit->StemmerName(); }
    Result<std::unique_ptr<Collection>> OpenCollection(
        const CollectionRequest& in_Request) override {
        std::unique_ptr<Collection> pOpened;
        Status opened = ChargedWrite(in_Request.m_Folder, [&] {
            Result<std::unique_ptr<Collection>> collection = m_pKit->OpenCollection(in_Request);
            if (!collection) {
                return collection.GetStatus();
            }
            pOpened = std::move(collection).Value();
            return Status();
        });
        if (!opened) {
            return opened;
        }
        return std::unique_ptr<Collection>(std::make_unique<ChargedCollection>(std::move(pOpened)));
    }

private:
    std::unique_ptr<Session> m_pKit;
};

class ChargedKit : public Kit {
public:
    explicit ChargedKit(Kit* in_pKit) : m_pKit(in_pKit) {}

    Result<std::unique_ptr<Session>> OpenSession(const SessionSetup& in_Setup) override {
        Result<std::unique_ptr<Session>> session = m_pKit->OpenSession(in_Setup);
        if (!session) {
            return session.GetStatus();
        }
        return std::unique_ptr<Session>(
            std::make_unique<ChargedSession>(std::move(session).Value()));
    }

private:
    Kit* m_pKit;
};

struct LoadedKit {
    std::optional<plat::module::Library> m_Library;
    Kit* m_pKit = nullptr;
    Status m_Failure;
};

LoadedKit LoadOnce() {
    LoadedKit loaded;
    Result<plat::module::Library> library = plat::module::Library::Load(kKitLibrary);
    if (!library) {
        loaded.m_Failure = library.GetStatus();
        return loaded;
    }
    Result<KitEntry*> entry = library->Bind<KitEntry>(kKitEntry);
    if (!entry) {
        loaded.m_Failure = entry.GetStatus();
        return loaded;
    }
    loaded.m_pKit = (*entry)();
    if (loaded.m_pKit == nullptr) {
        loaded.m_Failure = Status::Failure(
            ErrorCode::Corrupt, "the full-text kit " + library->LoadedFrom() + " gave no kit");
        return loaded;
    }
    loaded.m_Library.emplace(std::move(library).Value());
    return loaded;
}

}  // namespace

Result<Kit*> LoadKit() {
    // Never destroyed: the library stays loaded until the process ends.
    static LoadedKit* s_pLoaded = new LoadedKit(LoadOnce());
    if (s_pLoaded->m_pKit == nullptr) {
        return s_pLoaded->m_Failure;
    }
    static ChargedKit* s_pCharged = new ChargedKit(s_pLoaded->m_pKit);
    return static_cast<Kit*>(s_pCharged);
}

}  // namespace plat::fulltext
